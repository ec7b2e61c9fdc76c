// Workout files (the game's CustomWorkoutFile, fctool workout --file): the entries read against
// the exercise database, then the workout's clock run through them.
#include <memory>

#include "animation/animdb.h"
#include "tests/fuzz/gamedata_tables.h"
#include "workout/exercisedb.h"
#include "workout/profile.h"
#include "workout/workoutmgr.h"

// Loads each input as a workout file, once with noRest false and once with it true, and steps the
// workout until it finishes or a step limit is reached. The exercise database is set up before the
// load and finished after the runs, so no input inherits the last one's. A load that fails ends
// the loop but still reaches the clean-up.
FUZZ_DISC_SEEDS("data/gamedata/workout.ini");

FUZZ_SEEDS(seeds) {
    seeds.AddText("workout.ini",
                  "[Workout]\nNumExercises = 3\nIndexOffset = 1\n[Exercise2]\nName = Squats\nDuration = 45\nRest = 2\n"
                  "[Exercise3]\nName = Jog In Place\n[Exercise4]\nName = Corpse\nDuration = 3600\nRest = 240\n");
}

FUZZ_TARGET(data, size) {
    static std::unique_ptr<CProfile> s_profile(new CProfile);
    FuzzGameDataFiles(FuzzSkelAnims(), FuzzSpeechHeader(), FuzzExercises());
    FuzzDiscFile("data/gamedata/fuzz.ini", data, size);
    CExerciseDB::Init();
    CWorkoutMgr::SetProfile(s_profile.get());
    for (bool noRest : {false, true}) {
        if (!CWorkoutMgr::LoadWorkout("data/gamedata/fuzz.ini", noRest)) break;
        // The bound ends a run that never sets m_bFinished. Steps 0, 3, 6 and so on also skip.
        for (int i = 0; i < 4 * CWorkoutMgr::MAX_ENTRIES && !CWorkoutMgr::m_bFinished; ++i) {
            CWorkoutMgr::uiAdvanceWorkout(7.5f);
            CWorkoutMgr::fGetCurExerciseDuration();
            CWorkoutMgr::fGetCurRestDuration();
            if (i % 3 == 0) CWorkoutMgr::SkipCurrent();
        }
    }
    CWorkoutMgr::SetProfile(nullptr);
    CExerciseDB::Finish();
    CAnimDB::Finish();
}
