// Type traits of the engine's value types: Trait<T>::InvalidValue, the value a new property value
// of type T starts with and the value a typed read gives when the value at hand holds no T. An
// enumeration's invalid value is its count. Enumerated types also give their entries by index
// (GetEnumeratedValue, ENUMERATED_COUNT entries); for the others ENUMERATED_COUNT is 0.
//
// The float invalid value is the NaN whose bits are invalidFloatInt (0x7FA00000, quiet bit clear),
// so no float ever compares equal to it: tests compare bit patterns. The engine must never be
// built with fast-math options, which would let the compiler assume that no NaN exists.
//
// Also here: the engine's shared byte buffers. DataPtr<unsigned char> holds one reference to a
// buffer whose count the PointerManager singleton keeps; the last release frees the buffer.
#pragma once
#include <climits>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/document/inputtype.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/controllerdirectionkey.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class EngineObject;

constexpr unsigned int invalidFloatInt = 0x7FA00000u;
constexpr unsigned int infinitePosFloatInt = 0x7F800000u;
constexpr unsigned int infiniteNegFloatInt = 0xFF800000u;

// The table of shared byte buffers: address -> count of references. Made at engine start.
class PointerManager : public Singleton<PointerManager> {
    SORVO_HEAP_ALLOCATED
public:
    // One more reference; a buffer without an entry gets one with the count 1. Null is ignored.
    void IncreaseReference(void* pvBuffer);
    // One reference less; the last one removes the entry and frees the buffer (sorvo::Free). A
    // buffer without an entry is not the manager's: it is ignored.
    void DecreaseReference(void* pvBuffer);
    // The buffer's count, 0 without an entry.
    unsigned int GetReferenceCount(const void* pvBuffer) const;

private:
    Map<void*, unsigned int> m_oReferences;
};

// Where the references of a managed pointer are counted.
template <class T>
struct DataPtrManager;

// Byte buffers: in the pointer manager (nothing is counted while the engine has none).
template <>
struct DataPtrManager<unsigned char> {
    static void IncreaseReference(unsigned char* pucBuffer);
    static void DecreaseReference(unsigned char* pucBuffer);
};

// Texture uses, counted by the material manager (nothing is counted while the engine has none;
// an object that is no texture, or a texture the manager does not hold, is ignored).
template <>
struct DataPtrManager<EngineObject> {
    static void IncreaseReference(EngineObject* poObject);
    static void DecreaseReference(EngineObject* poObject);
};

// One counted reference to T (or none).
template <class T>
class DataPtr {
public:
    constexpr DataPtr() = default;
    explicit DataPtr(T* p) : m_p(p) {
        if (m_p) DataPtrManager<T>::IncreaseReference(m_p);
    }
    DataPtr(const DataPtr& o) : DataPtr(o.m_p) {}
    DataPtr& operator=(const DataPtr& o) {
        DataPtr(o).Swap(*this);
        return *this;
    }
    ~DataPtr() {
        if (m_p) DataPtrManager<T>::DecreaseReference(m_p);
    }

    T* Get() const { return m_p; }
    bool IsNull() const { return m_p == nullptr; }
    void Swap(DataPtr& o) {
        T* p = m_p;
        m_p = o.m_p;
        o.m_p = p;
    }
    bool operator==(const DataPtr& o) const { return m_p == o.m_p; }
    bool operator!=(const DataPtr& o) const { return m_p != o.m_p; }

private:
    T* m_p = nullptr;
};

struct NotEnumerated {
    static constexpr int ENUMERATED_COUNT = 0;
};

// An enumeration whose entries are its values 0 to count - 1, the count being its invalid value.
template <class T, T Count>
struct EnumerationTrait {
    static constexpr int ENUMERATED_COUNT = static_cast<int>(Count);
    static constexpr T InvalidValue = Count;
    static constexpr T GetEnumeratedValue(int iIndex) { return static_cast<T>(iIndex); }
};

// Only the engine's value types have a trait.
template <class T>
struct Trait;

