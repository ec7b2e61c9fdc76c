// The generic property table: its 116 rows, the default parameters of addresses built without
// one, the components of compound values, and ids from outside the table.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/propertyset.h"
#include "tests/support/menu_props.h"

namespace {

namespace gp = sorvo::genericproperty;
using sorvo::AnonymousType;
using sorvo::RefPtr;
using sorvo::SpecificType;
using sorvo::Vector2D;
// The alias gives the suite its own name, while the tests still reach the base fixture's heap
// counters, which the last test uses to make memory run out and to compare the number of live
// blocks.
typedef menutest::PropertyTest MenuPropsTable;

// T is deduced from the argument, so the C++ type of a literal picks the boxed type: Value(5)
// holds an int, Value(1.5f) a float and Value(short(1)) a short. The rows below depend on this,
// because writing a component is refused when the boxed type is not the expected one.
template <class T>
RefPtr<AnonymousType> Value(const T& value) {
    return RefPtr<AnonymousType>(new SpecificType<T>(value));
}
// Void makes a real object that holds no data, while Null below is a pointer to no object. The
// tables keep the two apart: Void goes in as a parameter, Null marks a row whose expected result
// is nothing.
RefPtr<AnonymousType> Void() { return RefPtr<AnonymousType>(new SpecificType<void>()); }
RefPtr<AnonymousType> Null() { return RefPtr<AnonymousType>(); }

// Cast answers null when the value is of another type, so a non-null result is the whole test.
bool IsVoid(const AnonymousType& value) { return value.Cast(SpecificType<void>::GetTypeStatic()) != nullptr; }

// The parameter choices of a row, as values.
enum Choice { NO, VOID_OR_ID0, KEY44, ANY, INVALID_INT, INVALID_OBJECT, FOCUSABLE_ENABLED, CHECKABLE_CHKENABLED };

// The order of the returned values matters, because the caller compares them slot by slot with
// GetParameter(0) and GetParameter(1).
std::vector<RefPtr<AnonymousType>> Choices(Choice choice) {
    const sorvo::ControllerDirectionKey key(sorvo::InputType(255), sorvo::Direction::NONE);
    // Pins the packed number of any controller (255) with no direction. The tool prints this same
    // 44 as the default parameter of DEFAULT_FOCUS_ELEMENT, so a change of the packing shows up
    // here first.
    EXPECT_EQ(key.GetKey(), 44u);
    switch (choice) {
        case NO: return {};
        // Two choices: no parameter at all comes first, then an Id. For STRING and MATERIAL_OBJECT
        // the first of them is also what an address without a parameter gets in the defaults test.
        case VOID_OR_ID0: return {Void(), Value(sorvo::Id(0))};
        case KEY44: return {Value(key)};
        case ANY: return {Value(sorvo::InputType(255))};
        case INVALID_INT: return {Value(INT_MIN)};
        // A pointer with every bit set, made from an integer. It is only a marker to compare with
        // and must not be dereferenced.
        case INVALID_OBJECT: return {Value(reinterpret_cast<sorvo::EngineObject*>(~uintptr_t(0)))};
        case FOCUSABLE_ENABLED: return {Value(sorvo::focusableState::ENABLED)};
        // Given by number here and by the name CHKENABLED in the defaults test, so the two tests
        // together tie the name to 6.
        case CHECKABLE_CHKENABLED: return {Value(sorvo::checkableState::Index(6))};
    }
    // Each enumerator returns inside the switch, so this is reached only for a number outside the
    // enum and yields no choices.
    return {};
}

// Looks each id up and compares all that its signature publishes with a table written out by hand,
// so that a changed text, type or parameter fails under the name of its row.
TEST_F(MenuPropsTable, EveryIdHasItsTextsValueTypeAndParameterChoices) {
    struct Row {
        unsigned int id;
        const char* text;
        const char* name;
        // The text between the angle brackets of the type's name: "bool" stands for
        // SpecificType<bool>.
        const char* type;
        Choice choice;
    };
    // The rows run from 0 to 115 without a gap, and their numbers are spelled out instead of using
    // the gp constants, so renumbering a property is noticed.
    const Row rows[] = {
        {0, "NONE", "", "void", NO},
        {1, "NAME", "Name", "BasicString<char>", NO},
        {2, "ID", "Id", "Id", NO},
        {3, "ADDRESSING_MODE_U", "Addressing Mode U", "AddressingMode", NO},
        {4, "ADDRESSING_MODE_V", "Addressing Mode V", "AddressingMode", NO},
        {5, "ALPHA_BLEND_FIRST", "Alpha Blend First", "bool", NO},
        {6, "BLENDING_MODE", "Blending Mode", "BlendingMode", NO},
        {7, "OUTLINE_FLAG", "Outline Flag", "bool", NO},
        {8, "FILLED_FLAG", "Filled Flag", "bool", NO},
        {9, "TEXTURE_FLIP_X", "Flip X", "bool", NO},
        {10, "TEXTURE_FLIP_Y", "Flip Y", "bool", NO},
        {11, "TEXTURE_ROTATE_90DEG", "Rotate 90 degrees Clockwise", "bool", NO},
        {12, "TEXTURE_REGION", "Region", "Region", NO},
        {13, "TEXTURE_ACTUAL_SIZE", "Actual Size", "bool", NO},
        {14, "UNIFORM_COLOR", "Uniform Color", "ScreenColor", NO},
        {15, "COLOR_0", "Top Left Color", "ScreenColor", NO},
        {16, "COLOR_1", "Top Right Color", "ScreenColor", NO},
        {17, "COLOR_2", "Bottom Right Color", "ScreenColor", NO},
        {18, "COLOR_3", "Bottom Left Color", "ScreenColor", NO},
        {19, "SHADOW_COLOR", "Shadow Color", "ScreenColor", NO},
        {20, "SHADOW_OFFSET", "Shadow Offset", "Vector2D<short>", NO},
        {21, "STRING", "String", "BasicString<unsigned short>", VOID_OR_ID0},
        {22, "STRING_RESOURCE", "String Resource", "EngineObject*", VOID_OR_ID0},
        {23, "STRING_LIMIT", "Limit", "int", NO},
        {24, "PASSWORD_CHARACTER", "Password Character", "unsigned short", NO},
        {25, "ORDER", "Order", "Order::Type", NO},
        {26, "ORIENTATION", "Orientation", "Orientation::Type", NO},
        {27, "SLIDER_MARGIN", "Margin", "int", NO},
        {28, "SLIDER_SNAPPING", "Snapping", "bool", NO},
        {29, "RANGE_MIN", "Min", "int", NO},
        {30, "RANGE_MAX", "Max", "int", NO},
        {31, "CURRENT_VALUE", "Current Value", "float", NO},
        {32, "POSITION", "Position", "Vector2D<short>", NO},
        {33, "SIZE", "Size", "Vector2D<short>", NO},
        {34, "SCALE", "Scale", "Vector2D<float>", NO},
        {35, "ROTATION", "Rotation", "float", NO},
        {36, "ORIGIN", "Origin", "Vector2D<short>", NO},
        {37, "OUTLINE_WEIGHT", "Outline Weight", "int", NO},
        {38, "OUTLINE_COLOR", "Outline Color", "ScreenColor", NO},
        {39, "INTERPOLATION_TYPE", "Interpolation Type", "Interpolation::TType", NO},
        {40, "FRAME_INDEX", "Frame Index", "int", NO},
        {41, "TEXT_BOLD", "Bold", "bool", NO},
        {42, "TEXT_ITALIC", "Italic", "bool", NO},
        {43, "TEXT_UNDERLINE", "Underline", "bool", NO},
        {44, "TEXT_WRAP", "Wrap", "bool", NO},
        {45, "TEXT_CLIP", "Clip", "bool", NO},
        {46, "TEXT_ELLIPSIS", "Ellipsis", "bool", NO},
        {47, "TEXT_FIT_BBOX", "Fit Bounding Box To Text", "bool", NO},
        {48, "ALIGNMENT_VERTICAL", "Vertical Alignement", "text::AlignmentY", NO},
        {49, "ALIGNMENT_HORIZONTAL", "Horizontal Alignement", "text::AlignmentX", NO},
        {50, "FONT_SIZE", "Size", "float", NO},
        {51, "TEXT_LEADING", "Leading", "int", NO},
        {52, "TEXT_TRACKING", "Tracking", "int", NO},
        {53, "TEXT_RELATIVE_OFFSET_Y", "Relative Offset Y", "float", NO},
        {54, "TEXT_ABSOLUTE_OFFSET_Y", "Absolute Offset Y", "int", NO},
        {55, "CONTROLLER_INPUT", "Controller Input", "InputType", NO},
        {56, "NEIGHBOR", "Neighbor", "EngineObject*", KEY44},
        {57, "ENABLED", "Enabled", "bool", NO},
        {58, "PRESSED", "Pressed", "bool", ANY},
        {59, "SELECTED", "Selected", "bool", ANY},
        {60, "MOUSE_OVER", "Mouse Over", "bool", ANY},
        {61, "CHECKED", "Checked", "bool", NO},
        {62, "MAX_ITEMS_COUNT", "Max Items Count", "int", NO},
        {63, "VISIBLE_ITEMS_COUNT", "Visible Items Count", "int", NO},
        {64, "FIRST_VISIBLE_ITEM", "First Visible Item", "int", NO},
        {65, "SPACING", "Spacing", "int", NO},
        {66, "HEADER_FOOTER_POSITION", "Header/Footer Position", "HeaderFooterPosition::Type", NO},
        {67, "WRAP_SELECTION", "Wrap Selection", "bool", NO},
        {68, "SLIDE_SELECTION", "Slide Selection", "bool", NO},
        {69, "AUTO_CENTER_SELECTION", "Auto Center Selection", "bool", NO},
        {70, "CURRENT_ITEM_INDEX", "Current Item Index", "int", NO},
        {71, "ITEMS_COUNT", "Items Count", "int", NO},
        {72, "FRAME_RATE", "Frame Rate", "int", NO},
        {73, "STATIC_BOUNDING_BOX", "Static Bounding Box", "Rect2D<short>", NO},
        {74, "BOUNDING_BOX", "Bounding Box", "Rect2D<short>", NO},
        {75, "BOUNDING_BOX_TYPE", "Bounding Box Type", "bool", NO},
        {76, "CURRENT_TIME", "Current Time", "int", NO},
        {77, "CURRENT_FRAME_INDEX", "Current Frame Index", "int", NO},
        {78, "PLAYING", "Playing", "bool", NO},
        {79, "SINGLE_GLOBAL_SELECTION", "Single Global Selection", "bool", NO},
        {80, "DEFAULT_ELEMENT", "Default Element", "EngineObject*", ANY},
        {81, "TEXTURE_OBJECT", "Texture Object", "DataPtr<EngineObject>", NO},
        {82, "MATERIAL_OBJECT", "Material Object", "EngineObject*", VOID_OR_ID0},
        {83, "FONTFAMILY_OBJECT", "FontFamily Object", "EngineObject*", NO},
        {84, "FONT_OBJECT", "Font Object", "EngineObject*", NO},
        {85, "SLIDER_OBJECT", "Slider Object", "EngineObject*", NO},
        {86, "INSTANCE_OBJECT", "Instance Object", "EngineObject*", NO},
        {87, "INSTANCE_OBJECT_TIMING", "Instance Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {88, "ITEMS_OBJECT", "Items Object", "EngineObject*", NO},
        {89, "ITEMS_OBJECT_TIMING", "Items Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {90, "HEADER_OBJECT", "Header Object", "EngineObject*", NO},
        {91, "HEADER_OBJECT_TIMING", "Header Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {92, "FOOTER_OBJECT", "Footer Object", "EngineObject*", NO},
        {93, "FOOTER_OBJECT_TIMING", "Footer Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {94, "KNOB_OBJECT", "Knob Object", "EngineObject*", NO},
        {95, "KNOB_OBJECT_TIMING", "Knob Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {96, "TRACK_OBJECT", "Track Object", "EngineObject*", NO},
        {97, "TRACK_OBJECT_TIMING", "Track Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {98, "ENTRYFIELD_OBJECT", "Entry Field Object", "EngineObject*", NO},
        {99, "ENTRYFIELD_OBJECT_TIMING", "Entry Field Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {100, "CURSOR_OBJECT", "Cursor Object", "EngineObject*", NO},
        {101, "CURSOR_OBJECT_TIMING", "Cursor Timing", "const TimingStrategy::ObjectTypeInfo*", NO},
        {102, "INPUT_STATE", "Input State", "bool", NO},
        {103, "HOTSPOT", "Hot Spot", "Vector2D<short>", NO},
        {104, "OBJECTS_COUNT", "Objects Count", "int", NO},
        {105, "OBJECT", "Object", "EngineObject*", INVALID_INT},
        {106, "HAS_OBJECT", "Has Object", "bool", INVALID_OBJECT},
        {107, "DEFAULT_MATERIAL", "Default Material", "EngineObject*", NO},
        {108, "FOCUSABLE_FRAME_INDEX", "Focusable Frame Index", "int", FOCUSABLE_ENABLED},
        {109, "CHECKABLE_FRAME_INDEX", "Checked Frame Index", "int", CHECKABLE_CHKENABLED},
        {110, "DEFAULT_FOCUS_ELEMENT", "Default Focus Element", "EngineObject*", KEY44},
        {111, "MASKMODE", "Mask Mode", "MaskMode", NO},
        {112, "IS_VALID", "Is Valid", "bool", NO},
        {113, "SINGLE_EDGE", "Single Edge", "bool", NO},
        {114, "SINGLE_CORNER", "Single Corner", "bool", NO},
        {115, "STRETCH_MODE", "Stretch Mode", "StretchMode::Type", NO},
    };
    // A new property needs a row here too. With a different count the test stops at once instead
    // of comparing a table that is known to be incomplete.
    ASSERT_EQ(sizeof rows / sizeof rows[0], size_t(gp::COUNT));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const sorvo::PropertySignature& signature = gp::GetProperty(row.id);
        // GetProperty answers the NONE row for an id it does not know, so this check tells a real
        // row from that fallback.
        EXPECT_EQ(signature.GetId(), row.id);
        EXPECT_STREQ(signature.GetIdText(), row.text);
        // The stored length leaves out the terminating zero: "NAME" has length 4.
        EXPECT_EQ(signature.GetIdTextLength(), std::strlen(row.text));
        EXPECT_STREQ(signature.GetDisplayName(), row.name);
        EXPECT_EQ(std::string(signature.GetValueType()->GetName()), "SpecificType<" + std::string(row.type) + ">");
        const std::vector<RefPtr<AnonymousType>> choices = Choices(row.choice);
        // Two is the largest number of choices a row has. A row with one choice, such as NEIGHBOR,
        // compares slot 0 and must have null in slot 1; a row with NO must have null in both.
        for (unsigned int i = 0; i < 2; ++i) {
            const AnonymousType* parameter = signature.GetParameter(i);
            // Comes before choices[i] is read, since the vector may hold fewer than two values.
            if (i >= choices.size()) {
                EXPECT_EQ(parameter, nullptr) << "choice " << i;
                continue;
            }
            ASSERT_NE(parameter, nullptr) << "choice " << i;
            // Compares the values, not the pointers, as Choices makes new objects on each call.
            // The message names the type found, which tells a wrong type from a wrong number.
            EXPECT_TRUE(*parameter == *choices[i]) << "choice " << i << " is a " << parameter->GetType()->GetName();
        }
    }
}

// Collects the id texts whose flag is off and compares them as a set, so a failure shows both a
// missing and an extra name. With 13 of the 116 ids listed, the other 103 must have the flag on.
TEST_F(MenuPropsTable, TheFlagIsFalseForThirteenIdsOnly) {
    std::set<std::string> off;
    for (unsigned int id = 0; id < gp::COUNT; ++id)
        if (!gp::GetProperty(id).GetFlag()) off.insert(gp::GetProperty(id).GetIdText());
    const std::set<std::string> expected = {"NONE",        "NAME",     "ID",       "NEIGHBOR",    "ITEMS_COUNT",
                                            "PLAYING",     "DEFAULT_ELEMENT",      "DEFAULT_FOCUS_ELEMENT",
                                            "MASKMODE",    "IS_VALID", "SINGLE_EDGE", "SINGLE_CORNER", "STRETCH_MODE"};
    EXPECT_EQ(off, expected);
}

// Checks both sides of filling in: a void parameter is replaced by the property's default where it
// has one, and a parameter that was given is kept by value.
TEST_F(MenuPropsTable, AnAddressWithoutParameterTakesThePropertysDefault) {
    // Serves as both the given and the expected value of two rows, which works because the results
    // are compared by content.
    const RefPtr<AnonymousType> controller2 = Value(sorvo::InputType(2));
    struct Row {
        const char* what;
        unsigned int id;
        RefPtr<AnonymousType> given;
        RefPtr<AnonymousType> expected;  // null: a void value
    };
    // In the rows that give a void parameter, the expected default is the first choice the
    // property has in the big table: InputType 255 for PRESSED, INT_MIN for OBJECT, and void for
    // STRING, whose Id 0 is only the second choice. Id 200 lies past the last row, 115, and so
    // behaves as NONE.
    const Row rows[] = {
        {"PRESSED asks any controller", gp::PRESSED, Void(), Value(sorvo::InputType(255))},
        {"PRESSED keeps a given controller", gp::PRESSED, controller2, controller2},
        {"STRING also takes none", gp::STRING, Void(), Null()},
        {"STRING keeps a given table Id", gp::STRING, Value(sorvo::Id(7)), Value(sorvo::Id(7))},
        {"MATERIAL_OBJECT also takes none", gp::MATERIAL_OBJECT, Void(), Null()},
        {"NEIGHBOR asks the key of any controller", gp::NEIGHBOR, Void(),
         Value(sorvo::ControllerDirectionKey(sorvo::InputType(255), sorvo::Direction::NONE))},
        {"POSITION takes no parameter", gp::POSITION, Void(), Null()},
        {"CHECKABLE_FRAME_INDEX asks CHKENABLED", gp::CHECKABLE_FRAME_INDEX, Void(),
         Value(sorvo::checkableState::CHKENABLED)},
        {"FOCUSABLE_FRAME_INDEX asks ENABLED", gp::FOCUSABLE_FRAME_INDEX, Void(), Value(sorvo::focusableState::ENABLED)},
        {"OBJECT asks the invalid index", gp::OBJECT, Void(), Value(INT_MIN)},
        {"NONE keeps what it is given", gp::NONE, controller2, controller2},
        {"an id past the table is NONE", 200, Void(), Null()},
    };
    for (const Row& row : rows) {
        const RefPtr<AnonymousType> parameter = gp::FillDefaultParameter(row.id, *row.given);
        // Having no parameter is still expressed by a void object, so the result must point to
        // something even in the rows that expect Null.
        ASSERT_TRUE(parameter.IsValid()) << row.what;
        if (!row.expected.IsValid()) {
            EXPECT_TRUE(IsVoid(*parameter)) << row.what << ": " << parameter->GetType()->GetName();
            // Leaves out the two checks below, which would dereference the null expected value.
            continue;
        }
        EXPECT_TRUE(*parameter == *row.expected) << row.what << ": " << parameter->GetType()->GetName();
        // A given parameter comes back as a copy: for PRESSED with controller 2 the result equals
        // the input but is a different object.
        EXPECT_NE(parameter.GetPtr(), row.given.GetPtr()) << row.what << ": a new value";
    }
    // The constructor fills in the default itself, so an address built from the bare id already
    // asks for InputType 255.
    const sorvo::DetailedProperty pressed(gp::PRESSED);
    EXPECT_EQ(pressed.GetParameter()->GetData<sorvo::InputType>(), 255u) << "the address fills it in";
    // Compares addresses on purpose: a property without a parameter shares the one static void
    // value instead of holding an object of its own.
    EXPECT_EQ(sorvo::DetailedProperty(gp::POSITION).GetParameter().GetPtr(), &sorvo::VoidType);
}

// Reads parts out of five compound types and expects null wherever the type has no such part,
// whether the component is a real one or a number outside the enum.
TEST_F(MenuPropsTable, ComponentsReadOnePartOfAPointColourRegionRectangleOrVector) {
    const RefPtr<AnonymousType> color = Value(sorvo::ScreenColor(0x80FF4020u));  // alpha, blue, green, red
    const RefPtr<AnonymousType> point = Value(Vector2D<short>(3, -4));
    const RefPtr<AnonymousType> rect = Value(sorvo::Rect2D<short>(2, 6, 3, 9));  // left, right, top, bottom
    const RefPtr<AnonymousType> region = Value(sorvo::Region(1.5f, 2.5f, 3.5f, 4.5f));
    const RefPtr<AnonymousType> vector = Value(Vector2D<float>(-1.5f, 0.25f));
    struct Row {
        // A reference, so that many rows can share one value. The last two rows bind temporaries,
        // which brace initialisation keeps alive as long as the array; giving Row a constructor
        // would end that and leave them dangling.
        const RefPtr<AnonymousType>& whole;
        gp::ComponentType component;
        RefPtr<AnonymousType> expected;
    };
    // Parts of colours, points and rectangles come back as int, even though points and rectangles
    // store shorts; parts of regions and float vectors come back as float. The rectangle's width
    // is 6 - 2 = 4 and its height 9 - 3 = 6. COMPONENT_COLOR clears the top byte, so 0x80FF4020
    // reads as 0x00FF4020. A Vector2D<int> is not among the supported types and answers null.
    const Row rows[] = {
        {color, gp::COMPONENT_RED, Value(0x20)},
        {color, gp::COMPONENT_GREEN, Value(0x40)},
        {color, gp::COMPONENT_BLUE, Value(0xFF)},
        {color, gp::COMPONENT_ALPHA, Value(0x80)},
        {color, gp::COMPONENT_COLOR, Value(0x00FF4020)},
        {color, gp::COMPONENT_X, Null()},
        {point, gp::COMPONENT_X, Value(3)},
        {point, gp::COMPONENT_WIDTH, Value(3)},
        {point, gp::COMPONENT_Y, Value(-4)},
        {point, gp::COMPONENT_HEIGHT, Value(-4)},
        {point, gp::COMPONENT_RED, Null()},
        {point, gp::COMPONENT_ALL, Null()},
        {point, gp::ComponentType(17), Null()},
        {point, gp::ComponentType(-1000), Null()},
        {rect, gp::COMPONENT_LEFT, Value(2)},
        {rect, gp::COMPONENT_X, Value(2)},
        {rect, gp::COMPONENT_TOP, Value(3)},
        {rect, gp::COMPONENT_Y, Value(3)},
        {rect, gp::COMPONENT_RIGHT, Value(6)},
        {rect, gp::COMPONENT_BOTTOM, Value(9)},
        {rect, gp::COMPONENT_WIDTH, Value(4)},
        {rect, gp::COMPONENT_HEIGHT, Value(6)},
        {rect, gp::COMPONENT_TILING_X, Null()},
        {region, gp::COMPONENT_X, Value(1.5f)},
        {region, gp::COMPONENT_OFFSET_X, Value(1.5f)},
        {region, gp::COMPONENT_Y, Value(2.5f)},
        {region, gp::COMPONENT_OFFSET_Y, Value(2.5f)},
        {region, gp::COMPONENT_TILING_X, Value(3.5f)},
        {region, gp::COMPONENT_TILING_Y, Value(4.5f)},
        {region, gp::COMPONENT_LEFT, Null()},
        {vector, gp::COMPONENT_X, Value(-1.5f)},
        {vector, gp::COMPONENT_Y, Value(0.25f)},
        {vector, gp::COMPONENT_WIDTH, Null()},
        {Value(5), gp::COMPONENT_X, Null()},
        {Value(Vector2D<int>(1, 2)), gp::COMPONENT_X, Null()},
    };
    for (const Row& row : rows) {
        const RefPtr<AnonymousType> part = gp::GetComponent(*row.whole, row.component);
        const std::string what = std::string(row.whole->GetType()->GetName()) + " component " + std::to_string(row.component);
        if (!row.expected.IsValid()) {
            // A missing component is a null pointer, not a void value, unlike a missing parameter.
            EXPECT_FALSE(part.IsValid()) << what;
            continue;
        }
        ASSERT_TRUE(part.IsValid()) << what;
        EXPECT_TRUE(*part == *row.expected) << what << " is a " << part->GetType()->GetName();
    }
    // The packed colour without alpha: alpha 128 and blue 255 read as alpha 0, blue 255.
    const RefPtr<AnonymousType> packed = gp::GetComponent(*Value(sorvo::ScreenColor(0x80FF0000u)), gp::COMPONENT_COLOR);
    ASSERT_TRUE(packed.IsValid());
    // The cast to unsigned comes before the shift, so the sign bit of the int cannot spread into
    // the result: 0x00FF0000 gives 0 for the top byte and, one line down, 255 for the next.
    EXPECT_EQ(unsigned(packed->GetData<int>()) >> 24, 0u);
    EXPECT_EQ(unsigned(packed->GetData<int>()) >> 16 & 0xFF, 255u);
}

// Writes one component into a value and compares the whole value afterwards, so a write that also
// disturbs a neighbouring part fails as well.
TEST_F(MenuPropsTable, ComponentsWriteOnePartInPlace) {
    typedef sorvo::Rect2D<short> Rect;
    struct Row {
        const char* what;
        RefPtr<AnonymousType> whole;
        gp::ComponentType component;
        RefPtr<AnonymousType> value;
        RefPtr<AnonymousType> expected;
    };
    // RED keeps the low byte of 511, which is 0xFF. Writing 10 to X shifts the rectangle by 8, so
    // its right edge goes from 6 to 14, while LEFT leaves the right edge at 6, even though that is
    // now less than the left one. WIDTH 10 puts the right edge at 2 + 10 = 12. A point stores
    // 70000 as 70000 - 65536 = 4464, and its WIDTH can be read but not written. The value must
    // have the exact type, int or float, or nothing changes.
    const Row rows[] = {
        {"RED takes the low byte", Value(sorvo::ScreenColor(0x80FF4020u)), gp::COMPONENT_RED, Value(511),
         Value(sorvo::ScreenColor(0x80FF40FFu))},
        {"ALPHA", Value(sorvo::ScreenColor(0x80FF4020u)), gp::COMPONENT_ALPHA, Value(0x11),
         Value(sorvo::ScreenColor(0x11FF4020u))},
        {"COLOR keeps alpha", Value(sorvo::ScreenColor(0x80FF4020u)), gp::COMPONENT_COLOR, Value(int(0x12345678)),
         Value(sorvo::ScreenColor(0x80345678u))},
        {"X moves the rectangle", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_X, Value(10), Value(Rect(10, 14, 3, 9))},
        {"LEFT moves one edge", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_LEFT, Value(10), Value(Rect(10, 6, 3, 9))},
        {"Y moves the rectangle", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_Y, Value(-1), Value(Rect(2, 6, -1, 5))},
        {"TOP moves one edge", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_TOP, Value(-1), Value(Rect(2, 6, -1, 9))},
        {"RIGHT", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_RIGHT, Value(7), Value(Rect(2, 7, 3, 9))},
        {"BOTTOM", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_BOTTOM, Value(7), Value(Rect(2, 6, 3, 7))},
        {"WIDTH", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_WIDTH, Value(10), Value(Rect(2, 12, 3, 9))},
        {"HEIGHT", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_HEIGHT, Value(1), Value(Rect(2, 6, 3, 4))},
        {"point X takes the low 16 bits", Value(Vector2D<short>(3, 4)), gp::COMPONENT_X, Value(70000),
         Value(Vector2D<short>(4464, 4))},
        {"point Y", Value(Vector2D<short>(3, 4)), gp::COMPONENT_Y, Value(-7), Value(Vector2D<short>(3, -7))},
        {"point WIDTH writes nothing", Value(Vector2D<short>(3, 4)), gp::COMPONENT_WIDTH, Value(9),
         Value(Vector2D<short>(3, 4))},
        {"point HEIGHT writes nothing", Value(Vector2D<short>(3, 4)), gp::COMPONENT_HEIGHT, Value(9),
         Value(Vector2D<short>(3, 4))},
        {"region TILING_Y", Value(sorvo::Region(1, 2, 3, 4)), gp::COMPONENT_TILING_Y, Value(0.5f),
         Value(sorvo::Region(1, 2, 3, 0.5f))},
        {"region X", Value(sorvo::Region(1, 2, 3, 4)), gp::COMPONENT_X, Value(-2.0f), Value(sorvo::Region(-2, 2, 3, 4))},
        {"vector Y", Value(Vector2D<float>(1, 2)), gp::COMPONENT_Y, Value(3.0f), Value(Vector2D<float>(1, 3))},
        {"a float into a point changes nothing", Value(Vector2D<short>(3, 4)), gp::COMPONENT_X, Value(1.0f),
         Value(Vector2D<short>(3, 4))},
        {"an int into a region changes nothing", Value(sorvo::Region(1, 2, 3, 4)), gp::COMPONENT_X, Value(1),
         Value(sorvo::Region(1, 2, 3, 4))},
        {"a short into a colour changes nothing", Value(sorvo::ScreenColor(0x80FF4020u)), gp::COMPONENT_RED,
         Value(short(1)), Value(sorvo::ScreenColor(0x80FF4020u))},
        {"a component a rectangle lacks", Value(Rect(2, 6, 3, 9)), gp::COMPONENT_RED, Value(1), Value(Rect(2, 6, 3, 9))},
        {"an int has no components", Value(5), gp::COMPONENT_X, Value(1), Value(5)},
    };
    for (const Row& row : rows) {
        // Changes the object behind the row's pointer, which a const row still allows. Each row
        // makes its own whole value, so no write reaches another row.
        gp::SetComponent(*row.whole, row.component, *row.value);
        EXPECT_TRUE(*row.whole == *row.expected) << row.what;
    }
}

// 116 is the first id past the last row, and 0xFFFFFFFF is what -1 becomes as an unsigned id; both
// must land on NONE without reading outside the table.
TEST_F(MenuPropsTable, IdsPastTheTableAreNone) {
    for (unsigned int id : {116u, 200u, 288u, 0xFFFFFFFFu}) {
        EXPECT_EQ(gp::GetProperty(id).GetId(), gp::NONE) << id;
        EXPECT_STREQ(gp::GetProperty(id).GetIdText(), "NONE") << id;
        // The address does not keep the unknown id: it stores NONE, so later lookups through it
        // see a valid id.
        EXPECT_EQ(sorvo::DetailedProperty(id).GetProperty(), gp::NONE) << id;
        EXPECT_FALSE(gp::IsValid(id)) << id;
    }
    // The std::string makes this a comparison of the characters and not of two pointers. Numbers
    // without a component, below, have a null name.
    EXPECT_EQ(gp::GetComponentText(gp::COMPONENT_TILING_Y), std::string("COMPONENT_TILING_Y"));
    EXPECT_EQ(gp::GetComponentText(17), nullptr);
    EXPECT_EQ(gp::GetComponentText(-1), nullptr);
}

// Runs the table through its whole life: gone, failing halfway, built, built over itself and gone
// again. The count of live blocks shows at each stage whether anything was left behind.
TEST_F(MenuPropsTable, WithoutATableEveryIdIsNoneAndANewStartBuildsOneAgain) {
    gp::UnInitialize();
    // Taken after the table is gone, so this is the count that a failed start and the last
    // UnInitialize must both return to.
    const size_t withoutTable = heap.LiveBlocks();
    EXPECT_FALSE(gp::IsInitialized());
    EXPECT_EQ(gp::GetProperty(gp::PRESSED).GetId(), gp::NONE);
    // With the table present the same call would give InputType 255; without it nothing knows of a
    // default and the result is void.
    EXPECT_TRUE(IsVoid(*gp::FillDefaultParameter(gp::PRESSED, sorvo::VoidType))) << "no default known";

    // Counted from the requests made so far, so the failure falls inside the following Initialize,
    // after it has made some allocations and before it is done. RefuseFrom(0) lifts the limit
    // again, and without that the next start could not succeed.
    heap.RefuseFrom(heap.Requests() + 10);
    EXPECT_FALSE(gp::Initialize()) << "memory runs out while the parameters are made";
    EXPECT_FALSE(gp::IsInitialized());
    EXPECT_EQ(heap.LiveBlocks(), withoutTable) << "nothing of the half-built table is kept";
    heap.RefuseFrom(0);

    ASSERT_TRUE(gp::Initialize());
    EXPECT_STREQ(gp::GetProperty(gp::PRESSED).GetIdText(), "PRESSED");
    // A second start must end with this same number of blocks. A higher count would mean that the
    // rows of the first table were never released.
    const size_t withTable = heap.LiveBlocks();
    EXPECT_GT(withTable, withoutTable);
    ASSERT_TRUE(gp::Initialize()) << "a second start builds a new table";
    EXPECT_STREQ(gp::GetProperty(gp::STRETCH_MODE).GetDisplayName(), "Stretch Mode");
    EXPECT_EQ(heap.LiveBlocks(), withTable) << "in place of the old one";
    gp::UnInitialize();
    EXPECT_EQ(heap.LiveBlocks(), withoutTable) << "the rows and their parameters are gone";
}

}  // namespace
