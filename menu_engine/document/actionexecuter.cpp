/*
 * Stores the actions of one caller and runs them, either all in order or only those bound to an
 * event number. An event executer keeps one list per event, holding byte-sized indices into the
 * shared action array, so a change to that array may also have to rewrite the lists. Init must
 * build the lists before actions can be bound. For a raised event, ExecuteActions walks its list
 * and ExecuteEventActions picks the typed hook, passing numbers a class does not handle down to
 * its base. Execute follows when the hook returns false.
 */
#include "menu_engine/document/actionexecuter.h"

#include "menu_engine/document/action.h"
#include "menu_engine/document/standardactions.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_ROOT_TYPE(ActionExecuter);
SORVO_DEFINE_TYPE(ActionExecuterEvent, ActionExecuter);
SORVO_DEFINE_TYPE(ActionExecuterInputable, ActionExecuterEvent);
SORVO_DEFINE_TYPE(ActionExecuterFocusable, ActionExecuterInputable);
// The page executer descends from the inputable one, not the focusable one, so it has no focus
// events and uses the numbers from 11 up for its own.
SORVO_DEFINE_TYPE(ActionExecuterPage, ActionExecuterInputable);
SORVO_DEFINE_TYPE(ActionExecuterPageInstance, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterListbox, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterEditbox, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterSlider, ActionExecuterFocusable);

// The index list is a template instance, so its static pool needs an explicit specialization. The
// initializer makes this a definition; without one, C++ would take it as a declaration only.
template <>
MemoryPool<TActionsIndex> TActionsIndex::ms_pool(0, nullptr);
SORVO_DEFINE_CENSUS_POOL(ActionExecuter);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterEvent);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterInputable);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterFocusable);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterPage);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterPageInstance);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterListbox);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterEditbox);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterSlider);

// Actions still in the array are owned here. One taken out by RemoveAction is no longer reached by
// this loop.
ActionExecuter::~ActionExecuter() {
    for (Action* poAction : m_oActions) delete poAction;
}

void ActionExecuter::Accept(Visitor& roVisitor) { roVisitor.VisitActionExecuter(this); }
void ActionExecuter::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitActionExecuter(this); }

// On success the executer owns the action; on false nothing was stored and it stays with the
// caller. A negative position, or one at or past the end, appends: with three actions, 1 inserts
// before the second, while -1 and 3 both append.
bool ActionExecuter::InsertAction(Action* poAction, Vector<unsigned int>* poEvents, int iPosition) {
    (void)poEvents;
    if (!poAction || GetNbActions() >= MAX_ACTIONS) return false;
    if (iPosition >= 0 && static_cast<unsigned int>(iPosition) < GetNbActions())
        m_oActions.insert(m_oActions.begin() + iPosition, poAction);
    else
        m_oActions.push_back(poAction);
    return true;
}

// Takes the action out without deleting it, so ownership goes back to the caller.
void ActionExecuter::RemoveAction(Action* poAction) {
    const int iIndex = GetActionIndex(poAction);
    if (iIndex >= 0) m_oActions.erase(m_oActions.begin() + iIndex);
}

void ActionExecuter::SwapAction(Action* poFirst, Action* poSecond) {
    const int iFirst = GetActionIndex(poFirst);
    const int iSecond = GetActionIndex(poSecond);
    if (iFirst >= 0 && iSecond >= 0) std::swap(m_oActions[iFirst], m_oActions[iSecond]);
}

// Runs the whole array whatever Execute returns; only the event version below can stop early. The
// same output flag goes to each action, so a later one sees what an earlier one set.
bool ActionExecuter::ExecuteActions(ActionIOState* poPayload, bool& rbOutput) {
    const unsigned int uiCount = GetNbActions();
    for (unsigned int i = 0; i < uiCount; ++i) {
        Action* poAction = GetAction(i);
        if (poAction && poAction->IsEnabled()) poAction->Execute(poPayload, rbOutput);
    }
    return false;
}

int ActionExecuter::GetActionIndex(const Action* poAction) const {
    if (!poAction) return -1;
    for (unsigned int i = 0; i < GetNbActions(); ++i)
        if (m_oActions[i] == poAction) return static_cast<int>(i);
    return -1;
}

