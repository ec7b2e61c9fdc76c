// The animation table "skelAnims.txt": records and lengths, the poses' idles and transitions
// resolved in it, and the exercises' beats and durations computed from it.
#include "animation/animdb.h"
#include "tests/fuzz/gamedata_tables.h"
#include "workout/exercisedb.h"
#include "workout/pose_anims.h"

FUZZ_DISC_SEEDS("data/gamedata/skelAnims.txt");

FUZZ_SEEDS(seeds) { seeds.AddText("skelAnims.txt", FuzzSkelAnims()); }

FUZZ_TARGET(data, size) {
    FuzzGameDataFiles(FuzzText(data, size), FuzzSpeechHeader(), FuzzExercises());
    CExerciseDB::Init();
    for (int p = 0; p < EXPOSE_COUNT; ++p) {
        CPoseAnims::iGetRndIdleAnim(static_cast<eExPose>(p), 0.5f, 3.0f, -1);
        int first = -1, second = -1;
        CPoseAnims::GetTransitionAnimIDs(static_cast<eExPose>(p), EXPOSE_STANDING, &first, &second);
        CPoseAnims::pcGetBreathAnimFilename(static_cast<eExPose>(p), WHIM_YOGA);
    }
    CExerciseDB::Finish();
    CAnimDB::Finish();
}
