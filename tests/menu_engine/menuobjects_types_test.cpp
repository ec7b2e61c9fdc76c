// Document objects: casts and kind tests along the class tree, parents, copies, the published
// properties of packages, areas, elements and keyframes (flags, wrong-typed and read-only
// writes), and overrides forwarded from an element through its widget to the widget's state.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// A state that publishes an interpolable colour.
class ColorState : public State {
    // The static array and set defined below the class have no declaration in its body; these
    // macros supply it.
    SORVO_OBJECT(ColorState, State)
    SORVO_PROPERTIES(ColorState)
public:
    // The second parameter, left unnamed, is ignored by getter and setter alike, but the
    // signatures have to fit the pointers stored in the property table below.
    RefPtr<AnonymousType> GetColor(const AnonymousType&) const { return MakeValue(color); }
    void SetColor(const AnonymousType& value, const AnonymousType&) { color = value.GetData<ScreenColor>(); }
    // No geometry.
    void GetPosition(Vector2D<short>*) const override {}
    void SetPosition(const Vector2D<short>*) override {}
    void Transform(Vector2D<short>*) const override {}
    void InverseTransform(Vector2D<short>*) const override {}
    // Tests read this member directly, so they see what a write stored without relying on the
    // property lookup they are testing.
    ScreenColor color{0xFFFFFFFFu};
};
SORVO_DEFINE_TYPE(ColorState, State);
// The row at index 0 is a NONE entry and the colour follows at index 1; MarkingWidget's table
// starts the same way. The count given to the set includes that first row.
const TypedProperty<ColorState> ColorState::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::UNIFORM_COLOR, Property::INTERPOLABLE, &ColorState::GetColor, &ColorState::SetColor},
};
// Statics in one source file are initialised in the order of their definitions, so the array
// stands above the set that takes it.
MapPropertySet ColorState::ms_propertiesSet(ColorState::ms_propertiesArray, SORVO_COUNT_OF(ColorState::ms_propertiesArray));

// A widget that marks the properties overridden through it, as widgets do.
class MarkingWidget : public Widget {
    SORVO_OBJECT(MarkingWidget, Widget)
    SORVO_PROPERTIES(MarkingWidget)
public:
    void Draw() override {}
    // Names the object that properties missing from the widget's own table are passed on to. That
    // is how a colour written to an element ends up in the ColorState.
    static EngineObject* State(const EngineObject* o) { return static_cast<const MarkingWidget*>(o)->GetCurrentState(); }
    // Each call is logged in kinds, but only three kinds touch the flag: OVERRIDDEN sets it,
    // OVERRIDE_REMOVED and RESTORED clear it. NO_INTERPOLATION leaves it as it was, so a plain
    // write neither marks the widget nor clears an earlier mark.
    static void ApplyOverride(EngineObject* o, const DetailedProperty&, StateOverride::Type type) {
        auto* widget = static_cast<MarkingWidget*>(o);
        widget->kinds.push_back(type);
        if (type == StateOverride::OVERRIDDEN) widget->marked = true;
        if (type == StateOverride::OVERRIDE_REMOVED || type == StateOverride::RESTORED) widget->marked = false;
    }
    // One flag serves the whole widget: the property asked about is ignored, so after one override
    // each forwarded property would answer OVERRIDDEN. The tests override a single property, which
    // is why this is enough.
    static StateOverride::Type GetOverride(const EngineObject* o, const DetailedProperty&) {
        return static_cast<const MarkingWidget*>(o)->marked ? StateOverride::OVERRIDDEN : StateOverride::NOT_OVERRIDDEN;
    }
    bool marked = false;
    std::vector<StateOverride::Type> kinds;
};
SORVO_DEFINE_TYPE(MarkingWidget, Widget);
const TypedProperty<MarkingWidget> MarkingWidget::ms_propertiesArray[] = {{gp::NONE}};
// The count 1 covers just the NONE row, so the widget adds no property of its own and the colour
// is found through State. ApplyOverride then records the kind of a write and GetOverride answers
// queries about it.
MapPropertySet MarkingWidget::ms_propertiesSet(MarkingWidget::ms_propertiesArray, 1, &MarkingWidget::State,
                                               &MarkingWidget::ApplyOverride, &MarkingWidget::GetOverride);

