// Motion and pose controllers: loading motions from the disc, whether a motion plays in each play
// mode, motion instances the library deletes on its own being forgotten, and ping-pong playback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/core/system.h"
#include "animation/import/install.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/skeletalmotion.h"
#include "animation/motioncontroller.h"
#include "animation/pingpong.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/animfile_writer.h"

namespace {

using Kinema::MotionInstance;
using Kinema::PlayBackInfo;
typedef KCore::TVector3<float> Vec3;

// The tests step time relative to this length, so quarter-second updates need 8 steps for one run.
constexpr float kLength = 2.0f;

// A motion of kLength seconds moving the spine up.
Kinema::SkeletalMotion* SpineMotion(const char* name) {
    // Handed out as a raw pointer that the caller must delete; SetUp puts it in a unique_ptr.
    auto* motion = new Kinema::SkeletalMotion(name);
    // Carries the name of the second node that SetUp adds to the actor.
    auto* sub = new Kinema::SkeletalSubMotion("spine");
    Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
    track->SetNumKeys(2);
    track->SetKey(0, 0.0f, Vec3(0, 0, 0));
    track->SetKey(1, kLength, Vec3(0, 0, 1));
    track->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
    track->Init();
    motion->AddSubMotion(sub);
    // Takes the motion's length from its tracks, so it comes after the submotion is added. The
    // last key at 2 seconds gives the maximum time that the loading test expects.
    motion->UpdateMaxTime();
    return motion;
}

class Controllers : public GameDataDisc {
protected:
    void SetUp() override {
        GameDataDisc::SetUp();
        // The importer is installed and the core started before the animation library; TearDown
        // shuts the two down in the reverse order.
        Kinema::InstallImporter();
        ASSERT_TRUE(KCore::Initializer::Init());
        ASSERT_TRUE(Kinema::Initializer::Init());
        // Connects the library's events to the game's handler, which is how a controller learns
        // that its instance was deleted. TearDown detaches it before the library goes.
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(&CAnimMgr::m_oEventHandler, true);
        m_actor.reset(new Kinema::Actor("small"));
        fctest::AddNode(m_actor.get(), "root", -1, Vec3(0, 0, 0));
        fctest::AddNode(m_actor.get(), "spine", 0, Vec3(0, 0, 1));
        m_instance.reset(new Kinema::ActorInstance(m_actor.get(), Kinema::TransformData::CLONE_ALL));
        // Needed just long enough to be written to bytes. The tests play what the controllers load
        // back from the disc, so the importer is part of each run.
        std::unique_ptr<Kinema::SkeletalMotion> motion(SpineMotion("spine_up"));
        const std::vector<uint8_t> bytes =
            animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, "spine_up").bytes;
        disc.Write("data/actors/anims/up.xsm", std::string(bytes.begin(), bytes.end()));
        disc.Write("data/actors/anims/up2.xsm", std::string(bytes.begin(), bytes.end()));
        // Both damaged files begin with the letters of their kind but go on as plain text, so they
        // can be found and opened but not read as motions.
        disc.Write("data/actors/anims/damaged.xsm", "XSM damaged, not a motion at all");
        disc.Write("data/actors/anims/damaged.xpm", "XPM damaged, not a morph motion");
        Mount();
    }
    void TearDown() override {
        // Controllers go first, then the instance, then the actor it was built from, all while the
        // library is still running. Left to the fixture's destructor, they would be freed after
        // the shutdown below.
        m_controllers.clear();
        m_instance.reset();
        m_actor.reset();
        Kinema::gKinema->GetMotionEventManager()->SetMotionEventHandler(nullptr, false);
        Kinema::Initializer::Shutdown();
        KCore::Initializer::Shutdown();
        GameDataDisc::TearDown();
    }

