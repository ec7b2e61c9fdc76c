// The coach builder's procedural motions: every name builds a motion whose sub-motions name the
// coach's nodes, keys 30 per second up to the length, looping motions ending where they start,
// the wave's events, and fctool anim motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

using Kinema::SkeletalMotion;
using Kinema::SkeletalSubMotion;

// The fixture serves the tests that build motions in this process, where the event test reads
// Kinema::gKinema. The tool tests below use plain TEST, since they only run fctool and read its
// output.
class CoachMotionTest : public fctest::KinemaTest {};

// One row holds what a motion must look like: the length in seconds sets the key count, loops asks
// for equal first and last rotation keys, and movesRoot for a position track that ends elsewhere.
struct MotionCase {
    const char* name;
    float length;
    bool loops;
    bool movesRoot;  // the root's position track does not come back
};

// The rows stand in the order of coach::MotionNames(), because the test compares the two index by
// index. A new motion needs a row at the same place, or the size check stops the test.
const MotionCase kCases[] = {
    {"still", 2.0f, true, false},          {"wave", 2.0f, true, false},
    {"walk", 2.0f, false, true},           {"breathe", 4.0f, true, false},
    {"squat", 2.0f, true, false},          {"jacks", 1.0f, true, false},
    {"lunge", 2.0f, true, false},          {"armraise", 2.0f, true, false},
    {"stand_to_kneel", 1.5f, false, true}, {"kneel_to_stand", 1.5f, false, true},
    {"stand_to_sit", 1.5f, false, true},   {"sit_to_stand", 1.5f, false, true},
    {"kneel_to_sit", 1.5f, false, true},   {"sit_to_kneel", 1.5f, false, true},
};

TEST_F(CoachMotionTest, EveryNamedMotionIsBuiltOnTheCoachsNodesWithKeysThirtyASecond) {
    std::set<std::string> nodes;
    for (const coach::BindNode& node : coach::BindPose()) nodes.insert(node.name);
    // Has to end the test on a mismatch, as the loop below indexes MotionNames() by row number.
    ASSERT_EQ(coach::MotionNames().size(), std::size(kCases));
    for (size_t m = 0; m < std::size(kCases); ++m) {
        const MotionCase& c = kCases[m];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coach::MotionNames()[m], c.name);
        std::unique_ptr<SkeletalMotion> motion(coach::BuildMotion(c.name));
        ASSERT_NE(motion, nullptr);
        EXPECT_STREQ(motion->GetName(), c.name);
        EXPECT_FLOAT_EQ(motion->GetMaxTime(), c.length);
        // 100000 is the limit UpdateMotionLODMaxError falls back to when no sub-motion has a
        // usable measured error.
        EXPECT_EQ(motion->GetMaxAcceptableError(), 100000.0f);
        ASSERT_GT(motion->GetNumSubMotions(), 0u);
        // The key at time 0 counts too: 1.5 s gives 45 steps and 46 keys. Rounding keeps a product
        // just under a whole number from losing a key.
        const unsigned int keys = static_cast<unsigned int>(std::lround(c.length * 30)) + 1;
        for (unsigned int i = 0; i < motion->GetNumSubMotions(); ++i) {
            const SkeletalSubMotion* sub = motion->GetSubMotion(i);
            EXPECT_TRUE(nodes.count(sub->GetName())) << sub->GetName();
            ASSERT_TRUE(sub->GetRotTrack() || sub->GetPosTrack()) << sub->GetName();
            if (const Kinema::QuaternionKeyTrack* rot = sub->GetRotTrack()) {
                ASSERT_EQ(rot->GetNumKeys(), keys);
                EXPECT_FLOAT_EQ(rot->GetKey(1).GetTime(), 1.0f / 30);
                // A quaternion and its negation are the same rotation, so the keys are held to the
                // sign with w not negative. The exact comparison of the first and last key below
                // relies on one stored form per rotation.
                for (unsigned short k = 0; k < keys; ++k) EXPECT_GE(rot->GetKey(k).GetStorageValue().w, 0);
                const auto& first = rot->GetKey(0).GetStorageValue();
                const auto& last = rot->GetKey(static_cast<unsigned short>(keys - 1)).GetStorageValue();
                // Stored numbers are compared without a tolerance, so a looping motion must end on
                // the very key it starts with, not on one that is merely close.
                if (c.loops) {
                    EXPECT_TRUE(first.x == last.x && first.y == last.y && first.z == last.z && first.w == last.w)
                        << sub->GetName();
                }
            }
            if (const Kinema::Vector3KeyTrack* pos = sub->GetPosTrack()) {
                ASSERT_EQ(pos->GetNumKeys(), keys);
                const KCore::TVector3<float> d =
                    pos->GetKey(static_cast<unsigned short>(keys - 1)).GetValue() - pos->GetKey(0).GetValue();
                // Comparing with movesRoot fails both ways, for a root that drifts and for one
                // that stays when it should travel. It runs for each position track, so in walk a
                // position track that ends within one unit of its start would fail.
                EXPECT_EQ(d.Length() > 1.0f, c.movesRoot) << sub->GetName();
            }
        }
    }
}

