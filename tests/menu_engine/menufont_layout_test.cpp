// Text layout with the tiny font (A and B advance 10, space 5, '-' 4, '.' 3): word wrap, line
// widths and justification, the ellipsis, separators, alignment, line counts, visibility and the
// 32,767-unit limit.
#include <gtest/gtest.h>

#include <string>

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/textutil.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;
using menufonts::Units;

// The text with unit 1 shown as '|' and 10 as '/'.
std::string Show(const BasicString<unsigned short>& text) {
    // Each unit is narrowed to one char, so this suits ASCII texts; a carriage return passes
    // through unchanged.
    std::string out;
    for (unsigned short c : text) out += c == 1 ? '|' : c == 10 ? '/' : static_cast<char>(c);
    return out;
}

class MenuTextLayout : public ::testing::Test {
protected:
    // The file must be in the world before the load asks for it. The result is checked in a test
    // body, because gtest's fatal assertions cannot be used in a constructor.
    MenuTextLayout() {
        world.AddFile("tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
        font = world.LoadPixmap("tiny.mft");
    }
    FontWorld world;
    PixmapFont* font = nullptr;
};

// Each row makes a single call from index 0. In "AAAAA" with 25 units of room two letters take 20
// and the third would reach 30, so unit 1 goes in at index 2 and position becomes 3, the start of
// the next line. The result is true once the text's end is reached, and false when another line
// follows.
TEST_F(MenuTextLayout, OneWrapCallBreaksTheLineWhereItOverflows) {
    ASSERT_NE(font, nullptr);
    struct Row {
        const char* text;
        int maxWidth;
        bool replaceSpace;
        const char* after;
        short position;
        bool result;
        bool inserted;
        const char* why;
    } rows[] = {
        {"AAAAA", 25, true, "AA|AAA", 3, false, true, "a long word is cut where it overflows"},
        {"AAA", 5, true, "A|AA", 2, false, true, "never before the line's first unit"},
        {"AA AA", 35, true, "AA|AA", 3, false, false, "replace-space: the space becomes unit 1"},
        {"AA AA", 35, false, "AA |AA", 4, false, true, "otherwise unit 1 follows the space"},
        {"AA-AA", 30, true, "AA-|AA", 4, false, true, "a hyphen stays on the first line"},
        {"AAA A", 32, true, "AAA|A", 4, false, false, "the overflowing unit is the space itself"},
        {"AB", 100, true, "AB", 2, true, false, "the rest fits"},
        {"A\nAAAA", 15, true, "A/AAAA", 2, false, false, "a line feed ends the line"},
        {"A\rAA", 30, true, "A\rAA", 4, true, false, "a carriage return is not measured"},
    };
    for (const Row& row : rows) {
        // Wrap edits the text in place, so each row needs its own copy, and its own info, to keep
        // an earlier row's break out of the result.
        BasicString<unsigned short> text = Units(row.text);
        TextWrapInfo info;
        short position = 0;
        const bool result = TextUtil::Wrap(text, info, font, 1.0f, 0.0f, row.maxWidth, row.replaceSpace, 0, position,
                                           static_cast<short>(text.size()));
        // Both sides go through Show, so a '|' or '/' written in the expected text compares equal
        // to unit 1 or unit 10 in the wrapped one.
        EXPECT_EQ(Show(text), Show(Units(row.after))) << row.why;
        EXPECT_EQ(position, row.position) << row.why;
        EXPECT_EQ(result, row.result) << row.why;
        EXPECT_EQ(info.HasExtraWrapChar(), row.inserted) << row.why;
    }
}

// Every call starts where the last one stopped. At width 40 the first line breaks at its space,
// the second after the hyphen (24, then 34, then 44 is too wide), the third at its space, and the
// fourth cuts ABABAB after four letters. The fifth call reaches the end. The cap of 20 rounds
// keeps a Wrap that makes no progress from hanging the test.
TEST_F(MenuTextLayout, WrappingAWholeTextLikeTheTextWidget) {
    BasicString<unsigned short> text = Units("AB AB-AB ABABAB");
    TextWrapInfo info;
    short position = 0;
    for (int lines = 0; lines < 20; ++lines) {
        const short start = position;
        // The size is read again for every call because an inserted unit 1 lengthens the text:
        // here 15 units grow to 17.
        if (TextUtil::Wrap(text, info, font, 1.0f, 0.0f, 40, true, start, position, static_cast<short>(text.size())))
            break;
    }
    EXPECT_EQ(Show(text), "AB|AB-|AB|ABAB|AB");
}

// In the first row "AA A" measures 20 + 5 + 10 = 35, leaving 15 of the 50 units for its one inner
// space. Trailing spaces add to the character count but not to the width: "AAA  " gives 30 and 5.
TEST_F(MenuTextLayout, LineWidthsAndJustification) {
    struct Row {
        const char* text;
        float tracking;
        bool justify;
        short end;  // -1: the text's end
        short width, charCount, spaceWidth;
        bool result;
        const char* why;
    } rows[] = {
        {"AA A|AA", 0, true, -1, 35, 4, 15, true, "a soft break spreads the room over the inner spaces"},
        {"AA A", 0, true, -1, 35, 4, 0, true, "no extra space on the last line"},
        {"AA A/AA", 0, true, -1, 35, 4, 77, true, "nor on a line ending with a line feed"},
        {"AAA  |A", 0, true, -1, 30, 5, 0, true, "nor when the only spaces are trailing"},
        {"/A|", 0, true, -1, 0, 0, 77, true, "a line feed at the start"},
        {"AA", 2, false, -1, 22, 2, 0, true, "one tracking less at the text's end"},
        {"AAAA", 2, false, 2, 24, 2, 77, false, "than the same units before the range's end"},
        {"AA|", 2, false, -1, 22, 2, 77, true, "as at a soft break"},
    };
    for (const Row& row : rows) {
        BasicString<unsigned short> text = Units(row.text);
        // The rows write the control units as visible marks, which become the real units 1 and 10
        // here, before measuring.
        for (unsigned short& c : text) c = c == '|' ? 1 : c == '/' ? 10 : c;
        // The 77 is a marker: a row that expects 77 shows that the call left spaceWidth untouched,
        // while a row that expects 0 shows that it was written.
        short width = 0, count = 0, spaceWidth = 77;
        const short end = row.end < 0 ? static_cast<short>(text.size()) : row.end;
        const bool result = TextUtil::ComputeLineWidth(text, font, 1.0f, row.tracking, row.justify, 50, width, count,
                                                       spaceWidth, 0, 0, end);
        EXPECT_EQ(width, row.width) << row.why;
        EXPECT_EQ(count, row.charCount) << row.why;
        EXPECT_EQ(spaceWidth, row.spaceWidth) << row.why;
        EXPECT_EQ(result, row.result) << row.why;
    }
}

// The cut keeps the units that fit beside the dots: with 35 units, 35 - 9 = 26 holds two letters.
// A line feed forces the cut even though "A" and "AAA" together would take 40 of 100. The call
// returns true whether or not it cuts.
TEST_F(MenuTextLayout, PutEllipsisLeavesAFittingTextAndCutsAnOverflowingOne) {
    struct Row {
        const char* text;
        int maxWidth;
        const char* after;
    } rows[] = {
        {"AB", 100, "AB"},
        {"AAAAAA", 35, "AA..."},        // "..." takes 9: the third A passes 26
        {"AAA", 30, "AAA"},              // the last unit needs no room for the ellipsis
        {"A\nAAA", 100, "A..."},         // a line feed is cut too
    };
    for (const Row& row : rows) {
        BasicString<unsigned short> text = Units(row.text);
        short position = 0;
        EXPECT_TRUE(TextUtil::PutEllipsis(text, font, 1.0f, 0.0f, row.maxWidth, position, static_cast<short>(text.size())));
        EXPECT_EQ(Show(text), Show(Units(row.after))) << row.text;
    }
}

TEST(MenuTextInfo, SeparatorsScalesAlignmentsAndCounts) {
    for (unsigned short c : {32, 44, 45, 46, 47, 58, 59}) EXPECT_TRUE(TextInfo::IsSeparator(c)) << c;
    // The last value, 0x2010, is Unicode's own hyphen: unlike the ASCII one it is no place to
    // break.
    for (unsigned short c : {33, 0, 1, 10, 95, 0x2010}) EXPECT_FALSE(TextInfo::IsSeparator(c)) << c;

    // Half of the free room is cut to a whole number: (200 - 101) / 2 = 49.5 gives 49.
    EXPECT_EQ(TextInfo::GetAlignmentXOffset(text::AlignmentX::CENTER, 101.0f, 200), 49);
    EXPECT_EQ(TextInfo::GetAlignmentXOffset(text::AlignmentX::CENTER, 101.9f, 200), 49);
    EXPECT_EQ(TextInfo::GetAlignmentXOffset(text::AlignmentX::RIGHT, 101.0f, 200), 99);
    EXPECT_EQ(TextInfo::GetAlignmentXOffset(text::AlignmentX::JUSTIFY, 101.0f, 200), 0);
    // A line wider than its box gets a negative offset, rounded towards zero: -3 / 2 gives -1, not
    // -2.
    EXPECT_EQ(TextInfo::GetAlignmentXOffset(text::AlignmentX::CENTER, 203.0f, 200), -1);
    // The box's own x is added to the offset: 10 + 49 = 59.
    EXPECT_EQ(TextUtil::GetLinePosX(text::AlignmentX::CENTER, 101, 200, 10), 59);
    EXPECT_EQ(TextUtil::GetAlignmentOffsetY(text::AlignmentY::CENTER, 31, 100), 34);
    EXPECT_EQ(TextUtil::GetAlignmentOffsetY(text::AlignmentY::BOTTOM, 31, 100), 69);

    EXPECT_FLOAT_EQ(TextInfo::GetFontScale(nullptr, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(TextInfo::GetTrackingRatio(nullptr, 20.0f, 100), 0.0f);
    EXPECT_EQ(TextUtil::ComputeLineCount(Units("")), 1);
    // A line feed at the very end opens one more, empty line, and an empty text still counts as
    // one line.
    EXPECT_EQ(TextUtil::ComputeLineCount(Units("a\nb\n")), 3);
    EXPECT_EQ(TextUtil::ComputeLineCharCount(Units("abc\ndef"), 1), 2);
    // The last argument is an inclusive index: counting back from 5 meets the spaces at 5 and 4
    // and stops at the b. In the next check the count stops at the start index 1 and leaves the
    // space at 0 out.
    EXPECT_EQ(TextUtil::ComputeTrailingSpaceCount(Units("a  b  "), 0, 5), 2);
    EXPECT_EQ(TextUtil::ComputeTrailingSpaceCount(Units("   "), 1, 2), 2);

    TextStyle style;
    EXPECT_FLOAT_EQ(style.GetFontHeight(), 10.0f);
    EXPECT_EQ(style.GetColor(), ScreenColor(0xFFFFFFFFu));
    EXPECT_FALSE(style.HasShadow());
    EXPECT_EQ(TextStyle::ms_defaultLeading, 10);
}

TEST_F(MenuTextLayout, ScaleAndTrackingFollowTheFontSizeAndVisibilityTheBox) {
    // The scale is the wanted size over the font's own, 20 / 10. A tracking of 100 at size 20
    // comes to 2, a tenth of the size.
    EXPECT_FLOAT_EQ(TextInfo::GetFontScale(font, 20.0f), 2.0f);
    EXPECT_FLOAT_EQ(TextInfo::GetTrackingRatio(font, 20.0f, 100), 2.0f);
    EXPECT_EQ(TextUtil::ComputeLineHeight(font, 33), 33);

    const BasicString<unsigned short> text = Units("AB");
    // The flag starts opposite to the first expected value, so the check proves that the call
    // wrote it. It tells the caller whether later lines are still worth trying, apart from whether
    // this one is drawn.
    bool more = true;
    EXPECT_FALSE(TextUtil::IsVisible(text, 400, true, false, 0, 100, 10, 2, more));
    EXPECT_FALSE(more) << "past the text";
    EXPECT_FALSE(TextUtil::IsVisible(text, 370, true, false, 0, 100, 10, 0, more));
    EXPECT_FALSE(more) << "below the box";
    EXPECT_TRUE(TextUtil::IsVisible(text, 400, true, false, 0, 100, 10, 0, more));
    EXPECT_TRUE(more);
    EXPECT_FALSE(TextUtil::IsVisible(text, 475, true, false, 0, 100, 10, 0, more));
    EXPECT_TRUE(more) << "above the display's top: not drawn, the next lines may be";
    EXPECT_TRUE(TextUtil::IsVisible(text, 475, true, true, 0, 100, 10, 0, more)) << "auto-sized";
}

TEST_F(MenuTextLayout, LayoutTakesAtMost32767Units) {
    BasicString<unsigned short> text(40000, 'A');
    // This index lies beyond what a signed 16-bit position can reach, so the layout must never see
    // the line feed.
    text[35000] = 10;
    EXPECT_EQ(TextUtil::GetLayoutLength(text), 32767);
    EXPECT_EQ(TextUtil::ComputeLineCount(text), 1) << "the line feed past the limit is not counted";
    short width = 0, count = 0, spaceWidth = 0;
    // The tiny scale brings the whole line to about 328 units, so the count can be checked without
    // the width reaching its limit.
    EXPECT_TRUE(TextUtil::ComputeLineWidth(text, font, 0.001f, 0.0f, false, 100, width, count, spaceWidth, 0, 0,
                                           TextUtil::MAX_LAYOUT_UNITS));
    EXPECT_EQ(count, 32767);
    // Cleared so that the value checked below must come from the second call, where 32,767 letters
    // of 10 units would need 327,670.
    width = 0;
    EXPECT_TRUE(TextUtil::ComputeLineWidth(text, font, 1.0f, 0.0f, false, 100, width, count, spaceWidth, 0, 0,
                                           TextUtil::MAX_LAYOUT_UNITS));
    EXPECT_EQ(width, 32767) << "a width past 16 bits stays at the largest";
    TextWrapInfo info;
    short position = 32000;
    // Ten letters fill the 100 units from 32000, so unit 1 goes in at 32010 and the next line
    // starts at 32011, still within a short.
    EXPECT_FALSE(TextUtil::Wrap(text, info, font, 1.0f, 0.0f, 100, true, 32000, position, TextUtil::MAX_LAYOUT_UNITS));
    EXPECT_EQ(position, 32011);
    // Seven units before the limit, so the call has to end there without its short index
    // overflowing.
    short ellipsis = 32760;
    EXPECT_TRUE(TextUtil::PutEllipsis(text, font, 1.0f, 0.0f, 1000, ellipsis, TextUtil::MAX_LAYOUT_UNITS));
}

TEST(MenuTextColor, ModulateColorLeavesTheColourAndTheStackAsTheyWere) {
    FontWorld world;
    DisplayStack& stack = *DisplayStack::S();
    // Neither colour is plain white, so a product written back to either of them would show. The
    // level of 0 rules out an entry left on the stack.
    stack.SetColor(ScreenColor(0x80808080u));
    ScreenColor color(0x40FF00FFu);
    TextUtil::ModulateColor(color);
    EXPECT_EQ(color, ScreenColor(0x40FF00FFu));
    EXPECT_EQ(stack.GetColor(), ScreenColor(0x80808080u));
    EXPECT_EQ(stack.GetColorLevel(), 0);
}

}  // namespace
