// The program on the demo disc started at the menus, its remote scripted: a new player "ANN"
// typed on the name page, no password, the player data and body weight as they are, then the
// workout menu's "BWorkout" and the length page's "OK". The profile's slot is written before the
// menus end, and the workout starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menu_engine/core/id.h"
#include "tests/support/test_support.h"

namespace {

// Where the trace shows the page pushed, by its name or, for a page the host knows only by its
// id, by the id; npos when it does not.
size_t PushOf(const std::string& trace, const char* page) {
    char line[64];
    std::snprintf(line, sizeof line, "Menu page: push 0x%08X\n", sorvo::Id::Hash(page).GetValue());
    const size_t byId = trace.find(line);
    const size_t byName = trace.find(std::string("Menu page: push ") + page + "\n");
    return byId < byName ? byId : byName;
}

TEST(ProfileProgram, ANewPlayerIsSavedBeforeTheMenusHandOverToTheWorkout) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    // Page (x, y) is pointer (x * 0.75 + 80) / 320 - 1, y / 240 - 1; each page takes about 200
    // retraces to come up on its panel.
    work.Write("input.txt",
               "at 850 remote 0 pointer 0 0.35\nat 910 remote 0 press a\n"               // BNewPlayer
               "at 1150 remote 0 pointer -0.609 -0.333\nat 1190 remote 0 press a\n"      // A
               "at 1200 remote 0 pointer -0.009 -0.133\nat 1240 remote 0 press a\n"      // N
               "at 1270 remote 0 press a\n"                                              // N
               "at 1280 remote 0 pointer 0.216 0.5\nat 1320 remote 0 press a\n"          // OK
               "at 1560 remote 0 pointer 0 0.033\nat 1600 remote 0 press a\n"            // BSkipPassword
               "at 1840 remote 0 pointer 0 0.817\nat 1880 remote 0 press a\n"            // player data OK
               "at 2120 remote 0 press a\n"                                              // body weight OK
               "at 2360 remote 0 pointer 0 -0.15\nat 2400 remote 0 press a\n"            // BWorkout
               "at 2640 remote 0 pointer 0 0.817\nat 2680 remote 0 press a\n");          // length OK
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --date 2026-05-20"
                                       " --trace --input-script " + (work / "input.txt") + " --frames r2900");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t start = r.err.find("Menu page: push STARTPAGE");
    const size_t name = PushOf(r.err, "P_NAME");
    const size_t choice = PushOf(r.err, "P_PASSWORD_CHOICE");
    const size_t data = PushOf(r.err, "P_PLAYER_DATA");
    const size_t weight = PushOf(r.err, "P_BODY_WEIGHT");
    const size_t saved = r.err.find("Profile ANN saved");
    const size_t menu = PushOf(r.err, "WORKOUT_MENU");
    const size_t end = r.err.find("BEGIN MENU FINISH");
    const size_t workout = r.err.find("Change State: Unknown -> GS_WORKOUT_INTRO");
    const size_t length = PushOf(r.err, "P_WORKOUT_LENGTH");
    for (size_t at : {start, name, choice, data, weight, saved, menu, length, end, workout})
        ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_LT(start, name);
    EXPECT_LT(name, choice);
    EXPECT_LT(choice, data);
    EXPECT_LT(data, weight);
    EXPECT_LT(weight, saved);
    EXPECT_LT(saved, menu);
    EXPECT_LT(menu, length);
    EXPECT_LT(length, end);
    EXPECT_LT(end, workout);
    const std::string slot = ReadFileText(work / "nand/slot_0_0.sav");
    ASSERT_EQ(slot.size(), 220064u);
    EXPECT_EQ(std::string(slot.c_str()), "ANN");
}

}  // namespace
