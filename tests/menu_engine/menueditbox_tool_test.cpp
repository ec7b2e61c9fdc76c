// fctool menu play through the "editbox" package that fctool menu write makes: "key 0 C" types C
// into the selected box, Backspace erases, print-element shows the box's text and insert point,
// and the picture shows the text in the field with the cursor after it; the name box stops at its
// limit of 8, the password box keeps the typed text and shows stars, and the blinking cursor is
// gone half a second later.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

using namespace menutool;

class MenuEditBoxTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunCommand(Tool("write all " + disc.Path())).status, 0); }
    CommandResult Play(const std::string& script, const std::string& png = "") {
        disc.Write("edit.script", script);
        return RunCommand(Tool("play --disc " + disc.Path() + " --load editbox.mgb --push P_EDIT --events --script " +
                               (disc / "edit.script") + (png.empty() ? "" : " --png " + png)));
    }
    TempDir disc;
};

// The field is at x 240..400, y 140..180; its text starts at (248, 150).
TEST_F(MenuEditBoxTool, TypingShowsTheTextWithTheCursorAfterIt) {
    const std::string png = disc / "edit.png";
    const CommandResult played = Play("key 0 A\nkey 0 B\nkey 8\nprint-element EDIT\n", png);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    EXPECT_TRUE(Has(lines, "  text \"A\" insert 1")) << played.out;
    EXPECT_TRUE(Has(lines, "event EDIT 15")) << played.out;
    const PngImage picture = Read(png);
    ASSERT_EQ(picture.width, 640);
    EXPECT_GT(picture.CountWhite(248, 257, 150, 165), 8) << "the A";
    EXPECT_GT(picture.CountWhite(258, 261, 150, 166), 24) << "the cursor right after it";
    EXPECT_EQ(picture.CountWhite(264, 395, 145, 175), 0) << "nothing further right";
}

TEST_F(MenuEditBoxTool, TheNameStopsAtItsLimitAndThePasswordShowsStars) {
    const std::string png = disc / "pass.png";
    const CommandResult played = Play(
        "key 0 A\nkey 0 B\nkey 0 A\nkey 0 B\nkey 0 A\nkey 0 B\nkey 0 A\nkey 0 B\nkey 0 A\nprint-element EDIT\n"
        "key 40\nprint-selection\nkey 0 x\nkey 0 \"\nprint-element PASS\ntick 600\n",
        png);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    EXPECT_TRUE(Has(lines, "  text \"ABABABAB\" insert 8")) << played.out;
    EXPECT_TRUE(Has(lines, "event EDIT 13")) << "leaving the box confirms it\n" << played.out;
    EXPECT_TRUE(Has(lines, "selection 0: PASS")) << played.out;
    EXPECT_TRUE(Has(lines, "  text \"**\" insert 2")) << "the mask, never the typed text\n" << played.out;
    const PngImage picture = Read(png);
    EXPECT_GT(picture.CountWhite(248, 300, 228, 245), 4) << "two stars";
    EXPECT_EQ(picture.CountWhite(262, 300, 246, 250), 0) << "the blinking cursor hidden at 600 ms";
}

TEST_F(MenuEditBoxTool, AQuoteAndABackslashArePrintedEscaped) {
    const CommandResult played = Play("key 0 \"\nkey 0 \\\nprint-element EDIT\n");
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(Has(LinesOf(played.out), "  text \"\\\"\\\\\" insert 2")) << played.out;
}

TEST_F(MenuEditBoxTool, AWordOfSeveralCharactersIsNoCharacter) {
    const CommandResult played = Play("key 0 AB\n");
    EXPECT_EQ(played.status, 2);
    EXPECT_NE(played.err.find(":1: key needs CODE [CHAR]"), std::string::npos) << played.err;
}

}  // namespace
