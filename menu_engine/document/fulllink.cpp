/*
 * Holds a path of entries, each an Id or an object: package, area, element, then areas and
 * elements in turn, with a keyframe possible last, after an element. Resolve walks it from the
 * front; ResolveElement and ResolveArea call each other until the path ends or a search fails,
 * each searching from the object stored just before. A failed step puts the Ids back from its item
 * on, so Resolve can run again.
 */
#include "menu_engine/document/fulllink.h"

#include "menu_engine/core/engine.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(FullLink, EngineObject);
SORVO_DEFINE_CENSUS_POOL(FullLink);

SORVO_DEFINE_ACCEPT(FullLink)

void FullLink::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    const FullLink* poLink = cast<FullLink>(poOther);
    if (!poLink || poLink == this) return;
    m_oEntries = poLink->m_oEntries;
    m_poLastObjectType = poLink->m_poLastObjectType;
    m_bResolved = poLink->m_bResolved;
}

void FullLink::SetId(unsigned int uiItem, Id oId) {
    if (uiItem < m_oEntries.size()) m_oEntries[uiItem] = FullLinkEntry(oId);
}

// Null until Resolve has run, even for an entry set through ModifyObject.
EngineObject* FullLink::GetObject(unsigned int uiItem) const {
    return m_bResolved && uiItem < m_oEntries.size() ? m_oEntries[uiItem].GetObject() : nullptr;
}

EngineObject* FullLink::GetLastObject() const {
    return m_oEntries.empty() ? nullptr : GetObject(GetObjectCount() - 1);
}

Id FullLink::GetObjectId(unsigned int uiItem) const {
    if (uiItem >= m_oEntries.size()) return Id();
    // After Resolve an entry still holds its Id where a step failed; otherwise the object itself
    // gives it.
    if (!m_bResolved || m_oEntries[uiItem].HoldsId()) return m_oEntries[uiItem].GetId();
    const NamedObject* poNamed = cast<NamedObject>(m_oEntries[uiItem].GetObject());
    return poNamed ? poNamed->GetId() : Id();
}

bool FullLink::EndsWithKeyframe() const { return m_poLastObjectType && m_poLastObjectType->IsKindOf(Keyframe::Type); }

unsigned int FullLink::GetAreaCount() const {
    const unsigned int uiCount = GetObjectCount();
    if (uiCount <= 1) return 0;
    // Areas sit at the odd items, as does a closing keyframe: package, area, element, keyframe
    // gives 4 / 2 - 1 = 1 area.
    return uiCount / 2 - (EndsWithKeyframe() ? 1 : 0);
}

unsigned int FullLink::GetElementCount() const {
    const unsigned int uiCount = GetObjectCount();
    // Elements sit at the even items from 2, so 5 items give 2 elements, and so do 6, whether an
    // area or a keyframe comes last.
    return uiCount <= 2 ? 0 : (uiCount - 1) / 2;
}

Area* FullLink::GetArea(unsigned int uiArea) const { return cast<Area>(GetObject(AreaToItemsIndex(uiArea))); }

Element* FullLink::GetElement(unsigned int uiElement) const {
    return cast<Element>(GetObject(ElementToItemsIndex(uiElement)));
}

Area* FullLink::GetLastArea() const {
    const unsigned int uiCount = GetAreaCount();
    return uiCount ? GetArea(uiCount - 1) : nullptr;
}

Element* FullLink::GetLastElement() const {
    const unsigned int uiCount = GetElementCount();
    return uiCount ? GetElement(uiCount - 1) : nullptr;
}

Keyframe* FullLink::GetKeyframe() const { return cast<Keyframe>(GetLastObject()); }

void FullLink::ModifyObject(unsigned int uiItem, EngineObject* poObject) {
    if (uiItem >= m_oEntries.size()) return;
    m_oEntries[uiItem] = FullLinkEntry(poObject);
    // A null object leaves the last type as it was, so the area and element counts do not shift.
    if (uiItem + 1 == m_oEntries.size() && poObject) m_poLastObjectType = poObject->GetType();
}

void FullLink::ClearFrom(unsigned int uiItem) {
    for (unsigned int i = uiItem; i < m_oEntries.size(); ++i) m_oEntries[i] = FullLinkEntry(static_cast<EngineObject*>(nullptr));
}

