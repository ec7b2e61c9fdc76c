/*
 * Copies template areas so that links can show instances of their own, and takes those copies
 * apart again. A walker visits the template of a queued link and reports to an AreaCloningProcess:
 * start pushes a copy on a stack, the element callbacks fill the copy on top, finish solves its
 * links, hands it to the package and records it. The manager files the records by package or, for
 * on-demand copies, by item area. A copy may list elements that still belong to its template, told
 * apart by their parent, so removal must detach them before the copy is deleted.
 */
#include "menu_engine/document/duplicateareamanager.h"

#include <cstdio>

#include "menu_engine/core/engine.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/cloningvisitors.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

namespace {

// Slider links of the copy's own clones only: a shared element keeps the slider of its template.
void ResolveOwnSliderLinks(Area* poCopy) {
    for (int i = 0; i < poCopy->GetNbElement(); ++i) {
        Element* poElement = poCopy->GetElement(i);
        // A shared element is listed here but has another parent; writing its slider would
        // redirect the template's widget to this copy.
        if (!poElement || poElement->GetParent() != poCopy) continue;
        IScrollable* poScrollable = CastToScrollable(poElement->GetWidget());
        if (!poScrollable || !poScrollable->GetSliderLinkTag().IsValid()) continue;
        // The tag is looked up in the copy, so a clone gets the slider listed beside it. A tag
        // that finds something other than a Focusable sets null.
        poScrollable->SetSlider(cast<Focusable>(poCopy->FindElement(poScrollable->GetSliderLinkTag())));
    }
}

// Frees the bookkeeping and leaves the copied areas alone, unlike RemoveDuplicatedAreas, which
// destroys both.
void DeleteRecords(const PointerVector<AreaCloningProcess::DuplicatedArea*>* poRecords) {
    if (!poRecords) return;
    for (AreaCloningProcess::DuplicatedArea* poRecord : *poRecords) delete poRecord;
    delete poRecords;
}

}  // namespace

// ---- cloning process ----

AreaCloningProcess::~AreaCloningProcess() {
    while (!m_oStack.empty()) PopArea();
}

// CopyFrom runs before AssignId, so whatever it brings over, the copy ends up with an id of its
// own. The push comes last, and an area that could not be made pushes nothing.
Area* AreaCloningProcess::OnStartAreaToDuplicate(Package* poPackage, Area* poTemplate,
                                                 const PointerVector<AreaLink*>* poLinks) {
    Area* poCopy = Factory::S() && poTemplate ? Factory::S()->MakeArea(static_cast<const Area::ObjectTypeInfo*>(poTemplate->GetType())) : nullptr;
    if (!poCopy) return nullptr;
    poCopy->CopyFrom(poTemplate);
    char name[24];
    // The largest 32-bit id gives 4294967295_copy, 15 characters and the terminator, so 24 bytes
    // hold any name.
    std::snprintf(name, sizeof name, "%u_copy", poTemplate->GetId().GetValue());
    Util::AssignId(poCopy, poPackage, BasicString<char>(name));
    if (poLinks)
        for (AreaLink* poLink : *poLinks)
            if (poLink) poLink->SetArea(poLink->GetPackage(), poCopy);
    CloningVisitor oCloner(poCopy, poTemplate);
    oCloner.CloneAreaActions();
    oCloner.CloneAreaUserData();
    PushArea(poPackage, poCopy, poTemplate, poLinks);
    return poCopy;
}

// Clones into the copy on top of the stack, so an element met while a nested area is open goes to
// the nested copy. With no open area nothing is cloned.
void AreaCloningProcess::OnVisitDuplicatableElement(Element* poElement) {
    Package* poPackage = nullptr;
    Area* poCopy = nullptr;
    Area* poTemplate = nullptr;
    GetCurrentArea(poPackage, poCopy, poTemplate);
    if (!poCopy) return;
    CloningVisitor oCloner(poCopy, poTemplate);
    if (Element* poClone = oCloner.CloneElement(poElement)) poCopy->AppendElement(poClone);
}

void AreaCloningProcess::OnVisitNonDuplicatableElement(Element* poElement) {
    Package* poPackage = nullptr;
    Area* poCopy = nullptr;
    Area* poTemplate = nullptr;
    GetCurrentArea(poPackage, poCopy, poTemplate);
    if (!poCopy || !poElement) return;
    // Listed in both areas; the template stays its parent.
    EngineObject* poParent = poElement->GetParent();
    poCopy->AppendElement(poElement);
    // ResolveOwnSliderLinks and the removal code recognise a shared element by this parent;
    // without the restore the copy could pass for its owner.
    poElement->SetParent(poParent);
}

