// A workout phase run inside the test process: the console's memory laid out as start-up lays it
// out, the demo disc (written once per process) with its base archive added, and the phase
// driven frame by frame with a fixed 60 Hz clock, drawing nothing. A tracker script plays the
// player. The run records the workout logic's state changes with the workout time.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "menu_engine/core/memory.h"
#include "vision/tracker_script.h"
#include "workout/profile_whim.h"

class CProfile;
class DC_NgcGX;
class TempDir;

struct WorkoutRunSetup {
    std::string script;         // tracker script text
    eWhim whim = WHIM_CARDIO;   // today's focus
    int length = 1;             // quarter hours
    bool guest = true;          // a guest never has a physical challenge or a focus question
    int totalWorkouts = 0;      // workouts and challenges in the profile's history
    int totalPhysChal = 0;
    bool equipped = false;      // owns a step, a ball and hand weights
    // A workout file's text: the run plays it instead of a generated workout.
    std::string workoutFile;
    // A "game.ini" text read instead of the disc's (and of the one a workout file brings).
    std::string gameIni;
    // The word the phase hands to the workout logic's set-up (1: the test coach script only).
    int gameParam = 0;
    // The console's date (the calendar time starts at noon of it).
    int year = 2026, month = 3, day = 2;
    // Called last on the current profile, with the clock and the random generators set.
    std::function<void(CProfile&)> profile;
};

class WorkoutRun {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    WorkoutRun();
    ~WorkoutRun();
    WorkoutRun(const WorkoutRun&) = delete;
    WorkoutRun& operator=(const WorkoutRun&) = delete;

    // Starts the phase (its initialisation) for the profile and the script; false with a
    // message in error when the script does not parse.
    bool Begin(const WorkoutRunSetup& setup, std::string& error);
    // One frame of the phase of dt seconds (the time base moves as much); false once the phase
    // is done.
    bool Frame(float dt = FRAME);
    // Frames until the phase is done or maxFrames have run; true when it is done.
    bool RunToEnd(long maxFrames);
    // Frames until the workout logic is in the state (checked after each frame); false when
    // maxFrames ran first.
    bool RunUntilState(int state, long maxFrames);
    // Ends the phase; the current profile becomes a guest's with the defaults again. Called by
    // the destructor when still running.
    void End();

    // The copy of the demo disc that runs of a workout file read (made once a process, removed
    // at exit); null when it cannot be made. A test that changes disc files changes them here.
    static const TempDir* RunDisc();

    // Runs a whole phase and returns its trace ("TIME  Change State: A -> B", the exercise that
    // starts after an entry into GS_WORKOUT_EXERCISE, and how the phase ended).
    static std::string Trace(const WorkoutRunSetup& setup, long maxFrames = 80000);
    // The same trace of a begun run, played from where it is; afterFrame (when set) is called
    // after each frame. The run is not ended.
    std::string TraceToEnd(long maxFrames = 80000, const std::function<void()>& afterFrame = nullptr);

    // "TIME  Change State: ..." lines and other notes, in order.
    std::vector<std::string> lines;
    std::vector<std::string> errors;  // errors the game reported (none stops the test process)
    std::string debug;                // the whole debug text of the run
    long frames = 0;

private:
    TTrackerScript m_script;
    bool m_running = false;
    bool m_customWorkout = false;
    // The menu engine's hooks before the phase pointed them at its menu block.
    sorvo::AllocFunction m_menuAlloc = nullptr;
    sorvo::FreeFunction m_menuFree = nullptr;
};

// One exercise of a workout file: its name, its length in seconds and its rest in units of 15 s.
struct WorkoutFileEntry {
    std::string name;
    double duration;
    int rest = 0;
};
// The text of a workout file of the exercises in order.
std::string WorkoutFileText(const std::vector<WorkoutFileEntry>& entries);

// The debug text without the actor loads' loose-file lines and the fonts' complaints (a run
// without a display context loads a font without its picture).
std::string DebugWithoutActorLoads(std::string text);

// The golden file tests/workout/golden/NAME: compared with text, or written anew when
// FC_UPDATE_GOLDEN is set.
void ExpectGolden(const std::string& name, const std::string& text);

// The coach's statements queued since the script was cleared, each as "COMMAND CHANNEL
// [RESOURCE]" or, for a timed wait, "wait SECONDS".
std::vector<std::string> QueuedStatements();
// Each statement against its pattern, in which '*' stands for any text (a random variant).
void ExpectStatements(const std::vector<std::string>& actual, const std::vector<std::string>& expected);
// A clear coach script and a silent coach.
void ClearCoachScript();

// A display context for a run, so that its frames are drawn (the render targets made, the
// passes run). The run ends before it goes.
class WorkoutRunDisplay {
public:
    WorkoutRunDisplay();
    ~WorkoutRunDisplay();
    WorkoutRunDisplay(const WorkoutRunDisplay&) = delete;
    WorkoutRunDisplay& operator=(const WorkoutRunDisplay&) = delete;

private:
    DC_NgcGX* m_poDC;
};
