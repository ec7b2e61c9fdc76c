/*
 * Builds a workout as a list of entries, each an exercise or a null rest slot, and plays it
 * against the clock. Generation gives every category a time budget, draws exercises at random
 * among those that suit the remaining time, the target difficulty and the recent choices, and
 * charges what it adds to the budget. A yoga workout is laid out whole at the start; other kinds
 * are made a little ahead and topped up as playing moves on. A workout file fills the same list
 * instead. All state is static, so there is one workout at a time.
 */
#include "workout/workoutmgr.h"

#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/random.h"
#include "workout/exercisedb.h"

// A null entry below m_iNumExercises is a rest slot, not the end of the list, so readers must test
// the pointer as well as the index.
CExercise* CWorkoutMgr::m_apoExercises[CWorkoutMgr::MAX_ENTRIES] = {};
int CWorkoutMgr::m_iNumExercises = 0;
int CWorkoutMgr::m_iCurExercise = 0;
float CWorkoutMgr::m_fTime = 0.0f;
float CWorkoutMgr::m_fCurTime = 0.0f;
bool CWorkoutMgr::m_bResting = false;
bool CWorkoutMgr::m_bFinished = false;
float CWorkoutMgr::m_fDuration = 0.0f;
CProfile* CWorkoutMgr::m_poProfile = nullptr;
int CWorkoutMgr::m_iCurrentMemBlockExer = 0;
// Three views of one budget in seconds: the plan at the start, the plan with time carried over
// from earlier categories, and what is still unspent. The last two are raised together, so that
// progress worked out from them stays consistent.
int CWorkoutMgr::m_iStartingCategoryTimes[EXCAT_COUNT] = {};
int CWorkoutMgr::m_iCategoryTimes[EXCAT_COUNT] = {};
int CWorkoutMgr::m_iCategoryTimeLeft[EXCAT_COUNT] = {};
float CWorkoutMgr::m_fDesiredDifficulties[EXCAT_COUNT] = {};
CExercise* CWorkoutMgr::m_poPossibleExercisesPerCategory[EXCAT_COUNT][CWorkoutMgr::MAX_EXERCISES] = {};
int CWorkoutMgr::m_iNumPossibleExercisesPerCategory[EXCAT_COUNT] = {};
int CWorkoutMgr::m_iNumExercisesPerCatPerDiff[EXCAT_COUNT][CWorkoutMgr::NUM_DIFFICULTIES] = {};
int CWorkoutMgr::m_iNumExercisesChosenPerCategory[EXCAT_COUNT] = {};
int CWorkoutMgr::m_aiExercisePlace[CWorkoutMgr::MAX_EXERCISES] = {};
int CWorkoutMgr::m_aiExerciseCount[CWorkoutMgr::MAX_EXERCISES] = {};
CExercise* CWorkoutMgr::m_poLastExerciseChosen = nullptr;
eExAICategory CWorkoutMgr::m_eLastCategoryGenerated = EXCAT_NONE;
eExAICategory CWorkoutMgr::m_eLastCategoryWorked = EXCAT_NONE;
// Runs parallel to m_apoExercises: the same index means the same entry in both. NextExercise
// subtracts the array's start from m_poLastSetGenerated to learn how far the list reaches.
CWorkoutMgr::TSet CWorkoutMgr::m_aoSets[CWorkoutMgr::MAX_ENTRIES] = {};
// Null also means that nothing is to be generated while playing; NextExercise tests it before it
// asks for more.
CWorkoutMgr::TSet* CWorkoutMgr::m_poLastSetGenerated = nullptr;
float CWorkoutMgr::m_fSinceLastWaterBreak = 0.0f;
// Indexes of the entries whose rest is lengthened to a water break. The first m_iWaterBreakCount
// of them are valid.
int CWorkoutMgr::m_iWaterBreakIndexes[CWorkoutMgr::MAX_WATER_BREAKS] = {};
int CWorkoutMgr::m_iWaterBreakCount = 0;
int CWorkoutMgr::m_iWaterBreaksAllowed = 0;
// A divisor in the yoga progress, hence 1 and not 0 when there is nothing to measure.
int CWorkoutMgr::m_iYogaProgressBase = 1;
TOneWorkout CWorkoutMgr::m_oProfileWorkoutData = {};