    // The fixture owns the controller until TearDown. The vector holds pointers, so one returned
    // earlier stays valid when later calls make the vector grow. A failed load is reported but the
    // controller is still returned.
    CMotionController* Loaded(const char* path = "data/actors/anims/up.xsm") {
        m_controllers.emplace_back(new CMotionController);
        EXPECT_TRUE(m_controllers.back()->bLoadMotionFromDVD(path)) << path;
        return m_controllers.back().get();
    }
    // Starts the controller's motion in a play mode, without blending, frozen at its last frame.
    MotionInstance* Play(CMotionController* controller, unsigned int playMode, unsigned int loops = 1) {
        PlayBackInfo info;
        info.mBlendInTime = 0.0f;
        info.mBlendOutTime = 0.0f;
        info.mNumLoops = loops;
        info.mPlayMode = playMode;
        // Keeps the instance alive after its last frame. Without it the library could remove the
        // instance at the end, and the tests could not tell "finished" from "forgotten".
        info.mFreezeAtLastFrame = true;
        MotionInstance* instance = m_instance->GetMotionSystem()->PlayMotion(controller->poGetMotion(), &info);
        // The controller doesn't start the motion itself, so it has to be told which instance to
        // watch.
        controller->SetKNMMotionInstance(instance, 0.0f);
        // The controller keeps a play mode of its own, apart from the one in the library's
        // instance, and bIsPlaying goes by it. Tests can therefore override it after Play, as the
        // ping-pong ones do with 2.
        controller->SetPlayMode(static_cast<int>(playMode));
        return instance;
    }
    void Update(float seconds) { m_instance->UpdateTransformations(seconds, true); }

    std::unique_ptr<Kinema::Actor> m_actor;
    std::unique_ptr<Kinema::ActorInstance> m_instance;
    std::vector<std::unique_ptr<CMotionController>> m_controllers;
};

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(Controllers, LoadsALooseMotionAndRefusesMissingOrDamagedOnesWithoutStopping) {
    CMotionController* controller = Loaded();
    ASSERT_NE(controller->poGetMotion(), nullptr);
    EXPECT_FLOAT_EQ(controller->poGetMotion()->GetMaxTime(), kLength);
    EXPECT_EQ(controller->iGetPlayMode(), 0);

    CMotionController missing;
    // A missing file is refused without a notice, while the damaged one below leaves both a trace
    // line and a notice with its path.
    EXPECT_FALSE(missing.bLoadMotionFromDVD("data/actors/anims/none.xsm"));
    EXPECT_EQ(missing.poGetMotion(), nullptr);
    EXPECT_EQ(notices, "");

    CMotionController damaged;
    EXPECT_FALSE(damaged.bLoadMotionFromDVD("data/actors/anims/damaged.xsm"));
    EXPECT_EQ(damaged.poGetMotion(), nullptr);
    EXPECT_TRUE(errors.empty());  // a warning, not a stop
    EXPECT_NE(trace.find("CMotionController: Cant' load motion"), std::string::npos) << trace;
    EXPECT_NE(notices.find("data/actors/anims/damaged.xsm"), std::string::npos) << notices;

    // Loading again replaces the motion (the old one is freed).
    EXPECT_TRUE(controller->bLoadMotionFromDVD("data/actors/anims/up2.xsm"));
    EXPECT_FALSE(controller->bLoadMotionFromDVD("data/actors/anims/none.xsm"));
    // A failed load leaves the controller empty rather than with the motion it had before.
    EXPECT_EQ(controller->poGetMotion(), nullptr);
}

TEST_F(Controllers, PoseLoadsRefuseMissingAndDamagedMorphMotionsSilently) {
    CPoseController pose;
    EXPECT_FALSE(pose.bLoadPoseFromDVD("data/actors/anims/none.xpm"));
    EXPECT_FALSE(pose.bLoadPoseFromDVD("data/actors/anims/damaged.xpm"));
    EXPECT_EQ(pose.poGetMotion(), nullptr);
    EXPECT_EQ(pose.poGetMotionInstance(), nullptr);
    EXPECT_TRUE(errors.empty());
}

