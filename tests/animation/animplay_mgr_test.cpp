// The animation manager on the coach and a second actor (the ball): the two tables with reuse per
// motion block, the extension rule, the fade handles, invalidation by block, morphs switched off,
// bad handles and names, motion instances the library deletes, reuse of an instance, the last
// frame, and the coach's nodes following the motion it plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/transformdata.h"
#include "foundation/memblock.h"
#include "tests/animation/actors_support.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

using actorstest::ActorsTest;

constexpr const char* kCoachPath = "data/actors/coach/coach.xac";
// SetUp writes the coach's own actor bytes under this path too, so the ball has the same nodes as
// the coach and every motion here fits both actors.
constexpr const char* kBallPath = "data/actors/ball/ball.xac";
// The tests choose one of these two blocks through m_iMotionMemBlock before a load, and put it
// back to -1, which stands for no motion block.
constexpr int kExerciseBlock = 22;
constexpr int kOtherBlock = 23;
// Length of the still motion. The tests on clocks count with it: frames that add up to more than 1
// s run past its end.
constexpr float kStillSeconds = 1.0f;

// Takes ownership of the motion and deletes it on return, so a caller passes a freshly made object
// and must not use the pointer afterwards.
std::vector<uint8_t> MotionFile(Kinema::SkeletalMotion* motion) {
    std::unique_ptr<Kinema::SkeletalMotion> owned(motion);
    return animfile::WriteSkeletalMotionFile(*owned, KCore::Endian::ENDIAN_LITTLE, "m").bytes;
}

