// The program on the demo disc: the game starts in the workout's loading screen, runs a
// generated workout and goes back to the menus when it is over: once ended early from the pause
// menu by a tracker script, once played whole with no script at all (which also checks when each
// exercise's archive is loaded).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"

namespace {

// The first workout of a run's trace: the first exercise's archive is loaded under the
// introduction, each next one during the exercise before it (or the rest after that exercise),
// and every one loads. Returns the number of archives.
size_t ExpectEachArchiveLoadedDuringTheExerciseBefore(const std::string& trace) {
    const std::string err = trace.substr(0, trace.find("Change State: GS_WORKOUT_END -> GS_MENUS"));
    const std::string loading = ": Loading PAK file ";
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
        if (l == std::string::npos || line.find("/data/actors/anims/exercises/") == std::string::npos) continue;
        const std::string archive = line.substr(l + loading.size());
        if (archives.empty())
            EXPECT_EQ(state, "GS_WORKOUT_INTRO") << archive;
        else
            EXPECT_TRUE(state == "GS_WORKOUT_EXERCISE" || state == "GS_WORKOUT_REST") << archive << " in " << state;
        // Each is asked for once per exercise: by the one before it.
        EXPECT_EQ(static_cast<int>(archives.size()), exercisesEntered) << archive;
        archives.push_back(archive);
        EXPECT_NE(err.find(": PAK file " + archive + " loading succesful in ("), std::string::npos) << archive;
    }
    EXPECT_EQ(static_cast<int>(archives.size()), exercisesEntered);
    EXPECT_EQ(DebugWithoutActorLoads(err).find("not found"), std::string::npos);
    EXPECT_EQ(err.find("loading failed"), std::string::npos);
    return archives.size();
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
    EXPECT_EQ(ExpectEachArchiveLoadedDuringTheExerciseBefore(r.err), 3u);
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

// The whole 15-minute demo workout (about 56,000 frames) with nobody in front of the camera.
TEST(WorkoutProgram, TheWholeDemoWorkoutEndsAtTheMenus) {
    TempDir nand;
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") +
                                       " --headless --fixed-step --seed 1 --date 2026-12-12 --trace --frames 60000");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    size_t at = 0;
    for (const std::string line : {"Change State: Unknown -> GS_WORKOUT_INTRO", "-> GS_WORKOUT_COOLDOWN",
                                   "-> GS_WORKOUT_END", "Change State: GS_WORKOUT_END -> GS_MENUS",
                                   "App state: APP_STATE_GAMEFINISH -> APP_STATE_MENULOADSCR_INIT1"}) {
        const size_t found = r.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    EXPECT_EQ(r.err.find("GS_WORKOUT_PAUSE"), std::string::npos);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
    EXPECT_GE(ExpectEachArchiveLoadedDuringTheExerciseBefore(r.err), 4u);
}

}  // namespace
