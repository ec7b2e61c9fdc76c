// Stand-in until areas and elements are built.
#include "menu_engine/document/area.h"

#include "menu_engine/document/package.h"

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

bool Area::SetTime(unsigned int uiTime, bool, bool) {
    m_uiTime = uiTime;
    return false;
}

void Area::SetPlaying(bool bPlaying, bool) { m_bPlaying = bPlaying; }

bool Area::Tick(unsigned int uiElapsed, bool) {
    if (m_bPlaying) m_uiTime += uiElapsed;
    return GetNbElement() > 0;
}

void Area::SetTimePerFrame(unsigned short usTimePerFrame) {
    m_usTimePerFrame = usTimePerFrame;
    if (Package* poPackage = cast<Package>(GetParent())) poPackage->UpdateMinTimePerFrame();
}

void Area::GetBoundingBox(Rect2D<short>& roBox, bool) const { roBox = m_oStaticBox; }

}  // namespace sorvo
