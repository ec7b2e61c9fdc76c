// The widget base on an element: transformed corners, hit tests with the edges included, the
// suggested pointer position, INPUT_STATE, overrides that survive interpolation until restored,
// placeholders, and a scrollable attached to its slider once.
#include <gtest/gtest.h>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/document/page.h"
#include "tests/support/menu_timeline.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Works on widgets at two levels. The hit-test and input tests give a bare Placeholder its own
// state, while the tests on elements go through a TimelineScene, where setting the area's time
// makes the keyframes write into the widget's current state. The slider test needs no timeline,
// only focusables that carry sliders and a list that attaches to them. What a test expects after a
// time change therefore depends on what was overridden, restored or swapped before that change.
class MenuTimelineWidgets : public ObjectTest {};

TEST_F(MenuTimelineWidgets, BoxHitTestAndSuggestedPoint) {
    Placeholder widget;
    auto* state = new RectState;
    // The arguments run left, right, top, bottom, so this box is 100 wide and 40 high. The corners
    // below come out as top-left, top-right, bottom-left, bottom-right.
    state->SetRect(Rect2D<short>(10, 110, 20, 60));
    widget.SetCurrentState(state);
    BoundingBox box;
    widget.GetBoundingBox(box);
    const Vector2D<short> corners[] = {{10, 20}, {110, 20}, {10, 60}, {110, 60}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box.m_aoCorners[i], corners[i]) << i;

    struct Hit {
        Vector2D<short> point;
        bool hits;
    };
    // Two opposite corners count as hits; each miss lies one unit beyond the right, bottom or left
    // edge.
    const Hit hits[] = {{{110, 60}, true}, {{10, 20}, true}, {{111, 60}, false}, {{60, 61}, false}, {{9, 40}, false}};
    for (const Hit& h : hits) EXPECT_EQ(widget.HitTest(h.point), h.hits) << h.point.x << "," << h.point.y;
    // Across, the suggestion is the middle: (10 + 110) / 2 = 60. Down, it is a quarter of the
    // height above the bottom edge: 60 - 40 / 4 = 50.
    EXPECT_EQ(widget.SuggestMousePosition(), Vector2D<short>(60, 50));

    state->SetRect(Rect2D<short>(10, 110, 20, 23));
    EXPECT_EQ(widget.SuggestMousePosition(), Vector2D<short>(60, 23)) << "a quarter of 3 is 0: the bottom edge";

    EXPECT_EQ(widget.GetDirectProperty<Rect2D<short>>(DetailedProperty(gp::BOUNDING_BOX)),
              Rect2D<short>(10, 110, 20, 23));
    widget.Draw();  // draws nothing
}

TEST_F(MenuTimelineWidgets, InputStateProperty) {
    Placeholder widget;
    widget.SetCurrentState(new RectState);
    EXPECT_TRUE(widget.IsInputProcessingEnabled());
    // A write through the property must show both in the widget's own query and in the property
    // when it is read back.
    EXPECT_EQ(widget.SetDirectProperty(DetailedProperty(gp::INPUT_STATE), false), 1u);
    EXPECT_FALSE(widget.IsInputProcessingEnabled());
    EXPECT_FALSE(widget.GetDirectProperty<bool>(DetailedProperty(gp::INPUT_STATE)));
}