namespace {

constexpr int kNumGoals = 6;
constexpr int kNumWhims = WHIM_COUNT;
// Far enough below zero that an exercise not yet chosen looks long past: with 0 choices made, the
// distance is 0 - (-999) = 999, well over the limit of 4.
constexpr int kNeverChosen = -999;
// One unit is therefore 15 seconds: 240 * 15 = 3600.
constexpr int kMaxRestUnits = 240;        // an hour of rest in a workout file
constexpr float kMaxFileDuration = 3600;  // seconds of one exercise in a workout file
constexpr const char* kExerciseTable = "data/gamedata/exercises.txt";
constexpr float kYogaClosingReserve = 68;  // yoga time kept for the closing pose
// Bounds the random search of last resort, which could otherwise run forever when each candidate
// is excluded.
constexpr int kFallbackDraws = 101;

// Share of the workout's main time (without warm-up and cool-down) per exercise focus, in
// percent, by long-term goal and today's focus. Today's focus 1 (yoga) has no row.
struct TShare {
    int iFocus;
    int iPercent;
};
struct TShareRow {
    unsigned char ucGoals;  // bit per goal
    int iWhim;
    TShare aoShares[4];
};
// One bit per goal lets a row serve several goals: G(0) | G(1) is 3 and matches goal 0 as well as
// goal 1.
constexpr unsigned char G(int a) { return static_cast<unsigned char>(1u << a); }
// The percentages of each row add up to 100. Keep that when changing a row, or the workout's main
// time is overspent or partly left out. Cells not given are zero and count as no share.
const TShareRow kShares[] = {
    {G(0) | G(1), 0, {{0, 75}, {1, 15}, {9, 10}}},
    {G(0) | G(1), 2, {{0, 75}, {1, 10}, {10, 15}}},
    {G(0) | G(1), 3, {{0, 25}, {1, 15}, {2, 50}, {9, 10}}},
    {G(0) | G(1), 4, {{0, 25}, {1, 15}, {9, 60}}},
    {G(0) | G(1), 5, {{0, 25}, {9, 15}, {10, 60}}},
    {G(0) | G(1), 6, {{0, 25}, {9, 15}, {14, 60}}},
    {G(2), 0, {{0, 75}, {1, 15}, {9, 10}}},
    {G(2), 2, {{0, 60}, {1, 10}, {2, 20}, {9, 10}}},
    {G(2), 3, {{1, 30}, {2, 60}, {9, 10}}},
    {G(2), 4, {{1, 25}, {2, 15}, {9, 60}}},
    {G(2), 5, {{1, 25}, {2, 15}, {10, 60}}},
    {G(2), 6, {{0, 20}, {2, 10}, {9, 10}, {14, 60}}},
    {G(3), 0, {{0, 75}, {1, 15}, {9, 10}}},
    {G(3), 2, {{0, 70}, {9, 20}, {14, 10}}},
    {G(3), 3, {{1, 20}, {2, 60}, {9, 20}}},
    {G(3), 4, {{0, 20}, {9, 60}, {14, 20}}},
    {G(3), 5, {{1, 20}, {9, 20}, {10, 60}}},
    {G(3), 6, {{0, 20}, {9, 40}, {14, 40}}},
    {G(4), 0, {{0, 75}, {1, 15}, {9, 10}}},
    {G(4), 2, {{0, 75}, {1, 15}, {10, 10}}},
    {G(4), 3, {{1, 25}, {2, 60}, {10, 15}}},
    {G(4), 4, {{1, 20}, {9, 60}, {10, 20}}},
    {G(4), 5, {{1, 30}, {9, 10}, {10, 60}}},
    {G(4), 6, {{0, 15}, {9, 10}, {10, 15}, {14, 60}}},
    {G(5), 0, {{0, 75}, {1, 15}, {9, 10}}},
    {G(5), 2, {{0, 75}, {14, 25}}},
    {G(5), 3, {{1, 15}, {2, 60}, {9, 10}, {14, 15}}},
    {G(5), 4, {{9, 60}, {14, 40}}},
    {G(5), 5, {{1, 10}, {9, 10}, {10, 60}, {14, 20}}},
    {G(5), 6, {{9, 25}, {14, 75}}},
};

// The first row that fits both goal and whim decides. A focus missing from that row, or a whim
// without a row, gets 0 percent and so no time.
int iSharePercent(int iGoal, int iWhim, int iFocus) {
    for (const TShareRow& oRow : kShares) {
        if (oRow.iWhim != iWhim || !(oRow.ucGoals & G(iGoal))) continue;
        for (const TShare& oShare : oRow.aoShares)
            if (oShare.iPercent && oShare.iFocus == iFocus) return oShare.iPercent;
        return 0;
    }
    return 0;
}

int iClamp(int i, int iLow, int iHigh) { return i < iLow ? iLow : (i > iHigh ? iHigh : i); }

// Length of one set at the reference tempo.
float fSetSeconds(const CExercise* e) {
    // The start and end beats are played once per set, the tempo's beats once per repetition. A
    // tempo of 4 with 8 reps and 8 beats at either end gives 4 * 8 + 8 + 8 = 48 beats, turned into
    // seconds at REFERENCE_BPM.
    return 60.0f * static_cast<float>(e->m_iTempo * e->m_iReps + e->m_iStartBeats + e->m_iEndBeats) /
           CExercise::REFERENCE_BPM;
}

int iGoalOf(const CExercise* e) { return eFocusToGoal(e->m_eFocus); }

}  // namespace

// ---- Workout start -----------------------------------------------------------------------------

void CWorkoutMgr::ClearList() {
    std::memset(m_apoExercises, 0, sizeof m_apoExercises);
    std::memset(m_aoSets, 0, sizeof m_aoSets);
    m_iNumExercises = 0;
    m_fDuration = 0.0f;
    m_poLastSetGenerated = nullptr;
}

// Forgets what earlier choices left behind, so that repetition limits and the last exercise of one
// workout don't restrict the next. The clock and the gathered feel answers go too. It reads
// m_poProfile, which must be set beforehand.
void CWorkoutMgr::ResetTracking() {
    m_fTime = 0.0f;
    std::memset(&m_oProfileWorkoutData, 0, sizeof m_oProfileWorkoutData);
    m_poLastExerciseChosen = nullptr;
    for (int i = 0; i < MAX_EXERCISES; ++i) {
        m_aiExerciseCount[i] = 0;
        m_aiExercisePlace[i] = kNeverChosen;
    }
    for (int c = 0; c < EXCAT_COUNT; ++c) {
        std::memset(m_iNumExercisesPerCatPerDiff[c], 0, sizeof m_iNumExercisesPerCatPerDiff[c]);
        m_iNumExercisesChosenPerCategory[c] = 0;
        m_iNumPossibleExercisesPerCategory[c] = 0;
        if (!m_poProfile) continue;
        CExerciseDB::GetExercises(static_cast<eExAICategory>(c), m_poPossibleExercisesPerCategory[c], m_poProfile);
        for (int i = 0; i < m_iNumPossibleExercisesPerCategory[c]; ++i) {
            // A difficulty outside the table's range is left uncounted, since it would index past
            // the row.
            const int d = m_poPossibleExercisesPerCategory[c][i]->m_iDifficulty;
            if (d >= 0 && d < NUM_DIFFICULTIES) ++m_iNumExercisesPerCatPerDiff[c][d];
        }
    }
    m_eLastCategoryGenerated = EXCAT_NONE;
    m_eLastCategoryWorked = EXCAT_NONE;
    m_fSinceLastWaterBreak = 0.0f;
    m_poLastSetGenerated = nullptr;
}

// Puts the playing position back to the first entry before the list is made anew.
// PrepareForWorkout alone leaves m_iCurExercise, m_bResting and m_bFinished as they are.
void CWorkoutMgr::BeginWorkout(CProfile* poProfile) {
    m_fTime = 0.0f;
    m_fCurTime = 0.0f;
    m_iCurExercise = 0;
    m_bResting = false;
    m_bFinished = false;
    ClearList();
    PrepareForWorkout(poProfile);
}

bool CWorkoutMgr::bIsYogaWorkout() { return m_poProfile && m_poProfile->m_eTodayWhim == WHIM_YOGA; }