TEST_F(CoachMotionTest, AnUnknownNameGivesNoMotionAndStillTakesAnyLength) {
    // Names are matched by case, so "Wave" is as unknown as the empty name, and both give null
    // instead of some default motion.
    EXPECT_EQ(coach::BuildMotion("Wave"), nullptr);
    EXPECT_EQ(coach::BuildMotion(""), nullptr);
    std::unique_ptr<SkeletalMotion> still(coach::BuildStillMotion("Idle_Stand", 3.2f));
    ASSERT_NE(still, nullptr);
    EXPECT_STREQ(still->GetName(), "Idle_Stand");
    EXPECT_NEAR(still->GetMaxTime(), 3.2f, 1e-6f);
    // A length of zero is raised to one key step, a thirtieth of a second, so the motion still has
    // a length.
    std::unique_ptr<SkeletalMotion> shortest(coach::BuildStillMotion("blink_of_an_eye", 0.0f));
    EXPECT_NEAR(shortest->GetMaxTime(), 1.0f / 30, 1e-6f);
}

TEST_F(CoachMotionTest, TheWaveCarriesASoundAndAFoleyEventOfTheGamesTypes) {
    std::unique_ptr<SkeletalMotion> wave(coach::BuildMotion("wave"));
    const Kinema::MotionEventTable& events = wave->GetEventTable();
    ASSERT_EQ(events.GetNumEvents(), 2u);
    Kinema::MotionEventManager* manager = Kinema::gKinema->GetMotionEventManager();
    // The id is checked both by name lookup and as the literal 1, so neither a renamed nor a
    // renumbered type passes.
    EXPECT_EQ(events.GetEvent(0).mEventTypeID, manager->FindEventID("SOUND"));
    EXPECT_EQ(events.GetEvent(0).mEventTypeID, 1u);
    EXPECT_EQ(events.GetEvent(0).mStartTime, 0.5f);
    // An event holds only an index; the text itself is kept in the event table and has to be
    // fetched from there.
    EXPECT_STREQ(events.GetParameter(events.GetEvent(0).mParameterIndex), "SND_WAVE");
    EXPECT_EQ(events.GetEvent(1).mEventTypeID, 2u);
    EXPECT_EQ(events.GetEvent(1).mStartTime, 1.0f);
    EXPECT_EQ(events.GetEvent(1).mEndTime, 1.2f);
    EXPECT_STREQ(events.GetParameter(events.GetEvent(1).mParameterIndex), "SND_STEP");
}

TEST(CoachMotionTool, ListsAMotionAndNamesTheKnownOnesForAnUnknownName) {
    const CommandResult json = RunCommand(std::string(FC_FCTOOL) + " anim motion wave --json");
    ASSERT_EQ(json.status, 0) << json.err;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(json.out.rfind("{\"name\":\"wave\",\"length\":2,\"submotions\":[", 0), 0u) << json.out.substr(0, 80);
    EXPECT_NE(json.out.find("{\"node\":\"Long_Forearm_R\",\"rot\":[[0,"), std::string::npos);
    EXPECT_NE(json.out.find("\"posePos\":["), std::string::npos);
    const CommandResult unknown = RunCommand(std::string(FC_FCTOOL) + " anim motion dance");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no motion named 'dance'; the motions are: still wave walk"), std::string::npos)
        << unknown.err;
}

// The world position (matrix elements 12 to 14) of a node in fctool anim pose's JSON.
bool WorldPosition(const std::string& json, const std::string& node, float* xyz) {
    // The closing quote keeps a name from matching a longer one, and the matrix is searched from
    // the name onwards so that it is not an earlier node's. A missing name or matrix returns false
    // and leaves xyz untouched.
    const size_t at = json.find("\"name\":\"" + node + "\"");
    const size_t world = at == std::string::npos ? at : json.find("\"world\":[", at);
    if (world == std::string::npos) return false;
    float m[16];
    const char* p = json.c_str() + world + 9;
    for (float& v : m) {
        int used = 0;
        // %n stores how many characters the number took and is not counted in the result, so 1
        // means success. The extra step in the advance skips the comma after the number.
        if (std::sscanf(p, "%f%n", &v, &used) != 1) return false;
        p += used + 1;
    }
    xyz[0] = m[12], xyz[1] = m[13], xyz[2] = m[14];
    return true;
}