// Frees only the index lists. The actions themselves go in the base destructor, which runs
// afterwards.
ActionExecuterEvent::~ActionExecuterEvent() {
    for (TActionsIndex* poList : m_oEvents) delete poList;
}

void ActionExecuterEvent::Accept(Visitor& roVisitor) { roVisitor.VisitActionExecuterEvent(this); }
void ActionExecuterEvent::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitActionExecuterEvent(this); }

// GetNbEvents is virtual and a constructor would not reach a derived class's count, so the lists
// are built in this separate step. A focusable executer gets 15 of them. The loop adds only what
// is lacking, so a repeated call adds no further lists.
void ActionExecuterEvent::Init() {
    ActionExecuter::Init();
    const unsigned int uiCount = GetNbEvents();
    m_oEvents.reserve(uiCount);
    while (m_oEvents.size() < uiCount) m_oEvents.push_back(new TActionsIndex);
}

// The second test covers the time before Init, when the event number is valid but its list does
// not exist yet.
TActionsIndex* ActionExecuterEvent::GetList(unsigned int uiEvent) const {
    return uiEvent < GetNbEvents() && uiEvent < m_oEvents.size() ? m_oEvents[uiEvent] : nullptr;
}

bool ActionExecuterEvent::InsertAction(Action* poAction, Vector<unsigned int>* poEvents, int iPosition) {
    if (!ActionExecuter::InsertAction(poAction, poEvents, iPosition)) return false;
    // The index is found by pointer and the first match wins, so the action must not be in the
    // executer already.
    const unsigned int uiIndex = static_cast<unsigned int>(GetActionIndex(poAction));
    // Entries at or above the new index belong to actions that moved up one place. Inserting at 1
    // turns a list of 0, 1, 2 into 0, 2, 3. This has to come before the new action is bound, or
    // its own entry would be raised as well.
    for (TActionsIndex* poList : m_oEvents)
        if (poList)
            for (unsigned char& rucEntry : *poList)
                if (rucEntry >= uiIndex) ++rucEntry;
    if (poEvents)
        for (unsigned int uiEvent : *poEvents) AssociateActionToEvent(uiEvent, poAction);
    return true;
}

void ActionExecuterEvent::RemoveAction(Action* poAction) {
    // The index is read while the action is still in the array, since the lists know it only by
    // that number.
    const int iIndex = GetActionIndex(poAction);
    if (iIndex < 0) return;
    for (TActionsIndex* poList : m_oEvents) {
        if (!poList) continue;
        // Goes backwards so that an erase does not shift entries still to be visited; an action
        // bound twice loses both entries.
        for (std::size_t i = poList->size(); i-- > 0;)
            if ((*poList)[i] == iIndex) poList->erase(poList->begin() + static_cast<std::ptrdiff_t>(i));
        // Closes the gap left in the array: removing action 1 turns 0, 1, 3 into 0, 3 and then
        // into 0, 2.
        for (unsigned char& rucEntry : *poList)
            if (rucEntry > iIndex) --rucEntry;
    }
    ActionExecuter::RemoveAction(poAction);
}

// Bindings belong to the actions, not to their places, so the lists are adjusted to let each
// action keep its events after the swap.
void ActionExecuterEvent::SwapAction(Action* poFirst, Action* poSecond) {
    const int iFirst = GetActionIndex(poFirst);
    const int iSecond = GetActionIndex(poSecond);
    if (iFirst < 0 || iSecond < 0) return;
    for (TActionsIndex* poList : m_oEvents) {
        if (!poList) continue;
        unsigned char* pucFirst = nullptr;
        unsigned char* pucSecond = nullptr;
        for (unsigned char& rucEntry : *poList) {
            if (rucEntry == iFirst)
                pucFirst = &rucEntry;
            else if (rucEntry == iSecond)
                pucSecond = &rucEntry;
        }
        // With actions 0 and 2 swapped, a list holding just 0 now holds 2 and still names the same
        // action. A list holding both is left alone: it names both actions either way, and they
        // trade turns in that event.
        if (pucFirst && !pucSecond)
            *pucFirst = static_cast<unsigned char>(iSecond);
        else if (pucSecond && !pucFirst)
            *pucSecond = static_cast<unsigned char>(iFirst);
    }
    ActionExecuter::SwapAction(poFirst, poSecond);
}

