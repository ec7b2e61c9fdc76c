// The program on the demo disc: the game starts in the workout's loading screen, runs a
// generated workout and goes back to the menus when it is over: ended early from the pause menu
// by a tracker script; the demo workout with no script at all, its generated start and its
// entries in pieces from workout files (which also check when each exercise's archive is loaded).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"

namespace {

// The first workout of a run's trace: the first exercise's archive is loaded under the
// introduction, each next one during the exercise before it (or the rest after that exercise),
// and every one loads. A run cut short by its frame limit may end in an exercise that has loaded
// the next one's archive already. Returns the archives' file names (STEP_TOUCH.pak), in order.
std::vector<std::string> ExpectEachArchiveLoadedDuringTheExerciseBefore(const std::string& trace, bool cut = false) {
    const std::string err = trace.substr(0, trace.find("Change State: GS_WORKOUT_END -> GS_MENUS"));
    const std::string loading = ": Loading PAK file ";
    const std::string folder = "/data/actors/anims/exercises/";
    std::string state = "none";
    std::vector<std::string> archives;  // in order
    int exercisesEntered = 0;
    std::string line;
    for (size_t at = 0; at < err.size(); at += line.size() + 1) {
        const size_t end = err.find('\n', at);
        line = err.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t change = line.find("Change State: ");
        if (change != std::string::npos) {
            state = line.substr(line.find(" -> ") + 4);
            exercisesEntered += state == "GS_WORKOUT_EXERCISE";
        }
        const size_t l = line.find(loading);
        if (l == std::string::npos || line.find(folder) == std::string::npos) continue;
        const std::string archive = line.substr(l + loading.size());
        if (archives.empty())
            EXPECT_EQ(state, "GS_WORKOUT_INTRO") << archive;
        else
            EXPECT_TRUE(state == "GS_WORKOUT_EXERCISE" || state == "GS_WORKOUT_REST") << archive << " in " << state;
        // Each is asked for once per exercise: by the one before it.
        EXPECT_EQ(static_cast<int>(archives.size()), exercisesEntered) << archive;
        archives.push_back(archive.substr(archive.rfind('/') + 1));
        EXPECT_NE(err.find(": PAK file " + archive + " loading succesful in ("), std::string::npos) << archive;
    }
    const int loaded = static_cast<int>(archives.size());
    if (!(cut && loaded == exercisesEntered + 1)) {
        EXPECT_EQ(loaded, exercisesEntered);
    }
    EXPECT_EQ(DebugWithoutActorLoads(err).find("not found"), std::string::npos);
    EXPECT_EQ(err.find("loading failed"), std::string::npos);
    return archives;
}

TEST(WorkoutProgram, TheDemoDiscRunsAWorkoutToItsEndAndBackToTheMenus) {
    TempDir nand, files;
    files.Write("player.script",
                "answer feel 1 after 1\n"
                "at 24 press ToggleMenuInGame\n"
                "answer option 5 after 1    # end the workout\n"
                "answer option 0 after 1    # leave the results\n");
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --headless --fixed-step --seed 1 --trace --frames 2400" +
                                       " --tracker-script " + (files / "player.script"));
    ASSERT_EQ(r.status, 0) << r.err;
    // In this order.
    const std::vector<std::string> road = {
        "App state: APP_STATE_GAMELOADSCR_INIT -> APP_STATE_GAMEINIT",
        "Change State: Unknown -> GS_WORKOUT_INTRO",
        "Change State: GS_WORKOUT_INTRO -> GS_WORKOUT_QUESTION",
        "Change State: GS_WORKOUT_QUESTION -> GS_WORKOUT_SYNCHRO",
        "Change State: GS_WORKOUT_SYNCHRO -> GS_WORKOUT_EXERCISE_EQUIPMENT",
        "Change State: GS_WORKOUT_EXERCISE_EQUIPMENT -> GS_WORKOUT_EXERCISE",
        "Change State: GS_WORKOUT_EXERCISE -> GS_WORKOUT_PAUSE",
        "Change State: GS_WORKOUT_PAUSE -> GS_WORKOUT_END",
        "Change State: GS_WORKOUT_END -> GS_MENUS",
        "App state: APP_STATE_GAMELOOP -> APP_STATE_GAMEFINISH",
        "App state: APP_STATE_GAMEFINISH -> APP_STATE_MENULOADSCR_INIT1",
    };
    size_t at = 0;
    for (const std::string& line : road) {
        const size_t found = r.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
        at = found + line.size();
    }
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

// A workout file handed over at start: its three exercises in order, each after its equipment,
// then the end and the menus.
TEST(WorkoutProgram, TheStartOptionsWorkoutFileIsPlayedToItsEnd) {
    TempDir nand, files;
    files.Write("short.ini", WorkoutFileText({{"Squats", 5, 1}, {"Lunges", 5}, {"Crunches", 5}}));
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --headless --fixed-step --seed 1 --trace --frames 3600" +
                                       " --start APP_STATE_GAMELOADSCR_INIT --workout " + (files / "short.ini"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    size_t at = 0;
    for (const std::string line :
         {"Change State: Unknown -> GS_WORKOUT_INTRO", "exercises/SQUATS.pak", "-> GS_WORKOUT_EXERCISE\n",
          "exercises/LUNGES.pak", "-> GS_WORKOUT_REST", "-> GS_WORKOUT_EXERCISE\n", "exercises/CRUNCHES.pak",
          "-> GS_WORKOUT_EXERCISE\n", "-> GS_WORKOUT_END", "Change State: GS_WORKOUT_END -> GS_MENUS"}) {
        const size_t found = r.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.err.substr(at, 4000);
        at = found + line.size();
    }
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    EXPECT_EQ(ExpectEachArchiveLoadedDuringTheExerciseBefore(r.err).size(), 3u);
}

// A bad workout file handed over is told in one line naming it, and only its workout ends: at
// once, back to the menus, the program going on.
TEST(WorkoutProgram, ABadStartOptionsWorkoutFileEndsOnlyItsWorkout) {
    TempDir nand, files;
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"unknown.ini", WorkoutFileText({{"Squats", 5}, {"Moonwalk", 5}}), "Bad exercise name Moonwalk"},
        {"empty.ini", "[Workout]\n", "has no NumExercises in a [Workout] section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.Write(c.name, c.text);
        const CommandResult r =
            RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") +
                       " --headless --fixed-step --seed 1 --trace --frames 600 --start APP_STATE_GAMELOADSCR_INIT"
                       " --workout " + (files / c.name));
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
        const size_t told = r.err.find(files / c.name);
        ASSERT_NE(told, std::string::npos) << r.err.substr(0, 4000);
        const std::string said = r.err.substr(told, r.err.find('\n', told) - told);
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        EXPECT_NE(said.find("the workout ends"), std::string::npos) << said;
        size_t at = 0;
        for (const std::string step : {"Change State: Unknown -> GS_WORKOUT_INTRO",
                                       "Change State: GS_WORKOUT_INTRO -> GS_WORKOUT_END",
                                       "Change State: GS_WORKOUT_END -> GS_MENUS",
                                       "App state: APP_STATE_GAMEFINISH -> APP_STATE_MENULOADSCR_INIT1"}) {
            const size_t found = r.err.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << "\n" << r.err.substr(0, 4000);
            at = found + step.size();
        }
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    }
}