class MenuObjectsTypes : public ObjectTest {};

// Each row asks both Cast and IsKindOf, so the two cannot drift apart unnoticed. The false rows
// are classes off the path from Radioable to its root, including PageFocusable, which is a
// focusable kind but no base of Radioable.
TEST_F(MenuObjectsTypes, CastAnswersForTheClassAndItsBasesOnly) {
    Radioable radio;
    const std::vector<std::pair<const BaseObject::ObjectTypeInfo*, bool>> rows = {
        {Radioable::Type, true},     {Checkable::Type, true},  {Focusable::Type, true},
        {Element::Type, true},       {ActionCaller::Type, true}, {UserData::Type, true},
        {NamedObject::Type, true},   {EngineObject::Type, true}, {Acceptor::Type, true},
        {Area::Type, false},         {PageFocusable::Type, false}, {FullLink::Type, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(radio.Cast(row.first) != nullptr, row.second) << row.first->GetName();
        EXPECT_EQ(radio.IsKindOf(row.first), row.second) << row.first->GetName();
    }
    Element element;
    // The object is a plain Element, so the cast is decided by its real type. Casting up returns
    // the same address, and a null pointer comes back as null.
    EXPECT_EQ(cast<Focusable>(&element), nullptr) << "down the tree: null";
    EXPECT_EQ(cast<NamedObject>(&element), &element);
    EXPECT_EQ(cast<Element>(static_cast<Element*>(nullptr)), nullptr);
}

// The registry is reached in two steps: the hash of the bare name gives a one-byte slot, and the
// slot gives the record. Comparing record pointers shows that the class's own record sits there,
// not merely one of the same name.
TEST_F(MenuObjectsTypes, EachClassHasItsRecordUnderItsBareName) {
    const std::vector<std::pair<const BaseObject::ObjectTypeInfo*, std::string>> rows = {
        {Acceptor::Type, "Acceptor"},   {EngineObject::Type, "EngineObject"}, {NamedObject::Type, "NamedObject"},
        {UserData::Type, "UserData"},   {ActionCaller::Type, "ActionCaller"}, {DisplayConfiguration::Type, "DisplayConfiguration"},
        {Package::Type, "Package"},     {EngineRoot::Type, "EngineRoot"},   {Area::Type, "Area"},
        {Element::Type, "Element"},     {Keyframe::Type, "Keyframe"},       {FullLink::Type, "FullLink"},
        {AreaLink::Type, "AreaLink"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.first->GetName(), row.second);
        const unsigned char slot = objecttypemanager::GetTypeIdFromId(Id::Hash(row.second.c_str()));
        EXPECT_EQ(objecttypemanager::GetType(slot), row.first) << row.second << " is in the registry";
    }
    // Index 0 is the direct base, so these lines pin single steps of the tree: from Package, two
    // steps lead through DisplayConfiguration to UserData.
    EXPECT_EQ(Package::Type->GetParent(0), DisplayConfiguration::Type);
    EXPECT_EQ(DisplayConfiguration::Type->GetParent(0), UserData::Type);
    EXPECT_EQ(Area::Type->GetParent(0), ActionCaller::Type);
    EXPECT_EQ(FullLink::Type->GetParent(0), EngineObject::Type);
}

// The traits are settled by the compiler and no object is made. A kind that left a pure virtual
// function open would turn its line true, and code that creates it with new would no longer
// compile.
TEST_F(MenuObjectsTypes, OnlyTheWidgetKindsDrawTheBaseDrawsNothingOfItsOwn) {
    EXPECT_TRUE(std::is_abstract<Widget>::value) << "a bare widget is no element's look";
    EXPECT_TRUE(std::is_abstract<IScrollable>::value);
    EXPECT_FALSE(std::is_abstract<Placeholder>::value);
    EXPECT_FALSE(std::is_abstract<Image>::value);
    EXPECT_FALSE(std::is_abstract<RectShape>::value);
    EXPECT_FALSE(std::is_abstract<Window>::value);
    EXPECT_FALSE(std::is_abstract<Text>::value);
    EXPECT_FALSE(std::is_abstract<ListBox>::value);
    EXPECT_FALSE(std::is_abstract<EditBox>::value);
    EXPECT_FALSE(std::is_abstract<Slider>::value);
    EXPECT_FALSE(std::is_abstract<RadioButtonInstance>::value);
    EXPECT_FALSE(std::is_abstract<PageInstance>::value);
}

TEST_F(MenuObjectsTypes, ParentsAndCopies) {
    Package package;
    Area& area = *new Area;           // the package frees it
    Element& element = *new Element;  // the area frees it
    package.AppendArea(&area);
    area.AppendElement(&element);
    EXPECT_TRUE(element.IsChildOf(&package)) << "the grandparent";
    EXPECT_TRUE(element.IsChildOf(&area));
    // The two searches start at different places: IsChildOf begins with the parent, so an object
    // is not its own child, while RecursivelyFindParent begins with the object and can return it.
    EXPECT_FALSE(element.IsChildOf(&element)) << "not its own child";
    EXPECT_FALSE(package.IsChildOf(&area)) << "no parent";
    EXPECT_EQ(element.RecursivelyFindParent(Element::Type), &element) << "the object itself first";
    EXPECT_EQ(element.RecursivelyFindParent(Package::Type), &package);
    EXPECT_EQ(element.RecursivelyFindParent(Page::Type), nullptr);

    Package other;
    Area& copy = *new Area;
    // The copy gets its parent before CopyFrom runs, otherwise there would be nothing to lose. If
    // the parent were copied too, this area would name the first package while still belonging to
    // the second.
    other.AppendArea(&copy);
    area.SetId(Id::Hash("Menu"));
    copy.CopyFrom(&area);
    EXPECT_EQ(copy.GetId(), Id::Hash("Menu"));
    EXPECT_EQ(copy.GetParent(), &other) << "the parent is not copied";
}

// The expected values are sums of flag bits, so FRAME_RATE gives 1 + 2 + 8 + 16 = 27. BOUNDING_BOX
// and ID lack the 16, and they are the two whose writes are refused in the read-only test below. A
// property that the object does not publish, such as MASKMODE on an area, gives 0.
TEST_F(MenuObjectsTypes, PropertyFlagsTellWhatCanBeReadAndWritten) {
    Area area;
    const std::vector<std::pair<gp::Type, unsigned int>> rows = {
        {gp::BOUNDING_BOX, 1 + 8},          {gp::FRAME_RATE, 1 + 2 + 8 + 16}, {gp::STATIC_BOUNDING_BOX, 1 + 2 + 8 + 16},
        {gp::CURRENT_TIME, 1 + 8 + 16},     {gp::ID, 1 + 8},                  {gp::MASKMODE, 0},
    };
    for (const auto& row : rows) EXPECT_EQ(area.GetPropertyFlags(DetailedProperty(row.first)), row.second) << row.first;
    Package package;
    EXPECT_EQ(package.GetPropertyFlags(DetailedProperty(gp::SIZE)), 1u + 2 + 8 + 16);
    // A package that nobody has sized already reports 640 by 480.
    EXPECT_EQ(package.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), Vector2D<short>(640, 480));
    EXPECT_EQ(FullLink().GetPropertyFlags(DetailedProperty(gp::ID)), 0u) << "links publish nothing";
}

