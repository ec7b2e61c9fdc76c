/*
 * Holds the behaviour of a player's record while the program runs: defaults, difficulty estimates,
 * workout and challenge tables, exercise flags, body measures, weekly plan, milestones and saving.
 * Both tables are filled from the front, oldest first, and their counts pass through iUsed before
 * they bound an index. A challenge goes through iGetFirstEmptyPhysChal, which picks and dates the
 * entry, then the caller's filling, then AddPhysChalToProfile, which counts it. Saving and reading
 * pass through a byte image that is checked in both directions before it replaces anything.
 */
#include "workout/profile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/error.h"
#include "platform/console.h"
#include "sound/game/sndmixer.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/loadsave.h"
#include "workout/profile_image.h"

namespace {

constexpr char DEFAULT_PASSWORD[] = "3520";

// Clamp that takes a value that is not a number to the low end.
float fClamp(float f, float fLow, float fHigh) {
    // The negated test is also true for a value that is not a number; a plain f < fLow would be
    // false and let it through.
    if (!(f >= fLow)) return fLow;
    return f > fHigh ? fHigh : f;
}

// A count as an index bound: never below 0 nor above the array.
int iUsed(int iCount, int iMax) { return iCount < 0 ? 0 : (iCount > iMax ? iMax : iCount); }

// The three weekly patterns of a new profile: weekdays (Sunday 0) with a 45-minute workout.
constexpr int DEFAULT_WEEK_DAYS[3][3] = {{2, 4, 6}, {0, 2, 5}, {1, 3, 6}};

// Weekly plans by body class (rows 0 to 3), for the long-term goals 0, 1, 3, 5 and the others.
constexpr int WEEK_PLAN_IN_GOALS[4][7] = {
    {3, 0, 3, 0, 4, 0, 0}, {2, 0, 2, 2, 2, 0, 2}, {2, 2, 1, 1, 1, 2, 0}, {1, 0, 1, 1, 1, 1, 0}};
// Each row starts at Sunday and holds quarter hours, so 3 is 45 minutes. Every row needs at least
// one workout day, or the turning in GenerateWorkoutDays finds none.
constexpr int WEEK_PLAN_OTHER_GOALS[4][7] = {
    {3, 0, 3, 0, 3, 0, 0}, {3, 0, 3, 0, 3, 0, 0}, {2, 0, 2, 0, 2, 0, 0}, {1, 0, 1, 0, 2, 0, 0}};

// Moves a milestone m that the total passed: small steps below the first threshold, large ones
// above it.
void CheckMilestone(float fTotal, float& fMilestone, float fThreshold, float fSmallStep, float fLargeStep,
                    bool& bAny, bool& bSmall) {
    // With a total of 620, a milestone of 250 and a small step of 250, the gap of 370 is enough
    // and the milestone becomes 250 x 2 = 500. It lands on a multiple of the step, so the
    // remaining 120 counts toward 750, and several steps passed at once give one report.
    if (fMilestone < fThreshold && fTotal - fMilestone >= fSmallStep) {
        bAny = bSmall = true;
        fMilestone = fSmallStep * std::trunc(fTotal / fSmallStep);
    } else if (fMilestone >= fThreshold && fTotal - fMilestone >= fLargeStep) {
        bAny = true;
        fMilestone = fLargeStep * std::trunc(fTotal / fLargeStep);
    }
}

}  // namespace

// A result of -1 marks a part without a value, which GetCurrentDifficulties skips in favour of an
// older entry. The dance and yoga result starts at 1 instead, so a counted entry left at its
// default gives difficulty 1 there.
void TOnePhysChal::SetToDefaults() {
    std::memset(this, 0, sizeof *this);
    m_iFirstReading = 78;
    m_iSecondReading = 120;
    m_iWeight = 150;
    for (int& iValue : m_aiValues) iValue = -1;
    m_iUpperBodyResult = -1;
    m_iLowerBodyResult = -1;
    m_iCoreResult = -1;
    m_iDanceYogaResult = 1;
    m_fResult = 0.0f;
}

