// Demo disc content: the exercise database, with the animation table and the speech table that
// it names. Every exercise gets "<Id>_Start", "<Id>_Rep" and "<Id>_End" animations whose
// lengths are whole beats at 128 beats per minute, and setup, repetition and form cues.
#include <string>
#include <vector>

#include "tools/fctool/demo_exercises.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/exercise_text.h"

namespace {

// All three tables written below go into this archive. DemoMotions later reads skelAnims.txt back
// by its path on the disc.
const char kArchive[] = "data/gamedata/gamedata.pak";

// Every generator category, pose and equipment kind; the yoga set; the group exercises.
const DemoExercise kExercises[] = {
    // Warm-up.
    {"Jog In Place", "warmup", "low", "none", "standing", 2, 0, 2, 4, 4, ""},
    {"Step Touch", "warmup", "low", "none", "standing", 2, 0, 4, 4, 4, "mirror: 1"},
    {"Arm Circles", "warmflex", "low", "none", "standing", 1, 0, 4, 4, 4, ""},
    {"Side Reach", "warmflex", "low", "none", "standing", 1, 0, 8, 4, 4, "mirror: 1"},
    // Dance.
    {"Grapevine", "cardio", "medium", "none", "standing", 2, 0, 8, 4, 4, "dance: r r r 0 l l l 0"},
    {"Box Step", "cardio", "mediumlow", "none", "standing", 2, 0, 4, 4, 4, "dance: u r d l"},
    {"Basic Step", "cardio", "low", "step", "standing", 2, 0, 4, 4, 4, "dance: u u d d;equipfix: BL"},
    // Cardio.
    {"Jump Jacks", "cardio", "medium", "none", "standing", 2, 0, 2, 4, 4, ""},
    {"Hops", "cardio", "medium", "none", "standing", 2, 0, 2, 4, 4, ""},
    {"Knee Ups", "cardio", "mediumlow", "none", "standing", 2, 0, 4, 4, 4, ""},
    {"Cross Country", "cardio", "mediumhigh", "none", "standing", 2, 0, 4, 4, 4, ""},
    {"Fast Step Ups", "cardio", "high", "step", "standing", 2, 0, 4, 4, 4, "equipfix: L"},
    // Lower body.
    {"Squats", "quads", "medium", "none", "standing", 2, 0, 4, 4, 4, "metacategory: squats"},
    {"Lunges", "glutes", "medium", "none", "standing", 2, 0, 8, 4, 4, "metacategory: lunges;mirror: 1"},
    {"Hamstring Curl", "hamstrings", "mediumlow", "none", "standing", 2, 0, 4, 4, 4, ""},
    {"Calf Raises", "calves", "low", "weights", "standing", 2, 0, 4, 4, 4, ""},
    {"Ball Squats", "quads", "mediumhigh", "ball", "standing", 2, 0, 8, 4, 4, "equipfix: BR"},
    {"Step Ups", "glutes", "high", "stepandweights", "standing", 2, 0, 4, 4, 4, "equipfix: BL"},
    // Compound.
    {"Squat Press", "compound", "mediumhigh", "weights", "standing", 2, 0, 8, 4, 4, ""},
    {"Lunge Twist", "compound", "medium", "none", "standing", 2, 0, 8, 4, 4, "focus2: core"},
    // Chest.
    {"Push Ups", "chest", "medium", "none", "kneeling", 2, 0, 4, 4, 4, ""},
    {"Ball Chest Press", "chest", "mediumhigh", "ballandweights", "ballsitweights", 2, 0, 4, 4, 4, ""},
    // Back.
    {"Back Extension", "back", "mediumlow", "none", "kneeling", 2, 0, 8, 4, 4, ""},
    {"Bent Over Row", "back", "medium", "weights", "standing", 2, 0, 4, 4, 4, ""},
    // Shoulders.
    {"Shoulder Press", "front shoulder", "medium", "ballandweights", "ballsitweights", 2, 0, 4, 4, 4, ""},
    {"Lateral Raise", "medial", "medium", "weights", "standing", 2, 0, 4, 4, 4, "animfix: R"},
    {"Arm Raises", "medial", "low", "none", "standing", 2, 0, 4, 4, 4, ""},
    {"Rear Fly", "rear", "mediumhigh", "weights", "sitting", 2, 0, 4, 4, 4, ""},
    // Biceps.
    {"Bicep Curl", "bicep", "medium", "weights", "standing", 2, 0, 4, 4, 4, ""},
    {"Isometric Curl", "bicep", "low", "none", "sitting", 2, 0, 8, 4, 4, ""},
    // Triceps.
    {"Tricep Dips", "tricep", "medium", "none", "sitting", 2, 0, 4, 4, 4, ""},
    {"Tricep Kickback", "tricep", "mediumhigh", "weights", "kneeling", 2, 0, 4, 4, 4, "animfix: R"},
    // Core.
    {"Crunches", "core", "medium", "none", "sitting", 2, 0, 4, 4, 4, "metacategory: situps"},
    {"Ball Crunch", "core", "mediumhigh", "ball", "ballsit", 2, 0, 4, 4, 4, "equipfix: R"},
    {"Ball Twist", "core", "medium", "ball", "ballsitbands", 2, 0, 8, 4, 4, ""},
    {"Plank", "core", "high", "none", "kneeling", 1, 4, 4, 4, 4, "animfix: L"},
    // Yoga: the salutations and flows the generator names, the closing poses and free poses.
    {"Sun Salutation I", "yoga", "low", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Sun Salutation II", "yoga", "medium", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Sun Salutation III", "yoga", "high", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Yoga Flow 1", "yoga", "low", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Yoga Flow 2", "yoga", "mediumlow", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Yoga Flow 3", "yoga", "medium", "none", "kneeling", 1, 1, 16, 8, 8, ""},
    {"Yoga Flow 4", "yoga", "mediumhigh", "none", "sitting", 1, 1, 16, 8, 8, ""},
    {"Corpse", "yoga", "low", "none", "sitting", 1, 1, 16, 8, 8, ""},
    {"Long Corpse", "yoga", "low", "none", "sitting", 1, 2, 16, 8, 8, ""},
    {"Mountain Pose", "yoga", "low", "none", "standing", 1, 1, 16, 8, 8, ""},
    {"Tree Pose", "yoga", "medium", "none", "standing", 2, 0, 16, 8, 8, "mirror: 1"},
    {"Warrior Pose", "yoga", "medium", "none", "standing", 2, 0, 16, 8, 8, "animfix: BR"},
    {"Child Pose", "yoga", "low", "none", "kneeling", 2, 0, 16, 8, 8, ""},
    {"Seated Twist", "yoga", "mediumlow", "none", "sitting", 2, 0, 16, 8, 8, ""},
    // Cool-down.
    {"Slow March", "cooldown", "low", "none", "standing", 1, 0, 4, 4, 4, ""},
    {"Shoulder Stretch", "coolflex", "low", "none", "standing", 1, 0, 8, 4, 4, ""},
    {"Chest Opener", "coolflex", "low", "none", "sitting", 1, 0, 8, 4, 4, ""},
    {"Quad Stretch Left", "coolflex", "low", "none", "standing", 1, 0, 8, 4, 4, ""},
    {"Quad Stretch Right", "coolflex", "low", "none", "standing", 1, 0, 8, 4, 4, ""},
    {"Hamstring Stretch", "coolflex", "low", "none", "sitting", 1, 0, 8, 4, 4, ""},
};

// Idles of every pose and the transitions through standing.
const char* const kIdleAnims[] = {
    "IdleStand_2",     "IdleStand_3c",       "IdleStand_4a",         "IdleStand_4b",       "IdleStand_4c",
    "IdleStandBreath", "IdleStandCount",     "IdleStandHairFix01",   "IdleStandExhaused_1", "IdleStandExhausted_3",
    "IdleStandFatigue_1", "IdleStandFatigue_2", "IdleStandTapFoot",  "IdleKneelBreath",    "IdleKneel01",
    "IdleKneelOneSec", "IdleKneelQtrSec",    "IdleKneelHalfSec",     "IdleKneelShoeFix",   "IdleKneelShirtFix",
    "IdleSitBreath01", "IdleBallSitBreath",  "IdleBallHairFix",      "IdleBallShoeFix",    "IdleBallQtrSec",
    "IdleBallHalfSec", "IdleBallOneSec",     "IdleBallShirtFix",     "IdleStandBreath_Rep", "IdleStandCount_Rep",
    "TransStandKneel", "TransKneelStand",    "TransStandSit",        "TransSitStand",      "TransStandSitBall",
    "TransBallSitStand",
};
// The turns of the exercises with an animation fix (pose prefix + turn and back-to-idle texts).
const char* const kTurnAnims[] = {
    "turnright",      "turnleft_to_idle",          "knee_turnleft",         "knee_turnright_toidle",
    "knee_turnright", "knee_turnleft_to_idle",     "stepback_turnright",    "stepforward_turnleft_toidle",
};

// Lines the coach says outside the exercises: groups of variants and single lines.
const char* const kSpeechGroups[] = {
    "ConvFeelQ1ResA", "ConvFeelQ1ResB", "ConvFeelQ1ResC", "ConvFeelQ2ResA", "ConvFeelQ2ResB",
    "ConvFeelQ2ResC", "ConvRmndWO", "ConvHRM", "ConvWarmupIntro", "ConvTrans", "ConvFindBeat",
    "S_ConvFeelIntro", "ConvYogaIntro", "S_ConvCoolDownIntro", "S_ConvError", "S_ConvErrorNotMoving",
    "S_ConvNotAnExercise", "S_ConvErrorWrongExercise", "S_ConvErrorArmsAndLegs", "S_ConvErrorArms",
    "S_ConvErrorArmRight", "S_ConvErrorArmLeft", "S_ConvErrorLegs", "S_ConvErrorLegRight",
    "S_ConvErrorLegLeft", "S_ConvErrorTooFast", "S_ConvErrorOutOfScreen", "S_ConvCoolDownBad",
    "S_ConvCoolDownA", "S_ConvCorrectingError", "S_ConvTutButton", "S_ConvScore90", "S_ConvScore80",
    "S_ConvScore70", "S_ConvScore50", "S_ConvScore0", "ConvHistEHigh",
};
// A run of numbered lines, with both ends included. A run need not start at 1: {"ConvYogaWrap", 4,
// 6} gives "ConvYogaWrap_04", "ConvYogaWrap_05" and "ConvYogaWrap_06".
struct NumberedLines {
    const char* prefix;
    int first, last;
};
const NumberedLines kNumberedLines[] = {
    {"ConvFeelQ1", 1, 1},          {"Conv8Reps", 1, 1},          {"Conv10Reps", 1, 1},
    {"Conv12Reps", 1, 1},          {"ConvBreakWater", 1, 4},     {"ConvBreakIntro", 1, 4},
    {"ConvBreakWrap", 1, 4},       {"ConvMiscFuncChgMus", 1, 3}, {"ConvAndDone", 1, 1},
    {"ConvAndRelax", 1, 1},        {"ConvWarmupWrap", 1, 8},     {"ConvTutPost", 1, 2},
    {"ConvMiscMotiv", 1, 10},      {"ConvMotivHRM", 1, 1},       {"ConvMiscMotivCardio", 1, 10},
    {"ConvMiscMotivStrength", 1, 13}, {"ConvYogaWrap", 4, 6},    {"ConvYogaSpaceWrap", 1, 2},
    {"ConvCooldownWrap", 1, 4},    {"S_ConvIntroScore", 2, 2},   {"ConvPCResA", 2, 4},
    {"S_ConvEquipA", 1, 3},        {"S_ConvEquipB", 1, 3},       {"S_ConvEquipC", 1, 3},
    {"S_ConvEquipE", 1, 4},        {"S_ConvEquipF", 2, 11},
};
// These go into the speech table as they stand, without a number.
const char* const kSingleLines[] = {"LetsGo", "LetsContinue", "LetsDoAnotherSet"};

// Pads the number to two digits: ("ConvWarmupWrap", 8) gives "ConvWarmupWrap_08" and 10 gives
// "_10". The buffer has room for the underscore, six digits and the terminator; snprintf would cut
// off anything longer.
std::string Numbered(const std::string& prefix, int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "_%02d", n);
    return prefix + buf;
}

// One beat lasts 60 / 128 = 0.46875 s, so 4 beats give 1.875 s, 8 give 3.75 s and 16 give 7.5 s.
float BeatsToSeconds(int beats) { return static_cast<float>(beats) * 60.0f / 128.0f; }

// The exercise's extra lines as keys and values.
ExerciseRecordText ExtraLines(const DemoExercise& e) {
    // Lines keep their order, and an empty `extra` gives no lines. Nothing is trimmed: a blank
    // after a ';' would become the first character of the next line and leave that line with an
    // empty key.
    ExerciseRecordText lines;
    const std::string extra = e.extra;
    size_t start = 0;
    while (start < extra.size()) {
        size_t end = extra.find(';', start);
        // The last line has no ';' after it, so it runs to the end of the text.
        if (end == std::string::npos) end = extra.size();
        const std::string line = extra.substr(start, end - start);
        const size_t blank = line.find(' ');
        // Only the first blank separates key and value, so "dance: r r r 0 l l l 0" keeps "r r r 0
        // l l l 0" as its value. The key keeps its colon, as the keys in Record() do. A line
        // without a blank becomes a key with an empty value.
        lines.push_back({line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1)});
        // After the last line this is one past the size, which ends the loop.
        start = end + 1;
    }
    return lines;
}

