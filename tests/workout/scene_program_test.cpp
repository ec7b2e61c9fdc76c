// The workout's set on screen: the demo disc headless on a 16:9 television, a frame while the
// feel question is up, and `fctool scene load` on the disc's scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

// The bench's orange (the prop material), not the floor's light browns.
bool IsBench(const uint8_t* p) { return p[0] > 180 && p[1] > 70 && p[1] < 150 && p[2] < 80; }

TEST(SceneProgram, DuringTheFeelQuestionTheLitSetFillsThePicture) {
    TempDir nand, files;
    files.Write("tv.ini", "aspect = 16:9\n");
    files.Write("player.script", "answer feel 1 after 20\n");
    const std::string shot = files / "question.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --settings " + (files / "tv.ini") + " --tracker-script " +
                                       (files / "player.script") +
                                       " --headless --seed 1 --date 2026-03-02 --trace --frames 601 --screenshot 600:" +
                                       shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    // The question is up when the frame is written.
    const size_t asked = r.err.find("-> GS_WORKOUT_QUESTION");
    const size_t written = r.err.find("frame 600 written");
    ASSERT_NE(asked, std::string::npos);
    ASSERT_NE(written, std::string::npos);
    EXPECT_LT(asked, written);
    EXPECT_EQ(r.err.find("GS_WORKOUT_QUESTION ->"), std::string::npos);
    EXPECT_EQ(r.err.find("CScene: Can't load"), std::string::npos);

    const Screenshot f = ReadScreenshot(shot);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    // The wall and the floor cover the picture; the floor's tiles fill its lower part.
    const int lit = CountIn(f, 0, 0, 640, 480, [](const uint8_t* p) { return p[0] + p[1] + p[2] > 60; });
    EXPECT_GT(lit, 640 * 480 * 95 / 100);
    const int floor = CountIn(f, 0, 380, 640, 480, [](const uint8_t* p) { return p[0] > p[2] + 30 && p[0] > 120; });
    EXPECT_GT(floor, 640 * 100 * 90 / 100);
    // The bench lies in the lower left corner and leaves the coach, the panel and the virtual
    // screen clear.
    EXPECT_GT(CountIn(f, 0, 290, 250, 400, IsBench), 3000);
    EXPECT_EQ(CountIn(f, 250, 150, 390, 350, IsBench), 0);
    EXPECT_EQ(CountIn(f, 30, 60, 230, 290, IsBench), 0);
    EXPECT_EQ(CountIn(f, 400, 110, 580, 300, IsBench), 0);
}

TEST(SceneProgram, FctoolLoadsTheDiscSceneAsTheWorkoutDoes) {
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " scene load --disc " + DemoDiscPath() +
                                 " data/scenes/scene0/scene0");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"objects 3\n", "object 0 actor data/scenes/scene0/floor.xac handle 0 motion none\n",
          "object 1 actor data/scenes/scene0/backwall.xac handle 1 motion none\n",
          "object 2 actor data/scenes/scene0/bench.xac handle 2 motion loaded\n",
          "light 250 -600 900 under object 0 (world 250 -600 900)\n", "sounds 2\n",
          "sound 0 event SND_SCENE0_FOUNTAIN 0x", " at -9 6.5 0.6\n", "sound 1 event SND_SCENE0_BIRDS 0x",
          " at 9 6.5 5\n", "ambience AMB_SCENE0_STUDIO 0x"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // No such scene: nothing loads, the light keeps its default place, no sound.
    r = RunCommand(std::string(FC_FCTOOL) + " scene load --disc " + DemoDiscPath() + " data/scenes/none/none");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "objects 0\nlight 5150 -5210 5250 unattached\nsounds 0\nambience none\n");
    EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " scene load").status, 0);
}

}  // namespace