void FullLink::KeepIdsFrom(const Vector<Id>& roIds, unsigned int uiItem) {
    for (unsigned int i = uiItem; i < m_oEntries.size() && i < roIds.size(); ++i) m_oEntries[i] = FullLinkEntry(roIds[i]);
}

bool FullLink::Resolve(Package* poContext) {
    // The Ids are read first: a link resolved before gives the Ids of the objects it found then.
    // Each step below reads only items already replaced by their objects.
    Vector<Id> oIds;
    oIds.reserve(m_oEntries.size());
    for (unsigned int i = 0; i < GetObjectCount(); ++i) oIds.push_back(GetObjectId(i));
    // Set before the walk because the steps read through GetArea and GetElement, which give null
    // on an unresolved link. It stays set on failure.
    m_bResolved = true;
    if (oIds.empty()) return true;

    Package* poPackage = nullptr;
    if (oIds[0].IsValid()) {
        if (poContext && poContext->GetId() == oIds[0])
            poPackage = poContext;
        else if (Engine* poEngine = Engine::S())
            poPackage = poEngine->GetRootObject().FindPackage(oIds[0]);
    }
    Area* poArea = poPackage && oIds.size() > 1 && oIds[1].IsValid() ? poPackage->FindArea(oIds[1]) : nullptr;
    // Without the area the package's Id is put back too, so a link of one item never resolves.
    if (!poArea) {
        KeepIdsFrom(oIds, 0);
        return false;
    }
    m_oEntries[0] = FullLinkEntry(poPackage);
    m_oEntries[1] = FullLinkEntry(poArea);
    return oIds.size() == 2 || ResolveElement(oIds, 0, 1);
}

bool FullLink::ResolveElement(const Vector<Id>& roIds, unsigned int uiElement, unsigned int uiAreas) {
    const unsigned int uiItem = ElementToItemsIndex(uiElement);
    const Area* poArea = GetArea(uiAreas - 1);
    Element* poElement = poArea && roIds[uiItem].IsValid() ? poArea->FindElement(roIds[uiItem]) : nullptr;
    if (!poElement) {
        KeepIdsFrom(roIds, uiItem);
        return false;
    }
    m_oEntries[uiItem] = FullLinkEntry(poElement);
    // The last type alone tells a closing keyframe from a closing area: with 4 items, element 0 at
    // item 2 meets 2 + 2 == 4, and item 3 is then looked up as a keyframe.
    if (uiItem + 2 == roIds.size() && EndsWithKeyframe()) return ResolveKeyframe(roIds);
    if (AreaToItemsIndex(uiAreas) < roIds.size()) return ResolveArea(roIds, uiAreas, uiElement + 1);
    return true;
}

bool FullLink::ResolveArea(const Vector<Id>& roIds, unsigned int uiArea, unsigned int uiElements) {
    const unsigned int uiItem = AreaToItemsIndex(uiArea);
    // uiElements counts the elements resolved so far, so the search starts from the one just
    // stored.
    Area* poArea = roIds[uiItem].IsValid() ? Util::FindArea(GetElement(uiElements - 1), roIds[uiItem]) : nullptr;
    if (!poArea) {
        KeepIdsFrom(roIds, uiItem);
        return false;
    }
    m_oEntries[uiItem] = FullLinkEntry(poArea);
    if (ElementToItemsIndex(uiElements) < roIds.size()) return ResolveElement(roIds, uiElements, uiArea + 1);
    return true;
}

bool FullLink::ResolveKeyframe(const Vector<Id>& roIds) {
    // With 6 items the keyframe is item 5, and its element is element 1 at item 4.
    const unsigned int uiItem = GetObjectCount() - 1;
    const Element* poElement = GetElement(ItemsToElementIndex(uiItem - 1));
    Keyframe* poKeyframe = poElement && roIds[uiItem].IsValid() ? poElement->FindKeyframe(roIds[uiItem]) : nullptr;
    if (!poKeyframe) {
        KeepIdsFrom(roIds, uiItem);
        return false;
    }
    m_oEntries[uiItem] = FullLinkEntry(poKeyframe);
    return true;
}

}  // namespace sorvo
