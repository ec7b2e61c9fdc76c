/*
 * Builds the table that describes each generic property and reads or writes single components of
 * composite values such as points, colours and rectangles. The table starts as constant row data;
 * Initialize turns it into signatures that own their default parameters, and until then lookups
 * give a shared empty row. FillDefaultParameter uses those rows to replace a void parameter by the
 * property's default. Component access is separate from the table: the type of the value selects a
 * pair of get and set functions, which then switch on the component.
 */
#include "menu_engine/core/genericproperty.h"

#include <cstring>
#include <new>

#include "menu_engine/core/objecttypemapper.h"

namespace sorvo {

namespace {

// Names the default parameters of a row by a plain constant, so that the row data needs no
// allocated objects; MakeChoices creates the objects later.
enum ParameterChoice : unsigned char {
    NO_PARAMETER,
    VOID_OR_ID,
    DIRECTION_KEY,
    ANY_CONTROLLER,
    INVALID_INT,
    INVALID_OBJECT,
    FOCUSABLE_ENABLED,
    CHECKABLE_CHKENABLED,
};

// One constant row. Its position in kRows becomes the property's id in Initialize, so the order of
// the rows matters.
struct RowData {
    const char* szIdText;
    const char* szDisplayName;
    bool bFlag;
    const AnonymousType::ObjectTypeInfo* poValueType;
    ParameterChoice eParameter;
};

// The id is also turned into text, so the property's identifier and its IdText cannot differ. The
// value type is stored as the address of its type record, whatever state that record is in at that
// moment.
#define SORVO_GENERIC_PROPERTY_ROW_(id, name, flag, T, parameter) \
    {#id, name, flag != 0, &SpecificType<T>::ms_typeInfo, parameter},
const RowData kRows[genericproperty::COUNT] = {SORVO_GENERIC_PROPERTIES(SORVO_GENERIC_PROPERTY_ROW_)};
#undef SORVO_GENERIC_PROPERTY_ROW_

// Indexed by component number in GetComponentText, so the texts must stay in the order of the
// ComponentType values.
const char* const kComponentTexts[genericproperty::COMPONENT_COUNT] = {
    "COMPONENT_LEFT",     "COMPONENT_TOP",      "COMPONENT_RIGHT",    "COMPONENT_BOTTOM", "COMPONENT_WIDTH",
    "COMPONENT_HEIGHT",   "COMPONENT_RED",      "COMPONENT_GREEN",    "COMPONENT_BLUE",   "COMPONENT_ALPHA",
    "COMPONENT_COLOR",    "COMPONENT_X",        "COMPONENT_Y",        "COMPONENT_OFFSET_X", "COMPONENT_OFFSET_Y",
    "COMPONENT_TILING_X", "COMPONENT_TILING_Y",
};

// Null until Initialize has built every row, and null again after UnInitialize; IsInitialized
// tests just this.
PropertySignature* s_poTable = nullptr;
// Returned by GetProperty while there is no table, so that callers always get a valid reference.
const PropertySignature s_oNoneRow;

// The row's choices; false when memory is refused.
bool MakeChoices(ParameterChoice eChoice, RefPtr<AnonymousType>* poChoices) {
    // The caller passes two empty pointers. Choices are filled from index 0 without gaps, because
    // FillDefaultParameter stops at the first null one.
    switch (eChoice) {
        case NO_PARAMETER:
            // Both choices stay null, which here is success and not a lack of memory.
            return true;
        case VOID_OR_ID:
            // The only case with two choices: the void one marks the parameter as optional, the
            // other shows that an Id is the kind accepted.
            poChoices[0] = RefPtr<AnonymousType>(new SpecificType<void>());
            poChoices[1] = MakeValue(Id(0));
            return poChoices[0].IsValid() && poChoices[1].IsValid();
        case DIRECTION_KEY:
            poChoices[0] = MakeValue(ControllerDirectionKey(InputType(InputType::ANY), Direction::NONE));
            break;
        case ANY_CONTROLLER:
            poChoices[0] = MakeValue(InputType(InputType::ANY));
            break;
        case INVALID_INT:
            poChoices[0] = MakeValue(Trait<int>::InvalidValue);
            break;
        case INVALID_OBJECT:
            poChoices[0] = MakeValue(Trait<EngineObject*>::InvalidValue);
            break;
        case FOCUSABLE_ENABLED:
            poChoices[0] = MakeValue(focusableState::ENABLED);
            break;
        case CHECKABLE_CHKENABLED:
            poChoices[0] = MakeValue(checkableState::CHKENABLED);
            break;
    }
    // The cases that break out of the switch make one choice, so testing the first is enough.
    return poChoices[0].IsValid();
}

// Takes the number of rows constructed, which may be less than the table's size. The rows were
// made by placement new in raw memory, so their destructors have to be called by hand, last row
// first, before the memory is freed.
void DestroyTable(PropertySignature* poTable, unsigned int uiBuilt) {
    while (uiBuilt) poTable[--uiBuilt].~PropertySignature();
    Free(poTable);
}

// Asks the type system instead of comparing with the address of VoidType, so a separately made
// void, such as the one from MakeChoices, counts too.
bool IsVoid(const AnonymousType& value) { return value.Cast(SpecificType<void>::GetTypeStatic()) != nullptr; }

// A copy of the parameter; a void one is the shared VoidType (voids hold nothing).
RefPtr<AnonymousType> Keep(const AnonymousType& parameter) {
    return IsVoid(parameter) ? RefPtr<AnonymousType>(&VoidType) : parameter.Duplicate();
}

// Components. The value written into a component must be of the component's type.
const int* IntOf(const AnonymousType& value) {
    // Nothing is converted: a value of another type gives null, and the setters then leave their
    // target alone. The pointer leads into the value and is good only as long as the value lives.
    const SpecificType<int>* poInt = cast<SpecificType<int>>(&value);
    return poInt ? &poInt->GetValue() : nullptr;
}
// Like IntOf, without conversion: an int 2 offered to a float component gives null and is not
// written as 2.0.
const float* FloatOf(const AnonymousType& value) {
    const SpecificType<float>* poFloat = cast<SpecificType<float>>(&value);
    return poFloat ? &poFloat->GetValue() : nullptr;
}

using genericproperty::ComponentType;

// The functions for one composite type. Both cast the whole without a check, so they may be called
// only for a value whose type selected this handler in Handlers().
struct ComponentHandler {
    RefPtr<AnonymousType> (*pfGet)(const AnonymousType& whole, ComponentType eComponent);
    void (*pfSet)(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value);
};

// The held T of a value the mapper chose by its type.
template <class T>
const T& Held(const AnonymousType& whole) {
    // The cast is unchecked; with a value of another type the behaviour is undefined.
    return static_cast<const SpecificType<T>&>(whole).GetValue();
}
template <class T>
T& Held(AnonymousType& whole) {
    // Gives a reference into the value itself, so the setters change the caller's object in place.
    return static_cast<SpecificType<T>&>(whole).GetValue();
}

// Points: X and WIDTH read x, Y and HEIGHT read y; only X and Y write.
RefPtr<AnonymousType> GetPoint(const AnonymousType& whole, ComponentType eComponent) {
    const Vector2D<short>& point = Held<Vector2D<short>>(whole);
    switch (eComponent) {
        case genericproperty::COMPONENT_X:
        case genericproperty::COMPONENT_WIDTH:
            // The short is widened to int because integer components are exchanged as int, the
            // type IntOf accepts when the value is written back.
            return MakeValue<int>(point.x);
        case genericproperty::COMPONENT_Y:
        case genericproperty::COMPONENT_HEIGHT:
            return MakeValue<int>(point.y);
        default:
            return RefPtr<AnonymousType>();
    }
}
void SetPoint(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    const int* piValue = IntOf(value);
    if (!piValue) return;
    Vector2D<short>& point = Held<Vector2D<short>>(whole);
    // The int is narrowed to short, so the coordinate has to lie between -32768 and 32767 to be
    // kept exactly.
    if (eComponent == genericproperty::COMPONENT_X) point.x = static_cast<short>(*piValue);
    if (eComponent == genericproperty::COMPONENT_Y) point.y = static_cast<short>(*piValue);
}

// Colours: one byte each, or COLOR, the packed value without its alpha byte.
constexpr unsigned int RGB_MASK = 0x00FFFFFFu;

RefPtr<AnonymousType> GetColor(const AnonymousType& whole, ComponentType eComponent) {
    const ScreenColor& color = Held<ScreenColor>(whole);
    switch (eComponent) {
        case genericproperty::COMPONENT_RED:
            return MakeValue<int>(color.GetRed());
        case genericproperty::COMPONENT_GREEN:
            return MakeValue<int>(color.GetGreen());
        case genericproperty::COMPONENT_BLUE:
            return MakeValue<int>(color.GetBlue());
        case genericproperty::COMPONENT_ALPHA:
            return MakeValue<int>(color.GetAlpha());
        case genericproperty::COMPONENT_COLOR:
            // Masking leaves a number that is never negative: 0xFF102030 is read as 0x102030.
            return MakeValue<int>(static_cast<int>(color.GetValue() & RGB_MASK));
        default:
            return RefPtr<AnonymousType>();
    }
}
void SetColor(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    const int* piValue = IntOf(value);
    if (!piValue) return;
    ScreenColor& color = Held<ScreenColor>(whole);
    // Only the low 8 bits count for a single channel: 300 is stored as 44. COLOR below uses the
    // full int instead.
    const unsigned char ucByte = static_cast<unsigned char>(*piValue);
    switch (eComponent) {
        case genericproperty::COMPONENT_RED:
            color.SetRed(ucByte);
            break;
        case genericproperty::COMPONENT_GREEN:
            color.SetGreen(ucByte);
            break;
        case genericproperty::COMPONENT_BLUE:
            color.SetBlue(ucByte);
            break;
        case genericproperty::COMPONENT_ALPHA:
            color.SetAlpha(ucByte);
            break;
        case genericproperty::COMPONENT_COLOR:
            // The alpha bits come from the old colour and the rest from the value: writing
            // 0x445566 to 0x80112233 gives 0x80445566. Alpha bits in the written value are
            // dropped.
            color = ScreenColor((color.GetValue() & ~RGB_MASK) | (static_cast<unsigned int>(*piValue) & RGB_MASK));
            break;
        default:
            break;
    }
}

// Regions: offset x and y (also X and Y), tiling x and y.
float* RegionField(Region& region, ComponentType eComponent) {
    // The one mapping from component to field, shared by reading and writing, so the two cannot
    // disagree. A component that a region does not have gives null.
    switch (eComponent) {
        case genericproperty::COMPONENT_X:
        case genericproperty::COMPONENT_OFFSET_X:
            return &region.fOffsetX;
        case genericproperty::COMPONENT_Y:
        case genericproperty::COMPONENT_OFFSET_Y:
            return &region.fOffsetY;
        case genericproperty::COMPONENT_TILING_X:
            return &region.fTilingX;
        case genericproperty::COMPONENT_TILING_Y:
            return &region.fTilingY;
        default:
            return nullptr;
    }
}
RefPtr<AnonymousType> GetRegion(const AnonymousType& whole, ComponentType eComponent) {
    // A copy, because RegionField takes a region it may change while the whole is const here. The
    // pointer leads into this copy, so the float is read out before returning.
    Region region = Held<Region>(whole);
    const float* pfField = RegionField(region, eComponent);
    return pfField ? MakeValue(*pfField) : RefPtr<AnonymousType>();
}
void SetRegion(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    const float* pfValue = FloatOf(value);
    float* pfField = RegionField(Held<Region>(whole), eComponent);
    // Writes only when the value is a float and the region has the component; otherwise the region
    // stays as it was.
    if (pfValue && pfField) *pfField = *pfValue;
}

// Rectangles: the edges (X and Y read left and top), the width and the height.
RefPtr<AnonymousType> GetRect(const AnonymousType& whole, ComponentType eComponent) {
    const Rect2D<short>& rect = Held<Rect2D<short>>(whole);
    switch (eComponent) {
        // LEFT and X read the same edge, as do TOP and Y; they differ only when written, in
        // SetRect.
        case genericproperty::COMPONENT_LEFT:
        case genericproperty::COMPONENT_X:
            return MakeValue<int>(rect.left);
        case genericproperty::COMPONENT_TOP:
        case genericproperty::COMPONENT_Y:
            return MakeValue<int>(rect.top);
        case genericproperty::COMPONENT_RIGHT:
            return MakeValue<int>(rect.right);
        case genericproperty::COMPONENT_BOTTOM:
            return MakeValue<int>(rect.bottom);
        case genericproperty::COMPONENT_WIDTH:
            return MakeValue<int>(rect.GetWidth());
        case genericproperty::COMPONENT_HEIGHT:
            return MakeValue<int>(rect.GetHeight());
        default:
            return RefPtr<AnonymousType>();
    }
}
// LEFT and TOP move one edge; X and Y move the rectangle, keeping its size; WIDTH and HEIGHT move
// the right and bottom edges.
void SetRect(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    const int* piValue = IntOf(value);
    if (!piValue) return;
    Rect2D<short>& rect = Held<Rect2D<short>>(whole);
    const short sValue = static_cast<short>(*piValue);
    switch (eComponent) {
        case genericproperty::COMPONENT_LEFT:
            // The right edge stays, so the width changes: with edges 10 and 30, LEFT = 20 leaves a
            // width of 10.
            rect.left = sValue;
            break;
        case genericproperty::COMPONENT_TOP:
            rect.top = sValue;
            break;
        case genericproperty::COMPONENT_X:
            // The right edge is computed first, while the left one still gives the old width. With
            // edges 10 and 30, X = 50 sets right to 70 and then left to 50; in the reverse order
            // the width would already be lost.
            rect.right = static_cast<short>(sValue + rect.GetWidth());
            rect.left = sValue;
            break;
        case genericproperty::COMPONENT_Y:
            // Same order as for X: the height must be taken before the top edge moves.
            rect.bottom = static_cast<short>(sValue + rect.GetHeight());
            rect.top = sValue;
            break;
        case genericproperty::COMPONENT_RIGHT:
            rect.right = sValue;
            break;
        case genericproperty::COMPONENT_BOTTOM:
            rect.bottom = sValue;
            break;
        case genericproperty::COMPONENT_WIDTH:
            // The left edge is the fixed point: with left at 10, a width of 40 puts the right edge
            // at 50.
            rect.right = static_cast<short>(rect.left + sValue);
            break;
        case genericproperty::COMPONENT_HEIGHT:
            rect.bottom = static_cast<short>(rect.top + sValue);
            break;
        default:
            break;
    }
}

// Float vectors: X and Y.
float* VectorField(Vector2D<float>& vector, ComponentType eComponent) {
    // Serves both GetVector and SetVector; null for components other than X and Y.
    if (eComponent == genericproperty::COMPONENT_X) return &vector.x;
    if (eComponent == genericproperty::COMPONENT_Y) return &vector.y;
    return nullptr;
}
RefPtr<AnonymousType> GetVector(const AnonymousType& whole, ComponentType eComponent) {
    // Copied for the same reason as in GetRegion: VectorField needs a vector that is not const.
    Vector2D<float> vector = Held<Vector2D<float>>(whole);
    const float* pfField = VectorField(vector, eComponent);
    return pfField ? MakeValue(*pfField) : RefPtr<AnonymousType>();
}
void SetVector(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    const float* pfValue = FloatOf(value);
    float* pfField = VectorField(Held<Vector2D<float>>(whole), eComponent);
    if (pfValue && pfField) *pfField = *pfValue;
}

// The mapper stores the addresses of these handlers, so they have static storage and outlive each
// lookup.
const ComponentHandler kPointHandler = {GetPoint, SetPoint};
const ComponentHandler kColorHandler = {GetColor, SetColor};
const ComponentHandler kRegionHandler = {GetRegion, SetRegion};
const ComponentHandler kRectHandler = {GetRect, SetRect};
const ComponentHandler kVectorHandler = {GetVector, SetVector};

// Finds a handler by the type of a value; the null given as default in Handlers() marks types
// without components.
typedef ObjectTypeMapper<AnonymousType, const ComponentHandler*> HandlerMapper;

// Built on first use, once the registry has given every type its index.
const HandlerMapper& Handlers() {
    static const HandlerMapper* s_poHandlers = [] {
        // The mapper depends on the type indices, so the registry is resolved here if nobody has
        // done it yet.
        if (!objecttypemanager::GetRegistry().IsResolved()) objecttypemanager::Initialize();
        const HandlerMapper::Entry entries[] = {
            {SpecificType<Vector2D<short>>::Type, &kPointHandler}, {SpecificType<ScreenColor>::Type, &kColorHandler},
            {SpecificType<Region>::Type, &kRegionHandler},         {SpecificType<Rect2D<short>>::Type, &kRectHandler},
            {SpecificType<Vector2D<float>>::Type, &kVectorHandler},
        };
        // Static, because the pointer returned by the lambda is kept for all later calls; the
        // entries array is needed only during construction.
        static const HandlerMapper s_oHandlers(entries, sizeof entries / sizeof entries[0], nullptr);
        return &s_oHandlers;
    }();
    return *s_poHandlers;
}

}  // namespace

// The id text must not be null, as its length is taken here, and that length is kept in 8 bits, so
// it may have at most 255 characters. The parameters are shared with the caller, not duplicated.
PropertySignature::PropertySignature(genericproperty::Type eId, const char* szIdText, const char* szDisplayName,
                                     bool bFlag, const AnonymousType::ObjectTypeInfo* poValueType,
                                     const RefPtr<AnonymousType>& parameter0, const RefPtr<AnonymousType>& parameter1)
    : m_eId(eId),
      m_szIdText(szIdText),
      m_szDisplayName(szDisplayName),
      m_ucIdTextLength(static_cast<unsigned char>(std::strlen(szIdText))),
      m_bFlag(bFlag),
      m_poValueType(poValueType),
      m_aoParameters{parameter0, parameter1} {}

namespace genericproperty {

const char* GetComponentText(int iComponent) {
    // A number outside the range gives null instead of a text.
    return iComponent >= 0 && iComponent < COMPONENT_COUNT ? kComponentTexts[iComponent] : nullptr;
}

bool Initialize() {
    // A repeated call drops the old table first, which ends the life of every row reference handed
    // out before.
    UnInitialize();
    PropertySignature* poTable = static_cast<PropertySignature*>(Malloc(sizeof(PropertySignature) * COUNT));
    if (!poTable) return false;
    for (unsigned int uiId = 0; uiId < COUNT; ++uiId) {
        const RowData& row = kRows[uiId];
        // New for each row, so choices never carry over from the row before.
        RefPtr<AnonymousType> aoChoices[2];
        const bool bMade = MakeChoices(row.eParameter, aoChoices);
        ::new (&poTable[uiId]) PropertySignature(static_cast<Type>(uiId), row.szIdText, row.szDisplayName, row.bFlag,
                                               row.poValueType, aoChoices[0], aoChoices[1]);
        if (!bMade) {
            // The current row has been constructed even though its choices failed, hence the + 1:
            // a failure at row 5 destroys rows 0 to 5.
            DestroyTable(poTable, uiId + 1);
            return false;
        }
    }
    // Published only when complete; after a failure the table stays null and GetProperty gives the
    // empty row.
    s_poTable = poTable;
    return true;
}

void UnInitialize() {
    if (!s_poTable) return;
    DestroyTable(s_poTable, COUNT);
    s_poTable = nullptr;
}

bool IsInitialized() { return s_poTable != nullptr; }

const PropertySignature& GetProperty(unsigned int uiId) {
    // ToTableId turns the given id into a row index. The reference holds until the table is
    // destroyed or built again.
    return s_poTable ? s_poTable[ToTableId(uiId)] : s_oNoneRow;
}

RefPtr<AnonymousType> FillDefaultParameter(unsigned int uiId, const AnonymousType& parameter) {
    const PropertySignature& row = GetProperty(uiId);
    // Nothing to fill in when the property is unknown, has no choices, or the caller did give a
    // parameter; that parameter is kept without checking its type against the choices.
    if (row.GetId() == NONE || !row.GetParameter(0) || !IsVoid(parameter)) return Keep(parameter);
    // A property that accepts no parameter among its choices keeps the void one.
    for (unsigned int i = 0; i < 2 && row.GetParameter(i); ++i)
        if (IsVoid(*row.GetParameter(i))) return Keep(parameter);
    // Reached only when no choice is void, so the first one is the default. It is duplicated so
    // that the caller cannot alter the table's own object.
    for (unsigned int i = 0; i < 2 && row.GetParameter(i); ++i)
        if (!IsVoid(*row.GetParameter(i))) return row.GetParameter(i)->Duplicate();
    return Keep(parameter);
}

RefPtr<AnonymousType> GetComponent(const AnonymousType& whole, ComponentType eComponent) {
    // The lookup goes by the type of the value. Null comes back both for a type without components
    // and for a component the type lacks.
    const ComponentHandler* poHandler = Handlers()[&whole];
    return poHandler ? poHandler->pfGet(whole, eComponent) : RefPtr<AnonymousType>();
}

void SetComponent(AnonymousType& whole, ComponentType eComponent, const AnonymousType& value) {
    // Changes the whole in place and reports nothing: an unknown type, a component that cannot be
    // written or a value of the wrong type leaves it unchanged.
    if (const ComponentHandler* poHandler = Handlers()[&whole]) poHandler->pfSet(whole, eComponent, value);
}

}  // namespace genericproperty

}  // namespace sorvo