// Splits the workout length, in quarter hours, into seconds per category. Length 1 gives 900
// seconds: 120 warm-up, 90 cool-down and 690 of main time, of which a 75 percent share is 690 * 75
// / 100 = 517. Without a profile every budget stays 0.
void CWorkoutMgr::GenerateCategoryTimesForWorkout() {
    for (int& iTime : m_iStartingCategoryTimes) iTime = 0;
    if (!m_poProfile) return;
    const int iLength = m_poProfile->m_iWorkoutLength;
    const int iTotal = 900 * iLength;
    // Yoga has no separate warm-up or cool-down: its category takes all the time.
    if (bIsYogaWorkout()) {
        m_iStartingCategoryTimes[EXCAT_YOGA] = iTotal;
        return;
    }
    const int iCoolDown = 90;
    // From half an hour up the warm-up is 180 seconds; a single quarter hour gets 120.
    const int iWarmUp = 15 * iLength >= 20 ? 180 : 120;
    m_iStartingCategoryTimes[EXCAT_COOLDOWN] = iCoolDown;
    m_iStartingCategoryTimes[EXCAT_WARMUP] = iWarmUp;
    // The profile's image checks its goal; a run-time focus out of range has no shares.
    const int iGoal = iClamp(m_poProfile->m_iLongTermGoal, 0, kNumGoals - 1);
    const int iWhim = m_poProfile->m_eTodayWhim;
    const int iMain = iTotal - iWarmUp - iCoolDown;
    for (int f = 0; f < EXFOCUS_COUNT; ++f) {
        const eExAICategory c = eFocusToAICategory(static_cast<eExFocus>(f));
        // Warm-up and cool-down were set above as fixed times; adding a share here would count
        // them twice.
        if (c == EXCAT_NONE || c == EXCAT_WARMUP || c == EXCAT_COOLDOWN) continue;
        // Several foci share a category: their shares add up. Whole seconds, cut towards 0.
        m_iStartingCategoryTimes[c] += iMain * iSharePercent(iGoal, iWhim, f) / 100;
    }
    // The time gathered under chest is shared out in ninths: one for the shoulders, two for each
    // of the other four. 100 seconds give 11 and four times 22, and the odd second is dropped. The
    // chest value must be read before it is overwritten.
    const int iUpper = m_iStartingCategoryTimes[EXCAT_CHEST] / 9;
    m_iStartingCategoryTimes[EXCAT_SHOULDERS] = iUpper;
    m_iStartingCategoryTimes[EXCAT_CHEST] = 2 * iUpper;
    m_iStartingCategoryTimes[EXCAT_BACK] = 2 * iUpper;
    m_iStartingCategoryTimes[EXCAT_BICEPS] = 2 * iUpper;
    m_iStartingCategoryTimes[EXCAT_TRICEPS] = 2 * iUpper;
}

// The order matters: the budgets need the profile, and generation needs the budgets, the desired
// difficulties and cleared tracking. The profile pointer is kept and used while the workout is
// played.
void CWorkoutMgr::PrepareForWorkout(CProfile* poProfile) {
    m_poProfile = poProfile;
    GenerateCategoryTimesForWorkout();
    for (int c = 0; c < EXCAT_COUNT; ++c) m_iCategoryTimes[c] = m_iCategoryTimeLeft[c] = m_iStartingCategoryTimes[c];
    // Difficulty 1 is the fallback when there is no profile to give its own values.
    for (float& f : m_fDesiredDifficulties) f = 1.0f;
    if (m_poProfile) m_poProfile->GetCurrentDifficulties(m_fDesiredDifficulties);
    ResetTracking();
    ClearList();
    // No water break among the entries made now, whatever an earlier workout left.
    m_iWaterBreakCount = 0;
    m_iWaterBreaksAllowed = 0;
    m_iYogaProgressBase = 1;
    if (bIsYogaWorkout()) {
        GenerateYogaWorkout(0);
    } else {
        // Makes a few choices ahead, and one choice may add several entries. NextExercise adds the
        // rest, so later choices can still depend on what has been used up.
        for (int i = 0; i < AHEAD; ++i) bGenerateNewExercise();
    }
    const int iLength = m_poProfile ? m_poProfile->m_iWorkoutLength : 0;
    m_iWaterBreakCount = 0;
    // One break per quarter hour except the last: length 3 gives 3.1, cut to 3, less 1 = 2 breaks,
    // and length 1 gives none. The 0.1 keeps rounding from losing a whole break.
    m_iWaterBreaksAllowed =
        iClamp(static_cast<int>(0.1f + static_cast<float>(900 * iLength) / 900.0f) - 1, 0, MAX_WATER_BREAKS);
}

// ---- Generation --------------------------------------------------------------------------------

bool CWorkoutMgr::bGenerateNewExercise() {
    for (int c = 0; c < EXCAT_COUNT; ++c) {
        // A remainder of 8 seconds or less is too short for an exercise and is handed on below.
        if (m_iCategoryTimeLeft[c] > 8) {
            if (bGenerateExerciseForCategory(c)) return true;
            warning_expanded(ERR_FILE, __LINE__, "GenerateExerciseForCategory returned false!\n");
        }
        // The remainder moves to the next category, also after a failed choice, so the workout
        // keeps its length. It can be negative: a category overspent by 12 seconds takes 12 from
        // the next one. The cool-down keeps its own remainder.
        if (c != EXCAT_COOLDOWN && m_iCategoryTimeLeft[c] != 0) {
            m_iCategoryTimes[c + 1] += m_iCategoryTimeLeft[c];
            m_iCategoryTimeLeft[c + 1] += m_iCategoryTimeLeft[c];
            m_iCategoryTimeLeft[c] = 0;
        }
    }
    return false;
}

// Gives the exercise's position in the database array, which is the key to the per-exercise
// tracking arrays. -1 stands for null, for a record outside that array and for one past the size
// of the tracking arrays; callers then skip the tracking.
int CWorkoutMgr::iExerciseIndex(const CExercise* poExercise) {
    if (!poExercise || !CExerciseDB::m_poExercises || poExercise < CExerciseDB::m_poExercises) return -1;
    const long lIndex = poExercise - CExerciseDB::m_poExercises;
    return lIndex < CExerciseDB::m_iNumExercises && lIndex < MAX_EXERCISES ? static_cast<int>(lIndex) : -1;
}

// Draws again while the draw equals the last exercise chosen. The list must not be empty, as the
// count is a divisor, and with two or more entries it needs a second exercise for the loop to end.
CExercise* CWorkoutMgr::poPick(CExercise** apoList, int iCount) {
    int i = rand() % iCount;
    while (apoList[i] == m_poLastExerciseChosen && iCount > 1) i = rand() % iCount;
    return apoList[i];
}

// Spends the time of one set and its rest, with fractions cut off, plus the rest slots added
// around it. The budget may fall below zero; bGenerateNewExercise then passes the debt on.
void CWorkoutMgr::ChargeChunk(int iCategory, CExercise* poExercise, int iRestSlots) {
    m_iCategoryTimeLeft[iCategory] -= static_cast<int>(poExercise->fGetDuration() + poExercise->fGetRestTime()) +
                                      static_cast<int>(REST_SLOT_SECONDS) * iRestSlots;
}

