/*
 * Walks areas that show other areas through links, and fills the copies made of them.
 * DuplicateAreaVisitor goes through a package and hands links that ask for their own copy to one
 * shared DuplicateRecursiveVisitor, which reports the template to a callback, gets the copy back
 * and follows the copy's links into nested walks. CloningVisitor makes the new elements and
 * redirects references from the template to the clone; ElementCloningLinkVisitor sets neighbours
 * once the clones sit in the copy. Links need their package and area beforehand, since empty ones
 * are passed over. Nested walks share one path and one failure mark.
 */
#include "menu_engine/loading/cloningvisitors.h"

#include <algorithm>

#include "menu_engine/core/factory.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

// ---- the recursive walk over one template and its copy ----

void DuplicateRecursiveVisitor::Nested(DuplicateRecursiveVisitor& roNested) {
    // The nested walk borrows the path, so a template counts as open at whatever depth it turns up
    // again. The path belongs to the outermost visitor, which must outlive the nested ones.
    roNested.m_poPath = m_poPath;
    // The outermost walk has a null m_pbFailed and lends its own m_bFailed; a deeper walk passes
    // on the pointer it was given. With B nested in A and C nested in B, both B and C write A's
    // flag, so HasFailed gives one answer for the whole chain.
    roNested.m_pbFailed = m_pbFailed ? m_pbFailed : &m_bFailed;
}

// Goes over the template to report its elements, then over the copy to gather links, and last over
// the areas those links show. The callback's start and finish come in pairs: nested pairs fall
// between this walk's own two calls, and a refused template gets neither.
void DuplicateRecursiveVisitor::StartVisit(Package* poPackage, Area* poTemplate,
                                           const PointerVector<AreaLink*>* poLinks) {
    if (!poTemplate || !m_poCallback) return;
    // If A shows B and B shows A, the path is A, B when A comes up again, so the second A is
    // refused here. Without this test the recursion would not end.
    if (std::find(m_poPath->begin(), m_poPath->end(), poTemplate) != m_poPath->end()) {
        if (m_pbFailed) *m_pbFailed = true;
        else m_bFailed = true;
        return;
    }
    m_poPath->push_back(poTemplate);
    // DuplicateAreaVisitor starts the same visitor once per link, so groups left from an earlier
    // walk are dropped; otherwise they would be walked again.
    m_oLinksPerArea = LookupMap<Area*, PointerVector<AreaLink*>>();
    Area* poCopy = m_poCallback->OnStartAreaToDuplicate(poPackage, poTemplate, poLinks);
    m_bVisitingCopy = false;
    poTemplate->Accept(*this);
    // Links are read from the copy, so the pointers passed to nested walks are the copy's own.
    // With no copy nothing is gathered for the loop below and the walk goes on to its finish.
    if (poCopy) {
        m_bVisitingCopy = true;
        poCopy->Accept(*this);
        m_bVisitingCopy = false;
    }
    // Links that can share a copy were grouped by the area they show: three links to one area give
    // one nested walk with a list of three. The package is taken from the first link of the group.
    // A failure skips the remaining groups, but the finish call and the pop below still run.
    for (auto& entry : m_oLinksPerArea) {
        if (HasFailed()) break;
        DuplicateRecursiveVisitor oNested(m_poCallback);
        Nested(oNested);
        AreaLink* poFirst = entry.second.empty() ? nullptr : entry.second[0];
        oNested.StartVisit(poFirst ? poFirst->GetPackage() : nullptr, entry.first, &entry.second);
    }
    m_poCallback->OnFinishAreaToDuplicate();
    // The path must be as it was on entry, or a later sibling link to the same template would be
    // mistaken for a cycle.
    m_poPath->pop_back();
}

void DuplicateRecursiveVisitor::VisitArea(Area* poArea) {
    for (int i = 0; i < poArea->GetNbElement(); ++i)
        if (Element* poElement = poArea->GetElement(i)) poElement->Accept(*this);
}
void DuplicateRecursiveVisitor::VisitPage(Page* poArea) { VisitArea(poArea); }
void DuplicateRecursiveVisitor::VisitButton(Button* poArea) { VisitArea(poArea); }
void DuplicateRecursiveVisitor::VisitCheckBox(CheckBox* poArea) { VisitArea(poArea); }
void DuplicateRecursiveVisitor::VisitCursor(Cursor* poArea) { VisitArea(poArea); }

