// The motion layer system: where new layers go by priority, full-weight layers removing what they
// hide (all below, or only morph layers), the queue, faded-out and zero-weight layers, the
// weight below which a layer is ignored, motion groups, the last loop's fade; and local-space
// controllers playing as layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/localpose.h"
#include "animation/library/localspacecontroller.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionlayersystem.h"
#include "animation/library/motionqueue.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::LocalPose;
using Kinema::LocalTransform;
using Kinema::MotionInstance;
using Kinema::MotionSystem;
using Kinema::PlayBackInfo;
using Kinema::SkeletalMotion;
using Kinema::SkeletalSubMotion;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// These indices must follow the order in which SetUp adds the nodes, because the tests use them to
// index the transforms and motion links.
enum { ROOT, SPINE, ARM, HAND, NUM_NODES };

// A quaternion holds half the angle, hence 360 and not 180 in the conversion. For 90 degrees, h is
// pi / 4, and z and w are both about 0.7071.
Quat AboutZ(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(0, 0, std::sin(h), std::cos(h));
}

// A motion of `length` seconds holding the spine at a height and a turn (a constant position
// track gives it its length).
SkeletalMotion* SpineMotion(const char* name, float height, float degrees, float length = 2.0f) {
    // The caller takes ownership of the returned motion. The sub motion carries the name of the
    // spine node, the one node this motion is meant to drive.
    auto* motion = new SkeletalMotion(name);
    auto* sub = new SkeletalSubMotion("spine");
    Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
    track->SetNumKeys(2);
    track->SetKey(0, 0.0f, Vec3(0, 0, height));
    track->SetKey(1, length, Vec3(0, 0, height));
    track->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
    track->Init();
    sub->SetPosePos(Vec3(0, 0, height));
    // The rotation has no track, so the turn comes from this pose value alone, while the position
    // is given by both the track and the pose.
    sub->SetPoseRot(AboutZ(degrees));
    motion->AddSubMotion(sub);
    // Called once the sub motion is in place, since the motion's length comes from what it
    // contains.
    motion->UpdateMaxTime();
    return motion;
}

// With the default blend-in of 0 a layer has its full weight at once, and unless mix is set it
// counts as non-mixing. Those two together let it remove the layers below.
PlayBackInfo Info(unsigned int priority, float blendIn = 0.0f, bool mix = false) {
    PlayBackInfo info;
    info.mPriorityLevel = priority;
    info.mBlendInTime = blendIn;
    info.mMix = mix;
    return info;
}

// Each test gets a fresh four-node actor in a chain from root to hand, one instance of it, four
// spine motions and a handler that records the motion events. The tests play motions through the
// instance's motion system, step it with Update, and then look at the layer list, the recorded
// calls or the spine's local transform.
class LayersTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        // The base fixture comes first, as the next line already needs gKinema.
        fctest::KinemaTest::SetUp();
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(&mHandler, true);
        mActor.reset(new Actor("small"));
        fctest::AddNode(mActor.get(), "root", -1, Vec3(0, 0, 1));
        fctest::AddNode(mActor.get(), "spine", ROOT, Vec3(0, 0, 2));
        fctest::AddNode(mActor.get(), "arm", SPINE, Vec3(1, 0, 0));
        fctest::AddNode(mActor.get(), "hand", ARM, Vec3(1, 0, 0));
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        // Motion i holds the spine at height 10 + i and turns it by 10 * i degrees, so the spine's
        // height tells which motion is driving it.
        for (int i = 0; i < 4; ++i) mMotions.emplace_back(SpineMotion(("m" + std::to_string(i)).c_str(), 10.0f + i, 10.0f * i));
    }
    // Torn down in order of use: the instance with its layers goes first, then the motions those
    // layers play, then the actor. The handler is a member of this fixture, so it is unregistered
    // before the base fixture finishes.
    void TearDown() override {
        mInstance.reset();
        mMotions.clear();
        mActor.reset();
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(nullptr, false);
        fctest::KinemaTest::TearDown();
    }
    MotionSystem* System() const { return mInstance->GetMotionSystem(); }
    // Takes the settings by value, so a change PlayMotion makes to them does not reach the caller.
    // A test that wants to see such a change calls the system directly.
    MotionInstance* Play(unsigned int motion, PlayBackInfo info) { return System()->PlayMotion(mMotions[motion].get(), &info); }
    // Lists the layers from the top down: index 0 is the highest.
    std::vector<MotionInstance*> Layers() const {
        std::vector<MotionInstance*> layers;
        for (unsigned int i = 0; i < System()->GetNumMotionInstances(); ++i) layers.push_back(System()->GetMotionInstance(i));
        return layers;
    }
    // The spine's local transform as the last Update left it. It is a reference into the instance,
    // not a copy.
    const LocalTransform& Spine() const { return mInstance->GetTransformData().GetLocalTransforms()[SPINE]; }

    fctest::RecordingMotionHandler mHandler;
    std::unique_ptr<Actor> mActor;
    std::vector<std::unique_ptr<SkeletalMotion>> mMotions;
    std::unique_ptr<ActorInstance> mInstance;
};