// The demo workout: the 15-minute workout the demo disc generates for a guest in a run with seed 1
// on 2026-12-12 and nobody in front of the camera, entry by entry as it was played (the rest slot
// between two poses as the rest of the exercise before it). Played whole it takes some 56,000
// frames; a workout file of its entries plays it again in consecutive pieces, each a test of its
// own, so that they run side by side.
const WorkoutFileEntry kDemoWorkout[] = {
    {"Step Touch", 30},     {"Side Reach", 15},     {"Jog In Place", 33.75}, {"Arm Circles", 15},
    {"Side Reach", 15},     {"Arm Circles", 15},    {"Grapevine", 30},       {"Grapevine", 30},
    {"Hops", 30},           {"Knee Ups", 30},       {"Cross Country", 30},   {"Cross Country", 30},
    {"Box Step", 30},       {"Jump Jacks", 33.75},  {"Grapevine", 30},       {"Hops", 30},
    {"Knee Ups", 30},       {"Knee Ups", 30},       {"Box Step", 30},        {"Jump Jacks", 33.75},
    {"Grapevine", 30},      {"Hops", 30},           {"Knee Ups", 30},        {"Hamstring Curl", 30, 1},
    {"Hamstring Curl", 30, 1}, {"Squats", 30, 1},   {"Lunge Twist", 30, 1},  {"Chest Opener", 15, 1},
    {"Slow March", 15},     {"Shoulder Stretch", 15, 1}, {"Chest Opener", 15, 1},
};
constexpr size_t kDemoWorkoutSize = sizeof kDemoWorkout / sizeof kDemoWorkout[0];
constexpr size_t kFirstCoolDown = 27;  // the cool-down begins before it

