// fctool menu play --game on the demo disc: the keypad page types through the game's actions
// (seven digits, the eighth opening the limit page, the digits baked into the field) and the
// keyboard's letters append their texts of the table "Common"; the current profile comes from an
// image or the flash folder; bad lines and bad profiles are named.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvopackageloader.h"
#include "tests/support/menu_tool.h"
#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile_image.h"

namespace {

// The play of the script, written as s.txt into the folder.
std::string PlayCommand(const TempDir& dir, const std::string& script, const std::string& options = "") {
    // Writing the script replaces any s.txt already in the folder, and it happens when the command
    // is built, not when it runs. Commands that are collected first and run later may therefore
    // share a folder only if their scripts are the same.
    dir.Write("s.txt", script);
    // The options are appended with no separator, so a non-empty string has to begin with a space.
    // The slash binds tighter than the plus, so the folder and s.txt are joined into a path before
    // the text around them is added.
    return menutool::Tool("play --game --disc " + DemoDiscPath() + " --script " + dir / "s.txt" + options);
}

// The folder made here holds just the script and lives until the command has returned. Files named
// in the options belong to the caller's own folder, which has to outlive the call.
CommandResult Play(const std::string& script, const std::string& options = "") {
    TempDir dir;
    return RunCommand(PlayCommand(dir, script, options));
}

// One key typed on the keypad with each case's options, the plays side by side: each ends with
// its status and message, and a play that runs shows the key typed.
template <class Cases>
void ExpectKeypadPlays(const TempDir& dir, const Cases& cases) {
    std::vector<std::string> commands;
    // All commands are built before the first one starts. They write identical text to the same
    // s.txt, so one folder serves every play here.
    for (const auto& c : cases) commands.push_back(PlayCommand(dir, "push P_KEYPAD\nclick Key5\ntext Source\n", c.options));
    const std::vector<CommandResult> results = RunSideBySide(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const CommandResult& result = results[i];
        EXPECT_EQ(result.status, c.status) << c.options << result.err;
        // A case that should succeed carries an empty message, which is found in any text, so this
        // line only tests the refusals.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.options << result.err;
        if (c.status == 0) {
            EXPECT_TRUE(menutool::Has(menutool::LinesOf(result.out), "text Source: 5")) << result.out;
        }
    }
}

TEST(GamePlay, TheKeypadTypesSevenDigitsAndTheEighthOpensItsLimitPage) {
    std::string script = "push P_KEYPAD\n";
    // Keys 1 to 7 fill the field with 1234567. The click on Key8 adds no digit and brings up
    // P_KEYPAD_FULL instead.
    for (int key = 1; key <= 8; ++key) script += "click Key" + std::to_string(key) + "\n";
    // The field is read once while the limit page is open and once after it is popped. Two deletes
    // cut 1234567 to 12345, and Key0 then makes 123450, which shows that the field accepts digits
    // again once it is below seven.
    script += "text Source\npop\nclick Delete 2\nclick Key0\ntext Source\n";
    const CommandResult result = Play(script);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_KEYPAD", "push P_KEYPAD_FULL", "text Source: 1234567", "pop P_KEYPAD_FULL",
                                   "text Source: 123450"}))
        << result.out;
}

TEST(GamePlay, TheKeyboardAppendsTheLettersOfTheTable) {
    // The number after an element repeats the click, so KeyA 2 gives AA and the whole field reads
    // HI AA, with the blank coming from the Space key. The text is read before OK, because OK pops
    // the page.
    const CommandResult result =
        Play("push P_KEYBOARD\nclick KeyH\nclick KeyI\nclick Space\nclick KeyA 2\nwait 3\ntext Source\nclick OK\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_KEYBOARD", "text Source: HI AA", "pop P_KEYBOARD"}))
        << result.out;
}

