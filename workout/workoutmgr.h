// The workout: a list of exercises and rest slots built for the current profile, and the clock
// that walks through it while the workout runs.
//
// The generator gives each of the 13 categories a time budget from the workout's length, the
// profile's long-term goal and today's focus, then fills the categories in order, a few entries
// at a time: the list is started with four generations and topped up whenever fewer than four
// entries remain ahead of the current one. A yoga workout is built whole at the start; a workout
// file replaces generation altogether. A null entry is a rest slot of 15 s. Times are seconds.
#pragma once

#include "workout/exercise.h"
#include "workout/profile.h"

class CINIFile;

class CWorkoutMgr {
public:
    static constexpr int MAX_ENTRIES = 400;
    static constexpr int MAX_WATER_BREAKS = 8;
    static constexpr int MAX_EXERCISES = 550;  // per category, and the per-exercise tables
    static constexpr int NUM_DIFFICULTIES = 6;
    static constexpr float REST_SLOT_SECONDS = 15.0f;
    static constexpr float WATER_BREAK_SECONDS = 30.0f;
    static constexpr float WATER_BREAK_DUE = 900.0f;  // planned seconds since the last break
    static constexpr int AHEAD = 4;                   // entries kept generated ahead

    // Results of uiAdvanceWorkout.
    enum { ADVANCE_NONE = 0, ADVANCE_NEW_ENTRY = 1, ADVANCE_REST = 2, ADVANCE_FINISHED = 4 };

    // One record per list entry, in list order.
    struct TSet {
        CExercise* poExercise;
        bool bInUse;
    };

    static void SetProfile(CProfile* poProfile) { m_poProfile = poProfile; }
    // Clears the clock, the list and the flags, then prepares the workout for the profile.
    static void BeginWorkout(CProfile* poProfile);
    // Budgets, difficulties and the first entries of a generated or yoga workout.
    static void PrepareForWorkout(CProfile* poProfile);
    // Builds the workout from a workout file read through the archive manager. A file that
    // cannot be read, holds no entry, names a missing section or a missing exercise, or holds
    // more entries than the list is reported as an error (the file named in a line of its own
    // first) and leaves an empty workout (false).
    static bool LoadWorkout(const char* szFile, bool bNoRest);
    // The same from the text of a workout file the host handed over (uiSize bytes, which the
    // caller keeps; szName names it in the messages): a fault is told in one line and only
    // leaves an empty workout (false).
    static bool LoadWorkoutText(const char* szText, unsigned int uiSize, const char* szName, bool bNoRest);

    // Advances the clock; ADVANCE_* (0 when nothing changed). Time past the end of an exercise
    // or rest stays in the current time of what follows.
    static unsigned int uiAdvanceWorkout(float fDeltaTime);
    static void NextExercise();
    // Ends the current exercise or rest at once and advances.
    static void SkipCurrent();
    // Restarts the current exercise or rest: the workout time goes back by the time spent in it.
    static void ReinitCurrent();
    // Records how the exercises of the goal area just left felt (0 easy to 2 hard).
    static void AnswerFeelQuestion(int iAnswer);

    static int iGetNumExercises() { return m_iNumExercises; }
    static int iGetCurExerciseIdx() { return m_iCurExercise; }
    // The entry at an index; null for a rest slot and at or past the end.
    static CExercise* poGetExercise(int iIndex);
    // Null while resting or finished.
    static CExercise* poGetCurExercise();
    static CExercise* poGetPrevExercise();
    // The entry after the current one when the current one is an exercise that flows into it
    // (no rest of its own); else null.
    static CExercise* poGetNextExercise();
    // The first exercise after the current entry, or null.
    static CExercise* poGetNextValidExercise();
    static float fGetCurExerciseDuration();
    static float fGetCurRestDuration();
    static bool bIsForcedRestWaterBreak(int iIndex);
    static float fRange(float fValue, float fLow, float fHigh);

