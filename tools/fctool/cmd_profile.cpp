// fctool profile: prints the fields of a profile slot file, or writes a new profile's image.
// The password is never printed: only whether the profile asks for one.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/fctool/command.h"
#include "tools/lib/tool_files.h"
#include "workout/profile.h"
#include "workout/profile_image.h"

namespace cmd_profile {

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool profile FILE | fctool profile --new OUT [--name NAME] [--weight LB@YYYY-MM-DD]...\n"
                 "       [--challenge RESULT@YYYY-MM-DD [--taken]]...\n"
                 "       [--workout KIND,MINUTES,CALORIES,PERFORMANCE[,CARDIO,UPPER,CORE,LOWER,WARMUP]@YYYY-MM-DD]...\n");
    return 2;
}

const char* YesNo(unsigned char b) { return b ? "yes" : "no"; }

void PrintDate(const TDatetime& d) {
    std::printf("%04u-%02u-%02u %02u:%02u:%02u", d.m_usYear, d.m_usMonth, d.m_usDay, d.m_usHour, d.m_usMinute,
                d.m_usSecond);
}

// The blank goes before each value except the first, so nothing trails the list. No line end is
// printed, since the caller puts several lists on one line.
void PrintFloats(const float* af, int n) {
    for (int i = 0; i < n; ++i) std::printf("%s%g", i ? " " : "", static_cast<double>(af[i]));
}

