// Motions and motion instances: sub-motions linked to the actor's nodes (by name, mirrored, from
// a start node), sampling with motion LOD, mirroring and retargeting, the motion's maintenance
// (length, loopable, errors), the coach's wave played through the layer system; the instance's
// clock per play mode and loop setting, its events across a loop, freezing, the weight fade,
// pausing and the event threshold.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/localpose.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"

namespace motion_test {

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::LocalPose;
using Kinema::LocalTransform;
using Kinema::MotionInstance;
using fctest::ExpectNear;
using Kinema::PlayBackInfo;
using Kinema::SkeletalMotion;
using Kinema::SkeletalSubMotion;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// Given as the start node index where a test names no start node; it lies far beyond the small
// actor's six nodes.
constexpr unsigned int kNone = 0xFFFFFFFFu;

// root -> spine -> arm_R -> hand_R, spine -> arm_L -> hand_L; the arms mirror each other.
enum { ROOT, SPINE, ARM_R, HAND_R, ARM_L, HAND_L, NUM_NODES };

// A quaternion holds the half angle, hence pi / 360 instead of pi / 180. 90 degrees gives h = pi /
// 4 and (0, 0, 0.7071, 0.7071); a negative angle only flips z.
Quat AboutZ(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(0, 0, std::sin(h), std::cos(h));
}

// The nodes must be added in the order of the enum, since the enum values serve as parent indices
// here and as node indices in the tests. The caller owns the actor returned.
Actor* BuildActor(bool motionSources) {
    Actor* actor = new Actor("small");
    fctest::AddNode(actor, "root", -1, Vec3(0, 0, 1));
    fctest::AddNode(actor, "spine", ROOT, Vec3(0, 0, 2));
    fctest::AddNode(actor, "arm_R", SPINE, Vec3(-1, 0, 0));
    fctest::AddNode(actor, "hand_R", ARM_R, Vec3(-1, 0, 0));
    fctest::AddNode(actor, "arm_L", SPINE, Vec3(1, 0, 0));
    fctest::AddNode(actor, "hand_L", ARM_L, Vec3(1, 0, 0));
    if (motionSources) {
        // Each arm and hand names its partner on the other side, which is what mirrored playback
        // reads. Root and spine are not set here and keep what the allocation gave them.
        unsigned short* sources = actor->AllocateNodeMotionSources();
        sources[ARM_R] = ARM_L;
        sources[ARM_L] = ARM_R;
        sources[HAND_R] = HAND_L;
        sources[HAND_L] = HAND_R;
    }
    return actor;
}

// A sub-motion with linear tracks: rotations about Z (degrees) and positions at the given times
// (an empty list: no such track).
SkeletalSubMotion* Sub(const char* node, const std::vector<float>& times, const std::vector<float>& degrees,
                       const std::vector<Vec3>& positions) {
    // The times are shared by both tracks and indexed by key number, so they must be at least as
    // many as the degrees and as the positions. The tests hand the result to AddSubMotion and do
    // not delete it themselves.
    auto* sub = new SkeletalSubMotion(node);
    if (!degrees.empty()) {
        Kinema::QuaternionKeyTrack* track = sub->CreateRotTrack();
        track->SetNumKeys(static_cast<unsigned short>(degrees.size()));
        for (unsigned short k = 0; k < degrees.size(); ++k) track->SetKey(k, times[k], AboutZ(degrees[k]));
        // The interpolator is the one for quaternions compressed to shorts, so a rotation read
        // back from a key can differ slightly from the one set. Init comes last, when the keys and
        // the interpolator are in place.
        track->SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
        track->Init();
    }
    if (!positions.empty()) {
        Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
        track->SetNumKeys(static_cast<unsigned short>(positions.size()));
        for (unsigned short k = 0; k < positions.size(); ++k) track->SetKey(k, times[k], positions[k]);
        track->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
        track->Init();
    }
    return sub;
}

// No track is created, so sampling can only give this fixed transform, whatever the time.
SkeletalSubMotion* PoseSub(const char* node, const Vec3& pos, const Quat& rot) {
    auto* sub = new SkeletalSubMotion(node);
    sub->SetPosePos(pos);
    sub->SetPoseRot(rot);
    return sub;
}

// A motion of `length` seconds (a position track on the root from 0 to the length) with instant
// "SOUND" events at the given times, each named by its parameter.
SkeletalMotion* TimedMotion(float length, const std::vector<std::pair<float, const char*>>& events) {
    auto* motion = new SkeletalMotion("timed");
    // The two equal keys move nothing; they are there because UpdateMaxTime takes the length from
    // the last key. Without them the motion would have length zero and no time in which events
    // could fire.
    motion->AddSubMotion(Sub("root", {0.0f, length}, {}, {Vec3(0, 0, 1), Vec3(0, 0, 1)}));
    motion->UpdateMaxTime();
    for (const auto& e : events) motion->GetEventTable().AddEvent(e.first, "SOUND", e.second);
    return motion;
}

// Gives each test a fresh small actor with motion sources, one instance of it and a handler that
// records the calls. Tests may therefore change node flags or LOD bits without affecting one
// another.
class MotionTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        // The type has to be known before TimedMotion adds events by the name "SOUND".
        Kinema::gKinema->GetMotionEventManager()->RegisterEventType("SOUND", 1);
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(&mHandler, true);
        mActor.reset(BuildActor(true));
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    }
    void TearDown() override {
        // The instance was built on the actor's pointer, so it goes first. The handler is a member
        // of the fixture and is taken out of the manager before the base class tears the system
        // down.
        mInstance.reset();
        mActor.reset();
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(nullptr, false);
        fctest::KinemaTest::TearDown();
    }

    // An instance of the motion on the small actor, set up from the info and linked.
    std::unique_ptr<MotionInstance> Start(Kinema::Motion* motion, const PlayBackInfo& info, ActorInstance* on = nullptr) {
        ActorInstance* actorInstance = on ? on : mInstance.get();
        std::unique_ptr<MotionInstance> instance(new MotionInstance(motion, actorInstance, info.mStartNodeIndex));
        // The order matters: the links depend on the start node and on mirroring, so the playback
        // info must be applied before CreateMotionLinks runs. The motion and the actor instance
        // must outlive the result, which keeps using them.
        instance->InitFromPlayBackInfo(info);
        motion->CreateMotionLinks(actorInstance->GetActor(), instance.get());
        return instance;
    }
    static PlayBackInfo AtOnce() {
        PlayBackInfo info;
        // With no blend-in the weight is not ramped up over the first updates, so tests of the
        // clock and of sampling do not depend on a fade.
        info.mBlendInTime = 0.0f;
        return info;
    }
    // A pose with a different transform on every node.
    static LocalPose Input() {
        LocalPose pose;
        pose.SetNumTransforms(NUM_NODES, true);
        // Node 2, for example, gets position (1, 3, -0.5) and 14 degrees. Distinct values show at
        // once when a node is skipped, swapped or wrongly overwritten.
        for (unsigned int i = 0; i < NUM_NODES; ++i) pose[i] = LocalTransform(Vec3(0.5f * i, 1.0f + i, -0.25f * i), AboutZ(7.0f * i));
        return pose;
    }
    static LocalPose Sample(Kinema::Motion* motion, MotionInstance* instance, const LocalPose& in) {
        // Samples at the time the instance already has; the clock does not advance here. The
        // output starts without transforms and gets its size from Update.
        LocalPose out;
        motion->Update(&in, &out, instance);
        return out;
    }

    fctest::RecordingMotionHandler mHandler;
    std::unique_ptr<Actor> mActor;
    std::unique_ptr<ActorInstance> mInstance;
};

