// The exercise archives of a workout: the first loaded under the introduction, each next one in
// the background into the other exercise block, when the background load starts, what a pause
// or two sets of one exercise load, damaged and missing archives. The program on the demo disc is
// checked by the whole demo workout's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"
#include "workout/exerarchive.h"
#include "workout/game.h"
#include "workout/script.h"
#include "workout/workoutmgr.h"

namespace exerarchives_test {

namespace {

namespace fs = std::filesystem;

// An archive request as the workout made it.
struct Request {
    std::string name;
    // Memory block the request loads into; the tests see 22 and 23 by turns, matching 0 and 1 in
    // g_iCurExerMemBlock.
    int block;
    int state;     // the workout's state when it was made
    int exercise;  // the workout's current index then
    float left;    // seconds left of the current exercise then (before the frame)
};

// The path depends on the current language, so call it with the run's language set. The exercise's
// name is turned into a file name on the way: "PUSH UPS" ends as /PUSH_UPS.pak.
std::string Archive(const char* exercise) {
    char path[EXERCISE_ARCHIVE_PATH_SIZE];
    bExerciseArchivePath(path, sizeof path, CLanguageMgr::szGetLanguage(), exercise);
    return path;
}

// Gives 0 while there is no current exercise, so Frame can call it in any state of the workout.
float ExerciseLeft() {
    return CWorkoutMgr::poGetCurExercise() ? CWorkoutMgr::fGetCurExerciseDuration() - CWorkoutMgr::m_fCurTime : 0.0f;
}

// Watches the load manager's queue from outside: Start notes what the setup queued, and each Frame
// notes what was added since. Tests must advance the run through Frame, because a request made by
// calling run.Frame directly would only be noted later, with the wrong state and time.
class ExerciseArchives : public ::testing::Test {
protected:
    // A guest's workout of the given file; the requests made while it was set up are recorded.
    void Start(const std::vector<WorkoutFileEntry>& entries) {
        WorkoutRunSetup s;
        s.script = "answer feel 1 after 1\nanswer option 6 after 1\n";
        s.workoutFile = WorkoutFileText(entries);
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
        // The phase's three archives come first.
        for (int i = 3; i < CLoadMgr::m_iWritePos; ++i) Note(i, 0.0f);
        // Frame goes on from here. The scan above does not wrap round, so it relies on the setup
        // queuing fewer than NUM_REQUESTS requests.
        m_iWritePos = CLoadMgr::m_iWritePos;
    }
    // One frame, noting the requests it made; before runs first.
    template <typename Before>
    void Frame(Before before) {
        // Read before the frame runs, since the frame moves the time on and may even change the
        // exercise.
        const float left = ExerciseLeft();
        before();
        run.Frame();
        for (; m_iWritePos != CLoadMgr::m_iWritePos; m_iWritePos = (m_iWritePos + 1) % CLoadMgr::NUM_REQUESTS)
            Note(m_iWritePos, left);
    }
    void Frame() {
        Frame([] {});
    }
    // State and index are read after the frame that queued the request, while left was measured
    // before it. The name is copied into a string because the queue's slots are used again.
    void Note(int slot, float left) {
        const TLoadRequest& r = CLoadMgr::m_oReq[slot];
        // The workout music's packages go through the same queue.
        if (std::string(r.m_szName).find("/data/sound/music/") != std::string::npos) return;
        requests.push_back({r.m_szName, r.m_iMemBlock, CGame::m_iState, CWorkoutMgr::iGetCurExerciseIdx(), left});
        // Masked, so other flags may be set as well.
        EXPECT_EQ(r.m_uiFlags & TLoadRequest::FLAG_EVENTS, TLoadRequest::FLAG_EVENTS) << r.m_szName;
    }
    // Frames until an exercise of that index has begun (its entry has run).
    void RunUntilExercise(int index) {
        // The limit of 36000 frames keeps a workout that never reaches the exercise from hanging
        // the test.
        while (!(CGame::m_iState == GS_WORKOUT_EXERCISE && CWorkoutMgr::iGetCurExerciseIdx() == index) &&
               run.frames < 60 * 60 * 10)
            Frame();
        ASSERT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
    }
    // An error the run collected fails whichever test was running. The message is evaluated only
    // on failure, so front() is never called on an empty list.
    void TearDown() override { EXPECT_TRUE(run.errors.empty()) << run.errors.front(); }

