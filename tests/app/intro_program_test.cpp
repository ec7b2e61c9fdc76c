// The program on a demo disc that starts with the intro: the strap screen (silent, its lines all
// readable), the movies moving in the letterbox band with their sound tracks, the compliance
// states in order and the menus' loading screen after the last movie; a disc fault during a movie
// shows the console's message and the movie goes on where it stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "tools/lib/wav_reader.h"

namespace intro_program_test {

namespace {

struct Shot {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * w + x) * 4; }
};

Shot Read(const std::string& path) {
    Shot s;
    std::string error;
    EXPECT_TRUE(HostReadPng(path, s.rgba, s.w, s.h, error)) << error;
    return s;
}

bool Near(const uint8_t* px, int r, int g, int b, int tol = 24) {
    return std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol;
}

// The movie's frame number modulo 32, from its grey top-left corner, which the 4:3 screen shows
// in the band from y = 60.
int MovieFrameMod32(const Shot& s) { return (s.At(12, 70)[0] + 4) / 8 % 32; }

// The loudness of the mix between two retraces (60 a second).
double RetracesRms(const WavSound& w, int from, int to) {
    const size_t a = static_cast<size_t>(from) * w.rate / 60 * w.channels, b = static_cast<size_t>(to) * w.rate / 60 * w.channels;
    double sum = 0;
    for (size_t i = a; i < b && i < w.samples.size(); ++i) sum += double(w.samples[i]) * w.samples[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

class IntroProgram : public ::testing::Test {
protected:
    // The game on the demo disc, started with the intro.
    CommandResult Run(const std::string& args) {
        return RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --start APP_STATE_INTROINIT --nand " +
                          (work / "nand") + " --headless --seed 1 --trace " + args);
    }
    std::string Shoot(int retrace, const std::string& name) {
        return " --screenshot r" + std::to_string(retrace) + ":" + (work / (name + ".png"));
    }
    Shot Shown(const std::string& name) { return Read(work / (name + ".png")); }

    TempDir work;
};

TEST_F(IntroProgram, TheStrapScreenThenTheMoviesThenTheMenusLoadingScreen) {
    // A at retrace 120 ends the strap screen (1.5 s into it, A may).
    work.Write("input.txt", "at 120 remote 0 press a\n");
    const CommandResult r = Run("--frames r620 --input-script " + (work / "input.txt") + Shoot(60, "strap") +
                                Shoot(200, "movie1") + Shoot(230, "movie2") + Shoot(610, "after") + " --audio-wav " +
                                (work / "intro.wav"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);

    // Silence on the strap screen; the movies' sound tracks while they play (compliance state 5).
    WavSound wav;
    std::string error;
    ASSERT_TRUE(ReadWavFile(work / "intro.wav", wav, error)) << error;
    ASSERT_GE(wav.Frames(), 600u * 32000 / 60);
    EXPECT_EQ(RetracesRms(wav, 0, 115), 0.0);
    EXPECT_GT(RetracesRms(wav, 190, 230), 300.0);
    EXPECT_GT(RetracesRms(wav, 450, 500), 100.0);

    // The strap picture at full strength over the whole screen: its yellow frame and green field.
    const Shot strap = Shown("strap");
    ASSERT_EQ(strap.w, 640);
    EXPECT_TRUE(Near(strap.At(4, 4), 230, 200, 60)) << int(strap.At(4, 4)[0]);
    EXPECT_TRUE(Near(strap.At(30, 240), 20, 80, 50));
    EXPECT_TRUE(Near(strap.At(635, 475), 230, 200, 60));

    // Half a second apart, the first movie has moved on by about 15 frames; it fills the band only.
    const Shot a = Shown("movie1"), b = Shown("movie2");
    EXPECT_NEAR((MovieFrameMod32(b) - MovieFrameMod32(a) + 32) % 32, 15, 1);
    EXPECT_TRUE(Near(a.At(320, 30), 0, 0, 0, 2));
    EXPECT_TRUE(Near(a.At(320, 450), 0, 0, 0, 2));
    int differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) differing += a.rgba[i + 2] != b.rgba[i + 2];
    EXPECT_GT(differing, 10000);

    // The movies end before the menus' loading screen (black while nothing loads).
    const Shot after = Shown("after");
    EXPECT_TRUE(Near(after.At(320, 240), 0, 0, 0, 2));
    std::vector<size_t> at;
    for (const char* line : {"TRC state 1 -> 3", "TRC state 3 -> 4", "TRC state 4 -> 5",
                             "data/intro/zeltlogo_480 BLOCK", "kelvrinlogo_480 BLOCK", "camera_tutorial BLOCK",
                             "TRC state 5 -> 6", "App state: APP_STATE_INTROFINISH -> APP_STATE_MENULOADSCR_INIT0",
                             "background_loading00", "App state: APP_STATE_MENUINIT"}) {
        at.push_back(r.err.find(line));
        ASSERT_NE(at.back(), std::string::npos) << line << "\n" << r.err.substr(0, 5000);
        if (at.size() > 1) {
            EXPECT_GT(at.back(), at[at.size() - 2]) << line;
        }
    }
}

// The rows of the strap picture that hold letters (neither the green field nor the yellow frame),
// as bands of consecutive rows: (first row, height).
std::vector<std::pair<int, int>> StrapTextBands(const Shot& s) {
    auto ink = [](const uint8_t* p) {
        return std::abs(p[0] - 20) + std::abs(p[1] - 80) + std::abs(p[2] - 50) > 100 && !Near(p, 230, 200, 60, 40);
    };
    std::vector<std::pair<int, int>> bands;
    for (int y = 24; y < s.h - 24; ++y) {
        bool any = false;
        for (int x = 24; x < s.w - 24 && !any; ++x) any = ink(s.At(x, y));
        if (!any) continue;
        if (!bands.empty() && bands.back().first + bands.back().second == y)
            ++bands.back().second;
        else
            bands.push_back({y, 1});
    }
    return bands;
}

// On either screen shape: the title and five lines, every line (the safety warning too) as tall as
// the others, and nothing below them (no file name at the foot).
TEST_F(IntroProgram, TheStrapScreensLinesAreAllReadableAndNothingElseShows) {
    for (const char* aspect : {"4:3", "16:9"}) {
        work.Write("tv.ini", std::string("aspect = ") + aspect + "\nlanguage = english\n");
        const CommandResult r = Run("--frames r70 --settings " + (work / "tv.ini") + Shoot(60, "strap"));
        ASSERT_EQ(r.status, 0) << aspect << r.err.substr(0, 3000);
        const Shot strap = Shown("strap");
        ASSERT_EQ(strap.w, 640);
        const std::vector<std::pair<int, int>> bands = StrapTextBands(strap);
        ASSERT_EQ(bands.size(), 6u) << aspect;
        for (const auto& band : bands) {
            EXPECT_GE(band.second, 20) << aspect << ": the letters of row " << band.first;
            EXPECT_LE(band.first + band.second, 420) << aspect << ": a text at the foot, row " << band.first;
        }
    }
}

TEST_F(IntroProgram, ADiscFaultDuringAMovieShowsTheMessageAndTheMovieGoesOnWhereItStopped) {
    // A at retrace 120 ends the strap screen; the disc is out from pass 300, during the second
    // movie, for 90 retraces.
    work.Write("input.txt", "at 120 remote 0 press a\n");
    const CommandResult r = Run("--frames r410 --input-script " + (work / "input.txt") + " --disc-fault 4@300+90" +
                                Shoot(300, "before") + Shoot(350, "during") + Shoot(400, "after"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const Shot before = Shown("before"), during = Shown("during"), after = Shown("after");
    // The console's message on black, no movie.
    for (const auto& p : {std::make_pair(12, 70), std::make_pair(100, 400), std::make_pair(600, 100)})
        EXPECT_TRUE(Near(during.At(p.first, p.second), 0, 0, 0, 8)) << p.first << "," << p.second;
    int lit = 0;
    for (size_t i = 0; i < during.rgba.size(); i += 4) lit += during.rgba[i] > 200;
    EXPECT_GT(lit, 50);
    // A few frames on from where it stopped: not started again, and not the 45 frames further on
    // that its clock would have run meanwhile (past its end).
    const int moved = MovieFrameMod32(after) - MovieFrameMod32(before);
    EXPECT_GE(moved, 2) << MovieFrameMod32(before) << " " << MovieFrameMod32(after);
    EXPECT_LE(moved, 15) << MovieFrameMod32(before) << " " << MovieFrameMod32(after);
    EXPECT_EQ(r.err.find("camera_tutorial"), std::string::npos);  // the second movie still plays
}

}  // namespace

}  // namespace intro_program_test
