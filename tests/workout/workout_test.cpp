// Whole workouts through the workout phase, each played by a tracker script with fixed seeds,
// against golden traces of the workout logic's state changes (tests/workout/golden/road_*: the
// script and its trace).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"

namespace {

struct Road {
    const char* name;
    eWhim whim;
    bool guest;
    int totalWorkouts, totalPhysChal;
    bool equipped;
};

// A guest has no physical challenge and no focus question; a registered player with no
// challenge recorded has the challenge due; one with a challenge done has focus questions.
const Road kRoads[] = {
    {"normal", WHIM_CARDIO, true, 0, 0, false},
    {"yoga", WHIM_YOGA, true, 0, 0, false},
    {"challenge", WHIM_CARDIO, false, 0, 0, false},
    {"pause_resume", WHIM_CARDIO, true, 0, 0, false},
    {"pause_end", WHIM_CARDIO, true, 0, 0, false},
    {"pause_tutorial", WHIM_CARDIO, true, 0, 0, false},
    {"focus_change", WHIM_UPPER_BODY, false, 0, 1, true},
};

void ExpectRoadTrace(const Road& road) {
    WorkoutRunSetup s;
    s.script = ReadFileText(std::string(FC_SOURCE_DIR) + "/tests/workout/golden/road_" + road.name + ".script");
    s.whim = road.whim;
    s.guest = road.guest;
    s.totalWorkouts = road.totalWorkouts;
    s.totalPhysChal = road.totalPhysChal;
    s.equipped = road.equipped;
    ExpectGolden(std::string("road_") + road.name + ".txt", WorkoutRun::Trace(s));
}

// One test a road, so that the whole workouts run side by side.
static_assert(sizeof(kRoads) / sizeof(kRoads[0]) == 7, "a test for every road");
TEST(WorkoutRoads, Normal) { ExpectRoadTrace(kRoads[0]); }
TEST(WorkoutRoads, Yoga) { ExpectRoadTrace(kRoads[1]); }
TEST(WorkoutRoads, Challenge) { ExpectRoadTrace(kRoads[2]); }
TEST(WorkoutRoads, PauseResume) { ExpectRoadTrace(kRoads[3]); }
TEST(WorkoutRoads, PauseEnd) { ExpectRoadTrace(kRoads[4]); }
TEST(WorkoutRoads, PauseTutorial) { ExpectRoadTrace(kRoads[5]); }
TEST(WorkoutRoads, FocusChange) { ExpectRoadTrace(kRoads[6]); }

}  // namespace
