/*
 * Converts a player record to and from a fixed-size big-endian byte image and refuses images with
 * values the program could not use. A single set of Visit templates walks the fields in order;
 * given an ImageWriter it stores them, given an ImageReader it loads them, so both directions
 * share one layout. Reading fills a scratch record, CheckProfile examines it, and only a record
 * without a fault is copied to the caller. The order and width of the visited fields are the save
 * format, so changing either makes existing saves unreadable.
 */
#include "workout/profile_image.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/error.h"

namespace {

// Sequential big-endian writer over the image.
class ImageWriter {
public:
    // The position moves with each write and is never checked against the buffer's end, so the
    // buffer must hold PROFILE_IMAGE_SIZE bytes.
    explicit ImageWriter(unsigned char* pucImage) : m_puc(pucImage) {}
    void U8(unsigned char v) { m_puc[m_pos++] = v; }
    // Shifting puts the high byte first whatever the machine's own byte order: 0x1234 is stored as
    // 0x12, 0x34.
    void U16(unsigned short v) {
        U8(static_cast<unsigned char>(v >> 8));
        U8(static_cast<unsigned char>(v));
    }
    void U32(unsigned int v) {
        U16(static_cast<unsigned short>(v >> 16));
        U16(static_cast<unsigned short>(v));
    }
    void I32(int v) { U32(static_cast<unsigned int>(v)); }
    void F32(float v) {
        unsigned int bits;
        // Copying the bits keeps the number exact and avoids a numeric conversion to an integer.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const unsigned char* puc, size_t n) {
        std::memcpy(m_puc + m_pos, puc, n);
        m_pos += n;
    }
    // All n bytes are stored, including those after the terminator, so a text field has the same
    // width for a short and a long text.
    void Chars(const char* sz, size_t n) { Bytes(reinterpret_cast<const unsigned char*>(sz), n); }
    size_t Pos() const { return m_pos; }

private:
    unsigned char* m_puc;
    size_t m_pos = 0;
};

// Sequential big-endian reader over an image whose size was checked.
class ImageReader {
public:
    // The methods mirror the writer's names but take references, so the same call in a Visit
    // template passes a value when writing and fills the field when reading.
    explicit ImageReader(const unsigned char* pucImage) : m_puc(pucImage) {}
    void U8(unsigned char& v) { v = m_puc[m_pos++]; }
    void U16(unsigned short& v) {
        v = static_cast<unsigned short>(m_puc[m_pos] << 8 | m_puc[m_pos + 1]);
        m_pos += 2;
    }
    void U32(unsigned int& v) {
        // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        v = static_cast<unsigned int>(m_puc[m_pos]) << 24 | static_cast<unsigned int>(m_puc[m_pos + 1]) << 16 |
            static_cast<unsigned int>(m_puc[m_pos + 2]) << 8 | m_puc[m_pos + 3];
        m_pos += 4;
    }
    void I32(int& v) {
        unsigned int u;
        U32(u);
        // The bit pattern is taken over as it is, so four bytes of 0xFF come back as -1.
        v = static_cast<int>(u);
    }
    void F32(float& v) {
        unsigned int bits;
        U32(bits);
        std::memcpy(&v, &bits, 4);
    }
    void Bytes(unsigned char* puc, size_t n) {
        std::memcpy(puc, m_puc + m_pos, n);
        m_pos += n;
    }
    void Chars(char* sz, size_t n) { Bytes(reinterpret_cast<unsigned char*>(sz), n); }
    size_t Pos() const { return m_pos; }

private:
    const unsigned char* m_puc;
    size_t m_pos = 0;
};

// The layout, one description for both directions: A is the writer (over const records) or the
// reader. At() pins a field's offset.
template <class A>
void At(A& a, size_t offset) {
    // The position depends on the visited fields and not on their values, so a mismatch points to
    // a changed field width, array size or order and shows for any profile.
    if (a.Pos() != offset)
        error_expanded(ERR_FILE, __LINE__, "Profile image field at %zu instead of %zu\n", a.Pos(), offset);
}

// The array type is a template parameter so that it binds to the const arrays of the writer as
// well as the reader's. The count n must not exceed the array.
template <class A, class T>
void F32s(A& a, T& af, int n) {
    for (int i = 0; i < n; ++i) a.F32(af[i]);
}

template <class A, class T>
void I32s(A& a, T& ai, int n) {
    for (int i = 0; i < n; ++i) a.I32(ai[i]);
}

// The fields follow the image's order, with hour and weekday ahead of the day. The date takes 14
// bytes, and the callers store the record's pad bytes after it.
template <class A, class D>
void VisitDate(A& a, D& d) {
    a.U16(d.m_usYear);
    a.U16(d.m_usMonth);
    a.U16(d.m_usHour);
    a.U16(d.m_usDayOfWeek);
    a.U16(d.m_usDay);
    a.U16(d.m_usMinute);
    a.U16(d.m_usSecond);
}

// A workout takes 140 bytes: 900 of them fill 126000 bytes, from offset 20808 to 146808. A field
// added here moves everything behind the history.
template <class A, class W>
void VisitWorkout(A& a, W& w) {
    VisitDate(a, w.m_oDate);
    a.Bytes(w.m_aucPad, sizeof w.m_aucPad);
    a.I32(w.m_iLength);
    F32s(a, w.m_afSeconds, PROFILE_NUM_GOAL_AREAS);
    F32s(a, w.m_afFeel, PROFILE_NUM_GOAL_AREAS);
    F32s(a, w.m_afDifficulty, PROFILE_NUM_GOAL_AREAS);
    a.I32(w.m_iLastWorkoutLevel);
    a.I32(w.m_bOutsideActivity);
    a.I32(w.m_iActivityType);
    a.F32(w.m_fPerformance);
    a.F32(w.m_fCalories);
    a.F32(w.m_fMetersRun);
    a.F32(w.m_fWeightLifted);
    F32s(a, w.m_afAreaPerformance, PROFILE_NUM_BODY_AREAS);
}

// A challenge takes 80 bytes, so 900 of them fill 72000 bytes, from offset 146816 to 218816. The
// unused fields are carried along to keep that size.
template <class A, class P>
void VisitPhysChal(A& a, P& p) {
    VisitDate(a, p.m_oDate);
    a.Bytes(p.m_aucPad, sizeof p.m_aucPad);
    a.I32(p.m_iFirstReading);
    a.I32(p.m_iSecondReading);
    a.I32(p.m_iWeight);
    a.I32(p.m_iUnused28);
    I32s(a, p.m_aiValues, TOnePhysChal::NUM_VALUES);
    I32s(a, p.m_aiUnused52, 2);
    a.I32(p.m_iUpperBodyResult);
    a.I32(p.m_iLowerBodyResult);
    a.I32(p.m_iCoreResult);
    a.I32(p.m_iDanceYogaResult);
    a.F32(p.m_fResult);
}

template <class A, class C>
void VisitCalendar(A& a, C& c) {
    // Every entry is visited, in use or not, so the calendar's share of the image does not depend
    // on the number of workouts planned.
    for (auto& e : c.m_aoWorkouts) {
        a.I32(e.iDate);
        a.U8(e.ucDuration);
        a.Bytes(e.aucUnused1, sizeof e.aucUnused1);
        a.I32(e.eWorkoutWhim);
        a.Bytes(e.abSpecialWO, sizeof e.abSpecialWO);
        a.Bytes(e.aucUnused2, sizeof e.aucUnused2);
    }
    a.U32(c.m_uiIndex);
    a.U32(c.m_uiNumValid);
}

// Unused and pad bytes are visited like real fields, so reading and saving a profile preserves
// them. The At calls between the groups catch a shift close to the field that caused it.
template <class A, class P>
void VisitProfile(A& a, P& p) {
    At(a, 0);
    a.Chars(p.m_szName, sizeof p.m_szName);
    At(a, 100);
    a.I32(p.m_iGender);
    a.F32(p.m_fHeight);
    a.F32(p.m_fTargetWeight);
    a.Bytes(p.m_aucUnused112, sizeof p.m_aucUnused112);
    At(a, 116);
    a.I32(p.m_iBirthYear);
    a.I32(p.m_iBirthMonth);
    a.I32(p.m_iBirthDay);
    a.I32(p.m_iActivityLevel);
    a.I32(p.m_iWeightLossGoal);
    At(a, 136);
    a.I32(p.m_iLongTermGoal);
    a.Bytes(p.m_aucUnused140, sizeof p.m_aucUnused140);
    At(a, 144);
    I32s(a, p.m_aiWeekPlan, 7);
    At(a, PROFILE_IMAGE_CALENDAR);
    VisitCalendar(a, p.m_oCalendar);
    At(a, 20660);
    a.U8(p.m_bWorkoutDaysGenerated);
    a.Bytes(p.m_aucPad20661, sizeof p.m_aucPad20661);
    a.I32(p.m_iPlanDay);
    a.Bytes(p.m_aucUnused20668, sizeof p.m_aucUnused20668);
    At(a, 20760);
    a.I32(p.m_iStartFeelAnswer);
    a.Bytes(p.m_aucUnused20764, sizeof p.m_aucUnused20764);
    At(a, 20808);
    // The whole table is stored whatever the count says, since the fields behind it have fixed
    // offsets.
    for (auto& w : p.m_aoHistory) VisitWorkout(a, w);
    At(a, 146808);
    a.I32(p.m_iNumWorkouts);
    a.I32(p.m_iTotalWorkouts);
    At(a, 146816);
    for (auto& c : p.m_aoPhysChal) VisitPhysChal(a, c);
    At(a, 218816);
    a.I32(p.m_iNumPhysChal);
    a.I32(p.m_iTotalPhysChal);
    At(a, 218824);
    a.Bytes(p.m_aucExerciseFlags, sizeof p.m_aucExerciseFlags);
    At(a, 219374);
    a.Bytes(p.m_abExcludedExercises, sizeof p.m_abExcludedExercises);
    At(a, 219924);
    a.U8(p.m_bHeartMonitor);
    a.U8(p.m_bStabilityBall);
    a.U8(p.m_bStep);
    a.U8(p.m_bHandWeights);
    a.Bytes(p.m_aucUnused219928, sizeof p.m_aucUnused219928);
    At(a, 219936);
    a.I32(p.m_iMusicVolume);
    a.I32(p.m_iVoiceVolume);
    a.I32(p.m_iEffectsVolume);
    At(a, 219948);
    a.Chars(p.m_szPassword, sizeof p.m_szPassword);
    a.U8(p.m_bHasPassword);
    a.Bytes(p.m_aucPad219957, sizeof p.m_aucPad219957);
    At(a, 219960);
    a.I32(p.m_iMetricalSystem);
    a.Bytes(p.m_aucReserved219964, sizeof p.m_aucReserved219964);
    At(a, 219976);
    F32s(a, p.m_afBodyMorphs, 11);
    At(a, 220020);
    I32s(a, p.m_aiWorkoutsPerFocus, WHIM_COUNT);
    At(a, 220048);
    // The second milestone comes before the first in the image. Swapping these two lines would
    // exchange the values of existing saves, and At would not notice because both are four bytes
    // wide.
    a.F32(p.m_fSecondMilestone);
    a.F32(p.m_fFirstMilestone);
    a.I32(p.m_iLongTermGoalPart);
    a.I32(p.m_iLongTermGoalProgram);
    // The last check confirms that the walk ends exactly at the image's size, so no byte is left
    // over or written past it.
    At(a, PROFILE_IMAGE_SIZE);
}

// What the game can use of the values that it later takes as an index, a count, a divisor or a
// date. Dates are those of years 1900 to 2100 (Julian days for the plan and the calendar).
constexpr int kMinYear = 1900;
constexpr int kMaxYear = 2100;
constexpr int kMaxQuarterHours = 16;        // the longest workout
constexpr long long kMaxCount = 10000000;   // totals that only grow, one a workout
constexpr int kMaxWorkoutMinutes = 10000;
constexpr float kMaxMeasure = 1000.0f;      // inches, pounds

// The first fault of a decoded record, or an empty text.
std::string CheckProfile(const TPlayerProfile& p) {
    // The lambdas below share this buffer: each returns true on a fault after writing its text
    // here. The chains of || stop at the first true, so the buffer still holds that first fault
    // when it is returned.
    char sz[160];
    // The wide type keeps unsigned counts from turning negative: a calendar count of 0xFFFFFFFF is
    // compared as 4294967295 and refused.
    auto range = [&](const char* szField, long long v, long long lo, long long hi) {
        if (v >= lo && v <= hi) return false;
        std::snprintf(sz, sizeof sz, "%s is %lld (%lld to %lld)", szField, v, lo, hi);
        return true;
    };
    auto real = [&](const char* szField, float v, float lo, float hi) {
        // The finite test comes on top of the bounds, and an upper bound of FLT_MAX means any
        // finite value from the lower bound up.
        if (std::isfinite(v) && v >= lo && v <= hi) return false;
        std::snprintf(sz, sizeof sz, "%s is %g (%g to %g)", szField, static_cast<double>(v), static_cast<double>(lo),
                      static_cast<double>(hi));
        return true;
    };
    auto finite = [&](const char* szField, const float* pf, int n) {
        for (int i = 0; i < n; ++i) {
            if (std::isfinite(pf[i])) continue;
            std::snprintf(sz, sizeof sz, "%s %d is %g (a finite number)", szField, i, static_cast<double>(pf[i]));
            return true;
        }
        return false;
    };
    auto date = [&](const char* szWhat, int i, const TDatetime& d) {
        // Only the ranges of year, month and day are tested, not the length of the month; the time
        // and weekday fields are not looked at.
        if (d.m_usYear >= kMinYear && d.m_usYear <= kMaxYear && d.m_usMonth >= 1 && d.m_usMonth <= 12 &&
            d.m_usDay >= 1 && d.m_usDay <= 31)
            return false;
        std::snprintf(sz, sizeof sz, "the date of %s %d is %d-%d-%d (years %d to %d)", szWhat, i, d.m_usYear,
                      d.m_usMonth, d.m_usDay, kMinYear, kMaxYear);
        return true;
    };
    // The year limits are turned into Julian days once, because the plan day and the calendar
    // entries are stored as day numbers.
    const int iFirstDay = iGetJulianDayOfDate(kMinYear, 1, 1);
    const int iLastDay = iGetJulianDayOfDate(kMaxYear, 12, 31);
    auto day = [&](const char* szField, int v) {
        // Day 0 stands for no day set and passes; other values must lie within the year limits.
        if (v == 0 || (v >= iFirstDay && v <= iLastDay)) return false;
        std::snprintf(sz, sizeof sz, "%s is day %d (0, or %d to %d)", szField, v, iFirstDay, iLastDay);
        return true;
    };
    // Both texts are later used as C strings, which would be read past their arrays without a
    // terminator. The reason names the field but does not quote its content.
    if (!std::memchr(p.m_szName, 0, sizeof p.m_szName)) return "the name is not terminated";
    if (!std::memchr(p.m_szPassword, 0, sizeof p.m_szPassword)) return "the password is not terminated";
    const CCalendar& c = p.m_oCalendar;
    // The counts must be checked before the loops further down, which use them to index the
    // history, challenge and calendar tables.
    if (range("the history count", p.m_iNumWorkouts, 0, PROFILE_MAX_HISTORY) ||
        range("the challenge count", p.m_iNumPhysChal, 0, PROFILE_MAX_PHYSCHAL) ||
        range("the calendar count", c.m_uiNumValid, 0, CCalendar::NUM_ENTRIES) ||
        range("the calendar write index", c.m_uiIndex, 0, CCalendar::NUM_ENTRIES) ||
        range("the workouts recorded", p.m_iTotalWorkouts, 0, kMaxCount) ||
        range("the challenges recorded", p.m_iTotalPhysChal, 0, kMaxCount) ||
        range("the music volume", p.m_iMusicVolume, 0, PROFILE_MAX_VOLUME) ||
        range("the voice volume", p.m_iVoiceVolume, 0, PROFILE_MAX_VOLUME) ||
        range("the effects volume", p.m_iEffectsVolume, 0, PROFILE_MAX_VOLUME) ||
        range("the gender", p.m_iGender, 0, 1) || range("the unit system", p.m_iMetricalSystem, 0, 1) ||
        range("the activity level", p.m_iActivityLevel, 0, 2) ||
        range("the long-term goal", p.m_iLongTermGoal, 0, 5) ||
        range("the long-term goal's body part", p.m_iLongTermGoalPart, 0, 7) ||
        range("the long-term goal's program", p.m_iLongTermGoalProgram, 0, 2) ||
        range("the start feel answer", p.m_iStartFeelAnswer, 0, 2) ||
        range("the birth year", p.m_iBirthYear, kMinYear, kMaxYear) ||
        range("the birth month", p.m_iBirthMonth, 0, 12) || range("the birth day", p.m_iBirthDay, 0, 31) ||
        day("the plan day", p.m_iPlanDay) || range("the password flag", p.m_bHasPassword, 0, 1) ||
        range("the workout-days flag", p.m_bWorkoutDaysGenerated, 0, 1) ||
        range("the heart-monitor flag", p.m_bHeartMonitor, 0, 1) ||
        range("the stability-ball flag", p.m_bStabilityBall, 0, 1) || range("the step flag", p.m_bStep, 0, 1) ||
        range("the hand-weights flag", p.m_bHandWeights, 0, 1) || real("the height", p.m_fHeight, 1.0f, kMaxMeasure) ||
        real("the target weight", p.m_fTargetWeight, 0.0f, kMaxMeasure) ||
        real("the first milestone", p.m_fFirstMilestone, 0.0f, FLT_MAX) ||
        real("the second milestone", p.m_fSecondMilestone, 0.0f, FLT_MAX))
        return sz;
    static const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                              "Saturday"};
    // The plan's values are quarter hours, so the limit of 16 allows up to four hours on a day.
    for (int i = 0; i < 7; ++i) {
        std::string field = std::string("the week plan's ") + kWeekdays[i];
        if (range(field.c_str(), p.m_aiWeekPlan[i], 0, kMaxQuarterHours)) return sz;
    }
    for (int i = 0; i < WHIM_COUNT; ++i)
        if (range(("the workouts of focus " + std::to_string(i)).c_str(), p.m_aiWorkoutsPerFocus[i], 0, kMaxCount))
            return sz;
    // Only records in use are checked. The free ones of a new profile have an all-zero date, which
    // the date test would refuse.
    for (int i = 0; i < p.m_iNumWorkouts; ++i) {
        const TOneWorkout& w = p.m_aoHistory[i];
        const std::string field = "history workout " + std::to_string(i);
        if (date("history workout", i, w.m_oDate) ||
            range((field + "'s length").c_str(), w.m_iLength, 0, kMaxWorkoutMinutes) ||
            finite((field + "'s seconds of area").c_str(), w.m_afSeconds, PROFILE_NUM_GOAL_AREAS) ||
            finite((field + "'s feel of area").c_str(), w.m_afFeel, PROFILE_NUM_GOAL_AREAS) ||
            finite((field + "'s difficulty of area").c_str(), w.m_afDifficulty, PROFILE_NUM_GOAL_AREAS) ||
            finite((field + "'s performance of body area").c_str(), w.m_afAreaPerformance, PROFILE_NUM_BODY_AREAS))
            return sz;
        // The four separate fields are gathered so that one call covers them; the number in the
        // reason is the place in this list, so 2 means the metres run.
        const float afTotals[] = {w.m_fPerformance, w.m_fCalories, w.m_fMetersRun, w.m_fWeightLifted};
        if (finite((field + "'s total").c_str(), afTotals, 4)) return sz;
    }
    for (int i = 0; i < p.m_iNumPhysChal; ++i) {
        const TOnePhysChal& e = p.m_aoPhysChal[i];
        // The result is passed as an array of one, so the reason gives it the index 0 after the
        // challenge's own number.
        if (date("challenge", i, e.m_oDate) || finite(("challenge " + std::to_string(i) + "'s result").c_str(),
                                                      &e.m_fResult, 1))
            return sz;
    }
    for (unsigned int i = 0; i < c.m_uiNumValid; ++i) {
        const CalendarWorkout& e = c.m_aoWorkouts[i];
        // An entry without a positive date holds no workout, so its focus is not checked either.
        if (e.iDate <= 0) continue;
        const std::string field = "calendar entry " + std::to_string(i);
        if (day((field + "'s date").c_str(), e.iDate) ||
            range((field + "'s focus").c_str(), e.eWorkoutWhim, WHIM_NONE, WHIM_COUNT - 1))
            return sz;
    }
    // The empty text is the sign of a usable record that bReadProfileImage tests for.
    return std::string();
}

}  // namespace