// The place is the category's count before this choice, so the very next choice sees a distance of
// 1.
void CWorkoutMgr::NoteChosen(int iCategory, CExercise* poExercise) {
    const int i = iExerciseIndex(poExercise);
    if (i >= 0) {
        m_aiExercisePlace[i] = m_iNumExercisesChosenPerCategory[iCategory];
        ++m_aiExerciseCount[i];
    }
    ++m_iNumExercisesChosenPerCategory[iCategory];
}

// Sorts the candidates into good and second-best, picks one at random from the better list that
// has any, and appends its sets. Returns true if at least one set was placed; on false no time has
// been spent.
bool CWorkoutMgr::bGenerateExerciseForCategory(int c) {
    if (c < 0 || c >= EXCAT_COUNT) return false;
    const int iNumPossible = m_iNumPossibleExercisesPerCategory[c];
    if (iNumPossible <= 0) {
        warning_expanded(ERR_FILE, __LINE__, "No tenemos ejercicios para ésta categoría!! \n");
        return false;
    }
    if (m_iNumExercises >= MAX_ENTRIES) return false;
    const float fLeft = static_cast<float>(m_iCategoryTimeLeft[c]);
    const bool bYogaPoses = bIsYogaWorkout() && c == EXCAT_YOGA;
    const int iBase = bYogaPoses ? m_iYogaProgressBase : m_iCategoryTimes[c];
    // Runs from 0 at the start of the budget towards 1 when it is used up: 150 seconds left of 600
    // give 0.75. An empty budget counts as finished, which also avoids the division by zero.
    const float fProgress = iBase > 0 ? 1.0f - fLeft / static_cast<float>(iBase) : 1.0f;
    const float fTarget = fGetATargetDifficulty(c, fProgress);

    CExercise* apoGood[MAX_EXERCISES];
    CExercise* apoSecond[MAX_EXERCISES];
    int iNumGood = 0, iNumSecond = 0;
    CExercise** apoPossible = m_poPossibleExercisesPerCategory[c];
    for (int i = 0; i < iNumPossible; ++i) {
        CExercise* e = apoPossible[i];
        bool bReject = false, bSecond = false;
        // Must be set before the difficulty check below, which compares this value and not
        // m_iDifficulty. The fallback draw relies on it as well.
        e->m_iChosenDifficulty = e->m_iDifficulty;
        if (m_poProfile && m_poProfile->bIsExcludedExercise(e)) bReject = true;
        int iSets = e->m_iSets;
        // The number of sets is drawn here and kept in the record, so the time estimated now
        // matches the number of sets appended later.
        if (e->m_bDoubleReps) {
            iSets = rand() % 2 + 1;
            e->m_iDoubleRepSets = iSets;
            e->m_iChosenDifficulty = e->m_iDoubleRepDifficulty;
        }
        // Difficulty is ignored for warm-up and cool-down, and where fewer than three exercises
        // leave little to choose from.
        const int iDifficulty = (c == EXCAT_WARMUP || c == EXCAT_COOLDOWN || iNumPossible < 3)
                                    ? 1
                                    : iIsCorrectDifficulty(c, e, fTarget);
        if (iDifficulty == 2) bSecond = true;
        // An exercise with a left and a right version is done on both sides, so it needs twice the
        // time.
        if (poGetOppositeExercise(e)) iSets *= 2;
        const float fNeeded = static_cast<float>(iSets) * fSetSeconds(e);
        // With 60 seconds left, an exercise needing 90 is second-best and one needing 130 is out.
        if (fNeeded > fLeft) bSecond = true;
        if (fNeeded > 2.0f * fLeft) bReject = true;
        const int iIndex = iExerciseIndex(e);
        if (iIndex >= 0) {
            if (m_aiExerciseCount[iIndex] >= 3) bSecond = true;
            // Choices made in this category since the exercise was last taken. With place 5, a
            // count of 7 gives 2 and rejects it, 8 gives 3 and makes it second-best, and 9 gives 4
            // and frees it again.
            const int k = m_iNumExercisesChosenPerCategory[c] - m_aiExercisePlace[iIndex];
            if (k < 4) bSecond = true;
            if (k < 3) bReject = true;
        }
        if (bYogaPoses) {
            // The first half of the poses is done standing, the second half sitting or kneeling.
            if (fProgress <= 0.5f ? e->m_ePose != EXPOSE_STANDING
                                  : e->m_ePose != EXPOSE_SITTING && e->m_ePose != EXPOSE_KNEELING)
                bReject = true;
        }
        // Two exercises of the same meta category must not follow one another; 0 means that the
        // exercise belongs to none.
        if (e->m_iMetaCategory != 0 && m_poLastExerciseChosen &&
            e->m_iMetaCategory == m_poLastExerciseChosen->m_iMetaCategory)
            bReject = true;
        if (iDifficulty != 0 && !bReject) {
            if (bSecond)
                apoSecond[iNumSecond++] = e;
            else
                apoGood[iNumGood++] = e;
        }
    }

    CExercise* poChoice = nullptr;
    if (iNumGood > 0) {
        poChoice = poPick(apoGood, iNumGood);
    } else {
        warning_expanded(ERR_FILE, __LINE__, "Can't find relevant exercise for this category!\n");
        if (iNumSecond > 0) poChoice = poPick(apoSecond, iNumSecond);
    }
    // Last resort when both lists are empty: time, repetition and yoga pose no longer count.
    // Excluded exercises stay out, and so do, where there is a choice, the last exercise and those
    // more than 2 above the target difficulty.
    for (int iDraw = 0; !poChoice && iDraw < kFallbackDraws; ++iDraw) {
        CExercise* e = apoPossible[rand() % iNumPossible];
        if (m_poProfile && m_poProfile->bIsExcludedExercise(e)) continue;
        if (iNumPossible > 1 &&
            (e == m_poLastExerciseChosen || static_cast<float>(e->m_iChosenDifficulty) > fTarget + 2.0f))
            continue;
        poChoice = e;
    }
    if (!poChoice) {
        warning_expanded(ERR_FILE, __LINE__, "Giving up...so should you!");
        return false;
    }

    CExercise* poOpposite = poGetOppositeExercise(poChoice);
    int iChunks = poChoice->m_bDoubleReps ? poChoice->m_iDoubleRepSets : poChoice->m_iSets;
    if (iChunks < 1) iChunks = 1;
    bool bAdded = false;
    // Each pass adds one set, followed by a set of the opposite side if there is one, so the sides
    // alternate instead of finishing one side first.
    for (int k = 0; k < iChunks; ++k) {
        int iRestSlots = 0;
        TSet* poSet = poAddExerciseChunk(poChoice, &iRestSlots);
        // The list is full. Sets already placed stay and still count as success.
        if (!poSet) break;
        bAdded = true;
        ChargeChunk(c, poChoice, iRestSlots);
        // Further sets belong to the same choice, so they must not raise the choice count or the
        // exercise's use count.
        if (k == 0) {
            m_poLastExerciseChosen = poChoice;
            NoteChosen(c, poChoice);
        }
        m_poLastSetGenerated = poSet;
        if (!poOpposite) continue;
        iRestSlots = 0;
        poSet = poAddExerciseChunk(poOpposite, &iRestSlots);
        if (!poSet) break;
        ChargeChunk(c, poOpposite, iRestSlots);
        if (k == 0) NoteChosen(c, poOpposite);
        m_poLastSetGenerated = poSet;
    }
    return bAdded;
}

