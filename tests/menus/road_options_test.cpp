// The game on the demo disc, its first remote clicking through the options and the profile pages
// as a player does (input-script page lines): the player data changed from the options keeps every
// answer not changed and goes back to the options, a password made from the options goes back to
// them, a damaged slot can be deleted, and a body weight saved at a full challenge table changes no
// recorded challenge. Each case is one game run of a few seconds under the sanitizers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/road_script.h"
#include "tests/support/test_support.h"

namespace {

// Bytes of the saved profile image changed in place (the image's fields as the save format places
// them, big-endian).
void Patch(const std::string& file, size_t at, const std::vector<unsigned char>& bytes) {
    std::string image = ReadFileText(file);
    ASSERT_GE(image.size(), at + bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) image[at + i] = static_cast<char>(bytes[i]);
    std::ofstream(file, std::ios::binary) << image;
}

// Runs the clicks on the flash folder prepared in WORK; every page line is played.
CommandResult Play(const TempDir& work, const std::string& input, int frames) {
    CommandResult r = road::PlayMenus(work, input, frames);
    EXPECT_EQ(r.status, 0) << road::Tail(r.err);
    EXPECT_EQ(r.err.find("fitcoach: frame limit reached while"), std::string::npos) << road::Tail(r.err);
    return r;
}

TEST(RoadOptionsProgram, PlayerDataFromTheOptionsKeepsTheSavedAnswersAndGoesBackToThem) {
    TempDir work;
    // Active (level 2) with a stability ball and hand weights, imperial units, 63 inches.
    const std::string image = road::NewProfileImage(work, "ANN");
    Patch(image, 128, {0, 0, 0, 2});
    Patch(image, 219924, {0, 1, 0, 1});
    road::SaveProfileImage(work, "ANN", image);
    ASSERT_NE(road::SavedProfile(work).find("unit system: 1 (imperial)\n"), std::string::npos);
    // Metric units, then the next height: 1.61 m when the list shows metres at once (the next of
    // 5'3" would be 5'4", 64 inches).
    const CommandResult r =
        Play(work,
             std::string(road::kChooseFirstPlayer) +
                 "on page WORKOUT_MENU click BOptions\non page P_OPTIONS click BPlayerData\n"
                 "on page P_OPTIONS_PLAYER_DATA click MetricalSystemPrev\n"
                 "on page P_OPTIONS_PLAYER_DATA click HeightNext after 0.5\n"
                 "on page P_OPTIONS_PLAYER_DATA click OK after 0.5\non page P_OPTIONS_BODY_WEIGHT click OK\n"
                 "on page P_OPTIONS_ACTIVITY click Next_Button\non page P_OPTIONS_EQUIPMENT click Next_Button\n"
                 "on page P_OPTIONS click Back\n",
             2400);
    // The activity page opened with the level chosen (its Next enabled), the equipment page
    // with the boxes of the profile, and the options came back without the body scan.
    for (const char* page : {"P_PLAYER_DATA", "P_VSCREEN_PRESENTATION"})
        EXPECT_EQ(r.err.find(std::string("Menu page: push ") + page + "\n"), std::string::npos) << page;
    const std::vector<std::string> shown = road::ShownPages(r.err, r.err.find("Menu page: push P_OPTIONS_EQUIPMENT"));
    ASSERT_GE(shown.size(), 2u) << road::Tail(r.err);
    EXPECT_EQ(shown[1].substr(shown[1].rfind(' ') + 1), "P_OPTIONS") << road::Tail(r.err);
    const std::string saved = road::SavedProfile(work);
    for (const char* line : {"activity level: 2\n", "equipment: heart monitor no, stability ball yes, step no, hand weights yes\n",
                             "unit system: 0 (metric)\n", "height: 63.39 in\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
}

TEST(RoadOptionsProgram, APasswordMadeFromTheOptionsGoesBackToThem) {
    TempDir work;
    road::SaveProfileImage(work, "ANN", road::NewProfileImage(work, "ANN"));
    const CommandResult r = Play(work,
                                 std::string(road::kChooseFirstPlayer) +
                                     "on page WORKOUT_MENU click BOptions\non page P_OPTIONS click BPassword\n"
                                     "on page P_PASSWORD_OPTIONS click Button_Create\n" +
                                     road::TypeOnKeypad("P_OPTIONS_PASSWORD_NEW", "1234") +
                                     road::TypeOnKeypad("P_OPTIONS_PASSWORD_CONFIRM", "1234") +
                                     "on page P_PASSWORD_OPTIONS click Back\non page P_OPTIONS click Back\n",
                                 2400);
    std::vector<std::string> shown = road::ShownPages(r.err, r.err.find("Menu page: push P_PASSWORD_OPTIONS"));
    ASSERT_FALSE(shown.empty()) << road::Tail(r.err);
    for (std::string& pages : shown) pages = pages.substr(pages.rfind(' ') + 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"P_PASSWORD_OPTIONS", "P_OPTIONS_PASSWORD_NEW", "P_OPTIONS_PASSWORD_CONFIRM",
                                               "P_PASSWORD_OPTIONS", "P_OPTIONS", "WORKOUT_MENU"}))
        << road::Tail(r.err);
    EXPECT_NE(road::SavedProfile(work).find("password: set\n"), std::string::npos);
}

TEST(RoadOptionsProgram, ADamagedSlotIsDeletedFromThePages) {
    TempDir work;
    road::SaveProfileImage(work, "ANN", road::NewProfileImage(work, "ANN"));
    road::SaveProfileImage(work, "BOB", road::NewProfileImage(work, "BOB"));
    // ANN's workout count past 900: read whole, refused by the profile's checks.
    Patch(work / "nand/slot_0_0.sav", 146808, {0, 0, 0x13, 0x88});
    const CommandResult r = Play(work,
                                 "on page STARTPAGE click BDeletePlayer\non page P_PROFILE_LIST_DELETE click Slot0Button\n"
                                 "on page P_DELETE_CONFIRM click OK\n",
                                 1200);
    EXPECT_NE(r.err.find("The saved profile ANN cannot be used"), std::string::npos) << road::Tail(r.err);
    const CommandResult list = RunCommand(std::string(FC_FCTOOL) + " nand list " + work / "nand");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.find("\"ANN\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("entry 1 used \"BOB\""), std::string::npos) << list.out;
}

