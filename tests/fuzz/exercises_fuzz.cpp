// The exercise database "exercises.txt": records, beat structures, durations and the names and
// categories read from them.
#include <memory>

#include "animation/animdb.h"
#include "tests/fuzz/gamedata_tables.h"
#include "workout/exercisedb.h"
#include "workout/profile.h"

FUZZ_DISC_SEEDS("data/gamedata/exercises.txt");

FUZZ_SEEDS(seeds) { seeds.AddText("exercises.txt", FuzzExercises()); }

FUZZ_TARGET(data, size) {
    // Made once and kept for the whole run, so each input is queried with the same profile object.
    static std::unique_ptr<CProfile> s_profile(new CProfile);
    // Only the exercise table comes from the input; the animation table and speech header are
    // fixed texts.
    FuzzGameDataFiles(FuzzSkelAnims(), FuzzSpeechHeader(), FuzzText(data, size));
    CExerciseDB::Init();
    for (int i = 0; i < CExerciseDB::m_iNumExercises; ++i) {
        CExercise* e = CExerciseDB::poGetExercise(i);
        for (int variant = 0; variant < 14; ++variant) e->szGetName(variant);
        e->fGetRestTime();
        e->SetDuration(60.0f);
    }
    // Has room for MAX_EXERCISES pointers and is reused for each category, its contents never read
    // here.
    static CExercise* s_apoChosen[CExerciseDB::MAX_EXERCISES];
    for (int c = 0; c < EXCAT_COUNT; ++c)
        CExerciseDB::GetExercises(static_cast<eExAICategory>(c), s_apoChosen, s_profile.get());
    CExerciseDB::Finish();
    CAnimDB::Finish();
}
