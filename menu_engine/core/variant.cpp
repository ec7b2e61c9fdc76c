// Stand-in until the engine's variants are built.
#include "menu_engine/core/variant.h"

#include <cstring>

namespace sorvo {

Variant& Variant::operator=(const Variant& o) {
    if (this == &o || o.m_uiType >= TYPE_COUNT) return *this;
    FreeContent();
    m_uiType = o.m_uiType;
    m_uiNumber = o.m_uiNumber;
    m_pvObject = o.m_pvObject;
    return *this;
}

void Variant::SetFloat32(float fValue) {
    unsigned int uiBits = 0;
    std::memcpy(&uiBits, &fValue, sizeof uiBits);
    Set(TYPE_FLOAT32, uiBits);
}

float Variant::GetFloat32() const {
    float fValue = 0.0f;
    std::memcpy(&fValue, &m_uiNumber, sizeof fValue);
    return fValue;
}

void Variant::Set(unsigned int uiType, unsigned int uiNumber) {
    FreeContent();
    m_uiType = uiType;
    m_uiNumber = uiNumber;
    m_pvObject = nullptr;
}

void Variant::SetObject(unsigned int uiType, void* pv) {
    FreeContent();
    m_uiType = uiType;
    m_uiNumber = 0;
    m_pvObject = pv;
}

}  // namespace sorvo