// Fixture that gives each test a disc with small motions, a started manager and two loaded actors,
// the coach being the current one. The manager's state is static, so whatever a test changes there
// has to be put right by the test itself, by TearDown or by the next SetUp.
class Manager : public ActorsTest {
protected:
    // The order matters: the blocks exist before anything is loaded into them, the files are
    // written before Index, and the manager is started before the actors are loaded.
    void SetUp() override {
        ActorsTest::SetUp();
        for (int b : {kExerciseBlock, kOtherBlock}) {
            // A block that is still set up under this number is ended first, so that the init
            // below starts from nothing.
            if (gpoMB[b]) MemBlockEnd(b, nullptr);
            // The setting 0 is meant for the two inits of this loop only; it is changed to -1
            // straight after the loop.
            MEMSys_ForceSuperBlock(0);
            ASSERT_TRUE(MemBlockInit(b, 0x100000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        }
        MEMSys_ForceSuperBlock(-1);
        MemBlockSet(actorstest::kMain);
        // This actor only supplies the bytes of the two files and dies with SetUp. The tests work
        // on actors loaded from the disc.
        std::unique_ptr<Kinema::Actor> actor(Coach());
        const std::vector<uint8_t> coach = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes;
        disc.Write(kCoachPath, std::string(coach.begin(), coach.end()));
        disc.Write(kBallPath, std::string(coach.begin(), coach.end()));
        // One still motion is written under eight names. The tests on names therefore tell entries
        // apart by handle and record, not by what the motion contains.
        const std::vector<uint8_t> still = MotionFile(coach::BuildStillMotion("still", kStillSeconds, 1));
        // Each file exists only in the form the loader should ask for: "abcd", "a.bc" and "ab.xyz"
        // as they stand, "a" and "m.motion" with .xsm behind them. A wrong extension rule thus
        // shows up as a failed load.
        for (const char* path : {"data/actors/anims/a.xsm", "data/actors/anims/b.xsm", "abcd", "a.bc",
                                 "data/actors/anims/ab.xyz", "data/actors/anims/m.motion.xsm",
                                 "data/actors/anims/menus/01-Welcome/03_enter.xsm",
                                 "data/actors/anims/menus/05-Calibration/01_exit.xsm"})
            disc.Write(path, std::string(still.begin(), still.end()));
        const std::vector<uint8_t> wave = MotionFile(coach::BuildMotion("wave"));
        disc.Write("data/actors/anims/wave.xsm", std::string(wave.begin(), wave.end()));
        // The file is found, so a load of this name gets as far as reading the content and fails
        // there, unlike a load of a missing name.
        disc.Write("data/actors/anims/damaged.xsm", "XSM damaged, not a motion at all");
        const std::vector<uint8_t> lips = animfile::WriteLipSyncFile(KCore::Endian::ENDIAN_LITTLE, 1.5f).bytes;
        disc.Write("data/actors/anims/lipsync/hello.xpm", std::string(lips.begin(), lips.end()));
        // Comes after the writes above. A test that writes more files has to call it again, as the
        // full table test does.
        Index();

        CAnimMgr::Init(actorstest::kMain);
        CAnimMgr::m_bEnableMorphs = true;
        coachActor = CActorMgr::iLoadActor(kCoachPath, nullptr, false);
        ballActor = CActorMgr::iLoadActor(kBallPath, nullptr, false);
        // The handles are checked because tests rely on slots being dealt in order: the test of
        // the ball step expects its further actors in slots 2 to 7.
        ASSERT_EQ(coachActor, 0);
        ASSERT_EQ(ballActor, 1);
        // InvalidateAnims uses this global to find the actor whose remaining motions it stops.
        g_iBallHandler = ballActor;
        CAnimMgr::SetActor(coachActor);
        // Messages from the set-up are dropped, so a test that expects no errors sees only its
        // own.
        errors.clear();
    }
    // The manager finishes before the base class takes its part down, and the two motion blocks
    // end last, when neither needs the motions loaded into them. The reuse flag and the ball
    // handle are reset because they outlive the test object.
    void TearDown() override {
        CAnimMgr::Finish();
        CAnimMgr::m_bReuseMotion = false;
        g_iBallHandler = -1;
        ActorsTest::TearDown();
        for (int b : {kExerciseBlock, kOtherBlock}) MemBlockEnd(b, nullptr);
    }

    // Plays on the current actor without blending, mixing as asked, for ever or once.
    void Play(int handle, bool mix = false, int loops = -1) {
        // The setters write into the current actor's playback record, and the values stay there
        // after the call. Speed, weight and playback mode are not touched here, so a test that
        // wants other ones sets them before Play and must set them back for later plays.
        CAnimMgr::SetBlendInTime(0.0f);
        CAnimMgr::SetBlendOutTime(0.0f);
        CAnimMgr::SetNumLoops(loops);
        CAnimMgr::EnableMixing(mix);
        CAnimMgr::PlayAnimation(handle);
    }
    static CAnimatedModel* Model(int actor) { return CActorMgr::poGetActorModel(actor); }
    static Kinema::MotionSystem* Motions(int actor) { return Model(actor)->poGetActorInstance()->GetMotionSystem(); }
    // Null for a bad handle, for an invalidated entry and for a motion with no instance. A record
    // has a single poMotion, so for a handle played on two actors this yields one instance only;
    // InstancesOf searches an actor's own motion system instead.
    static Kinema::MotionInstance* Instance(int handle) {
        const CAnimMgr::TAnimRecord* record = CAnimMgr::poGetAnimRecord(handle);
        return record && record->poMotion ? record->poMotion->poGetMotionInstance() : nullptr;
    }
    // Instances of the handle's motion on the actor.
    static int InstancesOf(int actor, const Kinema::Motion* motion) {
        // The motion pointer is only compared, never followed, so a test may pass one that it
        // saved before InvalidateAnims unloaded the motion.
        int n = 0;
        for (unsigned int i = 0; i < Motions(actor)->GetNumMotionInstances(); ++i)
            n += Motions(actor)->GetMotionInstance(i)->GetMotion() == motion;
        return n;
    }
    // Moves all the actors on, not just the current one. The time is per frame: Update(0.5f, 3)
    // makes three steps of 0.5 s, 1.5 s altogether.
    static void Update(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) CActorMgr::Update(seconds);
    }

    int coachActor = -1;
    int ballActor = -1;
};

// ---- Tables -------------------------------------------------------------------------------------

TEST_F(Manager, ANameIsReusedInItsMotionBlockOnly) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    ASSERT_EQ(a, 0);
    // Names are compared without regard to case.
    EXPECT_EQ(CAnimMgr::iLoadAnimation("DATA/Actors/anims/A"), a);
    // From here the same name is looked up among the entries of the exercise block, finds none and
    // gets an entry of its own, which the second load then reuses.
    CAnimMgr::m_iMotionMemBlock = kExerciseBlock;
    const int inBlock = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    EXPECT_EQ(inBlock, 1);
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/a"), inBlock);
    EXPECT_EQ(CAnimMgr::poGetAnimRecord(inBlock)->iMemBlock, kExerciseBlock);
    CAnimMgr::m_iMotionMemBlock = -1;
    // With no block set the first entry answers again, although a later one bears the same name.
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/a"), a);
    // Five loads of one name have made two entries, one for each block setting.
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, 2);

    // Morphs are reused only while no motion block is set, whatever the entry's block.
    const int m = CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello");
    EXPECT_EQ(CAnimMgr::iLoadMorph("data/actors/anims/lipsync/HELLO"), m);
    CAnimMgr::m_iMotionMemBlock = kExerciseBlock;
    EXPECT_EQ(CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello"), m + 1);
    // While a block is set, even the entry just made for that block is not reused, so each load
    // adds one.
    EXPECT_EQ(CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello"), m + 2);
    CAnimMgr::m_iMotionMemBlock = -1;
    // Three entries now bear this name, and the search returns the first of them.
    EXPECT_EQ(CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello"), m);
}

TEST_F(Manager, TheExtensionIsAddedUnlessTheNameEndsInAFourCharacterExtension) {
    // Every name loads the file written under the name it is expected to read.
    for (const char* name : {"data/actors/anims/a", "data/actors/anims/a.xsm", "abcd", "a.bc",
                             "data/actors/anims/ab.xyz", "data/actors/anims/m.motion"}) {
        EXPECT_GE(CAnimMgr::iLoadAnimation(name), 0) << name;
        // The record keeps the name as it was asked for, without the added extension. The last
        // entry is the one just loaded because no name in the list repeats an earlier one.
        EXPECT_STREQ(CAnimMgr::poGetAnimRecord(CAnimMgr::m_iAnimsLoaded - 1)->szName, name);
    }
    // "a" and "a.xsm" are two entries of the same file.
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, 6);
}

TEST_F(Manager, OnlyTheNameWithoutExtensionIsTheFadeInAnimation) {
    // This name leads to the same file as the short one below, but the fade handle is chosen by
    // the name asked for and not by the file read.
    const int withExtension = CAnimMgr::iLoadAnimation("data/actors/anims/menus/01-Welcome/03_enter.xsm");
    ASSERT_GE(withExtension, 0);
    EXPECT_EQ(CAnimMgr::m_iFadeInHandler, -1);
    // The different case shows that the fade name, too, is compared without regard to case.
    const int fadeIn = CAnimMgr::iLoadAnimation("Data/Actors/Anims/Menus/01-Welcome/03_Enter");
    EXPECT_EQ(CAnimMgr::m_iFadeInHandler, fadeIn);
    const int fadeOut = CAnimMgr::iLoadAnimation("data/actors/anims/menus/05-Calibration/01_exit");
    EXPECT_EQ(CAnimMgr::m_iFadeOutHandler, fadeOut);

    CActorMgr::ActorSlot* coach = CActorMgr::poGetSlot(coachActor);
    // The plain entry has to be played first, while no fade has begun; after the fade-in entry the
    // state would no longer be FADE_NONE whatever this play did.
    Play(withExtension);
    EXPECT_EQ(coach->m_iFadeState, CActorMgr::FADE_NONE);
    Play(fadeIn);
    EXPECT_EQ(coach->m_iFadeState, CActorMgr::FADE_IN);
    EXPECT_EQ(coach->m_fFadeDuration, 18.0f);
    Play(fadeOut);
    EXPECT_EQ(coach->m_iFadeState, CActorMgr::FADE_OUT);
    EXPECT_EQ(coach->m_fFadeDuration, 3.0f);

    // A new phase: its handles of the same numbers fade nothing.
    CAnimMgr::Init(actorstest::kMain);
    EXPECT_EQ(CAnimMgr::m_iFadeInHandler, -1);
    EXPECT_EQ(CAnimMgr::m_iFadeOutHandler, -1);
}

TEST_F(Manager, AFullTableRefusesTheNextLoad) {
    // The smallest motion: one node, one key.
    auto* tiny = new Kinema::SkeletalMotion("tiny");
    // A node name the coach is known by, though the motion is only loaded in this test and never
    // played.
    auto* sub = new Kinema::SkeletalSubMotion("Long_Hips");
    Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
    track->SetNumKeys(1);
    track->SetKey(0, 0.0f, KCore::TVector3<float>(0, 0, 0));
    // Init comes after the keys are set, and UpdateMaxTime below after the sub-motion is added,
    // since each works on what is there at the time of the call.
    track->Init();
    tiny->AddSubMotion(sub);
    tiny->UpdateMaxTime();
    // MotionFile deletes the motion; from here on only the bytes are used.
    const std::vector<uint8_t> bytes = MotionFile(tiny);
    // The loop runs up to and including MAX_ANIMS, which writes one file more than the table
    // holds. The load that is refused below then fails for want of an entry and not for want of a
    // file.
    for (int i = 0; i <= CAnimMgr::MAX_ANIMS; ++i)
        disc.Write("data/actors/anims/t/" + std::to_string(i) + ".xsm", std::string(bytes.begin(), bytes.end()));
    // The files written since SetUp have to be indexed before they can be loaded.
    Index();
    for (int i = 0; i < CAnimMgr::MAX_ANIMS; ++i)
        ASSERT_EQ(CAnimMgr::iLoadAnimation(("data/actors/anims/t/" + std::to_string(i)).c_str()), i);
    // The number in this name is the first index past the table and has to change together with
    // MAX_ANIMS; otherwise the name would be one already loaded, or one with no file.
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/t/1024"), -1);
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, CAnimMgr::MAX_ANIMS);
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/t/5"), 5);  // reuse still answers
}