void PrintProfile(CProfile& p) {
    std::printf("name: \"%s\"\n", p.m_szName);
    std::printf("gender: %d\n", p.m_iGender);
    std::printf("height: %.2f in\n", static_cast<double>(p.m_fHeight));
    std::printf("target weight: %.2f lb\n", static_cast<double>(p.m_fTargetWeight));
    std::printf("birth: year %d, month %d, day %d\n", p.m_iBirthYear, p.m_iBirthMonth, p.m_iBirthDay);
    std::printf("activity level: %d\n", p.m_iActivityLevel);
    std::printf("weight-loss goal: %d\n", p.m_iWeightLossGoal);
    std::printf("long-term goal: %d (body part %d, program %d)\n", p.m_iLongTermGoal, p.m_iLongTermGoalPart,
                p.m_iLongTermGoalProgram);
    std::printf("week plan (Sunday first, quarter hours):");
    for (int day : p.m_aiWeekPlan) std::printf(" %d", day);
    std::printf("\nworkout days generated: %s, plan day %d\n", YesNo(p.m_bWorkoutDaysGenerated), p.m_iPlanDay);
    std::printf("start feel answer: %d\n", p.m_iStartFeelAnswer);

    const CCalendar& c = p.m_oCalendar;
    std::printf("calendar: %u entries, write index %u\n", c.m_uiNumValid, c.m_uiIndex);
    // Entries are shown in array order from slot 0. The write index is printed above for
    // information and does not affect the order.
    for (unsigned int i = 0; i < c.m_uiNumValid; ++i) {
        const CalendarWorkout& e = c.m_aoWorkouts[i];
        int y = 0, m = 0, d = 0;
        // A day number of zero or less is not converted, and the entry then prints as 0000-00-00.
        if (e.iDate > 0) GetDateOfJulianDay(e.iDate, &y, &m, &d);
        std::printf("  [%u] day %d (%04d-%02d-%02d) length %u focus %d special", i, e.iDate, y, m, d,
                    e.ucDuration, e.eWorkoutWhim);
        for (unsigned char b : e.abSpecialWO) std::printf(" %u", b);
        std::printf("\n");
    }

    std::printf("history: %d records in use, %d ever\n", p.m_iNumWorkouts, p.m_iTotalWorkouts);
    // Only the records in use are walked. The "ever" total is a separate counter and must not be
    // used as an index limit.
    for (int i = 0; i < p.m_iNumWorkouts; ++i) {
        const TOneWorkout& w = p.m_aoHistory[i];
        std::printf("  [%d] ", i);
        PrintDate(w.m_oDate);
        std::printf(" length %d min%s type %d performance %g calories %g distance %g weight %g\n", w.m_iLength,
                    w.m_bOutsideActivity ? " outside activity" : "", w.m_iActivityType,
                    static_cast<double>(w.m_fPerformance), static_cast<double>(w.m_fCalories),
                    static_cast<double>(w.m_fMetersRun), static_cast<double>(w.m_fWeightLifted));
        // Seconds, feel and difficulty have one value per goal area, while the areas list below
        // has one per body area, hence the two different counts.
        std::printf("      seconds ");
        PrintFloats(w.m_afSeconds, PROFILE_NUM_GOAL_AREAS);
        std::printf(" | feel ");
        PrintFloats(w.m_afFeel, PROFILE_NUM_GOAL_AREAS);
        std::printf(" | difficulty ");
        PrintFloats(w.m_afDifficulty, PROFILE_NUM_GOAL_AREAS);
        std::printf(" | areas ");
        PrintFloats(w.m_afAreaPerformance, PROFILE_NUM_BODY_AREAS);
        std::printf("\n");
    }

    std::printf("physical challenges: %d entries in use, %d ever; latest weight %d lb\n", p.m_iNumPhysChal,
                p.m_iTotalPhysChal, p.poGetMostRecentFitnessEval()->m_iWeight);
    for (int i = 0; i < p.m_iNumPhysChal; ++i) {
        const TOnePhysChal& e = p.m_aoPhysChal[i];
        std::printf("  [%d] ", i);
        PrintDate(e.m_oDate);
        std::printf(" readings %d %d weight %d lb values", e.m_iFirstReading, e.m_iSecondReading, e.m_iWeight);
        for (int v : e.m_aiValues) std::printf(" %d", v);
        std::printf(" results %d %d %d %d performance %g\n", e.m_iUpperBodyResult, e.m_iLowerBodyResult,
                    e.m_iCoreResult, e.m_iDanceYogaResult, static_cast<double>(e.m_fResult));
    }

    int performed = 0, helped = 0, excluded = 0;
    for (int i = 0; i < PROFILE_MAX_EXERCISES; ++i) {
        // Bit 0 of the flags counts as performed and any higher bit as help. A value of 3
        // therefore adds to both sums, 2 only to the help sum, and 1 only to the performed sum.
        performed += p.m_aucExerciseFlags[i] & 1;
        helped += (p.m_aucExerciseFlags[i] >> 1) ? 1 : 0;
        excluded += p.m_abExcludedExercises[i] ? 1 : 0;
    }
    std::printf("exercises: %d performed, %d with help, %d excluded\n", performed, helped, excluded);
    std::printf("equipment: heart monitor %s, stability ball %s, step %s, hand weights %s\n",
                YesNo(p.m_bHeartMonitor), YesNo(p.m_bStabilityBall), YesNo(p.m_bStep),
                YesNo(p.m_bHandWeights));
    std::printf("volumes: music %d, voice %d, effects %d\n", p.m_iMusicVolume, p.m_iVoiceVolume, p.m_iEffectsVolume);
    std::printf("password: %s\n", p.m_bHasPassword ? "set" : "not set");
    // Any value but zero is shown as imperial, with the raw number beside it.
    std::printf("unit system: %d (%s)\n", p.m_iMetricalSystem, p.m_iMetricalSystem ? "imperial" : "metric");
    std::printf("workouts per focus:");
    for (int n : p.m_aiWorkoutsPerFocus) std::printf(" %d", n);
    std::printf("\nmilestones: first %g, second %g\n", static_cast<double>(p.m_fFirstMilestone),
                static_cast<double>(p.m_fSecondMilestone));
}

// A path the tool refuses to read returns kToolFileRefused. A file that cannot be opened, read or
// understood returns 1, with the reason on stderr.
int Show(const char* path) {
    if (!CheckToolFileOrSay("profile", path)) return kToolFileRefused;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "fctool profile: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // One byte more than an image, so that a longer file is seen as such.
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE + 1);
    // size is the number of bytes really read, from 0 up to one more than an image. It goes on to
    // bReadProfileImage unchanged, so a short or long file is judged there and not here.
    const size_t size = std::fread(image.data(), 1, image.size(), f);
    // A short read may just be the end of the file, so ferror is what tells a real failure. It has
    // to be asked before fclose, after which the stream may not be used.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        std::fprintf(stderr, "fctool profile: cannot read %s\n", path);
        return 1;
    }
    // The unique_ptr frees the profile on every return below, including the one for an unusable
    // image.
    std::unique_ptr<CProfile> poProfile(new CProfile);
    std::string reason;
    if (!bReadProfileImage(image.data(), size, poProfile.get(), &reason)) {
        std::fprintf(stderr, "fctool profile: %s is not a usable profile: %s\n", path, reason.c_str());
        return 1;
    }
    PrintProfile(*poProfile);
    return 0;
}

