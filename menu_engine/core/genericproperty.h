// The generic property ids: every property of every engine class is named by one of 116 ids, the
// same id meaning the same thing on any class (POSITION of an area, a button or a state). The
// table gives each id its texts, the type of its values and the parameters it takes; the rule of
// default parameters fills in an address built without one. Components address one part of a
// compound value: the X of a point, the red byte of a colour, the width of a rectangle.
//
// Ids come from menu packages as plain numbers: an id of 116 or more is NONE everywhere, and no
// table is ever indexed past its end.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/specifictype.h"

// X(id, display name, flag, value type, parameter choices) for each id, in id order. The id text
// is the id's name. Parameter choices: NO_PARAMETER; VOID_OR_ID (none, or the Id 0);
// DIRECTION_KEY (any controller, no direction: key 44); ANY_CONTROLLER (InputType 255);
// INVALID_INT, INVALID_OBJECT (the invalid int and pointer); FOCUSABLE_ENABLED (focusable look
// ENABLED); CHECKABLE_CHKENABLED (checkable look CHKENABLED).
#define SORVO_GENERIC_PROPERTIES(X)                                                                         \
    X(NONE, "", 0, void, NO_PARAMETER)                                                                      \
    X(NAME, "Name", 0, BasicString<char>, NO_PARAMETER)                                                    \
    X(ID, "Id", 0, Id, NO_PARAMETER)                                                                        \
    X(ADDRESSING_MODE_U, "Addressing Mode U", 1, AddressingMode, NO_PARAMETER)                              \
    X(ADDRESSING_MODE_V, "Addressing Mode V", 1, AddressingMode, NO_PARAMETER)                              \
    X(ALPHA_BLEND_FIRST, "Alpha Blend First", 1, bool, NO_PARAMETER)                                        \
    X(BLENDING_MODE, "Blending Mode", 1, BlendingMode, NO_PARAMETER)                                        \
    X(OUTLINE_FLAG, "Outline Flag", 1, bool, NO_PARAMETER)                                                  \
    X(FILLED_FLAG, "Filled Flag", 1, bool, NO_PARAMETER)                                                    \
    X(TEXTURE_FLIP_X, "Flip X", 1, bool, NO_PARAMETER)                                                      \
    X(TEXTURE_FLIP_Y, "Flip Y", 1, bool, NO_PARAMETER)                                                      \
    X(TEXTURE_ROTATE_90DEG, "Rotate 90 degrees Clockwise", 1, bool, NO_PARAMETER)                           \
    X(TEXTURE_REGION, "Region", 1, Region, NO_PARAMETER)                                                    \
    X(TEXTURE_ACTUAL_SIZE, "Actual Size", 1, bool, NO_PARAMETER)                                            \
    X(UNIFORM_COLOR, "Uniform Color", 1, ScreenColor, NO_PARAMETER)                                         \
    X(COLOR_0, "Top Left Color", 1, ScreenColor, NO_PARAMETER)                                              \
    X(COLOR_1, "Top Right Color", 1, ScreenColor, NO_PARAMETER)                                             \
    X(COLOR_2, "Bottom Right Color", 1, ScreenColor, NO_PARAMETER)                                          \
    X(COLOR_3, "Bottom Left Color", 1, ScreenColor, NO_PARAMETER)                                           \
    X(SHADOW_COLOR, "Shadow Color", 1, ScreenColor, NO_PARAMETER)                                           \
    X(SHADOW_OFFSET, "Shadow Offset", 1, Vector2D<short>, NO_PARAMETER)                                     \
    X(STRING, "String", 1, BasicString<unsigned short>, VOID_OR_ID)                                         \
    X(STRING_RESOURCE, "String Resource", 1, EngineObject*, VOID_OR_ID)                                     \
    X(STRING_LIMIT, "Limit", 1, int, NO_PARAMETER)                                                          \
    X(PASSWORD_CHARACTER, "Password Character", 1, unsigned short, NO_PARAMETER)                            \
    X(ORDER, "Order", 1, Order::Type, NO_PARAMETER)                                                         \
    X(ORIENTATION, "Orientation", 1, Orientation::Type, NO_PARAMETER)                                       \
    X(SLIDER_MARGIN, "Margin", 1, int, NO_PARAMETER)                                                        \
    X(SLIDER_SNAPPING, "Snapping", 1, bool, NO_PARAMETER)                                                   \
    X(RANGE_MIN, "Min", 1, int, NO_PARAMETER)                                                               \
    X(RANGE_MAX, "Max", 1, int, NO_PARAMETER)                                                               \
    X(CURRENT_VALUE, "Current Value", 1, float, NO_PARAMETER)                                               \
    X(POSITION, "Position", 1, Vector2D<short>, NO_PARAMETER)                                               \
    X(SIZE, "Size", 1, Vector2D<short>, NO_PARAMETER)                                                       \
    X(SCALE, "Scale", 1, Vector2D<float>, NO_PARAMETER)                                                     \
    X(ROTATION, "Rotation", 1, float, NO_PARAMETER)                                                         \
    X(ORIGIN, "Origin", 1, Vector2D<short>, NO_PARAMETER)                                                   \
    X(OUTLINE_WEIGHT, "Outline Weight", 1, int, NO_PARAMETER)                                               \
    X(OUTLINE_COLOR, "Outline Color", 1, ScreenColor, NO_PARAMETER)                                         \
    X(INTERPOLATION_TYPE, "Interpolation Type", 1, Interpolation::TType, NO_PARAMETER)                      \
    X(FRAME_INDEX, "Frame Index", 1, int, NO_PARAMETER)                                                     \
    X(TEXT_BOLD, "Bold", 1, bool, NO_PARAMETER)                                                             \
    X(TEXT_ITALIC, "Italic", 1, bool, NO_PARAMETER)                                                         \
    X(TEXT_UNDERLINE, "Underline", 1, bool, NO_PARAMETER)                                                   \
    X(TEXT_WRAP, "Wrap", 1, bool, NO_PARAMETER)                                                             \
    X(TEXT_CLIP, "Clip", 1, bool, NO_PARAMETER)                                                             \
    X(TEXT_ELLIPSIS, "Ellipsis", 1, bool, NO_PARAMETER)                                                     \
    X(TEXT_FIT_BBOX, "Fit Bounding Box To Text", 1, bool, NO_PARAMETER)                                     \
    X(ALIGNMENT_VERTICAL, "Vertical Alignement", 1, text::AlignmentY, NO_PARAMETER)                         \
    X(ALIGNMENT_HORIZONTAL, "Horizontal Alignement", 1, text::AlignmentX, NO_PARAMETER)                     \
    X(FONT_SIZE, "Size", 1, float, NO_PARAMETER)                                                            \
    X(TEXT_LEADING, "Leading", 1, int, NO_PARAMETER)                                                        \
    X(TEXT_TRACKING, "Tracking", 1, int, NO_PARAMETER)                                                      \
    X(TEXT_RELATIVE_OFFSET_Y, "Relative Offset Y", 1, float, NO_PARAMETER)                                  \
    X(TEXT_ABSOLUTE_OFFSET_Y, "Absolute Offset Y", 1, int, NO_PARAMETER)                                    \
    X(CONTROLLER_INPUT, "Controller Input", 1, InputType, NO_PARAMETER)                                     \
    X(NEIGHBOR, "Neighbor", 0, EngineObject*, DIRECTION_KEY)                                                \
    X(ENABLED, "Enabled", 1, bool, NO_PARAMETER)                                                            \
    X(PRESSED, "Pressed", 1, bool, ANY_CONTROLLER)                                                          \
    X(SELECTED, "Selected", 1, bool, ANY_CONTROLLER)                                                        \
    X(MOUSE_OVER, "Mouse Over", 1, bool, ANY_CONTROLLER)                                                    \
    X(CHECKED, "Checked", 1, bool, NO_PARAMETER)                                                            \
    X(MAX_ITEMS_COUNT, "Max Items Count", 1, int, NO_PARAMETER)                                             \
    X(VISIBLE_ITEMS_COUNT, "Visible Items Count", 1, int, NO_PARAMETER)                                     \
    X(FIRST_VISIBLE_ITEM, "First Visible Item", 1, int, NO_PARAMETER)                                       \
    X(SPACING, "Spacing", 1, int, NO_PARAMETER)                                                             \
    X(HEADER_FOOTER_POSITION, "Header/Footer Position", 1, HeaderFooterPosition::Type, NO_PARAMETER)        \
    X(WRAP_SELECTION, "Wrap Selection", 1, bool, NO_PARAMETER)                                              \
    X(SLIDE_SELECTION, "Slide Selection", 1, bool, NO_PARAMETER)                                            \
    X(AUTO_CENTER_SELECTION, "Auto Center Selection", 1, bool, NO_PARAMETER)                                \
    X(CURRENT_ITEM_INDEX, "Current Item Index", 1, int, NO_PARAMETER)                                       \
    X(ITEMS_COUNT, "Items Count", 0, int, NO_PARAMETER)                                                     \
    X(FRAME_RATE, "Frame Rate", 1, int, NO_PARAMETER)                                                       \
    X(STATIC_BOUNDING_BOX, "Static Bounding Box", 1, Rect2D<short>, NO_PARAMETER)                           \
    X(BOUNDING_BOX, "Bounding Box", 1, Rect2D<short>, NO_PARAMETER)                                         \
    X(BOUNDING_BOX_TYPE, "Bounding Box Type", 1, bool, NO_PARAMETER)                                        \
    X(CURRENT_TIME, "Current Time", 1, int, NO_PARAMETER)                                                   \
    X(CURRENT_FRAME_INDEX, "Current Frame Index", 1, int, NO_PARAMETER)                                     \
    X(PLAYING, "Playing", 0, bool, NO_PARAMETER)                                                            \
    X(SINGLE_GLOBAL_SELECTION, "Single Global Selection", 1, bool, NO_PARAMETER)                            \
    X(DEFAULT_ELEMENT, "Default Element", 0, EngineObject*, ANY_CONTROLLER)                                 \
    X(TEXTURE_OBJECT, "Texture Object", 1, DataPtr<EngineObject>, NO_PARAMETER)                             \
    X(MATERIAL_OBJECT, "Material Object", 1, EngineObject*, VOID_OR_ID)                                     \
    X(FONTFAMILY_OBJECT, "FontFamily Object", 1, EngineObject*, NO_PARAMETER)                               \
    X(FONT_OBJECT, "Font Object", 1, EngineObject*, NO_PARAMETER)                                           \
    X(SLIDER_OBJECT, "Slider Object", 1, EngineObject*, NO_PARAMETER)                                       \
    X(INSTANCE_OBJECT, "Instance Object", 1, EngineObject*, NO_PARAMETER)                                   \
    X(INSTANCE_OBJECT_TIMING, "Instance Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)    \
    X(ITEMS_OBJECT, "Items Object", 1, EngineObject*, NO_PARAMETER)                                         \
    X(ITEMS_OBJECT_TIMING, "Items Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)          \
    X(HEADER_OBJECT, "Header Object", 1, EngineObject*, NO_PARAMETER)                                       \
    X(HEADER_OBJECT_TIMING, "Header Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)        \
    X(FOOTER_OBJECT, "Footer Object", 1, EngineObject*, NO_PARAMETER)                                       \
    X(FOOTER_OBJECT_TIMING, "Footer Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)        \
    X(KNOB_OBJECT, "Knob Object", 1, EngineObject*, NO_PARAMETER)                                           \
    X(KNOB_OBJECT_TIMING, "Knob Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)            \
    X(TRACK_OBJECT, "Track Object", 1, EngineObject*, NO_PARAMETER)                                         \
    X(TRACK_OBJECT_TIMING, "Track Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)          \
    X(ENTRYFIELD_OBJECT, "Entry Field Object", 1, EngineObject*, NO_PARAMETER)                              \
    X(ENTRYFIELD_OBJECT_TIMING, "Entry Field Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER) \
    X(CURSOR_OBJECT, "Cursor Object", 1, EngineObject*, NO_PARAMETER)                                       \
    X(CURSOR_OBJECT_TIMING, "Cursor Timing", 1, const TimingStrategy::ObjectTypeInfo*, NO_PARAMETER)        \
    X(INPUT_STATE, "Input State", 1, bool, NO_PARAMETER)                                                    \
    X(HOTSPOT, "Hot Spot", 1, Vector2D<short>, NO_PARAMETER)                                                \
    X(OBJECTS_COUNT, "Objects Count", 1, int, NO_PARAMETER)                                                 \
    X(OBJECT, "Object", 1, EngineObject*, INVALID_INT)                                                      \
    X(HAS_OBJECT, "Has Object", 1, bool, INVALID_OBJECT)                                                    \
    X(DEFAULT_MATERIAL, "Default Material", 1, EngineObject*, NO_PARAMETER)                                 \
    X(FOCUSABLE_FRAME_INDEX, "Focusable Frame Index", 1, int, FOCUSABLE_ENABLED)                            \
    X(CHECKABLE_FRAME_INDEX, "Checked Frame Index", 1, int, CHECKABLE_CHKENABLED)                           \
    X(DEFAULT_FOCUS_ELEMENT, "Default Focus Element", 0, EngineObject*, DIRECTION_KEY)                      \
    X(MASKMODE, "Mask Mode", 0, MaskMode, NO_PARAMETER)                                                     \
    X(IS_VALID, "Is Valid", 0, bool, NO_PARAMETER)                                                          \
    X(SINGLE_EDGE, "Single Edge", 0, bool, NO_PARAMETER)                                                    \
    X(SINGLE_CORNER, "Single Corner", 0, bool, NO_PARAMETER)                                                \
    X(STRETCH_MODE, "Stretch Mode", 0, StretchMode::Type, NO_PARAMETER)

namespace sorvo {

namespace genericproperty {

#define SORVO_GENERIC_PROPERTY_ID_(id, name, flag, T, parameter) id,
// The ids, 0 (NONE) to 115; COUNT is the size of every table indexed by id.
enum Type : unsigned int { SORVO_GENERIC_PROPERTIES(SORVO_GENERIC_PROPERTY_ID_) COUNT };
#undef SORVO_GENERIC_PROPERTY_ID_

// True for the ids of real properties, 1 to 115.
constexpr bool IsValid(unsigned int uiId) { return uiId >= 1 && uiId < COUNT; }
// The id as the tables use it: itself when it is in the table (0 to 115), else NONE.
constexpr Type ToTableId(unsigned int uiId) { return uiId < COUNT ? static_cast<Type>(uiId) : NONE; }

// One part of a compound value; COMPONENT_ALL (-1) is the whole value.
enum ComponentType : int {
    COMPONENT_ALL = -1,
    COMPONENT_LEFT = 0,
    COMPONENT_TOP = 1,
    COMPONENT_RIGHT = 2,
    COMPONENT_BOTTOM = 3,
    COMPONENT_WIDTH = 4,
    COMPONENT_HEIGHT = 5,
    COMPONENT_RED = 6,
    COMPONENT_GREEN = 7,
    COMPONENT_BLUE = 8,
    COMPONENT_ALPHA = 9,
    COMPONENT_COLOR = 10,
    COMPONENT_X = 11,
    COMPONENT_Y = 12,
    COMPONENT_OFFSET_X = 13,
    COMPONENT_OFFSET_Y = 14,
    COMPONENT_TILING_X = 15,
    COMPONENT_TILING_Y = 16,
    COMPONENT_COUNT = 17,
};

// The component's text ("COMPONENT_LEFT" ... "COMPONENT_TILING_Y"); null for any other number.
const char* GetComponentText(int iComponent);

}  // namespace genericproperty

// One row of the table. The row owns its parameter choices: none (both null) for a property
// without parameter, else the first choice and an optional second.
class PropertySignature {
    SORVO_HEAP_ALLOCATED
public:
    PropertySignature() = default;
    PropertySignature(genericproperty::Type eId, const char* szIdText, const char* szDisplayName, bool bFlag,
                      const AnonymousType::ObjectTypeInfo* poValueType, const RefPtr<AnonymousType>& parameter0,
                      const RefPtr<AnonymousType>& parameter1);
    PropertySignature(const PropertySignature&) = delete;
    PropertySignature& operator=(const PropertySignature&) = delete;
    virtual ~PropertySignature() = default;

    genericproperty::Type GetId() const { return m_eId; }
    const char* GetIdText() const { return m_szIdText; }
    const char* GetDisplayName() const { return m_szDisplayName; }
    unsigned char GetIdTextLength() const { return m_ucIdTextLength; }
    bool GetFlag() const { return m_bFlag; }
    const AnonymousType::ObjectTypeInfo* GetValueType() const { return m_poValueType; }
    // Choice 0 or 1; null when the row has none there (and for any other index).
    const AnonymousType* GetParameter(unsigned int uiIndex) const {
        return uiIndex < 2 ? m_aoParameters[uiIndex].GetPtr() : nullptr;
    }

private:
    genericproperty::Type m_eId = genericproperty::NONE;
    const char* m_szIdText = "NONE";
    const char* m_szDisplayName = "";
    unsigned char m_ucIdTextLength = 4;
    bool m_bFlag = false;
    const AnonymousType::ObjectTypeInfo* m_poValueType = SpecificType<void>::GetTypeStatic();
    RefPtr<AnonymousType> m_aoParameters[2];
};

namespace genericproperty {

// Builds the table of 116 rows and their parameter values (a new table at every call, the old one
// destroyed). False, and no table, when the engine's memory refuses it.
bool Initialize();
// Destroys the table and its parameter values.
void UnInitialize();
bool IsInitialized();

// The row of the id; the row of NONE for an id of 116 or more, and for every id while no table
// exists.
const PropertySignature& GetProperty(unsigned int uiId);

// The parameter an address of the property uses: the given parameter, or, when it is void and the
// property takes a parameter, the property's default (its first choice that is not void). Void
// results are the shared VoidType; other results are new values. Null only when memory is refused.
//   PRESSED, void -> InputType 255;  PRESSED, InputType 2 -> InputType 2;  STRING, void -> void.
RefPtr<AnonymousType> FillDefaultParameter(unsigned int uiId, const AnonymousType& parameter);

// One component of a compound value: a new value (an int or a float), or null when the value's
// type has no such component. Points, colours, regions, rectangles and float vectors have
// components; every other type has none.
RefPtr<AnonymousType> GetComponent(const AnonymousType& whole, ComponentType eComponent);
// Writes one component of a compound value in place, taken from a value of the component's type
// (int or float); a value of another type, a component the whole value lacks, and the width or
// height of a point change nothing.
void SetComponent(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value);

}  // namespace genericproperty

}  // namespace sorvo