// ---- Invalidation -------------------------------------------------------------------------------

TEST_F(Manager, InvalidatingABlockUnloadsItsEntriesOnEveryActorAndStopsTheBall) {
    // Three entries, 0 to 2, each under a different block setting, so that invalidating one block
    // can be seen to spare the others.
    const int standard = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    CAnimMgr::m_iMotionMemBlock = kExerciseBlock;
    const int exercise = CAnimMgr::iLoadAnimation("data/actors/anims/b");
    CAnimMgr::m_iMotionMemBlock = kOtherBlock;
    const int other = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    CAnimMgr::m_iMotionMemBlock = -1;
    ASSERT_TRUE(standard >= 0 && exercise >= 0 && other >= 0);
    // Saved now because the record's poMotion is null after the invalidation. Later the pointer
    // serves for comparison only.
    const Kinema::Motion* exerciseMotion = CAnimMgr::poGetAnimRecord(exercise)->poMotion->poGetMotion();

    // The first play does not mix and the next two do, so all three motions are on the coach at
    // the same time.
    Play(standard);
    Play(exercise, true);
    Play(other, true);
    CAnimMgr::SetActor(ballActor);
    Play(exercise, true);  // the same entry on the ball too
    Play(standard, true);
    CAnimMgr::SetActor(coachActor);
    // One frame passes before the invalidation, so that it meets motions already running on both
    // actors.
    Update(0.1f);
    ASSERT_EQ(InstancesOf(coachActor, exerciseMotion), 1);

    CAnimMgr::InvalidateAnims(kExerciseBlock);
    EXPECT_EQ(InstancesOf(coachActor, exerciseMotion), 0);
    EXPECT_EQ(InstancesOf(ballActor, exerciseMotion), 0);
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(exercise));
    // The first character of the name is overwritten, so a later search for the name cannot match
    // this entry, while the entry keeps its place in the table.
    EXPECT_EQ(CAnimMgr::poGetAnimRecord(exercise)->szName[0], '$');
    EXPECT_EQ(CAnimMgr::poGetAnimRecord(exercise)->poMotion, nullptr);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(standard));
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(other));
    // The ball's other motions stop (fade out).
    EXPECT_TRUE(Instance(standard)->GetActorInstance() != Model(ballActor)->poGetActorInstance() ||
                Instance(standard)->IsStopping());
    // The check above accepts a standard instance that belongs to the coach. This loop looks at
    // the ball's own system and so covers whatever is left on it.
    for (unsigned int i = 0; i < Motions(ballActor)->GetNumMotionInstances(); ++i)
        EXPECT_TRUE(Motions(ballActor)->GetMotionInstance(i)->IsStopping());

    // The trace is emptied first, so the message can only come from the play that follows.
    trace.clear();
    Play(exercise);
    EXPECT_NE(trace.find("Invalid animation asked to be played\n"), std::string::npos) << trace;
    EXPECT_EQ(InstancesOf(coachActor, exerciseMotion), 0);
    // Handles are not reused: the name loads again into a new entry.
    CAnimMgr::m_iMotionMemBlock = kExerciseBlock;
    // Entries 0 to 2 are taken, the invalidated one among them, so the new entry is 3 and the
    // count becomes 4.
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/b"), 3);
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, 4);
    CAnimMgr::m_iMotionMemBlock = -1;
    // A few more frames run with the motions that are left, to show that the update gets along
    // without the unloaded one.
    Update(0.1f, 3);
}

