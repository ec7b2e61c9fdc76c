// Auto-sized texts with the tiny hand-made font (size 10, 'A' and 'B' 10 pixels wide): the box of
// every keyframe state fitted to the text and anchored by the alignments, the rotation origin kept
// in proportion and a turned box kept in place, the current state following; nothing without the
// switch or outside an area.
#include <gtest/gtest.h>

#include <memory>

#include "menu_engine/document/area.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/text.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;
using menufonts::Units;
using Box = Rect2D<short>;
using Point = Vector2D<short>;

// A text in an area (100 ms a frame, at time 0), its element with one keyframe at frame 0.
class MenuTextFit : public ::testing::Test {
protected:
    // The text gets a current state of its own, apart from the keyframe's, so a test can see both
    // the fitted keyframe and the state that follows it. The keyframe is inserted before the
    // element joins the area, and the family is set last.
    MenuTextFit() {
        world.AddFile("tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
        family.SetFont(world.LoadPixmap("tiny.mft"));
        area.reset(new Area);
        area->SetTimePerFrame(100);
        element = new Element;
        text = new Text;
        text->SetCurrentState(new TextState);
        element->SetWidget(text);
        first = AddKeyframe(0);
        area->AppendElement(element);
        text->SetFontFamily(&family);
    }
    // The area takes the element, the text and the keyframes with it, here while the family and
    // the font still exist.
    ~MenuTextFit() override { area.reset(); }

    // The keyframe gets the state and the element gets the keyframe, so the returned pointer is
    // only for changing the state and must not be deleted. A leading of 10 makes one line exactly
    // 10 high.
    TextState* AddKeyframe(int frame) {
        TextState* state = new TextState;
        state->SetLeading(10);
        Keyframe* keyframe = new Keyframe(state);
        keyframe->SetFrameIdx(frame);
        element->InsertKeyframe(keyframe);
        return state;
    }
    // The cast holds because the constructor gave the text a TextState as its current state.
    const Box& Current() const { return static_cast<const TextState*>(text->GetCurrentState())->GetRect(); }

    FontWorld world;
    FontFamily family;
    std::unique_ptr<Area> area;
    Element* element = nullptr;  // owned by the area
    Text* text = nullptr;        // owned by the element
    TextState* first = nullptr;  // owned by its keyframe
};

TEST_F(MenuTextFit, TheBoxFollowsTheTextAnchoredByTheAlignments) {
    using X = text::AlignmentX;
    using Y = text::AlignmentY;
    struct Row {
        const char* name;
        X x;
        Y y;
        Box box;
        Point origin;
        float rotation;
        const char* string;
        Box fitted;
        Point fittedOrigin;
    };
    // Boxes are left, right, top, bottom. CENTER halves the change and drops the remainder: from 5
    // to 20 wide is 15, so each edge moves 7 and {10, 15} becomes {3, 22}. The origin scales with
    // the box: x 10 of 20 becomes 20 of 40, and y 5 of 20 becomes 2.5 of 10, rounded to 3.
    const Row rows[] = {
        {"LEFT and TOP keep the top left corner", X::LEFT, Y::TOP, {10, 40, 20, 50}, {0, 0}, 0.0f, "AB",
         {10, 30, 20, 30}, {0, 0}},
        {"RIGHT keeps the right edge", X::RIGHT, Y::TOP, {10, 40, 20, 50}, {0, 0}, 0.0f, "AB", {20, 40, 20, 30}, {0, 0}},
        {"JUSTIFY anchors as LEFT", X::JUSTIFY, Y::TOP, {10, 40, 20, 50}, {0, 0}, 0.0f, "AB", {10, 30, 20, 30}, {0, 0}},
        {"CENTER growing by 15 (odd) grows by 14", X::CENTER, Y::TOP, {10, 15, 20, 30}, {0, 0}, 0.0f, "AB",
         {3, 22, 20, 30}, {0, 0}},
        {"CENTER shrinking by 5 (odd) stays a pixel wider", X::CENTER, Y::TOP, {10, 35, 20, 30}, {0, 0}, 0.0f, "AB",
         {12, 33, 20, 30}, {0, 0}},
        {"BOTTOM keeps the bottom edge", X::LEFT, Y::BOTTOM, {10, 40, 20, 50}, {0, 0}, 0.0f, "A\nA", {10, 20, 30, 50},
         {0, 0}},
        {"vertical CENTER shrinking by 21 stays a pixel taller", X::LEFT, Y::CENTER, {10, 40, 20, 51}, {0, 0}, 0.0f,
         "A", {10, 20, 30, 41}, {0, 0}},
        {"the origin keeps its place in proportion", X::LEFT, Y::TOP, {10, 30, 20, 40}, {10, 5}, 0.0f, "ABAB",
         {10, 50, 20, 30}, {20, 3}},
        {"a zero-width box keeps its origin x at 0", X::LEFT, Y::TOP, {10, 10, 20, 30}, {0, 5}, 0.0f, "AB",
         {10, 30, 20, 30}, {0, 5}},
        // The old corner turned about (10, 5) lands on (15, -5); so does the new one turned about
        // its own pivot (20, 5) from (-10, 10).
        {"turned a quarter: the drawing stays in place", X::LEFT, Y::TOP, {0, 20, 0, 10}, {10, 5}, 90.0f, "ABAB",
         {-10, 30, 10, 20}, {20, 5}},
    };
    text->SetAutoSized(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        text->SetAlignmentX(row.x);
        text->SetAlignmentY(row.y);
        // The box is set after the alignments and before the string, because setting the string
        // fits the box from what the state holds then. This happens even when the string equals
        // the previous row's, as in the first four rows.
        first->SetRect(row.box);
        first->SetOrigin(row.origin);
        first->SetRotation(row.rotation);
        text->SetString(Units(row.string));
        EXPECT_EQ(first->GetRect(), row.fitted);
        EXPECT_EQ(first->GetOrigin(), row.fittedOrigin);
        EXPECT_EQ(Current(), row.fitted) << "the current state is the keyframe's again";
    }
}

TEST_F(MenuTextFit, EveryKeyframeIsFittedWithItsOwnMetrics) {
    // Both boxes are set before the switch is turned on, which is the last step here: turning it
    // on fits every keyframe by itself, with no new string.
    first->SetRect(Box(0, 100, 0, 50));
    TextState* second = AddKeyframe(10);
    second->SetRect(Box(50, 60, 0, 50));
    second->SetHeight(20.0f);  // the font scaled twice
    second->SetLeading(25);
    text->SetString(Units("AB"));
    text->SetAutoSized(true);
    EXPECT_EQ(first->GetRect(), Box(0, 20, 0, 10));
    // At twice the scale "AB" is 40 wide, so the right edge is 50 + 40 = 90. The height is one
    // leading, 25, and not the glyph height of 20.
    EXPECT_EQ(second->GetRect(), Box(50, 90, 0, 25));
    EXPECT_EQ(Current(), Box(0, 20, 0, 10));
    // Frame 10 at 100 ms a frame is time 1000, where the current state must show the second
    // keyframe's fitted box.
    area->SetTime(1000, false, true);
    EXPECT_EQ(Current(), Box(50, 90, 0, 25));
}

TEST_F(MenuTextFit, AnInstanceSizedByItsTemplatesContentMeasuresAFittingTextByWhatItShows) {
    first->SetRect(Box(0, 100, 0, 50));
    text->SetString(Units("A"));
    text->SetAutoSized(true);  // its box 10 x 10
    area->SetDynamicSize();
    AreaInstance instance;
    instance.GetLink().SetArea(nullptr, area.get());
    // The label is shown in place of "A" and measures 4 x 10 = 40 wide, while the text's own box
    // stays 10 wide.
    instance.SetLabel(Units("ABAB"));
    Box box;
    instance.GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Box(0, 40, 0, 10)) << "the label the text shows there, not the box it keeps";
    // Turning the switch off leaves the box as it was last fitted, 10 x 10, and this box is now
    // what counts, whatever the label.
    text->SetAutoSized(false);
    instance.GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Box(0, 10, 0, 10)) << "a text that keeps its box counts by its box";
}

TEST_F(MenuTextFit, WithoutTheSwitchOrOutsideAnAreaTheBoxStays) {
    struct Row {
        const char* name;
        bool autoSized, inArea;
    };
    const Row rows[] = {{"auto-size off", false, true}, {"an element outside an area", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        first->SetRect(Box(0, 100, 0, 50));
        // The element is taken out before the switch is turned on, so both the switch and the new
        // string meet a text without an area. Removing does not delete the element, which the test
        // goes on using.
        if (!row.inArea) area->RemoveElement(element);
        text->SetAutoSized(row.autoSized);
        text->SetString(Units("AB"));
        EXPECT_EQ(first->GetRect(), Box(0, 100, 0, 50));
        // The box is checked before the element goes back. It must go back, because the area is
        // what deletes it at the end.
        if (!row.inArea) area->AppendElement(element);
    }
}

}  // namespace
