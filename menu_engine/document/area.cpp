// Stand-in until areas and elements are built.
#include "menu_engine/document/area.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Keyframe, NamedObject);
SORVO_DEFINE_TYPE(Element, NamedObject);
SORVO_DEFINE_TYPE(Area, NamedObject);
SORVO_DEFINE_TYPE(AreaLink, EngineObject);

void Element::AddKeyframe(Keyframe* poKeyframe) {
    if (!poKeyframe) return;
    m_oKeyframes.push_back(poKeyframe);
    poKeyframe->SetParent(this);
}

Keyframe* Element::FindKeyframe(const BasicString<char>& name) const { return FindNamed(m_oKeyframes, Id::Hash(name)); }

void Area::AddElement(Element* poElement) {
    if (!poElement) return;
    m_oElements.push_back(poElement);
    poElement->SetParent(this);
}

Element* Area::GetElement(int i) const {
    return i >= 0 && i < GetNbElement() ? m_oElements[static_cast<std::size_t>(i)] : nullptr;
}

Element* Area::FindElement(const BasicString<char>& name, bool) const { return FindElement(Id::Hash(name)); }

Keyframe* Area::FindKeyframe(const BasicString<char>& name) const {
    for (const Element* poElement : m_oElements)
        if (Keyframe* poKeyframe = poElement->FindKeyframe(name)) return poKeyframe;
    return nullptr;
}

}  // namespace sorvo
