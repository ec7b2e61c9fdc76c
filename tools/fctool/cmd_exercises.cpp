// fctool exercises: every record of the exercise database as the game reads it from a disc
// (the demo disc when none is given).
#include <cstdio>
#include <cstring>
#include <string>

#include "animation/animdb.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sounddata.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_disc.h"
#include "workout/exercisedb.h"

namespace cmd_exercises {

namespace {

// Indexed by eExAICategory in PrintExercise, so the order must follow that enum. A category added
// there without a name here would leave a null pointer at the end of the table.
const char* const kCategoryNames[EXCAT_COUNT] = {"warm-up", "dance",     "cardio",  "lower-body", "compound",
                                                 "chest",   "back",      "shoulders", "biceps",   "triceps",
                                                 "core",    "yoga",      "cool-down"};

int Usage() {
    std::fprintf(stderr, "usage: fctool exercises [--disc DIR]\n");
    return 2;
}

// "12" or "12 (missing)" for an animation asked for and not found.
std::string AnimText(const CExercise& e, int anim, int missingBit) {
    HostAllocScope host;
    std::string s = std::to_string(anim);
    // Each of the three animations has its own bit in the mask, so one can be marked missing while
    // the others are not.
    if (e.m_ucMissingAnims & missingBit) s += " (missing)";
    return s;
}

// Prints one record as a block of lines, with the raw numbers of the fields. Only the categories
// are turned into names.
void PrintExercise(int index, CExercise& e) {
    std::printf("#%d \"%s\"\n", index, e.m_szName);
    std::printf("  focus %d, second focus %d, difficulty %d, equipment %d, pose %d, meta category %d\n", e.m_eFocus,
                e.m_eFocus2, e.m_iDifficulty, e.m_iEquipment, e.m_ePose, e.m_iMetaCategory);
    // The strings returned by AnimText are temporaries that live until the whole printf statement
    // is done, so their c_str() pointers stay valid for the call.
    std::printf("  animations start %s, repetition %s, end %s; turn side %d (%d, %d); equipment side %d\n",
                AnimText(e, e.m_iStartAnim, CExercise::MISSING_START).c_str(),
                AnimText(e, e.m_iRepAnim, CExercise::MISSING_REP).c_str(),
                AnimText(e, e.m_iEndAnim, CExercise::MISSING_END).c_str(), e.m_iAnimFixSide, e.m_iAnimFixStart,
                e.m_iAnimFixEnd, e.m_iEquipFixSide);
    std::printf("  beats start %d, per repetition %d, end %d; tempos %.2f %.2f %.2f bpm\n", e.m_iStartBeats, e.m_iTempo,
                e.m_iEndBeats, e.m_fStartTempo, e.m_fRepTempo, e.m_fEndTempo);
    // The rest is shown twice: the stored number, then the seconds fGetRestTime makes of it.
    std::printf("  sets %d, repetitions %d, rest %d (%.1f s), duration %.3f s, timing %.2f\n", e.m_iSets, e.m_iReps,
                e.m_iRest, e.fGetRestTime(), e.fGetDuration(), e.m_fTiming);
    std::printf("  cues setup %d, short %d, repetition %d %d %d %d, form %d %d %d %d\n", e.m_iLongSetupCue,
                e.m_iShortSetupCue, e.m_aiRepCues[0], e.m_aiRepCues[1], e.m_aiRepCues[2], e.m_aiRepCues[3],
                e.m_aiFormCues[0], e.m_aiFormCues[1], e.m_aiFormCues[2], e.m_aiFormCues[3]);
    std::printf("  mirror %d, say long cue %d, double repetitions %d (difficulty %d)", e.m_bMirror, e.m_bSayLongCue,
                e.m_bDoubleReps, e.m_iDoubleRepDifficulty);
    // The line before was left open, so a dance adds its steps to it; the newline in front of
    // "categories" closes it in both cases.
    if (e.m_bIsDance) {
        std::printf(", dance");
        for (unsigned char step : e.m_aucDanceSteps) std::printf(" %d", step);
    }
    std::printf("\n  categories");
    // An exercise can belong to several categories, so every one is tested and the names are put
    // on one line; the flag remembers whether any matched, and " none" is printed otherwise.
    bool any = false;
    for (int c = 0; c < EXCAT_COUNT; ++c) {
        if (!CExerciseDB::bIsInCategory(&e, static_cast<eExAICategory>(c))) continue;
        std::printf(" %s", kCategoryNames[c]);
        any = true;
    }
    std::printf("%s\n", any ? "" : " none");
}

int RunExercises(int argc, char** argv) {
    const char* dir = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--disc") == 0) {
        // Without --disc the pointer stays null, which is how Open is asked for the demo disc.
        // Three arguments with another option fall to the usage branch, since argc is then not 1.
        dir = argv[2];
    } else if (argc != 1) {
        return Usage();
    }
    // Opened before the counts and records are read, and kept in scope until the last one is
    // printed.
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(dir, error)) {
        std::fprintf(stderr, "fctool exercises: %s\n", error.c_str());
        return 1;
    }
    // Open can succeed and still leave messages behind; these also end the command with 1, before
    // a line of the list is printed.
    if (!ToolGameDisc::Errors().empty()) {
        std::fprintf(stderr, "fctool exercises: %s", ToolGameDisc::Errors().c_str());
        return 1;
    }
    std::printf("%d exercises, %d animations, %d speech names\n", CExerciseDB::m_iNumExercises,
                CAnimDB::m_iNumAnimData, CQVZSoundData::m_iSoundsCount);
    // The index is the position in the database, counted from 0, and is printed as the record's
    // number.
    for (int i = 0; i < CExerciseDB::m_iNumExercises; ++i) PrintExercise(i, *CExerciseDB::poGetExercise(i));
    return 0;
}

}  // namespace

FCTOOL_COMMAND(exercises, "exercises",
               "[--disc DIR]   list the exercise database as the game reads it (the demo disc by default)",
               RunExercises);

}  // namespace cmd_exercises