// The callback hears of elements in the template pass only. In the copy pass the widgets of
// duplicatable elements are entered to reach their links, while other elements are passed over.
void DuplicateRecursiveVisitor::VisitElement(Element* poElement) {
    if (poElement->IsDuplicatable()) {
        if (!m_bVisitingCopy) m_poCallback->OnVisitDuplicatableElement(poElement);
        if (Widget* poWidget = poElement->GetWidget()) poWidget->Accept(*this);
    } else if (!m_bVisitingCopy) {
        m_poCallback->OnVisitNonDuplicatableElement(poElement);
    }
}
void DuplicateRecursiveVisitor::VisitFocusable(Focusable* poElement) {
    // This has to come before VisitElement, which reads the mark to choose the callback. The mark
    // is written on the element itself, in both passes.
    if (m_bForce) poElement->SetDuplicatable(true);
    VisitElement(poElement);
}
void DuplicateRecursiveVisitor::VisitPageFocusable(PageFocusable* poElement) { VisitFocusable(poElement); }
void DuplicateRecursiveVisitor::VisitCheckable(Checkable* poElement) { VisitFocusable(poElement); }
void DuplicateRecursiveVisitor::VisitRadioable(Radioable* poElement) { VisitFocusable(poElement); }

void DuplicateRecursiveVisitor::VisitAreaInstance(AreaInstance* poInstance) {
    // Following the template's links as well would gather links that belong to the template and
    // not to the copy.
    if (m_bVisitingCopy) poInstance->GetLink().Accept(*this);
}
void DuplicateRecursiveVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* p) { VisitAreaInstance(p); }
void DuplicateRecursiveVisitor::VisitButtonInstance(ButtonInstance* p) { VisitAreaInstance(p); }
void DuplicateRecursiveVisitor::VisitCheckBoxInstance(CheckBoxInstance* p) { VisitAreaInstance(p); }
void DuplicateRecursiveVisitor::VisitRadioButtonInstance(RadioButtonInstance* p) { VisitAreaInstance(p); }
void DuplicateRecursiveVisitor::VisitPageInstance(PageInstance* p) { VisitAreaInstance(p); }
void DuplicateRecursiveVisitor::VisitEditBox(EditBox* poEditBox) {
    if (m_bVisitingCopy) poEditBox->GetCursorLink().Accept(*this);
}

void DuplicateRecursiveVisitor::VisitAreaLink(AreaLink* poLink) {
    if (!poLink->GetArea() || HasFailed()) return;
    // A link that asks for its own copy is walked at once, in a list holding only itself, and
    // joins no group. A new visitor is needed because StartVisit resets the groups and the pass
    // flag, which this walk is still using. The list is a local and ends with this call.
    if (poLink->IsNeedingDuplication()) {
        PointerVector<AreaLink*> oOne(1, poLink);
        DuplicateRecursiveVisitor oNested(m_poCallback);
        Nested(oNested);
        // The force setting comes from the link. The grouped walks in StartVisit leave it at its
        // default, false.
        oNested.SetForceFocusableDuplication(poLink->GetForceFocusableDuplication());
        oNested.StartVisit(poLink->GetPackage(), poLink->GetArea(), &oOne);
        return;
    }
    m_oLinksPerArea[poLink->GetArea()].push_back(poLink);
}

// ---- the duplicate-area walk over a package ----