// The credit fields and the visitor flag get their first values here because SetToDefaults leaves
// them alone. Through SetToDefaults, constructing a profile also sets the mixer's user volumes.
CProfile::CProfile()
    : m_eTodayWhim(WHIM_CARDIO),
      m_iCreditType(0),
      m_iCreditLength(0),
      m_iCreditDaysAgo(0),
      m_iWorkoutLength(1),
      m_iMusicTrack(0),
      m_iVisitorDifficulty(3),
      m_iSpecialChallenge(0),
      m_bVisitor(0),
      m_bLoadedFromSave(0),
      m_iPendingWeight(0) {
    SetToDefaults();
}

void CProfile::SetToDefaults() {
    TPlayerProfile& oRecord = *this;
    // The reference to the base limits the clearing to the saved record; the size of the whole
    // object would wipe the credit fields and the visitor flag too.
    std::memset(static_cast<void*>(&oRecord), 0, sizeof oRecord);
    m_fHeight = 63.0f;
    m_fTargetWeight = 140.0f;
    m_iBirthYear = 1978;
    m_iLongTermGoal = 1;
    // One of the three patterns is drawn at random, and each of its days gets 3 quarter hours.
    for (int iDay : DEFAULT_WEEK_DAYS[std::rand() % 3]) m_aiWeekPlan[iDay] = 3;
    for (TOnePhysChal& oEntry : m_aoPhysChal) oEntry.SetToDefaults();
    m_iMusicVolume = m_iVoiceVolume = m_iEffectsVolume = PROFILE_MAX_VOLUME;
    // The size includes the terminating zero, without which CheckProfile refuses the record.
    std::memcpy(m_szPassword, DEFAULT_PASSWORD, sizeof DEFAULT_PASSWORD);
    const int eLanguage = RVL_Messages::eGetLanguage();
    m_iMetricalSystem = (eLanguage == 1 || eLanguage == 7) ? 1 : 0;

    m_eTodayWhim = WHIM_CARDIO;
    m_iWorkoutLength = 1;
    m_iMusicTrack = 0;
    m_iVisitorDifficulty = 3;
    m_iSpecialChallenge = 0;
    m_bLoadedFromSave = 0;
    m_iPendingWeight = 0;
    UpdateSoundLevels();
}