// A handle that names no loaded actor stops nothing, not even the motions of a slot whose actor
// is no longer counted as loaded.
TEST_F(Manager, TheBallStepIsSkippedWithoutABallActor) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    Play(a);
    // Fills the slots after the coach and the ball, which makes eight actors, each playing the
    // same motion.
    for (int slot = 2; slot <= 7; ++slot) {
        ASSERT_EQ(CActorMgr::iLoadActor(kBallPath, nullptr, false), slot);
        CAnimMgr::SetActor(slot);
        Play(a);
    }
    CAnimMgr::SetActor(coachActor);
    // Fetched straight from the slot array while all eight actors still count, since the test goes
    // on watching this slot after it has dropped out of the count.
    const Kinema::MotionSystem* left = CActorMgr::m_aoActors[7].m_oModel.poGetActorInstance()->GetMotionSystem();
    ASSERT_EQ(left->GetNumMotionInstances(), 1u);
    // Slot 7 keeps its live model but now lies outside the loaded range, so a check that looked
    // only at the model would still stop its motion.
    CActorMgr::m_iActorsLoaded = 2;
    // A negative handle, the slot just taken out of the count, and a number far beyond the actors
    // loaded.
    for (int ball : {-1, 7, 200}) {
        g_iBallHandler = ball;
        // Nothing was loaded into this block, so the ball step is the only part of the call that
        // could stop a motion.
        CAnimMgr::InvalidateAnims(kExerciseBlock);
        EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a)) << ball;
        EXPECT_FALSE(left->GetMotionInstance(0)->IsStopping()) << ball;
    }
    // Put back so that TearDown finds all eight actors counted again.
    CActorMgr::m_iActorsLoaded = 8;
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Manager, WithMorphsOffMorphCallsDoNothing) {
    const int m = CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello");
    ASSERT_GE(m, 0);
    CAnimMgr::PlayMorph(m, true);
    EXPECT_TRUE(CAnimMgr::bIsPlayingMorph(m));
    CAnimMgr::m_bEnableMorphs = false;
    // The name is in the table already, yet the answer is -1: the switch is checked before any
    // reuse.
    EXPECT_EQ(CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello"), -1);
    CAnimMgr::StopMorph(m);
    CAnimMgr::StopMorph(-1);
    CAnimMgr::InvalidateMorphs(-1);
    // A stop let through by mistake would take effect during this frame, so the checks come after
    // it.
    Update(0.1f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingMorph(m));
    EXPECT_TRUE(CAnimMgr::poGetMorphRecord(m)->bLoaded);
    CAnimMgr::m_bEnableMorphs = true;
    // The same call that did nothing with morphs off now unloads the entry, which shows that the
    // switch alone held it back.
    CAnimMgr::InvalidateMorphs(-1);
    EXPECT_FALSE(CAnimMgr::bIsPlayingMorph(m));
    EXPECT_EQ(CAnimMgr::poGetMorphRecord(m)->szName[0], '$');
    CAnimMgr::PlayMorph(m, true);  // invalidated: nothing
    EXPECT_EQ(Motions(coachActor)->GetNumMotionInstances(), 0u);
}

// ---- Bad input ----------------------------------------------------------------------------------

TEST_F(Manager, BadHandlesAndNamesDoNothing) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    CAnimMgr::m_iMotionMemBlock = kExerciseBlock;
    const int gone = CAnimMgr::iLoadAnimation("data/actors/anims/b");
    CAnimMgr::m_iMotionMemBlock = -1;
    CAnimMgr::InvalidateAnims(kExerciseBlock);
    Play(a);
    Update(0.1f);
    const unsigned int playing = Motions(coachActor)->GetNumMotionInstances();
    // Two entries exist, 0 and 1, so 2 is the first handle past the end, 5000 lies beyond the
    // whole table, and gone is within the table but invalidated. -1 is left out because
    // StopAnimation(-1) stops everything and would end the motion that has to keep playing.
    for (int handle : {-2, 2, 5000, gone}) {
        SCOPED_TRACE(handle);
        trace.clear();
        CAnimMgr::PlayAnimation(handle);
        EXPECT_NE(trace.find("Invalid animation asked to be played\n"), std::string::npos);
        CAnimMgr::PlayAnimLastFrame(handle);
        CAnimMgr::StopAnimation(handle);
        CAnimMgr::PlayMorph(handle, true);
        CAnimMgr::StopMorph(handle);
        EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(handle));
        EXPECT_FALSE(CAnimMgr::bIsPlayingMorph(handle));
        EXPECT_EQ(CAnimMgr::fGetAnimMaxTime(handle), 0.0f);
        EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(handle), 0.0f);
        EXPECT_EQ(Motions(coachActor)->GetNumMotionInstances(), playing);
        EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a));
    }
    // Loaded but never played: times 0.
    const int never = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    // The time comes from the motion instance, which a first play creates, so a loaded motion of
    // known length still reports 0 here.
    EXPECT_EQ(CAnimMgr::fGetAnimMaxTime(never), 0.0f);
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(never));
    // No current actor: plays nothing anywhere.
    CAnimMgr::SetActor(-1);
    // The entry is valid this time; only the actor is missing. No instance is made, and the handle
    // stays as if never played.
    Play(never);
    EXPECT_EQ(Instance(never), nullptr);

    // Taken before the failing loads: none of them may use up an entry.
    const int count = CAnimMgr::m_iAnimsLoaded;
    EXPECT_EQ(CAnimMgr::iLoadAnimation(("data/" + std::string(252, 'x')).c_str()), -1);  // 257 characters
    EXPECT_EQ(CAnimMgr::iLoadAnimation(nullptr), -1);
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/missing"), -1);
    // The loads above may have left messages; the two checks below are about the damaged file
    // alone.
    errors.clear();
    trace.clear();
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/damaged"), -1);
    EXPECT_TRUE(errors.empty());  // a warning, not a stop
    EXPECT_NE(trace.find("CMotionController: Cant' load motion"), std::string::npos) << trace;
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, count);
    // The failed loads' position is the next entry's.
    EXPECT_EQ(CAnimMgr::iLoadAnimation("data/actors/anims/b"), count);
}

