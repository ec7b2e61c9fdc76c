// The properties each widget kind publishes: their order and flags, writes through the element
// that reach the widget's own fields and reads that answer them, out-of-range modes refused, and a
// property the kind does not have refused without a change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_quads.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Whether the kind's own table holds the properties in this order after its NONE entry.
template <class W>
bool PublishesInOrder(const std::vector<gp::Type>& ids) {
    // Entry 0 of a kind's array is NONE, so the property at position i of the list must be entry i
    // + 1: for Widget, INPUT_STATE is entry 1 and BOUNDING_BOX entry 2. Comparing record addresses
    // checks the lookup and the order together. EXPECT lets the loop go on, so one run reports
    // each id that is out of place.
    bool ordered = true;
    for (size_t i = 0; i < ids.size(); ++i) {
        const Property* record = W::ms_propertiesSet.GetPropertyObject(DetailedProperty(ids[i]));
        EXPECT_EQ(record, &W::ms_propertiesArray[i + 1]) << W::Type->GetName() << " " << ids[i];
        ordered = ordered && record == &W::ms_propertiesArray[i + 1];
    }
    return ordered;
}

// Builds elements by the name of their widget kind and owns them for the length of a test.
class MenuPropsWidgets : public QuadTest {
protected:
    // An element of the kind, made as a package makes it (the widget with its state).
    Element* MakeElement(const char* kind) {
        // The name is hashed to an Id, the Id gives the type's number and that gives the type,
        // which must belong to a widget for the cast to hold. An unknown kind ends in a null
        // result, which the tests check before using the element.
        const auto* type = static_cast<const Widget::ObjectTypeInfo*>(
            objecttypemanager::GetType(objecttypemanager::GetTypeIdFromId(Id::Hash(kind))));
        Widget* widget = type ? Factory::S()->MakeWidget(type) : nullptr;
        if (!widget) return nullptr;
        auto* element = new Element;
        element->SetWidget(widget);
        // The fixture keeps ownership, so a test must not delete the element it gets. It stays
        // valid until TearDown.
        elements.emplace_back(element);
        return element;
    }
    void TearDown() override {
        // The elements and their widgets go first, while everything the base fixture set up still
        // exists.
        elements.clear();
        QuadTest::TearDown();
    }
    struct ElementDeleter {
        void operator()(Element* e) const { delete e; }
    };
    std::vector<std::unique_ptr<Element, ElementDeleter>> elements;
};