// Links are solved here rather than per element, because a clone may refer to a sibling that was
// cloned after it. The pop comes last since it deletes the node that the steps before it read.
void AreaCloningProcess::OnFinishAreaToDuplicate() {
    if (m_oStack.empty()) return;
    AreaNode* poNode = m_oStack.back();
    ElementCloningLinkVisitor oLinks(poNode->m_poCopy, poNode->m_poTemplate);
    oLinks.StartLinkSolving();
    ResolveOwnSliderLinks(poNode->m_poCopy);
    if (poNode->m_poPackage) poNode->m_poPackage->AppendArea(poNode->m_poCopy);
    if (poNode->m_poLinks)
        for (AreaLink* poLink : *poNode->m_poLinks)
            if (poLink) poLink->SetAlreadyDuplicated(true);
    DuplicatedArea* poRecord = new DuplicatedArea;
    poRecord->m_poPackage = poNode->m_poPackage;
    poRecord->m_poArea = poNode->m_poCopy;
    m_roOutput.push_back(poRecord);
    PopArea();
}

// The node borrows what it points to. The link vector has to outlive the walk, as the local one in
// PerformAreaDuplication does.
void AreaCloningProcess::PushArea(Package* poPackage, Area* poCopy, Area* poTemplate,
                                  const PointerVector<AreaLink*>* poLinks) {
    AreaNode* poNode = new AreaNode;
    poNode->m_poPackage = poPackage;
    poNode->m_poCopy = poCopy;
    poNode->m_poTemplate = poTemplate;
    poNode->m_poLinks = poLinks;
    m_oStack.push_back(poNode);
}

void AreaCloningProcess::PopArea() {
    if (m_oStack.empty()) return;
    delete m_oStack.back();
    m_oStack.pop_back();
}

// An empty stack gives three nulls; the element callbacks test the copy to learn that no area is
// open.
void AreaCloningProcess::GetCurrentArea(Package*& rpoPackage, Area*& rpoCopy, Area*& rpoTemplate) const {
    const AreaNode* poNode = m_oStack.empty() ? nullptr : m_oStack.back();
    rpoPackage = poNode ? poNode->m_poPackage : nullptr;
    rpoCopy = poNode ? poNode->m_poCopy : nullptr;
    rpoTemplate = poNode ? poNode->m_poTemplate : nullptr;
}

const PointerVector<AreaLink*>* AreaCloningProcess::GetCurrentAreaLinks() const {
    return m_oStack.empty() ? nullptr : m_oStack.back()->m_poLinks;
}

// ---- manager ----

DuplicateAreaManager::~DuplicateAreaManager() {
    // The copies still recorded belong to their packages, which may be gone by now: only the
    // records go.
    for (auto& entry : m_oPerPackage) DeleteRecords(entry.second);
    for (auto& entry : m_oPerArea) DeleteRecords(entry.second);
}

// Clones for the queued links, clears their marks, then files the records. They are filed even
// when a walk failed, so the copies made up to then can still be found and removed by key.
bool DuplicateAreaManager::PerformAreaDuplication(Package* poPackage, bool bDynamic) {
    if (m_oQueue.empty()) return true;
    Records* poRecords = new Records;
    bool bFailed = false;
    for (AreaLink* poLink : m_oQueue) {
        if (!poLink || !poLink->GetPackage() || !poLink->GetArea()) continue;
        AreaCloningProcess oProcess(*poRecords);
        DuplicateRecursiveVisitor oWalker(&oProcess);
        oWalker.SetForceFocusableDuplication(poLink->GetForceFocusableDuplication());
        // One link per walk gives each link its own copy: two queued links to the same template
        // yield two copies.
        PointerVector<AreaLink*> oOne(1, poLink);
        oWalker.StartVisit(poLink->GetPackage(), poLink->GetArea(), &oOne);
        bFailed = bFailed || oWalker.HasFailed();
    }
    // OnFinishAreaToDuplicate sets this mark during the walks. Clearing it after the last walk
    // keeps it in force for the whole batch.
    for (AreaLink* poLink : m_oQueue)
        if (poLink) poLink->SetAlreadyDuplicated(false);
    if (bDynamic) {
        // The walk has already pointed the first link at its copy, so this reads the copy and not
        // the template.
        Area* poKey = m_oQueue[0] ? m_oQueue[0]->GetArea() : nullptr;
        Records*& rpoSlot = m_oPerArea[poKey];
        if (rpoSlot) RemoveDuplicatedAreas(rpoSlot);
        rpoSlot = poRecords;
    } else {
        Records*& rpoSlot = m_oPerPackage[poPackage];
        // A filled slot holds an earlier batch for the same key; its copies go before the pointer
        // to them is overwritten.
        if (rpoSlot) RemoveDuplicatedAreas(rpoSlot);
        rpoSlot = poRecords;
    }
    ClearAreaToDuplicate();
    return !bFailed;
}

void DuplicateAreaManager::RemoveDuplicatedAreas(Package* poPackage) {
    auto it = m_oPerPackage.find(poPackage);
    if (it != m_oPerPackage.end()) {
        Records* poRecords = it->second;
        // The entry leaves the map before its copies are destroyed, so a lookup made meanwhile
        // finds no half-deleted list.
        m_oPerPackage.erase(it);
        RemoveDuplicatedAreas(poRecords);
    }
    RemoveDuplicatedAreasDynamic(poPackage);
    RemoveCopiesSharingWith(poPackage);
}