// The caller provides PROFILE_IMAGE_SIZE bytes. Nothing is checked here; bWriteProfile reads the
// image back for that before it saves.
void WriteProfileImage(const TPlayerProfile& oProfile, unsigned char* pucImage) {
    ImageWriter a(pucImage);
    VisitProfile(a, oProfile);
}

bool bReadProfileImage(const unsigned char* pucImage, size_t size, TPlayerProfile* poOut, std::string* pszReason) {
    std::string reason;
    // The size is tested before any decoding because ImageReader does not check for the end of its
    // input.
    if (size != static_cast<size_t>(PROFILE_IMAGE_SIZE)) {
        reason = "the file holds " + std::to_string(size) + " bytes instead of " + std::to_string(PROFILE_IMAGE_SIZE);
    } else {
        // The scratch record keeps a half-decoded or refused image out of poOut, which may be the
        // profile in use. It is on the heap because the record is large, its image being over
        // 220000 bytes.
        std::unique_ptr<TPlayerProfile> poRecord(new TPlayerProfile);
        ImageReader a(pucImage);
        VisitProfile(a, *poRecord);
        reason = CheckProfile(*poRecord);
        if (reason.empty()) {
            *poOut = *poRecord;
            return true;
        }
    }
    // The reason is written only on failure, and a caller that does not want it passes null.
    if (pszReason) *pszReason = reason;
    return false;
}