// ---- Links and sampling ----------------------------------------------------------------------------

TEST_F(MotionTest, SubMotionsWithoutTracksGiveTheirPoseAndUnlinkedNodesPassTheInput) {
    std::unique_ptr<SkeletalMotion> motion(new SkeletalMotion("poses"));
    motion->SetNumSubMotions(4);  // one entry left empty, as a partly loaded file leaves it
    motion->SetSubMotion(0, PoseSub("spine", Vec3(0, 0, 7), AboutZ(20)));
    motion->SetSubMotion(1, PoseSub("tail", Vec3(9, 9, 9), AboutZ(90)));  // a node the actor lacks
    motion->SetSubMotion(2, nullptr);
    motion->SetSubMotion(3, PoseSub("hand_R", Vec3(-2, 0, 0), AboutZ(-45)));
    motion->UpdateMaxTime();
    // Poses alone add no length, as only keys count towards it.
    EXPECT_EQ(motion->GetMaxTime(), 0.0f);
    const LocalPose in = Input();

    std::unique_ptr<MotionInstance> whole = Start(motion.get(), AtOnce());
    // Each value is the index of the sub-motion that drives the node, in enum order, and 0xFFFF
    // means none. Entries 1 (a node the actor lacks) and 2 (empty) take up an index but appear
    // nowhere.
    const unsigned short expectedLinks[NUM_NODES] = {0xFFFF, 0, 0xFFFF, 3, 0xFFFF, 0xFFFF};
    for (unsigned int n = 0; n < NUM_NODES; ++n) EXPECT_EQ(whole->GetMotionLink(n), expectedLinks[n]) << n;
    // The second time lies beyond the length of zero, to show that a pose does not depend on the
    // clock. The tolerance of 0 asks for exact copies.
    for (float t : {0.0f, 1.5f}) {
        whole->SetCurrentTime(t);
        const LocalPose out = Sample(motion.get(), whole.get(), in);
        ASSERT_EQ(out.GetNumTransforms(), static_cast<unsigned int>(NUM_NODES));
        ExpectNear(out[SPINE], LocalTransform(Vec3(0, 0, 7), AboutZ(20)), 0, "spine");
        ExpectNear(out[HAND_R], LocalTransform(Vec3(-2, 0, 0), AboutZ(-45)), 0, "hand");
        for (unsigned int n : {ROOT, ARM_R, ARM_L, HAND_L}) ExpectNear(out[n], in[n], 0, "unlinked " + std::to_string(n));
    }

    // From a start node only its sub-tree is linked; a start node beyond the actor links nothing.
    PlayBackInfo fromArm = AtOnce();
    fromArm.mStartNodeIndex = ARM_R;
    std::unique_ptr<MotionInstance> arm = Start(motion.get(), fromArm);
    EXPECT_EQ(arm->GetMotionLink(SPINE), MotionInstance::kNoLink);
    EXPECT_EQ(arm->GetMotionLink(HAND_R), 3);
    // The actor has six nodes, so 99 is out of range and must give no links instead of a read past
    // the end.
    fromArm.mStartNodeIndex = 99;
    std::unique_ptr<MotionInstance> nowhere = Start(motion.get(), fromArm);
    for (unsigned int n = 0; n < NUM_NODES; ++n) EXPECT_EQ(nowhere->GetMotionLink(n), MotionInstance::kNoLink);
}