// The difficulty to aim for at this point of the category, from 1 to 5. Cardio swings around the
// desired value, compound work averages over the body areas, and the other categories take the
// desired value as it is.
float CWorkoutMgr::fGetATargetDifficulty(int c, float fProgress) {
    if (c == EXCAT_WARMUP || c == EXCAT_COOLDOWN) return 1.0f;
    const float* d = m_fDesiredDifficulties;
    float s = 1.0f;
    // Cardio changes with each tenth of its time, beginning hard: progress 0.05 gives 0 and the
    // high target, 0.15 gives 1 and the low one.
    if (c == EXCAT_CARDIO) s = (static_cast<int>(10.0f * fProgress) % 2 != 0) ? 1.0f : 0.0f;
    s = fRange(s, 0.0f, 1.0f);
    float t;
    if (c == EXCAT_COMPOUND) {
        // The five upper-body areas are averaged first, so together they weigh as much as the
        // lower body or the core.
        const float a = (d[EXCAT_LOWER_BODY] + d[EXCAT_CORE] +
                         (d[EXCAT_CHEST] + d[EXCAT_BACK] + d[EXCAT_SHOULDERS] + d[EXCAT_BICEPS] + d[EXCAT_TRICEPS]) /
                             5.0f) /
                        3.0f;
        t = 1.0f + s * (a - 1.0f);
    } else if (c == EXCAT_CARDIO) {
        const float fDesired = d[EXCAT_CARDIO];
        // High and low lie equally far from the desired value and stay within 1 to 5: desired 3
        // gives 4 and 2, 1.5 gives 2 and 1, and 4.5 gives 5 and 4.
        const float fHigh = fDesired < 2.0f ? 2.0f * fDesired - 1.0f : (fDesired > 4.0f ? 5.0f : fDesired + 1.0f);
        const float fLow = 2.0f * fDesired - fHigh;
        t = s > 0.0f ? fLow : fHigh;
    } else {
        t = 1.0f + s * (d[c] - 1.0f);
    }
    return fRange(t, 1.0f, 5.0f);
}

// Returns 0 for unsuitable, 1 for good and 2 for second-best. Chance plays a part, so the same
// exercise can be rated differently on the next call.
int CWorkoutMgr::iIsCorrectDifficulty(int c, CExercise* poExercise, float fTarget) {
    const float fDelta = std::fabs(fTarget - static_cast<float>(poExercise->m_iChosenDifficulty));
    float fTolerance = c == EXCAT_CARDIO ? 1.5f : c == EXCAT_YOGA ? 3.0f : c == EXCAT_CORE ? 2.0f : 1.2f;
    const int iBase = iClamp(static_cast<int>(fTarget + 0.5f), 0, NUM_DIFFICULTIES - 1);
    // Where fewer than six exercises are counted at the rounded target difficulty, the tolerance
    // is widened to 2.
    if (m_iNumExercisesPerCatPerDiff[c][iBase] < 6 && fTolerance < 2.0f) fTolerance = 2.0f;
    if (fDelta > fTolerance) return 0;
    if (fDelta <= 0.1f) return 1;
    // The further from the target, the likelier is second-best. A difference of 1 with a tolerance
    // of 2 gives 50 percent, after one draw in twenty has let the exercise through as good anyway.
    const int q = iClamp(static_cast<int>(100.0f * fDelta / fTolerance), 0, 100);
    if (rand() % 20 == 0) return 1;
    if (rand() % 100 < q) return 2;
    return 1;
}

// Finds the other-side version by swapping the side in the name and looking the new name up, as
// from "Left" to "Right". The first pair that can be replaced decides, with no later pair tried.
// An excluded partner counts as none, so the exercise is then done alone.
CExercise* CWorkoutMgr::poGetOppositeExercise(CExercise* poExercise) {
    static const char* const kSwaps[][2] = {{"Left", "Right"}, {"Right", "Left"}, {" R ", " L "},
                                            {" L ", " R "},    {" R", " L"},       {" L", " R"}};
    char szName[CExercise::NAME_SIZE];
    for (const auto& aszSwap : kSwaps) {
        if (!szReplaceString(poExercise->m_szName, aszSwap[0], aszSwap[1], szName, sizeof szName)) continue;
        CExercise* poOpposite = CExerciseDB::poGetExercise(szName);
        if (!poOpposite || (m_poProfile && m_poProfile->bIsExcludedExercise(poOpposite))) return nullptr;
        return poOpposite;
    }
    return nullptr;
}

// Lays out the whole yoga workout: one sun salutation repeated up to four times, poses until the
// closing reserve is reached, then the corpse pose. iFirst is the number of salutations to leave
// out; from 4 on there are none.
void CWorkoutMgr::GenerateYogaWorkout(int iFirst) {
    m_iNumPossibleExercisesPerCategory[EXCAT_YOGA] =
        CExerciseDB::GetExercises(EXCAT_YOGA, m_poPossibleExercisesPerCategory[EXCAT_YOGA], m_poProfile);
    if (iFirst < 4) {
        CExercise* poSalutation = CExerciseDB::m_yoga_sun_salutations[FM_iRandomBelow(2)];
        for (int k = iFirst; poSalutation && k < 4; ++k) {
            int iRestSlots = 0;
            TSet* poSet = poAddExerciseChunk(poSalutation, &iRestSlots);
            if (!poSet) break;
            // The flows are yoga time: the poses fill what they leave.
            ChargeChunk(EXCAT_YOGA, poSalutation, iRestSlots);
            m_poLastSetGenerated = poSet;
        }
    }
    // Taken after the salutations are charged, so pose progress starts at 0 and the change from
    // standing to floor poses comes halfway through the remaining time.
    m_iYogaProgressBase = m_iCategoryTimeLeft[EXCAT_YOGA] > 1 ? m_iCategoryTimeLeft[EXCAT_YOGA] : 1;
    // Stops when no pose can be placed: a failed choice spends nothing.
    while (m_iCategoryTimeLeft[EXCAT_YOGA] > kYogaClosingReserve) {
        if (!bGenerateExerciseForCategory(EXCAT_YOGA)) break;
        m_eLastCategoryGenerated = EXCAT_YOGA;
    }
    if (CExercise* poCorpse = CExerciseDB::m_yoga_corpse) {
        int iRestSlots = 0;
        if (TSet* poSet = poAddExerciseChunk(poCorpse, &iRestSlots)) {
            ChargeChunk(EXCAT_YOGA, poCorpse, iRestSlots);
            m_poLastSetGenerated = poSet;
        }
    }
}

