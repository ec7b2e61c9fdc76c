/*
 * Tallies the objects that cloning an area would create, without creating any.
 * AreaCloningCountProcess receives a template area or a duplicatable element and starts a
 * CloningCountVisitor on it. That visitor descends through user data, executers, actions, widgets,
 * states and keyframes, and hands what it finds to the InstanceCountVisitor, which adds one under
 * the object's kind. The totals gather in that one census across calls, while the descending
 * visitors are temporary.
 */
#include "menu_engine/loading/censusvisitors.h"

#include "menu_engine/core/userdata.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

InstanceCountVisitor::InstanceCountVisitor() {
    // The array has no initialiser of its own, so the counters need clearing before the first
    // visit increments them.
    for (unsigned int& ruiCount : m_auiCounts) ruiCount = 0;
}

// ---- what cloning creates ----

void CloningCountVisitor::CountUserData(const UserData* poObject) {
    // A missing or empty container adds nothing, not even itself. A container with two items, one
    // of them holding an area link, hands over four objects: the container, both items and the
    // link.
    const VariantContainer* poContainer = poObject ? poObject->GetContainer() : nullptr;
    if (!poContainer || poContainer->GetDataNb() == 0) return;
    poContainer->Accept(*m_poCensus);
    for (unsigned int i = 0; i < poContainer->GetDataNb(); ++i) {
        const UserDataItem* poItem = poContainer->GetUserDataItem(i);
        if (!poItem) continue;
        poItem->Accept(*m_poCensus);
        const Variant& value = poItem->GetValue();
        // Only these three variant types are asked for a link, each through its own getter. Any
        // other type leaves null, and the item alone is counted.
        const FullLink* poLink = value.GetType() == Variant::TYPE_AREA_LINK      ? value.GetAreaFullLink()
                                 : value.GetType() == Variant::TYPE_ELEMENT_LINK ? value.GetElementFullLink()
                                 : value.GetType() == Variant::TYPE_KEYFRAME_LINK ? value.GetKeyframeFullLink()
                                                                                  : nullptr;
        if (poLink) poLink->Accept(*m_poCensus);
    }
}

void CloningCountVisitor::CountCaller(const ActionCaller* poCaller) {
    CountUserData(poCaller);
    ActionExecuter* poExecuter = poCaller->GetActionExecuter();
    // An executer without actions is left out altogether. Otherwise Accept picks the visit for its
    // actual kind, which decides whether an event list is counted too.
    if (poExecuter && poExecuter->GetNbActions() > 0) poExecuter->Accept(*this);
}

// The five area kinds do not count the area itself, because OnStartAreaToDuplicate has already
// handed it to the census; counting it here would double it. Their elements are not walked either:
// they arrive one at a time through OnVisitDuplicatableElement.
void CloningCountVisitor::VisitArea(Area* p) { CountCaller(p); }
void CloningCountVisitor::VisitPage(Page* p) { CountCaller(p); }
void CloningCountVisitor::VisitButton(Button* p) { CountCaller(p); }
void CloningCountVisitor::VisitCheckBox(CheckBox* p) { CountCaller(p); }
void CloningCountVisitor::VisitCursor(Cursor* p) { CountCaller(p); }

void CloningCountVisitor::VisitElement(Element* p) {
    // Dispatch picks the element's real kind, so a Focusable goes under index 6 and not under
    // Element's 5. That is why the derived kinds below can share this walk.
    static_cast<const Element*>(p)->Accept(*m_poCensus);
    CountCaller(p);
    if (p->GetWidget()) p->GetWidget()->Accept(*this);
    // The widget and the keyframes are visited with this visitor, not the census, so that their
    // states, links and actions are reached as well.
    for (int i = 0; i < p->GetNbKeyframe(); ++i)
        if (Keyframe* poKeyframe = p->GetKeyframe(i)) poKeyframe->Accept(*this);
}
void CloningCountVisitor::VisitFocusable(Focusable* p) { VisitElement(p); }
void CloningCountVisitor::VisitPageFocusable(PageFocusable* p) { VisitElement(p); }
void CloningCountVisitor::VisitCheckable(Checkable* p) { VisitElement(p); }
void CloningCountVisitor::VisitRadioable(Radioable* p) { VisitElement(p); }