void DuplicateAreaVisitor::VisitPackage(Package* poPackage) {
    for (int i = 0; i < poPackage->GetNbArea(); ++i)
        if (Area* poArea = poPackage->GetArea(i)) poArea->Accept(*this);
}
void DuplicateAreaVisitor::VisitArea(Area* poArea) {
    for (int i = 0; i < poArea->GetNbElement(); ++i)
        if (Element* poElement = poArea->GetElement(i)) poElement->Accept(*this);
}
void DuplicateAreaVisitor::VisitPage(Page* poArea) { VisitArea(poArea); }
void DuplicateAreaVisitor::VisitButton(Button* poArea) { VisitArea(poArea); }
void DuplicateAreaVisitor::VisitCheckBox(CheckBox* poArea) { VisitArea(poArea); }
void DuplicateAreaVisitor::VisitCursor(Cursor* poArea) { VisitArea(poArea); }
// Enters the widget whether or not the element is duplicatable, unlike the recursive walk.
void DuplicateAreaVisitor::VisitElement(Element* poElement) {
    if (Widget* poWidget = poElement->GetWidget()) poWidget->Accept(*this);
}
void DuplicateAreaVisitor::VisitFocusable(Focusable* p) { VisitElement(p); }
void DuplicateAreaVisitor::VisitPageFocusable(PageFocusable* p) { VisitElement(p); }
void DuplicateAreaVisitor::VisitCheckable(Checkable* p) { VisitElement(p); }
void DuplicateAreaVisitor::VisitRadioable(Radioable* p) { VisitElement(p); }
void DuplicateAreaVisitor::VisitAreaInstance(AreaInstance* p) { p->GetLink().Accept(*this); }
void DuplicateAreaVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* p) { VisitAreaInstance(p); }
void DuplicateAreaVisitor::VisitButtonInstance(ButtonInstance* p) { VisitAreaInstance(p); }
void DuplicateAreaVisitor::VisitCheckBoxInstance(CheckBoxInstance* p) { VisitAreaInstance(p); }
void DuplicateAreaVisitor::VisitRadioButtonInstance(RadioButtonInstance* p) { VisitAreaInstance(p); }
void DuplicateAreaVisitor::VisitPageInstance(PageInstance* p) { VisitAreaInstance(p); }
void DuplicateAreaVisitor::VisitEditBox(EditBox* p) {
    p->GetFieldLink().Accept(*this);
    p->GetCursorLink().Accept(*this);
}
void DuplicateAreaVisitor::VisitListBox(ListBox* p) {
    p->GetHeaderLink().Accept(*this);
    p->GetFooterLink().Accept(*this);
    p->GetItemLink().Accept(*this);
}
void DuplicateAreaVisitor::VisitSlider(Slider* p) {
    for (int i = 0; i < p->GetAreaLinkNb(); ++i)
        if (AreaLink* poLink = p->GetAreaLink(i)) poLink->Accept(*this);
}
// Links that can share a copy are ignored here; the recursive walk groups them when it meets them
// inside a copy.
void DuplicateAreaVisitor::VisitAreaLink(AreaLink* poLink) {
    if (!poLink->IsNeedingDuplication() || !poLink->GetPackage() || !poLink->GetArea()) return;
    PointerVector<AreaLink*> oOne(1, poLink);
    // The recursive visitor is shared by all links of this walk, so its force setting is put back
    // after each one and does not leak into the next.
    const bool bSaved = m_poRecursive->GetForceFocusableDuplication();
    m_poRecursive->SetForceFocusableDuplication(poLink->GetForceFocusableDuplication());
    m_poRecursive->StartVisit(poLink->GetPackage(), poLink->GetArea(), &oOne);
    m_poRecursive->SetForceFocusableDuplication(bSaved);
}

// ---- cloning ----

CloningVisitor::CloningVisitor(Area* poClone, const Area* poTemplate) : m_poClone(poClone), m_poTemplate(poTemplate) {}

void CloningVisitor::InitializeClones() { m_poCurrentElement = nullptr; }

// Returns a new element, or null when the source or its widget is missing or the factory makes
// nothing. The widget is required because its type selects what the factory builds. This class
// keeps a pointer to the result but never deletes it.
Element* CloningVisitor::CloneElement(const Element* poSource) {
    InitializeClones();
    Factory* poFactory = Factory::S();
    if (!poSource || !poFactory || !poSource->GetWidget()) return nullptr;
    m_poCurrentElement = poFactory->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(poSource->GetWidget()->GetType()));
    if (!m_poCurrentElement) return nullptr;
    CopyElement(m_poCurrentElement, poSource);
    return m_poCurrentElement;
}

// Relies on CloneElement having checked the source's widget, which is used below without a test.
void CloningVisitor::CopyElement(Element* poTarget, const Element* poSource) {
    poTarget->CopyFrom(poSource);
    CopyUserData(poTarget, poSource);
    if (poTarget->GetWidget()) CopyWidget(poTarget->GetWidget(), poSource->GetWidget());
    if (poSource->GetActionExecuter())
        poTarget->SetActionExecuter(CopyExecuter(poSource->GetActionExecuter(), poTarget));
    for (int i = 0; i < poSource->GetNbKeyframe(); ++i) {
        const Keyframe* poKeyframe = poSource->GetKeyframe(i);
        // Keyframes are made from the widget's type too. One that is missing in the source or
        // cannot be made is skipped, and a new one left unused is deleted.
        Keyframe* poNew = Factory::S()->MakeKeyframe(static_cast<const Widget::ObjectTypeInfo*>(poSource->GetWidget()->GetType()));
        if (!poKeyframe || !poNew) {
            delete poNew;
            continue;
        }
        // Filled before insertion, so InsertKeyframe receives a keyframe that already has its
        // frame index.
        CopyKeyframe(poNew, poKeyframe);
        poTarget->InsertKeyframe(poNew);
    }
}