// The spine turns from 0 to 90 degrees about Z over 2 s (45 at 1 s) with its pose at -30 degrees
// and an error of 10; how it is sampled depends on the error the actor instance allows.
TEST_F(MotionTest, MotionLODSamplesInFullUsesThePoseOrBlendsAsTheAllowedErrorSays) {
    std::unique_ptr<SkeletalMotion> motion(new SkeletalMotion("turn"));
    SkeletalSubMotion* sub = Sub("spine", {0.0f, 2.0f}, {0.0f, 90.0f}, {Vec3(0, 0, 2), Vec3(0, 0, 4)});
    sub->SetPosePos(Vec3(0, 0, 0));
    sub->SetPoseRot(AboutZ(-30));
    sub->SetMotionLODMaxError(10.0f);
    motion->AddSubMotion(sub);
    motion->UpdateMaxTime();
    motion->UpdateMotionLODMaxError();
    EXPECT_EQ(motion->GetMaxAcceptableError(), 10.0f);
    // Halfway between the keys at 0 and 2 s: z goes from 2 to 4 and the angle from 0 to 90. The
    // pose differs in both, so a mix-up shows in position and rotation alike.
    const LocalTransform sampled(Vec3(0, 0, 3), AboutZ(45));
    const LocalTransform pose(Vec3(0, 0, 0), AboutZ(-30));

    // The band runs from error x scale to the error, 8 to 10 here. Below it the tracks are
    // sampled, at its top the pose is used, and between them the weight is (allowed - 8) / (10 -
    // 8), so 9 gives 0.5. A relative value multiplies the motion's own limit of 10.
    struct Case {
        const char* what;
        bool relative;
        float allowed;
        float blend;  // 0 sampled, 1 the pose
    } cases[] = {
        {"default settings (-1, relative): full quality", true, -1.0f, 0.0f},
        {"relative 1: 10 allowed, optimised", true, 1.0f, 1.0f},
        {"absolute 5: below 8 = error x scale, full quality", false, 5.0f, 0.0f},
        {"absolute 9: between 8 and 10, halfway", false, 9.0f, 0.5f},
        {"absolute 20: capped at the motion's 10, optimised", false, 20.0f, 1.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ActorInstance> actorInstance(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        // The first row leaves the actor instance untouched, so that it tests the defaults rather
        // than values set to match them.
        if (c.allowed != -1.0f || !c.relative) {
            actorInstance->SetMotionLODMaxError(c.allowed);
            actorInstance->SetFlag(ActorInstance::FLAG_MOTIONLOD, c.relative);
        }
        std::unique_ptr<MotionInstance> instance = Start(motion.get(), AtOnce(), actorInstance.get());
        instance->SetCurrentTime(1.0f);
        const LocalPose out = Sample(motion.get(), instance.get(), Input());
        const float w = c.blend;
        // At 0.5 this gives z = 1.5 and 22.5 - 15 = 7.5 degrees. Averaging the angles suits the
        // weights 0, 0.5 and 1; at others a linear blend of quaternions does not turn evenly, so a
        // new row may need another expected value.
        const LocalTransform expected(sampled.mPosition * (1 - w) + pose.mPosition * w, AboutZ(45 * (1 - w) - 30 * w));
        ExpectNear(out[SPINE], expected, 1e-4f, c.what);
    }
    // The same sum called directly: 10 x 0.8 = 8, and (9 - 8) / (10 - 8) = 0.5. With a scale of 1
    // the band has no width, so the result must come without dividing by it.
    EXPECT_NEAR(sub->CalcMotionLODBlendWeight(9.0f, 1.0f, 0.8f), 0.5f, 1e-6f);
    EXPECT_EQ(sub->CalcMotionLODBlendWeight(9.0f, 1.0f, 1.0f), 0.0f);  // no band between the two

    // The rotation track's key cache: a miss, then a hit near the same time.
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), AtOnce());
    instance->SetCurrentTime(0.5f);
    Sample(motion.get(), instance.get(), Input());
    EXPECT_EQ(instance->GetKeyCacheMisses(), 1u);
    EXPECT_EQ(instance->GetKeyCacheHits(), 0u);
    // Both times lie between the same two keys, so the second sampling finds its key pair in the
    // cache. The miss count is back at 0 afterwards, so the counters describe the latest sampling
    // and are not running totals.
    instance->SetCurrentTime(0.6f);
    Sample(motion.get(), instance.get(), Input());
    EXPECT_EQ(instance->GetKeyCacheHits(), 1u);
    EXPECT_EQ(instance->GetKeyCacheMisses(), 0u);

    // A node not animated at the instance's motion LOD level is not written.
    mActor->GetNode(SPINE)->SetMotionLODLevelBits(2);
    LocalPose out = Input();
    // Input and output are the same pose here, so a node that is not written keeps what it held
    // before the call.
    motion->Update(&out, &out, instance.get());
    ExpectNear(out[SPINE], Input()[SPINE], 0, "not at this level");
}