TEST(GamePlay, BakeShowsTheTypedDigitsInTheField) {
    TempDir out;
    // The first bake names one file and gets the colour picture alone. The second, after 4 and 2
    // are typed, names a colour and an alpha file.
    const CommandResult result = Play("push P_KEYPAD\nbake " + out / "empty.png" + "\nclick Key4\nclick Key2\nbake " +
                                      out / "c.png " + out / "a.png\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const menutool::PngImage empty = menutool::Read(out / "empty.png");
    const menutool::PngImage colour = menutool::Read(out / "c.png");
    const menutool::PngImage alpha = menutool::Read(out / "a.png");
    // The pixel ranges below are written for a picture of 640 by 480, so a wrong size ends the
    // test before any pixel is counted.
    ASSERT_EQ(colour.width, 640);
    ASSERT_EQ(alpha.height, 480);
    // The field spans columns 120 to 520 and rows 60 to 110; the digits are white inside it.
    EXPECT_EQ(empty.CountWhite(130, 510, 65, 105), 0);
    // The counted area lies ten columns and five rows inside the field's edges, which keeps the
    // border out of it. The empty picture had no white there, so white pixels now come from the
    // digits. The low bound of 20 leaves the exact shape of the digits open.
    EXPECT_GT(colour.CountWhite(130, 510, 65, 105), 20);
    EXPECT_GT(alpha.CountWhite(130, 510, 65, 105), 20);
}

TEST(GamePlay, TheCurrentProfileComesFromAnImageAndADamagedOneIsRefused) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "good.bin" + " --name Ann").status, 0);
    // This file exists but has the wrong length, and the message has to state the 1000 bytes
    // found. The absent file further down has to get a different message.
    dir.Write("short.bin", std::string(1000, '\0'));
    EXPECT_EQ(Play("push P_KEYPAD\n", " --profile-file " + dir / "good.bin").status, 0);
    const CommandResult damaged = Play("push P_KEYPAD\n", " --profile-file " + dir / "short.bin");
    EXPECT_EQ(damaged.status, 2);
    EXPECT_NE(damaged.err.find("short.bin is not a usable profile: the file holds 1000 bytes"), std::string::npos)
        << damaged.err;
    const CommandResult missing = Play("push P_KEYPAD\n", " --profile-file " + dir / "absent.bin");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("absent.bin does not exist"), std::string::npos) << missing.err;
}

TEST(GamePlay, TheCurrentProfileIsReadByNameFromTheFlashFolder) {
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    ASSERT_EQ(RunCommand(tool + " profile --new " + dir / "ann.bin" + " --name Ann").status, 0);
    // The image has the full profile size, so it is the zero content that makes it unusable, not
    // the length. Saving it below still succeeds; the refusal is expected when a play asks for the
    // profile Zero.
    dir.Write("zero.bin", std::string(PROFILE_IMAGE_SIZE, '\0'));
    // The save banner from the built demo disc: without --disc the tool writes a disc of its own each time.
    const std::string save = tool + " nand save --disc " + DemoDiscPath() + " " + dir / "flash";
    // Both saves go into the same flash folder, so it ends up holding Ann and Zero. The copies are
    // taken after that and contain both.
    ASSERT_EQ(RunCommand(save + " Ann " + dir / "ann.bin").status, 0);
    ASSERT_EQ(RunCommand(save + " Zero " + dir / "zero.bin").status, 0);
    // Copies of the save data, so that no two plays below share a folder; two with a damaged index.
    for (const char* copy : {"zero", "bob", "alone", "broken", "broken-alone"})
        ASSERT_EQ(RunCommand("cp -r " + dir / "flash" + " " + dir / copy).status, 0);
    // Only the index is overwritten, and only in these two copies. One is opened with a profile
    // name and the other without, since a damaged index has to be refused either way.
    dir.Write("broken/index.dat", std::string(100, 'x'));
    dir.Write("broken-alone/index.dat", std::string(100, 'x'));
    // The options and messages are strings, not character pointers, because they are put together
    // at run time from the temporary folder's path. The last two cases cover option mixes that end
    // in the usage text: a profile name without a flash folder, and a name together with a profile
    // file.
    const struct {
        std::string options;
        int status;
        std::string message;
    } cases[] = {
        {" --nand " + dir / "flash" + " --profile Ann", 0, ""},
        {" --nand " + dir / "zero" + " --profile Zero", 2, "the saved profile Zero is not a usable profile: "},
        {" --nand " + dir / "bob" + " --profile Bob", 2, "no profile named Bob in " + dir / "bob"},
        {" --nand " + dir / "absent" + " --profile Ann", 2, "no flash storage folder " + dir / "absent"},
        {" --nand " + dir / "broken" + " --profile Ann", 2, "the save data in " + dir / "broken" + " cannot be used"},
        // The folder alone: the pages save there.
        {" --nand " + dir / "alone", 0, ""},
        {" --nand " + dir / "broken-alone", 2, "the save data in " + dir / "broken-alone" + " cannot be used"},
        {" --profile Ann", 2, "usage:"},
        {" --nand " + dir / "flash" + " --profile Ann --profile-file " + dir / "ann.bin", 2, "usage:"},
    };
    ExpectKeypadPlays(dir, cases);
    EXPECT_FALSE(std::filesystem::exists(dir / "absent")) << "a missing folder is not made";
}