TEST(RoadOptionsProgram, ABodyWeightSavedAtAFullChallengeTableChangesNoRecordedChallenge) {
    TempDir work;
    // 900 weighings of 150 to 189 pounds, the latest 163; two workouts, so that the next challenge
    // takes the entry after the last.
    std::string weighings;
    for (int i = 0; i < 900; ++i) {
        char day[32];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", 2020 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
        weighings += " --weight " + std::to_string(150 + i * 7 % 40) + "@" + day;
    }
    road::SaveProfileImage(work, "ANN",
                           road::NewProfileImage(work, "ANN",
                                                 weighings + " --workout 2,30,120,0.5@2026-05-01 --workout "
                                                             "2,30,120,0.5@2026-05-02"));
    const std::string before = road::SavedProfile(work);
    const size_t table = before.find("physical challenges: 900 entries in use");
    ASSERT_NE(table, std::string::npos) << before.substr(0, 2000);
    // Two pounds less, saved with the profile at the equipment page, and shown again.
    const CommandResult r =
        Play(work,
             std::string(road::kChooseFirstPlayer) +
                 "on page WORKOUT_MENU click BOptions\non page P_OPTIONS click BPlayerData\n"
                 "on page P_OPTIONS_PLAYER_DATA click OK\non page P_OPTIONS_BODY_WEIGHT click Weight_listPrev\n"
                 "on page P_OPTIONS_BODY_WEIGHT click Weight_listPrev after 0.5\n"
                 "on page P_OPTIONS_BODY_WEIGHT click OK after 0.5\non page P_OPTIONS_ACTIVITY click Next_Button\n"
                 "on page P_OPTIONS_EQUIPMENT click Next_Button\n",
             1800);
    const std::string after = road::SavedProfile(work);
    EXPECT_NE(r.err.find("Profile ANN saved"), std::string::npos) << road::Tail(r.err);
    const size_t end = before.find("\n", before.find("[899]", table));
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(after.substr(after.find("physical challenges:"), end - table), before.substr(table, end - table));
}

}  // namespace