TEST_F(MotionTest, UnmeasuredErrorsTakeTheLargestMeasuredOneOrOneHundredThousand) {
    // -1 marks an error not yet measured and FLT_MAX a sub-motion whose node the actor lacks.
    // Neither counts for the maximum, nor does a value as tiny as 0.00005; if nothing else
    // remains, the limit is 100000.
    struct Case {
        std::vector<float> errors;
        float expected;
    } cases[] = {
        {{-1.0f, -1.0f, -1.0f}, 100000.0f},
        {{}, 100000.0f},
        {{-1.0f, 4.0f, FLT_MAX}, 4.0f},
        {{-1.0f, 0.00005f}, 100000.0f},
        {{0.00005f, 2.0f}, 2.0f},
    };
    for (const Case& c : cases) {
        SkeletalMotion motion("errors");
        for (float e : c.errors) {
            motion.AddSubMotion(new SkeletalSubMotion("spine"));
            motion.GetSubMotion(motion.GetNumSubMotions() - 1)->SetMotionLODMaxError(e);
        }
        motion.UpdateMotionLODMaxError();
        EXPECT_EQ(motion.GetMaxMotionLODError(), c.expected) << c.errors.size();
        EXPECT_EQ(motion.GetMaxAcceptableError(), c.expected) << c.errors.size();
        // Only the entries at -1 are filled in with the motion's maximum. Measured ones keep their
        // value, even FLT_MAX or one too small to count.
        for (unsigned int i = 0; i < c.errors.size(); ++i)
            EXPECT_EQ(motion.GetSubMotion(i)->GetMotionLODMaxError(), c.errors[i] < 0 ? c.expected : c.errors[i]);
    }
}

TEST_F(MotionTest, MeasuringErrorsTakesTheFarthestMoveOfTheNodeAndItsDescendants) {
    SkeletalMotion motion("measured");
    motion.AddSubMotion(Sub("arm_R", {0.0f, 1.0f}, {0.0f, 90.0f}, {}));  // the hand swings a quarter turn
    motion.AddSubMotion(Sub("spine", {0.0f, 1.0f}, {0.0f, 0.0f}, {}));   // keys that never move
    motion.AddSubMotion(new SkeletalSubMotion("tail"));                   // not in the actor
    // The error is the distance from the pose, so the poses must sit where the tracks start.
    // Otherwise a constant offset would be measured along with the swing.
    motion.GetSubMotion(0)->SetPosePos(Vec3(-1, 0, 0));                   // both in place
    motion.GetSubMotion(1)->SetPosePos(Vec3(0, 0, 2));
    motion.UpdateMaxTime();
    // Needs the length from UpdateMaxTime, since it samples the motion in steps of 0.25 s up to
    // it.
    motion.InitMotionLOD(mActor.get(), 0.25f);
    // Sampled at 0, 0.25, 0.5 and 0.75 s: the farthest the hand swings round from (-1, 0, 0) is at
    // 0.75 s, half the turn's chord (the keys blend linearly and are normalised).
    const float h = std::sqrt(0.5f);
    // Blending (0, 0, 0, 1) with (0, 0, h, h) at 0.75 gives z = 0.530 and w = 0.780, a half angle
    // of about 34.2 degrees. The hand sits one unit from the arm, so the chord is 2 x sin(34.2),
    // about 1.124.
    const float halfTurn = std::atan2(0.75f * h, 0.25f + 0.75f * h);
    const float farthest = 2.0f * std::sin(halfTurn);
    EXPECT_NEAR(motion.GetSubMotion(0)->GetMotionLODMaxError(), farthest, 1e-3f);
    EXPECT_NEAR(motion.GetSubMotion(1)->GetMotionLODMaxError(), farthest, 1e-3f);  // unmeasured: the largest
    // FLT_MAX stays as the mark of a missing node, and the motion's limit below is not raised by
    // it.
    EXPECT_EQ(motion.GetSubMotion(2)->GetMotionLODMaxError(), FLT_MAX);
    EXPECT_NEAR(motion.GetMaxAcceptableError(), farthest, 1e-3f);

    // Both measured sub-motions sampled in full when 0.5 is allowed (1.11 x 0.8 > 0.5), both
    // optimised when 2 is; the motion's own limit caps what is allowed on request.
    Kinema::Motion::MotionLODStats strict, loose, capped;
    motion.CalcMotionLODStats(mActor.get(), 0.5f, 0.8f, false, &strict);
    // Two of the three sub-motions: the one for "tail" has no node in the actor and is left out of
    // the statistics.
    EXPECT_EQ(strict.mNumSubMotions, 2u);
    EXPECT_EQ(strict.mNumAnimated, 2u);
    EXPECT_EQ(strict.mNumFullQuality, 2u);
    EXPECT_EQ(strict.mOptimizedPercentage, 0.0f);
    motion.CalcMotionLODStats(mActor.get(), 2.0f, 0.8f, false, &loose);
    EXPECT_EQ(loose.mNumOptimized, 2u);
    EXPECT_EQ(loose.mAnimatedOptimizedPercentage, 100.0f);
    // 1.0 falls inside the band from about 0.90 (1.124 x 0.8) to 1.124, so both sub-motions are
    // blended, neither fully sampled nor replaced by the pose.
    motion.CalcMotionLODStats(mActor.get(), 1.0f, 0.8f, false, &capped);
    EXPECT_EQ(capped.mNumBlended, 2u);
}