    // Generation.
    static void GenerateCategoryTimesForWorkout();
    static bool bGenerateNewExercise();
    static bool bGenerateExerciseForCategory(int iCategory);
    static float fGetATargetDifficulty(int iCategory, float fProgress);
    // 0 wrong, 1 right, 2 second choice.
    static int iIsCorrectDifficulty(int iCategory, CExercise* poExercise, float fTarget);
    // The other side's exercise ("Left" and "Right", " L" and " R"), when the profile may do it.
    static CExercise* poGetOppositeExercise(CExercise* poExercise);
    static void GenerateYogaWorkout(int iFirst);
    // Appends an exercise, or a rest slot for null; false when the list is full.
    static bool AddExercise(CExercise* poExercise);
    // Adds one set of an exercise, with a rest slot before it when the pose changes after an
    // exercise without rest, and a water break after it when one is due after a cardio or
    // warm-up exercise. *piRestSlots counts the 15 s units of the rest slots inserted (a water
    // break counts 2). The result is the set record of the list's last entry; null when the
    // exercise did not fit in the list.
    static TSet* poAddExerciseChunk(CExercise* poExercise, int* piRestSlots, bool bAllSets = false);
    static bool bIsYogaWorkout();

    static CExercise* m_apoExercises[MAX_ENTRIES];
    static int m_iNumExercises;
    static int m_iCurExercise;
    static float m_fTime;
    static float m_fCurTime;
    static bool m_bResting;
    static bool m_bFinished;
    static float m_fDuration;
    static CProfile* m_poProfile;
    static int m_iCurrentMemBlockExer;  // exercise block (0 or 1) of the latest archive request

    static int m_iStartingCategoryTimes[EXCAT_COUNT];
    static int m_iCategoryTimes[EXCAT_COUNT];
    static int m_iCategoryTimeLeft[EXCAT_COUNT];
    static float m_fDesiredDifficulties[EXCAT_COUNT];
    static CExercise* m_poPossibleExercisesPerCategory[EXCAT_COUNT][MAX_EXERCISES];
    static int m_iNumPossibleExercisesPerCategory[EXCAT_COUNT];
    static int m_iNumExercisesPerCatPerDiff[EXCAT_COUNT][NUM_DIFFICULTIES];
    static int m_iNumExercisesChosenPerCategory[EXCAT_COUNT];
    static int m_aiExercisePlace[MAX_EXERCISES];
    static int m_aiExerciseCount[MAX_EXERCISES];
    static CExercise* m_poLastExerciseChosen;
    static eExAICategory m_eLastCategoryGenerated;
    static eExAICategory m_eLastCategoryWorked;
    static TSet m_aoSets[MAX_ENTRIES];
    static TSet* m_poLastSetGenerated;
    static float m_fSinceLastWaterBreak;
    static int m_iWaterBreakIndexes[MAX_WATER_BREAKS];
    static int m_iWaterBreakCount;
    static int m_iWaterBreaksAllowed;
    // The yoga category's progress in a yoga workout runs over the yoga time left once the
    // salutation flows are placed.
    static int m_iYogaProgressBase;
    static TOneWorkout m_oProfileWorkoutData;

private:
    static void ClearList();
    // bHostFile: a fault is told as a notice rather than an error that stops the program.
    static bool bLoadWorkoutFrom(CINIFile& oFile, const char* szFile, bool bNoRest, bool bHostFile);
    // Clears the per-workout choices; lists the profile's exercises per category when it has
    // a profile.
    static void ResetTracking();
    static void ChargeChunk(int iCategory, CExercise* poExercise, int iRestSlots);
    static void NoteChosen(int iCategory, CExercise* poExercise);
    // The exercise's index in the per-exercise tables, or -1.
    static int iExerciseIndex(const CExercise* poExercise);
    static CExercise* poPick(CExercise** apoList, int iCount);
};