// ---- Playing ------------------------------------------------------------------------------------

// Under AddressSanitizer a read of the deleted instance would stop the test.
TEST_F(Manager, AnInstanceTheLibraryDeletedIsNeverTouched) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    const int b = CAnimMgr::iLoadAnimation("data/actors/anims/b");
    // With reuse on, Play goes back to the instance it had for the handle, which is the case where
    // a pointer to a deleted instance would do harm.
    CAnimMgr::m_bReuseMotion = true;
    Play(a);
    Update(0.1f);
    Play(b);  // not mixing, weight 1: A's layer goes
    // The library removes the covered layer during an update, so the loop waits for that, at most
    // ten frames; the check after it fails if A's instance is still there.
    for (int i = 0; i < 10 && Motions(coachActor)->GetNumMotionInstances() > 1; ++i) Update(0.1f);
    ASSERT_EQ(Motions(coachActor)->GetNumMotionInstances(), 1u);
    // These two calls ask about a handle whose instance is gone and must answer as for a motion
    // that is not playing.
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(a));
    EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(a), 0.0f);
    Play(a);  // reuse asked, but there is no instance left: a new one
    ASSERT_NE(Instance(a), nullptr);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a));
    Update(0.1f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a));
}

TEST_F(Manager, ReuseStartsTheSameInstanceAgainFromItsStart) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    CAnimMgr::m_bReuseMotion = true;
    Play(a, false, 1);
    // Three steps of 0.5 s make 1.5 s, past the single run of 1 s, so the clock stays at 1 s and
    // the motion no longer counts as playing.
    Update(0.5f, 3);  // frozen at its end
    const Kinema::MotionInstance* first = Instance(a);
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(a));
    EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(a), kStillSeconds);
    Play(a, false, 1);
    // The same object has been started again: its clock is back at 0 before any update.
    EXPECT_EQ(Instance(a), first);
    EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(a), 0.0f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a));
    Update(0.5f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(a));
    EXPECT_FLOAT_EQ(CAnimMgr::fGetAnimCurrentTime(a), 0.5f);
    // Without reuse a new instance.
    CAnimMgr::m_bReuseMotion = false;
    Play(a, false, 1);
    EXPECT_NE(Instance(a), first);
}