// A fitness evaluation's weight ("LB@YYYY-MM-DD") or a physical challenge's result
// ("RESULT@YYYY-MM-DD", -1 without samples or 0 to 1) and its day. A challenge not taken is the
// record its end has written and the menus have not counted yet: the last one, left uncounted.
struct TWeight {
    // taken starts true, so a plain weight is always counted. ParseChallenge sets it to false and
    // a later "--taken" sets it back to true.
    bool challenge = false, taken = true;
    // WriteNew reads pounds for a weight and result for a challenge. The other of the two keeps
    // its zero.
    int pounds = 0;
    float result = 0.0f;
    int year = 0, month = 0, day = 0;
};

// With these bounds, WriteNew's casts of the date to unsigned short lose nothing.
bool bValidDate(const TWeight& w) {
    return w.year >= 1900 && w.year <= 2100 && w.month >= 1 && w.month <= 12 && w.day >= 1 && w.day <= 31;
}

bool ParseWeight(const char* text, TWeight& w) {
    // tail catches anything after the day. "150@2005-01-31" makes four conversions and passes,
    // while "150@2005-01-31x" makes five and is refused. A wrong separator stops the scan early,
    // with fewer than four.
    char tail = 0;
    return std::sscanf(text, "%d@%d-%d-%d%c", &w.pounds, &w.year, &w.month, &w.day, &tail) == 4 && w.pounds >= 0 &&
           w.pounds <= 1000 && bValidDate(w);
}

bool ParseChallenge(const char* text, TWeight& w) {
    char tail = 0;
    // Set before the scan, so a challenge starts as not taken whatever the struct's default. Only
    // "--taken" in RunProfile changes that.
    w.challenge = true, w.taken = false;
    // The result must be exactly -1 or lie in 0 to 1. A "nan", which %f can read, fails each of
    // these comparisons and is refused too.
    return std::sscanf(text, "%f@%d-%d-%d%c", &w.result, &w.year, &w.month, &w.day, &tail) == 4 &&
           (w.result == -1.0f || (w.result >= 0.0f && w.result <= 1.0f)) && bValidDate(w);
}

