// The demo disc's motions: each lasts exactly its given length, a repetition (and an idle) ends in
// the pose it starts in, footfalls carry SND_FOL events that fire once a step, and a length out of
// bounds is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "animation/library/motionevent.h"
#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

class DemoMotionTest : public fctest::KinemaTest {};

// Counts the events fired: a footfall the handler is told of twice (its start and its end) sounds
// twice, since the game's handler plays a foley event on either.
class CountingHandler : public Kinema::MotionEventHandler {
public:
    void ProcessEvent(float, unsigned int, const char*, Kinema::ActorInstance*, Kinema::MotionInstance*, bool) override {
        ++mFired;
    }
    unsigned int mFired = 0;
};

// The largest difference between a motion's first and last key over every track.
float EndsApart(const Kinema::SkeletalMotion& motion) {
    float largest = 0;
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::SkeletalSubMotion* sub = motion.GetSubMotion(i);
        if (const auto* pos = sub->GetPosTrack()) {
            const auto a = pos->GetKey(0).GetValue(), b = pos->GetKey(pos->GetNumKeys() - 1).GetValue();
            largest = std::max(largest, (a - b).Length());
        }
        if (const auto* rot = sub->GetRotTrack()) {
            const auto a = rot->GetKey(0).GetValue(), b = rot->GetKey(rot->GetNumKeys() - 1).GetValue();
            const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            largest = std::max(largest, 1.0f - dot);
        }
    }
    return largest;
}

TEST_F(DemoMotionTest, EachMotionHasItsLengthAndRepetitionsLoop) {
    struct Case {
        const char* path;
        float seconds;
        int pose;
        bool loops;
        unsigned int footfalls;
    } cases[] = {
        {"exercises/JumpJacks_Rep", 0.9375f, 0, true, 2},     {"exercises/Squats_Rep", 1.875f, 0, true, 0},
        {"exercises/Lunges_Rep", 3.75f, 0, true, 1},          {"exercises/KneeUps_Rep", 1.875f, 0, true, 2},
        {"exercises/JogInPlace_Rep", 0.9375f, 0, true, 2},    {"exercises/BicepCurl_Rep", 1.875f, 0, true, 0},
        {"exercises/PushUps_Rep", 1.875f, 1, true, 0},        {"exercises/Crunches_Rep", 1.875f, 2, true, 0},
        {"exercises/BallTwist_Rep_withBall", 3.75f, 3, true, 0}, {"exercises/TreePose_Rep", 7.5f, 0, true, 0},
        {"exercises/Squats_Start", 1.875f, 0, true, 0},       {"exercises/Squats_End", 1.875f, 0, true, 0},
        {"ExerIdles/IdleStandTapFoot", 2.0f, 0, true, 4},     {"ExerIdles/IdleKneelShoeFix", 2.0f, 0, true, 0}, {"ExerIdles/IdleKneelBreath", 2.0f, 0, true, 0},
        {"ExerIdles/Idle_Stand", 2.0f, 0, true, 0},           {"ExerTransitions/TransStandKneel", 2.0f, 0, false, 0},
        {"ExerTransitions/TransStandSitBall", 2.0f, 0, false, 0}, {"knee_turnright", 1.875f, 0, false, 0}, {"EXERTRANSITIONS/KNEE_TURNLEFT_TO_IDLE", 1.875f, 0, false, 0},
        {"Demo/Wave", 2.0f, 0, true, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildDemoMotion(c.path, c.seconds, c.pose));
        ASSERT_NE(motion, nullptr) << c.path;
        EXPECT_FLOAT_EQ(motion->GetMaxTime(), c.seconds) << c.path;
        if (c.loops) {  // equal up to the keys' storage precision
            EXPECT_LT(EndsApart(*motion), 1e-3f) << c.path;
        } else {
            EXPECT_GT(EndsApart(*motion), 1e-3f) << c.path;
        }
        unsigned int footfalls = 0;
        for (unsigned int e = 0; e < motion->GetEventTable().GetNumEvents(); ++e) {
            const Kinema::MotionEvent& event = motion->GetEventTable().GetEvent(e);
            EXPECT_GE(event.mStartTime, 0.0f);
            EXPECT_LE(event.mStartTime, c.seconds);
            ++footfalls;
        }
        EXPECT_EQ(footfalls, c.footfalls) << c.path;
        // One whole repetition, as an update passes it: each footfall fires once.
        CountingHandler handler;
        Kinema::MotionEventManager* events = Kinema::gKinema->GetMotionEventManager();
        events->SetMotionEventHandler(&handler, true);
        motion->GetEventTable().ProcessEvents(0.0f, c.seconds + 0.00001f, nullptr, nullptr);
        events->SetMotionEventHandler(nullptr, false);
        EXPECT_EQ(handler.mFired, c.footfalls) << c.path;
    }
}

TEST_F(DemoMotionTest, ALengthOutOfBoundsIsRefusedWithAMessage) {
    for (float seconds : {0.0f, -1.0f, 121.0f, NAN}) {
        std::string error;
        EXPECT_EQ(coach::BuildDemoMotion("exercises/Squats_Rep", seconds, 0, &error), nullptr);
        EXPECT_NE(error.find("exercises/Squats_Rep cannot last"), std::string::npos) << error;
    }
}

}  // namespace
