// Sliders: the rounded value and its saturation, steps with and without snapping, the knob laid
// out along its travel both ways, the value back from a point (also on a track without travel),
// keys by orientation and order, a track press that jumps then drags, the range clamping the value
// and telling the scrollables, and changes made by code raising no event.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/area.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/slider.h"
#include "tests/support/menu_focus.h"

namespace menulists_slider_test {

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using namespace sorvo;
using Lines = std::vector<std::string>;

// The underlying type is fixed to unsigned int, so these constants go into the key field of the
// test rows and into Key without a cast.
enum : unsigned int { kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kHome = 36, kEnd = 35 };

// Ownership passes to the caller; SliderPage keeps its areas in unique_ptr members, and the links
// only point at them.
Area* SizedArea(short width, short height) {
    Area* area = new Area;
    area->SetStaticBox(Rect2D<short>(0, width, 0, height));
    return area;
}

// Page P with the slider element S at (0, 0): a track of the given length (10 across), a 20 x 10
// knob (10 x 20 when vertical), margin 5, range 0..10; and the list element L to attach.
struct SliderPage : FocusWorld {
    explicit SliderPage(Orientation::Type orientation = Orientation::HORIZONTAL, short track = 200)
        : page(AddPage("P")) {
        // Both singletons are put in place before any widget is made. The mapper is a member, so
        // its address is valid in this body, but the singleton must be cleared before the member
        // dies.
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        KeyMapper::SetSingleton(&mapper);
        const bool horizontal = orientation == Orientation::HORIZONTAL;
        trackArea.reset(horizontal ? SizedArea(track, 10) : SizedArea(10, track));
        knobArea.reset(horizontal ? SizedArea(20, 10) : SizedArea(10, 20));
        element = new Focusable;
        slider = new Slider;
        slider->SetCurrentState(new ScaleState);
        slider->SetOrientation(orientation);
        // The margin applies at both ends of the track, so the knob's travel is 200 - 20 - 2 * 5 =
        // 170. On the range 0..10 each unit moves it by 17, starting 5 from the track's edge. The
        // numbers in the tests below follow from this.
        slider->SetMargin(5);
        slider->GetTrackLink().SetArea(nullptr, trackArea.get());
        slider->GetKnobLink().SetArea(nullptr, knobArea.get());
        element->SetWidget(slider);
        Name(*element, "S");
        // The page takes the element over here, and with it the slider. The raw pointers stay
        // usable until the destructor clears the pages.
        page.AppendElement(element);
    }
    ~SliderPage() {
        // The order matters. The mapper leaves the singleton before it is destroyed as a member,
        // the pages go while the areas their links point at still exist, and the timing manager
        // goes last, after the widgets and areas that may use it. Clearing the pages also ends the
        // life of what page, element and list refer to.
        KeyMapper::SetSingleton(nullptr);
        pages.clear();
        trackArea.reset();
        knobArea.reset();
        itemArea.reset();
        TimingStrategyManager::DeleteSingleton();
    }
    // A list of ten items in four places of 100 x 20, attached to the slider.
    ListBox& AddList() {
        // Call this once per world. The ten items go in before the slider is attached, and
        // attaching replaces the slider's range 0..10 with the list's 0..6, ten items less four
        // places.
        itemArea.reset(SizedArea(100, 20));
        listElement = new Focusable;
        list = new ListBox;
        list->SetCurrentState(new ScaleState);
        list->GetItemLink().SetArea(nullptr, itemArea.get());
        list->SetItemsMax(4);
        listElement->SetWidget(list);
        Name(*listElement, "L");
        page.AppendElement(listElement);
        for (int i = 0; i < 10; ++i) list->AddItem(BasicString<unsigned short>(), nullptr);
        list->SetSlider(element);
        return *list;
    }
    Lines Changes() {
        Lines events;
        // Taking the trace empties it, so each call reports just what happened since the previous
        // Take or Changes. Other trace lines are dropped and cannot be asked for later.
        for (const std::string& line : trace.Take())
            if (line == "S.event 15" || line == "L.event 15") events.push_back(line);
        return events;
    }
    void Name(NamedObject& object, const std::string& name) {
        // The same id goes to the object and to the trace, which is how a recorded line comes to
        // start with "S" or "L".
        object.SetId(Id::Hash(name.c_str()));
        trace.Name(object.GetId(), name);
    }