// A history record: kind 0 to 6 a workout played (counted for its kind), 8 to 11 an activity
// credited from outside the game; its length, calories, performance and the five body areas'
// performances (-1 none, the default), and its day.
bool ParseWorkout(const char* text, TOneWorkout& w, int& kind) {
    // The list of numbers has to end exactly at this '@', and the date is read from the character
    // after it.
    const char* at = std::strchr(text, '@');
    if (!at) return false;
    // Order: kind, minutes, calories, performance, then the five areas. The areas start at -1, so
    // they read as "none" when the text gives only the first four.
    float values[9] = {0, 0, 0, -1, -1, -1, -1, -1, -1};
    int count = 0;
    // Reads one number per round. For "3,30,200,0.8@2005-01-31", strtof stops at three commas and
    // then at the '@', which leaves count at 4.
    for (const char* p = text;;) {
        // Tested before the store, so a tenth number is refused and not written past the array.
        if (count == 9) return false;
        char* end = nullptr;
        values[count++] = std::strtof(p, &end);
        // An empty place, as in "1,,2", leaves end at p. Infinity and NaN are valid to strtof and
        // are refused here, before the range tests and casts.
        if (end == p || !std::isfinite(values[count - 1])) return false;
        if (end == at) break;
        if (*end != ',') return false;
        p = end + 1;
    }
    // The areas come all five or not at all, so 5 to 8 numbers are refused.
    if (count != 4 && count != 9) return false;
    // Kind and minutes must be whole, so that the casts to int below drop nothing: "30.5" minutes
    // is refused.
    if (values[0] != std::floor(values[0]) || values[1] != std::floor(values[1]) || values[0] < 0 || values[0] > 11)
        return false;
    int year = 0, month = 0, day = 0;
    char tail = 0;
    // Three conversions mean a full date with nothing after it. A fourth, into tail, means
    // trailing text.
    if (std::sscanf(at + 1, "%d-%d-%d%c", &year, &month, &day, &tail) != 3 || year < 1900 || year > 2100 ||
        month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    kind = static_cast<int>(values[0]);
    // A kind below WHIM_COUNT was played in the game, and 8 to 11 come from outside. A number that
    // fits neither range is refused by the next test.
    const bool played = kind >= 0 && kind < WHIM_COUNT, outside = kind >= 8 && kind <= 11;
    // The length may be at most 1440 minutes, which is 24 hours.
    if ((!played && !outside) || values[1] < 0 || values[1] > 1440 || !(values[2] >= 0 && values[2] <= 100000))
        return false;
    // The overall performance at index 3 follows the same rule as the areas at 4 to 8: 0.5 and -1
    // pass, -0.5 and 1.5 do not.
    for (int i = 3; i < 9; ++i)
        if (!(values[i] == -1.0f || (values[i] >= 0.0f && values[i] <= 1.0f))) return false;
    // Clears the fields the text has no value for, such as the seconds, feel and difficulty lists,
    // so they are zero in the image.
    std::memset(&w, 0, sizeof w);
    w.m_oDate.m_usYear = static_cast<unsigned short>(year);
    w.m_oDate.m_usMonth = static_cast<unsigned short>(month);
    w.m_oDate.m_usDay = static_cast<unsigned short>(day);
    w.m_oDate.m_usHour = 12;
    w.m_iLength = static_cast<int>(values[1]);
    w.m_bOutsideActivity = outside ? 1 : 0;
    // The record holds the kind only for an outside activity. A played workout's kind leaves
    // through the kind parameter, for WriteNew to count.
    w.m_iActivityType = outside ? kind : 0;
    w.m_fCalories = values[2];
    w.m_fPerformance = values[3];
    // values has five places from index 4 on, so PROFILE_NUM_BODY_AREAS must not exceed 5 unless
    // the array and the accepted counts grow with it.
    for (int i = 0; i < PROFILE_NUM_BODY_AREAS; ++i) w.m_afAreaPerformance[i] = values[4 + i];
    return true;
}

struct TWorkout {
    TOneWorkout record;
    // Kept beside the record because a played workout's record stores 0 as its activity type.
    int kind;
};

// Makes no check of the list sizes: RunProfile has already held them to PROFILE_MAX_PHYSCHAL and
// PROFILE_MAX_HISTORY. Another caller would have to do the same, or the records would run past the
// profile's arrays.
int WriteNew(const char* path, const char* name, const std::vector<TWeight>& weights,
             const std::vector<TWorkout>& workouts) {
    std::unique_ptr<CProfile> poProfile(new CProfile);
    // The workouts as history, oldest first as given.
    for (const TWorkout& w : workouts) {
        poProfile->m_aoHistory[poProfile->m_iNumWorkouts++] = w.record;
        ++poProfile->m_iTotalWorkouts;
        // kind is an index here and fits only for played workouts. An outside activity's 8 to 11
        // is no focus, so the test must stay in front.
        if (!w.record.m_bOutsideActivity) ++poProfile->m_aiWorkoutsPerFocus[w.kind];
    }
    // The weights and challenges as records, oldest first as given; a challenge takes the weight
    // of the record before it.
    for (const TWeight& w : weights) {
        // The next free slot. The record is filled in first and counted at the end of the round.
        const int i = poProfile->m_iNumPhysChal;
        TOnePhysChal& roRecord = poProfile->m_aoPhysChal[i];
        if (w.challenge) {
            roRecord.m_fResult = w.result;
            // The first record has none before it, so a challenge there keeps the weight of the
            // newly made profile.
            if (i > 0) roRecord.m_iWeight = poProfile->m_aoPhysChal[i - 1].m_iWeight;
        } else {
            roRecord.m_iWeight = w.pounds;
        }
        roRecord.m_oDate.m_usYear = static_cast<unsigned short>(w.year);
        roRecord.m_oDate.m_usMonth = static_cast<unsigned short>(w.month);
        roRecord.m_oDate.m_usDay = static_cast<unsigned short>(w.day);
        roRecord.m_oDate.m_usHour = 12;
        // Leaves the record in its slot but both counters as they were, which is what makes it
        // uncounted. It must stay ahead of the increments. Stopping loses nothing, since
        // RunProfile accepts no record after one not taken.
        if (!w.taken) break;
        ++poProfile->m_iNumPhysChal;
        ++poProfile->m_iTotalPhysChal;
    }
    // As the game keeps them: the entries not in use repeat the latest counted one, except the
    // challenge just written.
    const int n = poProfile->m_iNumPhysChal;
    // With two weights and then a challenge not taken, n is 2, the challenge sits in slot 2 and
    // filling starts at 3 with copies of slot 1. If the challenge is taken, n is 3 and slots from
    // 3 on repeat it.
    const int from = !weights.empty() && !weights.back().taken ? n + 1 : n;
    // With n at 0 there is no counted entry to repeat, and n - 1 would be no valid index, so the
    // loop does not run.
    for (int i = from; n > 0 && i < PROFILE_MAX_PHYSCHAL; ++i) poProfile->m_aoPhysChal[i] = poProfile->m_aoPhysChal[n - 1];
    if (name) {
        // sizeof includes the closing zero, so a name of exactly that length is already too long.
        // The check protects the strcpy below, and it comes before the output is opened, so a
        // refused name leaves no file.
        if (std::strlen(name) >= sizeof poProfile->m_szName) {
            std::fprintf(stderr, "fctool profile: the name is longer than %zu bytes\n",
                         sizeof poProfile->m_szName - 1);
            return 2;
        }
        std::strcpy(poProfile->m_szName, name);
    }
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
    WriteProfileImage(*poProfile, image.data());
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "fctool profile: cannot create %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // as well, because buffered bytes may only reach the disk, and fail, at this point.
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "fctool profile: cannot write %s\n", path);
        // Removes the incomplete file, so that it is not taken for a profile later.
        std::remove(path);
        return 1;
    }
    return 0;
}