void DuplicateAreaManager::RemoveCopiesSharingWith(Package* poPackage) {
    // Copies held by other packages that list elements of this package's templates would keep
    // pointers to destroyed elements: they go now, whatever order the packages leave in.
    auto shares = [poPackage](const Area* poCopy) {
        for (int i = 0; poCopy && i < poCopy->GetNbElement(); ++i) {
            const Element* poElement = poCopy->GetElement(i);
            const EngineObject* poOwner = poElement ? poElement->GetParent() : nullptr;
            // Two steps up: the element's parent is its template, and the template's parent is the
            // package. The copy's own clones drop out at the second test.
            if (poOwner && poOwner != poCopy && poOwner->GetParent() == poPackage) return true;
        }
        return false;
    };
    for (auto& entry : m_oPerPackage) {
        Records* poRecords = entry.second;
        // The index advances when a record stays. If record 1 of 0, 1, 2 is erased, the old record
        // 2 moves to index 1 and is tested next.
        for (std::size_t i = 0; poRecords && i < poRecords->size();) {
            DuplicatedArea* poRecord = (*poRecords)[i];
            if (!shares(poRecord->m_poArea)) {
                ++i;
                continue;
            }
            RemoveDuplicatedAreas(poRecord->m_poPackage, poRecord->m_poArea);
            delete poRecord;
            poRecords->erase(poRecords->begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (auto it = m_oPerArea.begin(); it != m_oPerArea.end();) {
        bool bShares = false;
        // One sharing copy condemns the whole on-demand entry, whereas the loop above drops single
        // records.
        for (const DuplicatedArea* poRecord : *it->second) bShares = bShares || shares(poRecord->m_poArea);
        if (!bShares) {
            ++it;
            continue;
        }
        Records* poRecords = it->second;
        m_oPerArea.erase(it);
        RemoveDuplicatedAreas(poRecords);
        // Starts over because destroying copies may change the map again, which could invalidate a
        // saved iterator.
        it = m_oPerArea.begin();
    }
}

void DuplicateAreaManager::RemoveDuplicatedAreasDynamic(Package* poPackage) {
    for (auto it = m_oPerArea.begin(); it != m_oPerArea.end();) {
        // Reading the parent needs a live key. The key may be among the copies of its own entry,
        // so it is not touched once they are destroyed.
        if (it->first && it->first->GetParent() == poPackage) {
            Records* poRecords = it->second;
            m_oPerArea.erase(it);
            RemoveDuplicatedAreas(poRecords);
            it = m_oPerArea.begin();
        } else {
            ++it;
        }
    }
}

void DuplicateAreaManager::RemoveDuplicatedAreasDynamic(Area* poKey) {
    auto it = m_oPerArea.find(poKey);
    if (it == m_oPerArea.end()) return;
    Records* poRecords = it->second;
    m_oPerArea.erase(it);
    RemoveDuplicatedAreas(poRecords);
}

void DuplicateAreaManager::RemoveDuplicatedAreas(const Records* poRecords) {
    if (!poRecords) return;
    for (DuplicatedArea* poRecord : *poRecords) {
        RemoveDuplicatedAreas(poRecord->m_poPackage, poRecord->m_poArea);
        delete poRecord;
    }
    delete poRecords;
}

void DuplicateAreaManager::RemoveDuplicatedAreas(Package* poPackage, Area* poCopy) {
    if (!poCopy) return;
    // The shared elements are the template's: found by parent, since a forced walk may have
    // marked a shared focusable duplicatable after this copy was made.
    PointerVector<Element*> oShared;
    // Gathered first and removed afterwards, because RemoveElement changes the list this loop
    // indexes.
    for (int i = 0; i < poCopy->GetNbElement(); ++i) {
        Element* poElement = poCopy->GetElement(i);
        if (poElement && poElement->GetParent() != poCopy) oShared.push_back(poElement);
    }
    for (Element* poElement : oShared) {
        // Saved because RemoveElement may change the parent, while the element lives on in its
        // template.
        EngineObject* poParent = poElement->GetParent();
        poCopy->RemoveElement(poElement);
        poElement->SetParent(poParent);
    }
    // A copy recorded under another package than its own is not among the pages that package's
    // unload takes off the stack; nor is an item's copy: each leaves the stack here.
    Page* poPage = cast<Page>(poCopy);
    // Has to precede the delete, or the stack would keep a pointer to a destroyed page.
    if (poPage && poPage->IsOnStack() && Engine::S()) Engine::S()->GetPageStack().RemovePage(poPage);
    if (poPackage) poPackage->RemoveArea(poCopy);
    delete poCopy;
}

// Null means no batch is filed for the package. A list can also exist and be empty, once
// RemoveCopiesSharingWith has erased its records.
const DuplicateAreaManager::Records* DuplicateAreaManager::GetPackageCopies(Package* poPackage) const {
    auto it = m_oPerPackage.find(poPackage);
    return it == m_oPerPackage.end() ? nullptr : it->second;
}

const DuplicateAreaManager::Records* DuplicateAreaManager::GetAreaCopies(Area* poKey) const {
    auto it = m_oPerArea.find(poKey);
    return it == m_oPerArea.end() ? nullptr : it->second;
}

}  // namespace sorvo