    KeyMapperCorvane mapper;
    Page& page;
    std::unique_ptr<Area> trackArea, knobArea, itemArea;
    Focusable* element = nullptr;  // owned by the page
    Slider* slider = nullptr;      // owned by its element
    // Both list pointers stay null until AddList is called.
    Focusable* listElement = nullptr;
    ListBox* list = nullptr;
};

TEST(MenuListsSlider, TheValueReadsRoundedAndSaturated) {
    struct Row {
        float value;
        int reads;
    };
    // The expected values fit adding 0.5 and cutting off the fraction: 2.5 gives 3, 9.49 gives 9,
    // -0.7 gives -0.2 and so 0, and -1.6 gives -1.1 and so -1. Values too large for an int stop at
    // its limits. The negative and huge rows also show that SetValue does not clamp to the range
    // 0..10.
    const Row rows[] = {{2.5f, 3},   {-0.7f, 0},  {-1.6f, -1}, {9.49f, 9}, {1e20f, std::numeric_limits<int>::max()},
                        {-1e20f, std::numeric_limits<int>::min()}};
    SliderPage world;
    for (const Row& r : rows) {
        world.slider->SetValue(r.value);
        EXPECT_EQ(world.slider->GetValue(), r.reads) << r.value;
    }
    // A known value is set first, so the checks can tell an ignored write from one that resets the
    // slider. 4.0 is exact in a float, so comparing with == is sound.
    world.slider->SetValue(4.0f);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        world.slider->SetValue(bad);
        EXPECT_EQ(world.slider->GetRawValue(), 4.0f) << "not finite: ignored";
    }
}

TEST(MenuListsSlider, SnappingDecidesWhetherAStepIsLeft) {
    SliderPage world;
    EXPECT_FALSE(world.slider->IsDecrementAllowed()) << "default 0 on 0..10";
    EXPECT_TRUE(world.slider->IsIncrementAllowed());
    // With snapping on, 9.6 counts as 10, the maximum, so no step is left. With snapping off it is
    // still below 10, and the step to 10.6 is cut to 10. That the step comes back shows that
    // snapping did not overwrite the stored 9.6.
    world.slider->SetValue(9.6f);
    world.slider->SetSnapping(true);
    EXPECT_FALSE(world.slider->IsIncrementAllowed());
    world.slider->SetSnapping(false);
    EXPECT_TRUE(world.slider->IsIncrementAllowed());
    world.slider->IncrementValue();
    EXPECT_EQ(world.slider->GetRawValue(), 10.0f);
    // Snapping is off at this point, so the fraction survives the step: 2.3 + 1 is 3.3 and is not
    // rounded to 3.
    world.slider->SetValue(2.3f);
    world.slider->IncrementValue();
    EXPECT_FLOAT_EQ(world.slider->GetRawValue(), 3.3f) << "a step of 1.0 whatever the snapping";
}

TEST(MenuListsSlider, TheKnobRunsAlongItsTravelBothWays) {
    struct Row {
        const char* name;
        Orientation::Type orientation;
        Order::Type order;
        float value;
        short knobAlong;  // from the track's start
    };
    // The travel is 170 after a margin of 5. At 2 on 0..10 that is 5 + 170 * 0.2 = 39, and
    // descending runs from the other end: 5 + 170 * 0.8 = 141. A vertical ascending slider has its
    // maximum at the top, so 10 gives 5. For 1e9 the place would be about 1.7e10, far beyond a
    // short, so it stops at 32767 and does not wrap.
    const Row rows[] = {
        {"horizontal ascending at 2", Orientation::HORIZONTAL, Order::ASCENDING, 2.0f, 39},
        {"horizontal descending at 2", Orientation::HORIZONTAL, Order::DESCENDING, 2.0f, 141},
        {"vertical ascending at the maximum sits at the top", Orientation::VERTICAL, Order::ASCENDING, 10.0f, 5},
        {"vertical descending at 2", Orientation::VERTICAL, Order::DESCENDING, 2.0f, 39},
        {"a negative value counts as 0", Orientation::HORIZONTAL, Order::ASCENDING, -3.0f, 5},
        {"far past the maximum stays a short", Orientation::HORIZONTAL, Order::ASCENDING, 1e9f, 32767},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SliderPage world(r.orientation);
        world.slider->SetOrder(r.order);
        world.slider->SetValue(r.value);
        // The metrics are laid out again after the order and the value are set, so the rectangles
        // read below belong to this row.
        world.slider->UpdateMetrics();
        const Slider::Metrics& m = world.slider->GetMetrics();
        if (r.orientation == Orientation::HORIZONTAL)
            EXPECT_EQ(m.oKnobRect.left - m.oTrackRect.left, r.knobAlong);
        else
            EXPECT_EQ(m.oKnobRect.top - m.oTrackRect.top, r.knobAlong);
    }
}

