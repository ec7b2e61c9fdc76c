// The actors shown as the workout shows them: the actor scene drawing the coach through the game's
// renderer, and fctool anim play (pictures at their times, the motion's events with --trace and
// --event-mask, the look-at bones, bad actors and bad options).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/animatedmodel.h"
#include "foundation/memblock.h"
#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tool_display.h"

namespace {

const std::string kFctool = FC_FCTOOL;
constexpr uint8_t kBackground[3] = {51, 77, 102};

// The box of the pixels that are not the background; empty (right < left) when there are none.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};
Box Drawn(const std::vector<uint8_t>& rgba, int width, int height) {
    Box box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (std::abs(p[0] - kBackground[0]) + std::abs(p[1] - kBackground[1]) + std::abs(p[2] - kBackground[2]) <= 6)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The coach (about 175 units tall, feet at z = 0) seen from 400 units away, 60 degrees high:
// centred, from about row 160 (the hair) down to row 344 (the feet).
void ExpectCoachMidPicture(const std::vector<uint8_t>& rgba) {
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    const Box box = Drawn(rgba, 640, 480);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR((box.left + box.right) / 2.0, 320.0, 12.0);
    EXPECT_NEAR(box.top, 162, 12);
    EXPECT_NEAR(box.bottom, 344, 12);
    EXPECT_GT(box.right - box.left, 60);
    EXPECT_LT(box.right - box.left, 200);
    // The corners keep the background.
    for (const uint8_t* p : {&rgba[0], &rgba[rgba.size() - 4]})
        EXPECT_EQ(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(kBackground, kBackground + 3));
}

// The coach with the demo disc's shaders and textures: standing mid-picture, its front lit by the
// light on the camera's side (the inside of a mesh wound the wrong way shows only the ambient).
TEST(ActorScene, DrawsTheCoachStandingMidPictureLitFromTheFront) {
    std::string error;
    ToolDisplay display;
    // The outfit's archive holds the coach's textures.
    ASSERT_TRUE(ActorSceneMountDisc(DemoDiscPath(),
                                    {"data/pak0.pak", "data/gamedata/gamedata.pak", "data/actors/models/Nerya_Grey/Nerya.pak"},
                                    error))
        << error;
    ActorScene scene;
    ASSERT_TRUE(scene.Start(error)) << error;
    {
        CAnimatedModel model;  // the coach built in memory, with its meshes
        {
            CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
            ASSERT_TRUE(model.bSetUpActor(coach::BuildCoach(), "data/actors/models/Nerya_Grey/Nerya.xac",
                                          scene.Graph().GetRootSceneNode()));
        }
        model.Update(0.0f);
        scene.Step(0.0f);
        scene.Render();
        const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
        ExpectCoachMidPicture(rgba);
        double sum = 0.0;
        int drawn = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const int d = std::abs(rgba[i] - kBackground[0]) + std::abs(rgba[i + 1] - kBackground[1]) +
                          std::abs(rgba[i + 2] - kBackground[2]);
            if (d <= 6) continue;
            sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
            ++drawn;
        }
        ASSERT_GT(drawn, 2000);
        EXPECT_GT(sum / drawn, 70.0);  // lit about 114, the ambient alone about 26
    }
}

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
Png ReadPng(const std::string& path) {
    Png png;
    std::string error;
    EXPECT_TRUE(HostReadPng(path, png.rgba, png.width, png.height, error)) << error;
    return png;
}

// The handler's lines of a run's debug text.
std::vector<std::string> HandlerLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, 19, "CMotionEventHandler") == 0) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class PlayTool : public ::testing::Test {
protected:
    void SetUp() override {
        const CommandResult written = RunCommand(kFctool + " anim write coach " + (dir / "c.xac"));
        ASSERT_EQ(written.status, 0) << written.err;
    }
    CommandResult Play(const std::string& arguments) {
        return RunCommand("cd " + dir.Path() + " && " + kFctool + " anim play --disc . " + arguments);
    }
    TempDir dir;
};

TEST_F(PlayTool, WritesTheFrameShownOnceTheClockReachesEachTime) {
    const CommandResult run = Play("c.xac --png 0.5:b.png --png 0:a.png --png 0.51:c.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("c.xac: actor 0, "), std::string::npos) << run.out;
    // In time order, each at the first 1/60 s step at or after its time.
    EXPECT_NE(run.out.find("0.000 s (frame 0): a.png\n0.500 s (frame 30): b.png\n0.517 s (frame 31): c.png\n"),
              std::string::npos)
        << run.out;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        const Png png = ReadPng(dir / name);
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 480);
        EXPECT_EQ(std::vector<uint8_t>(png.rgba.begin(), png.rgba.begin() + 3),
                  std::vector<uint8_t>(kBackground, kBackground + 3));
        // An actor file that carries the coach's meshes shows the coach standing mid-picture.
        if (run.out.find("actor 0, 0 entities") == std::string::npos) ExpectCoachMidPicture(png.rgba);
    }
}