TEST_F(MotionTest, TheLengthIsTheLatestLastKeyAndLoopingRepeatsTheFirstKey) {
    SkeletalMotion motion("three");
    // This track ends at 2.5 s and the next at 3 s. Different ends show that the length is the
    // latest of them and that looping treats each track by its own end.
    motion.AddSubMotion(Sub("spine", {0.0f, 1.0f, 2.5f}, {}, {Vec3(0, 0, 2), Vec3(0, 1, 2), Vec3(0, 2, 2)}));
    motion.AddSubMotion(Sub("arm_R", {0.0f, 3.0f}, {10.0f, 80.0f}, {}));
    motion.AddSubMotion(new SkeletalSubMotion("hand_R"));
    motion.UpdateMaxTime();
    EXPECT_EQ(motion.GetMaxTime(), 3.0f);

    // Each track gets a copy of its first key 0.2 s after its own last key, at 2.7 s and 3.2 s,
    // and the motion's length follows to 3.2 s. The sub-motion without tracks gains none.
    motion.MakeLoopable(0.2f);
    EXPECT_FLOAT_EQ(motion.GetMaxTime(), 3.2f);
    const Kinema::Vector3KeyTrack* pos = motion.GetSubMotion(0)->GetPosTrack();
    ASSERT_EQ(pos->GetNumKeys(), 4);
    EXPECT_FLOAT_EQ(pos->GetKey(3).GetTime(), 2.7f);
    EXPECT_TRUE(pos->GetKey(3).GetValue() == pos->GetKey(0).GetValue());
    const Kinema::QuaternionKeyTrack* rot = motion.GetSubMotion(1)->GetRotTrack();
    ASSERT_EQ(rot->GetNumKeys(), 3);
    EXPECT_FLOAT_EQ(rot->GetKey(2).GetTime(), 3.2f);
    // Read back and compressed again: within one step of the stored numbers.
    const auto& first = rot->GetKey(0).GetStorageValue();
    const auto& last = rot->GetKey(2).GetStorageValue();
    EXPECT_LE(std::abs(first.z - last.z), 1);
    EXPECT_LE(std::abs(first.w - last.w), 1);
    EXPECT_EQ(motion.GetSubMotion(2)->GetPosTrack(), nullptr);
}

// hand_L's pose played mirrored lands on hand_R reflected in the YZ plane.
TEST_F(MotionTest, MirroredPlaybackTakesThePartnersAnimationReflected) {
    std::unique_ptr<SkeletalMotion> motion(new SkeletalMotion("left"));
    motion->AddSubMotion(PoseSub("hand_L", Vec3(1.5f, 0.25f, 0.5f), AboutZ(30)));
    PlayBackInfo mirrored = AtOnce();
    mirrored.mMirrorMotion = true;
    // Set before Start, so that the exclusion already holds when the mirrored instance is linked.
    mActor->GetNode(SPINE)->SetFlags(mActor->GetNode(SPINE)->GetFlags() | Kinema::Node::FLAG_NOMIRROR);
    const LocalPose in = Input();

    std::unique_ptr<MotionInstance> instance = Start(motion.get(), mirrored);
    // The link moves to the partner: hand_R is driven by the sub-motion made for hand_L, while
    // hand_L, whose partner hand_R has no sub-motion, has none.
    EXPECT_EQ(instance->GetMotionLink(HAND_R), 0);
    EXPECT_EQ(instance->GetMotionLink(HAND_L), MotionInstance::kNoLink);
    const LocalPose out = Sample(motion.get(), instance.get(), in);
    ExpectNear(out[HAND_R], LocalTransform(Vec3(-1.5f, 0.25f, 0.5f), AboutZ(-30)), 1e-6f, "hand_R");
    // The input of the other mirrored nodes is reflected too; the excluded spine passes through.
    const LocalTransform& h = in[HAND_L];
    // Reflecting in the YZ plane negates the position's x and the rotation's y and z. hand_L is
    // node 5, so its input (2.5, 6, -1.25) at 35 degrees becomes (-2.5, 6, -1.25) at -35.
    ExpectNear(out[HAND_L], LocalTransform(Vec3(-h.mPosition.x, h.mPosition.y, h.mPosition.z),
                                           Quat(h.mRotation.x, -h.mRotation.y, -h.mRotation.z, h.mRotation.w)),
               1e-5f, "hand_L");
    ExpectNear(out[SPINE], in[SPINE], 0, "spine");

    // Without a motion-source table the motion plays unmirrored.
    std::unique_ptr<Actor> plain(BuildActor(false));
    std::unique_ptr<ActorInstance> plainInstance(new ActorInstance(plain.get(), Kinema::TransformData::CLONE_ALL));
    // The same info still asks for mirroring, but this actor has no table to find partners in. The
    // motion then plays on the nodes it names instead of failing.
    std::unique_ptr<MotionInstance> unmirrored = Start(motion.get(), mirrored, plainInstance.get());
    EXPECT_EQ(unmirrored->GetMotionLink(HAND_R), MotionInstance::kNoLink);
    const LocalPose plainOut = Sample(motion.get(), unmirrored.get(), in);
    ExpectNear(plainOut[HAND_L], LocalTransform(Vec3(1.5f, 0.25f, 0.5f), AboutZ(30)), 0, "hand_L unmirrored");
    ExpectNear(plainOut[HAND_R], in[HAND_R], 0, "hand_R unmirrored");
}