TEST(GamePlay, TheDateAndTheSettingsAreCheckedBeforeThePlay) {
    TempDir dir;
    // The accepted case uses a leap day, 2008-02-29, together with this file. The same day in 2009
    // is refused because that year has no 29 February.
    dir.Write("fr.ini", "language = 3\n");
    dir.Write("bad.ini", "colour = blue\n");
    const struct {
        std::string options;
        int status;
        const char* message;
    } cases[] = {
        {" --date 2008-02-29 --settings " + dir / "fr.ini", 0, ""},
        {" --date 2009-02-29", 2, "2009-02-29 is not a date (YYYY-MM-DD)"},
        {" --date 2009-13-01", 2, "2009-13-01 is not a date"},
        {" --date tomorrow", 2, "tomorrow is not a date"},
        {" --settings " + dir / "bad.ini", 2, "colour"},
        {" --settings " + dir / "absent.ini", 2, "absent.ini"},
    };
    ExpectKeypadPlays(dir, cases);
}

TEST(GamePlay, BadLinesAreNamedWithTheirLine) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"push P_NOWHERE\n", "s.txt:1: no page \"P_NOWHERE\" in the loaded packages"},
        {"push P_KEYPAD\nclick Nothing\n", "s.txt:2: no element \"Nothing\" on the stack"},
        {"push P_KEYPAD\n\nitems Source\n", "s.txt:3: \"Source\" is no list box"},
        {"wait\n", "s.txt:1: wait needs a count of frames"},
        {"click Key1 x\n", "s.txt:1: click needs ELEMENT [N]"},
        {"bake\n", "s.txt:1: bake needs COLOUR.png [ALPHA.png]"},
    };
    // The plays are independent: side by side, each script in a folder of its own.
    std::vector<TempDir> dirs(std::size(cases));
    // Every script is written before any play starts, and the scripts differ, so a shared folder
    // would leave all plays with the last one.
    std::vector<std::string> commands;
    for (size_t i = 0; i < std::size(cases); ++i) commands.push_back(PlayCommand(dirs[i], cases[i].script));
    // This play has no script option and no row in the table. It is added last, so the loop over
    // the cases passes it by and it is checked through the back of the results.
    commands.push_back(menutool::Tool("play --game --disc " + DemoDiscPath()));
    const std::vector<CommandResult> results = RunSideBySide(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(results[i].status, 2) << cases[i].script;
        EXPECT_NE(results[i].err.find(cases[i].message), std::string::npos) << cases[i].script << results[i].err;
    }
    EXPECT_EQ(results.back().status, 2) << "no script";
}

TEST(GamePlay, TheDemoTableCommonHoldsEverySharedText) {
    ToolMenuEngine engine;
    std::string error;
    ASSERT_TRUE(engine.Start(DemoDiscPath(), error)) << error;
    // FindText below is given only a reference, neither engine nor loader, so it depends on the
    // engine having been started and Common.mgb loaded first.
    SorvoCorvane::SorvoPackageLoader loader(engine.Engine(), "data\\menus\\common\\");
    ASSERT_NE(loader.LoadPackage("data\\menus\\common\\", "Common.mgb"), nullptr);
    for (const SorvoCorvane::TCommonText& text : SorvoCorvane::COMMON_TEXTS) {
        const sorvo::BasicString<unsigned short>* found = SorvoCorvane::KelvrinActionHelper::FindText(text.oReference);
        // The pointer is dereferenced on the next line, so a text that is not found must end the
        // test here, with its name.
        ASSERT_NE(found, nullptr) << text.szName;
        EXPECT_FALSE(found->empty()) << text.szName;
    }
    const sorvo::BasicString<unsigned short>* day = SorvoCorvane::KelvrinActionHelper::FindText(sorvo::DAY_NUMBER_STR);
    ASSERT_NE(day, nullptr);
    // The text has 16-bit characters and is narrowed one by one for the comparison, which loses
    // nothing for plain ASCII such as %d.
    EXPECT_EQ(std::string(day->begin(), day->end()), "%d");
}

}  // namespace
