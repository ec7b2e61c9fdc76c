// The front-end pages the road does not visit, played through the game on the demo disc as a
// player clicks them (input-script page lines): each comes up alone, no page below it showing
// through, and its Back leads where it came from. Each case is one game run of a few seconds
// under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/road_script.h"
#include "tests/support/text_contrast.h"
#include "tests/support/test_support.h"

namespace {

// The text of the box (its brightest or its darkest pixel, whichever stands out more) against the
// box's median, as a contrast ratio.
double Contrast(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    std::vector<double> values;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) values.push_back(RelativeLuminance(shot.At(x, y)));
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2] + 0.05;
    return std::max((values.back() + 0.05) / median, median / (values.front() + 0.05));
}

// Plays INPUT for the player BOB, who has two weighings and two workouts (so that no challenge is
// due and every button of the workout menu works), and expects every page of PAGES, each time it
// is pushed, to be shown alone. The trace names the pages the input's lines name. With SHOT, the
// frame of that number is handed to LOOK.
void ExpectEachPageAlone(const std::string& input, const std::vector<std::string>& pages, int frames, int shot = 0,
                         const std::function<void(const Screenshot&)>& look = nullptr) {
    TempDir work;
    road::SaveProfileImage(work, "BOB",
                           road::NewProfileImage(work, "BOB",
                                                 "--weight 160@2026-05-10 --weight 158@2026-05-17 --workout "
                                                 "2,30,120,0.5@2026-05-10 --workout 3,30,120,0.5@2026-05-17"));
    const std::string png = work / "shot.png", shots = work / "pages";
    std::filesystem::create_directories(shots);
    const CommandResult r = road::PlayMenus(work, input, frames,
                                            " --page-shots " + shots +
                                                (shot ? " --screenshot " + std::to_string(shot) + ":" + png : ""));
    ASSERT_EQ(r.status, 0) << road::Tail(r.err);
    if (shot) look(ReadScreenshot(png));
    ExpectEveryTextReadable(shots);
    EXPECT_EQ(r.err.find("fitcoach: frame limit reached while"), std::string::npos) << road::Tail(r.err);
    for (const std::string& page : pages) {
        const std::string push = "Menu page: push " + page + "\n";
        size_t at = r.err.find(push);
        EXPECT_NE(at, std::string::npos) << page << road::Tail(r.err);
        for (; at != std::string::npos; at = r.err.find(push, at + 1)) {
            const std::vector<std::string> shown = road::ShownPages(r.err, at);
            ASSERT_FALSE(shown.empty()) << page;
            EXPECT_EQ(shown.front(), page) << road::Tail(r.err.substr(0, at + 200));
        }
    }
}

// The month's grid starts on the Sunday before the 1st: May 2026 starts on a Friday, so that
// the 20th, today, is the grid's day24.
TEST(RoadPagesProgram, TheProgressPagesShowAlone) {
    ExpectEachPageAlone(std::string(road::kChooseFirstPlayer) +
                            "on page WORKOUT_MENU click BProgress\non page P_PROGRESS click BCalendar\n"
                            "on page P_CALENDAR_PROFILE click day24\non page P_CALENDAR_DAY click Back\n"
                            "on page P_CALENDAR_PROFILE click BChart\non page P_CALENDAR_CHART click Back\n"
                            "on page P_CALENDAR_PROFILE click Back\non page P_PROGRESS click BStatistics\n"
                            "on page P_STATISTICS click Back\non page P_PROGRESS click BEvolution\n"
                            "on page P_EVOLUTION click Back\non page P_PROGRESS click BBack\n"
                            "on page WORKOUT_MENU click BOutdoorActivities\non page P_OUTDOOR click Back\n"
                            "on page WORKOUT_MENU click BSpecialChallenge\non page P_SPECIAL_CHALLENGE click Back\n"
                            "on page WORKOUT_MENU click BOptions after 0.5\n",
                        {"P_PROFILE_LIST", "P_LOAD_CONFIRM", "WORKOUT_MENU", "P_PROGRESS", "P_CALENDAR_PROFILE",
                         "P_CALENDAR_DAY", "P_CALENDAR_CHART", "P_STATISTICS", "P_EVOLUTION", "P_OUTDOOR",
                         "P_SPECIAL_CHALLENGE"},
                        2000, 800, [](const Screenshot& month) {
                            // The month page: today's number (the 20th, its own colour) and another day's.
                            ASSERT_EQ(month.width, 640);
                            EXPECT_GE(Contrast(month, 305, 255, 335, 280), 4.5) << "today";
                            EXPECT_GE(Contrast(month, 305, 205, 335, 230), 4.5) << "the 13th";
                        });
}

// The options' pages, a password made there, then the player chosen again through the password's
// keypad.
TEST(RoadPagesProgram, TheOptionsAndPasswordPagesShowAlone) {
    ExpectEachPageAlone(std::string(road::kChooseFirstPlayer) +
                            "on page WORKOUT_MENU click BOptions\non page P_OPTIONS click BSound\n"
                            "on page P_SOUND_OPTIONS click BSave\non page P_OPTIONS click BPassword\n"
                            "on page P_PASSWORD_OPTIONS click Button_Create\n" +
                            road::TypeOnKeypad("P_OPTIONS_PASSWORD_NEW", "1234") +
                            road::TypeOnKeypad("P_OPTIONS_PASSWORD_CONFIRM", "1234") +
                            "on page P_PASSWORD_OPTIONS click Button_Change\n"
                            "on page P_PASSWORD_CHANGE click Back\non page P_PASSWORD_OPTIONS click Back\n"
                            "on page P_OPTIONS click Back\non page WORKOUT_MENU click BBack\n" +
                            road::kChooseFirstPlayer + road::TypeOnKeypad("LOAD_WITH_PASSWORD", "1234", "BLoad") +
                            "on page WORKOUT_MENU click BProgress after 0.5\n",
                        {"P_OPTIONS", "P_SOUND_OPTIONS", "P_PASSWORD_OPTIONS", "P_OPTIONS_PASSWORD_NEW",
                         "P_OPTIONS_PASSWORD_CONFIRM", "P_PASSWORD_CHANGE", "LOAD_WITH_PASSWORD", "WORKOUT_MENU"},
                        2600);
}

TEST(RoadPagesProgram, TheStartPagesChoicesShowAlone) {
    ExpectEachPageAlone("on page STARTPAGE click BDeletePlayer\non page P_PROFILE_LIST_DELETE click Slot0Button\n"
                        "on page P_DELETE_CONFIRM click Back\non page P_PROFILE_LIST_DELETE click Back\n"
                        "on page STARTPAGE click BNewPlayer\non page P_NAME click Back\n"
                        "on page STARTPAGE click BChoosePlayer\non page P_PROFILE_LIST click Back\n"
                        "on page STARTPAGE click BNewPlayer after 0.5\n",
                        {"P_PROFILE_LIST_DELETE", "P_DELETE_CONFIRM", "P_NAME", "P_PROFILE_LIST"}, 1400);
}

}  // namespace
