// The workout's picture as the phase draws it, headless: on a 16:9 setting the HUD panel on the
// left, the coach in the middle, the virtual screen on the right and the timeline strip with the
// name box below, none of them during the feel question; once the workout is ended from the
// pause menu the screen picture is gone and the last frames fade to black. On a 4:3 setting the
// picture is a band with black rows above and below.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

struct Shot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // The share of the box's pixels (x0..x1, y0..y1 inclusive) that pass.
    double Share(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& pass) const {
        long n = 0, yes = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n) yes += pass(At(x, y)) ? 1 : 0;
        return static_cast<double>(yes) / static_cast<double>(n);
    }
    double Brightness() const {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum / (3.0 * static_cast<double>(rgba.size() / 4));
    }
};

Shot Read(const std::string& path) {
    Shot s;
    std::string error;
    EXPECT_TRUE(HostReadPng(path, s.rgba, s.width, s.height, error)) << error;
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    if (s.rgba.size() != 640u * 480u * 4u) s.rgba.assign(640u * 480u * 4u, 0), s.width = 640, s.height = 480;
    return s;
}

// The run's pictures, and where in the debug text each was written.
struct ProgramRun {
    CommandResult result;
    std::map<int, Shot> shots;
    std::map<int, size_t> written;
    size_t Find(const std::string& text) const { return result.err.find(text); }
};

ProgramRun RunFitcoach(TempDir& files, const std::string& aspect, const std::string& script, const std::vector<int>& frames) {
    TempDir nand;
    files.Write("tv.ini", "aspect = " + aspect + "\nlanguage = english\n");
    files.Write("player.script", script);
    std::string shots;
    for (int f : frames) shots += " --screenshot " + std::to_string(f) + ":" + (files / ("f" + std::to_string(f) + ".png"));
    ProgramRun run;
    run.result = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") +
                            " --settings " + (files / "tv.ini") + " --tracker-script " + (files / "player.script") +
                            " --headless --seed 1 --date 2000-01-01 --trace --frames " +
                            std::to_string(frames.back() + 1) + shots);
    EXPECT_EQ(run.result.status, 0) << run.result.err.substr(0, 3000);
    for (int f : frames) {
        run.shots[f] = Read(files / ("f" + std::to_string(f) + ".png"));
        run.written[f] = run.result.err.find("frame " + std::to_string(f) + " written");
        EXPECT_NE(run.written[f], std::string::npos) << f;
    }
    return run;
}

// The timeline's strip is a light blue, its name box and the HUD's panel deep ones; the set's floor is tan.
bool Blue(const uint8_t* p) { return p[2] > p[0] + 40; }
// The virtual screen's camera picture (headless, the synthetic player in a room): the room's light
// wall, and the player's teal shirt, a colour found nowhere else on the screen.
bool CameraWall(const uint8_t* p) {
    return std::min({p[0], p[1], p[2]}) > 180 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 40;
}
bool CameraShirt(const uint8_t* p) { return p[1] > p[0] + 60 && p[2] > p[0] + 70; }
bool Purple(const uint8_t* p) { return p[2] > p[1] + 50 && p[0] > p[1] + 25; }