TEST_F(MotionTest, RetargetingMovesLinkedNodesByTheBindPoseDifference) {
    std::unique_ptr<SkeletalMotion> motion(new SkeletalMotion("retarget"));
    SkeletalSubMotion* root = PoseSub("root", Vec3(0, 4, 1), Quat());
    SkeletalSubMotion* arm = PoseSub("arm_R", Vec3(-3, 0, 0), Quat());
    arm->SetBindPosePos(Vec3(-2, 0, 0));  // made for a longer arm
    motion->AddSubMotion(root);
    motion->AddSubMotion(arm);
    PlayBackInfo info = AtOnce();
    info.mRetarget = true;
    info.mRetargetRootIndex = ROOT;
    // The offset is added to the root's position: 4 + 0.5 gives the 4.5 expected below.
    info.mRetargetRootOffset = 0.5f;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), info);
    const LocalPose out = Sample(motion.get(), instance.get(), Input());
    EXPECT_NEAR(out[ROOT].mPosition.y, 4.5f, 1e-6f);  // the root's bind y is 0: the offset itself
    ExpectNear(out[ARM_R], LocalTransform(Vec3(-2, 0, 0), Quat()), 1e-6f, "arm: -3 + (-1 - -2)");

    // Takes the actor's own bind pose as the one the motion was made for. The arm's difference
    // becomes -1 - -1 = 0 and its position stays at -3. The running instance picks this up without
    // being linked again.
    motion->SetRetargetSource(mActor.get());
    EXPECT_TRUE(arm->GetBindPosePos() == Vec3(-1, 0, 0));
    const LocalPose same = Sample(motion.get(), instance.get(), Input());
    ExpectNear(same[ARM_R], LocalTransform(Vec3(-3, 0, 0), Quat()), 1e-6f, "arm after SetRetargetSource");
}

// The wave played on the coach through its motion system equals the linear interpolation of its
// stored keys at the instance's time.
TEST_F(MotionTest, TheCoachsWaveFollowsItsKeys) {
    std::unique_ptr<Actor> coachActor(coach::BuildCoach());
    std::unique_ptr<SkeletalMotion> wave(coach::BuildMotion("wave"));
    std::unique_ptr<ActorInstance> instance(new ActorInstance(coachActor.get(), Kinema::TransformData::CLONE_ALL));
    PlayBackInfo info = AtOnce();
    instance->GetMotionSystem()->PlayMotion(wave.get(), &info);
    // 78 frames of 1/60 s make 1.3 s. The expected pose is then worked out from the instance's own
    // time, so rounding added up over the frames does not count as an error.
    for (int frame = 0; frame < 78; ++frame) instance->UpdateTransformations(1.0f / 60, true);
    const MotionInstance* playing = instance->GetMotionSystem()->GetMotionInstance(0);
    const float t = playing->GetCurrentTime();
    EXPECT_NEAR(t, 1.3f, 1e-4f);

    // The blended pose, and what the transform data took of it.
    const LocalPose& pose = coachActor->GetLocalPose(0);
    const Kinema::TransformData& data = instance->GetTransformData();
    std::vector<bool> waved(coachActor->GetNumNodes(), false);
    for (unsigned int s = 0; s < wave->GetNumSubMotions(); ++s) {
        const SkeletalSubMotion* sub = wave->GetSubMotion(s);
        const Kinema::Node* node = coachActor->FindNodeByID(sub->GetID());
        ASSERT_NE(node, nullptr) << sub->GetName();
        waved[node->GetNodeIndex()] = true;
        const Kinema::QuaternionKeyTrack* rot = sub->GetRotTrack();
        unsigned short k = 0;
        while (k + 1 < rot->GetNumKeys() && rot->GetKey(k + 1).GetTime() <= t) ++k;
        const float u = (t - rot->GetKey(k).GetTime()) / (rot->GetKey(k + 1).GetTime() - rot->GetKey(k).GetTime());
        const Quat a = rot->GetKey(k).GetValue(), b = rot->GetKey(k + 1).GetValue();
        // Two neighbouring keys may have opposite signs for nearly the same rotation. Flipping one
        // of them blends along the short way round.
        const float sign = a.Dot(b) < 0 ? -1.0f : 1.0f;
        const Quat expected = (a * (1 - u) + b * (sign * u)).Normalize();
        ExpectNear(pose[node->GetNodeIndex()], LocalTransform(sub->GetPosePos(), expected), 1e-5f, sub->GetName());
        ExpectNear(data.GetLocalTransforms()[node->GetNodeIndex()], pose[node->GetNodeIndex()], 1e-5f, sub->GetName());
    }
    // Nodes that the wave does not drive must hold their original transform exactly, hence the
    // tolerance of 0.
    for (unsigned int n = 0; n < coachActor->GetNumNodes(); ++n)
        if (!waved[n]) ExpectNear(data.GetLocalTransforms()[n], data.GetOrgTransforms()[n], 0, coachActor->GetNode(n)->GetName());
    instance.reset();
}

// ---- The instance's clock and events ---------------------------------------------------------------