void CloningCountVisitor::CountWidget(Widget* poWidget) {
    // All widget kinds share this path. The widget is counted under its real kind, then its
    // current state if it has one.
    static_cast<const Widget*>(poWidget)->Accept(*m_poCensus);
    if (const State* poState = poWidget->GetCurrentState()) poState->Accept(*m_poCensus);
    for (int i = 0; i < poWidget->GetAreaLinkNb(); ++i) {
        AreaLink* poLink = poWidget->GetAreaLink(i);
        // A link with no area is passed over; a widget with three links and one area set hands
        // over one.
        if (poLink && poLink->GetArea()) static_cast<const AreaLink*>(poLink)->Accept(*m_poCensus);
    }
}
void CloningCountVisitor::VisitText(Text* p) { CountWidget(p); }
void CloningCountVisitor::VisitImage(Image* p) { CountWidget(p); }
void CloningCountVisitor::VisitRectShape(RectShape* p) { CountWidget(p); }
void CloningCountVisitor::VisitListBox(ListBox* p) { CountWidget(p); }
void CloningCountVisitor::VisitEditBox(EditBox* p) { CountWidget(p); }
void CloningCountVisitor::VisitPlaceholder(Placeholder* p) { CountWidget(p); }
void CloningCountVisitor::VisitWindow(Window* p) { CountWidget(p); }
void CloningCountVisitor::VisitSlider(Slider* p) { CountWidget(p); }
void CloningCountVisitor::VisitAreaInstance(AreaInstance* p) { CountWidget(p); }
void CloningCountVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* p) { CountWidget(p); }
void CloningCountVisitor::VisitButtonInstance(ButtonInstance* p) { CountWidget(p); }
void CloningCountVisitor::VisitCheckBoxInstance(CheckBoxInstance* p) { CountWidget(p); }
void CloningCountVisitor::VisitRadioButtonInstance(RadioButtonInstance* p) { CountWidget(p); }
void CloningCountVisitor::VisitPageInstance(PageInstance* p) { CountWidget(p); }

void CloningCountVisitor::VisitKeyframe(Keyframe* p) {
    // A keyframe brings its state, and as an action caller also its user data and executer.
    static_cast<const Keyframe*>(p)->Accept(*m_poCensus);
    if (const State* poState = p->GetState()) poState->Accept(*m_poCensus);
    CountCaller(p);
}

// The action itself does not go to the census; only its user data does.
void CloningCountVisitor::VisitAction(Action* p) { CountUserData(p); }

void CloningCountVisitor::CountExecuterActions(ActionExecuter* poExecuter) {
    // The executer is counted before its actions are visited. Empty action slots are skipped.
    static_cast<const ActionExecuter*>(poExecuter)->Accept(*m_poCensus);
    for (unsigned int i = 0; i < poExecuter->GetNbActions(); ++i)
        if (Action* poAction = poExecuter->GetAction(i)) poAction->Accept(*this);
}
void CloningCountVisitor::VisitActionExecuter(ActionExecuter* p) { CountExecuterActions(p); }
void CloningCountVisitor::VisitActionExecuterEvent(ActionExecuterEvent* p) {
    CountExecuterActions(p);
    // Adds the executer's number of events, not one: a slider executer with three events raises
    // index 63 by one and index 64 by three.
    m_poCensus->CountActionIndexVector(p->GetNbEvents());
}
// Each specialised executer forwards to the event visit, so its event list is counted exactly
// once.
void CloningCountVisitor::VisitActionExecuterInputable(ActionExecuterInputable* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterFocusable(ActionExecuterFocusable* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterPage(ActionExecuterPage* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterEditbox(ActionExecuterEditbox* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterListbox(ActionExecuterListbox* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterPageInstance(ActionExecuterPageInstance* p) { VisitActionExecuterEvent(p); }
void CloningCountVisitor::VisitActionExecuterSlider(ActionExecuterSlider* p) { VisitActionExecuterEvent(p); }

// ---- counting process ----

Area* AreaCloningCountProcess::OnStartAreaToDuplicate(Package*, Area* poTemplate, const PointerVector<AreaLink*>*) {
    // Without a template nothing is counted and null goes back to the walker.
    if (!poTemplate) return nullptr;
    static_cast<const Area*>(poTemplate)->Accept(*m_poCensus);
    CloningCountVisitor oCounter(m_poCensus);
    poTemplate->Accept(oCounter);
    return poTemplate;
}

void AreaCloningCountProcess::OnVisitDuplicatableElement(Element* poElement) {
    // The counter holds nothing but the census pointer, so a fresh one for each element loses no
    // totals.
    CloningCountVisitor oCounter(m_poCensus);
    poElement->Accept(oCounter);
}

}  // namespace sorvo