    WorkoutRun run;
    // Entry 0 is the archive loaded under the introduction, and the background loads follow in
    // order. Music packages are left out.
    std::vector<Request> requests;
    // Next slot of the ring to be noted; equal to the load manager's own position when nothing is
    // new.
    int m_iWritePos = 0;
};

TEST_F(ExerciseArchives, TheBlocksTakeTurnsAndEachArchiveIsLoadedDuringTheExerciseBefore) {
    const char* const names[] = {"Squats", "Lunges", "Push Ups", "Crunches"};
    Start({{names[0], 20}, {names[1], 20}, {names[2], 20}, {names[3], 20}});
    // Only the first archive may be requested during setup; the other three must wait for their
    // turn.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, Archive("SQUATS"));
    EXPECT_EQ(requests[0].state, GS_WORKOUT_INTRO);
    EXPECT_EQ(CLoadMgr::eGetLRS(requests[0].name.c_str()), LRS_LOADED) << "loaded before the introduction goes on";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        RunUntilExercise(i);
        // Exercise i begins with i + 1 requests made: its own archive came during the exercise
        // before, and the next one is not requested yet. At "Push Ups", i is 2 and there are
        // three.
        ASSERT_EQ(requests.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(CLoadMgr::eGetLRS(Archive(CWorkoutMgr::poGetCurExercise()->szGetName(0)).c_str()), LRS_LOADED);
        EXPECT_EQ(g_iCurExerMemBlock, i % 2);
        EXPECT_EQ(CGame::m_iLastPlayedExer, i);
        EXPECT_EQ(CAnimMgr::m_iMotionMemBlock, -1);
        while (CGame::m_iState == GS_WORKOUT_EXERCISE && CWorkoutMgr::iGetCurExerciseIdx() == i) Frame();
    }
    ASSERT_EQ(requests.size(), 4u) << "the last exercise has no next";
    const int blocks[] = {22, 23, 22, 23};
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(requests[i].block, blocks[i]) << requests[i].name;
        EXPECT_EQ(requests[i].state, GS_WORKOUT_EXERCISE) << requests[i].name;
        // The request for exercise i belongs to the one before it: "Push Ups", number 2, is
        // requested while "Lunges", number 1, is current.
        EXPECT_EQ(requests[i].exercise, i - 1) << requests[i].name;
    }
    EXPECT_EQ(requests[2].name, Archive("PUSH UPS"));
    // Checked against a literal because the line above builds its expected path with the same
    // function as the game would.
    EXPECT_NE(requests[2].name.find("/PUSH_UPS.pak"), std::string::npos);
    EXPECT_EQ(DebugWithoutActorLoads(run.debug).find("not found"), std::string::npos);
}

TEST_F(ExerciseArchives, AOneExerciseWorkoutLoadsNothingMoreButMarksThePreloadDone) {
    Start({{"Squats", 20}});
    RunUntilExercise(0);
    // The load is armed on entry even though no exercise follows; it is the later frames that find
    // nothing to load and clear the flag.
    EXPECT_TRUE(CGame::m_bLoadPending);
    for (int i = 0; i < 60 * 5; ++i) Frame();
    EXPECT_FALSE(CGame::m_bLoadPending);
    EXPECT_TRUE(CGame::m_bPreloadDone);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ExerciseArchives, TwoSetsOfOneExerciseLoadItAgainIntoTheOtherBlock) {
    Start({{"Squats", 20}, {"Squats", 20}});
    RunUntilExercise(1);
    // The archive is requested again although the same file already sits in block 22, so the
    // blocks keep alternating whatever the exercises are.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].name, requests[0].name);
    EXPECT_EQ(requests[0].block, 22);
    EXPECT_EQ(requests[1].block, 23);
    EXPECT_EQ(g_iCurExerMemBlock, 1);
}

TEST_F(ExerciseArchives, PausingAndResumingIntoTheSameExerciseLoadsNothing) {
    Start({{"Squats", 40}, {"Lunges", 20}});
    RunUntilExercise(0);
    while (!CGame::m_bPreloadDone && run.frames < 60 * 60) Frame();
    // The next archive must already be requested before the pause; otherwise a second request
    // afterwards would be a normal preload.
    ASSERT_EQ(requests.size(), 2u);
    // The state change is called from the test and not from within a frame, so the thread is
    // marked as the game's just for this call.
    OSHostSetGameThread(true);
    CGame::ChangeToState(GS_WORKOUT_PAUSE);
    OSHostSetGameThread(false);
    RunUntilExercise(0);
    // Three more seconds of frames, longer than the preload's delay, so a load armed again by the
    // resume would show up.
    for (int i = 0; i < 60 * 3; ++i) Frame();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(g_iCurExerMemBlock, 0);
    EXPECT_FALSE(CGame::m_bLoadPending);
}

TEST_F(ExerciseArchives, TheBackgroundLoadWaitsASecondThenForSilenceOrTheLastTwoSeconds) {
    for (const bool speaking : {false, true}) {
        SCOPED_TRACE(speaking ? "speaking" : "silent");
        // Each pass needs a fresh workout and an empty list, since requests[1] must be this pass's
        // background load.
        run.End();
        requests.clear();
        Start({{"Squats", 30}, {"Lunges", 20}});
        const long line = CSndSys::GetEventID("ConvMiscMotiv_01");
        ASSERT_NE(line, -1);
        while (CGame::m_iState != GS_WORKOUT_EXERCISE && run.frames < 60 * 60) Frame();
        ASSERT_TRUE(CGame::m_bLoadPending);
        const float entered = CGame::m_fTime;
        // Runs before every frame. Pending speech is cleared and the voice stopped in both passes,
        // so the coach's own lines cannot disturb the silent one; the speaking pass then restarts
        // its line each time.
        auto voice = [&] {
            CScript::ClearPending(SCH_SPEECH);
            CQVZSndMgr::StopVoice();
            if (speaking) CQVZSndMgr::PlayVoice(line);  // never long enough to end
        };
        while (requests.size() < 2 && CGame::m_iState == GS_WORKOUT_EXERCISE) Frame(voice);
        ASSERT_EQ(requests.size(), 2u);
        if (speaking) {
            // With the voice never falling silent, the load comes in the first frame that starts
            // below the limit. The second check bounds it from the other side: at most one and a
            // half frames past the limit.
            EXPECT_LT(requests[1].left, CGame::PRELOAD_LAST_SECONDS);
            EXPECT_GE(requests[1].left + 1.5f * WorkoutRun::FRAME, CGame::PRELOAD_LAST_SECONDS);
        } else {
            EXPECT_NEAR(CGame::m_fTime - entered, CGame::PRELOAD_DELAY, 1.5f * WorkoutRun::FRAME);
        }
    }
}

TEST_F(ExerciseArchives, InARestTheLoadStartsOnceItsDelayHasPassed) {
    Start({{"Squats", 15, 1}, {"Lunges", 15}});
    while (CGame::m_iState != GS_WORKOUT_REST && run.frames < 60 * 60) Frame();
    ASSERT_EQ(CGame::m_iState, GS_WORKOUT_REST);
    // The normal preload for "Lunges" may have been made during the exercise, so the test counts
    // from here and arms another load by hand.
    const size_t before = requests.size();
    CGame::m_bPreloadDone = false;
    CGame::m_bLoadPending = true;
    // A delay set by the test itself, so the check below measures this value and not the usual
    // one.
    CGame::m_fLoadPendingTime = 0.5f;
    const float armed = CGame::m_fTime;
    const long line = CSndSys::GetEventID("ConvMiscMotiv_01");
    ASSERT_NE(line, -1);
    // Keeps a line playing throughout the rest, which during an exercise would hold the load back.
    auto speak = [&] {
        CQVZSndMgr::StopVoice();
        CQVZSndMgr::PlayVoice(line);
    };
    while (requests.size() == before && CGame::m_iState == GS_WORKOUT_REST) Frame(speak);
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_NEAR(CGame::m_fTime - armed, 0.5f, 1.5f * WorkoutRun::FRAME) << "even while the coach speaks";
    EXPECT_EQ(requests.back().state, GS_WORKOUT_REST);
    EXPECT_EQ(requests.back().name, Archive("LUNGES"));
}

// Replaces the exercise archives of the disc for a test: damaged or gone, in every language.
class DiscArchives {
public:
    // Puts the disc back even when an assertion ends the test early. A damaged file is removed
    // first to make room for the saved one; for a removed file that step does nothing. Errors go
    // into ec, so nothing is thrown from the destructor.
    ~DiscArchives() {
        for (const std::string& file : m_saved) {
            std::error_code ec;
            fs::remove(file, ec);
            fs::rename(file + ".saved", file, ec);
        }
        Index();
    }
    void Damage(const char* exercise) { Replace(exercise, true); }
    void Remove(const char* exercise) { Replace(exercise, false); }

private:
    // Every language's copy is replaced, so the result does not depend on the language the workout
    // runs in.
    void Replace(const char* exercise, bool damaged) {
        for (unsigned int i = 0; i < CLanguageMgr::LANGUAGE_COUNT; ++i) {
            char path[EXERCISE_ARCHIVE_PATH_SIZE];
            bExerciseArchivePath(path, sizeof path, CLanguageMgr::szGetLanguageFolder(i), exercise);
            // The run's own copy of the disc: other tests read the demo disc meanwhile.
            const TempDir* run = WorkoutRun::RunDisc();
            ASSERT_NE(run, nullptr);
            const std::string file = *run / path;
            std::error_code ec;
            fs::rename(file, file + ".saved", ec);
            ASSERT_FALSE(ec) << file;
            // Recorded only once the rename has succeeded, so the destructor restores just the
            // files that were really moved.
            m_saved.push_back(file);
            if (damaged) {
                std::FILE* f = std::fopen(file.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fputs("not an archive", f);
                std::fclose(f);
            }
        }
        Index();
    }
    // Sets the root to the value it already has, so that the disc's files are taken in again after
    // the renames.
    static void Index() {
        std::string error;
        const std::string root = DVDHostGetRoot();
        EXPECT_TRUE(DVDHostSetRoot(root, error)) << error;
    }
    std::vector<std::string> m_saved;
};

TEST_F(ExerciseArchives, ADamagedOrMissingArchiveLeavesItsExerciseWithoutMotionsAndTheWorkoutGoesOn) {
    // Declared before Start, because the first archive is already requested during setup.
    DiscArchives disc;
    disc.Damage("Squats");
    disc.Remove("Lunges");
    Start({{"Squats", 15}, {"Lunges", 15}, {"Crunches", 15}});
    ASSERT_TRUE(run.RunToEnd(60 * 60 * 3));
    // The two cases are reported differently: a damaged file is found but fails to load, a removed
    // one is not found at all. Either way the exercise's motion is then missing.
    EXPECT_NE(run.debug.find(": PAK file " + Archive("SQUATS") + " loading failed\n"), std::string::npos);
    EXPECT_NE(run.debug.find(": PAK file " + Archive("LUNGES") + " not found\n"), std::string::npos);
    EXPECT_NE(run.debug.find(": PAK file " + Archive("CRUNCHES") + " loading succesful"), std::string::npos);
    EXPECT_NE(run.debug.find("Animation 'data/actors/anims/EXERCISES/SQUATS_REP' not found"), std::string::npos);
    EXPECT_NE(run.debug.find("Animation 'data/actors/anims/EXERCISES/LUNGES_REP' not found"), std::string::npos);
    // The intact third archive shows that two failed loads in a row do not spoil the next one.
    EXPECT_EQ(run.debug.find("Animation 'data/actors/anims/EXERCISES/CRUNCHES_REP' not found"), std::string::npos);
    size_t exercises = 0;
    // Adds one for each line that logs the change into the exercise state.
    for (const std::string& line : run.lines) exercises += line.find("-> GS_WORKOUT_EXERCISE") != std::string::npos;
    EXPECT_EQ(exercises, 6u) << "three exercises, each after its equipment";
    EXPECT_NE(run.lines.back().find("GS_WORKOUT_END -> GS_MENUS"), std::string::npos);
}

}  // namespace

}  // namespace exerarchives_test
