/*
 * Manages the copies that a variant owns on the engine heap and moves floats in and out of the
 * payload word. Plain kinds go through SetWord, which frees the old content and then stores; owned
 * kinds go through SetOwned, which assigns in place or builds a copy before freeing. Both rely on
 * FreeContent, which picks the destructor by kind and must therefore run while the old kind is
 * still set.
 */
#include "menu_engine/core/variant.h"

#include <cstring>
#include <new>

#include "menu_engine/core/memory.h"

namespace sorvo {

namespace {

template <class T>
void DestroyOwned(uintptr_t uWord) {
    T* p = reinterpret_cast<T*>(uWord);
    if (!p) return;
    // The object was built by placement new in memory from Malloc, so its destructor is called by
    // hand before Free returns the memory.
    p->~T();
    Free(p);
}

}  // namespace

template <class T>
void Variant::SetOwned(unsigned int uiType, const T& value) {
    // After FreeContent the kind can still match while the payload is 0; Owned then gives null and
    // a new copy is made below.
    if (T* poHeld = Owned<T>(uiType)) {
        if (poHeld != &value) *poHeld = value;
        return;
    }
    // The copy is made before the old content goes: the value may be part of it.
    void* pv = Malloc(sizeof(T));
    T* poCopy = pv ? new (pv) T(value) : nullptr;
    FreeContent();
    m_uiType = poCopy ? uiType : static_cast<unsigned int>(TYPE_UNDEFINED);
    m_uPayload = reinterpret_cast<uintptr_t>(poCopy);
}

void Variant::FreeContent() {
    switch (m_uiType) {
        case TYPE_WSTRING: DestroyOwned<BasicString<unsigned short>>(m_uPayload); break;
        case TYPE_STRING: DestroyOwned<BasicString<char>>(m_uPayload); break;
        case TYPE_STRING_RESOURCE: DestroyOwned<StringResourceExternalId>(m_uPayload); break;
        default: return;
    }
    // Clearing the word makes a second call harmless, such as the destructor's after an explicit
    // FreeContent.
    m_uPayload = 0;
}

void Variant::SetUndefined() { SetWord(TYPE_UNDEFINED, 0); }

void Variant::SetFloat32(float f) {
    uint32_t uiBits;
    // Copies the bits without converting the number: 1.0f is stored as 0x3F800000, not as 1.
    std::memcpy(&uiBits, &f, sizeof uiBits);
    SetWord(TYPE_FLOAT32, uiBits);
}

float Variant::GetFloat32() const {
    const uint32_t uiBits = static_cast<uint32_t>(m_uPayload);
    float f;
    std::memcpy(&f, &uiBits, sizeof f);
    return f;
}

void Variant::SetWString(const BasicString<unsigned short>& s) { SetOwned(TYPE_WSTRING, s); }

void Variant::SetString(const BasicString<char>& s) { SetOwned(TYPE_STRING, s); }

void Variant::SetStringResourceExternalId(const StringResourceExternalId& r) { SetOwned(TYPE_STRING_RESOURCE, r); }

const BasicString<unsigned short>& Variant::GetWString() const {
    static const BasicString<unsigned short> s_empty;
    const BasicString<unsigned short>* p = Owned<BasicString<unsigned short>>(TYPE_WSTRING);
    return p ? *p : s_empty;
}

const BasicString<char>& Variant::GetString() const {
    static const BasicString<char> s_empty;
    const BasicString<char>* p = Owned<BasicString<char>>(TYPE_STRING);
    return p ? *p : s_empty;
}

const StringResourceExternalId& Variant::GetStringResourceExternalId() const {
    static const StringResourceExternalId s_invalid;
    const StringResourceExternalId* p = Owned<StringResourceExternalId>(TYPE_STRING_RESOURCE);
    return p ? *p : s_invalid;
}

Variant& Variant::operator=(const Variant& o) {
    if (this == &o || o.m_uiType >= TYPE_COUNT) return *this;
    // An owned kind whose content was freed reads as the shared empty object, so the target
    // receives an empty copy of its own.
    switch (o.m_uiType) {
        case TYPE_WSTRING: SetWString(o.GetWString()); break;
        case TYPE_STRING: SetString(o.GetString()); break;
        case TYPE_STRING_RESOURCE: SetStringResourceExternalId(o.GetStringResourceExternalId()); break;
        default: SetWord(o.m_uiType, o.m_uPayload); break;
    }
    return *this;
}

}  // namespace sorvo