// ---- Playing per play mode ----------------------------------------------------------------------

TEST_F(Controllers, NeverPlayedOrUnknownPlayModeIsNotPlaying) {
    CMotionController* controller = Loaded();
    EXPECT_FALSE(controller->bIsPlaying());
    Play(controller, PlayBackInfo::PLAYMODE_FORWARD);
    // The instance is still running here, so the unknown mode alone makes the answer false.
    controller->SetPlayMode(3);
    EXPECT_FALSE(controller->bIsPlaying());
}

TEST_F(Controllers, ForwardPlaysUntilItsLengthAlsoWhenFrozenOnTheLastFrame) {
    CMotionController* controller = Loaded();
    MotionInstance* instance = Play(controller, PlayBackInfo::PLAYMODE_FORWARD);
    Update(0.5f);
    EXPECT_TRUE(controller->bIsPlaying());
    // 0.5 + 2 = 2.5 seconds, well past the end. The instance is still there and still known to the
    // controller, so the false below comes from its time and not from a missing instance.
    Update(kLength);
    ASSERT_EQ(m_instance->GetMotionSystem()->GetNumMotionInstances(), 1u);  // frozen, still there
    EXPECT_EQ(controller->poGetMotionInstance(), instance);
    EXPECT_FALSE(controller->bIsPlaying());
}

TEST_F(Controllers, BackwardPlaysUntilItsTimeFallsTo0001) {
    CMotionController* controller = Loaded();
    MotionInstance* instance = Play(controller, PlayBackInfo::PLAYMODE_BACKWARD);
    Update(0.0f);
    EXPECT_TRUE(controller->bIsPlaying());
    // 2 - 1.99 leaves about 0.01 seconds, still above the limit of 0.001.
    Update(kLength - 0.01f);
    EXPECT_GT(instance->GetCurrentTime(), 0.001f);
    EXPECT_TRUE(controller->bIsPlaying());
    // Set exactly on the limit: the motion counts as playing while its time is above 0.001, not at
    // it.
    instance->SetCurrentTime(0.001f);
    EXPECT_FALSE(controller->bIsPlaying());
}

TEST_F(Controllers, APausedInstanceStopsForwardAndBackwardButNotPingPong) {
    struct Case {
        int mode;
        bool playing;
    } const cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        CMotionController* controller = Loaded();
        // Ping-pong is not a mode of the library's instance here, so mode 2 starts as a forward
        // run and the next line sets it on the controller.
        MotionInstance* instance = Play(controller, c.mode == 1 ? 1u : 0u);
        controller->SetPlayMode(c.mode);
        // No maximum, so the round count can't end the ping-pong case. With 0.25 of 2 seconds
        // played, the pause is what stops the other two.
        controller->SetPingPongMaxLoops(-1);
        Update(0.25f);
        instance->Pause();
        EXPECT_EQ(controller->bIsPlaying(), c.playing) << "mode " << c.mode;
    }
}

TEST_F(Controllers, PingPongPlaysWhileItsRoundsAreBelowTheMaximum) {
    struct Case {
        int maxLoops, loops;
        // A negative maximum means no limit. Otherwise the finished rounds must be strictly below
        // it: 1 of 1 is over, 1 of 2 still plays, and a maximum of 0 never does.
        bool playing;
    } const cases[] = {{-1, 0, true}, {-1, 50, true}, {0, 0, false}, {1, 0, true}, {1, 1, false}, {2, 1, true}};
    CMotionController* controller = Loaded();
    Play(controller, PlayBackInfo::PLAYMODE_FORWARD);
    controller->SetPlayMode(2);
    for (const Case& c : cases) {
        controller->SetPingPongMaxLoops(c.maxLoops);
        controller->SetPingPongLoops(c.loops);
        EXPECT_EQ(controller->bIsPlaying(), c.playing) << c.maxLoops << " " << c.loops;
    }
}

