// The player profile: the saved record with the operations the workout logic and the menus use
// (defaults, difficulties per generator category, history and challenge bookkeeping, exercise
// flags, body measures, the weekly plan, milestones, sound levels, saving and reading) and the
// settings that live only while the program runs.
//
// The password stays in the record because the save file needs it there; it is a privacy lock of
// the menus, not a protection of the file, and nothing here writes it to any text.
#pragma once
#include <string>
#include <vector>

#include "workout/profile_record.h"

class CExercise;

constexpr int PROFILE_NUM_CATEGORIES = 13;  // generator categories

class CProfile : public TPlayerProfile {
public:
    CProfile();

    // Clears the saved record and sets its defaults and those of the run-time fields (the credit
    // fields and the visitor flag keep their values); applies the volumes to the mixer.
    void SetToDefaults();
    bool bIsVisitor() const { return m_bVisitor != 0; }

    // The difficulty (1 to 5) the player is ready for in each of the 13 generator categories.
    void GetCurrentDifficulties(float* pfOut);
    // Appends a workout (dated now unless it is a credited activity); at 900 records the oldest
    // is dropped.
    void AddHistoryToProfile(TOneWorkout* poRecord);
    // Appends the credited outside activity described by the credit fields.
    void AddOutsideWorkoutToProfile();
    // The challenge entry to fill, dated now: the entry after the last one in use once more than
    // one workout was ever recorded, else entry 0. At 900 entries the oldest is dropped.
    int iGetFirstEmptyPhysChal();
    // The entry iGetFirstEmptyPhysChal would give, without dating it or dropping the oldest.
    int iPeekFirstEmptyPhysChal() const;
    // The body weight (pounds) the next challenge's entry starts from, which the menus show and
    // change. It is kept in that entry while it is not a recorded challenge, else in the first
    // entry not in use, so that nothing recorded changes; at a full table, where every entry is
    // recorded, only while the program runs: iGetFirstEmptyPhysChal gives it to its entry then.
    int iGetCurrentWeight() const;
    void SetCurrentWeight(int iPounds);
    // Counts the entry filled in place; the entries not in use repeat the latest one.
    void AddPhysChalToProfile(TOnePhysChal* poIgnored);
    // The latest challenge and weight entry (entry 0 while none is in use).
    TOnePhysChal* poGetMostRecentFitnessEval();

    // Per-exercise flags, indexed by the exercise's position in the exercise database.
    void CopyExerciseHistory(unsigned char* pucOut);
    int iGetExerciseHelpCount(CExercise* poExercise);
    void ChangeExerciseHelpStatus(CExercise* poExercise, bool bUp);
    void MarkExerciseAsPerformed(CExercise* poExercise);
    bool bIsExcludedExercise(CExercise* poExercise);

    int iGetIdealBodyWeight();
    // Body-mass index from the latest weight entry and the height.
    float fGetBMI();
    // 0 below 25, 1 below 30, else 2.
    int iGetBMIGroup();
    // The first history record of that Julian day, or null.
    TOneWorkout* GetWorkoutHistory(int iJulianDay);
    // Builds the weekly plan from the body class and the long-term goal and writes it into the
    // calendar from the start day (today for -1) for iDays days (to the end of the start's month
    // when iDays is that month's length).
    void GenerateWorkoutDays(int iDays, int iStartJulianDay);
    // Adds up the first (distance) and second (weight) totals of the played workouts and moves
    // the milestones they passed; bAny*/bSmall* tell which were reached and whether they were of
    // the small first steps. True when any milestone was reached.
    bool bUpdateAndCheckMilestones(bool& bAny1, bool& bAny2, bool& bSmall1, bool& bSmall2);
    void UpdateSoundLevels();

    // Saving through the save system; a visitor is never saved.
    bool bWriteProfile();
    // Replaces the record with the saved profile of that name; a missing or unusable save
    // leaves the profile as it was and gives false.
    bool bReadProfile(const char* szName);
    bool bDeleteProfile(const char* szName);
    int iGetListOfProfiles(std::vector<std::string>& names);

    // Run-time settings, never saved.
    eWhim m_eTodayWhim;          // focus of today's workout (1 yoga)
    int m_iCreditType;           // outside activity being credited
    int m_iCreditLength;         // its length in quarter hours
    int m_iCreditDaysAgo;        // how many days ago it took place
    int m_iWorkoutLength;        // today's length in quarter hours
    int m_iMusicTrack;
    int m_iVisitorDifficulty;    // every category's difficulty for a visitor
    int m_iSpecialChallenge;     // 0 none
    unsigned char m_bVisitor;    // a guest: never saved, fixed difficulty
    unsigned char m_bLoadedFromSave;
    int m_iPendingWeight;        // SetCurrentWeight's weight at a full table; 0 none

private:
    // The exercise's index in the exercise database, or -1 when it has none in the tables.
    static int iExerciseIndex(const CExercise* poExercise);
    // Drops the oldest challenge entry when all are in use.
    void DropOldestPhysChalWhenFull();
    // The entry that keeps the current weight; -1 at a full table.
    int iCurrentWeightEntry() const;
    // Appends a history record, dropping the oldest when all are in use.
    void AppendHistory(const TOneWorkout& oRecord);
};