TEST(LoopLayoutProgram, SixteenByNineShowsEachPartInItsPlaceAndTheEndFadesToBlack) {
    TempDir files;
    // Paused 20 s into the workout, ended, the results page left.
    const std::string script =
        "answer feel 1 after 1\nat 20 press ToggleMenuInGame\nanswer option 5 after 2\nanswer option 0 after 3\n";
    // (The menus state begins near frame 1610 and its fade a few frames later.)
    std::vector<int> frames = {400, 1150, 1500};
    for (int f = 1640; f <= 1780; f += 20) frames.push_back(f);
    const ProgramRun run = RunFitcoach(files, "16:9", script, frames);

    const size_t question = run.Find("-> GS_WORKOUT_QUESTION\n"), questionEnd = run.Find("GS_WORKOUT_QUESTION ->");
    const size_t exercise = run.Find("-> GS_WORKOUT_EXERCISE\n"), pause = run.Find("-> GS_WORKOUT_PAUSE\n");
    const size_t ended = run.Find("-> GS_WORKOUT_END\n"), menus = run.Find("GS_WORKOUT_END -> GS_MENUS\n");
    // (Past the last frame written when the fade is not over yet.)
    const size_t finish = run.Find("BEGIN LOOP FINISH");
    ASSERT_TRUE(question < run.written.at(400) && run.written.at(400) < questionEnd);
    ASSERT_TRUE(exercise < run.written.at(1150) && run.written.at(1150) < pause);
    ASSERT_TRUE(ended < run.written.at(1500) && run.written.at(1500) < menus);

    // The first exercise.
    const Shot& ex = run.shots.at(1150);
    EXPECT_GT(ex.Share(50, 180, 210, 330, Blue), 0.5);       // the HUD's translucent panel
    EXPECT_GT(ex.Share(250, 150, 390, 350, Purple), 0.05);   // the coach
    EXPECT_GT(ex.Share(300, 400, 639, 436, Blue), 0.8);      // the strip
    EXPECT_GT(ex.Share(60, 390, 260, 450, Blue), 0.6);       // the name box
    EXPECT_GT(ex.Share(440, 120, 527, 215, CameraWall), 0.3);    // the screen's picture
    EXPECT_GT(ex.Share(440, 120, 527, 215, CameraShirt), 0.02);  // with the player in it
    EXPECT_LT(ex.Share(0, 0, 639, 105, CameraShirt), 0.001);

    // The feel question: the coach only.
    const Shot& q = run.shots.at(400);
    EXPECT_LT(q.Share(50, 180, 210, 330, Blue), 0.2);
    EXPECT_GT(q.Share(250, 150, 390, 350, Purple), 0.05);
    EXPECT_LT(q.Share(150, 400, 639, 436, Blue), 0.02);
    EXPECT_LT(q.Share(45, 383, 280, 457, Blue), 0.02);
    EXPECT_LT(q.Share(400, 110, 580, 300, CameraWall), 0.01);

    // Ended: no screen picture, no HUD, no timeline (its strip right of the panel's column of
    // buttons, which the end page and the options page below it show in columns 245 to 395).
    const Shot& end = run.shots.at(1500);
    EXPECT_LT(end.Share(400, 110, 580, 300, CameraWall), 0.01);
    EXPECT_LT(end.Share(50, 180, 210, 330, Blue), 0.2);  // the HUD's panel covers over 0.5
    EXPECT_LT(end.Share(400, 400, 639, 436, Blue), 0.02);
    EXPECT_GT(end.Share(245, 120, 395, 164, Blue), 0.8);

    // Back in the menus state: every later frame darker, the last nearly black.
    double last = run.shots.at(1500).Brightness();
    int fading = 0;
    for (const auto& [frame, shot] : run.shots) {
        if (run.written.at(frame) < menus || run.written.at(frame) > finish) continue;
        const double b = shot.Brightness();
        EXPECT_LT(b, last) << frame;
        last = b;
        ++fading;
    }
    EXPECT_GE(fading, 5);
    EXPECT_LT(last, 25.0);
}

TEST(LoopLayoutProgram, FourByThreeLeavesTheRowsAboveAndBelowTheBandBlack) {
    TempDir files;
    const ProgramRun run = RunFitcoach(files, "4:3", "answer feel 1 after 1\n", {400});
    const Shot& s = run.shots.at(400);
    auto dark = [](const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; };
    // Nothing is drawn in rows 0-59 and 420-479; the display copy's vertical filter blends the
    // band's edge rows into rows 59 and 420.
    EXPECT_EQ(s.Share(0, 0, 639, 58, dark), 1.0);
    EXPECT_EQ(s.Share(0, 421, 639, 479, dark), 1.0);
    EXPECT_LT(s.Share(0, 60, 639, 419, dark), 0.2);
}

}  // namespace