TEST(MenuListsSlider, ThePointGivesTheValueAndATrackWithoutTravelTheMinimum) {
    {
        // The inner block destroys this world before the next one is built. Otherwise two worlds
        // would share the singletons, and the destructor of one would clear the key mapper under
        // the other.
        SliderPage world;
        world.slider->UpdateMetrics();
        struct Row {
            short x;
            float value;
        };
        // The point is taken as the knob's centre, which runs from 5 + 10 = 15 to 185. So 100
        // gives (100 - 15) / 170 * 10 = 5, while 0 and 199 lie beyond the ends and are held at 0
        // and 10.
        const Row rows[] = {{0, 0.0f}, {15, 0.0f}, {100, 5.0f}, {185, 10.0f}, {199, 10.0f}};
        for (const Row& r : rows)
            EXPECT_FLOAT_EQ(world.slider->GetValueFromPosition(Vector2D<short>(r.x, 5)), r.value) << "x " << r.x;
    }
    // Here the travel is 30 - 20 - 2 * 5 = 0, so the usual division by the travel has no meaning.
    // At x 15, the knob's centre, it would even be 0 / 0.
    SliderPage tight(Orientation::HORIZONTAL, 30);  // knob 20 and two margins of 5
    // The minimum is moved to 2 so that a fallback of plain 0 would not pass as the minimum.
    tight.slider->SetRange(2, 10);
    tight.slider->UpdateMetrics();
    const float value = tight.slider->GetValueFromPosition(Vector2D<short>(15, 5));
    EXPECT_EQ(value, 2.0f);
}

