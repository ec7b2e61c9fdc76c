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

#include "foundation/random.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_disc.h"
#include "workout/exercisedb.h"
#include "workout/profile_image.h"
#include "workout/workoutmgr.h"

namespace {

constexpr int kMaxLength = 16;  // quarter hours

const char* const kCategoryNames[EXCAT_COUNT] = {"warm-up", "dance",  "cardio",    "lower-body", "compound",
                                                 "chest",   "back",   "shoulders", "biceps",     "triceps",
                                                 "core",    "yoga",   "cool-down"};

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool workout --profile FILE --length L --seed N [--focus F] [--disc DIR]\n"
                 "       fctool workout --file WORKOUT [--skip-rest] [--profile FILE] [--disc DIR]\n");
    return 2;
}

struct Options {
    const char* szProfile = nullptr;
    const char* szFile = nullptr;
    const char* szDisc = nullptr;
    int iLength = 0;
    int iFocus = -1;
    long lSeed = -1;
    bool bSkipRest = false;
};

bool bParseInt(const char* szText, long lLow, long lHigh, long* plOut) {
    char* pcEnd = nullptr;
    errno = 0;
    const long l = std::strtol(szText, &pcEnd, 10);
    if (errno || pcEnd == szText || *pcEnd || l < lLow || l > lHigh) return false;
    *plOut = l;
    return true;
}

// Reads the options; false with a message for a bad one.
bool bParse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* szOption = argv[i];
        if (!std::strcmp(szOption, "--skip-rest")) {
            o.bSkipRest = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* szValue = argv[++i];
        long l = 0;
        if (!std::strcmp(szOption, "--profile")) {
            o.szProfile = szValue;
        } else if (!std::strcmp(szOption, "--file")) {
            o.szFile = szValue;
        } else if (!std::strcmp(szOption, "--disc")) {
            o.szDisc = szValue;
        } else if (!std::strcmp(szOption, "--length")) {
            if (!bParseInt(szValue, 1, kMaxLength, &l)) {
                std::fprintf(stderr, "fctool workout: the length is 1 to %d quarter hours\n", kMaxLength);
                return false;
            }
            o.iLength = static_cast<int>(l);
        } else if (!std::strcmp(szOption, "--focus")) {
            if (!bParseInt(szValue, 0, WHIM_COUNT - 1, &l)) {
                std::fprintf(stderr, "fctool workout: the focus is 0 to %d\n", WHIM_COUNT - 1);
                return false;
            }
            o.iFocus = static_cast<int>(l);
        } else if (!std::strcmp(szOption, "--seed")) {
            if (!bParseInt(szValue, 0, 0x7FFFFFFF, &l)) {
                std::fprintf(stderr, "fctool workout: the seed is a number from 0 to 2147483647\n");
                return false;
            }
            o.lSeed = l;
        } else {
            return false;
        }
    }
    if (o.szFile) return o.iLength == 0 && o.iFocus < 0 && o.lSeed < 0;
    return o.szProfile && o.iLength > 0 && o.lSeed >= 0 && !o.bSkipRest;
}

// Reads a profile slot file; false with a message.
bool bReadProfile(const char* szPath, CProfile& oProfile) {
    FILE* f = std::fopen(szPath, "rb");
    if (!f) {
        std::fprintf(stderr, "fctool workout: cannot open %s: %s\n", szPath, std::strerror(errno));
        return false;
    }
    // One byte more than an image, so that a longer file is seen as such.
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE + 1);
    const size_t size = std::fread(image.data(), 1, image.size(), f);
    const bool bReadError = std::ferror(f) != 0;
    std::fclose(f);
    std::string reason;
    if (bReadError) {
        std::fprintf(stderr, "fctool workout: cannot read %s\n", szPath);
        return false;
    }
    if (!bReadProfileImage(image.data(), size, &oProfile, &reason)) {
        std::fprintf(stderr, "fctool workout: %s is not a usable profile: %s\n", szPath, reason.c_str());
        return false;
    }
    return true;
}

const char* szCategory(const CExercise* e) {
    const eExAICategory c = eFocusToAICategory(e->m_eFocus);
    return c >= 0 && c < EXCAT_COUNT ? kCategoryNames[c] : "none";
}