// Builds the database record of one exercise. The animation and cue lines hold only base names
// derived from DemoIdent: "Squats" gives "Squats" for the animations and "Squats_Rep" for the
// repetition cues, while the tables list "Squats_Start" or "Squats_Rep1". A change to the suffixes
// here has to be matched in WriteExercises() and DemoExerciseCues().
ExerciseRecordText Record(const DemoExercise& e) {
    const std::string id = DemoIdent(e.name);
    ExerciseRecordText r = {
        {"exercise:", e.name},      {"anim:", id},
        {"focus:", e.focus},        {"diff:", e.difficulty},
        {"appar:", e.equipment},    {"pose:", e.pose},
        {"sets:", std::to_string(e.sets)}, {"tempo:", std::to_string(e.tempo)},
        {"setupcue:", id + "_Setup"}, {"repcue:", id + "_Rep"},
        {"formcue:", id + "_Form"},
    };
    // With 0 the line is left out altogether rather than written as "reps: 0". Plank, for one,
    // sets 4 and gets the line.
    if (e.reps > 0) r.push_back({"reps:", std::to_string(e.reps)});
    // Extra lines come last: "animfix:" needs the pose.
    for (const auto& line : ExtraLines(e)) r.push_back(line);
    return r;
}

// Fills three lists from the same exercise table and writes each as a text file, so that the names
// a record refers to are also in the animation and speech tables. An exercise added to kExercises
// therefore needs no entry of its own in the other two.
bool WriteExercises(DemoDisc& disc, std::string&) {
    // As in Record(), "pose:" stands before "animfix:" here, and that order has to stay.
    const ExerciseRecordText defaults = {
        {"exercise:", "default"}, {"anim:", "IdleStandBreath"}, {"diff:", "medium"},
        {"appar:", "none"},       {"pose:", "standing"},        {"metacategory:", "None"},
        {"sets:", "2"},           {"rest:", "0"},               {"tempo:", "4"},
        {"mirror:", "0"},         {"saylongcue:", "1"},         {"timing:", "0.5"},
        {"dance:", "None"},       {"animfix:", "None"},         {"equipfix:", "None"},
    };
    std::vector<ExerciseRecordText> records;
    std::vector<SkelAnimText> anims;
    std::vector<std::string> speech;
    // Idles first: the exercises never use the table's first entry.
    for (const char* name : kIdleAnims) anims.push_back({name, std::string(name) + ".anm", 2.0f});
    // A turn takes 4 beats, 1.875 s, whatever the tempo of the exercise it belongs to.
    for (const char* name : kTurnAnims) anims.push_back({name, std::string(name) + ".anm", BeatsToSeconds(4)});
    for (const DemoExercise& e : kExercises) {
        records.push_back(Record(e));
        const std::string id = DemoIdent(e.name);
        anims.push_back({id + "_Start", id + "_Start.anm", BeatsToSeconds(e.startBeats)});
        // One repetition lasts `tempo` beats: Squats, with a tempo of 4, gets 1.875 s, and Tree
        // Pose, with 16, gets 7.5 s. DemoMotions builds the motion to the length given here, so
        // the table and the motion file agree.
        anims.push_back({id + "_Rep", id + "_Rep.anm", BeatsToSeconds(e.tempo)});
        anims.push_back({id + "_End", id + "_End.anm", BeatsToSeconds(e.endBeats)});
        // The exercise archives' writer looks up these same cues as sound events and fails on one
        // it cannot find, so both take the names from DemoExerciseCues().
        for (const std::string& cue : DemoExerciseCues(e)) speech.push_back(cue);
    }
    // Each group has three variants, "_01" to "_03".
    for (const char* group : kSpeechGroups)
        for (int i = 1; i <= 3; ++i) speech.push_back(Numbered(group, i));
    // `last` is included, so a run with equal ends gives a single line.
    for (const NumberedLines& lines : kNumberedLines)
        for (int i = lines.first; i <= lines.last; ++i) speech.push_back(Numbered(lines.prefix, i));
    for (const char* line : kSingleLines) speech.push_back(line);

    disc.AddText(kArchive, "data/gamedata/exercises.txt",
                 ExercisesText(defaults, records,
                               "Exercise database of the demo disc.\nThe first record holds the defaults."));
    // DemoMotions splits these lines at blanks into kind, name, file and seconds, so a name with a
    // blank in it would shift the fields and the line would be dropped there.
    disc.AddText(kArchive, "data/gamedata/skelAnims.txt",
                 SkelAnimsText(anims, "Animations of the coach: name, file, seconds."));
    disc.AddText(kArchive, "data/gamedata/SpeechHeader.txt",
                 SpeechHeaderText(speech, "Speech events of the coach."));
    return true;
}

}  // namespace