// Each category first gets a base value from the activity level, a constant or the challenges. The
// latest stored workout that trained its goal area then replaces that value, so challenge results
// count only where no such workout exists. The caller provides room for PROFILE_NUM_CATEGORIES
// floats; a visitor gets the chosen difficulty in all of them.
void CProfile::GetCurrentDifficulties(float* pfOut) {
    if (bIsVisitor()) {
        for (int c = 0; c < PROFILE_NUM_CATEGORIES; ++c) pfOut[c] = static_cast<float>(m_iVisitorDifficulty);
        return;
    }
    const int iNumPhysChal = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    const int iNumWorkouts = iUsed(m_iNumWorkouts, PROFILE_MAX_HISTORY);
    for (int c = 0; c < PROFILE_NUM_CATEGORIES; ++c) {
        float f;
        if (c == EXCAT_CARDIO || c == EXCAT_COMPOUND) {
            f = 1.0f + static_cast<float>(m_iActivityLevel);
        } else if (c == EXCAT_WARMUP || c == EXCAT_COOLDOWN) {
            f = 1.0f;
        } else {
            // The latest challenge result of the category, scaled onto 1 to 5.
            f = 1.5f;
            // The scan runs from the newest entry back and stops at the first usable result;
            // without one the category stays at 1.5. A lower-body result of 24 gives 1 + 24 / 12 =
            // 3, and an upper-body result of 9 gives 1 + 36 / 9 = 5.
            for (int i = iNumPhysChal - 1; i >= 0; --i) {
                const TOnePhysChal& e = m_aoPhysChal[i];
                int x;
                if (c == EXCAT_LOWER_BODY)
                    x = e.m_iLowerBodyResult;
                else if (c == EXCAT_CORE)
                    x = e.m_iCoreResult;
                else if (c == EXCAT_DANCE || c == EXCAT_YOGA)
                    x = e.m_iDanceYogaResult;
                else
                    x = e.m_iUpperBodyResult;  // chest, back, shoulders, biceps, triceps
                if (x < 0) continue;
                const float fx = static_cast<float>(x);
                if (c == EXCAT_LOWER_BODY)
                    f = 1.0f + fx / 12.0f;
                else if (c == EXCAT_CORE)
                    f = 1.0f + fx / 15.0f;
                else if (c == EXCAT_DANCE || c == EXCAT_YOGA)
                    f = fx;
                else
                    f = 1.0f + 4.0f * fx / 9.0f;
                break;
            }
        }
        f = fClamp(f, 1.0f, 5.0f);
        // The latest workout that worked the category's goal area moves it by how it felt.
        const int g = eAICategoryToGoal(static_cast<eExAICategory>(c));
        if (g >= 1 && g < PROFILE_NUM_GOAL_AREAS) {
            for (int i = iNumWorkouts - 1; i >= 0; --i) {
                const TOneWorkout& w = m_aoHistory[i];
                // An area with a difficulty of about zero was not worked. Credited outside
                // activities are stored with zeros here, so they never change a difficulty.
                if (!(w.m_afDifficulty[g] > 0.001f)) continue;
                const float fFeel = w.m_afFeel[g];
                // The two lines meet at a feel of 1, where both give +0.1; a feel of 0 gives +0.4
                // and a feel of 2 gives -0.3. A workout at difficulty 3 with a feel of 0.5 leads
                // to 3 + 0.25 = 3.25. The clamp on the next line holds feels outside 0 to 2 to the
                // same limits.
                const float fAdjust = fFeel < 1.0f ? 0.1f + 0.3f * (1.0f - fFeel) : -0.3f + 0.4f * (2.0f - fFeel);
                f = fClamp(w.m_afDifficulty[g] + fClamp(fAdjust, -0.3f, 0.4f), 1.0f, 5.0f);
                break;
            }
        }
        pfOut[c] = f;
    }
}

// The newest record stays last, which the backward scan in GetCurrentDifficulties relies on. The
// argument must not be a record of the table itself, since the shift at a full table would change
// it before it is copied.
void CProfile::AppendHistory(const TOneWorkout& oRecord) {
    int n = iUsed(m_iNumWorkouts, PROFILE_MAX_HISTORY);
    if (n == PROFILE_MAX_HISTORY) {
        std::memmove(&m_aoHistory[0], &m_aoHistory[1], sizeof m_aoHistory[0] * (PROFILE_MAX_HISTORY - 1));
        n = PROFILE_MAX_HISTORY - 1;
    }
    m_aoHistory[n] = oRecord;
    m_iNumWorkouts = n + 1;
    // This total also counts the records dropped from the table, so it can exceed m_iNumWorkouts;
    // the choice of the challenge entry depends on it.
    ++m_iTotalWorkouts;
}

// The date is written into the caller's record as well as the stored copy. A credited activity
// keeps the date it came with.
void CProfile::AddHistoryToProfile(TOneWorkout* poRecord) {
    if (!poRecord->m_bOutsideActivity) GetDateAndTime(&poRecord->m_oDate);
    AppendHistory(*poRecord);
}

void CProfile::AddOutsideWorkoutToProfile() {
    TOneWorkout oRecord;
    std::memset(&oRecord, 0, sizeof oRecord);
    // Today moved back by the credit's days; the time of day and the weekday field stay today's.
    GetDateAndTime(&oRecord.m_oDate);
    TDatetime& d = oRecord.m_oDate;
    // Going through the day number carries the subtraction over month and year ends: 2 March less
    // 3 days is 27 February in a common year.
    const int iDay = iGetJulianDayOfDate(d.m_usYear, d.m_usMonth, d.m_usDay) - m_iCreditDaysAgo;
    int iYear, iMonth, iMonthDay;
    GetDateOfJulianDay(iDay, &iYear, &iMonth, &iMonthDay);
    d.m_usYear = static_cast<unsigned short>(iYear);
    d.m_usMonth = static_cast<unsigned short>(iMonth);
    d.m_usDay = static_cast<unsigned short>(iMonthDay);
    oRecord.m_bOutsideActivity = 1;
    // The credit's length is in quarter hours and the record's in minutes, so 3 becomes 45.
    oRecord.m_iLength = m_iCreditLength * 15;
    oRecord.m_iActivityType = m_iCreditType;
    AppendHistory(oRecord);
}