TEST(CoachMotionTool, TheWaveAtOnePointThreeSecondsHasTheRightHandAboveTheHead) {
    // Without --play the tool gives the pose that the left hand is compared with at the end.
    const CommandResult still = RunCommand(std::string(FC_FCTOOL) + " anim pose --json");
    const CommandResult wave = RunCommand(std::string(FC_FCTOOL) + " anim pose --play wave --time 1.3 --json");
    ASSERT_EQ(wave.status, 0) << wave.err;
    // The text is matched only up to 1.29: the clock printed lies just under the 1.3 asked for,
    // and its later digits do not matter.
    EXPECT_NE(wave.out.find("\n\"motions\":[{\"name\":\"wave\",\"time\":1.29"), std::string::npos);
    EXPECT_NE(wave.out.find("\"weight\":1}]}\n"), std::string::npos);
    float palm[3], head[3], left[3], leftStill[3];
    ASSERT_TRUE(WorldPosition(wave.out, "Long_Palm_R", palm));
    ASSERT_TRUE(WorldPosition(wave.out, "Long_Head", head));
    ASSERT_TRUE(WorldPosition(wave.out, "Long_Palm_L", left));
    ASSERT_TRUE(WorldPosition(still.out, "Long_Palm_L", leftStill));
    EXPECT_GT(palm[2], head[2] + 10.0f);
    EXPECT_LT(palm[0], -20.0f);  // out to the coach's right
    for (int k = 0; k < 3; ++k) EXPECT_EQ(left[k], leftStill[k]);  // the left arm does not wave
}

TEST(CoachMotionTool, MixingAndAdditiveLayersStackAbovePlayedOnesWithTheirWeights) {
    const CommandResult layered =
        RunCommand(std::string(FC_FCTOOL) + " anim pose --play squat --mix wave@0.5 --add breathe@0.25 --time 0.5 --json");
    ASSERT_EQ(layered.status, 0) << layered.err;
    // Top first: the additive layer (priority 2), the mixing one (1), the played one (0).
    const std::string motions = layered.out.substr(layered.out.rfind("\n\"motions\":["));
    const size_t breathe = motions.find("{\"name\":\"breathe\",\"time\":0.5");
    const size_t wave = motions.find("{\"name\":\"wave\",\"time\":0.5");
    const size_t squat = motions.find("{\"name\":\"squat\",\"time\":0.5");
    // Only squat needs the npos check. npos is the largest size_t, so a missing breathe or wave
    // already fails one of the two comparisons.
    EXPECT_TRUE(breathe < wave && wave < squat && squat != std::string::npos) << motions;
    EXPECT_NE(motions.find("\"weight\":0.25},", breathe), std::string::npos);
    // The search starts at wave and the hit must come before squat, which ties the weight 0.5 to
    // the wave layer; npos would fail as well.
    EXPECT_LT(motions.find("\"weight\":0.5},", wave), squat);
    EXPECT_NE(motions.find("\"weight\":1}]}", squat), std::string::npos);
    const CommandResult text = RunCommand(std::string(FC_FCTOOL) + " anim pose --play walk --mix wave --time 0.25");
    EXPECT_NE(text.out.find("motion \"wave\": priority 1, time 0.25 s, weight 1, mixing\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("motion \"walk\": priority 0, time 0.25 s, weight 1\n"), std::string::npos);

    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--play dance", "no motion named 'dance'; the motions are: still wave"},
        {"--mix wave@heavy", "--mix takes NAME or NAME@WEIGHT, not 'wave@heavy'"},
        {"--play wave@0.5", "no motion named 'wave@0.5'"},
        {"--time -1", "--time takes a number, not '-1'"},
        {"--add", "--add needs a value"},
    };
    for (const Case& c : cases) {
        const CommandResult bad = RunCommand(std::string(FC_FCTOOL) + " anim pose " + c.args);
        EXPECT_EQ(bad.status, 2) << c.args;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << c.args << ": " << bad.err;
        // Nothing may reach the normal output, so a script never reads half a pose from a refused
        // command.
        EXPECT_TRUE(bad.out.empty()) << c.args;
    }
}

}  // namespace