TEST_F(Manager, PlayAnimLastFrameShowsTheEndAtOnce) {
    const int wave = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    // The Play helper is not used, as it would start the motion from its beginning. One loop gives
    // the motion an end to stand at.
    CAnimMgr::SetNumLoops(1);
    CAnimMgr::PlayAnimLastFrame(wave);
    ASSERT_NE(Instance(wave), nullptr);
    EXPECT_TRUE(Instance(wave)->GetFreezeAtLastFrame());
    EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(wave), CAnimMgr::fGetAnimMaxTime(wave));
    EXPECT_EQ(CAnimMgr::fGetAnimMaxTime(wave), 2.0f);
    // A motion held at its last frame does not count as playing, even right after the call.
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(wave));
    Update(0.5f);
    EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(wave), 2.0f);
}

// The end of that motion alone, at once and at full weight, whatever its speed and direction;
// the layers below keep their clocks.
TEST_F(Manager, PlayAnimLastFrameReachesTheEndAtAnySpeedAndLeavesTheOtherLayers) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    const int wave = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    // Each case gives the speed, the playback mode and the time where the run ends: the wave lasts
    // 2 s, so forward it ends at 2, whatever the speed, and backward (mode 1) at 0.
    const struct {
        float speed;
        int mode;
        float end;
    } cases[] = {{1.0f, 0, 2.0f}, {0.5f, 0, 2.0f}, {2.5f, 0, 2.0f}, {0.5f, 1, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " mode " << c.mode);
        // The record still holds the speed and mode of the previous case, which would otherwise
        // apply to the layer below as well.
        CAnimMgr::SetPlaybackMode(0);
        CAnimMgr::SetPlaySpeed(1.0f);
        Play(a, true);
        Update(0.1f);
        // Compared exactly further down: showing the last frame must not move the clock of this
        // layer even slightly.
        const float below = Instance(a)->GetCurrentTime();
        // A blend of 0.3 s would normally let the weight rise over several frames, yet the weight
        // has to be 1 straight after the call.
        CAnimMgr::SetBlendInTime(0.3f);
        CAnimMgr::SetNumLoops(1);
        CAnimMgr::SetPlaySpeed(c.speed);
        CAnimMgr::SetPlaybackMode(c.mode);
        CAnimMgr::EnableMixing(true);
        CAnimMgr::PlayAnimLastFrame(wave);
        ASSERT_NE(Instance(wave), nullptr);
        EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(wave), c.end);
        EXPECT_EQ(Instance(wave)->GetWeight(), 1.0f);
        EXPECT_TRUE(Instance(wave)->IsFrozen());
        EXPECT_EQ(Instance(a)->GetCurrentTime(), below);
        Update(0.5f);
        EXPECT_EQ(CAnimMgr::fGetAnimCurrentTime(wave), c.end);
        // Stops both layers and gives them a second to go, so that the next case does not start on
        // top of them.
        CAnimMgr::StopAnimation(-1);
        Update(1.0f);
    }
}