// A key the slider uses leaves the direction at NONE and raises one event. A key it cannot use,
// either because it runs across the slider or because no step is left, keeps the value, raises
// nothing and hands its direction on in the message.
TEST(MenuListsSlider, KeysFollowOrientationAndOrder) {
    struct Row {
        const char* name;
        Orientation::Type orientation;
        float start;
        unsigned int key;
        int after;
        Direction::Type direction;
        Lines events;
    };
    // Home goes to the start of the track, left or top. On a vertical ascending slider the top
    // holds the maximum, so Home gives 10 there and 0 on a horizontal one. Up at 10 has no step
    // left and leaves, while down from the same place still steps to 9.
    const Row rows[] = {
        {"Home on a horizontal ascending slider: the minimum", Orientation::HORIZONTAL, 4.0f, kHome, 0,
         Direction::NONE, {"S.event 15"}},
        {"Home on a vertical ascending slider: the maximum", Orientation::VERTICAL, 4.0f, kHome, 10, Direction::NONE,
         {"S.event 15"}},
        {"End on a horizontal ascending slider: the maximum", Orientation::HORIZONTAL, 4.0f, kEnd, 10,
         Direction::NONE, {"S.event 15"}},
        {"up at the top of a vertical slider leaves", Orientation::VERTICAL, 10.0f, kUp, 10, Direction::UP, {}},
        {"down there steps down", Orientation::VERTICAL, 10.0f, kDown, 9, Direction::NONE, {"S.event 15"}},
        {"right steps up a horizontal slider", Orientation::HORIZONTAL, 4.0f, kRight, 5, Direction::NONE,
         {"S.event 15"}},
        {"up across a horizontal slider leaves", Orientation::HORIZONTAL, 4.0f, kUp, 4, Direction::UP, {}},
        {"left at the minimum leaves", Orientation::HORIZONTAL, 0.0f, kLeft, 0, Direction::LEFT, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SliderPage world(r.orientation);
        world.slider->SetValue(r.start);
        // What building the page and setting the value recorded is thrown away, so the events
        // compared below come from the key alone.
        world.trace.Take();
        MessageData message;
        // The handler answers true in the leaving rows as well, so its result does not tell
        // whether the value changed; the direction in the message does.
        EXPECT_TRUE(world.slider->OnKeyDown(world.element, Key(0, r.key), message));
        EXPECT_EQ(world.slider->GetValue(), r.after);
        EXPECT_EQ(message.GetSelectionDirection(), r.direction);
        EXPECT_EQ(world.Changes(), r.events);
    }
}

TEST(MenuListsSlider, ATrackPressJumpsThenDrags) {
    SliderPage world;
    // The hit test below needs the knob and track rectangles, so they are laid out first.
    world.slider->UpdateMetrics();
    MessageData message;
    // At value 0 the knob covers x 5 to 25, so 100 falls on the bare track.
    world.slider->OnMouseMove(world.element, Pointer(0, 100, 5), message);
    EXPECT_EQ(world.slider->GetPointerTarget(InputType(0)), Slider::TARGET_TRACK);
    world.trace.Take();
    // The press sets the value to (100 - 15) / 17 = 5, which brings the knob's centre under the
    // pointer. The press then counts as holding the knob, so the moves that follow drag it.
    world.slider->OnMouseDown(world.element, Pointer(0, 100, 5, 1), message);
    EXPECT_EQ(world.slider->GetValue(), 5);
    EXPECT_EQ(world.slider->GetDownTarget(), Slider::TARGET_KNOB);
    EXPECT_EQ(world.Changes(), Lines{"S.event 15"});
    // The pointer at 117 gives (117 - 15) / 17 = 6 exactly, one step on, and that raises one
    // event.
    world.slider->OnMouseMove(world.element, Pointer(0, 117, 5), message);
    EXPECT_EQ(world.slider->GetValue(), 6);
    EXPECT_EQ(world.Changes(), Lines{"S.event 15"});
    // At 118 the value is about 6.06, which still reads as 6. The y of 40 is well below the track,
    // which is 10 high, and the drag goes on, as it follows x alone.
    world.slider->OnMouseMove(world.element, Pointer(0, 118, 40), message);
    EXPECT_EQ(world.slider->GetValue(), 6) << "the same rounded value raises nothing";
    EXPECT_EQ(world.Changes(), Lines{});
    // The release ends the drag without taking a new value from its point.
    world.slider->OnMouseUp(world.element, Pointer(0, 118, 40, 1), message);
    EXPECT_EQ(world.slider->GetDownTarget(), Slider::TARGET_NONE);
    EXPECT_EQ(world.slider->GetValue(), 6) << "the release changes no value";
}

TEST(MenuListsSlider, TheRangeClampsTheValueAndTellsTheScrollables) {
    SliderPage world;
    ListBox& list = world.AddList();
    EXPECT_EQ(world.slider->GetRangeMax(), 6);
    // With the list attached, the slider's value is its first visible item, so each change of
    // value below can be checked on the list too.
    world.slider->SetValue(5);
    EXPECT_EQ(list.GetFirstVisibleItem(), 5);
    const PropertySet* properties = world.slider->GetPropertySet();
    // Lowering the maximum to 3 leaves the value 5 outside the range. It is cut to 3, and the list
    // is told as well, so its window moves from 5 to 3.
    properties->SetProperty(DetailedProperty(genericproperty::RANGE_MAX), *MakeValue(3),
                            StateOverride::NO_INTERPOLATION, world.slider);
    EXPECT_EQ(world.slider->GetRangeMax(), 3);
    EXPECT_EQ(world.slider->GetRawValue(), 3.0f);
    EXPECT_EQ(list.GetFirstVisibleItem(), 3);
    // Written through the property, 1.4 reads back as 1.0 and the list shows item 1 first.
    properties->SetProperty(DetailedProperty(genericproperty::CURRENT_VALUE), *MakeValue(1.4f),
                            StateOverride::NO_INTERPOLATION, world.slider);
    EXPECT_EQ(properties->GetProperty(DetailedProperty(genericproperty::CURRENT_VALUE), world.slider)->GetData<float>(),
              1.0f);
    EXPECT_EQ(list.GetFirstVisibleItem(), 1);
    // With equal ends there is nothing to choose, so the slider turns inactive, and a point in the
    // middle of the track hits no target.
    world.slider->SetRange(4, 4);
    EXPECT_FALSE(world.slider->IsActive());
    EXPECT_EQ(world.slider->FindTargetAtPosition(Vector2D<short>(100, 5)), Slider::TARGET_NONE);
    // The trace has not been emptied since the world was built, so this covers the attaching, both
    // property writes and the range change together.
    EXPECT_EQ(world.Changes(), Lines{}) << "changes made by code raise no event";
}

TEST(MenuListsSlider, TheLayoutPropertiesReadBackAndMoveTheKnob) {
    enum Kind { INT, BOOL, ORDER, ORIENTATION };
    struct Row {
        const char* name;
        genericproperty::Type id;
        Kind kind;
        int written;
        short knobLeft;  // value 2 on 0..10 along a 200 track, a 20 knob
    };
    // For value 2 the knob's left edge is the margin plus a fifth of the travel: 0 + 180 / 5 = 36,
    // 10 + 160 / 5 = 42, and 5 + 170 / 5 = 39 with the margin of 5. Descending takes four fifths:
    // 5 + 136 = 141.
    const Row rows[] = {
        {"margin 0: travel 180", genericproperty::SLIDER_MARGIN, INT, 0, 36},
        {"margin 10: travel 160", genericproperty::SLIDER_MARGIN, INT, 10, 42},
        {"descending", genericproperty::ORDER, ORDER, 1, 141},
        {"ascending", genericproperty::ORDER, ORDER, 0, 39},
        {"snapping rounds 2.4 first", genericproperty::SLIDER_SNAPPING, BOOL, 1, 39},
        {"horizontal", genericproperty::ORIENTATION, ORIENTATION, 0, 39},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SliderPage world;
        // The snapping row starts at 2.4, which unsnapped would put the knob at 5 + 17 * 2.4, or
        // about 45. The expected 39 is therefore reached only if the value is rounded to 2 before
        // the layout.
        world.slider->SetValue(r.id == genericproperty::SLIDER_SNAPPING ? 2.4f : 2.0f);
        RefPtr<AnonymousType> value;
        switch (r.kind) {
            case INT: value = MakeValue(r.written); break;
            case BOOL: value = MakeValue(r.written != 0); break;
            case ORDER: value = MakeValue(static_cast<Order::Type>(r.written)); break;
            case ORIENTATION: value = MakeValue(static_cast<Orientation::Type>(r.written)); break;
        }
        const PropertySet* set = world.slider->GetPropertySet();
        const DetailedProperty property(r.id);
        set->SetProperty(property, *value, StateOverride::NO_INTERPOLATION, world.slider);
        const RefPtr<AnonymousType> got = set->GetProperty(property, world.slider);
        ASSERT_TRUE(got.IsValid());
        int read = -1;
        switch (r.kind) {
            case INT: read = got->GetData<int>(); break;
            case BOOL: read = got->GetData<bool>(); break;
            case ORDER: read = got->GetData<Order::Type>(); break;
            case ORIENTATION: read = got->GetData<Orientation::Type>(); break;
        }
        EXPECT_EQ(read, r.written);
        world.slider->UpdateMetrics();
        EXPECT_EQ(world.slider->GetMetrics().oKnobRect.left, r.knobLeft);
    }
    // The horizontal row above starts out horizontal, so it would pass even if the write did
    // nothing. This world starts vertical, which makes the write visible.
    SliderPage vertical(Orientation::VERTICAL);
    vertical.slider->GetPropertySet()->SetProperty(DetailedProperty(genericproperty::ORIENTATION),
                                                   *MakeValue(Orientation::HORIZONTAL),
                                                   StateOverride::NO_INTERPOLATION, vertical.slider);
    EXPECT_EQ(vertical.slider->GetOrientation(), Orientation::HORIZONTAL);
}

TEST(MenuListsSlider, TheObjectPropertiesReachTheFourLinks) {
    SliderPage world;
    // Declared after the world, this area is destroyed first. Each row ends with its link emptied,
    // so no link still points at it then.
    std::unique_ptr<Area> other(SizedArea(10, 10));
    struct Row {
        const char* name;
        genericproperty::Type object, timing;
        AreaLink& link;
    };
    // The knob and track links start with the world's own areas and the header and footer links
    // without one, so the first check in the loop sees both cases.
    const Row rows[] = {
        {"header", genericproperty::HEADER_OBJECT, genericproperty::HEADER_OBJECT_TIMING,
         world.slider->GetHeaderLink()},
        {"footer", genericproperty::FOOTER_OBJECT, genericproperty::FOOTER_OBJECT_TIMING,
         world.slider->GetFooterLink()},
        {"knob", genericproperty::KNOB_OBJECT, genericproperty::KNOB_OBJECT_TIMING, world.slider->GetKnobLink()},
        {"track", genericproperty::TRACK_OBJECT, genericproperty::TRACK_OBJECT_TIMING, world.slider->GetTrackLink()},
    };
    const PropertySet* set = world.slider->GetPropertySet();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DetailedProperty object(r.object), timing(r.timing);
        EXPECT_EQ(set->GetProperty(object, world.slider)->GetData<EngineObject*>(), r.link.GetArea());
        set->SetProperty(object, *MakeValue(static_cast<EngineObject*>(other.get())), StateOverride::NO_INTERPOLATION,
                         world.slider);
        EXPECT_EQ(r.link.GetArea(), other.get());
        EXPECT_EQ(set->GetProperty(object, world.slider)->GetData<EngineObject*>(), other.get());
        // The slider's own element serves as an object that is not an area. Writing it clears the
        // link, and the area written just before does not remain.
        set->SetProperty(object, *MakeValue(static_cast<EngineObject*>(world.element)), StateOverride::NO_INTERPOLATION,
                         world.slider);
        EXPECT_EQ(r.link.GetArea(), nullptr) << "no area: the link is emptied";
        const auto* tick = static_cast<const TimingStrategy::ObjectTypeInfo*>(TickTimingStrategy::Type);
        // The link is empty when its timing is written, so this also shows that a strategy can be
        // chosen before there is an area.
        set->SetProperty(timing, *MakeValue(tick), StateOverride::NO_INTERPOLATION, world.slider);
        EXPECT_EQ(r.link.GetTimingStrategy()->GetType(), TickTimingStrategy::Type);
        EXPECT_EQ(set->GetProperty(timing, world.slider)->GetData<const TimingStrategy::ObjectTypeInfo*>(), tick);
    }
}