void CProfile::DropOldestPhysChalWhenFull() {
    m_iNumPhysChal = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    if (m_iNumPhysChal < PROFILE_MAX_PHYSCHAL) return;
    // Entry 899 keeps its content after the move, so the freed entry starts as a copy of the
    // latest challenge.
    std::memmove(&m_aoPhysChal[0], &m_aoPhysChal[1], sizeof m_aoPhysChal[0] * (PROFILE_MAX_PHYSCHAL - 1));
    m_iNumPhysChal = PROFILE_MAX_PHYSCHAL - 1;
}

// A second call before the entry is counted drops nothing more, because the count is then already
// below the table size.
int CProfile::iGetFirstEmptyPhysChal() {
    // The index is taken after the drop, so a full table gives entry 899, never one past it.
    DropOldestPhysChalWhenFull();
    const int i = m_iTotalWorkouts > 1 ? m_iNumPhysChal : 0;
    GetDateAndTime(&m_aoPhysChal[i].m_oDate);
    // The weight set at a full table, kept apart until this entry.
    if (m_iPendingWeight > 0) m_aoPhysChal[i].m_iWeight = m_iPendingWeight;
    m_iPendingWeight = 0;
    return i;
}

// This repeats the index rule of iGetFirstEmptyPhysChal without its effects, so a change to one
// must be made in the other.
int CProfile::iPeekFirstEmptyPhysChal() const {
    // With a full table the drop would move every entry down one: entry 899 stays, entry 0 would
    // hold what entry 1 holds now.
    const int n = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    if (n == PROFILE_MAX_PHYSCHAL) return m_iTotalWorkouts > 1 ? PROFILE_MAX_PHYSCHAL - 1 : 1;
    return m_iTotalWorkouts > 1 ? n : 0;
}

// With 5 entries in use and several workouts recorded, the next entry is 5, which is free and
// holds the weight. With one entry in use and one workout recorded, the next entry is the recorded
// 0, so entry 1 holds it instead.
int CProfile::iCurrentWeightEntry() const {
    const int i = iPeekFirstEmptyPhysChal(), n = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    if (i >= n) return i;
    return n < PROFILE_MAX_PHYSCHAL ? n : -1;
}

int CProfile::iGetCurrentWeight() const {
    const int i = iCurrentWeightEntry();
    if (i >= 0) return m_aoPhysChal[i].m_iWeight;
    return m_iPendingWeight > 0 ? m_iPendingWeight : m_aoPhysChal[iPeekFirstEmptyPhysChal()].m_iWeight;
}

// At a full table a weight of 0 or less reads as none pending, and iGetCurrentWeight falls back to
// the recorded weight.
void CProfile::SetCurrentWeight(int iPounds) {
    const int i = iCurrentWeightEntry();
    if (i >= 0)
        m_aoPhysChal[i].m_iWeight = iPounds;
    else
        m_iPendingWeight = iPounds;
}

// The argument is ignored because the caller has already filled the entry in place; what gets
// counted is the entry at the current count.
void CProfile::AddPhysChalToProfile(TOnePhysChal*) {
    const int n = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    ++m_iTotalPhysChal;
    if (n == PROFILE_MAX_PHYSCHAL) return;  // the count never passes the table
    m_iNumPhysChal = n + 1;
    // The copies carry the latest weight into the first free entry, where iGetCurrentWeight looks
    // for it.
    for (int i = n + 1; i < PROFILE_MAX_PHYSCHAL; ++i) m_aoPhysChal[i] = m_aoPhysChal[n];
}

TOnePhysChal* CProfile::poGetMostRecentFitnessEval() {
    const int n = iUsed(m_iNumPhysChal, PROFILE_MAX_PHYSCHAL);
    return &m_aoPhysChal[n > 0 ? n - 1 : 0];
}