void CloningVisitor::CopyWidget(Widget* poTarget, const Widget* poSource) {
    poTarget->CopyFrom(poSource);
    if (poSource->GetCurrentState() && poTarget->GetCurrentState())
        poTarget->GetCurrentState()->CopyFrom(poSource->GetCurrentState());
    // The smaller count bounds both sides: with 2 target links and 3 source links, only links 0
    // and 1 are copied. A source link with no area is skipped.
    const int n = std::min(poTarget->GetAreaLinkNb(), poSource->GetAreaLinkNb());
    for (int i = 0; i < n; ++i) {
        const AreaLink* poLink = poSource->GetAreaLink(i);
        if (poLink && poLink->GetArea() && poTarget->GetAreaLink(i)) CopyLink(poTarget->GetAreaLink(i), poLink);
    }
}

// A link that shows the template itself is turned to the clone, so a clone of T refers to the
// clone and not back to T. Links to other areas keep their target.
void CloningVisitor::CopyLink(AreaLink* poTarget, const AreaLink* poSource) {
    if (poSource->GetArea() == m_poTemplate)
        poTarget->CopyFrom(poSource, m_poClone);
    else
        poTarget->CopyFrom(poSource);
}

void CloningVisitor::CopyKeyframe(Keyframe* poTarget, const Keyframe* poSource) {
    poTarget->CopyFrom(poSource);
    CopyUserData(poTarget, poSource);
    poTarget->SetInterpolationType(poSource->GetInterpolationType());
    poTarget->SetFrameIdx(poSource->GetFrameIdx());
    if (poTarget->GetState() && poSource->GetState()) poTarget->GetState()->CopyFrom(poSource->GetState());
    if (poSource->GetActionExecuter())
        poTarget->SetActionExecuter(CopyExecuter(poSource->GetActionExecuter(), poTarget));
}

// Builds an executer of the source's type, with copied actions whose parent is the new owner:
// element, keyframe or area. Returns null if the factory is absent or makes nothing, and callers
// store that null as it is.
ActionExecuter* CloningVisitor::CopyExecuter(const ActionExecuter* poSource, NamedObject* poParent) {
    ActionExecuter* poNew = Factory::S() ? Factory::S()->MakeActionExecuter(static_cast<const ActionExecuter::ObjectTypeInfo*>(poSource->GetType())) : nullptr;
    if (!poNew) return nullptr;
    poNew->Init();
    for (unsigned int i = 0; i < poSource->GetNbActions(); ++i) {
        const Action* poAction = poSource->GetAction(i);
        Action* poCopy = poAction ? Factory::S()->MakeAction(poAction->GetId()) : nullptr;
        if (!poCopy) continue;
        poCopy->CopyFrom(poAction);
        CopyUserData(poCopy, poAction);
        poCopy->SetParent(poParent);
        poNew->InsertAction(poCopy, nullptr, -1);
    }
    // The event table is copied only when both executers are of the event kind.
    const ActionExecuterEvent* poEvents = poSource->Cast(ActionExecuterEvent::Type) ? static_cast<const ActionExecuterEvent*>(poSource) : nullptr;
    ActionExecuterEvent* poTarget = poNew->Cast(ActionExecuterEvent::Type) ? static_cast<ActionExecuterEvent*>(poNew) : nullptr;
    if (poEvents && poTarget) {
        for (unsigned int e = 0; e < poEvents->GetNbEvents(); ++e)
            for (unsigned int p = 0; p < poEvents->GetNbActionsForEvent(e); ++p) {
                // The lookup takes the position first and the event second, the association the
                // other way round: position 0 of event 1 holding action 3 becomes the pair (1, 3).
                // Negative indexes are dropped before the cast, which would turn -1 into a huge
                // unsigned value.
                const int iIndex = poEvents->GetActionIndexForEvent(p, e);
                if (iIndex >= 0) poTarget->AssociateActionIndexToEvent(e, static_cast<unsigned int>(iIndex));
            }
    }
    return poNew;
}

