// The program with --profile on a disc that starts at the menus: the profile is saved in the
// flash-storage folder, a damaged slot brings the "cannot be used" screen, and the player's
// answers from an input script delete and recreate the save data.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

constexpr size_t kSlotSize = 220064;

class LoadSaveProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        ASSERT_TRUE(CopyDemoDisc(s_disc->Path()));
        s_disc->Write("QVZ2.ini", "[General]\nInitialState = APP_STATE_MENULOADSCR_INIT0\n");
    }
    static void TearDownTestSuite() {
        delete s_disc;
        s_disc = nullptr;
    }
    CommandResult Run(const std::string& args) {
        return RunCommand(std::string(FC_FITCOACH) + " --headless --trace --disc " + s_disc->Path() + " --nand " +
                          nand.Path() + " " + args);
    }
    // Entry i of index.dat: {in use, name}.
    std::pair<unsigned, std::string> Entry(int i) {
        const std::string index = ReadFileText(nand / "index.dat");
        if (index.size() != 544) return {99, ""};
        const char* e = &index[static_cast<size_t>(i) * 132];
        const unsigned inUse = static_cast<unsigned char>(e[0]) << 24 | static_cast<unsigned char>(e[1]) << 16 |
                               static_cast<unsigned char>(e[2]) << 8 | static_cast<unsigned char>(e[3]);
        return {inUse, std::string(e + 4)};
    }
    static inline TempDir* s_disc = nullptr;
    TempDir nand, out;
};

TEST_F(LoadSaveProgram, ANamedProfileIsSavedAndADamagedSlotIsDeletedAndMadeAgainOnThePlayersWord) {
    // The profile is chosen once the start page has entered, after the welcome movie.
    CommandResult r = Run("--frames 600 --profile Ann");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("New profile Ann saved"), std::string::npos) << r.err;
    EXPECT_EQ(Entry(0), std::make_pair(1u, std::string("Ann")));
    std::string slot = ReadFileText(nand / "slot_0_0.sav");
    ASSERT_EQ(slot.size(), kSlotSize);
    EXPECT_EQ(std::string(slot.c_str()), "Ann");

    // The next run reads it.
    r = Run("--frames 600 --profile Ann");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Profile Ann read from the save data"), std::string::npos) << r.err;

    // Cut short: the boot-up shows message 2 and waits for the player.
    std::filesystem::resize_file(nand / "slot_0_0.sav", 1000);
    const std::string shot = out / "message2.png";
    r = Run("--frames r40 --profile Ann --screenshot r20:" + shot);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("App state: APP_STATE_MENUINIT ->"), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::file_size(nand / "slot_0_0.sav"), 1000u);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    const std::string golden = std::string(FC_SOURCE_DIR) + "/tests/workout/golden/loadsave_message2.png";
    EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, golden, ""));
    // The first choice's two lines on the olive background, the second choice's line without.
    auto olive = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return p[0] > 100 && p[0] < 150 && p[1] > 100 && p[1] < 150 && p[2] < 30;
    };
    auto oliveRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < w; ++x) n += olive(x, y);
        return n;
    };
    EXPECT_GT(oliveRow(352), 40);
    EXPECT_GT(oliveRow(382), 40);
    EXPECT_EQ(oliveRow(412), 0);

    // Down, A: delete; Down, A: yes. The save data is made again and Ann saved anew.
    const std::string script = out / "answers.txt";
    out.Write("answers.txt", "at 10 remote 0 press down\nat 20 remote 0 press a\n"
                             "at 30 remote 0 press down\nat 40 remote 0 press a\n");
    r = Run("--frames 600 --profile Ann --input-script " + script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("New profile Ann saved"), std::string::npos) << r.err;
    EXPECT_EQ(Entry(0), std::make_pair(1u, std::string("Ann")));
    slot = ReadFileText(nand / "slot_0_0.sav");
    ASSERT_EQ(slot.size(), kSlotSize);
    EXPECT_EQ(std::string(slot.c_str()), "Ann");
}

TEST_F(LoadSaveProgram, WithoutAProfileAGuestPlaysAndNothingIsSaved) {
    CommandResult r = Run("--frames 30");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(i), std::make_pair(0u, std::string())) << i;
    r = Run("--frames 3 --profile ''");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--profile needs a name"), std::string::npos) << r.err;
}

// A name longer than a save entry holds is refused before the game starts.
TEST_F(LoadSaveProgram, AProfileNameOverTheLimitIsRefusedInOneLine) {
    const CommandResult r = Run("--frames 3 --profile " + std::string(64, 'n'));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "fitcoach: --profile: a profile name has at most 63 characters; this one has 64\n");
    EXPECT_TRUE(std::filesystem::is_empty(nand.Path()));
}

}  // namespace
