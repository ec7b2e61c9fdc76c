// fctool workout: the workout the generator builds for a profile, or the one a workout file
// describes, run from start to end with every exercise and rest skipped in turn, as a list of
// entries with their categories, durations, rests and water breaks. The exercise database is
// that of the given disc (the demo disc by default).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_files.h"
#include "workout/exercisedb.h"
#include "workout/profile_image.h"
#include "workout/workoutmgr.h"

namespace cmd_workout {

namespace {

// At 900 seconds a quarter hour, the longest workout is 16 * 900 = 14400 s, or four hours.
constexpr int kMaxLength = 16;  // quarter hours

// Indexed by eExAICategory, so the order must follow that enum. The array is sized by EXCAT_COUNT:
// a category added there without a name here would leave a null pointer at the end.
const char* const kCategoryNames[EXCAT_COUNT] = {"warm-up", "dance",  "cardio",    "lower-body", "compound",
                                                 "chest",   "back",   "shoulders", "biceps",     "triceps",
                                                 "core",    "yoga",   "cool-down"};

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool workout --profile FILE --length L --seed N [--focus F] [--disc DIR]\n"
                 "       fctool workout --file WORKOUT [--skip-rest] [--profile FILE] [--disc DIR]\n");
    return 2;
}

// The defaults stand for "not given". Zero can do so for the length, which starts at 1, but focus
// and seed accept 0 and so need -1.
struct Options {
    const char* profilePath = nullptr;
    const char* workoutFile = nullptr;
    const char* discDir = nullptr;
    int length = 0;
    int focus = -1;
    long seed = -1;
    bool skipRest = false;
};

// Takes a whole decimal number from low to high, both included. `out` is written only on success;
// trailing characters, an empty text and a number too big for a long are refused.
bool ParseInt(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    const long l = std::strtol(text, &end, 10);
    if (errno || end == text || *end || l < low || l > high) return false;
    *out = l;
    return true;
}

// Reads the options; false with a message for a bad one.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        // The one option without a value, so it is handled before the test for a following word
        // and may stand last.
        if (!std::strcmp(option, "--skip-rest")) {
            o.skipRest = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        long l = 0;
        if (!std::strcmp(option, "--profile")) {
            o.profilePath = value;
        } else if (!std::strcmp(option, "--file")) {
            o.workoutFile = value;
        } else if (!std::strcmp(option, "--disc")) {
            o.discDir = value;
        } else if (!std::strcmp(option, "--length")) {
            if (!ParseInt(value, 1, kMaxLength, &l)) {
                std::fprintf(stderr, "fctool workout: the length is 1 to %d quarter hours\n", kMaxLength);
                return false;
            }
            o.length = static_cast<int>(l);
        } else if (!std::strcmp(option, "--focus")) {
            if (!ParseInt(value, 0, WHIM_COUNT - 1, &l)) {
                std::fprintf(stderr, "fctool workout: the focus is 0 to %d\n", WHIM_COUNT - 1);
                return false;
            }
            o.focus = static_cast<int>(l);
        } else if (!std::strcmp(option, "--seed")) {
            if (!ParseInt(value, 0, 0x7FFFFFFF, &l)) {
                std::fprintf(stderr, "fctool workout: the seed is a number from 0 to 2147483647\n");
                return false;
            }
            o.seed = l;
        } else {
            return false;
        }
    }
    // The two ways of use exclude each other. A workout file takes neither length, focus nor seed,
    // though a profile may go with it; generating needs a profile, a length and a seed, and
    // refuses --skip-rest. A false from here has no message of its own: the caller prints the
    // usage.
    if (o.workoutFile) return o.length == 0 && o.focus < 0 && o.seed < 0;
    return o.profilePath && o.length > 0 && o.seed >= 0 && !o.skipRest;
}

// Reads a profile slot file; false with a message.
bool ReadProfile(const char* path, CProfile& profile) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "fctool workout: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // One byte more than an image, so that a longer file is seen as such.
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE + 1);
    const size_t size = std::fread(image.data(), 1, image.size(), f);
    // Asked before fclose, after which the stream can't be used. A short file is no read error:
    // its size goes on to bReadProfileImage, which gives the reason if it refuses the image.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    std::string reason;
    if (readError) {
        std::fprintf(stderr, "fctool workout: cannot read %s\n", path);
        return false;
    }
    if (!bReadProfileImage(image.data(), size, &profile, &reason)) {
        std::fprintf(stderr, "fctool workout: %s is not a usable profile: %s\n", path, reason.c_str());
        return false;
    }
    return true;
}

// The range test keeps a focus without a category of its own from indexing outside the names.
const char* CategoryName(const CExercise* e) {
    const eExAICategory c = eFocusToAICategory(e->m_eFocus);
    return c >= 0 && c < EXCAT_COUNT ? kCategoryNames[c] : "none";
}

// `times` must hold EXCAT_COUNT values in the order of kCategoryNames.
void PrintBudgets(const char* title, const int* times) {
    std::printf("%s:", title);
    for (int c = 0; c < EXCAT_COUNT; ++c) std::printf("%s %s %d", c ? "," : "", kCategoryNames[c], times[c]);
    std::printf("\n");
}