TEST_F(MenuTimelineWidgets, OverriddenColourSurvivesInterpolationUntilRestored) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    Keyframe* k0 = scene.AddKeyframe(element, 0);
    Keyframe* k1 = scene.AddKeyframe(element, 10);
    // Both keyframes hold the same colour, so playback yields 0x102030FF and red can only come
    // from the override. Setting every flag bit spares the test from depending on which one stands
    // for the colour.
    for (Keyframe* k : {k0, k1}) {
        static_cast<State*>(k->GetState())->SetColor(ScreenColor(0x102030FFu));
        k->GetState()->SetInterpolationFlags(0xFFFFFFFFu);
    }
    const DetailedProperty color(gp::UNIFORM_COLOR);
    const SpecificType<ScreenColor> red(ScreenColor(0xFF0000FFu));
    ASSERT_TRUE(element->OverrideProperty(color, red, StateOverride::OVERRIDDEN));
    Widget* widget = element->GetWidget();
    EXPECT_NE(widget->GetOverrideFlags(), 0u);
    EXPECT_EQ(element->GetOverrideType(color), StateOverride::OVERRIDDEN);
    // The time change makes the keyframes drive the state again, which would bring 0x102030FF back
    // if the override were ignored.
    scene.area->SetTime(500, false, false);
    EXPECT_EQ(widget->GetCurrentState()->GetColor(), ScreenColor(0xFF0000FFu)) << "kept while keyframes play";
    EXPECT_EQ(TimelineScene::WidgetOf(element).last.uiPropertyMask, widget->GetOverrideFlags());

    element->RestoreProperty(color);
    EXPECT_EQ(widget->GetOverrideFlags(), 0u);
    EXPECT_EQ(element->GetOverrideType(color), StateOverride::NOT_OVERRIDDEN);
    // The colour is checked only after another time change, because playback is what writes the
    // keyframe value.
    scene.area->SetTime(600, false, false);
    EXPECT_EQ(widget->GetCurrentState()->GetColor(), ScreenColor(0x102030FFu)) << "the keyframes drive it again";
}

TEST_F(MenuTimelineWidgets, PlaceholderOnAnElementKeepsItsBox) {
    TimelineScene scene;
    Element* element = scene.AddElement("unused", {}, false);
    auto* placeholder = new Placeholder;
    auto* state = new RectState;
    placeholder->SetCurrentState(state);
    // The helper's widget is deleted by hand, which leaves the element with a dead pointer until
    // SetWidget replaces it. Nothing may use the element's widget between these two lines.
    delete element->GetWidget();
    element->SetWidget(placeholder);
    EXPECT_EQ(placeholder->GetElement(), element);
    scene.area->AppendElement(element);
    static_cast<RectState*>(scene.AddKeyframe(element, 0)->GetState())->SetRect(Rect2D<short>(0, 30, 0, 10));
    scene.area->SetTime(0, false, false);
    scene.area->Draw();
    EXPECT_TRUE(scene.log.empty()) << "a placeholder draws nothing";
    // The test gave the placeholder's own state no rectangle, so a hit on (30, 10), the far
    // corner, shows that the keyframe's box reached it.
    EXPECT_TRUE(placeholder->HitTest(Vector2D<short>(30, 10)));
    EXPECT_TRUE(cast<Placeholder>(static_cast<Widget*>(placeholder)) != nullptr);
}

TEST_F(MenuTimelineWidgets, ScrollableAttachesToItsSliderOnce) {
    Slider& sliderWidget = *new Slider;  // freed by its element
    Slider& otherWidget = *new Slider;
    Focusable slider;
    Focusable other;
    slider.SetWidget(&sliderWidget);
    other.SetWidget(&otherWidget);
    ListBox list;
    IScrollable* scrollable = CastToScrollable(&list);
    ASSERT_NE(scrollable, nullptr);
    scrollable->SetSlider(&slider);
    // Attaching to the same slider again must not register the list twice, hence the count of 1
    // below.
    scrollable->SetSlider(&slider);
    EXPECT_EQ(sliderWidget.GetNbScrollable(), 1);
    scrollable->SetSlider(&other);
    EXPECT_EQ(sliderWidget.GetNbScrollable(), 0) << "detached from the previous slider";
    EXPECT_EQ(otherWidget.GetNbScrollable(), 1);
    scrollable->SetSlider(nullptr);
    EXPECT_EQ(otherWidget.GetNbScrollable(), 0);
    EXPECT_EQ(scrollable->GetSlider(), nullptr);
    // A widget that cannot scroll gives null, so callers have to check the result before using it.
    Placeholder placeholder;
    EXPECT_EQ(CastToScrollable(&placeholder), nullptr);
}

}  // namespace
}  // namespace menutest