// ---- Instances the library deletes ------------------------------------------------------------

// Under AddressSanitizer a read of the deleted instance would stop the test.
TEST_F(Controllers, AnInstanceRemovedUnderAFullWeightLayerIsForgotten) {
    CMotionController* first = Loaded();
    CMotionController* second = Loaded("data/actors/anims/up2.xsm");
    // Loops forever, so that it can't end by itself and its removal must come from the second
    // motion played over it.
    Play(first, PlayBackInfo::PLAYMODE_FORWARD, PlayBackInfo::kForever);
    Update(0.1f);
    Play(second, PlayBackInfo::PLAYMODE_FORWARD, PlayBackInfo::kForever);
    // The library removes the covered instance during an update, not when the second motion
    // starts. At most ten updates are allowed, so a failure ends in the assertion below and not in
    // an endless loop.
    for (int i = 0; i < 10 && m_instance->GetMotionSystem()->GetNumMotionInstances() > 1; ++i) Update(0.1f);
    ASSERT_EQ(m_instance->GetMotionSystem()->GetNumMotionInstances(), 1u);
    EXPECT_EQ(first->poGetMotionInstance(), nullptr);
    EXPECT_FALSE(first->bIsPlaying());
    EXPECT_NE(second->poGetMotionInstance(), nullptr);
    EXPECT_TRUE(second->bIsPlaying());

    // Stopping every motion of the actor forgets the other one as well.
    m_instance->GetMotionSystem()->StopAllMotions();
    // Stopping doesn't have to remove the instance at once, so a few updates are given for it here
    // too.
    for (int i = 0; i < 10 && m_instance->GetMotionSystem()->GetNumMotionInstances() > 0; ++i) Update(0.1f);
    EXPECT_EQ(second->poGetMotionInstance(), nullptr);
    EXPECT_FALSE(second->bIsPlaying());
}

TEST_F(Controllers, ForgettingTouchesOnlyTheControllersOfThatInstance) {
    CMotionController* first = Loaded();
    CMotionController* second = Loaded();
    MotionInstance* a = Play(first, PlayBackInfo::PLAYMODE_FORWARD);
    PlayBackInfo mix;
    // Mixed in, so that the second motion is meant to play beside the first. No update runs in
    // this test, which leaves ForgetMotionInstance as what clears the pointers.
    mix.mMix = true;
    MotionInstance* b = m_instance->GetMotionSystem()->PlayMotion(second->poGetMotion(), &mix);
    second->SetKNMMotionInstance(b, 0.0f);
    CPoseController pose;
    pose.SetKNMPoseInstance(a, 0.0f);
    // A static call that searches the controllers itself: both the motion controller and the pose
    // controller that hold this instance are cleared.
    CMotionController::ForgetMotionInstance(a);
    EXPECT_EQ(first->poGetMotionInstance(), nullptr);
    EXPECT_EQ(pose.poGetMotionInstance(), nullptr);
    EXPECT_EQ(second->poGetMotionInstance(), b);
    CMotionController::ForgetMotionInstance(nullptr);
    EXPECT_EQ(second->poGetMotionInstance(), b);
}

// ---- Ping-pong ----------------------------------------------------------------------------------