// ---- The layer stack ------------------------------------------------------------------------------

TEST_F(LayersTest, ANewLayerGoesOnTopOfTheLayersOfItsPriority) {
    MotionInstance* first = Play(0, Info(0, 0.3f));
    MotionInstance* second = Play(1, Info(0, 0.3f));
    // At equal priority the newer layer is placed above the older.
    EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{second, first}));
    MotionInstance* ten = Play(2, Info(10, 0.3f));
    MotionInstance* five = Play(3, Info(5, 0.3f));
    // Priority 5 arrives last, yet it settles between 10 and 0: a layer passes those of its own or
    // lower priority and stops below a higher one.
    EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{ten, five, second, first}));
    EXPECT_EQ(mHandler.Count("OnPlayMotion"), 4);
    EXPECT_EQ(mHandler.Count("OnStartMotionInstance"), 4);
    EXPECT_TRUE(five->IsActive() && !five->IsPaused() && five->IsBlending());
    // The spine is driven by sub motion 0, the only one that SpineMotion adds.
    EXPECT_EQ(five->GetMotionLink(SPINE), 0);
    EXPECT_EQ(System()->FindFirstNonMixingMotionInst(), ten);

    // Additive play mixes; a null motion plays nothing.
    PlayBackInfo additive = Info(20);
    // Mixing is left off in Info, so the two checks below show that PlayMotion turns it on for
    // additive play, both in the instance and in the caller's settings.
    additive.mBlendMode = PlayBackInfo::BLEND_ADDITIVE;
    EXPECT_TRUE(System()->PlayMotion(mMotions[0].get(), &additive)->GetMixMode());
    EXPECT_TRUE(additive.mMix);
    EXPECT_EQ(System()->PlayMotion(nullptr), nullptr);
    EXPECT_FALSE(System()->RemoveMotionInstance(nullptr));
}

TEST_F(LayersTest, AFullWeightNonMixingLayerRemovesEveryLayerBelowWhenItArrives) {
    // Layer 1 also has full weight at once, but it mixes, so the layer below it stays.
    Play(0, Info(0));
    Play(1, Info(1, 0.0f, true));
    MotionInstance* top = Play(2, Info(2, 0.5f));
    // Halfway through its fade of 0.5 s the top layer is not at full weight, so nothing is removed
    // yet.
    System()->Update(0.25f, true);
    EXPECT_EQ(System()->GetNumMotionInstances(), 3u);  // still fading in
    // Cleared so that the deletions counted below are the ones made by the next update.
    mHandler.Clear();
    // At 0.55 s in total the fade is complete, and in this same update both lower layers go.
    System()->Update(0.3f, true);
    EXPECT_EQ(Layers(), std::vector<MotionInstance*>{top});
    EXPECT_EQ(mHandler.Count("OnDeleteMotionInstance"), 2);
    EXPECT_NEAR(Spine().mPosition.z, 12.0f, 1e-5f);

    // A layer that may not overwrite, or that mixes, keeps what is below.
    PlayBackInfo keep = Info(3);
    // This layer is non-mixing and at full weight at once, so the flag alone keeps it from
    // removing the layer below.
    keep.mCanOverwrite = false;
    Play(3, keep);
    Play(0, Info(4, 0.0f, true));
    System()->Update(0.1f, true);
    EXPECT_EQ(System()->GetNumMotionInstances(), 3u);
}