// Looks past the given position for the first enabled action that is not a pop, and that action
// alone decides. For pop, pop, push of a missing page, both pops get true. With some other action
// before the push, the push is not looked at.
bool ActionExecuterEvent::LeadsToMissingPage(unsigned int uiPosition, unsigned int uiEvent) const {
    const unsigned int uiCount = GetNbActionsForEvent(uiEvent);
    for (unsigned int i = uiPosition + 1; i < uiCount; ++i) {
        const Action* poAction = GetActionForEvent(i, uiEvent);
        if (!poAction || !poAction->IsEnabled() || cast<ActionPopPage>(poAction)) continue;
        // Filled in for the call's sake; only the yes or no is used here.
        Id oPackage, oPage;
        return PushesMissingPage(poAction, oPackage, oPage);
    }
    return false;
}

bool ActionExecuterEvent::ExecuteActions(unsigned int uiEvent, ActionIOState* poPayload, bool& rbOutput) {
    // The count is read once. Should an action shorten the list while it runs, the position check
    // behind GetActionForEvent gives null and the loop skips that turn.
    const unsigned int uiCount = GetNbActionsForEvent(uiEvent);
    for (unsigned int i = 0; i < uiCount; ++i) {
        Action* poAction = GetActionForEvent(i, uiEvent);
        if (!poAction || !poAction->IsEnabled()) continue;
        // The pops of a page replaced by one that is not loaded are left out: the page stays.
        if (cast<ActionPopPage>(poAction) && LeadsToMissingPage(i, uiEvent)) continue;
        // A hook returning true replaces this action's Execute, but the event goes on to the next
        // action. Only a true from Execute ends the event.
        if (ExecuteEventActions(poAction, uiEvent, poPayload)) continue;
        if (poAction->Execute(poPayload, rbOutput)) break;
    }
    return false;
}

void ActionExecuterEvent::AssociateActionToEvent(unsigned int uiEvent, Action* poAction) {
    const int iIndex = GetActionIndex(poAction);
    if (iIndex >= 0) AssociateActionIndexToEvent(uiEvent, static_cast<unsigned int>(iIndex));
}

void ActionExecuterEvent::AssociateActionIndexToEvent(unsigned int uiEvent, unsigned int uiIndex) {
    TActionsIndex* poList = GetList(uiEvent);
    // Entries are unsigned chars, so 255 is the highest index a list can hold; a larger one would
    // wrap to another action.
    if (!poList || uiIndex > 255) return;
    // Keeps an ascending list ascending, so actions run in array order whatever the order of
    // binding: 3 goes into 0, 2, 5 between 2 and 5. An equal index is not refused, so an action
    // bound twice to an event has two turns.
    auto it = poList->begin();
    while (it != poList->end() && *it <= uiIndex) ++it;
    poList->insert(it, static_cast<unsigned char>(uiIndex));
}

// Removes only the first matching entry, so an action bound twice to the event keeps one turn.
void ActionExecuterEvent::DissociateActionFromEvent(unsigned int uiEvent, Action* poAction) {
    TActionsIndex* poList = GetList(uiEvent);
    const int iIndex = GetActionIndex(poAction);
    if (!poList || iIndex < 0) return;
    for (auto it = poList->begin(); it != poList->end(); ++it)
        if (*it == iIndex) {
            poList->erase(it);
            return;
        }
}

// The second argument is a position in the event's list, not an action index: in a list of 0, 2,
// position 1 unbinds action 2.
void ActionExecuterEvent::DissociateActionIndexFromEvent(unsigned int uiEvent, unsigned int uiPosition) {
    TActionsIndex* poList = GetList(uiEvent);
    if (poList && uiPosition < poList->size()) poList->erase(poList->begin() + uiPosition);
}

unsigned int ActionExecuterEvent::GetNbActionsForEvent(unsigned int uiEvent) const {
    const TActionsIndex* poList = GetList(uiEvent);
    return poList ? static_cast<unsigned int>(poList->size()) : 0u;
}