TEST_F(PlayTool, TheWavesEventsAreTracedAtTheirTimesAndTheMaskDropsTheFoley) {
    const std::string sound = "CMotionEventHandler: Motion event SOUND(SND_WAVE) has been triggered at time 0.500000.";
    const std::string foley = "CMotionEventHandler: Motion event SND_FOL(SND_STEP) has been triggered at time ";
    const CommandResult run = Play("c.xac --motion wave --trace");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("motion wave: 2 s"), std::string::npos) << run.out;
    EXPECT_EQ(HandlerLines(run.err), (std::vector<std::string>{sound, foley + "1.000000.", foley + "1.200000."}));
    const CommandResult masked = Play("c.xac --motion wave --trace --event-mask 2");
    ASSERT_EQ(masked.status, 0) << masked.err;
    EXPECT_EQ(HandlerLines(masked.err), std::vector<std::string>{sound});
    // Without --trace the game's debug text stays quiet.
    const CommandResult quiet = Play("c.xac --motion wave");
    EXPECT_TRUE(HandlerLines(quiet.err).empty()) << quiet.err;
}

TEST_F(PlayTool, AMotionFileOfTheDiscComesBeforeTheBuildersMotion) {
    ASSERT_EQ(RunCommand(kFctool + " anim write motion:squat " + (dir / "wave.xsm")).status, 0);
    const CommandResult run = Play("c.xac --motion wave --trace");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("motion wave: 2 s"), std::string::npos) << run.out;
    EXPECT_TRUE(HandlerLines(run.err).empty()) << run.err;  // the squat has no events
}

TEST_F(PlayTool, AnActorInsideANamedArchiveIsLoadedThroughTheArchiveManager) {
    const std::string file = ReadFileText(dir / "c.xac");
    std::string error;
    ASSERT_TRUE(WritePakFile(dir / "data/actors.pak",
                             {PakEntry{"data/actors/coach/coach.xac", std::vector<uint8_t>(file.begin(), file.end())}},
                             PakOptions(), error))
        << error;
    const CommandResult found = Play("data/actors/coach/coach.xac --pak data/actors.pak --trace");
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("data/actors/coach/coach.xac: actor 0, "), std::string::npos) << found.out;
    EXPECT_NE(found.err.find("CAnimatedModel: direct Disk File not found, loading from disknodes or pakfiles..."),
              std::string::npos);
    // Archives are added only by name.
    EXPECT_EQ(Play("data/actors/coach/coach.xac").status, 1);
}

TEST_F(PlayTool, LooksWithTheCoachsThreeBones) {
    const CommandResult run = Play("c.xac --look-at -200,-400,170 --png 1:l.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("has no bone"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("1.000 s (frame 60): l.png"), std::string::npos) << run.out;
}

TEST_F(PlayTool, BadActorsMotionsAndOptionsAreRefusedWithAMessage) {
    {
        const std::string file = ReadFileText(dir / "c.xac");
        ASSERT_GT(file.size(), 40u);
        dir.Write("cut.xac", file.substr(0, 40));
    }
    struct Case {
        std::string arguments;
        int status;
        std::vector<std::string> messages;
    } const cases[] = {
        {"none.xac", 1, {"none.xac: the actor cannot be loaded", "fctool anim play: none.xac cannot be loaded"}},
        {"cut.xac --png 0:x.png", 1, {"cut.xac: the actor file is damaged (chunk ", "cut.xac cannot be loaded"}},
        {"c.xac --motion nope", 1, {"no motion nope.xsm on the disc and no builder's motion named 'nope'"}},
        {"c.xac --png x:y.png", 2, {"--png wants T:FILE"}},
        {"c.xac --png -1:y.png", 2, {"--png wants T:FILE"}},
        {"c.xac --png 1:", 2, {"--png wants T:FILE"}},
        {"c.xac --look-at 1,2", 2, {"--look-at wants X,Y,Z"}},
        {"c.xac --event-mask -1", 2, {"--event-mask wants a number"}},
        {"c.xac --png 0:nofolder/x.png", 1, {"nofolder/x.png"}},
        {"", 2, {"usage: fctool anim play ACTOR"}},
        {"c.xac --frobnicate", 2, {"usage: fctool anim play ACTOR"}},
        {"c.xac --pak none.pak", 1, {"none.pak cannot be read as an archive"}},
        {"c.xac --disc no/such/folder", 1, {"no/such/folder"}},
    };
    for (const Case& c : cases) {
        const CommandResult run = Play(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        for (const std::string& message : c.messages)
            EXPECT_NE(run.err.find(message), std::string::npos) << c.arguments << "\n" << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