// Returns a copy of the table, but the texts in it are pointers to string literals, so they stay
// valid after the vector is gone.
std::vector<DemoExercise> DemoExercises() { return std::vector<DemoExercise>(std::begin(kExercises), std::end(kExercises)); }

// Only the blank character is dropped and the case is kept: "Sun Salutation II" gives
// "SunSalutationII". Two exercises whose names differ only in blanks would share their animations
// and cues, so names must differ in more than that. `name` must not be null.
std::string DemoIdent(const char* name) {
    std::string id;
    for (const char* p = name; *p; ++p)
        if (*p != ' ') id += *p;
    return id;
}

// Gives ten names, for Squats "Squats_Setup", "Squats_Short", "Squats_Rep1" to "Squats_Rep4" and
// "Squats_Form1" to "Squats_Form4". The numbers have neither the underscore nor the padding that
// Numbered() adds.
std::vector<std::string> DemoExerciseCues(const DemoExercise& e) {
    const std::string id = DemoIdent(e.name);
    std::vector<std::string> cues = {id + "_Setup", id + "_Short"};
    for (int i = 1; i <= 4; ++i) cues.push_back(id + "_Rep" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) cues.push_back(id + "_Form" + std::to_string(i));
    return cues;
}

// The key must include its colon, since ExtraLines() keeps it: "animfix:" finds "R" for Lateral
// Raise, while "animfix" finds nothing. The first match wins if a key is repeated. A key without a
// value cannot be told from one that is absent, as both give "".
std::string DemoExtra(const DemoExercise& e, const std::string& key) {
    for (const auto& line : ExtraLines(e))
        if (line.first == key) return line.second;
    return "";
}

// The 20 puts this writer ahead of the exercise archives' at 45, which needs skelAnims.txt on the
// disc for the lengths of its motions. Moved behind it, the exercises' motions would not find
// their lengths in the table.
DEMO_DISC_WRITER(exercises, "exercise database", 20, WriteExercises);