int CProfile::iExerciseIndex(const CExercise* poExercise) {
    // Addresses compared as numbers: the record may lie outside the database's table.
    const uintptr_t uiRecord = reinterpret_cast<uintptr_t>(poExercise);
    const uintptr_t uiTable = reinterpret_cast<uintptr_t>(CExerciseDB::m_poExercises);
    // The remainder test refuses an address that falls inside a record instead of at its start.
    if (!poExercise || !uiTable || uiRecord < uiTable || (uiRecord - uiTable) % sizeof(CExercise) != 0) return -1;
    const uintptr_t uiIndex = (uiRecord - uiTable) / sizeof(CExercise);
    // The smaller of the database's count and the flag arrays' size is the limit, so an index is
    // valid for both.
    const int iTables = CExerciseDB::m_iNumExercises < PROFILE_MAX_EXERCISES ? CExerciseDB::m_iNumExercises
                                                                             : PROFILE_MAX_EXERCISES;
    return uiIndex < static_cast<uintptr_t>(iTables < 0 ? 0 : iTables) ? static_cast<int>(uiIndex) : -1;
}

void CProfile::CopyExerciseHistory(unsigned char* pucOut) {
    std::memcpy(pucOut, m_aucExerciseFlags, sizeof m_aucExerciseFlags);
}

// Bit 0 of the flag byte says the exercise was performed and the bits above it hold the help
// count: 3 means performed with a help count of 1. An exercise without an index counts as 0.
int CProfile::iGetExerciseHelpCount(CExercise* poExercise) {
    const int i = iExerciseIndex(poExercise);
    return i < 0 ? 0 : m_aucExerciseFlags[i] >> 1;
}

void CProfile::ChangeExerciseHelpStatus(CExercise* poExercise, bool bUp) {
    const int i = iExerciseIndex(poExercise);
    if (i < 0) return;
    int iHelp = (m_aucExerciseFlags[i] >> 1) + (bUp ? 1 : -1);
    // The help count stays at 0 or 1, and the performed bit is kept: lowering a flag byte of 3
    // gives 1, raising it again gives 3.
    iHelp = iHelp < 0 ? 0 : (iHelp > 1 ? 1 : iHelp);
    m_aucExerciseFlags[i] = static_cast<unsigned char>((m_aucExerciseFlags[i] & 1) | iHelp << 1);
}

void CProfile::MarkExerciseAsPerformed(CExercise* poExercise) {
    const int i = iExerciseIndex(poExercise);
    if (i >= 0) m_aucExerciseFlags[i] |= 1;
}

bool CProfile::bIsExcludedExercise(CExercise* poExercise) {
    const int i = iExerciseIndex(poExercise);
    return i >= 0 && m_abExcludedExercises[i] != 0;
}

int CProfile::iGetIdealBodyWeight() {
    // The clamp keeps the conversion to int defined for a wild height. At 63 inches d is 3, which
    // gives 106 + 18 = 124 or 100 + 15 = 115 pounds; below 60 inches d turns negative and lowers
    // the result.
    const float fHeight = fClamp(m_fHeight, 0.0f, 1000.0f);
    const int d = static_cast<int>(fHeight - 60.0f);
    return m_iGender ? 106 + 6 * d : 100 + 5 * d;
}

float CProfile::fGetBMI() {
    const float fMetres = 0.0254f * m_fHeight;
    return static_cast<float>(poGetMostRecentFitnessEval()->m_iWeight) / 2.2f / (fMetres * fMetres);
}

int CProfile::iGetBMIGroup() {
    const float fBMI = fGetBMI();
    if (fBMI < 25.0f) return 0;
    return fBMI < 30.0f ? 1 : 2;
}

// The time of day plays no part in the match. The pointer leads into the table, so a later append
// at a full table puts another record under it.
TOneWorkout* CProfile::GetWorkoutHistory(int iJulianDay) {
    const int n = iUsed(m_iNumWorkouts, PROFILE_MAX_HISTORY);
    for (int i = 0; i < n; ++i) {
        const TDatetime& d = m_aoHistory[i].m_oDate;
        if (iGetJulianDayOfDate(d.m_usYear, d.m_usMonth, d.m_usDay) == iJulianDay) return &m_aoHistory[i];
    }
    return nullptr;
}