TEST_F(MenuObjectsTypes, AWriteOfAnotherTypeStoresTheInvalidValue) {
    Area area;
    Element element;
    Keyframe keyframe;
    const SpecificType<float> wrong(2.5f);
    ASSERT_TRUE(area.OverrideProperty(DetailedProperty(gp::CURRENT_TIME), wrong, StateOverride::NO_INTERPOLATION));
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would not have type int.
    EXPECT_EQ(area.GetDirectProperty<int>(DetailedProperty(gp::CURRENT_TIME)), -2147483647 - 1);
    ASSERT_TRUE(element.OverrideProperty(DetailedProperty(gp::MASKMODE), wrong, StateOverride::NO_INTERPOLATION));
    EXPECT_EQ(element.GetDirectProperty<MaskMode>(DetailedProperty(gp::MASKMODE)), MaskMode(4));
    ASSERT_TRUE(keyframe.OverrideProperty(DetailedProperty(gp::INTERPOLATION_TYPE), wrong, StateOverride::NO_INTERPOLATION));
    EXPECT_EQ(keyframe.GetDirectProperty<Interpolation::TType>(DetailedProperty(gp::INTERPOLATION_TYPE)),
              Interpolation::TType(7));
}

TEST_F(MenuObjectsTypes, ReadOnlyPropertiesRefuseWritesAndKeepTheirValue) {
    Area area;
    area.SetId(Id::Hash("Menu"));
    // The area has no elements, and its bounding box reads back as this static box. That gives the
    // refused writes below a known value to leave untouched.
    area.SetStaticBox(Rect2D<short>(1, 2, 3, 4));
    EXPECT_EQ(area.SetDirectProperty(DetailedProperty(gp::ID), Id(7)), 0u);
    EXPECT_EQ(area.GetId(), Id::Hash("Menu"));
    EXPECT_EQ(area.SetDirectProperty(DetailedProperty(gp::BOUNDING_BOX), Rect2D<short>(9, 9, 9, 9)), 0u);
    EXPECT_EQ(area.GetDirectProperty<Rect2D<short>>(DetailedProperty(gp::BOUNDING_BOX)), Rect2D<short>(1, 2, 3, 4));
    // Writing one component means changing part of the whole value, so the refusal has to hold
    // here too; otherwise left would turn from 1 into 5.
    EXPECT_EQ(area.SetDirectProperty(DetailedProperty(gp::BOUNDING_BOX, gp::COMPONENT_LEFT), 5), 0u)
        << "one component of a read-only value";
    EXPECT_EQ(area.GetDirectProperty<Rect2D<short>>(DetailedProperty(gp::BOUNDING_BOX)), Rect2D<short>(1, 2, 3, 4));
}

