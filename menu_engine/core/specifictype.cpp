/*
 * Gives every typed value its shared behaviour and instantiates the template once per listed type,
 * so other units link to these instantiations. An operator+= call resolves on the static type of
 * the held value to one Add overload, which then checks the type of the right-hand value at run
 * time through RightHand. Creating, duplicating and listing values all produce fresh counted
 * objects and leave the source untouched. Each type's static record, parent and sibling arrays and
 * pool are defined here as a set.
 */
#include "menu_engine/core/specifictype.h"

namespace sorvo {

namespace {

// The right-hand value of +=, when it holds an R.
template <class R>
const R* RightHand(const AnonymousType& roOther) {
    const SpecificType<R>* poOther = cast<SpecificType<R>>(&roOther);
    return poOther ? &poOther->GetValue() : nullptr;
}

// Sums that wrap instead of overflowing.
template <class N>
N Wrap(N a, long long b) {
    // Unsigned 64-bit addition wraps by definition, where a signed int sum could overflow, and the
    // narrowing cast keeps the low bits: short 32767 + 1 becomes 32768 and then -32768.
    return static_cast<N>(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b));
}

// Chosen for value types without an overload below, since a non-template match wins when both fit;
// without it operator+= would not compile for bool or Id.
template <class T>
void Add(T&, const AnonymousType&) {}

void Add(int& i, const AnonymousType& o) {
    if (const int* p = RightHand<int>(o)) i = Wrap(i, *p);
}
void Add(short& s, const AnonymousType& o) {
    if (const short* p = RightHand<short>(o)) s = Wrap(s, *p);
}
// The operand is a signed short, so the value can go down as well: 5 + -1 gives 4 and 0 + -1 gives
// 65535.
void Add(unsigned short& us, const AnonymousType& o) {
    if (const short* p = RightHand<short>(o)) us = Wrap(us, *p);
}
void Add(float& f, const AnonymousType& o) {
    if (const float* p = RightHand<float>(o)) f += *p;
}
void Add(BasicString<char>& s, const AnonymousType& o) {
    if (const BasicString<char>* p = RightHand<BasicString<char>>(o)) s += *p;
}
void Add(BasicString<unsigned short>& s, const AnonymousType& o) {
    if (const BasicString<unsigned short>* p = RightHand<BasicString<unsigned short>>(o)) s += *p;
}
void Add(Vector2D<short>& v, const AnonymousType& o) {
    if (const Vector2D<short>* p = RightHand<Vector2D<short>>(o)) v = Vector2D<short>(Wrap(v.x, p->x), Wrap(v.y, p->y));
}
void Add(Vector2D<int>& v, const AnonymousType& o) {
    if (const int* p = RightHand<int>(o)) v = Vector2D<int>(Wrap(v.x, *p), Wrap(v.y, *p));
}
void Add(Vector2D<float>& v, const AnonymousType& o) {
    if (const float* p = RightHand<float>(o)) v = Vector2D<float>(v.x + *p, v.y + *p);
}
void Add(Rect2D<short>& r, const AnonymousType& o) {
    if (const Vector2D<short>* p = RightHand<Vector2D<short>>(o))
        r = Rect2D<short>(Wrap(r.left, p->x), Wrap(r.right, p->x), Wrap(r.top, p->y), Wrap(r.bottom, p->y));
}
void Add(Region& r, const AnonymousType& o) {
    if (const Vector2D<float>* p = RightHand<Vector2D<float>>(o)) {
        r.fOffsetX += p->x;
        r.fTilingX += p->x;
        r.fOffsetY += p->y;
        r.fTilingY += p->y;
    }
}

// The name of each value type's record.
template <class T>
struct ValueTypeName;
// #T turns the type as spelled in the list into text, giving for example
// "SpecificType<Vector2D<short>>", so respelling an entry renames its record.
#define SORVO_VALUE_TYPE_NAME_(T)                                  \
    template <>                                                    \
    struct ValueTypeName<T> {                                      \
        static constexpr const char* NAME = "SpecificType<" #T ">"; \
    };
SORVO_VALUE_TYPES(SORVO_VALUE_TYPE_NAME_)
#undef SORVO_VALUE_TYPE_NAME_

}  // namespace