// Position comes first and event second, the reverse of the dissociate call above; both are
// unsigned, so the compiler accepts them swapped. The byte widens to int, which keeps -1 distinct
// from index 255.
int ActionExecuterEvent::GetActionIndexForEvent(unsigned int uiPosition, unsigned int uiEvent) const {
    const TActionsIndex* poList = GetList(uiEvent);
    return poList && uiPosition < poList->size() ? (*poList)[uiPosition] : -1;
}

Action* ActionExecuterEvent::GetActionForEvent(unsigned int uiPosition, unsigned int uiEvent) const {
    const int iIndex = GetActionIndexForEvent(uiPosition, uiEvent);
    return iIndex >= 0 ? GetAction(static_cast<unsigned int>(iIndex)) : nullptr;
}

// Sets capacity only; the list's length and its bindings stay the same.
void ActionExecuterEvent::ReserveActionIndex(unsigned int uiCount, unsigned int uiEvent) {
    if (TActionsIndex* poList = GetList(uiEvent)) poList->reserve(uiCount);
}

// The end of the chain of overrides. A number with no hook gives false, which lets ExecuteActions
// go on to the action's Execute.
bool ActionExecuterEvent::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    (void)poPayload;
    switch (uiEvent) {
        case 0: return poAction->OnPostLoading();
        case 1: return poAction->OnPreDraw();
        case 2: return poAction->OnPostDraw();
        default: return false;
    }
}

namespace {

// The hooks take references, so a null payload still needs real objects to refer to; these last as
// long as the program.
const KeyInput kNoKey;
const MouseInput kNoMouse;

// The payload's key; the default key when there is none.
const KeyInput& KeyOrDefault(const ActionIOState* poPayload) {
    return poPayload && poPayload->m_poKey ? *poPayload->m_poKey : kNoKey;
}

// Both branches are const lvalues of one type, so the result refers to the payload's own input and
// not to a temporary copy.
const MouseInput& MouseOf(const ActionIOState* poPayload) { return poPayload ? poPayload->m_oMouse : kNoMouse; }

}  // namespace

// Each class needs its own Accept, because the pasted name selects the visitor function for
// exactly that class. The macro expands to whole function bodies, so its uses take no semicolon.
#define SORVO_EXECUTER_VISITS_(Class)                                                    \
    void Class::Accept(Visitor& roVisitor) { roVisitor.Visit##Class(this); }            \
    void Class::Accept(ConstVisitor& roVisitor) const { roVisitor.Visit##Class(this); }
SORVO_EXECUTER_VISITS_(ActionExecuterInputable)
SORVO_EXECUTER_VISITS_(ActionExecuterFocusable)
SORVO_EXECUTER_VISITS_(ActionExecuterPage)
SORVO_EXECUTER_VISITS_(ActionExecuterPageInstance)
SORVO_EXECUTER_VISITS_(ActionExecuterListbox)
SORVO_EXECUTER_VISITS_(ActionExecuterEditbox)
SORVO_EXECUTER_VISITS_(ActionExecuterSlider)
#undef SORVO_EXECUTER_VISITS_

unsigned int ActionExecuterInputable::GetNbEvents() const { return 11; }
// Each count is the highest event number the class handles plus one, inherited events included: 0
// to 10 from the inputable executer and 11 to 14 here make 15. A new case in a switch below needs
// a higher count too, or GetList refuses its number and the hook is not reached.
unsigned int ActionExecuterFocusable::GetNbEvents() const { return 15; }
// Five page events, 11 to 15, on top of the inputable 11.
unsigned int ActionExecuterPage::GetNbEvents() const { return 16; }
unsigned int ActionExecuterPageInstance::GetNbEvents() const { return 16; }
// Two events, 15 and 16, on top of the focusable 15.
unsigned int ActionExecuterListbox::GetNbEvents() const { return 17; }
unsigned int ActionExecuterEditbox::GetNbEvents() const { return 17; }
unsigned int ActionExecuterSlider::GetNbEvents() const { return 16; }

// Handles 3 to 10 and leaves 0 to 2 to the base class. Derived classes must start at 11, since a
// reused lower number would hide the hook here.
bool ActionExecuterInputable::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    switch (uiEvent) {
        case 3: return poAction->OnKeyDown(KeyOrDefault(poPayload));
        case 4: return poAction->OnKeyUp(KeyOrDefault(poPayload));
        case 5: return poAction->OnMouseDown(MouseOf(poPayload));
        case 6: return poAction->OnMouseUp(MouseOf(poPayload));
        case 7: return poAction->OnMouseDoubleClick(MouseOf(poPayload));
        case 8: return poAction->OnMouseMove(MouseOf(poPayload));
        case 9: return poAction->OnMouseEnter(MouseOf(poPayload));
        case 10: return poAction->OnMouseLeave(MouseOf(poPayload));
        default: return ActionExecuterEvent::ExecuteEventActions(poAction, uiEvent, poPayload);
    }
}

bool ActionExecuterFocusable::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    switch (uiEvent) {
        case 11: return poAction->OnSetFocus();
        case 12: return poAction->OnKillFocus();
        case 13: return poAction->OnActivate();
        case 14: return poAction->OnEscape();
        default: return ActionExecuterInputable::ExecuteEventActions(poAction, uiEvent, poPayload);
    }
}

