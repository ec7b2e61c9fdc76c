/*
 * Carries a link from stored Ids to live pointers. A new link starts with empty tags; Resolve
 * looks their Ids up, SetArea stores the result and keeps any remaining tags in step, and
 * ReleaseLinkTags drops them. The engine and the timing strategy manager may be absent, and both
 * are tested before use.
 */
#include "menu_engine/document/arealink.h"

#include "menu_engine/core/engine.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/timingstrategymanager.h"

namespace sorvo {

SORVO_DEFINE_TYPE(AreaLink, EngineObject);
SORVO_DEFINE_ACCEPT(AreaLink)

bool AreaLink::ms_defaultIsUsingDuplicatedArea = false;

void AreaLinkTags::Accept(Visitor& roVisitor) { roVisitor.VisitAreaLinkTags(this); }
void AreaLinkTags::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitAreaLinkTags(this); }

bool AreaLinkTags::Resolve(Package*& rpoPackage, Area*& rpoArea, Package* poContext) const {
    rpoPackage = nullptr;
    rpoArea = nullptr;
    if (!m_oPackageId.IsValid()) return true;
    // The context is tried first, so a package's links to itself resolve without asking the
    // engine.
    if (poContext && poContext->GetId() == m_oPackageId)
        rpoPackage = poContext;
    else if (const Engine* poEngine = Engine::S())
        rpoPackage = poEngine->GetRootObject().FindPackage(m_oPackageId);
    if (!rpoPackage) return false;
    if (!m_oAreaId.IsValid()) return true;
    rpoArea = rpoPackage->FindArea(m_oAreaId);
    return rpoArea != nullptr;
}

AreaLink::AreaLink() : m_poLinkTags(new AreaLinkTags) {
    SetUsingDuplicatedArea(ms_defaultIsUsingDuplicatedArea);
}

AreaLink::~AreaLink() { ReleaseLinkTags(); }

void AreaLink::CopyFrom(const EngineObject* poOther) {
    const AreaLink* poLink = cast<AreaLink>(poOther);
    if (poLink) CopyFrom(poLink, poLink->m_poArea);
}

void AreaLink::CopyFrom(const AreaLink* poOther, Area* poArea) {
    EngineObject::CopyFrom(poOther);
    if (!poOther) return;
    m_poTimingStrategy = poOther->m_poTimingStrategy;
    m_poArea = poArea;
    m_poPackage = poOther->m_poPackage;
    // Copying a link onto itself still takes the given area, but has no tags or flags to transfer.
    if (poOther == this) return;
    if (poOther->m_poLinkTags) {
        if (!m_poLinkTags) m_poLinkTags = new AreaLinkTags;
        if (m_poLinkTags) *m_poLinkTags = *poOther->m_poLinkTags;
    } else {
        ReleaseLinkTags();
    }
    m_ucFlags = poOther->m_ucFlags;
    // Being given an area makes the copy resolved even when the source is not.
    m_bUnresolved = poOther->m_bUnresolved && !poArea;
}

// A null area leaves the unresolved mark as it was.
void AreaLink::SetArea(Package* poPackage, Area* poArea) {
    m_poPackage = poPackage;
    m_poArea = poArea;
    if (poArea) m_bUnresolved = false;
    if (!m_poLinkTags) return;
    m_poLinkTags->SetPackageId(poPackage ? poPackage->GetId() : Id());
    m_poLinkTags->SetAreaId(poArea ? poArea->GetId() : Id());
}

void AreaLink::ReleaseLinkTags() {
    delete m_poLinkTags;
    // Clearing the pointer lets the destructor call this again after an earlier release without a
    // double delete.
    m_poLinkTags = nullptr;
}

void AreaLink::SetTimingStrategy(const TimingStrategy::ObjectTypeInfo* poType) {
    const TimingStrategyManager* poManager = TimingStrategyManager::S();
    // A package may name a type that is no strategy; the widgets call the strategy untested.
    if (TimingStrategy* poStrategy = poManager ? poManager->GetTimingStrategy(poType) : nullptr)
        m_poTimingStrategy = poStrategy;
}

// The default strategy is fetched on first use and kept, which is why the member is mutable.
// Without a manager the result is null, and the next call tries again.
TimingStrategy* AreaLink::GetTimingStrategy() const {
    if (!m_poTimingStrategy)
        if (const TimingStrategyManager* poManager = TimingStrategyManager::S())
            m_poTimingStrategy = poManager->MakeNoTimingStrategy();
    return m_poTimingStrategy;
}

}  // namespace sorvo
