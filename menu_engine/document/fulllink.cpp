#include "menu_engine/document/fulllink.h"

#include "menu_engine/document/area.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(FullLink, EngineObject);
SORVO_DEFINE_CENSUS_POOL(FullLink);

void FullLink::Accept(Visitor& roVisitor) { roVisitor.VisitFullLink(this); }

void FullLink::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitFullLink(this); }

void FullLink::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    const FullLink* poLink = cast<FullLink>(poOther);
    if (!poLink || poLink == this) return;
    m_oEntries = poLink->m_oEntries;
    m_poLastObjectType = poLink->m_poLastObjectType;
    m_bResolved = poLink->m_bResolved;
}

void FullLink::AddId(Id oId) {
    FullLinkEntry oEntry;
    oEntry.m_oId = oId;
    m_oEntries.push_back(oEntry);
}

void FullLink::SetId(unsigned int uiItem, Id oId) {
    if (uiItem >= GetObjectCount()) return;
    m_oEntries[uiItem].m_oId = oId;
    m_oEntries[uiItem].m_poObject = nullptr;
}

EngineObject* FullLink::GetObject(unsigned int uiItem) const {
    return m_bResolved && uiItem < GetObjectCount() ? m_oEntries[uiItem].m_poObject : nullptr;
}

Id FullLink::GetObjectId(unsigned int uiItem) const {
    if (uiItem >= GetObjectCount()) return Id();
    if (!m_bResolved) return m_oEntries[uiItem].m_oId;
    const EngineObject* poObject = m_oEntries[uiItem].m_poObject;
    return poObject ? poObject->GetDirectProperty<Id>(DetailedProperty(genericproperty::ID)) : Id();
}

bool FullLink::EndsWithKeyframe() const {
    return m_poLastObjectType && m_poLastObjectType->IsKindOf(Keyframe::GetTypeStatic());
}

unsigned int FullLink::GetAreaCount() const {
    const unsigned int n = GetObjectCount();
    if (n <= 1) return 0;
    return n / 2 - (EndsWithKeyframe() ? 1 : 0);
}

unsigned int FullLink::GetElementCount() const {
    const unsigned int n = GetObjectCount();
    return n <= 2 ? 0 : (n - 1) / 2;
}

Area* FullLink::GetArea(unsigned int k) const { return static_cast<Area*>(GetObject(AreaToItemsIndex(k))); }

Area* FullLink::GetLastArea() const {
    const unsigned int uiCount = GetAreaCount();
    return uiCount ? GetArea(uiCount - 1) : nullptr;
}

Element* FullLink::GetElement(unsigned int k) const {
    return static_cast<Element*>(GetObject(ElementToItemsIndex(k)));
}

Element* FullLink::GetLastElement() const {
    const unsigned int uiCount = GetElementCount();
    return uiCount ? GetElement(uiCount - 1) : nullptr;
}

Keyframe* FullLink::GetKeyframe() const { return static_cast<Keyframe*>(GetLastObject()); }

void FullLink::ModifyObject(unsigned int uiItem, EngineObject* poObject) {
    if (uiItem >= GetObjectCount()) return;
    m_oEntries[uiItem].m_poObject = poObject;
    if (uiItem + 1 == GetObjectCount()) m_poLastObjectType = poObject ? poObject->GetType() : nullptr;
}

void FullLink::ClearFrom(unsigned int uiItem) {
    for (unsigned int i = uiItem; i < GetObjectCount(); ++i) m_oEntries[i] = FullLinkEntry();
}

}  // namespace sorvo