TEST_F(Manager, StopOfOneAnimationOrOfAllFadesThemOut) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    const int b = CAnimMgr::iLoadAnimation("data/actors/anims/b");
    Play(a);
    // Mixed in, so that it does not displace A, and the stop of B alone can be told from a stop of
    // both.
    Play(b, true);
    CAnimMgr::StopAnimation(b);
    EXPECT_TRUE(Instance(b)->IsStopping());
    EXPECT_FALSE(Instance(a)->IsStopping());
    CAnimMgr::StopAnimation(-1);
    EXPECT_TRUE(Instance(a)->IsStopping());
    Update(0.1f);
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(a));
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(b));
}

TEST_F(Manager, TheSettersWriteTheCurrentActorsRecordAndPlayWithIt) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    // The setters write to whichever actor is current, so the ball has to be chosen before them.
    CAnimMgr::SetActor(ballActor);
    CAnimMgr::SetPlaySpeed(2.0f);
    CAnimMgr::SetWeight(0.5f);
    CAnimMgr::SetBlendInTime(0.0f);
    CAnimMgr::SetBlendOutTime(0.25f);
    CAnimMgr::SetPlaybackMode(1);
    CAnimMgr::SetNumLoops(3);
    CAnimMgr::EnableMixing(true);
    CAnimMgr::EnableMirroring(true);
    CAnimMgr::PlayAnimation(a);
    const Kinema::MotionInstance* inst = Instance(a);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetActorInstance(), Model(ballActor)->poGetActorInstance());
    EXPECT_EQ(inst->GetPlaySpeed(), 2.0f);
    EXPECT_EQ(inst->GetWeight(), 0.5f);
    EXPECT_EQ(inst->GetBlendOutTime(), 0.25f);
    EXPECT_EQ(inst->GetPlayMode(), 1u);
    EXPECT_EQ(inst->GetMaxLoops(), 3u);
    EXPECT_TRUE(inst->GetMixMode());
    EXPECT_FALSE(inst->GetFreezeAtLastFrame());
    EXPECT_TRUE(inst->GetMirrorMotion());
    // The speed of 2 went into the ball's record alone.
    EXPECT_EQ(CActorMgr::poGetPBInfo(coachActor)->fPlaySpeed, 1.0f);  // the coach's record is its own
}