// Both keyframes get the same write and both report 1, yet only the second reads SIN back. Their
// place in the element makes the difference, so a result of 1 does not promise that a later read
// returns the value. Nothing is deleted here: the element frees its keyframes.
TEST_F(MenuObjectsTypes, KeyframesForwardToTheirStateAndTheFirstHasNoCurve) {
    Element element;
    auto* first = new Keyframe(new ColorState);
    auto* second = new Keyframe(new ColorState);
    element.InsertKeyframe(first);
    element.InsertKeyframe(second);
    const DetailedProperty curve(gp::INTERPOLATION_TYPE);
    EXPECT_EQ(first->SetDirectProperty(curve, Interpolation::SIN), 1u);
    EXPECT_EQ(first->GetDirectProperty<Interpolation::TType>(curve), Interpolation::NONE) << "the first reads None";
    EXPECT_EQ(second->SetDirectProperty(curve, Interpolation::SIN), 1u);
    EXPECT_EQ(second->GetDirectProperty<Interpolation::TType>(curve), Interpolation::SIN);
    // The keyframe passes the colour on to its state, so the state's member is checked directly.
    EXPECT_EQ(second->SetDirectProperty(DetailedProperty(gp::UNIFORM_COLOR), ScreenColor(0x11223344u)), 1u);
    EXPECT_EQ(static_cast<ColorState*>(second->GetState())->color, ScreenColor(0x11223344u));
}

// One object of the class from its census pool once the pool has a chunk, from the engine heap
// before and after.
template <class T>
void ExpectPooled() {
    // One helper serves six classes, so the class name is added to each failure message.
    SCOPED_TRACE(T::Type->GetName());
    T* before = new T;
    EXPECT_FALSE(T::ms_pool.ContainsObject(before));
    // The heap object goes before the pool starts, so none is alive across the switch.
    delete before;
    T::ms_pool.Initialize();
    // There is room for two objects and one is taken. The chunk therefore has to go because its
    // last object was deleted, not because it had been filled. Without a chunk the rest means
    // nothing, hence the ASSERT.
    ASSERT_TRUE(T::ms_pool.AllocateChunk(2, nullptr));
    T* pooled = new T;
    EXPECT_TRUE(T::ms_pool.ContainsObject(pooled));
    delete pooled;
    EXPECT_EQ(T::ms_pool.GetChunkCount(), 0u) << "the census chunk goes with its last object";
    // The pool is a static member and outlives the test, so it is shut down and disabled again
    // before other tests create objects of this class.
    T::ms_pool.UnInitialize();
    T::ms_pool.Enable(false);
}