void PrintBudgets(const char* szTitle, const int* aiTimes) {
    std::printf("%s:", szTitle);
    for (int c = 0; c < EXCAT_COUNT; ++c) std::printf("%s %s %d", c ? "," : "", kCategoryNames[c], aiTimes[c]);
    std::printf("\n");
}

void PrintWorkout() {
    const int n = CWorkoutMgr::iGetNumExercises();
    float fPlanned = 0.0f;
    for (int i = 0; i < n; ++i) {
        const CExercise* e = CWorkoutMgr::poGetExercise(i);
        const bool bWater = CWorkoutMgr::bIsForcedRestWaterBreak(i);
        if (!e) {
            const float fRest = bWater ? CWorkoutMgr::WATER_BREAK_SECONDS : CWorkoutMgr::REST_SLOT_SECONDS;
            std::printf("%3d  %-28s %-10s %7.2f s%s\n", i, "(rest slot)", "", static_cast<double>(fRest),
                        bWater ? "  water break" : "");
            fPlanned += fRest;
            continue;
        }
        std::printf("%3d  %-28s %-10s %7.2f s", i, e->m_szName, szCategory(e), static_cast<double>(e->fGetDuration()));
        if (bWater)
            std::printf("  water break %.0f s\n", static_cast<double>(CWorkoutMgr::WATER_BREAK_SECONDS));
        else if (e->fGetRestTime() > 0.0f)
            std::printf("  rest %.0f s\n", static_cast<double>(e->fGetRestTime()));
        else
            std::printf("\n");
        fPlanned += e->fGetDuration() + (bWater ? CWorkoutMgr::WATER_BREAK_SECONDS : e->fGetRestTime());
    }
    std::printf("%d entries; water breaks %d; planned %.2f s (list %.2f s), workout time %.2f s\n", n,
                CWorkoutMgr::m_iWaterBreakCount, static_cast<double>(fPlanned),
                static_cast<double>(CWorkoutMgr::m_fDuration), static_cast<double>(CWorkoutMgr::m_fTime));
}

// Runs the workout to its end, skipping each exercise and rest: generation follows the clock.
void RunToEnd() {
    for (int i = 0; i < 4 * CWorkoutMgr::MAX_ENTRIES && !CWorkoutMgr::m_bFinished; ++i) CWorkoutMgr::SkipCurrent();
}

int RunWorkout(int argc, char** argv) {
    Options o;
    if (!bParse(argc, argv, o)) return Usage();
    std::unique_ptr<CProfile> poProfile;
    if (o.szProfile) {
        poProfile.reset(new CProfile);
        if (!bReadProfile(o.szProfile, *poProfile)) return 1;
        if (o.iLength) poProfile->m_iWorkoutLength = o.iLength;
        if (o.iFocus >= 0) poProfile->m_eTodayWhim = static_cast<eWhim>(o.iFocus);
    }
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(o.szDisc, error)) {
        std::fprintf(stderr, "fctool workout: %s\n", error.c_str());
        return 1;
    }
    if (ToolGameDisc::Errors().empty()) {
        if (o.szFile) {
            std::printf("workout file %s%s\n", o.szFile, o.bSkipRest ? ", rests skipped" : "");
            CWorkoutMgr::SetProfile(poProfile.get());
            CWorkoutMgr::LoadWorkout(o.szFile, o.bSkipRest);
        } else {
            srand(static_cast<unsigned int>(o.lSeed));
            FM_giXn_1 = static_cast<unsigned int>(o.lSeed) & 0x3FFFFFFFu;
            std::printf("workout for \"%s\": goal %d, focus %d, length %d (%d s), seed %ld\n", poProfile->m_szName,
                        poProfile->m_iLongTermGoal, poProfile->m_eTodayWhim, poProfile->m_iWorkoutLength,
                        900 * poProfile->m_iWorkoutLength, o.lSeed);
            CWorkoutMgr::BeginWorkout(poProfile.get());
            PrintBudgets("budgets", CWorkoutMgr::m_iStartingCategoryTimes);
            std::printf("water breaks allowed: %d\n", CWorkoutMgr::m_iWaterBreaksAllowed);
        }
    }
    if (!ToolGameDisc::Errors().empty()) {
        std::fprintf(stderr, "fctool workout: %s", ToolGameDisc::Errors().c_str());
        return 1;
    }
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