void CProfile::GenerateWorkoutDays(int iDays, int iStartJulianDay) {
    int iStart = iStartJulianDay;
    int iYear, iMonth, iMonthDay;
    if (iStart == -1) {
        TDatetime oToday;
        GetDateAndTime(&oToday);
        iStart = iGetJulianDayOfDate(oToday.m_usYear, oToday.m_usMonth, oToday.m_usDay);
    }
    GetDateOfJulianDay(iStart, &iYear, &iMonth, &iMonthDay);
    // Julian day numbers divisible by 7 are Mondays, so adding 1 makes Sunday 0. Day 2451545, 1
    // January 2000, gives 6, a Saturday.
    const int w = (iStart + 1) % 7;

    const float fBMI = fGetBMI();
    // The body-mass index selects the plan row, and an activity level of 0 moves it one row
    // further, up to the last. An index of 26.6 gives row 1, or row 2 for an inactive player.
    int k = fBMI > 35.0f ? 3 : (fBMI > 31.0f ? 2 : (fBMI > 25.0f ? 1 : 0));
    if (k < 3 && m_iActivityLevel == 0) ++k;
    const int g = m_iLongTermGoal;
    const bool bInGoals = g == 0 || g == 1 || g == 3 || g == 5;
    std::memcpy(m_aiWeekPlan, bInGoals ? WEEK_PLAN_IN_GOALS[k] : WEEK_PLAN_OTHER_GOALS[k], sizeof m_aiWeekPlan);
    // Every plan has workout days, so at most six turns bring one onto the start's weekday.
    for (int iTurn = 0; iTurn < 7 && m_aiWeekPlan[w] == 0; ++iTurn) {
        // Turning the week keeps the spacing of the workout days. For a Saturday start, {3, 0, 3,
        // 0, 4, 0, 0} needs two turns and becomes {0, 0, 3, 0, 3, 0, 4}.
        const int iSaturday = m_aiWeekPlan[6];
        std::memmove(&m_aiWeekPlan[1], &m_aiWeekPlan[0], sizeof m_aiWeekPlan[0] * 6);
        m_aiWeekPlan[0] = iSaturday;
    }

    m_oCalendar.ClearWorkoutRange(iStart, iStart + iDays);
    m_oCalendar.SortByDate();
    int iFocus = WHIM_CARDIO;
    auto plan = [&](int iDay, int iWeekday) {
        const int iLength = m_aiWeekPlan[iWeekday];
        // Rest days return before the focus advances, so the focuses rotate over workout days
        // only. The days must therefore be planned in date order.
        if (iLength <= 0) return;
        m_oCalendar.AddWorkout(iDay, static_cast<unsigned int>(iLength), false);
        m_oCalendar.SetWorkoutWhim(iDay, static_cast<eWhim>(iFocus));
        iFocus = iFocus == WHIM_LOWER_BODY ? WHIM_CARDIO : iFocus + 1;
    };
    // The rest of the start's week, then the following days from its next Sunday on.
    for (int iWeekday = w; iWeekday < 7; ++iWeekday) plan(iStart + iWeekday - w, iWeekday);
    const int iSunday = iStart + 7 - w;
    // The subtracted part is the days of the month before the start plus those the first loop
    // planned. For a Wednesday the 10th and 30 days it is 3 + 10 = 13, leaving 17 days, the 14th
    // to the 30th. A result of 0 or less plans nothing more.
    const int iMore = iDays - (6 - w + iMonthDay);
    for (int i = 0; i < iMore; ++i) plan(iSunday + i, i % 7);
    m_oCalendar.SortByDate();
}