TEST_F(MotionTest, ALoopForwardWrapsAndFiresThePiecesBeforeAndAfterTheWrap) {
    std::unique_ptr<SkeletalMotion> motion(
        TimedMotion(2.0f, {{0.0f, "zero"}, {0.1f, "b"}, {0.25f, "c"}, {1.85f, "early"}, {1.95f, "a"}, {2.0f, "end"}}));
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), AtOnce());
    instance->SetCurrentTime(1.9f);
    mHandler.Clear();
    // 1.9 + 0.3 = 2.2 wraps to 0.2. The events are those from 1.9 to 2, then from 0 to 0.2, so
    // "early" at 1.85 and "c" at 0.25 stay out, while the ones exactly at 2 and 0 each fire once.
    instance->Update(0.3f);
    EXPECT_NEAR(instance->GetCurrentTime(), 0.2f, 1e-6f);
    EXPECT_EQ(instance->GetNumLoops(), 1u);
    EXPECT_TRUE(instance->HasLooped());
    // The passed time is what was played across the wrap, not the difference of the two clock
    // readings, which would be -1.7.
    EXPECT_NEAR(instance->GetPassedTime(), 0.3f, 1e-7f);
    EXPECT_EQ(mHandler.Count("OnHasLooped"), 1);
    EXPECT_EQ(mHandler.Events(), (std::vector<std::string>{"event 1.95 start a", "event 2 start end",
                                                           "event 0 start zero", "event 0.1 start b"}));
}

TEST_F(MotionTest, OneLoopWithFreezeHoldsTheEndOnceAndFiresItsEventsOnce) {
    std::unique_ptr<SkeletalMotion> motion(TimedMotion(2.0f, {{1.9f, "x"}, {2.0f, "end"}}));
    PlayBackInfo info = AtOnce();
    info.mNumLoops = 1;
    info.mFreezeAtLastFrame = true;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), info);
    mHandler.Clear();
    // The seventh step would reach 2.1 and is held at 2. The other five find the instance frozen,
    // which shows that neither "end" nor the freeze call is repeated and that the last passed time
    // is 0.
    for (int i = 0; i < 12; ++i) instance->Update(0.3f);
    EXPECT_EQ(instance->GetCurrentTime(), 2.0f);
    EXPECT_TRUE(instance->IsFrozen());
    // Stopping at the end by freezing counts neither as a loop nor as having ended.
    EXPECT_EQ(instance->GetNumLoops(), 0u);
    EXPECT_FALSE(instance->HasEnded());
    EXPECT_EQ(instance->GetPassedTime(), 0.0f);
    EXPECT_EQ(mHandler.Count("OnIsFrozenAtLastFrame"), 1);
    EXPECT_EQ(mHandler.Count("OnHasLooped"), 0);
    EXPECT_EQ(mHandler.Events(), (std::vector<std::string>{"event 1.9 start x", "event 2 start end"}));
}

TEST_F(MotionTest, BackwardPlayStartsAtTheEndAndWithFreezeStopsAtZero) {
    std::unique_ptr<SkeletalMotion> motion(TimedMotion(2.0f, {{0.1f, "y"}, {1.0f, "mid"}}));
    PlayBackInfo info = AtOnce();
    info.mPlayMode = PlayBackInfo::PLAYMODE_BACKWARD;
    info.mNumLoops = 1;
    info.mFreezeAtLastFrame = true;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), info);
    // Backward play begins at the motion's length, and the time left is measured towards 0, so
    // both read 2 at the start.
    EXPECT_EQ(instance->GetCurrentTime(), 2.0f);
    EXPECT_EQ(instance->GetTimeLeft(), 2.0f);
    mHandler.Clear();
    for (int i = 0; i < 10; ++i) instance->Update(0.3f);
    EXPECT_EQ(instance->GetCurrentTime(), 0.0f);
    EXPECT_EQ(instance->GetTimeLeft(), 0.0f);
    EXPECT_TRUE(instance->IsFrozen());
    EXPECT_EQ(instance->GetNumLoops(), 0u);
    EXPECT_EQ(mHandler.Count("OnIsFrozenAtLastFrame"), 1);
    // Events fire in the order they are passed, so going backward the one at 1 s comes before the
    // one at 0.1 s.
    EXPECT_EQ(mHandler.Events(), (std::vector<std::string>{"event 1 start mid", "event 0.1 start y"}));

    // Forever backward: wraps to the end.
    PlayBackInfo forever = AtOnce();
    forever.mPlayMode = PlayBackInfo::PLAYMODE_BACKWARD;
    std::unique_ptr<MotionInstance> looping = Start(motion.get(), forever);
    looping->SetCurrentTime(0.2f);
    // 0.2 - 0.5 = -0.3 wraps to 2 - 0.3 = 1.7. The passed time keeps its sign, -0.5, so the
    // direction can be read from it.
    looping->Update(0.5f);
    EXPECT_NEAR(looping->GetCurrentTime(), 1.7f, 1e-6f);
    EXPECT_NEAR(looping->GetPassedTime(), -0.5f, 1e-7f);
    EXPECT_EQ(looping->GetNumLoops(), 1u);
}

TEST_F(MotionTest, AMotionWithoutKeysStaysAtTimeZero) {
    std::unique_ptr<SkeletalMotion> motion(new SkeletalMotion("empty"));
    motion->AddSubMotion(PoseSub("spine", Vec3(0, 0, 5), AboutZ(10)));
    motion->UpdateMaxTime();
    PlayBackInfo once = AtOnce();
    // With a length of zero there is nothing to wrap by, yet a limited number of loops still has
    // to run out: the clock stays at 0 and HasEnded becomes true.
    once.mNumLoops = 2;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), once);
    for (int i = 0; i < 3; ++i) {
        instance->Update(1.0f / 60);
        EXPECT_EQ(instance->GetCurrentTime(), 0.0f);
    }
    EXPECT_TRUE(instance->HasEnded());
    ExpectNear(Sample(motion.get(), instance.get(), Input())[SPINE], LocalTransform(Vec3(0, 0, 5), AboutZ(10)), 0, "pose");
}