TEST_F(LayersTest, AFullWeightMorphLayerRemovesOnlyTheMorphLayersBelow) {
    Kinema::PMorphMotion smileMotion("smile"), blinkMotion("blink");
    // Without settings the defaults apply. The blink layer ends up below the skeletal one, which
    // has priority 1.
    MotionInstance* blink = System()->PlayMotion(&blinkMotion, nullptr);
    MotionInstance* skeletal = Play(0, Info(1, 0.0f, true));
    PlayBackInfo top = Info(2);
    MotionInstance* smile = System()->PlayMotion(&smileMotion, &top);
    ASSERT_NE(blink, nullptr);
    System()->Update(0.1f, true);
    // The skeletal layer lies between the two morph layers and survives, so removal picks layers
    // by kind and does not simply clear everything underneath.
    EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{smile, skeletal}));
    EXPECT_NEAR(Spine().mPosition.z, 10.0f, 1e-5f);  // the morph layer leaves the skeleton alone
}

TEST_F(LayersTest, AQueuedInstanceStartsWhenTheTopLayerIsWithinBothFadesOfItsEnd) {
    PlayBackInfo once = Info(0);
    // A single loop gives the layer an end to wait for, 2 s after it starts.
    once.mNumLoops = 1;
    MotionInstance* current = Play(0, once);
    PlayBackInfo later = Info(0, 0.3f);
    // Queues the instance: it exists and can be inspected, but it is paused and inactive and is
    // not among the layers.
    later.mPlayNow = false;
    MotionInstance* next = Play(1, later);
    EXPECT_TRUE(next->IsPaused());
    EXPECT_FALSE(next->IsActive());
    EXPECT_EQ(mHandler.Count("OnQueueMotionInstance"), 1);
    EXPECT_EQ(System()->GetMotionQueue()->GetNumEntries(), 1u);

    // 2 s, blend-out 0.3 + blend-in 0.3: due at 1.4 s.
    float started = -1.0f;
    // The limit of 25 frames, 2.5 s, lies past the end of the motion, so the loop finishes even if
    // the queued instance does not start.
    for (int frame = 0; frame < 25 && started < 0; ++frame) {
        System()->Update(0.1f, true);
        // Takes the running layer's own clock in the first frame where the queued one is active.
        // The steps are 0.1 s long, hence the tolerance of half a step.
        if (next->IsActive()) started = current->GetCurrentTime();
    }
    EXPECT_NEAR(started, 1.4f, 0.05f);
    EXPECT_FALSE(next->IsPaused());
    EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{next, current}));
    EXPECT_EQ(System()->GetMotionQueue()->GetNumEntries(), 0u);

    // Into an empty stack a queued instance starts at the next update.
    System()->RemoveMotionInstance(next);
    System()->RemoveMotionInstance(current);
    MotionInstance* alone = Play(2, later);
    // A queued instance is not counted as a layer until it starts.
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);
    // An update of zero length is enough, since the queue is looked at even when no time passes.
    System()->Update(0.0f, true);
    EXPECT_EQ(Layers(), std::vector<MotionInstance*>{alone});

    // Still queued when the actor instance goes: deleted with it (the fixture checks for leaks).
    Play(3, later);
}

// Both fades before the end in either play direction: a backward clock counts down to 0.
TEST_F(LayersTest, AQueuedInstanceWaitsForTheEndOfABackwardLayerToo) {
    for (unsigned int mode : {PlayBackInfo::PLAYMODE_FORWARD, PlayBackInfo::PLAYMODE_BACKWARD}) {
        // Names the play mode in a failure message, as both modes run through the same checks.
        SCOPED_TRACE(mode);
        PlayBackInfo once = Info(0);
        once.mNumLoops = 1;
        once.mPlayMode = mode;
        MotionInstance* current = Play(0, once);
        PlayBackInfo later = Info(0, 0.3f);
        later.mPlayNow = false;
        MotionInstance* next = Play(1, later);
        // Time is counted here and not read from the layer's clock: after 1.4 s a forward clock
        // shows 1.4 but a backward one shows 0.6. The time left is 0.6 in both directions.
        float elapsed = 0.0f;
        while (!next->IsActive() && elapsed < 2.5f) {
            System()->Update(0.1f, true);
            elapsed += 0.1f;
        }
        EXPECT_NEAR(elapsed, 1.4f, 0.05f);
        EXPECT_NEAR(current->GetTimeLeft(), 0.6f, 0.05f);
        // The layer below stays until the new one has faded in over it.
        EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{next, current}));
        // Clears the stack so that the second mode does not start on top of the first one's
        // layers.
        System()->RemoveMotionInstance(next);
        System()->RemoveMotionInstance(current);
    }
}