// Lists what CWorkoutMgr holds in its static members, so it needs the workout to have been run
// first. A null exercise is an entry that is rest only.
void PrintWorkout() {
    const int n = CWorkoutMgr::iGetNumExercises();
    float planned = 0.0f;
    for (int i = 0; i < n; ++i) {
        const CExercise* e = CWorkoutMgr::poGetExercise(i);
        const bool water = CWorkoutMgr::bIsForcedRestWaterBreak(i);
        if (!e) {
            const float rest = water ? CWorkoutMgr::WATER_BREAK_SECONDS : CWorkoutMgr::REST_SLOT_SECONDS;
            std::printf("%3d  %-28s %-10s %7.2f s%s\n", i, "(rest slot)", "", static_cast<double>(rest),
                        water ? "  water break" : "");
            planned += rest;
            continue;
        }
        std::printf("%3d  %-28s %-10s %7.2f s", i, e->m_szName, CategoryName(e), static_cast<double>(e->fGetDuration()));
        if (water)
            std::printf("  water break %.0f s\n", static_cast<double>(CWorkoutMgr::WATER_BREAK_SECONDS));
        else if (e->fGetRestTime() > 0.0f)
            std::printf("  rest %.0f s\n", static_cast<double>(e->fGetRestTime()));
        else
            std::printf("\n");
        // A water break takes the place of the exercise's own rest: 30 s of exercise with 10 s of
        // rest add 40 s, but with a water break 30 s plus WATER_BREAK_SECONDS.
        planned += e->fGetDuration() + (water ? CWorkoutMgr::WATER_BREAK_SECONDS : e->fGetRestTime());
    }
    // `planned` is the sum made here from the entries; the list and workout times are the
    // manager's own figures, printed beside it for comparison.
    std::printf("%d entries; water breaks %d; planned %.2f s (list %.2f s), workout time %.2f s\n", n,
                CWorkoutMgr::m_iWaterBreakCount, static_cast<double>(planned),
                static_cast<double>(CWorkoutMgr::m_fDuration), static_cast<double>(CWorkoutMgr::m_fTime));
}

// Runs the workout to its end, skipping each exercise and rest: generation follows the clock.
void RunToEnd() {
    // The bound ends the loop even if the workout never reports its end. Four skips for each
    // possible entry leave room for an exercise and its rest.
    for (int i = 0; i < 4 * CWorkoutMgr::MAX_ENTRIES && !CWorkoutMgr::m_bFinished; ++i) CWorkoutMgr::SkipCurrent();
}

int RunWorkout(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return Usage();
    // Owns the profile for the whole function, as CWorkoutMgr is given only the bare pointer. It
    // stays null for a workout file without --profile, and SetProfile then gets null.
    std::unique_ptr<CProfile> profileRecord;
    if (o.profilePath) {
        profileRecord.reset(new CProfile);
        if (!CheckToolFileOrSay("workout", o.profilePath)) return kToolFileRefused;
        if (!ReadProfile(o.profilePath, *profileRecord)) return 1;
        // The overrides change only the record in memory, not the profile file. With --file
        // neither can be given, so the profile keeps its own length and focus.
        if (o.length) profileRecord->m_iWorkoutLength = o.length;
        if (o.focus >= 0) profileRecord->m_eTodayWhim = static_cast<eWhim>(o.focus);
    }
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(o.discDir, error)) {
        std::fprintf(stderr, "fctool workout: %s\n", error.c_str());
        return 1;
    }
    // Nothing is loaded or generated once opening the disc has collected errors. The same test
    // after this block reports those as well as any that loading or generating adds.
    if (ToolGameDisc::Errors().empty()) {
        if (o.workoutFile) {
            if (!CPAKFileMgr::bExists(o.workoutFile)) {
                std::fprintf(stderr,
                             "fctool workout: %s is not on the %s (--file names a file of the game's disc, looked "
                             "up as the game looks it up)\n",
                             o.workoutFile, o.discDir ? "disc" : "demo disc");
                return 1;
            }
            std::printf("workout file %s%s\n", o.workoutFile, o.skipRest ? ", rests skipped" : "");
            CWorkoutMgr::SetProfile(profileRecord.get());
            CWorkoutMgr::LoadWorkout(o.workoutFile, o.skipRest);
        } else {
            srand(static_cast<unsigned int>(o.seed));
            // The seed sets two random states, that of rand and this one, which keeps the low 30
            // bits: 0x40000001 becomes 1 here, while srand gets it whole. Both must be set before
            // BeginWorkout, or the workout would not follow from the seed.
            FM_giXn_1 = static_cast<unsigned int>(o.seed) & 0x3FFFFFFFu;
            std::printf("workout for \"%s\": goal %d, focus %d, length %d (%d s), seed %ld\n", profileRecord->m_szName,
                        profileRecord->m_iLongTermGoal, profileRecord->m_eTodayWhim, profileRecord->m_iWorkoutLength,
                        900 * profileRecord->m_iWorkoutLength, o.seed);
            CWorkoutMgr::BeginWorkout(profileRecord.get());
            // Printed before the run, as the budgets the workout starts with.
            PrintBudgets("budgets", CWorkoutMgr::m_iStartingCategoryTimes);
            std::printf("water breaks allowed: %d\n", CWorkoutMgr::m_iWaterBreaksAllowed);
        }
    }
    if (!ToolGameDisc::Errors().empty()) {
        std::fprintf(stderr, "fctool workout: %s", ToolGameDisc::Errors().c_str());
        return 1;
    }
    // The list is complete only after the run, since entries are generated as the workout
    // advances; printing first could show just its beginning.
    RunToEnd();
    PrintWorkout();
    return 0;
}

}  // namespace

FCTOOL_COMMAND(workout, "workout",
               "--profile FILE --length L --seed N [--focus F] [--disc DIR] | --file WORKOUT [--skip-rest] "
               "[--profile FILE] [--disc DIR]   generate a workout for a profile, or load a workout file, and "
               "list it",
               RunWorkout);

}  // namespace cmd_workout
