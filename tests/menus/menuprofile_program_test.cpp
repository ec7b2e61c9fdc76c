// The program on the demo disc started at the menus, its remote playing the disc's road.input up
// to the workout menu: a new player "ANN" typed on the name page, no password, the player data and
// body weight as they are, a moderate activity and a step, the body scan (the presentation's "Next"
// pressed at once, the skip button, the scan on the synthetic camera), the scanned body's page (the
// model's middle pointed at, its first programme and "Next_button"). The profile's slot is written
// with those choices before the scan. Back on the workout menu then shows the start page alone and
// its choice of player works; the player chosen again, the workout menu's "BPhysical" (a new
// player's challenge is due) ends the menus and the workout starts. One game run checks both: the
// road through the body scan takes a minute and a half of game time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "menu_engine/core/id.h"
#include "sdk/wpad/wpad_host.h"
#include "tests/support/road_script.h"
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
    const std::string toTheMenu = road::PageLinesUpTo("SSPRESENTATION", "Next_button");
    ASSERT_NE(toTheMenu, "");
    const CommandResult r = road::PlayMenus(work,
                                            toTheMenu + "on page WORKOUT_MENU click BBack after 2\n"
                                                   "on page STARTPAGE click BChoosePlayer\n"
                                                   "on page P_PROFILE_LIST click Back\n" +
                                                road::kChooseFirstPlayer + "on page WORKOUT_MENU click BPhysical after 1\n",
                                            5700);
    ASSERT_EQ(r.status, 0) << road::Tail(r.err);
    EXPECT_EQ(r.err.find("fitcoach: frame limit reached while"), std::string::npos) << road::Tail(r.err);
    // The scan compares the player with the disc's pose envelope, loaded while TGA files are off.
    EXPECT_EQ(r.err.find("the pose pattern"), std::string::npos) << r.err.substr(0, 3000);
    const size_t start = r.err.find("Menu page: push STARTPAGE");
    const size_t name = PushOf(r.err, "P_NAME");
    const size_t choice = PushOf(r.err, "P_PASSWORD_CHOICE");
    const size_t data = PushOf(r.err, "P_PLAYER_DATA");
    const size_t weight = PushOf(r.err, "P_BODY_WEIGHT");
    const size_t activity = PushOf(r.err, "P_ACTIVITY");
    const size_t equipment = PushOf(r.err, "P_EQUIPMENT");
    const size_t saved = r.err.find("Profile ANN saved");
    const size_t presentation = PushOf(r.err, "P_VSCREEN_PRESENTATION");
    const size_t position = PushOf(r.err, "P_SCAN_POSITION");
    const size_t scan = PushOf(r.err, "P_MORPHSCAN");
    const size_t scanned = PushOf(r.err, "SSPRESENTATION");
    const size_t menu = PushOf(r.err, "WORKOUT_MENU");
    const size_t end = r.err.find("BEGIN MENU FINISH");
    const size_t workout = r.err.find("Change State: Unknown -> GS_WORKOUT_INTRO");
    for (size_t at : {start, name, choice, data, weight, activity, equipment, saved, presentation, position, scan,
                      scanned, menu, end, workout})
        ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_LT(start, name);
    EXPECT_LT(name, choice);
    EXPECT_LT(choice, data);
    EXPECT_LT(data, weight);
    EXPECT_LT(weight, activity);
    EXPECT_LT(activity, equipment);
    EXPECT_LT(equipment, saved);
    EXPECT_LT(saved, presentation);
    EXPECT_LT(presentation, position);
    EXPECT_LT(position, scan);
    EXPECT_LT(scan, scanned);
    EXPECT_LT(scanned, menu);
    EXPECT_LT(menu, end);
    EXPECT_LT(end, workout);
    // Back on the workout menu: the start page alone, then the list of players and the start page
    // again.
    std::vector<std::string> shown = road::ShownPages(r.err, menu);
    ASSERT_GE(shown.size(), 4u) << road::Tail(r.err);
    EXPECT_EQ(shown[0].substr(shown[0].rfind(' ') + 1), "WORKOUT_MENU") << r.err.substr(menu, 3000);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.begin() + 4),
              (std::vector<std::string>{"STARTPAGE", "P_PROFILE_LIST", "STARTPAGE"}))
        << r.err.substr(menu, 3000);
    EXPECT_EQ(PushOf(r.err, "P_WORKOUT_LENGTH"), std::string::npos) << "the challenge takes no length";
    const std::string slot = ReadFileText(work / "nand/slot_0_0.sav");
    ASSERT_EQ(slot.size(), 220064u);
    EXPECT_EQ(std::string(slot.c_str()), "ANN");
    const CommandResult profile = RunCommand(std::string(FC_FCTOOL) + " profile " + (work / "nand/slot_0_0.sav"));
    ASSERT_EQ(profile.status, 0) << profile.err;
    EXPECT_NE(profile.out.find("activity level: 1\n"), std::string::npos) << profile.out;
    EXPECT_NE(profile.out.find("equipment: heart monitor no, stability ball no, step yes, hand weights no\n"),
              std::string::npos)
        << profile.out;
}

}  // namespace