TEST(MenuListsSlider, AListScrolledByKeysMovesItsSliderWithoutEvent15) {
    SliderPage world;
    ListBox& list = world.AddList();
    // Building the list and attaching it may have left lines in the trace. They are dropped so
    // that the counts at the end cover the seven keys alone.
    world.trace.Take();
    for (int i = 0; i < 7; ++i) {
        // Each key gets a fresh message, so a direction set for one key cannot carry over to the
        // next.
        MessageData message;
        list.OnKeyDown(world.listElement, Key(0, kDown), message);
    }
    EXPECT_EQ(list.GetCurrentItem(), 7);
    // Item 7 becomes the last of the four places, so the first visible item is 7 - 3 = 4, and the
    // slider follows with the same value.
    EXPECT_EQ(list.GetFirstVisibleItem(), 4);
    EXPECT_EQ(world.slider->GetValue(), 4);
    // The events are kept in a variable because Changes empties the trace; a second call for the
    // other count would find nothing.
    const Lines events = world.Changes();
    EXPECT_EQ(std::count(events.begin(), events.end(), "S.event 15"), 0);
    // There is one event for each step of the current item, including the first three, which do
    // not scroll the window.
    EXPECT_EQ(std::count(events.begin(), events.end(), "L.event 15"), 7);
}

}  // namespace

}  // namespace menulists_slider_test