// Each list holds what the kind adds in its own table. An id may appear in more than one of them,
// as STRING does for AreaInstance, TextBase and EditBox.
TEST_F(MenuPropsWidgets, EachKindPublishesItsOwnPropertiesInItsOrder) {
    using Ids = std::vector<gp::Type>;
    EXPECT_TRUE(PublishesInOrder<Widget>(Ids{gp::INPUT_STATE, gp::BOUNDING_BOX}));
    EXPECT_TRUE(PublishesInOrder<AreaInstance>(
        Ids{gp::INSTANCE_OBJECT, gp::INSTANCE_OBJECT_TIMING, gp::STRING, gp::STRING_RESOURCE, gp::MATERIAL_OBJECT}));
    // One entry is enough here: the next test finds STRING_RESOURCE on a PageInstance as well,
    // though it is AreaInstance's table that lists it.
    EXPECT_TRUE(PublishesInOrder<PageInstance>(Ids{gp::DEFAULT_FOCUS_ELEMENT}));
    // The items, header and footer objects are each followed directly by their timing; the slider
    // object has none.
    EXPECT_TRUE(PublishesInOrder<ListBox>(Ids{
        gp::MAX_ITEMS_COUNT, gp::VISIBLE_ITEMS_COUNT, gp::FIRST_VISIBLE_ITEM, gp::SPACING, gp::HEADER_FOOTER_POSITION,
        gp::CURRENT_ITEM_INDEX, gp::ITEMS_COUNT, gp::SLIDER_OBJECT, gp::ORIENTATION, gp::WRAP_SELECTION,
        gp::SLIDE_SELECTION, gp::AUTO_CENTER_SELECTION, gp::ITEMS_OBJECT, gp::ITEMS_OBJECT_TIMING, gp::HEADER_OBJECT,
        gp::HEADER_OBJECT_TIMING, gp::FOOTER_OBJECT, gp::FOOTER_OBJECT_TIMING}));
    EXPECT_TRUE(PublishesInOrder<Slider>(
        Ids{gp::ORIENTATION, gp::ORDER, gp::SLIDER_MARGIN, gp::RANGE_MIN, gp::RANGE_MAX, gp::SLIDER_SNAPPING,
            gp::CURRENT_VALUE, gp::HEADER_OBJECT, gp::HEADER_OBJECT_TIMING, gp::FOOTER_OBJECT, gp::FOOTER_OBJECT_TIMING,
            gp::KNOB_OBJECT, gp::KNOB_OBJECT_TIMING, gp::TRACK_OBJECT, gp::TRACK_OBJECT_TIMING}));
    EXPECT_TRUE(PublishesInOrder<TextBase>(Ids{gp::STRING, gp::STRING_RESOURCE, gp::ALIGNMENT_HORIZONTAL,
                                               gp::ALIGNMENT_VERTICAL, gp::TEXT_WRAP, gp::TEXT_CLIP, gp::TEXT_ELLIPSIS,
                                               gp::TEXT_FIT_BBOX, gp::SLIDER_OBJECT}));
    EXPECT_TRUE(PublishesInOrder<Text>(Ids{gp::FONTFAMILY_OBJECT, gp::BLENDING_MODE, gp::ALPHA_BLEND_FIRST,
                                           gp::TEXT_BOLD, gp::TEXT_UNDERLINE, gp::TEXT_ITALIC}));
    EXPECT_TRUE(
        PublishesInOrder<EditBox>(Ids{gp::STRING_LIMIT, gp::PASSWORD_CHARACTER, gp::STRING, gp::ENTRYFIELD_OBJECT,
                                      gp::ENTRYFIELD_OBJECT_TIMING, gp::CURSOR_OBJECT, gp::CURSOR_OBJECT_TIMING}));
    EXPECT_TRUE(PublishesInOrder<Image>(Ids{gp::MATERIAL_OBJECT, gp::BLENDING_MODE, gp::ADDRESSING_MODE_U,
                                            gp::ADDRESSING_MODE_V, gp::ALPHA_BLEND_FIRST}));
    EXPECT_TRUE(PublishesInOrder<RectShape>(Ids{gp::BLENDING_MODE, gp::OUTLINE_FLAG, gp::FILLED_FLAG}));
    EXPECT_TRUE(PublishesInOrder<Window>(Ids{gp::SINGLE_CORNER, gp::SINGLE_EDGE}));
}

// Asks through the element, so properties from a base kind's table count too. The full set adds up
// to 27, a property that is not localisable to 25, and one the kind lacks to 0.
TEST_F(MenuPropsWidgets, AnElementAnswersItsWidgetsPropertiesWithTheirFlags) {
    // Present 1, localisable 2, readable 8, writable 16.
    struct Row {
        const char* kind;
        gp::Type id;
        unsigned int flags;
    } rows[] = {
        {"RectShape", gp::BLENDING_MODE, 1 + 2 + 8 + 16},
        {"RectShape", gp::OUTLINE_FLAG, 1 + 2 + 8 + 16},
        {"RectShape", gp::FILLED_FLAG, 1 + 2 + 8 + 16},
        {"Image", gp::MATERIAL_OBJECT, 1 + 8 + 16},
        {"Image", gp::BLENDING_MODE, 1 + 2 + 8 + 16},
        {"Image", gp::ADDRESSING_MODE_U, 1 + 2 + 8 + 16},
        {"Image", gp::ADDRESSING_MODE_V, 1 + 2 + 8 + 16},
        {"Image", gp::ALPHA_BLEND_FIRST, 1 + 2 + 8 + 16},
        {"Window", gp::SINGLE_CORNER, 1 + 8 + 16},
        {"Window", gp::SINGLE_EDGE, 1 + 8 + 16},
        {"ButtonInstance", gp::INSTANCE_OBJECT, 1 + 8 + 16},
        {"AreaInstance", gp::INSTANCE_OBJECT_TIMING, 1 + 8 + 16},
        {"PageInstance", gp::STRING_RESOURCE, 1 + 8 + 16},
        {"Placeholder", gp::INPUT_STATE, 1 + 8 + 16},
        {"RectShape", gp::ADDRESSING_MODE_U, 0},
        {"Window", gp::BLENDING_MODE, 0},
    };
    for (const Row& row : rows) {
        const Element* element = MakeElement(row.kind);
        ASSERT_NE(element, nullptr) << row.kind;
        // A flag value of 0 also lacks the present bit, which is how a caller can tell an absent
        // property from one that merely cannot be written.
        EXPECT_EQ(element->GetPropertyFlags(DetailedProperty(row.id)), row.flags) << row.kind << " " << row.id;
    }
}

