// The front-end pages the road does not visit, played through the game on the demo disc as a
// player clicks them (input-script page lines): each comes up alone, no page below it showing
// through, and its Back leads where it came from. Each case is one game run of a few seconds
// under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/road_script.h"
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

// A text's contrast with what lies behind it: its brightest and its darkest pixel in the box, each
// against the median of the box's pixels around it (49 x 49, where a text's box is larger than
// its backing), whichever stands out more.
double TextContrast(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    constexpr int kReach = 24;
    auto luminance = [&](int x, int y) { return RelativeLuminance(shot.At(x, y)); };
    int xb = x0, yb = y0, xd = x0, yd = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (luminance(x, y) > luminance(xb, yb)) xb = x, yb = y;
            if (luminance(x, y) < luminance(xd, yd)) xd = x, yd = y;
        }
    auto around = [&](int cx, int cy) {
        std::vector<double> values;
        for (int y = std::max(y0, cy - kReach); y < std::min(y1, cy + kReach + 1); ++y)
            for (int x = std::max(x0, cx - kReach); x < std::min(x1, cx + kReach + 1); ++x) values.push_back(luminance(x, y));
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2] + 0.05;
    };
    return std::max((luminance(xb, yb) + 0.05) / around(xb, yb), around(xd, yd) / (luminance(xd, yd) + 0.05));
}

// Every text of the pages the run's page lines pressed on (--page-shots: each page's picture and
// its texts' boxes) stands at 4.5:1 or more against what lies behind it.
void ExpectEveryTextReadable(const std::string& dir) {
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        std::string png = entry.path().string();
        png.replace(png.size() - 4, 4, ".png");
        const Screenshot shot = ReadScreenshot(png);
        std::istringstream lines(ReadFileText(entry.path().string()));
        std::string page, line;
        std::getline(lines, page);
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            std::string text;
            if (!(words >> x0 >> y0 >> x1 >> y1) || !std::getline(words >> std::ws, text)) continue;
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, shot.width), y1 = std::min(y1, shot.height);
            if (x1 - x0 < 4 || y1 - y0 < 4) continue;
            ++texts;
            EXPECT_GE(TextContrast(shot, x0, y0, x1, y1), 4.5) << page << ": \"" << text << "\" in " << line;
        }
    }
    EXPECT_GT(texts, 0) << "no text measured";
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