// The totals are summed afresh from the stored records, while the milestones persist in the
// record. A repeated call without new workouts therefore reports nothing.
bool CProfile::bUpdateAndCheckMilestones(bool& bAny1, bool& bAny2, bool& bSmall1, bool& bSmall2) {
    bAny1 = bAny2 = bSmall1 = bSmall2 = false;
    float fTotal1 = 0.0f, fTotal2 = 0.0f;
    const int n = iUsed(m_iNumWorkouts, PROFILE_MAX_HISTORY);
    for (int i = 0; i < n; ++i) {
        if (m_aoHistory[i].m_bOutsideActivity) continue;
        fTotal1 += m_aoHistory[i].m_fMetersRun;
        fTotal2 += m_aoHistory[i].m_fWeightLifted;
    }
    // In this branch the milestones go 250, 500, 750, 1000 and then 2000, 3000 and so on. The
    // second total's go in tens up to 50, then 75, 100 and on.
    if (m_iMetricalSystem == 0)
        CheckMilestone(fTotal1, m_fFirstMilestone, 1000.0f, 250.0f, 1000.0f, bAny1, bSmall1);
    else
        CheckMilestone(fTotal1, m_fFirstMilestone, 1750.0f, 250.0f, 1760.0f, bAny1, bSmall1);
    CheckMilestone(fTotal2, m_fSecondMilestone, 50.0f, 10.0f, 25.0f, bAny2, bSmall2);
    return bAny1 || bAny2;
}

// A setting of 7 becomes 0.7 on each mixer line it drives. A changed volume field reaches the
// mixer only through this call, which SetToDefaults makes and bReadProfile does not.
void CProfile::UpdateSoundLevels() {
    const float fMusic = static_cast<float>(m_iMusicVolume) / 10.0f;
    const float fVoice = static_cast<float>(m_iVoiceVolume) / 10.0f;
    const float fEffects = static_cast<float>(m_iEffectsVolume) / 10.0f;
    CSndMixer::SetUserVol(static_cast<TSndLine>(7), fMusic);
    CSndMixer::SetUserVol(static_cast<TSndLine>(8), fMusic);
    CSndMixer::SetUserVol(static_cast<TSndLine>(1), fVoice);
    CSndMixer::SetUserVol(static_cast<TSndLine>(2), fVoice);
    CSndMixer::SetUserVol(static_cast<TSndLine>(5), fEffects);
    CSndMixer::SetUserVol(static_cast<TSndLine>(6), fEffects);
    CSndMixer::SetUserVol(static_cast<TSndLine>(3), fEffects);
    CSndMixer::SetUserVol(static_cast<TSndLine>(4), fEffects);
}

// The image is read back by the reader of bReadProfile before it is written: a record that
// reader would refuse is never saved, and the profile saved before stays.
bool CProfile::bWriteProfile() {
    if (bIsVisitor() || !g_pLoadSave) return false;
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
    WriteProfileImage(*this, image.data());
    std::unique_ptr<TPlayerProfile> poCheck(new TPlayerProfile);
    std::string reason;
    if (!bReadProfileImage(image.data(), image.size(), poCheck.get(), &reason)) {
        ERR_Notice("The profile %s is not saved: %s; the profile saved before stays", m_szName, reason.c_str());
        return false;
    }
    return g_pLoadSave->bSaveGameProfile(this, image.data(), PROFILE_IMAGE_SIZE);
}

bool CProfile::bReadProfile(const char* szName) {
    if (!g_pLoadSave) return false;
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
    if (!g_pLoadSave->bReadGameProfile(szName, image.data(), PROFILE_IMAGE_SIZE)) return false;
    std::string reason;
    // The reader receives only the saved part of the profile and writes it after all checks
    // passed, so a refused image leaves the current player intact.
    if (!bReadProfileImage(image.data(), image.size(), this, &reason)) {
        ERR_Notice("The saved profile %s cannot be used: %s", szName, reason.c_str());
        return false;
    }
    m_bLoadedFromSave = 1;
    // A weight still pending from the previous record must not enter the next challenge of the one
    // just read.
    m_iPendingWeight = 0;
    return true;
}

bool CProfile::bDeleteProfile(const char* szName) { return g_pLoadSave && g_pLoadSave->bDeleteGameProfile(szName); }

int CProfile::iGetListOfProfiles(std::vector<std::string>& names) {
    if (!g_pLoadSave) {
        names.clear();
        return 0;
    }
    return g_pLoadSave->GetListOfProfiles(names);
}