// ---- The list ----------------------------------------------------------------------------------

bool CWorkoutMgr::AddExercise(CExercise* poExercise) {
    if (m_iNumExercises >= MAX_ENTRIES) {
        warning_expanded(ERR_FILE, __LINE__, "The workout is full at %d entries\n", MAX_ENTRIES);
        return false;
    }
    const int iIndex = m_iNumExercises++;
    m_apoExercises[iIndex] = poExercise;
    m_aoSets[iIndex].poExercise = poExercise;
    m_aoSets[iIndex].bInUse = true;
    const bool bBreakAllowed = m_iWaterBreakCount < m_iWaterBreaksAllowed && m_iWaterBreakCount < MAX_WATER_BREAKS;
    if (!poExercise) {
        m_fSinceLastWaterBreak += REST_SLOT_SECONDS;
        // A rest slot that comes when a break is due becomes the water break itself, and the time
        // since the last break starts again.
        if (m_fSinceLastWaterBreak > WATER_BREAK_DUE && bBreakAllowed) {
            m_iWaterBreakIndexes[m_iWaterBreakCount++] = iIndex;
            m_fSinceLastWaterBreak = 0.0f;
            m_fDuration += WATER_BREAK_SECONDS;
        } else {
            m_fDuration += REST_SLOT_SECONDS;
        }
        return true;
    }
    const float fRest = poExercise->fGetRestTime();
    m_fSinceLastWaterBreak += poExercise->fGetDuration() + fRest;
    // The rest after this exercise is replaced by the water break, not added to it. An exercise
    // without rest can't carry a break; poAddExerciseChunk adds a slot for it instead.
    if (fRest > 0.0f && m_fSinceLastWaterBreak > WATER_BREAK_DUE && bBreakAllowed) {
        m_iWaterBreakIndexes[m_iWaterBreakCount++] = iIndex;
        m_fSinceLastWaterBreak = 0.0f;
        m_fDuration += poExercise->fGetDuration() + WATER_BREAK_SECONDS;
    } else {
        m_fDuration += poExercise->fGetDuration() + fRest;
    }
    m_eLastCategoryGenerated = eFocusToAICategory(poExercise->m_eFocus);
    return true;
}

// Appends a set, or all sets, with the rest slots it needs, and returns the last entry made, which
// may be a trailing slot. Slots are added to *piRestSlots and not assigned, so the caller must set
// it to 0 first.
CWorkoutMgr::TSet* CWorkoutMgr::poAddExerciseChunk(CExercise* poExercise, int* piRestSlots, bool bAllSets) {
    if (!poExercise) return nullptr;
    const CExercise* poLast = m_iNumExercises > 0 ? m_apoExercises[m_iNumExercises - 1] : nullptr;
    // A change of pose straight after an exercise without rest needs a slot in between. After a
    // null entry there is already a rest, so none is added.
    const bool bPoseRest = poLast && poLast->fGetRestTime() <= 0.0f && poLast->m_ePose != poExercise->m_ePose;
    const int iSets = bAllSets && poExercise->m_iSets > 1 ? poExercise->m_iSets : 1;
    // The whole chunk or nothing: never a rest slot without its exercise.
    if (m_iNumExercises + (bPoseRest ? 1 : 0) + iSets > MAX_ENTRIES) {
        warning_expanded(ERR_FILE, __LINE__, "The workout is full at %d entries\n", MAX_ENTRIES);
        return nullptr;
    }
    if (bPoseRest) {
        AddExercise(nullptr);
        if (piRestSlots) *piRestSlots += 1;
    }
    for (int i = 0; i < iSets; ++i) AddExercise(poExercise);
    // After an exercise without rest a due water break needs a slot of its own. AddExercise sees
    // the same conditions and turns the slot into the break; it is charged as two rest slots.
    if (bIsNoRestExercise(poExercise) && m_fSinceLastWaterBreak > WATER_BREAK_DUE &&
        m_iWaterBreakCount < m_iWaterBreaksAllowed && m_iWaterBreakCount < MAX_WATER_BREAKS && m_fDuration > 0.0f &&
        m_iNumExercises < MAX_ENTRIES) {
        AddExercise(nullptr);
        if (piRestSlots) *piRestSlots += 2;
    }
    return &m_aoSets[m_iNumExercises - 1];
}

// ---- Workout files -----------------------------------------------------------------------------

namespace {

// A fault of a workout file, szText as the error gives it. The disc's file is named in a line of
// its own (the error's text may not name it) and the error stops the program; the host's is told
// in one line, and only its workout ends.
void WorkoutFileFault(bool bHostFile, const char* szFile, int iLine, const char* szText, ...)
    __attribute__((format(printf, 4, 5)));
void WorkoutFileFault(bool bHostFile, const char* szFile, int iLine, const char* szText, ...) {
    char szFault[512];
    va_list ap;
    va_start(ap, szText);
    std::vsnprintf(szFault, sizeof szFault, szText, ap);
    va_end(ap);
    // The notices continue the text on the same line, so it is cut at the first newline and
    // stripped of trailing spaces.
    size_t uiLength = std::strcspn(szFault, "\n");
    while (uiLength > 0 && szFault[uiLength - 1] == ' ') --uiLength;
    const bool bNamed = std::strstr(szFault, szFile) != nullptr;
    if (bHostFile) {
        if (bNamed)
            ERR_Notice("%.*s: the workout ends", static_cast<int>(uiLength), szFault);
        else
            ERR_Notice("%s: %.*s: the workout ends", szFile, static_cast<int>(uiLength), szFault);
        return;
    }
    if (!bNamed) ERR_Notice("%s: %.*s", szFile, static_cast<int>(uiLength), szFault);
    error_expanded(ERR_FILE, iLine, "%s", szFault);
}

}  // namespace