TEST_F(LayersTest, AStoppedLayerGoesWhenItsWeightReachesZeroAndAZeroWeightOneMayStay) {
    MotionInstance* stopped = Play(0, Info(0, 0.0f, true));
    PlayBackInfo zero = Info(1, 0.0f, true);
    // Two layers of weight zero differ in one flag: idle may stay at zero weight, gone may not.
    zero.mTargetWeight = 0.0f;
    zero.mDeleteOnZeroWeight = false;
    MotionInstance* idle = Play(1, zero);
    PlayBackInfo gone = zero;
    gone.mDeleteOnZeroWeight = true;
    Play(2, gone);
    stopped->Stop(0.5f);
    // Half of the 0.5 s fade has passed, so the stopped layer has a weight of 0.5 and is still
    // there. The layer called gone has already been removed by this first update.
    System()->Update(0.25f, true);
    EXPECT_EQ(Layers(), (std::vector<MotionInstance*>{idle, stopped}));
    EXPECT_NEAR(stopped->GetWeight(), 0.5f, 1e-6f);
    System()->Update(0.25f, true);
    EXPECT_EQ(Layers(), std::vector<MotionInstance*>{idle});
    // Another 1.25 s of updates show that the idle layer stays for good and is not just removed
    // late.
    for (int i = 0; i < 5; ++i) System()->Update(0.25f, true);
    EXPECT_EQ(Layers(), std::vector<MotionInstance*>{idle});
}

TEST_F(LayersTest, LayersBelowAThousandthDoNotContribute) {
    Play(0, Info(0));  // the spine at height 10
    PlayBackInfo faint = Info(1, 0.0f, true);
    // Just under the limit of 0.001. Were it blended in, the height would be 10 + 3 * 0.0009 =
    // 10.0027, far outside the tolerance of the check.
    faint.mTargetWeight = 0.0009f;
    MotionInstance* above = Play(3, faint);  // height 13
    System()->Update(0.0f, true);
    EXPECT_NEAR(Spine().mPosition.z, 10.0f, 1e-5f);
    // A blend time of 0 applies the weight at once. Now above the limit, the layer adds 3 * 0.002
    // = 0.006 to the height of 10.
    above->SetWeight(0.002f, 0.0f);
    System()->Update(0.0f, true);
    EXPECT_NEAR(Spine().mPosition.z, 10.006f, 1e-5f);
}

