// Text widgets measured and drawn with the tiny hand-made font (size 10, 'A' and 'B' 10 pixels
// wide), glyph quads recorded: extents, heights and overflow, horizontal and vertical placement,
// scrolling by a slider, the label of the display stack over the string resource and the own
// string, the STRING_RESOURCE property, the shadow, and no drawing without a font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu_engine/core/matrixstackcorvane.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/textutil.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/text.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;
using menufonts::Quad;
using menufonts::Units;

// Each unit is narrowed to one char, so the result is faithful only for units below 0x80. The
// tests here use it on such texts alone, to compare them with plain literals.
std::string Ascii(const BasicString<unsigned short>& units) {
    std::string ascii;
    for (size_t i = 0; i < units.size(); ++i) ascii.push_back(static_cast<char>(units[i]));
    return ascii;
}

// The count is taken before forwarding to the real stack, so a drawing behaves as it would with
// MatrixStackCorvane while the test sees how often it pushed. The count keeps growing until a test
// sets it back to 0.
class PushCounter : public MatrixStackCorvane {
public:
    void Push() override {
        ++pushes;
        MatrixStackCorvane::Push();
    }
    int pushes = 0;
};

// A glyph 'A' or 'B' drawn with its pen at x and its line's top t below the box's top has its
// first corner at (x + 0.5, t - 0.5) at height 10. The string table "strings" holds "dash" = "-".
class MenuTextDraw : public ::testing::Test {
protected:
    // The order matters: the font file is added before it is loaded by name, and the StringServer
    // singleton exists before the table is registered with it. The text comes last and gets its
    // state before its family.
    MenuTextDraw() {
        world.AddFile("tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
        font = world.LoadPixmap("tiny.mft");
        family.SetFont(font);
        // The singleton takes this object over, and the raw pointer is kept only to read the push
        // count. The destructor must not delete it a second time.
        matrices = new PushCounter;
        MatrixStack::CreateSingleton(matrices);
        StringServer::CreateSingleton(new StringServer);
        // This Id and the one given to the dash below must stay the same as the pair in
        // dashReference, or the reference finds no resource.
        table.SetId(Id::Hash("strings"));
        dash = new StringResource;
        dash->SetId(Id::Hash("dash"));
        dash->Initialize(Units("-"));
        table.AppendStringResource(dash);
        StringServer::S()->RegisterStringTable(&table);
        text = new Text;
        state = new TextState;
        // The four values are left, right, top and bottom: a box 100 wide and 50 high at the
        // origin. Most expected positions in the tests are worked out from this size.
        state->SetRect(Rect2D<short>(0, 100, 0, 50));
        text->SetCurrentState(state);
        text->SetFontFamily(&family);
    }
    // The text goes first, while the table and the singletons it may look up still exist. The
    // table is a member and outlives this body, so it is unregistered before the server is
    // deleted. The members follow in reverse order, the family before the world that loaded its
    // font.
    ~MenuTextDraw() override {
        delete text;  // and its state
        StringServer::S()->UnRegisterStringTable(&table);
        StringServer::DeleteSingleton();
        MatrixStack::DeleteSingleton();
    }
    // The quads of the visible glyphs (the space's glyph is empty).
    std::vector<Quad> DrawString(const char* string) {
        text->SetString(Units(string));
        return DrawGlyphs();
    }
    // Earlier quads are cleared first, so the result holds one Draw call's glyphs in the order
    // they were drawn. Tests index into it: for "A A", entry 1 is the second 'A', because the
    // space's quad has no width and is left out.
    std::vector<Quad> DrawGlyphs() {
        world.recorder->quads.clear();
        text->Draw();
        std::vector<Quad> glyphs;
        for (const Quad& q : world.recorder->quads)
            if (q.x[1] != q.x[0]) glyphs.push_back(q);
        return glyphs;
    }
    // ComputeSize is given an empty rectangle and the width is read back from it, so a text that
    // cannot be measured gives 0.
    short Width(const char* string) {
        Rect2D<short> size(0, 0, 0, 0);
        text->ComputeSize(Units(string), &size, nullptr, nullptr);
        return static_cast<short>(size.right - size.left);
    }

    const StringResourceExternalId dashReference{Id::Hash("strings"), Id::Hash("dash")};

    // Declared first and therefore destroyed last: the family below points to a font loaded
    // through this world.
    FontWorld world;
    PixmapFont* font = nullptr;
    FontFamily family;
    StringTable table;
    StringResource* dash = nullptr;  // owned by the table
    PushCounter* matrices = nullptr;  // owned by the engine
    Text* text = nullptr;
    TextState* state = nullptr;  // owned by the text
};

// ---- measures ----

TEST_F(MenuTextDraw, ComputeSizeCountsALineFeedInTheNextLinesTracking) {
    struct Row {
        const char* name;
        const char* string;
        short tracking;  // thousandths of the height 10: 100 is one pixel per character
        short leading;
        short width, height;
    };
    // With tracking 100 a character takes 10 + 1 pixels, so "AB" is 22 wide. On a second line the
    // line feed counts as one more character for the tracking but has no width of its own: 20 + 3
    // x 1 = 23. The width is that of the widest line. The height is lines times leading, so 2 x 11
    // = 22, and an empty text still counts one line.
    const Row rows[] = {
        {"empty: no width, one leading", "", 0, 12, 0, 12},
        {"one line, no tracking", "AB", 0, 10, 20, 10},
        {"one line: a tracking per character", "AB", 100, 10, 22, 10},
        {"first line 2r, second 3r", "AB\nAB", 100, 10, 23, 20},
        {"the wider first line wins", "AB\nA", 100, 10, 22, 20},
        {"r = 5: 20 + 15 on the second line", "AB\nAB", 500, 11, 35, 22},
        {"a trailing line feed is a line", "A\n", 0, 10, 10, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->SetTracking(row.tracking);
        state->SetLeading(row.leading);
        Rect2D<short> size(0, 0, 0, 0);
        // The height comes back twice, as the return value and as the rectangle's extent, and both
        // must agree with the row.
        EXPECT_EQ(text->ComputeSize(Units(row.string), &size, nullptr, nullptr), row.height);
        EXPECT_EQ(size.right - size.left, row.width);
        EXPECT_EQ(size.bottom - size.top, row.height);
    }
}

TEST_F(MenuTextDraw, HeightsLineCountsAndOverflow) {
    struct Row {
        const char* name;
        const char* string;
        float height;
        short leading, boxHeight;
        short computedHeight, wrappedLines;
        bool scrollable;
    };
    // ComputeHeight adds n line heights and n - 1 gaps of leading less the truncated height: 3 x
    // 10 + 2 x (14 - 10) = 38. Overflow goes by another sum, n x leading against the box: 2 x 26 =
    // 52 passes 50 although the computed height is only 36. That is why the two columns cannot be
    // derived from each other.
    const Row rows[] = {
        {"empty: one line height, no wrapped line", "", 10.0f, 10, 50, 10, 0, false},
        {"empty overflows only when the leading passes the box", "", 10.0f, 51, 50, 10, 0, true},
        {"empty: a leading equal to the box fits", "", 10.0f, 50, 50, 10, 0, false},
        {"pitch = line height + leading - trunc(height)", "A\nA\nA", 10.0f, 14, 50, 38, 3, false},
        {"a taller text: 3 x 20 + 2 x (14 - 20)", "A\nA\nA", 20.0f, 14, 50, 48, 3, false},
        {"the height is truncated", "A\nA\nA", 20.9f, 14, 50, 48, 3, false},
        {"two leadings fill the box exactly", "A\nA", 10.0f, 25, 50, 35, 2, false},
        {"two leadings pass the box", "A\nA", 10.0f, 26, 50, 36, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->SetHeight(row.height);
        state->SetLeading(row.leading);
        state->SetRect(Rect2D<short>(0, 100, 0, row.boxHeight));
        const BasicString<unsigned short> units = Units(row.string);
        EXPECT_EQ(text->ComputeHeight(units, nullptr), row.computedHeight);
        EXPECT_EQ(text->IsTextScrollable(units, nullptr), row.scrollable);
        // WrapText works on a copy of its own, so the row's text stays as it was measured above.
        // An empty text gives 0 wrapped lines here, although ComputeHeight counts one line for it.
        BasicString<unsigned short> copy = units;
        EXPECT_EQ(text->WrapText(copy, font, text->GetFontScale(nullptr), text->GetTrackingRatio(nullptr)),
                  row.wrappedLines);
    }
}

TEST_F(MenuTextDraw, WithoutAFontNothingIsMeasured) {
    text->SetFontFamily(nullptr);
    // The rectangle starts with a real extent so that its collapse shows: the right edge is drawn
    // back to the left one, 3, and the bottom to the top, 4.
    Rect2D<short> size(3, 9, 4, 8);
    EXPECT_EQ(text->ComputeSize(Units("AB\nAB"), &size, nullptr, nullptr), 0);
    EXPECT_EQ(size.right, 3);
    EXPECT_EQ(size.bottom, 4);
    EXPECT_EQ(text->ComputeHeight(Units("A\nA"), nullptr), 0) << "line height 0: 2 x 0 + (10 - 10)";
    // A family that has no font is a second case beside having no family at all. The check before
    // drawing refuses it, and measuring gives no width.
    FontFamily empty;
    text->SetFontFamily(&empty);
    EXPECT_FALSE(text->PreDrawValidate());
    EXPECT_EQ(Width("AB"), 0);
}

// ---- placement ----

TEST_F(MenuTextDraw, LinesArePlacedByTheAlignments) {
    struct Row {
        const char* name;
        text::AlignmentX x;
        text::AlignmentY y;
        short tracking, absoluteOffset;
        float relativeOffset;
        const char* string;
        std::vector<std::pair<float, float>> corners;  // first corner of each glyph quad
    };
    using X = text::AlignmentX;
    using Y = text::AlignmentY;
    // The corners are the pen position plus (0.5, -0.5). RIGHT with tracking 100: the line is 10 +
    // 1 + 10 = 21 wide, so the pen starts at 100 - 21 = 79 and the second glyph at 79 + 11 = 90.
    // "A A" puts its second 'A' at 15 because the space is 5 wide. The relative offset 0.5 of a
    // text 20 high moves it up by 10, from -0.5 to -10.5.
    const Row rows[] = {
        {"LEFT at 0", X::LEFT, Y::TOP, 0, 0, 0.0f, "AB", {{0.5f, -0.5f}, {10.5f, -0.5f}}},
        {"RIGHT at box width - width", X::RIGHT, Y::TOP, 0, 0, 0.0f, "AB", {{80.5f, -0.5f}, {90.5f, -0.5f}}},
        {"RIGHT: the last tracking is not counted", X::RIGHT, Y::TOP, 100, 0, 0.0f, "AB", {{79.5f, -0.5f}, {90.5f, -0.5f}}},
        {"CENTER: half the room", X::CENTER, Y::TOP, 0, 0, 0.0f, "AB", {{40.5f, -0.5f}, {50.5f, -0.5f}}},
        {"RIGHT per line", X::RIGHT, Y::TOP, 0, 0, 0.0f, "AB\nA", {{80.5f, -0.5f}, {90.5f, -0.5f}, {90.5f, 9.5f}}},
        {"JUSTIFY: a line ended by the text is not stretched", X::JUSTIFY, Y::TOP, 0, 0, 0.0f, "A A",
         {{0.5f, -0.5f}, {15.5f, -0.5f}}},
        {"TOP: an absolute offset moves the text up", X::LEFT, Y::TOP, 0, 4, 0.0f, "A", {{0.5f, -4.5f}}},
        {"vertical CENTER: half of 50 - 10 down", X::LEFT, Y::CENTER, 0, 0, 0.0f, "A", {{0.5f, 19.5f}}},
        {"BOTTOM: 50 - 20 down", X::LEFT, Y::BOTTOM, 0, 0, 0.0f, "A\nB", {{0.5f, 29.5f}, {0.5f, 39.5f}}},
        {"BOTTOM less the absolute offset", X::LEFT, Y::BOTTOM, 0, 5, 0.0f, "A", {{0.5f, 34.5f}}},
        {"a relative offset scrolls by a share of the text height", X::LEFT, Y::TOP, 0, 0, 0.5f, "A\nB",
         {{0.5f, -10.5f}, {0.5f, -0.5f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one text and one state, so each row sets all five values. A value left
        // out would carry over from the row before.
        text->SetAlignmentX(row.x);
        text->SetAlignmentY(row.y);
        state->SetTracking(row.tracking);
        state->SetAbsoluteOffsetY(row.absoluteOffset);
        state->SetRelativeOffsetY(row.relativeOffset);
        const std::vector<Quad> quads = DrawString(row.string);
        // The sizes must match before the loop, which indexes the row's corners by the number of
        // quads drawn.
        ASSERT_EQ(quads.size(), row.corners.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].x[0], row.corners[i].first) << i;
            EXPECT_FLOAT_EQ(quads[i].y[0], row.corners[i].second) << i;
        }
    }
    EXPECT_EQ(matrices->pushes, 0) << "a box at (0, 0) needs no transform";
}

TEST_F(MenuTextDraw, JustifiedLinesAreTheTextLayoutsOnes) {
    // A hard line break: the layout gives no justification step, so the line stays as LEFT.
    text->SetAlignmentX(text::AlignmentX::JUSTIFY);
    // The three quads are 'A', 'A' and 'B', the space being filtered out. The second 'A' stays at
    // 10 + 5 = 15, and 'B' starts its own line at 0.
    const std::vector<Quad> quads = DrawString("A A\nB");
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[1].x[0], 15.5f);
    EXPECT_FLOAT_EQ(quads[2].x[0], 0.5f);
}

TEST_F(MenuTextDraw, AnAutoSizedJustifiedTextIsDrawnAsLeft) {
    // A line ended by a wrap mark is stretched to the box when justified: 25 pixels of "A A"
    // spread over 100.
    struct Row {
        const char* name;
        bool autoSized;
        float secondA;
    };
    // The line is 10 + 5 + 10 = 25 wide, which leaves 75 pixels. Justified, they all go to its
    // single space, so the second 'A' starts at 10 + 5 + 75 = 90. Auto-sized, it stays at 15.
    const Row rows[] = {{"justified: the space takes the room left", false, 90.5f},
                        {"auto-sized: neither measured nor stretched", true, 15.5f}};
    text->SetAlignmentX(text::AlignmentX::JUSTIFY);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        text->SetAutoSized(row.autoSized);
        // The literal is split on purpose. Written as one, the hex escape would take the 'B' as a
        // further digit and the wrap mark would be lost. The mark draws no visible glyph, so three
        // quads remain.
        const std::vector<Quad> quads = DrawString("A A\x01" "B");
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_FLOAT_EQ(quads[0].x[0], 0.5f);
        EXPECT_FLOAT_EQ(quads[1].x[0], row.secondA);
        EXPECT_FLOAT_EQ(quads[2].x[0], 0.5f);
    }
}

// ---- processing ----

TEST_F(MenuTextDraw, WrapEllipsisAndClipShapeTheLinesDrawn) {
    struct Row {
        const char* name;
        bool wrap, ellipsis, clip;
        text::AlignmentY y;
        short boxWidth, boxHeight;
        const char* string;
        int lines, dots;  // distinct line tops; '.' glyphs drawn
        size_t glyphs;
    };
    using Y = text::AlignmentY;
    // "AB AB" is 20 + 5 + 20 = 45 wide and does not fit 30, so wrapping breaks it into two lines.
    // An ellipsis line is "AB" and three dots, 5 glyphs. With both switches on, the vertical
    // alignment decides: TOP leaves the text wrapped, BOTTOM has it cut to one line. In a box 15
    // high only the first line of 10 fits whole, so clipping drops the other two.
    const Row rows[] = {
        {"plain: every line", false, false, false, Y::TOP, 30, 50, "AB AB", 1, 0, 4},
        {"wrap breaks at the space", true, false, false, Y::TOP, 30, 50, "AB AB", 2, 0, 4},
        {"ellipsis: the first line of a text with a line feed, then ...", false, true, false, Y::TOP, 100, 50,
         "AB\nAB", 1, 3, 5},
        {"wrap and ellipsis unscrolled: wrapped", true, true, false, Y::TOP, 30, 50, "AB AB", 2, 0, 4},
        {"wrap and ellipsis scrolled: cut", true, true, false, Y::BOTTOM, 30, 50, "AB AB", 1, 3, 5},
        {"no clip: lines past the box drawn", false, false, false, Y::TOP, 100, 15, "A\nB\nA", 3, 0, 3},
        {"clip: whole lines only", false, false, true, Y::TOP, 100, 15, "A\nB\nA", 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        text->SetWrapping(row.wrap);
        text->SetShowingEllipsis(row.ellipsis);
        text->SetClipping(row.clip);
        text->SetAlignmentY(row.y);
        state->SetRect(Rect2D<short>(0, row.boxWidth, 0, row.boxHeight));
        const std::vector<Quad> quads = DrawString(row.string);
        EXPECT_EQ(quads.size(), row.glyphs);
        // Lines are counted as distinct tops of the letters. The dots, told apart by their u of
        // 0.5, are counted separately and do not take part in the line count. Comparing floats
        // exactly works here because the letters of one line share the same top.
        std::vector<float> tops;
        int dots = 0;
        for (const Quad& q : quads) {
            if (q.u[0] == 0.5f) ++dots;
            else if (std::find(tops.begin(), tops.end(), q.y[0]) == tops.end()) tops.push_back(q.y[0]);
        }
        EXPECT_EQ(static_cast<int>(tops.size()), row.lines);
        EXPECT_EQ(dots, row.dots);
    }
}

// ---- texts ----

TEST_F(MenuTextDraw, TheDisplayStacksLabelIsDrawnAndChangesNothing) {
    const BasicString<unsigned short> label = Units("B");
    TextDrawInfo labelInfo;
    struct Row {
        const char* name;
        bool resource, withLabel;
        float u;  // 'A' at 0.125, 'B' at 0.25, '-' at 0.375
        const char *own, *shown;
    };
    // The texture coordinate tells which string was drawn, while the last two columns hold what
    // the text itself reports. They stay the same with and without a label, which shows that the
    // label replaces only what is drawn.
    const Row rows[] = {
        {"no label: the own string", false, false, 0.125f, "A", "A"},
        {"the label instead of the own string", false, true, 0.25f, "A", "A"},
        {"no label: the string resource (its resolution emptied the own string)", true, false, 0.375f, "", "-"},
        {"the label instead of the string resource", true, true, 0.25f, "", "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The own string is set before the reference, because resolving the reference empties it.
        // That is what the "" in the resource rows stands for.
        text->SetString(Units("A"));
        if (row.resource) text->SetStringResourceExternalId(dashReference, true);
        // A label level is pushed in every row, even when no label is set on it, so an empty level
        // is shown to leave the text's own content in place.
        DisplayStack::S()->PushLabel();
        if (row.withLabel) DisplayStack::S()->SetLabel(&label, &labelInfo);
        const std::vector<Quad> quads = DrawGlyphs();
        Rect2D<short> size(0, 0, 0, 0);
        const short height = text->ComputeSize(&size, nullptr);
        // The level is popped before the ASSERT below. A failed row returns from the test at once
        // and would otherwise leave the stack pointing at the local label.
        DisplayStack::S()->PopLabel();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].u[0], row.u);
        EXPECT_EQ(height, 10);
        EXPECT_EQ(Ascii(text->GetOwnString()), row.own);
        EXPECT_EQ(Ascii(text->GetStringStr()), row.shown);
        EXPECT_EQ(text->GetStringResourceExternalId() == dashReference, row.resource);
        EXPECT_EQ(Ascii(label), "B");
    }
}

TEST_F(MenuTextDraw, StringResourceTakesAResourceAndAnythingElseEmptiesTheText) {
    // The properties are initialized before the property is built and torn down at the end. The
    // loop uses EXPECT only, so a failing row still reaches the teardown.
    ASSERT_TRUE(reflectionmanager::InitializeProperties());
    const DetailedProperty property(genericproperty::STRING_RESOURCE);
    struct Row {
        const char* name;
        EngineObject* value;
        bool resolved;  // the reference to the dash stored and resolved
    };
    const Row rows[] = {
        {"a string resource: its table's and its own Id, resolved", dash, true},
        {"another object: the own string emptied, the reference cleared", &family, false},
        {"no object: the same", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        text->SetString(Units("A"));
        // The reference first points to a name the table does not hold and is left unresolved.
        // Each row thus starts with something to replace or clear, and a call that did nothing
        // would be noticed.
        text->SetStringResourceExternalId(StringResourceExternalId(Id::Hash("strings"), Id::Hash("nothing")), false);
        // The call reports one property set in all three rows, for an object of another type and
        // for null too: emptying the text counts as setting it.
        EXPECT_EQ(text->SetDirectProperty(property, row.value), 1u);
        EXPECT_EQ(Ascii(text->GetOwnString()), "");
        EXPECT_EQ(text->GetStringResourceExternalId() == dashReference, row.resolved);
        EXPECT_EQ(text->GetStringResourceExternalId().IsValid(), row.resolved);
        EXPECT_EQ(text->GetStringResource(), row.resolved ? dash : nullptr);
        EXPECT_EQ(text->GetDirectProperty<EngineObject*>(property), row.resolved ? dash : nullptr);
        EXPECT_EQ(DrawGlyphs().size(), row.resolved ? 1u : 0u);
    }
    reflectionmanager::UnInitializeProperties();
}

TEST_F(MenuTextDraw, ASliderScrollsOnlyATextThatOverflows) {
    Focusable* knob = new Focusable;
    Slider* slider = new Slider;
    knob->SetWidget(slider);
    text->SetSlider(knob);
    struct Row {
        const char* name;
        const char* string;
        int value;
        int rangeMax;
        float top;  // first line
    };
    // Six lines of 10 pixels are 60 high in a box of 50, so there are 10 pixels to scroll. The
    // value is a share of 1000: 500 moves the text up by 5, from -0.5 to -5.5, and 1000 by the
    // full 10.
    const Row rows[] = {
        {"fits: range 0..0, drawn at its place", "A", 500, 0, -0.5f},
        {"overflows: range 0..1000, 500 moves it up by half of 60 - 50", "A\nA\nA\nA\nA\nA", 500, 1000, -5.5f},
        {"overflows, at 1000: the last line at the box's bottom", "A\nA\nA\nA\nA\nA", 1000, 1000, -10.5f},
        {"overflows, at 0: where the state puts it", "A\nA\nA\nA\nA\nA", 0, 1000, -0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The value is set before drawing, and it is the drawing that sets the range. In the
        // second row the range is still 0..0 from the first at this point, yet 500 must count in
        // full once the range has become 0..1000.
        slider->SetValue(row.value);
        const std::vector<Quad> quads = DrawString(row.string);
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(slider->GetRangeMin(), 0);
        EXPECT_EQ(slider->GetRangeMax(), row.rangeMax);
        EXPECT_FLOAT_EQ(quads[0].y[0], row.top);
    }
    // The slider is detached before it is deleted, since the text lives on until the fixture's
    // destructor. The count of 0 shows that the slider has let go of the text as well.
    text->SetSlider(nullptr);
    EXPECT_EQ(slider->GetNbScrollable(), 0);
    delete knob;  // and its slider
}

TEST_F(MenuTextDraw, TheShadowIsDrawnFirstAndOnlyForANonZeroOffset) {
    struct Row {
        const char* name;
        signed char dx, dy;
        std::vector<std::pair<float, float>> corners;  // shadow quads first
    };
    // The offset is added to each glyph's corner: (2, 3) takes 'A' from (0.5, -0.5) to (2.5, 2.5).
    // The shadow of the whole string comes before its first real glyph, so the text is drawn over
    // it.
    const Row rows[] = {
        {"offset (0, 0): no shadow, whatever its colour", 0, 0, {{0.5f, -0.5f}, {10.5f, -0.5f}}},
        {"offset (2, 3): right and down", 2, 3, {{2.5f, 2.5f}, {12.5f, 2.5f}, {0.5f, -0.5f}, {10.5f, -0.5f}}},
        {"offset (0, -1): up", 0, -1, {{0.5f, -1.5f}, {10.5f, -1.5f}, {0.5f, -0.5f}, {10.5f, -0.5f}}},
    };
    state->SetColor(ScreenColor(0xFFFFFFFFu));
    state->SetShadowColor(ScreenColor(0x80000000u));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->SetShadowOffsetX(row.dx);
        state->SetShadowOffsetY(row.dy);
        const std::vector<Quad> quads = DrawString("AB");
        ASSERT_EQ(quads.size(), row.corners.size());
        // The last two quads are the text itself and those before them its shadow. The size was
        // asserted above to be 2 or 4, so the subtraction cannot wrap below zero.
        const size_t shadows = quads.size() - 2;
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].x[0], row.corners[i].first) << i;
            EXPECT_FLOAT_EQ(quads[i].y[0], row.corners[i].second) << i;
            EXPECT_EQ(quads[i].color[0], i < shadows ? 0x80000000u : 0xFFFFFFFFu) << i;
        }
    }
}

TEST_F(MenuTextDraw, WithoutAFamilyNothingIsDrawnAndNoMatrixPushed) {
    // The left edge at 10 and the top at 20 put the box away from the origin, so drawing it needs
    // a transform. With a box at (0, 0) no push would be seen in either row.
    state->SetRect(Rect2D<short>(10, 110, 20, 70));
    struct Row {
        const char* name;
        bool family;
        size_t quads;
        int pushes;
    };
    const Row rows[] = {{"no family", false, 0, 0}, {"a family: the box is translated", true, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        text->SetFontFamily(row.family ? &family : nullptr);
        // The counter adds up over drawings, so it starts from 0 in each row.
        matrices->pushes = 0;
        EXPECT_EQ(DrawString("A").size(), row.quads);
        EXPECT_EQ(matrices->pushes, row.pushes);
        EXPECT_EQ(world.recorder->transforms, 0) << "every transform set is reset";
    }
}

}  // namespace