// Collects all arguments first and only then picks between showing and writing, so options may
// come before or after "--new". A value that does not parse ends the command before any file is
// touched.
int RunProfile(int argc, char** argv) {
    const char* newPath = nullptr;
    const char* name = nullptr;
    const char* file = nullptr;
    std::vector<TWeight> weights;
    std::vector<TWorkout> workouts;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--new")) {
            if (++i >= argc || newPath) return Usage();
            newPath = argv[i];
        } else if (!std::strcmp(argv[i], "--name")) {
            if (++i >= argc || name) return Usage();
            name = argv[i];
        } else if (!std::strcmp(argv[i], "--weight") || !std::strcmp(argv[i], "--challenge")) {
            // The third character tells the two options apart, 'c' for "--challenge" and 'w' for
            // "--weight". It has to be read before i moves on to the value.
            const bool challenge = argv[i][2] == 'c';
            TWeight w;
            // The order matters: i is moved and checked against argc before argv[i] is parsed.
            // Weights and challenges share one limit because they go into the same array of
            // records.
            if (++i >= argc || !(challenge ? ParseChallenge(argv[i], w) : ParseWeight(argv[i], w)) ||
                weights.size() >= PROFILE_MAX_PHYSCHAL)
                return Usage();
            // Tested when the next record arrives and not when the challenge is read, since a
            // "--taken" may still follow the challenge.
            if (!weights.empty() && !weights.back().taken) {
                std::fprintf(stderr, "fctool profile: a challenge not taken must be the last record\n");
                return 2;
            }
            weights.push_back(w);
        } else if (!std::strcmp(argv[i], "--workout")) {
            TWorkout w = {};
            if (++i >= argc || !ParseWorkout(argv[i], w.record, w.kind) || workouts.size() >= PROFILE_MAX_HISTORY) {
                std::fprintf(stderr, "fctool profile: --workout takes KIND (0 to 6, or 8 to 11 outside the game),"
                                     "MINUTES,CALORIES,PERFORMANCE and optionally the five areas' performances "
                                     "(0 to 1, or -1), then @YYYY-MM-DD\n");
                return 2;
            }
            workouts.push_back(w);
        } else if (!std::strcmp(argv[i], "--taken")) {
            // Applies to the latest record, so it must come after its challenge and before the
            // next weight or challenge. After a weight, or given twice for one challenge, it is
            // refused.
            if (weights.empty() || !weights.back().challenge || weights.back().taken) return Usage();
            weights.back().taken = true;
        } else {
            // Whatever matches no option is taken as FILE, and only one is allowed.
            if (file) return Usage();
            file = argv[i];
        }
    }
    // The two forms do not mix. FILE together with any of the writing options, or a writing option
    // without "--new", ends in the usage text.
    if (newPath && !file) return WriteNew(newPath, name, weights, workouts);
    if (file && !newPath && !name && weights.empty() && workouts.empty()) return Show(file);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(profile, "profile",
               "FILE | --new OUT [--name NAME] [--weight LB@YYYY-MM-DD]... [--challenge RESULT@YYYY-MM-DD [--taken]]... "
               "[--workout KIND,MINUTES,CALORIES,PERFORMANCE[,AREAS...]@YYYY-MM-DD]...   print a profile slot file, or "
               "write a new profile (with fitness evaluations of those weights, physical challenges of those results, "
               "the last one left uncounted unless taken, and a history of those workouts)",
               RunProfile);

}  // namespace cmd_profile