TEST_F(LayersTest, AGroupBlendsItsMembersWithTheirWeightsRenormalised) {
    std::unique_ptr<SkeletalMotion> longer(SpineMotion("long", 30.0f, 60.0f, 3.0f));
    PlayBackInfo light, heavy, group = Info(0);
    light.mBlendInTime = heavy.mBlendInTime = 0.0f;
    // The weights 0.2 and 0.6 add up to 0.8, so within the group they become 0.25 and 0.75, and
    // the height is 0.25 * 10 + 0.75 * 30 = 25.
    light.mTargetWeight = 0.2f;
    heavy.mTargetWeight = 0.6f;
    MotionInstance* container = System()->PlayMotionGroup(mMotions[0].get(), longer.get(), &light, &heavy, &group);
    ASSERT_NE(container, nullptr);
    // A group is a single layer whose instance has no motion of its own; the motions belong to its
    // members.
    EXPECT_EQ(container->GetMotion(), nullptr);
    ASSERT_EQ(container->GetMotionGroup().GetNumMembers(), 2u);
    EXPECT_EQ(container->GetTimeLeft(), 3.0f);  // the longest member's
    EXPECT_EQ(mHandler.Count("OnPlayMotion"), 0);

    System()->Update(0.5f, true);
    // Weights 0.25 and 0.75 of heights 10 and 30 and turns of 0 and 60 degrees.
    EXPECT_NEAR(Spine().mPosition.z, 25.0f, 1e-5f);
    const Quat a = AboutZ(0), b = AboutZ(60);
    // The rotations are blended linearly and then normalised. A spherical blend would give exactly
    // 45 degrees and a z of about 0.3827, where this gives about 0.3848, so the tolerance tells
    // them apart.
    const Quat expected = (a * 0.25f + b * 0.75f).Normalize();
    EXPECT_NEAR(Spine().mRotation.z, expected.z, 1e-6f);
    EXPECT_NEAR(Spine().mRotation.w, expected.w, 1e-6f);
    EXPECT_NEAR(container->GetTimeLeft(), 2.5f, 1e-6f);
    // Covers the form that takes arrays, with a count of 0 and no arrays at all.
    EXPECT_EQ(System()->PlayMotionGroup(nullptr, nullptr, 0, nullptr), nullptr);
}

// Members fading in from nothing weigh nothing at first: the group passes the pose below on, and
// the actor does not go to the origin.
TEST_F(LayersTest, AGroupWhoseMembersWeighNothingLeavesThePoseAsItIs) {
    PlayBackInfo silent, group = Info(0);
    // With a target weight of 0 and no fade both members stay at zero, so their weights add up to
    // 0 and cannot be scaled to a sum of 1.
    silent.mTargetWeight = 0.0f;
    silent.mBlendInTime = 0.0f;
    ASSERT_NE(System()->PlayMotionGroup(mMotions[0].get(), mMotions[1].get(), &silent, &silent, &group), nullptr);
    System()->Update(0.0f, true);
    const LocalTransform* local = mInstance->GetTransformData().GetLocalTransforms();
    // These are the positions and the rotation the nodes were given in SetUp. Motions 0 and 1
    // would have put the spine at height 10 or 11.
    EXPECT_EQ(local[ROOT].mPosition.z, 1.0f);
    EXPECT_EQ(local[SPINE].mPosition.z, 2.0f);
    EXPECT_EQ(local[ARM].mPosition.x, 1.0f);
    EXPECT_EQ(local[SPINE].mRotation.w, 1.0f);
}