void CloningVisitor::CopyUserData(UserData* poTarget, const UserData* poSource) {
    for (unsigned int i = 0; i < poSource->GetDataNb(); ++i) {
        const UserDataItem* poItem = poSource->GetUserDataItem(i);
        if (!poItem) continue;
        const Variant& value = poItem->GetValue();
        const unsigned int uiKind = value.GetType();
        const FullLink* poLink = uiKind == Variant::TYPE_AREA_LINK      ? value.GetAreaFullLink()
                                 : uiKind == Variant::TYPE_ELEMENT_LINK ? value.GetElementFullLink()
                                 : uiKind == Variant::TYPE_KEYFRAME_LINK ? value.GetKeyframeFullLink()
                                                                         : nullptr;
        // Values that hold no link, and link kinds whose link pointer is null, are added as they
        // stand.
        if (!poLink) {
            poTarget->AddUserData(poItem->GetName(), value);
            continue;
        }
        // A separate FullLink is needed because it may be redirected below; changing the source's
        // link would alter the template's own data.
        FullLink* poCopy = new FullLink;
        poCopy->CopyFrom(poLink);
        // Place 1 in the link is compared with the template's Id, so links into other areas stay
        // as they are. A resolved link has its object replaced, while an unresolved one only gets
        // the clone's Id and is left to be resolved later. m_poClone must not be null whenever
        // m_poTemplate is set.
        if (poCopy->GetObjectCount() >= 2 && m_poTemplate && poCopy->GetObjectId(1) == m_poTemplate->GetId()) {
            if (poCopy->IsResolved())
                poCopy->ModifyObject(1, m_poClone);
            else
                poCopy->SetId(1, m_poClone->GetId());
        }
        Variant oValue;
        if (uiKind == Variant::TYPE_AREA_LINK) oValue.SetAreaFullLink(poCopy);
        else if (uiKind == Variant::TYPE_ELEMENT_LINK) oValue.SetElementFullLink(poCopy);
        else oValue.SetKeyframeFullLink(poCopy);
        poTarget->AddUserData(poItem->GetName(), oValue);
    }
}

// The copied actions get the clone as their parent. Nothing happens when the template is absent or
// has no executer.
void CloningVisitor::CloneAreaActions() {
    if (m_poTemplate && m_poTemplate->GetActionExecuter())
        m_poClone->SetActionExecuter(CopyExecuter(m_poTemplate->GetActionExecuter(), m_poClone));
}

void CloningVisitor::CloneAreaUserData() {
    if (m_poTemplate) CopyUserData(m_poClone, m_poTemplate);
}

// ---- neighbours of a copy ----

void ElementCloningLinkVisitor::StartLinkSolving() {
    // The clones must already be in the copy, because neighbours are looked up there. Plain
    // elements fall into the empty VisitElement.
    for (int i = 0; i < m_poCopy->GetNbElement(); ++i)
        if (Element* poElement = m_poCopy->GetElement(i)) poElement->Accept(*this);
}

void ElementCloningLinkVisitor::VisitFocusable(Focusable* poElement) {
    // Only the copy's own clones: a shared element keeps the neighbours it has in its template.
    if (poElement->GetParent() != m_poCopy) return;
    const Focusable* poSource = cast<Focusable>(m_poTemplate->FindElement(poElement->GetId()));
    if (!poSource) return;
    // Neighbours are carried over as Ids, not pointers, since the template's pointers lead to the
    // template's elements. A direction with no neighbour gets Id 0.
    for (const auto& entry : poSource->GetNeighbors().GetObjects()) {
        const ControllerDirectionKey key = ControllerDirectionKey::FromKey(entry.first);
        poElement->SetNeighborTag(key, entry.second ? entry.second->GetId() : Id(0u));
    }
    poElement->ResolveNeighbors();
}
void ElementCloningLinkVisitor::VisitPageFocusable(PageFocusable* p) { VisitFocusable(p); }
void ElementCloningLinkVisitor::VisitCheckable(Checkable* p) { VisitFocusable(p); }
void ElementCloningLinkVisitor::VisitRadioable(Radioable* p) { VisitFocusable(p); }

}  // namespace sorvo