template <>
struct Trait<bool> : NotEnumerated {
    static constexpr bool InvalidValue = false;
};
template <>
struct Trait<short> : NotEnumerated {
    static constexpr short InvalidValue = SHRT_MIN;
};
template <>
struct Trait<unsigned short> : NotEnumerated {
    static constexpr unsigned short InvalidValue = USHRT_MAX;
};
template <>
struct Trait<int> : NotEnumerated {
    static constexpr int InvalidValue = INT_MIN;
};
template <>
struct Trait<float> : NotEnumerated {
    static constexpr float InvalidValue = __builtin_bit_cast(float, invalidFloatInt);
    static constexpr float MaxValue = __builtin_bit_cast(float, infinitePosFloatInt);
    static constexpr float MinValue = __builtin_bit_cast(float, infiniteNegFloatInt);
};
template <>
struct Trait<Id> : NotEnumerated {
    static constexpr Id InvalidValue = Id(0xFFFFFFFFu);
};
template <>
struct Trait<BasicString<char>> : NotEnumerated {
    inline static const BasicString<char> InvalidValue;
};
template <>
struct Trait<BasicString<unsigned short>> : NotEnumerated {
    inline static const BasicString<unsigned short> InvalidValue;
};
template <>
struct Trait<Rect2D<short>> : NotEnumerated {
    static constexpr Rect2D<short> InvalidValue = Rect2D<short>(SHRT_MIN, SHRT_MIN, SHRT_MIN, SHRT_MIN);
};
template <>
struct Trait<Vector2D<short>> : NotEnumerated {
    static constexpr Vector2D<short> InvalidValue = Vector2D<short>(SHRT_MIN, SHRT_MIN);
};
template <>
struct Trait<Vector2D<int>> : NotEnumerated {
    static constexpr Vector2D<int> InvalidValue = Vector2D<int>(INT_MIN, INT_MIN);
};
template <>
struct Trait<Vector2D<float>> : NotEnumerated {
    static constexpr Vector2D<float> InvalidValue = Vector2D<float>(0.0f, 0.0f);
};
template <>
struct Trait<Region> : NotEnumerated {
    static constexpr Region InvalidValue = Region(0.0f, 0.0f, 0.0f, 0.0f);
};
template <>
struct Trait<ScreenColor> : NotEnumerated {
    static constexpr ScreenColor InvalidValue = ScreenColor(0xFFFFFFFFu);
};
template <>
struct Trait<StringResourceExternalId> : NotEnumerated {
    static constexpr StringResourceExternalId InvalidValue = StringResourceExternalId();
};
template <>
struct Trait<ControllerDirectionKey> : NotEnumerated {
    static constexpr ControllerDirectionKey InvalidValue = ControllerDirectionKey(InputType(InputType::ANY), Direction::NONE);
};
// The invalid pointer is all ones (0xFFFFFFFF on 32-bit machines).
template <>
struct Trait<EngineObject*> : NotEnumerated {
    static EngineObject* const InvalidValue;
};
template <>
struct Trait<DataPtr<unsigned char>> : NotEnumerated {
    inline static const DataPtr<unsigned char> InvalidValue;
};
template <>
struct Trait<DataPtr<EngineObject>> : NotEnumerated {
    inline static const DataPtr<EngineObject> InvalidValue;
};

// Entry 0 is any controller (255), entry n the controller n - 1; none (8) is the invalid value.
template <>
struct Trait<InputType> {
    static constexpr int ENUMERATED_COUNT = 9;
    static constexpr InputType InvalidValue = InputType(InputType::NONE);
    static constexpr InputType GetEnumeratedValue(int iIndex) {
        return InputType(iIndex == 0 ? static_cast<unsigned int>(InputType::ANY) : static_cast<unsigned int>(iIndex - 1));
    }
};

// Entries 0 to 3: the no-time-change, tick, synchronised and event-triggered strategies; any
// other index none.
template <>
struct Trait<const TimingStrategy::ObjectTypeInfo*> {
    static constexpr int ENUMERATED_COUNT = 4;
    static constexpr const TimingStrategy::ObjectTypeInfo* InvalidValue = nullptr;
    static const TimingStrategy::ObjectTypeInfo* GetEnumeratedValue(int iIndex);
};

template <>
struct Trait<BlendingMode> : EnumerationTrait<BlendingMode, BLENDING_COUNT> {};
template <>
struct Trait<AddressingMode> : EnumerationTrait<AddressingMode, ADDRESSING_COUNT> {};
template <>
struct Trait<MaskMode> : EnumerationTrait<MaskMode, MASKMODE_COUNT> {};
template <>
struct Trait<Interpolation::TType> : EnumerationTrait<Interpolation::TType, Interpolation::COUNT> {};
template <>
struct Trait<StretchMode::Type> : EnumerationTrait<StretchMode::Type, StretchMode::COUNT> {};
template <>
struct Trait<HeaderFooterPosition::Type> : EnumerationTrait<HeaderFooterPosition::Type, HeaderFooterPosition::COUNT> {};
template <>
struct Trait<Orientation::Type> : EnumerationTrait<Orientation::Type, Orientation::COUNT> {};
template <>
struct Trait<Order::Type> : EnumerationTrait<Order::Type, Order::COUNT> {};
template <>
struct Trait<text::AlignmentX> : EnumerationTrait<text::AlignmentX, text::AlignmentX::COUNT> {};
template <>
struct Trait<text::AlignmentY> : EnumerationTrait<text::AlignmentY, text::AlignmentY::COUNT> {};
template <>
struct Trait<focusableState::Index> : EnumerationTrait<focusableState::Index, focusableState::COUNT> {};
template <>
struct Trait<checkableState::Index> : EnumerationTrait<checkableState::Index, checkableState::COUNT> {};

}  // namespace sorvo