TEST_F(Manager, PingPongRunsItsRoundsAndEndsWithAStopOrAnotherPlay) {
    const int a = CAnimMgr::iLoadAnimation("data/actors/anims/a");
    const int b = CAnimMgr::iLoadAnimation("data/actors/anims/b");
    CAnimMgr::SetPlaybackMode(2);
    // The count says how many rounds follow the first: 0 still gives one full round, there and
    // back.
    Play(a, false, 0);  // one forward and one backward run
    const CPingPong& pingPong = Model(coachActor)->roGetPingPong();
    EXPECT_TRUE(pingPong.bIsActive());
    // The library's instance is told to run once and forward. The turn at the end is made by the
    // ping-pong object, which then switches the instance to backward play.
    EXPECT_EQ(Instance(a)->GetMaxLoops(), 1u);
    EXPECT_EQ(Instance(a)->GetPlayMode(), 0u);
    // Five frames of 0.25 s make 1.25 s, enough to pass the end of the forward run of 1 s. The
    // five further below do the same for the way back.
    Update(0.25f, 5);
    EXPECT_TRUE(pingPong.bIsBackward());
    EXPECT_EQ(Instance(a)->GetPlayMode(), 1u);
    Update(0.25f, 5);
    EXPECT_FALSE(pingPong.bIsActive());
    EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(a));  // rounds done: 0 of 0

    // With endless rounds only the stop, or below the play of another motion, can switch ping-pong
    // off.
    Play(a, false, -1);
    ASSERT_TRUE(pingPong.bIsActive());
    CAnimMgr::StopAnimation(a);
    EXPECT_FALSE(pingPong.bIsActive());
    Play(a, false, -1);
    // Without this B would be played in ping-pong as well, and the object would be active again.
    CAnimMgr::SetPlaybackMode(0);
    Play(b);
    EXPECT_FALSE(pingPong.bIsActive());
    EXPECT_EQ(Instance(b)->GetPlayMode(), 0u);
}

TEST_F(Manager, TheCoachsNodesFollowTheWaveItPlays) {
    const int wave = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    Play(wave);
    const Kinema::SkeletalMotion* motion = CAnimMgr::poGetAnimRecord(wave)->poMotion->poGetMotion();
    Kinema::ActorInstance* instance = Model(coachActor)->poGetActorInstance();
    const Kinema::Actor* actor = instance->GetActor();
    for (float t : {0.3f, 0.7f, 1.45f}) {
        // Update takes a step and not a point in time, so the step is the distance from the
        // present clock: 0.3, then 0.4, then 0.75 s.
        Update(t - CAnimMgr::fGetAnimCurrentTime(wave));
        ASSERT_FLOAT_EQ(CAnimMgr::fGetAnimCurrentTime(wave), t);
        for (unsigned int s = 0; s < motion->GetNumSubMotions(); ++s) {
            const Kinema::SkeletalSubMotion* sub = motion->GetSubMotion(s);
            // A sub-motion's index need not be the node's index, so the node is found by ID. The
            // search ends at the node count if there is none, which the check below turns into a
            // failure.
            unsigned int n = 0;
            while (n < actor->GetNumNodes() && actor->GetNode(n)->GetID() != sub->GetID()) ++n;
            ASSERT_LT(n, actor->GetNumNodes()) << sub->GetName();
            // A sub-motion without a position or rotation track holds its pose value throughout,
            // so that value is expected instead.
            Kinema::LocalTransform expected(
                sub->GetPosTrack() ? sub->GetPosTrack()->GetValueAtTime(t) : sub->GetPosePos(),
                sub->GetRotTrack() ? sub->GetRotTrack()->GetValueAtTime(t) : sub->GetPoseRot());
            fctest::ExpectNear(instance->GetTransformData().GetLocalTransforms()[n], expected, 1e-5f,
                               std::string(sub->GetName()) + " at " + std::to_string(t));
        }
    }
}

}  // namespace