TEST_F(MenuObjectsTypes, NumerousObjectsComeFromTheirClassesPools) {
    ExpectPooled<Area>();
    ExpectPooled<Element>();
    ExpectPooled<Keyframe>();
    ExpectPooled<FullLink>();
    ExpectPooled<ActionCaller>();
    ExpectPooled<UserData>();
}

// Builds the chain element, widget, state that a forwarded property travels. The element publishes
// no colour itself, so a write to it has to reach the state at the far end and leave its mark on
// the widget in between.
class MenuObjectsOverrides : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        widget.SetCurrentState(state);
        element.SetWidget(&widget);
    }
    void TearDown() override {
        // The state is taken off the widget first, while both still exist. After the delete below,
        // the references widget and element dangle, so nothing later may use them.
        widget.SetCurrentState(nullptr);
        delete &element;  // and its widget, before the engine heap is checked
        ObjectTest::TearDown();
    }

    ColorState* state = new ColorState;
    // Widget and element are heap objects held by reference so that TearDown can delete them. As
    // plain members they would live until the fixture's destructor, which runs after TearDown and
    // so after the heap check.
    MarkingWidget& widget = *new MarkingWidget;
    Element& element = *new Element;
    const DetailedProperty color{gp::UNIFORM_COLOR};
};

// Value and mark are kept apart: the colour goes into the state, the mark into the widget. A
// restore travels the same path with the kind RESTORED, which clears the mark but leaves the
// colour as it was written.
TEST_F(MenuObjectsOverrides, AnOverrideOnAnElementMarksItsWidgetAndARestoreClearsIt) {
    const SpecificType<ScreenColor> red(ScreenColor(0xFF0000FFu));
    EXPECT_TRUE(element.OverrideProperty(color, red, StateOverride::OVERRIDDEN));
    EXPECT_EQ(state->color, ScreenColor(0xFF0000FFu));
    EXPECT_TRUE(widget.marked);
    EXPECT_EQ(element.GetOverrideType(color), StateOverride::OVERRIDDEN);
    // The sum is 29 and comes from the state's table row; the 4 is there for the colour, which is
    // registered as INTERPOLABLE, and for no property checked in the area test.
    EXPECT_EQ(element.GetPropertyFlags(color), 1u + 4 + 8 + 16);

    EXPECT_TRUE(element.RestoreProperty(color));
    EXPECT_FALSE(widget.marked);
    EXPECT_EQ(widget.kinds.back(), StateOverride::RESTORED);
    EXPECT_EQ(state->color, ScreenColor(0xFF0000FFu)) << "a restore changes no value";
    EXPECT_EQ(element.GetOverrideType(color), StateOverride::NOT_OVERRIDDEN);
}

TEST_F(MenuObjectsOverrides, TheElementsOwnPropertiesAreNeitherMarkedNorRestored) {
    element.SetMaskMode(MASKMODE_SETMASK);
    EXPECT_FALSE(element.RestoreProperty(DetailedProperty(gp::MASKMODE)));
    EXPECT_EQ(element.GetMaskMode(), MASKMODE_SETMASK);
    // A property of the element itself answers NO_INTERPOLATION, while a forwarded one without an
    // override answers NOT_OVERRIDDEN. Code that tests for "not overridden" has to expect both.
    EXPECT_EQ(element.GetOverrideType(DetailedProperty(gp::MASKMODE)), StateOverride::NO_INTERPOLATION);
    EXPECT_EQ(element.SetDirectProperty(color, ScreenColor(0x12345678u)), 1u);
    EXPECT_FALSE(widget.marked) << "kind 0 records no override";
    // Whether a plain write calls ApplyOverride at all is left open; if it does, the kind must be
    // NO_INTERPOLATION.
    EXPECT_TRUE(widget.kinds.empty() || widget.kinds.back() == StateOverride::NO_INTERPOLATION);
    Element bare;
    EXPECT_FALSE(bare.OverrideProperty(color, SpecificType<ScreenColor>(ScreenColor(1u)), StateOverride::OVERRIDDEN))
        << "without a widget nobody publishes it";
    // With no widget the override fails but the restore succeeds, since there is nothing to undo.
    // Restoring the element's own mask mode above is the opposite case and returns false.
    EXPECT_TRUE(bare.RestoreProperty(color));
}

}  // namespace
}  // namespace menutest