TEST_F(MotionTest, SetWeightClampsAndFadesWithBlendingEventsOnlyAroundAFade) {
    std::unique_ptr<SkeletalMotion> motion(TimedMotion(2.0f, {}));
    // Built directly, without Start, so that the checks below see the constructor's own state. No
    // playback info or links have been applied.
    std::unique_ptr<MotionInstance> instance(new MotionInstance(motion.get(), mInstance.get(), kNone));
    mHandler.Clear();
    // The whole flag word is compared, so a change to any default flag shows up here.
    EXPECT_EQ(instance->GetFlags(), 0x2E60);
    EXPECT_EQ(instance->GetWeight(), 0.0f);
    instance->SetWeight(1.5f, 0.0f);
    EXPECT_EQ(instance->GetWeight(), 1.0f);
    EXPECT_TRUE(mHandler.mCalls.empty());

    // From 1 to 0.5 over 1 s: after 0.5 s the weight is 0.75. The next 0.6 s overshoots the end of
    // the fade, and the weight must stop exactly at 0.5.
    instance->SetWeight(0.5f, 1.0f);
    EXPECT_EQ(mHandler.mCalls, std::vector<std::string>{"OnStartBlending"});
    instance->Update(0.5f);
    EXPECT_NEAR(instance->GetWeight(), 0.75f, 1e-6f);
    instance->Update(0.6f);
    EXPECT_EQ(instance->GetWeight(), 0.5f);
    EXPECT_FALSE(instance->IsBlending());
    EXPECT_EQ(mHandler.Count("OnStopBlending"), 1);
    // Clamped to 0 and applied at once. A change without a blend time is no fade, so the count of
    // stop calls stays at 1.
    instance->SetWeight(-2.0f, 0.0f);
    EXPECT_EQ(instance->GetWeight(), 0.0f);
    EXPECT_EQ(mHandler.Count("OnStopBlending"), 1);

    instance->Stop(0.4f);
    EXPECT_TRUE(instance->IsStopping());
    EXPECT_EQ(instance->GetBlendOutTime(), 0.4f);
    EXPECT_EQ(mHandler.Count("OnStop"), 1);
}

TEST_F(MotionTest, APausedInstanceFadesButKeepsItsTimeAndEvents) {
    std::unique_ptr<SkeletalMotion> motion(TimedMotion(2.0f, {{0.5f, "half"}}));
    PlayBackInfo info;
    info.mBlendInTime = 1.0f;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), info);
    instance->Update(0.2f);
    instance->Pause();
    // Pausing twice must report one change of state only.
    instance->Pause();
    EXPECT_EQ(mHandler.Count("OnChangedPauseState"), 1);
    // The weight stands at 0.2 after the first update and reaches 1 during these two, while the
    // clock stays at 0.2 and the event at 0.5 s does not fire.
    instance->Update(0.5f);
    instance->Update(0.5f);
    EXPECT_EQ(instance->GetWeight(), 1.0f);
    EXPECT_NEAR(instance->GetCurrentTime(), 0.2f, 1e-7f);
    EXPECT_TRUE(mHandler.Events().empty());
    instance->UnPause();
    // The clock goes on from 0.2 to 0.7 and passes the event at 0.5 now. The second spent paused
    // is not made up for.
    instance->Update(0.5f);
    EXPECT_NEAR(instance->GetCurrentTime(), 0.7f, 1e-6f);
    EXPECT_EQ(mHandler.Events(), std::vector<std::string>{"event 0.5 start half"});

    // Inactive: nothing moves at all.
    instance->SetActive(false);
    // The fade is requested but cannot advance while the instance is inactive, unlike in the
    // paused state above.
    instance->SetWeight(0.0f, 1.0f);
    instance->Update(0.5f);
    EXPECT_EQ(instance->GetWeight(), 1.0f);
    EXPECT_NEAR(instance->GetCurrentTime(), 0.7f, 1e-6f);
}

TEST_F(MotionTest, EventsWaitUntilTheWeightReachesTheThreshold) {
    std::unique_ptr<SkeletalMotion> motion(TimedMotion(2.0f, {{0.1f, "a"}, {0.3f, "b"}, {0.5f, "c"}, {0.7f, "d"}}));
    PlayBackInfo info;
    info.mBlendInTime = 1.0f;
    info.mEventWeightThreshold = 0.5f;
    std::unique_ptr<MotionInstance> instance = Start(motion.get(), info);
    // Time and weight both grow by 0.2 per step. "a" and "b" are passed at weights 0.2 and 0.4,
    // below the threshold, and are dropped, not delivered later; "c" and "d" are passed at 0.6 and
    // 0.8 and fire.
    for (int i = 0; i < 4; ++i) instance->Update(0.2f);
    EXPECT_EQ(mHandler.Events(), (std::vector<std::string>{"event 0.5 start c", "event 0.7 start d"}));

    PlayBackInfo silent = AtOnce();
    silent.mEnableMotionEvents = false;
    std::unique_ptr<MotionInstance> quiet = Start(motion.get(), silent);
    mHandler.Clear();
    // One second passes all four event times with no blend-in holding them back, so the silence
    // comes from the disabled events alone.
    quiet->Update(1.0f);
    EXPECT_TRUE(mHandler.Events().empty());
}

}  // namespace

}  // namespace motion_test
