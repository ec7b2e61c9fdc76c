// fctool nand: the game's save-data flows run on a folder from the command line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/nand_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Flow commands read the save banner from the shared demo disc; one boot below lays out its own.
CommandResult NandOwnDisc(const std::string& args) { return RunCommand(std::string(FC_FCTOOL) + " nand " + args); }
CommandResult Nand(const std::string& args) {
    if (args.compare(0, 5, "list ") == 0) return NandOwnDisc(args);
    return NandOwnDisc(args + " --disc " + DemoDiscPath());
}

TEST(NandTool, BootThenListAnEmptyFolder) {
    TempDir dir;
    const std::string nand = dir / "nand";
    CommandResult r = NandOwnDisc("boot " + nand);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\n");
    // The demo disc's pictures: the banner and eight icons, each at speed 2.
    const std::string banner = ReadFileText(nand + "/banner.bin");
    ASSERT_EQ(banner.size(), 61600u);
    EXPECT_EQ(banner.substr(8, 2), "\xAA\xAA");
    EXPECT_NE(banner.substr(160, 24576), std::string(24576, '\0'));
    EXPECT_NE(banner.substr(61600 - 4608), std::string(4608, '\0'));
    r = Nand("list " + nand);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "banner: title \"Kelvrin\" comment \"Featuring Nerya Holvast\"\n"
              "entry 0 free \"\" slot_0_0.sav\n"
              "entry 1 free \"\" slot_0_1.sav\n"
              "entry 2 free \"\" slot_0_2.sav\n"
              "entry 3 free \"\" slot_0_3.sav\n"
              "file banner.bin 61600\n"
              "file index.dat 544\n"
              "file slot_0_0.sav 220064\n"
              "file slot_0_1.sav 220064\n"
              "file slot_0_2.sav 220064\n"
              "file slot_0_3.sav 220064\n");
}

TEST(NandTool, SaveReadAndDeleteAProfile) {
    TempDir dir;
    const std::string nand = dir / "nand";
    dir.Write("ann.sav", SlotBytes(5));
    CommandResult r = Nand("save " + nand + " Ann " + (dir / "ann.sav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\nscreen 11 message 9 choices 0 value 0\nsaved Ann in slot_0_0.sav\n");
    r = Nand("read " + nand + " Ann " + (dir / "out.sav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileText(dir / "out.sav"), SlotBytes(5));
    r = Nand("delete " + nand + " Ann");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "initialised\nscreen 12 message 8 choices 0 value 0\ndeleted Ann (slot_0_0.sav stays)\n");
    r = Nand("read " + nand + " Ann " + (dir / "out.sav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fctool nand: no profile named Ann\n");
}

TEST(NandTool, ScreensAreAnsweredFromTheCommandLine) {
    struct Case {
        const char* args;
        int status;
        const char* out;
    } cases[] = {
        {"--quota 40:6", 1, "screen 18 message 0 choices 1 3 value 8\nnot initialised\n"},
        {"--quota 100:5", 1, "screen 22 message 5 choices 1 3 value 0\nnot initialised\n"},
        {"--quota 40:6 --answer 3", 13, "screen 18 message 0 choices 1 3 value 8\n"},
        {"--fault corrupt@write#2", 1, "screen 20 message 3 choices none value 0\nnot initialised\n"},
        {"--fault fatal@check", 1, "screen 25 message 12 choices none value 0\nnot initialised\n"},
        {"--fault busy@open --fault busy@check", 0, "initialised\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CommandResult r = Nand("boot " + (dir / "nand") + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    TempDir dir;
    CommandResult r = Nand("boot " + (dir / "nand") + " --quota 40:6 --answer 4");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("answer 4 is not a choice of screen 18"), std::string::npos) << r.err;
    for (const char* bad : {"--fault corrupt@nowhere", "--quota 4", "--answer 9", "--frobnicate"}) {
        r = Nand("boot " + (dir / "nand") + " " + bad);
        EXPECT_EQ(r.status, 2) << bad;
    }
}

}  // namespace