// The archive of an exercise: its name in capitals, spaces as underscores.
std::string ArchiveOf(const std::string& exercise) {
    std::string name = exercise;
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + ".pak";
}

// The steps of a run's trace in this order.
void ExpectInOrder(const std::string& trace, const std::vector<std::string>& steps) {
    size_t at = 0;
    for (const std::string& step : steps) {
        const size_t found = trace.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << trace.substr(at, 4000);
        at = found + step.size();
    }
}

// The demo workout's own start, generated: the first exercise's archive loaded under the
// introduction, the next ones during the exercises before them, as in the entries above. The run
// stops early in the second exercise.
TEST(WorkoutProgram, TheDemoWorkoutStartsAsGenerated) {
    TempDir nand;
    const CommandResult r =
        RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") +
                   " --headless --fixed-step --seed 1 --date 2026-12-12 --trace --frames " +
                   std::to_string(60 * (16 + 30 + 5)));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    ExpectInOrder(r.err, {"Change State: Unknown -> GS_WORKOUT_INTRO", "-> GS_WORKOUT_QUESTION",
                          "-> GS_WORKOUT_SYNCHRO", "-> GS_WORKOUT_EXERCISE\n", "-> GS_WORKOUT_EXERCISE\n"});
    EXPECT_EQ(r.err.find("GS_WORKOUT_PAUSE"), std::string::npos);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    EXPECT_EQ(ExpectEachArchiveLoadedDuringTheExerciseBefore(r.err, /*cut=*/true),
              (std::vector<std::string>{ArchiveOf(kDemoWorkout[0].name), ArchiveOf(kDemoWorkout[1].name),
                                        ArchiveOf(kDemoWorkout[2].name)}));
}

// What a piece's run plays besides its entries' time, in seconds: the loading screen, introduction,
// feel question and synchro before the first exercise; the lead-in's whole bars (6 s plays up to a
// bar more); the cool-down exercises' getting down and up. The run stops kStopAfterEnd after the
// workout's end (GS_WORKOUT_END falls 15.7 to 17.7 s after the entries' time, 19.1 s with
// cool-down exercises, the same in every build: the step is fixed). The last piece goes on to the
// end's page and back to the menus.
constexpr double kBeforeFirstExercise = 16.1;
constexpr double kLeadInBar = 1.9;
constexpr double kCoolDownPoses = 3.4;
constexpr double kStopAfterEnd = 1.5;
constexpr double kToTheMenus = 15.6;