// A group given no motion starts nothing: an empty container would hold the bind pose for ever
// and, at full weight, remove every layer below it.
TEST_F(LayersTest, AGroupOfNoMotionIsNotPlayed) {
    MotionInstance* below = Play(0, Info(0));
    PlayBackInfo a, b, group = Info(1);
    EXPECT_EQ(System()->PlayMotionGroup(nullptr, nullptr, &a, &b, &group), nullptr);
    // With this flag off the group would go to the queue, so the same rule is checked on that path
    // too.
    group.mPlayNow = false;
    // The count is 3 but all entries are null, so looking at the count alone would not be enough
    // to reject this group.
    Kinema::Motion* none[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(System()->PlayMotionGroup(none, nullptr, 3, &group), nullptr);
    EXPECT_EQ(System()->GetMotionQueue()->GetNumEntries(), 0u);
    // Several updates give a wrongly started or queued group time to show up or to remove the
    // layer below.
    for (int i = 0; i < 3; ++i) System()->Update(0.5f, true);
    EXPECT_EQ(Layers(), std::vector<MotionInstance*>{below});
    EXPECT_NEAR(Spine().mPosition.z, 10.0f, 1e-5f);
}

TEST_F(LayersTest, ALastLoopFadesOutToEndWithTheMotionAndThenTheLayerGoes) {
    PlayBackInfo once = Info(0, 0.0f, true);
    once.mNumLoops = 1;
    MotionInstance* fading = Play(0, once);
    // Seventeen steps reach the point where the time left equals the blend-out time of 0.3 s, so
    // the fade starts here and ends together with the motion.
    for (int i = 0; i < 17; ++i) System()->Update(0.1f, true);  // 1.7 s: 0.3 s left
    EXPECT_TRUE(fading->IsStopping());
    EXPECT_NEAR(fading->GetBlendOutTime(), 0.3f, 1e-5f);
    // The last 0.3 s bring the weight to zero just as the loop ends, and the layer is removed.
    for (int i = 0; i < 3; ++i) System()->Update(0.1f, true);
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);

    // Without the early fade, the loops running out stop the layer, which then fades out.
    once.mBlendOutBeforeEnded = false;
    MotionInstance* late = Play(0, once);
    mHandler.Clear();
    // With the early fade off, 2.1 s carry the layer past its single loop of 2 s. It stops there,
    // and its fade begins after the end.
    for (int i = 0; i < 21; ++i) System()->Update(0.1f, true);
    EXPECT_TRUE(late->IsStopping());
    EXPECT_EQ(late->GetNumLoops(), 1u);
    EXPECT_EQ(mHandler.Count("OnHasReachedMaxNumLoops"), 1);
    // Three more steps complete the fade, and the layer goes as before.
    for (int i = 0; i < 3; ++i) System()->Update(0.1f, true);
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);

    // A maximum play time stops the layer too.
    PlayBackInfo timed = Info(0, 0.0f, true);
    // The limit of 0.5 s falls well inside the 2 s motion, so the play time and not the loop count
    // is what stops this layer.
    timed.mMaxPlayTime = 0.5f;
    timed.mBlendOutBeforeEnded = false;
    MotionInstance* limited = Play(1, timed);
    for (int i = 0; i < 5; ++i) System()->Update(0.1f, true);
    EXPECT_TRUE(limited->IsStopping());
    EXPECT_EQ(mHandler.Count("OnHasReachedMaxPlayTime"), 1);
}

// ---- Local-space controllers ----------------------------------------------------------------------

// Turns the arm about Z.
class TurnController : public Kinema::LocalSpaceController {
public:
    TurnController(ActorInstance* actorInstance, float degrees) : LocalSpaceController(actorInstance), mDegrees(degrees) {}
    unsigned int GetType() const override { return 0x51; }
    const char* GetTypeString() const override { return "TurnController"; }
    // The clone turns by the same angle but belongs to the given actor instance. The base settings
    // are copied last, on a finished controller, and that step decides from the flag whether the
    // clone starts playing.
    LocalSpaceController* Clone(ActorInstance* actorInstance, bool flag) override {
        auto* clone = new TurnController(actorInstance, mDegrees);
        clone->CopyBaseControllerSettings(this, flag);
        return clone;
    }
    // Links the arm alone. The other nodes are left without a link, so this layer does not drive
    // them.
    void CreateMotionLinks(Actor*, MotionInstance* instance) override { instance->GetMotionLinks()[ARM] = 0; }
    // Writes an absolute rotation for the arm and ignores the incoming pose, so the result depends
    // on the angle alone. The rest of the output is left as it was.
    void Update(const LocalPose*, LocalPose* out, MotionInstance*) override { (*out)[ARM].mRotation = AboutZ(mDegrees); }

private:
    float mDegrees;
};

TEST_F(LayersTest, AControllerPlaysOneMixingLayerThatDrivesOnlyItsNodes) {
    Play(0, Info(0));
    TurnController controller(mInstance.get(), 90.0f);
    EXPECT_STREQ(controller.GetControlledMotion()->GetTypeString(), "ControlledMotion");
    EXPECT_EQ(controller.GetControlledMotion()->GetType(), 5u);
    controller.Activate(7, 0.5f);
    // A second Activate while the layer is playing changes nothing: there are still two layers in
    // all, and the priority stays 7, not 8.
    controller.Activate(8, 0.5f);
    ASSERT_EQ(System()->GetNumMotionInstances(), 2u);
    MotionInstance* layer = System()->GetMotionInstance(0);
    EXPECT_EQ(layer, controller.GetMotionInstance());
    EXPECT_EQ(layer->GetPriorityLevel(), 7u);
    EXPECT_TRUE(layer->GetMixMode());
    // Completes the 0.5 s fade in one step, so the arm has the controller's full rotation and not
    // a part of it.
    System()->Update(0.5f, true);
    const Quat turned = mInstance->GetTransformData().GetLocalTransforms()[ARM].mRotation;
    EXPECT_NEAR(turned.z, AboutZ(90).z, 1e-6f);
    EXPECT_NEAR(Spine().mPosition.z, 10.0f, 1e-5f);  // the layer below still drives the spine
}

