// The exercise database "data/gamedata/exercises.txt": every exercise record, with its beat
// structure and duration taken from the animation table and its cues from the speech table.
#pragma once

#include "workout/exercise.h"

class CExerciseDB {
public:
    // The profile keeps 550-entry tables per exercise index: the file holds at most that many
    // exercises besides the default record.
    static constexpr int MAX_EXERCISES = 550;
    static constexpr int NUM_YOGA_SUN_SALUTATIONS = 2;
    static constexpr int NUM_YOGA_SEQUENCES = 4;

    // Loads the animation table, the speech table and the exercise file, post-processes the
    // records and resolves the exercises the generator names.
    static void Init();
    // Destroys the records and clears. Init forgets records left by an earlier phase (they went
    // with their memory block); call this first when the records are to go while their block
    // lives on.
    static void Finish();
    // Forgets the records, their count and the resolved exercises.
    static void Clear();

    static void LoadAllExercises_TXT();
    // Parses the record at the '-' line under the cursor and leaves the cursor on the next '-'
    // line (or at the end). The text ends with a terminator at pcEnd.
    static void LoadExercise_TXT(CExercise* poRecord, char** ppcCursor, char* pcEnd);
    static void PostprocessExercises();
    static void FixupExerBeats(CExercise* poExercise);
    static void FixupExerReps(CExercise* poExercise);
    static void FixupDoubleReps(CExercise* poExercise);
    static void InitializeExercises();

    // The record at an index; null for an index that is not that of a record.
    static CExercise* poGetExercise(int iIndex);
    // The first record whose name equals the text without regard to case, or null.
    static CExercise* poGetExercise(const char* szName);
    static CExercise* GetDefaultExercise() { return &g_default_ex; }
    // Resets a record's identity and structure fields; cues, tracker parameters and the turn
    // animations keep their values.
    static void SetDefaultExercise(CExercise* poExercise);
    // Writes into apoOut (room for MAX_EXERCISES) the exercises of a category that the profile
    // may do: not excluded, with the equipment it owns. Their number is stored as the
    // generator's count for the category and returned.
    static int GetExercises(eExAICategory eCategory, CExercise** apoOut, CProfile* poProfile);
    // The category test of the generator's exercise lists.
    static bool bIsInCategory(const CExercise* poExercise, eExAICategory eCategory);

    // Direction mask of one dance step written as letters u, r, d, l.
    static int GetDanceValueFromString(const char* szStep);
    static void BuildDanceStepsFromString(CExercise* poExercise, const char* szSteps);

    static CExercise* m_poExercises;
    static int m_iNumExercises;
    static CExercise g_default_ex;
    static CExercise* m_yoga_corpse;
    static CExercise* m_yoga_sun_salutations[NUM_YOGA_SUN_SALUTATIONS];
    static CExercise* m_yoga_sequences[NUM_YOGA_SEQUENCES];
};