// The numbers from 11 to 14 mean something else here than in a focusable executer: 11 is OnEnter,
// there OnSetFocus. An event number therefore has a meaning only together with the class of the
// executer.
bool ActionExecuterPage::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    switch (uiEvent) {
        case 11: return poAction->OnEnter();
        case 12: return poAction->OnExit();
        // The payload is tested anew in each case because the hooks accept a null page and a tick
        // of 0 in its place.
        case 13: return poAction->OnOverlapped(poPayload ? poPayload->m_poPage : nullptr);
        case 14: return poAction->OnUnOverlapped(poPayload ? poPayload->m_poPage : nullptr);
        case 15: return poAction->OnTick(poPayload ? poPayload->m_uiTick : 0u);
        default: return ActionExecuterInputable::ExecuteEventActions(poAction, uiEvent, poPayload);
    }
}

bool ActionExecuterPageInstance::ExecuteEventActions(Action* poAction, unsigned int uiEvent,
                                                     ActionIOState* poPayload) {
    if (uiEvent != 15) return ActionExecuterFocusable::ExecuteEventActions(poAction, uiEvent, poPayload);
    if (!poPayload) {
        // The hook needs something to write to; without a payload, the element it chooses is
        // dropped.
        Focusable* poResult = nullptr;
        return poAction->OnEnterPageInstance(nullptr, nullptr, nullptr, poResult);
    }
    // The result is passed by reference, so the hook writes into the payload, where the raiser can
    // read it. A later action on the same event sees that value and may replace it.
    return poAction->OnEnterPageInstance(poPayload->m_poPageInstance, poPayload->m_poFocusable,
                                         poPayload->m_poOwnPageInstance, poPayload->m_poResult);
}

// Number 15 is the first one free after the focusable events, so the listbox, edit box, slider and
// page instance each give it their own meaning.
bool ActionExecuterListbox::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    switch (uiEvent) {
        case 15: return poAction->OnListboxSelectionChanged(KeyOrDefault(poPayload), MouseOf(poPayload));
        case 16: return poAction->OnListboxOverChanged(KeyOrDefault(poPayload), MouseOf(poPayload));
        default: return ActionExecuterFocusable::ExecuteEventActions(poAction, uiEvent, poPayload);
    }
}

bool ActionExecuterEditbox::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    switch (uiEvent) {
        case 15: return poAction->OnEditboxTextChange(KeyOrDefault(poPayload), MouseOf(poPayload));
        case 16: return poAction->OnEditboxMoveCursor(KeyOrDefault(poPayload), MouseOf(poPayload));
        default: return ActionExecuterFocusable::ExecuteEventActions(poAction, uiEvent, poPayload);
    }
}

bool ActionExecuterSlider::ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) {
    if (uiEvent == 15) return poAction->OnSliderValueChanged(KeyOrDefault(poPayload), MouseOf(poPayload));
    return ActionExecuterFocusable::ExecuteEventActions(poAction, uiEvent, poPayload);
}

}  // namespace sorvo