bool CWorkoutMgr::LoadWorkout(const char* szFile, bool bNoRest) {
    CINIFile oFile(szFile);
    return bLoadWorkoutFrom(oFile, szFile, bNoRest, false);
}

bool CWorkoutMgr::LoadWorkoutText(const char* szText, unsigned int uiSize, const char* szName, bool bNoRest) {
    CINIFile oFile;
    oFile.InitFromMemory(szText, uiSize);
    return bLoadWorkoutFrom(oFile, szName, bNoRest, true);
}

// Replaces the list with the entries of a workout file. On a fault that returns, the list is left
// empty. m_poLastSetGenerated stays null, so playing a file's workout generates no further
// exercises.
bool CWorkoutMgr::bLoadWorkoutFrom(CINIFile& oFile, const char* szFile, bool bNoRest, bool bHostFile) {
    m_fTime = 0.0f;
    m_fCurTime = 0.0f;
    m_iCurExercise = 0;
    m_bResting = false;
    m_bFinished = false;
    ResetTracking();
    ClearList();
    // A workout file holds its own rests.
    m_iWaterBreakCount = 0;
    m_iWaterBreaksAllowed = 0;

    if (!oFile.bIsInitialized()) {
        WorkoutFileFault(bHostFile, szFile, __LINE__, "Couldn't load workout file %s\n", szFile);
        return false;
    }
    const int iNum = oFile.iGetInteger("Workout", "NumExercises", 0);
    // Held as a 64-bit number so that adding the entry number can't overflow. Offset 10 makes the
    // first entry's section Exercise11.
    const long long llOffset = oFile.iGetInteger("Workout", "IndexOffset", 0);
    // A workout without entries would end at once, as though it had been played.
    if (!oFile.szGetString("Workout", "NumExercises", nullptr)) {
        WorkoutFileFault(bHostFile, szFile, __LINE__, "Workout file %s has no NumExercises in a [Workout] section ",
                         szFile);
        return false;
    }
    if (iNum < 1) {
        WorkoutFileFault(bHostFile, szFile, __LINE__, "Workout file %s holds no exercise: NumExercises is %d ", szFile,
                         iNum);
        return false;
    }
    if (iNum > MAX_ENTRIES) {
        WorkoutFileFault(bHostFile, szFile, __LINE__, "Workout file %s has %d exercises; a workout holds at most %d\n",
                         szFile, iNum, MAX_ENTRIES);
        return false;
    }
    for (int i = 0; i < iNum; ++i) {
        const long long llNumber = llOffset + i + 1;
        char szSection[32];
        std::snprintf(szSection, sizeof szSection, "Exercise%lld", llNumber);
        const char* szName = oFile.szGetString(szSection, "Name", "");
        if (!*szName) {
            WorkoutFileFault(bHostFile, szFile, __LINE__, "Missing [Exercise%lld] section\n", llNumber);
            ClearList();
            return false;
        }
        CExercise* e = CExerciseDB::poGetExercise(szName);
        if (!e) {
            // The exercise table may be the damaged file as well.
            if (!bHostFile) ERR_Notice("%s: the exercise table has no exercise %s", kExerciseTable, szName);
            WorkoutFileFault(bHostFile, szFile, __LINE__, "Bad exercise name %s\n", szName);
            ClearList();
            return false;
        }
        const float fDuration = oFile.fGetFloat(szSection, "Duration", e->fGetDuration());
        const int iRest = oFile.iGetInteger(szSection, "Rest", e->m_iRest);
        // Written as a negated range so that a duration that is not a number fails too. With
        // bNoRest the file's rest is replaced by 0 and needs no check.
        if (!(fDuration >= 0.0f && fDuration <= kMaxFileDuration) || (!bNoRest && (iRest < 0 || iRest > kMaxRestUnits))) {
            WorkoutFileFault(bHostFile, szFile, __LINE__, "Bad duration or rest in [Exercise%lld] of %s\n", llNumber,
                             szFile);
            ClearList();
            return false;
        }
        // The record itself changes, for the rest of the workout phase.
        e->SetDuration(fDuration);
        e->m_iRest = bNoRest ? 0 : iRest;
        AddExercise(e);
    }
    return true;
}

// ---- Running the workout -----------------------------------------------------------------------

unsigned int CWorkoutMgr::uiAdvanceWorkout(float fDeltaTime) {
    if (m_bFinished) return ADVANCE_NONE;
    m_fTime += fDeltaTime;
    m_fCurTime += fDeltaTime;
    if (m_iCurExercise >= m_iNumExercises) {
        // Nothing left to do: an empty workout, or a list that ended with a rest.
        m_bFinished = true;
        m_bResting = false;
        return ADVANCE_FINISHED;
    }
    if (!m_bResting) {
        CExercise* e = m_apoExercises[m_iCurExercise];
        if (!e) {
            m_bResting = true;  // a rest slot is never exercised
            return ADVANCE_REST;
        }
        const float fDuration = e->fGetDuration();
        if (m_fCurTime < fDuration) return ADVANCE_NONE;
        if (m_iCurExercise == m_iNumExercises - 1) {
            m_bFinished = true;
            // Still called for the last entry, so that the exercise is marked as performed.
            NextExercise();
            return ADVANCE_FINISHED;
        }
        const bool bRestSlotNext = !m_apoExercises[m_iCurExercise + 1];
        // During an exercise's own rest the index stays on that exercise. If a rest slot follows,
        // the index moves onto it at once, and the slot's length replaces the exercise's own rest.
        if (e->fGetRestTime() > 0.0f || bRestSlotNext) {
            m_fCurTime -= fDuration;
            m_bResting = true;
            // Set here because NextExercise may not run until the rest is over.
            m_eLastCategoryWorked = eFocusToAICategory(e->m_eFocus);
            if (bRestSlotNext) NextExercise();
            return ADVANCE_REST;
        }
        m_fCurTime -= fDuration;
        NextExercise();
        return ADVANCE_NEW_ENTRY;
    }
    const float fRest = fGetCurRestDuration();
    if (m_fCurTime < fRest) return ADVANCE_NONE;
    m_bResting = false;
    m_fCurTime -= fRest;
    NextExercise();
    // A rest slot that ended the list ends the workout, unless the move generated more.
    if (m_iCurExercise >= m_iNumExercises) {
        m_bFinished = true;
        return ADVANCE_FINISHED;
    }
    return ADVANCE_NEW_ENTRY;
}

