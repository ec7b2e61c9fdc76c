// The program on the demo disc: the game starts in the workout's loading screen, runs a
// generated workout and goes back to the menus when it is over: once ended early from the pause
// menu by a tracker script, once played whole with no script at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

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
}

}  // namespace