TEST_F(LayersTest, DeactivatingRemovesAtOnceOrFadesOut) {
    TurnController controller(mInstance.get(), 45.0f);
    controller.Activate(0, 0.0f);
    // A fade of 0 removes the layer within the call, with no update needed.
    controller.Deactivate(0.0f);
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);
    EXPECT_FALSE(controller.IsActive());

    controller.Activate(0, 0.0f);
    // The layer is fetched while the controller is still active, so that it can be watched after
    // the controller has let go of it.
    MotionInstance* layer = controller.GetMotionInstance();
    controller.Deactivate(0.5f);
    // The controller is inactive at once, while its layer stays in the stack until the fade is
    // over.
    EXPECT_FALSE(controller.IsActive());
    EXPECT_TRUE(layer->IsStopping());
    System()->Update(0.25f, true);
    // Halfway through the fade the layer is still present; the second quarter of a second takes
    // its weight to zero and removes it.
    EXPECT_EQ(System()->GetNumMotionInstances(), 1u);
    System()->Update(0.25f, true);
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);

    // Destroyed while active: its layer goes with it.
    {
        TurnController brief(mInstance.get(), 10.0f);
        // A fade-in of 0.2 s with no update leaves the layer unfinished, and the destructor must
        // remove it in that state as well.
        brief.Activate(3, 0.2f);
        EXPECT_EQ(System()->GetNumMotionInstances(), 1u);
    }
    EXPECT_EQ(System()->GetNumMotionInstances(), 0u);
}

TEST_F(LayersTest, AControllerWhoseLayerWasRemovedMeanwhileOnlyBecomesInactive) {
    TurnController controller(mInstance.get(), 45.0f);
    controller.Activate(0, 0.0f);
    MotionInstance* above = Play(0, Info(5));
    System()->Update(0.1f, true);  // the full-weight layer above removes the controller's
    ASSERT_EQ(Layers(), std::vector<MotionInstance*>{above});
    // Drops the events from the removal, so that anything recorded afterwards comes from
    // Deactivate.
    mHandler.Clear();
    controller.Deactivate(0.3f);
    EXPECT_FALSE(controller.IsActive());
    // The controller has to notice that its layer is gone. Going ahead with the old one would
    // cause events or stop a layer that belongs to someone else, which the next check looks for.
    EXPECT_TRUE(mHandler.mCalls.empty());
    EXPECT_FALSE(above->IsStopping());
}

TEST_F(LayersTest, ACloneOfAnActiveControllerStartsWithItsPriorityAndAShortFade) {
    TurnController source(mInstance.get(), 30.0f);
    source.Activate(4, 0.0f);
    // With the flag false a clone copies the playing state too, so it starts a layer of its own
    // beside the source's.
    std::unique_ptr<Kinema::LocalSpaceController> clone(source.Clone(mInstance.get(), false));
    ASSERT_TRUE(clone->IsActive());
    EXPECT_EQ(clone->GetMotionInstance()->GetPriorityLevel(), 4u);
    // The weight rises by 1 / 0.3, about 3.33 per second, so the clone takes 0.3 s to reach full
    // weight although its source started without a fade.
    EXPECT_NEAR(clone->GetMotionInstance()->GetWeightDelta(), 1.0f / 0.3f, 1e-5f);
    // With the flag true the clone stays inactive even though its source is playing.
    std::unique_ptr<Kinema::LocalSpaceController> plain(source.Clone(mInstance.get(), true));
    EXPECT_FALSE(plain->IsActive());
    // Once the source is inactive there is no playing state to copy, so a clone made with the flag
    // false stays inactive as well.
    source.Deactivate(0.0f);
    std::unique_ptr<Kinema::LocalSpaceController> late(source.Clone(mInstance.get(), false));
    EXPECT_FALSE(late->IsActive());
}

}  // namespace
