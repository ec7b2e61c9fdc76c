// Demo disc content: a custom workout file, the fixed list of exercises a workout can be made of
// instead of a generated one.
#include <string>

#include "tools/lib/demo_disc.h"

namespace disc_workouts {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";

struct WorkoutEntry {
    const char* name;
    int duration;  // seconds; 0 keeps the exercise's own
    int rest;      // units of 15 s; -1 keeps the exercise's own
};

const WorkoutEntry kCustomWorkout[] = {
    {"Jog In Place", 30, 0},  {"Arm Circles", 0, -1},  {"Jump Jacks", 40, 0}, {"Knee Ups", 40, 1},
    {"Squats", 45, 1},        {"Lunges", 0, -1},       {"Push Ups", 30, 1},   {"Crunches", 30, 1},
    {"Tree Pose", 40, 0},     {"Shoulder Stretch", 0, -1},
};

std::string WorkoutText(const char* comment, const WorkoutEntry* entries, int count) {
    std::string text = std::string("# ") + comment + "\n[Workout]\nNumExercises = " + std::to_string(count) +
                       "\nIndexOffset = 0\n";
    for (int i = 0; i < count; ++i) {
        const WorkoutEntry& e = entries[i];
        text += "\n[Exercise" + std::to_string(i + 1) + "]\nName = " + e.name + "\n";
        if (e.duration > 0) text += "Duration = " + std::to_string(e.duration) + "\n";
        if (e.rest >= 0) text += "Rest = " + std::to_string(e.rest) + "\n";
    }
    return text;
}

bool WriteWorkouts(DemoDisc& disc, std::string&) {
    disc.AddText(kArchive, "data/gamedata/workout.ini",
                 WorkoutText("Custom workout of the demo disc: exercises in order, with their duration in seconds "
                             "and rest in units of 15 s where they differ from the exercise's own.",
                             kCustomWorkout, static_cast<int>(sizeof kCustomWorkout / sizeof kCustomWorkout[0])));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(workouts, "workout files", 30, WriteWorkouts);

}  // namespace disc_workouts