// Leaves the current entry, marks its exercise as performed and tops up the list when fewer than
// AHEAD entries remain before the last generated one. Rest slots are passed without marking. Yoga
// is already complete and gets no more.
void CWorkoutMgr::NextExercise() {
    CExercise* poLeft = poGetExercise(m_iCurExercise);
    if (poLeft) m_eLastCategoryWorked = eFocusToAICategory(poLeft->m_eFocus);
    ++m_iCurExercise;
    if (poLeft && m_poProfile) m_poProfile->MarkExerciseAsPerformed(poLeft);
    if (!bIsYogaWorkout() && m_poLastSetGenerated &&
        static_cast<int>(m_poLastSetGenerated - m_aoSets) - m_iCurExercise < AHEAD)
        bGenerateNewExercise();
}

// Jumps to the end of the current exercise or rest and lets uiAdvanceWorkout make the change. The
// skipped time is added to the total before m_fCurTime is overwritten, so both clocks agree.
void CWorkoutMgr::SkipCurrent() {
    float fEnd = 0.0f;
    if (!m_bFinished) fEnd = m_bResting ? fGetCurRestDuration() : fGetCurExerciseDuration();
    if (fEnd > m_fCurTime) m_fTime += fEnd - m_fCurTime;
    m_fCurTime = fEnd;
    uiAdvanceWorkout(0.0f);
}

// Starts the current exercise or rest again. The time spent in it is taken back from the total as
// well.
void CWorkoutMgr::ReinitCurrent() {
    m_fTime -= m_fCurTime;
    m_fCurTime = 0.0f;
}

// Adds the player's answer to the workout record of one goal area. It covers the latest unbroken
// run of exercises of that area before the current entry, with rest slots not breaking the run.
void CWorkoutMgr::AnswerFeelQuestion(int iAnswer) {
    int iLast = m_iCurExercise - 1;
    if (iLast >= m_iNumExercises) iLast = m_iNumExercises - 1;
    while (iLast >= 0 && !m_apoExercises[iLast]) --iLast;
    if (iLast < 0) return;
    const int g = iGoalOf(m_apoExercises[iLast]);
    // Warm-up and cool-down exercises have no goal area.
    if (g < 1 || g >= PROFILE_NUM_GOAL_AREAS) return;
    int iFirst = iLast;
    while (iFirst > 0 && (!m_apoExercises[iFirst - 1] || iGoalOf(m_apoExercises[iFirst - 1]) == g)) --iFirst;
    while (!m_apoExercises[iFirst]) ++iFirst;
    float fTime = 0.0f, fWeighted = 0.0f;
    const int iEnd = m_iCurExercise < m_iNumExercises ? m_iCurExercise : m_iNumExercises;
    for (int i = iFirst; i < iEnd; ++i) {
        const CExercise* e = m_apoExercises[i];
        if (!e) continue;
        fTime += e->fGetDuration();
        fWeighted += static_cast<float>(e->m_iDifficulty) * e->fGetDuration();
    }
    TOneWorkout& w = m_oProfileWorkoutData;
    const float fGathered = w.m_afSeconds[g];
    // Guards the divisions below: with no time on either side there is nothing to average.
    if (!(fTime + fGathered > 0.0f)) return;
    const float fMean = fTime > 0.0f ? fWeighted / fTime : 0.0f;
    // Means weighted by time, here and for the feel: 60 seconds gathered at feel 2 and 30 seconds
    // answered with 5 give (30 * 5 + 2 * 60) / 90 = 3. The gathered seconds are raised last
    // because both lines use the old value.
    w.m_afDifficulty[g] = (fTime * fMean + w.m_afDifficulty[g] * fGathered) / (fTime + fGathered);
    w.m_afFeel[g] = (fTime * static_cast<float>(iAnswer) + w.m_afFeel[g] * fGathered) / (fTime + fGathered);
    w.m_afSeconds[g] = fGathered + fTime;
}

// ---- Queries -----------------------------------------------------------------------------------

CExercise* CWorkoutMgr::poGetExercise(int iIndex) {
    return iIndex >= 0 && iIndex < m_iNumExercises ? m_apoExercises[iIndex] : nullptr;
}

CExercise* CWorkoutMgr::poGetCurExercise() {
    return m_bResting || m_bFinished ? nullptr : poGetExercise(m_iCurExercise);
}

// During a rest this is the exercise just done, whether the index still stands on it or on the
// slot after it. During an exercise it is the one before, provided that ran into this one without
// a rest.
CExercise* CWorkoutMgr::poGetPrevExercise() {
    if (!m_bResting) {
        CExercise* e = poGetExercise(m_iCurExercise - 1);
        return e && e->fGetRestTime() <= 0.0f ? e : nullptr;
    }
    if (CExercise* e = poGetExercise(m_iCurExercise)) return e;
    return poGetExercise(m_iCurExercise - 1);
}

// The exercise that follows directly, without a rest in between; null if a rest comes first or the
// list ends. poGetNextValidExercise looks past rests instead.
CExercise* CWorkoutMgr::poGetNextExercise() {
    if (m_iCurExercise < 0 || m_iCurExercise >= m_iNumExercises - 1) return nullptr;
    const CExercise* e = m_apoExercises[m_iCurExercise];
    if (!e || e->fGetRestTime() > 0.0f) return nullptr;
    return m_apoExercises[m_iCurExercise + 1];
}

CExercise* CWorkoutMgr::poGetNextValidExercise() {
    for (int i = m_iCurExercise + 1; i < m_iNumExercises; ++i)
        if (i >= 0 && m_apoExercises[i]) return m_apoExercises[i];
    return nullptr;
}

float CWorkoutMgr::fGetCurExerciseDuration() {
    const CExercise* e = poGetCurExercise();
    return e ? e->fGetDuration() : 0.0f;
}

float CWorkoutMgr::fGetCurRestDuration() {
    if (!m_bResting) return 0.0f;
    // Tested first, since a water break can take the place of both an exercise's own rest and a
    // rest slot.
    if (bIsForcedRestWaterBreak(m_iCurExercise)) return WATER_BREAK_SECONDS;
    const CExercise* e = poGetExercise(m_iCurExercise);
    return e ? e->fGetRestTime() : REST_SLOT_SECONDS;
}

bool CWorkoutMgr::bIsForcedRestWaterBreak(int iIndex) {
    for (int i = 0; i < m_iWaterBreakCount && i < MAX_WATER_BREAKS; ++i)
        if (m_iWaterBreakIndexes[i] == iIndex) return true;
    return false;
}

float CWorkoutMgr::fRange(float fValue, float fLow, float fHigh) {
    return fValue < fLow ? fLow : (fValue > fHigh ? fHigh : fValue);
}