template <class T>
ObjectTypeTag SpecificType<T>::ms_parents[1] = {ObjectTypeTag(&TypeRecordOf<AnonymousType>)};
template <class T>
const BaseObject::ObjectTypeInfo* SpecificType<T>::ms_siblings[1] = {};
template <class T>
ObjectTypeData SpecificType<T>::ObjectTypeInfo::m_data = {
    ValueTypeName<T>::NAME, SpecificType<T>::ms_parents, nullptr, SpecificType<T>::ms_siblings, 1, 0, 0, true, 0};
template <class T>
typename SpecificType<T>::ObjectTypeInfo SpecificType<T>::ms_typeInfo;
template <class T>
const typename SpecificType<T>::ObjectTypeInfo* const SpecificType<T>::Type = &SpecificType<T>::ms_typeInfo;
template <class T>
MemoryPool<SpecificType<T>> SpecificType<T>::ms_pool(RECURRENT_GRANULARITY, pooltag::SPECIFIC_TYPE);

// The new value starts at its trait's invalid value, not at zero: (-32768, -32768) for a
// Vector2D<short>.
template <class T>
RefPtr<AnonymousType> SpecificType<T>::ObjectTypeInfo::CreateObject() const {
    return MakeValue<T>(Trait<T>::InvalidValue);
}

template <class T>
Vector<RefPtr<AnonymousType>> SpecificType<T>::ObjectTypeInfo::GetEnumeratedTypeEntries() const {
    Vector<RefPtr<AnonymousType>> entries;
    // if constexpr drops the block for types with a count of 0, whose traits then need no
    // GetEnumeratedValue; they return an empty list.
    if constexpr (Trait<T>::ENUMERATED_COUNT > 0) {
        entries.reserve(Trait<T>::ENUMERATED_COUNT);
        for (int i = 0; i < Trait<T>::ENUMERATED_COUNT; ++i) {
            entries.push_back(MakeValue<T>(Trait<T>::GetEnumeratedValue(i)));
            // Without memory for every entry the list is of no use.
            if (!entries.back().IsValid()) return Vector<RefPtr<AnonymousType>>();
        }
    }
    return entries;
}

// The types must match before the values are compared, so an int 1 does not equal a short 1.
template <class T>
bool SpecificType<T>::operator==(const AnonymousType& roOther) const {
    const SpecificType* poOther = cast<SpecificType>(&roOther);
    return poOther && m_value == poOther->m_value;
}

template <class T>
RefPtr<AnonymousType> SpecificType<T>::Duplicate() const {
    return MakeValue<T>(m_value);
}

template <class T>
AnonymousType& SpecificType<T>::operator+=(const AnonymousType& roOther) {
    Add(m_value, roOther);
    return *this;
}

// pvData carries no type, so the caller must pass the address of a T.
template <class T>
bool SpecificType<T>::IsEqual(const void* pvData) const {
    return pvData && m_value == *static_cast<const T*>(pvData);
}

// These instantiations must follow the member definitions above, because only members defined by
// this point are instantiated.
#define SORVO_DEFINE_VALUE_TYPE_(T) template class SpecificType<T>;
SORVO_VALUE_TYPES(SORVO_DEFINE_VALUE_TYPE_)
#undef SORVO_DEFINE_VALUE_TYPE_

ObjectTypeTag SpecificType<void>::ms_parents[1] = {ObjectTypeTag(&TypeRecordOf<AnonymousType>)};
const BaseObject::ObjectTypeInfo* SpecificType<void>::ms_siblings[1] = {};
ObjectTypeData SpecificType<void>::ObjectTypeInfo::m_data = {
    "SpecificType<void>", SpecificType<void>::ms_parents, nullptr, SpecificType<void>::ms_siblings, 1, 0, 0, true, 0};
SpecificType<void>::ObjectTypeInfo SpecificType<void>::ms_typeInfo;
const SpecificType<void>::ObjectTypeInfo* const SpecificType<void>::Type = &SpecificType<void>::ms_typeInfo;
MemoryPool<SpecificType<void>> SpecificType<void>::ms_pool(RECURRENT_GRANULARITY, pooltag::SPECIFIC_TYPE_VOID);

// MakeValue needs a const T&, which cannot exist for void, so the object is made directly.
RefPtr<AnonymousType> SpecificType<void>::ObjectTypeInfo::CreateObject() const {
    return RefPtr<AnonymousType>(new SpecificType<void>());
}

RefPtr<AnonymousType> SpecificType<void>::Duplicate() const { return RefPtr<AnonymousType>(new SpecificType<void>()); }

SpecificType<void> VoidType(SpecificType<void>::Permanent{});

}  // namespace sorvo
