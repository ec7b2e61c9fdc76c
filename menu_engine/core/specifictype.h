// SpecificType<T>: the value that holds exactly one T, for the engine's 31 value types and void.
// Each type has its own type record (a template record: it is in the registry but not in the
// name map) and its own recurrent pool, through which its values are allocated while the engine
// runs. SORVO_VALUE_TYPES lists the types (void apart) in their registry order.
//
// What a value does per T:
//   ==, IsEqual  compare held values (pointers as pointers, strings by content, vectors and
//                rectangles component by component, keys by key); a float equals no NaN;
//   +=           int, short, unsigned short (+ short) and float add their number; the strings
//                append a string of their width; Vector2D<short> adds a Vector2D<short>;
//                Vector2D<int> adds an int and Vector2D<float> a float to both components;
//                Rect2D<short> moves by a Vector2D<short>; Region adds a Vector2D<float> (x to
//                the offset and tiling x, y to the offset and tiling y). Every other type, and a
//                right-hand value of another type, changes nothing. Integers wrap.
// SpecificType<void> holds nothing: it equals every void value, IsEqual is always false and its
// data pointer is null. VoidType is the one void value that stands for "no value"; it is never
// destroyed.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/trait.h"

// X(T) for each value type but void, in registry order, named as seen from namespace sorvo.
#define SORVO_VALUE_TYPES(X)                                                                     \
    X(bool)                                                                                      \
    X(int) X(short) X(unsigned short) X(float) X(Id) X(BasicString<char>)                        \
    X(BasicString<unsigned short>) X(ScreenColor) X(Vector2D<short>) X(Vector2D<int>)            \
    X(Vector2D<float>) X(Rect2D<short>) X(Region) X(EngineObject*) X(DataPtr<EngineObject>)      \
    X(ControllerDirectionKey) X(InputType) X(const TimingStrategy::ObjectTypeInfo*)              \
    X(Interpolation::TType) X(BlendingMode) X(AddressingMode) X(MaskMode) X(StretchMode::Type)   \
    X(HeaderFooterPosition::Type) X(Orientation::Type) X(Order::Type) X(text::AlignmentX)        \
    X(text::AlignmentY) X(focusableState::Index) X(checkableState::Index)

// In the body of a value class, after its ObjectTypeInfo: the record, GetType, GetDataType and
// the casts, which answer the value for its own record and for AnonymousType's.
#define SORVO_VALUE_CLASS_(Class)                                                                  \
    static ObjectTypeInfo ms_typeInfo;                                                             \
    static const ObjectTypeInfo* const Type;                                                       \
    static ::sorvo::ObjectTypeTag ms_parents[1];                                                   \
    static const ::sorvo::BaseObject::ObjectTypeInfo* ms_siblings[1];                              \
    static const ObjectTypeInfo* GetTypeStatic() { return &ms_typeInfo; }                          \
    const ObjectTypeInfo* GetType() const override { return Type; }                                \
    const ObjectTypeInfo* GetDataType() const override { return Type; }                            \
    Class* Cast(const ::sorvo::BaseObject::ObjectTypeInfo* poType) override {                      \
        return poType == Type || AnonymousType::Cast(poType) ? this : nullptr;                     \
    }                                                                                              \
    const Class* Cast(const ::sorvo::BaseObject::ObjectTypeInfo* poType) const override {          \
        return poType == Type || AnonymousType::Cast(poType) ? this : nullptr;                     \
    }

namespace sorvo {

template <class T>
class SpecificType : public AnonymousType {
    SORVO_POOLED(SpecificType)
public:
    class ObjectTypeInfo : public AnonymousType::ObjectTypeInfo {
    public:
        constexpr ObjectTypeInfo() = default;
        const ObjectTypeData& GetData() const override { return m_data; }
        ObjectTypeData& GetMutableData() const override { return m_data; }
        RefPtr<AnonymousType> CreateObject() const override;
        bool IsEnumeratedType() const override { return Trait<T>::ENUMERATED_COUNT > 0; }
        Vector<RefPtr<AnonymousType>> GetEnumeratedTypeEntries() const override;

        static ObjectTypeData m_data;
    };
    SORVO_VALUE_CLASS_(SpecificType)

    explicit SpecificType(const T& value) : m_value(value) {}

    bool operator==(const AnonymousType& roOther) const override;
    RefPtr<AnonymousType> Duplicate() const override;
    AnonymousType& operator+=(const AnonymousType& roOther) override;
    const void* GetDataPointer() const override { return &m_value; }
    void SetDataPointer(const void* pvData) override {
        if (pvData) m_value = *static_cast<const T*>(pvData);
    }
    bool IsEqual(const void* pvData) const override;

    const T& GetValue() const { return m_value; }
    T& GetValue() { return m_value; }

private:
    T m_value;
};

template <>
class SpecificType<void> : public AnonymousType {
    SORVO_POOLED(SpecificType)
public:
    class ObjectTypeInfo : public AnonymousType::ObjectTypeInfo {
    public:
        constexpr ObjectTypeInfo() = default;
        const ObjectTypeData& GetData() const override { return m_data; }
        ObjectTypeData& GetMutableData() const override { return m_data; }
        RefPtr<AnonymousType> CreateObject() const override;

        static ObjectTypeData m_data;
    };
    SORVO_VALUE_CLASS_(SpecificType)

    // The tag of a value that keeps a reference of its own and so is never destroyed.
    struct Permanent {};

    constexpr SpecificType() = default;
    constexpr explicit SpecificType(Permanent) : AnonymousType(1) {}

    bool operator==(const AnonymousType& roOther) const override { return roOther.Cast(Type) != nullptr; }
    RefPtr<AnonymousType> Duplicate() const override;
    const void* GetDataPointer() const override { return nullptr; }
    void SetDataPointer(const void*) override {}
    bool IsEqual(const void*) const override { return false; }
};

// The value that stands for no value (parameters that a property does not take).
extern SpecificType<void> VoidType;

#define SORVO_DECLARE_VALUE_TYPE_(T) extern template class SpecificType<T>;
SORVO_VALUE_TYPES(SORVO_DECLARE_VALUE_TYPE_)
#undef SORVO_DECLARE_VALUE_TYPE_

// A new value holding the T, counted (null when memory is refused).
template <class T>
RefPtr<AnonymousType> MakeValue(const T& value) {
    return RefPtr<AnonymousType>(new SpecificType<T>(value));
}

template <class T>
T AnonymousType::GetData() const {
    const SpecificType<T>* poValue = cast<SpecificType<T>>(this);
    return poValue ? poValue->GetValue() : Trait<T>::InvalidValue;
}

template <class T>
const T& AnonymousType::GetDataObject() const {
    const SpecificType<T>* poValue = cast<SpecificType<T>>(this);
    return poValue ? poValue->GetValue() : Trait<T>::InvalidValue;
}

template <class T>
void AnonymousType::SetData(const T& value) {
    if (SpecificType<T>* poValue = cast<SpecificType<T>>(this)) poValue->GetValue() = value;
}

}  // namespace sorvo