// Takes each property through a full round: the widget starts with another value, the write
// through the element changes it, and the read gives back what was written.
TEST_F(MenuPropsWidgets, WritesThroughTheElementReachTheWidgetAndReadsAnswerThem) {
    Material* stone = MakeMaterial("64x64");
    Area* shown = MakeArea();
    // Holds the string that the STRING_RESOURCE row refers to. The table is a local registered by
    // its address, so it has to be unregistered before the function ends.
    StringTable table;
    table.SetId(Id::Hash("Common"));
    auto* resource = new StringResource;
    resource->SetId(Id::Hash("HELLO"));
    table.AppendStringResource(resource);
    StringServer::CreateSingleton(new StringServer);
    StringServer::S()->RegisterStringTable(&table);
    // The timing property's value is a pointer to the type information, not to a strategy object;
    // the widget is then expected to have a strategy of that type.
    const TimingStrategy::ObjectTypeInfo* sync = SyncTimingStrategy::Type;

    struct Row {
        const char* kind;
        gp::Type id;
        RefPtr<AnonymousType> value;
        // Asks the widget's own getter, not the property system, so a write that only the property
        // system remembers does not pass.
        std::function<bool(Widget*)> changed;
    };
    // Each value must differ from what a new widget has, which is why FILLED_FLAG is written as
    // false. The casts to EngineObject* give the boxed value the type that the property table
    // lists for object properties; a Material* would be a different type.
    const Row rows[] = {
        {"RectShape", gp::OUTLINE_FLAG, MakeValue(true),
         [](Widget* w) { return static_cast<RectShape*>(w)->IsOutlined(); }},
        {"RectShape", gp::FILLED_FLAG, MakeValue(false),
         [](Widget* w) { return !static_cast<RectShape*>(w)->IsFilled(); }},
        {"RectShape", gp::BLENDING_MODE, MakeValue(BLENDING_ADD),
         [](Widget* w) { return static_cast<RectShape*>(w)->GetBlendingMode() == BLENDING_ADD; }},
        {"Image", gp::MATERIAL_OBJECT, MakeValue(static_cast<EngineObject*>(stone)),
         [stone](Widget* w) { return static_cast<Image*>(w)->GetMaterial() == stone; }},
        {"Image", gp::BLENDING_MODE, MakeValue(BLENDING_MULTIPLY),
         [](Widget* w) { return static_cast<Image*>(w)->GetBlendingMode() == BLENDING_MULTIPLY; }},
        {"Image", gp::ADDRESSING_MODE_U, MakeValue(ADDRESSING_WRAP),
         [](Widget* w) { return static_cast<Image*>(w)->GetAddressingModeU() == ADDRESSING_WRAP; }},
        {"Image", gp::ADDRESSING_MODE_V, MakeValue(ADDRESSING_MIRROR),
         [](Widget* w) { return static_cast<Image*>(w)->GetAddressingModeV() == ADDRESSING_MIRROR; }},
        {"Image", gp::ALPHA_BLEND_FIRST, MakeValue(true),
         [](Widget* w) { return static_cast<Image*>(w)->IsAlphaBlendFirst(); }},
        {"Window", gp::SINGLE_CORNER, MakeValue(true),
         [](Widget* w) { return static_cast<Window*>(w)->HasSingleCornerMaterial(); }},
        {"Window", gp::SINGLE_EDGE, MakeValue(true),
         [](Widget* w) { return static_cast<Window*>(w)->HasSingleEdgeMaterial(); }},
        {"AutonomousAreaInstance", gp::INSTANCE_OBJECT, MakeValue(static_cast<EngineObject*>(shown)),
         [shown](Widget* w) { return static_cast<AreaInstance*>(w)->GetLink().GetArea() == shown; }},
        {"AreaInstance", gp::INSTANCE_OBJECT_TIMING, MakeValue(sync),
         [sync](Widget* w) { return static_cast<AreaInstance*>(w)->GetLink().GetTimingStrategy()->GetType() == sync; }},
        {"AreaInstance", gp::STRING_RESOURCE, MakeValue(static_cast<EngineObject*>(resource)),
         [](Widget* w) {
             // The widget names the string by the Ids of its table and of the resource, not by a
             // pointer, while the read further down must still answer the resource itself.
             return static_cast<AreaInstance*>(w)->GetStringResourceLabel() ==
                    StringResourceExternalId(Id::Hash("Common"), Id::Hash("HELLO"));
         }},
    };
    for (const Row& row : rows) {
        Element* element = MakeElement(row.kind);
        ASSERT_NE(element, nullptr) << row.kind;
        const DetailedProperty property(row.id);
        // Called before the write to show that the predicate is false at first. Without this, a
        // write that does nothing could pass on the default.
        EXPECT_FALSE(row.changed(element->GetWidget())) << row.kind << " " << row.id << " starts otherwise";
        // NO_INTERPOLATION matters because the checks that follow expect the new value at once,
        // with no time passing in between.
        EXPECT_TRUE(element->OverrideProperty(property, *row.value, StateOverride::NO_INTERPOLATION))
            << row.kind << " " << row.id;
        EXPECT_TRUE(row.changed(element->GetWidget())) << row.kind << " " << row.id;
        const RefPtr<AnonymousType> read = element->GetProperty(property);
        // A property that cannot be read gives a null pointer, so this has to hold before the
        // value is dereferenced.
        ASSERT_TRUE(read.GetPtr()) << row.kind << " " << row.id;
        EXPECT_TRUE(*read == *row.value) << row.kind << " " << row.id << " reads what was written";
    }
    // Needs the singleton, so it comes before DeleteSingleton.
    StringServer::S()->UnRegisterStringTable(&table);
    StringServer::DeleteSingleton();
}

