// Small consistent game-data tables for the fuzz targets of the exercise database: each target
// fuzzes one of the three files and reads the other two from here.
#pragma once
#include <string>

#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/exercise_text.h"

// Builds three fixed text tables whose names agree with one another, and hands any three texts to
// the archive manager as disc files. Clips and spoken lines carry suffixes that the exercises
// leave off: "Squats" stands for Squats_Start, Squats_Rep and Squats_End. A name changed in one
// table must change in the others, or the exercises no longer match them.
inline std::string FuzzSkelAnims() {
    return SkelAnimsText({{"IdleStandBreath", "IdleStandBreath.anm", 2.0f},
                          {"IdleStand_2", "IdleStand_2.anm", 2.0f},
                          {"Squats_Start", "Squats_Start.anm", 1.875f},
                          {"Squats_Rep", "Squats_Rep.anm", 1.875f},
                          {"Squats_End", "Squats_End.anm", 1.875f},
                          {"JogInPlace_Rep", "JogInPlace_Rep.anm", 0.9375f},
                          {"TransStandKneel", "TransStandKneel.anm", 1.5f},
                          {"turnright", "turnright.anm", 1.0f},
                          {"Zero_Rep", "Zero_Rep.anm", 0.0f}});
}

inline std::string FuzzSpeechHeader() {
    return SpeechHeaderText({"Squats_Setup", "Squats_Short", "Squats_Rep1", "Squats_Rep2", "Squats_Form1",
                             "JogInPlace_Setup", "JogInPlace_Rep1"});
}

// The first list holds the pairs that belong to no exercise; each list after it is one exercise.
// Cues give a line's name without its number, so "Squats_Form" goes with Squats_Form1. Corpse uses
// "Zero", whose one clip has the value 0.0, and Grapevine names a whole clip.
inline std::string FuzzExercises() {
    return ExercisesText({{"anim:", "IdleStandBreath"}, {"sets:", "2"}, {"tempo:", "4"}, {"pose:", "standing"}},
                         {{{"exercise:", "Jog In Place"}, {"anim:", "JogInPlace"}, {"focus:", "warmup"}, {"tempo:", "2"},
                           {"setupcue:", "JogInPlace_Setup"}, {"repcue:", "JogInPlace_Rep"}},
                          {{"exercise:", "Squats"}, {"anim:", "Squats"}, {"focus:", "quads"}, {"diff:", "medium"},
                           {"setupcue:", "Squats_Setup"}, {"formcue:", "Squats_Form"}, {"rest:", "1"},
                           {"animfix:", "BR"}, {"dance:", "u 0 rl"}},
                          {{"exercise:", "Corpse"}, {"anim:", "Zero"}, {"focus:", "yoga"}, {"reps:", "3"}},
                          {{"exercise:", "Grapevine"}, {"anim:", "TransStandKneel"}, {"focus:", "cardio"},
                           {"sets:", "1"}, {"diff:", "high"}}});
}

// The three files of the exercise database as disc-cache files.
inline void FuzzGameDataFiles(const std::string& anims, const std::string& speech, const std::string& exercises) {
    // The length leaves out the terminator, and FuzzDiscFile keeps its own copy, so the texts may
    // be temporaries.
    auto add = [](const char* name, const std::string& text) {
        FuzzDiscFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    add("data/gamedata/skelAnims.txt", anims);
    add("data/gamedata/SpeechHeader.txt", speech);
    add("data/gamedata/exercises.txt", exercises);
}