// The demo workout's entries first to last from a workout file, to the end (and back to the menus
// in the last piece), with nobody in front of the camera: each exercise played through, its
// archive loaded during the exercise before it, and no pause. Pieces overlap by an entry, whose
// exercise was played whole in the piece before: here only a short lead-in (its rest kept) during
// which the next archive loads.
void PlayDemoWorkout(size_t first, size_t last) {
    ASSERT_LE(last, kDemoWorkoutSize - 1);
    std::vector<WorkoutFileEntry> entries(kDemoWorkout + first, kDemoWorkout + last + 1);
    if (first > 0) entries.front().duration = 6;
    // An exercise's entries all play the last one's duration and rest: the file sets its record.
    double seconds = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t played = i;
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].name == entries[i].name) played = j;
        seconds += entries[played].duration + (i + 1 < entries.size() ? 15 * entries[played].rest : 0);
    }
    // The cool-down's state is entered before a cool-down exercise that follows another.
    const bool coolDown = first < kFirstCoolDown && kFirstCoolDown <= last;
    const bool toTheMenus = last == kDemoWorkoutSize - 1;
    const long frames = std::lround(60 * (seconds + kBeforeFirstExercise + kLeadInBar +
                                          (kFirstCoolDown <= last ? kCoolDownPoses : 0) +
                                          (toTheMenus ? kToTheMenus : kStopAfterEnd)));
    TempDir nand, files;
    files.Write("piece.ini", WorkoutFileText(entries));
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --headless --fixed-step --seed 1 --date 2026-12-12 --trace" +
                                       " --frames " + std::to_string(frames) +
                                       " --start APP_STATE_GAMELOADSCR_INIT --workout " + (files / "piece.ini"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    std::vector<std::string> steps = {"Change State: Unknown -> GS_WORKOUT_INTRO"};
    if (coolDown) steps.push_back("-> GS_WORKOUT_COOLDOWN");
    steps.push_back("-> GS_WORKOUT_END");
    if (toTheMenus) {
        steps.push_back("Change State: GS_WORKOUT_END -> GS_MENUS");
        steps.push_back("App state: APP_STATE_GAMEFINISH -> APP_STATE_MENULOADSCR_INIT1");
    }
    ExpectInOrder(r.err, steps);
    EXPECT_EQ(r.err.find("GS_WORKOUT_PAUSE"), std::string::npos);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    std::vector<std::string> archives;
    for (const WorkoutFileEntry& e : entries) archives.push_back(ArchiveOf(e.name));
    EXPECT_EQ(ExpectEachArchiveLoadedDuringTheExerciseBefore(r.err), archives);
}

// Consecutive pieces of the demo workout, from its second entry (the first is played whole by the
// run of its generated start) to its last, up to 75 seconds each. Entries 19 to 21 are entries 13
// to 15 again: the same run.
static_assert(kDemoWorkoutSize == 31, "the pieces cover the demo workout's entries");
TEST(WorkoutProgram, TheDemoWorkoutEntries01To03) { PlayDemoWorkout(1, 3); }
TEST(WorkoutProgram, TheDemoWorkoutEntries03To05) { PlayDemoWorkout(3, 5); }
TEST(WorkoutProgram, TheDemoWorkoutEntries05To07) { PlayDemoWorkout(5, 7); }
TEST(WorkoutProgram, TheDemoWorkoutEntries07To09) { PlayDemoWorkout(7, 9); }
TEST(WorkoutProgram, TheDemoWorkoutEntries09To11) { PlayDemoWorkout(9, 11); }
TEST(WorkoutProgram, TheDemoWorkoutEntries11To13) { PlayDemoWorkout(11, 13); }
TEST(WorkoutProgram, TheDemoWorkoutEntries13To15) { PlayDemoWorkout(13, 15); }
TEST(WorkoutProgram, TheDemoWorkoutEntries15To17) { PlayDemoWorkout(15, 17); }
TEST(WorkoutProgram, TheDemoWorkoutEntries17To19) { PlayDemoWorkout(17, 19); }
TEST(WorkoutProgram, TheDemoWorkoutEntries21To23) { PlayDemoWorkout(21, 23); }
TEST(WorkoutProgram, TheDemoWorkoutEntries23To24) { PlayDemoWorkout(23, 24); }
TEST(WorkoutProgram, TheDemoWorkoutEntries24To25) { PlayDemoWorkout(24, 25); }
TEST(WorkoutProgram, TheDemoWorkoutEntries25To26) { PlayDemoWorkout(25, 26); }
TEST(WorkoutProgram, TheDemoWorkoutEntries26To27) { PlayDemoWorkout(26, 27); }
TEST(WorkoutProgram, TheDemoWorkoutEntries27To29) { PlayDemoWorkout(27, 29); }
TEST(WorkoutProgram, TheDemoWorkoutEntries29To30) { PlayDemoWorkout(29, 30); }

}  // namespace