// Separates two kinds of refusal by the return value: 1 when the kind has the property, even if
// the widget turns the mode down, and 0 when it does not have it.
TEST_F(MenuPropsWidgets, AModeOutsideItsRangeAndAPropertyTheKindLacksChangeNothing) {
    Element* shape = MakeElement("RectShape");
    Element* image = MakeElement("Image");
    ASSERT_TRUE(shape && image);
    // The mode lies three past the count, so the shape keeps BLENDING_NORMAL although the call
    // answers 1. The Image's mode 9 below is treated the same way and leaves ADDRESSING_CLAMP.
    EXPECT_EQ(shape->SetDirectProperty(DetailedProperty(gp::BLENDING_MODE), BlendingMode(BLENDING_COUNT + 3)), 1u);
    EXPECT_EQ(static_cast<RectShape*>(shape->GetWidget())->GetBlendingMode(), BLENDING_NORMAL);
    EXPECT_EQ(image->SetDirectProperty(DetailedProperty(gp::ADDRESSING_MODE_U), AddressingMode(9)), 1u);
    EXPECT_EQ(static_cast<Image*>(image->GetWidget())->GetAddressingModeU(), ADDRESSING_CLAMP);
    // A mode within the range is accepted by the same route, so the refusals above come from the
    // range check and not from a write that never works.
    EXPECT_EQ(image->SetDirectProperty(DetailedProperty(gp::ADDRESSING_MODE_V), ADDRESSING_BORDER), 1u);
    EXPECT_EQ(static_cast<Image*>(image->GetWidget())->GetAddressingModeV(), ADDRESSING_BORDER);

    EXPECT_EQ(shape->SetDirectProperty(DetailedProperty(gp::ADDRESSING_MODE_U), ADDRESSING_WRAP), 0u)
        << "a shape has no addressing";
    // Reading a property of another kind, here one of Window's, gives a null pointer rather than a
    // default value.
    EXPECT_EQ(shape->GetProperty(DetailedProperty(gp::SINGLE_EDGE)).GetPtr(), nullptr);
    // The fill is still on, so the refused writes have not reached another field of the shape.
    EXPECT_TRUE(static_cast<RectShape*>(shape->GetWidget())->IsFilled());
}

}  // namespace
}  // namespace menutest