class PingPong : public Controllers {
protected:
    // Starts a ping-pong of the controller's motion, then updates at quarter seconds; the
    // directions of the runs started, "F" or "B", until it ends or after `updates`.
    std::string Runs(CMotionController* controller, int maxRounds, int updates = 100) {
        PlayBackInfo info;
        info.mBlendInTime = info.mBlendOutTime = 0.0f;
        info.mNumLoops = 1;
        info.mFreezeAtLastFrame = true;
        // The first forward run is started here by hand. Start then takes over the controller with
        // the same playback settings, and Step starts the runs that follow.
        controller->SetKNMMotionInstance(m_instance->GetMotionSystem()->PlayMotion(controller->poGetMotion(), &info), 0);
        m_pingPong.Start(controller, info, maxRounds);
        std::string runs = "F";
        const MotionInstance* current = controller->poGetMotionInstance();
        for (int i = 0; i < updates && m_pingPong.bIsActive(); ++i) {
            Update(0.25f);
            m_pingPong.Step(m_instance->GetMotionSystem());
            // A new instance on the controller is the sign that Step began another run; the letter
            // comes from the ping-pong's direction, and the check below compares it with the
            // library's play mode.
            if (controller->poGetMotionInstance() != current) {
                current = controller->poGetMotionInstance();
                runs += m_pingPong.bIsBackward() ? "B" : "F";
                EXPECT_EQ(current->GetPlayMode(), m_pingPong.bIsBackward() ? 1u : 0u);
            }
        }
        return runs;
    }
    CPingPong m_pingPong;
};

TEST_F(PingPong, RunsForwardAndBackForTheRoundsAsked) {
    struct Case {
        int maxRounds;
        const char* runs;
        bool active;
    } const cases[] = {{0, "FB", false}, {1, "FBFB", false}, {2, "FBFBFB", false}, {-1, "FBFBFBFBFB", true}};
    for (const Case& c : cases) {
        CMotionController* controller = Loaded();
        const std::string runs = Runs(controller, c.maxRounds);
        EXPECT_EQ(c.maxRounds < 0 ? runs.substr(0, 10) : runs, c.runs) << c.maxRounds;
        EXPECT_EQ(m_pingPong.bIsActive(), c.active) << c.maxRounds;
        EXPECT_EQ(controller->iGetPlayMode(), 2);
        // Once ended, the round count equals the maximum, which bIsPlaying takes as finished.
        EXPECT_EQ(controller->bIsPlaying(), c.active) << c.maxRounds;
        if (c.maxRounds >= 0) {
            EXPECT_EQ(controller->iGetPingPongLoops(), c.maxRounds);
        }
        // Clears the stage for the next case: the motions are stopped, the ping-pong shared by the
        // cases is ended, and a second of updates lets the library drop the old instances.
        m_instance->GetMotionSystem()->StopAllMotions();
        m_pingPong.Stop();
        for (int i = 0; i < 4; ++i) Update(0.25f);
    }
}

TEST_F(PingPong, APausedRunFlipsAtTheNextStep) {
    CMotionController* controller = Loaded();
    // One update of a quarter second, far from the end of the run, so the turn below is due to the
    // pause.
    EXPECT_EQ(Runs(controller, -1, 1), "F");
    MotionInstance* forward = controller->poGetMotionInstance();
    forward->Pause();
    m_pingPong.Step(m_instance->GetMotionSystem());
    EXPECT_TRUE(m_pingPong.bIsBackward());
    EXPECT_NE(controller->poGetMotionInstance(), forward);
    EXPECT_EQ(controller->poGetMotionInstance()->GetPlayMode(), 1u);
}

TEST_F(PingPong, EndsWhenTheLibraryRemovedItsRun) {
    CMotionController* controller = Loaded();
    CMotionController* other = Loaded("data/actors/anims/up2.xsm");
    EXPECT_EQ(Runs(controller, -1, 1), "F");
    // Plays over the ping-pong's run at full weight, so the next update removes that instance and
    // the controller forgets it. The assertion makes sure of this before Step is tried without an
    // instance.
    Play(other, PlayBackInfo::PLAYMODE_FORWARD, PlayBackInfo::kForever);
    Update(0.25f);
    ASSERT_EQ(controller->poGetMotionInstance(), nullptr);
    m_pingPong.Step(m_instance->GetMotionSystem());
    // Ends although no maximum was set: with its run gone, the ping-pong doesn't start a new one
    // over the other motion.
    EXPECT_FALSE(m_pingPong.bIsActive());
}

}  // namespace
