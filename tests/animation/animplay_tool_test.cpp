// fctool anim play: the coach's jumping jack played through the animation manager, bone positions
// at asked times, play modes and speed, the pictures, and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string kFctool = FC_FCTOOL;

struct Pos {
    float x = 0, y = 0, z = 0;
};

// "bone T "NAME" X Y Z" lines by time and name.
std::map<std::string, Pos> Bones(const std::string& out) {
    std::map<std::string, Pos> bones;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        char time[32], name[64];
        Pos p;
        if (std::sscanf(line.c_str(), "bone %31s \"%63[^\"]\" %f %f %f", time, name, &p.x, &p.y, &p.z) == 5)
            bones[std::string(time) + " " + name] = p;
    }
    return bones;
}

class AnimPlayTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunCommand(kFctool + " anim write coach " + (disc / "c.xac")).status, 0);
        ASSERT_EQ(RunCommand(kFctool + " anim write motion:jacks " + (disc / "jacks.xsm")).status, 0);
        disc.Write("damaged.xsm", "XSM damaged, not a motion at all");
    }
    CommandResult Play(const std::string& options) {
        return RunCommand(kFctool + " anim play --disc " + disc.Path() + " c.xac " + options);
    }
    TempDir disc;
};

TEST_F(AnimPlayTool, TheJumpingJackOpensTheArmsAndLegsAndPictureShowsIt) {
    const CommandResult r = Play("--motion jacks --bone Long_Palm_R --bone Long_Foot_L --at 0.1 --png 0.1:" +
                                 (disc / "a.png") + " --png 0.4:" + (disc / "b.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, Pos> bones = Bones(r.out);
    ASSERT_EQ(bones.size(), 4u) << r.out;  // --at 0.1 and the --png times, each once
    EXPECT_GT(bones["0.4 Long_Palm_R"].z, bones["0.1 Long_Palm_R"].z + 60.0f);  // over the head
    EXPECT_GT(bones["0.4 Long_Foot_L"].x, bones["0.1 Long_Foot_L"].x + 10.0f);  // legs apart
    const std::string a = ReadFileText(disc / "a.png"), b = ReadFileText(disc / "b.png");
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
}

TEST_F(AnimPlayTool, ModesLoopsAndSpeedFollowTheRecord) {
    // The jack lasts 1 s: at twice the speed 0.2 s is 0.4 s into it; backward starts at its end;
    // one forward loop holds its last frame, ping-pong comes back (its backward run starts with
    // the update after the one that ended the forward run: a frame later).
    const struct {
        const char* options;
        const char* same;  // the time of a plain forward play it equals
    } cases[] = {
        {"--speed 2 --at 0.2", "0.4"},
        {"--mode backward --at 0.6", "0.4"},
        {"--loops 1 --at 1.5", "1"},
        {"--mode pingpong --loops -1 --at 1.6166667", "0.4"},
    };
    const std::map<std::string, Pos> forward =
        Bones(Play("--motion jacks --bone Long_Palm_R --at 0.4 --at 1").out);
    ASSERT_EQ(forward.size(), 2u);
    for (const auto& c : cases) {
        const CommandResult r = Play(std::string("--motion jacks --bone Long_Palm_R ") + c.options);
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        const std::map<std::string, Pos> bones = Bones(r.out);
        ASSERT_EQ(bones.size(), 1u) << c.options;
        const Pos got = bones.begin()->second, want = forward.at(std::string(c.same) + " Long_Palm_R");
        EXPECT_NEAR(got.z, want.z, 0.5f) << c.options;
        EXPECT_NEAR(got.x, want.x, 0.5f) << c.options;
    }
}

TEST_F(AnimPlayTool, BadInputIsRefusedWithAMessage) {
    const struct {
        const char* options;
        int status;
        const char* message;
    } cases[] = {
        {"--motion nowhere --at 0.1", 1, "no motion nowhere.xsm on the disc and no builder's motion named 'nowhere'"},
        {"--motion damaged --at 0.1", 1, "the motion 'damaged' cannot be loaded"},
        {"--morph nowhere --at 0.1", 1, "no morph motion nowhere.xpm on the disc and no builder's morph motion"},
        {"--mode sideways", 2, "--mode wants forward, backward or pingpong, not 'sideways'"},
        {"--loops -2", 2, "--loops wants a count from -1 (for ever) up, not '-2'"},
        {"--speed fast", 2, "--speed wants a speed of 0 or more, not 'fast'"},
        {"--blend -1", 2, "--blend wants S seconds from 0 to 3600, not '-1'"},
        {"--manual smile=1", 2, "--manual wants NAME=WEIGHT@SECONDS, not 'smile=1'"},
        {"--png 0.1", 2, "--png wants T:FILE"},
        {"--at -1", 2, "--at wants T seconds from 0 to 3600, not '-1'"},
        {"--at", 2, "usage: fctool anim play ACTOR"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Play(c.options);
        EXPECT_EQ(r.status, c.status) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << ": " << r.err;
    }
    const CommandResult missing = RunCommand(kFctool + " anim play --disc " + disc.Path() + " none.xac --at 0.1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("fctool anim play: none.xac cannot be loaded"), std::string::npos) << missing.err;
}

}  // namespace
