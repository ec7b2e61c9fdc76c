// Stand-in until the engine's variants are built.
#include "menu_engine/core/variant.h"

namespace sorvo {

Variant& Variant::operator=(const Variant& o) {
    if (this == &o || o.m_uiType >= TYPE_COUNT) return *this;
    FreeContent();
    m_uiType = o.m_uiType;
    m_pvPayload = o.m_pvPayload;
    return *this;
}

void Variant::SetUndefined() {
    FreeContent();
    m_uiType = TYPE_UNDEFINED;
    m_pvPayload = nullptr;
}

void Variant::SetPointer(void* pv) {
    FreeContent();
    m_uiType = TYPE_POINTER;
    m_pvPayload = pv;
}

}  // namespace sorvo
