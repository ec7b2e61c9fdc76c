/*
 * Implements the elements that take focus and input, with checkable and radio variants. Pressed,
 * selected and mouse-over states are masks with a bit per controller, and changes to a mask or
 * flag made here are reported to the widget. Input first goes to the element's event actions and
 * handlers, then to its widget if the element is selectable. Requests that concern the whole page,
 * such as defaults and enabling, go through the parent page. The property accessors at the end of
 * the Focusable part expose the same state to the generic property system.
 */
#include "menu_engine/document/focusable.h"

#include <algorithm>

#include "menu_engine/document/page.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Focusable, Element);
SORVO_DEFINE_TYPE(PageFocusable, Focusable);
SORVO_DEFINE_TYPE(Checkable, Focusable);
SORVO_DEFINE_TYPE(Radioable, Checkable);

SORVO_DEFINE_CENSUS_POOL(Focusable);
SORVO_DEFINE_CENSUS_POOL(PageFocusable);
SORVO_DEFINE_CENSUS_POOL(Checkable);
SORVO_DEFINE_CENSUS_POOL(Radioable);

SORVO_DEFINE_ACCEPT(Focusable)
SORVO_DEFINE_ACCEPT(PageFocusable)
SORVO_DEFINE_ACCEPT(Checkable)
SORVO_DEFINE_ACCEPT(Radioable)

const TypedProperty<Focusable> Focusable::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::CONTROLLER_INPUT, 0, &Focusable::InternalGetControllerInput, &Focusable::InternalSetControllerInput},
    {genericproperty::NEIGHBOR, 0, &Focusable::InternalGetNeighbor, &Focusable::InternalSetNeighbor},
    {genericproperty::ENABLED, 0, &Focusable::InternalGetEnabled, &Focusable::InternalSetEnabled},
    {genericproperty::PRESSED, 0, &Focusable::InternalGetPressed},
    {genericproperty::SELECTED, 0, &Focusable::InternalGetSelected, &Focusable::InternalSetSelected},
    {genericproperty::MOUSE_OVER, 0, &Focusable::InternalGetMouseOver},
};
// The table is defined above the set because statics of one source file are initialised in order
// of definition, and the set is built from the table. PRESSED and MOUSE_OVER are listed without a
// setter.
MapPropertySet Focusable::ms_propertiesSet(Focusable::ms_propertiesArray, SORVO_COUNT_OF(Focusable::ms_propertiesArray));

const TypedProperty<Checkable> Checkable::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::CHECKED, 0, &Checkable::InternalGetChecked, &Checkable::InternalSetChecked},
};
MapPropertySet Checkable::ms_propertiesSet(Checkable::ms_propertiesArray, SORVO_COUNT_OF(Checkable::ms_propertiesArray));

namespace {

// The controller a keyed property names; controller 8 without one.
InputType ControllerKey(const AnonymousType& parameter) {
    // The parameter arrives untyped, so its type is tested first; a plain property without a key
    // takes the fallback.
    const SpecificType<InputType>* poKey = cast<SpecificType<InputType>>(&parameter);
    return poKey ? poKey->GetValue() : InputType(InputType::NONE);
}

// Neighbors are keyed by controller and direction together, so the fallback has to fill both parts
// with NONE.
ControllerDirectionKey DirectionKey(const AnonymousType& parameter) {
    const SpecificType<ControllerDirectionKey>* poKey = cast<SpecificType<ControllerDirectionKey>>(&parameter);
    return poKey ? poKey->GetValue() : ControllerDirectionKey(InputType(InputType::NONE), Direction::NONE);
}

// Action events of a focusable.
enum : unsigned int {
    // These numbers go to ExecuteEventActions unchanged, so they have to agree with the event
    // numbers the actions are stored under.
    EVENT_KEY_DOWN = 3,
    EVENT_KEY_UP = 4,
    EVENT_MOUSE_DOWN = 5,
    EVENT_MOUSE_UP = 6,
    EVENT_DOUBLE_CLICK = 7,
    EVENT_MOUSE_MOVE = 8,
    EVENT_MOUSE_ENTER = 9,
    EVENT_MOUSE_LEAVE = 10,
    EVENT_SET_FOCUS = 11,
    EVENT_KILL_FOCUS = 12,
    EVENT_ACTIVATE = 13,
    EVENT_ESCAPE = 14,
};

}  // namespace

// The masks are assigned directly, without telling the widget, while the enabled flag goes through
// InternalEnable, which does tell it when the flag changes. Neighbors and event handlers are not
// copied here.
void Focusable::CopyFrom(const EngineObject* poOther) {
    Element::CopyFrom(poOther);
    const Focusable* poFocusable = cast<Focusable>(poOther);
    if (!poFocusable) return;
    m_oInputController = poFocusable->m_oInputController;
    m_oPressed = poFocusable->m_oPressed;
    m_oSelected = poFocusable->m_oSelected;
    m_oOver = poFocusable->m_oOver;
    InternalEnable(poFocusable->IsEnabled());
}

// Null when the parent is not a page. An element shared with a duplicated area keeps its template
// as parent, so it answers the template's page and not the copy's.
Page* Focusable::GetPage() const { return cast<Page>(GetParent()); }

bool Focusable::IsDefault(InputType controller) const {
    const Page* poPage = GetPage();
    return poPage && poPage->GetDefaultElement(controller) == this;
}

void Focusable::SetDefault(InputType controller, bool bDefault) {
    Page* poPage = GetPage();
    if (!poPage) return;
    // Clearing is done just when this element holds the default; otherwise it would wipe the
    // default of another element.
    if (bDefault)
        poPage->SetDefaultElement(controller, this, true);
    else if (IsDefault(controller))
        poPage->SetDefaultElement(controller, nullptr, true);
}

// With a page the request goes through EnableElement, and the direct write through InternalEnable
// is the fallback for an element without one.
void Focusable::Enable(bool bEnable) {
    if (Page* poPage = GetPage())
        poPage->EnableElement(this, bEnable);
    else
        InternalEnable(bEnable);
}

// Changes one controller's bit, or all of them for ANY, and tells the widget only when the mask
// really changes. With mask 0x05, setting ANY gives 0xFF and one OnChangeState; setting ANY again
// returns early.
void Focusable::ChangeMask(InputType::Mask& roMask, InputType controller, bool bSet) {
    if (controller == InputType::ANY) {
        // A whole-mask write: every bit or none, when the mask is not that already.
        if (roMask.GetBits() == (bSet ? 0xFF : 0)) return;
        roMask.SetAllActive(bSet);
    } else {
        // A value that names no controller has no bit of its own, so it is ignored.
        if (!controller.IsController() || roMask.IsActive(controller) == bSet) return;
        roMask.SetActive(controller, bSet);
    }
    if (Widget* poWidget = GetWidget()) poWidget->OnChangeState(this);
}

// Reading ANY asks for at least one bit, while writing ANY in ChangeMask touches all of them. Mask
// 0x04 therefore reads true for ANY, yet setting ANY still changes it.
bool Focusable::ReadMask(const InputType::Mask& roMask, InputType controller) {
    return controller == InputType::ANY ? roMask.IsAnyActive() : roMask.IsActive(controller);
}

// The tests run from strongest to weakest: disabled, pressed, mouse over, selected. An element
// that is pressed by one controller and selected by another shows PRESSED. Selection combines with
// mouse over alone, through OVER_SELECTED.
int Focusable::GetStateIndex() const {
    if (!IsEnabled()) return focusableState::DISABLED;
    if (IsPressed(InputType::ANY)) return focusableState::PRESSED;
    const bool bSelected = IsSelected(InputType::ANY);
    if (IsOver(InputType::ANY)) return bSelected ? focusableState::OVER_SELECTED : focusableState::OVER;
    return bSelected ? focusableState::SELECTED : focusableState::ENABLED;
}

// The bit is set before the notification, so handlers already see the element selected. The result
// tells whether an action or handler consumed the event, not whether the focus moved: false also
// comes back when the element was selected before.
bool Focusable::SetFocus(InputType controller) {
    if (IsSelected(controller)) return false;
    SetSelected(controller, true);
    return NotifySetFocus();
}

// Mirror of SetFocus: the bit is cleared first, and an element this controller has not selected
// sends no event.
bool Focusable::KillFocus(InputType controller) {
    if (!IsSelected(controller)) return false;
    SetSelected(controller, false);
    return NotifyKillFocus();
}

bool Focusable::Activate() { return IsEnabled() && NotifyActivate(); }

bool Focusable::Escape() { return IsEnabled() && NotifyEscape(); }

// The gate for widget input: the widget must exist and be processing input, and the element must
// be selectable for the controller behind the key. The hook is a pointer to a Widget member, so
// one gate serves both key events.
bool Focusable::ToWidget(const KeyInput& roKey, MessageData& roData, WidgetKeyHook pfHook) {
    Widget* poWidget = GetWidget();
    if (!poWidget || !poWidget->IsInputProcessingEnabled() || !PageUtil::IsElementSelectable(this, roKey.GetController()))
        return false;
    return (poWidget->*pfHook)(this, roKey, roData);
}

bool Focusable::ToWidget(const MouseInput& roMouse, MessageData& roData, WidgetMouseHook pfHook) {
    Widget* poWidget = GetWidget();
    if (!poWidget || !poWidget->IsInputProcessingEnabled() ||
        !PageUtil::IsElementSelectable(this, roMouse.GetController()))
        return false;
    return (poWidget->*pfHook)(this, roMouse, roData);
}

// The result of the notification is dropped on purpose of order alone: actions and handlers are
// told first, even for an element that is not selectable, and the widget is asked afterwards
// whatever they answered. The gate is checked after them, so a handler that disables the element
// can keep the key from the widget. The other input methods follow the same pattern.
bool Focusable::KeyDown(const KeyInput& roKey, MessageData& roData) {
    NotifyKeyDown(roKey);
    return ToWidget(roKey, roData, &Widget::OnKeyDown);
}

bool Focusable::KeyUp(const KeyInput& roKey, MessageData& roData) {
    NotifyKeyUp(roKey);
    return ToWidget(roKey, roData, &Widget::OnKeyUp);
}

bool Focusable::MouseDown(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseDown(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseDown);
}

bool Focusable::MouseUp(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseUp(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseUp);
}

bool Focusable::MouseDoubleClick(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseDoubleClick(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseDoubleClick);
}

bool Focusable::MouseMove(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseMove(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseMove);
}

bool Focusable::MouseEnter(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseEnter(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseEnter);
}

bool Focusable::MouseLeave(const MouseInput& roMouse, MessageData& roData) {
    NotifyMouseLeave(roMouse);
    return ToWidget(roMouse, roData, &Widget::OnMouseLeave);
}

// End of the selection walk, since a focusable has nothing below it to add here. rbUnchanged
// becomes true when the page already has this element selected for the path's controller, and
// false without a page.
bool Focusable::RecursivelyFillSelection(PageUtil::SelectionPath& roPath, unsigned int, Direction::Type,
                                         bool& rbUnchanged) {
    const Page* poPage = GetPage();
    rbUnchanged = poPage && poPage->InternalGetSelection(roPath.m_oController) == this;
    return true;
}

// Setting the same selection twice sends one event, because SetFocus returns early the second
// time.
void Focusable::RecursivelySetSelection(PageUtil::SelectionPath& roPath, unsigned int) { SetFocus(roPath.m_oController); }

void Focusable::RecursivelyRemoveSelection(InputType controller) { KillFocus(controller); }

// The widget has the last word, and an element without a widget cannot be selected.
bool Focusable::IsSelectable(InputType controller) const {
    const Widget* poWidget = GetWidget();
    return IsInputCompatible(controller) && IsEnabled() && IsVisible() && poWidget &&
           poWidget->IsSelectable(controller, this);
}

bool Focusable::IsCapturePossible(const KeyInput* poKey) const {
    const Page* poPage = GetPage();
    return poPage && poPage->IsCapturePossible(this, poKey);
}

// Entries are set to null instead of erased, so the map keeps its keys and the loop stays valid.
// It runs to the end because one neighbor may be linked in several directions.
void Focusable::ForgetNeighbor(const Focusable* poNeighbor) {
    for (auto& entry : m_oNeighbors.GetObjects())
        if (entry.second == poNeighbor) entry.second = nullptr;
}

bool Focusable::ResolveNeighbors() {
    const Area* poArea = cast<Area>(GetParent());
    for (const auto& tag : m_oNeighbors.GetTags()) {
        // A tag that finds nothing, or an element without a parent area, still goes on as null, so
        // the direction is entered with no neighbor.
        Element* poElement = poArea && tag.second.IsValid() ? poArea->FindElement(tag.second) : nullptr;
        const ControllerDirectionKey key = ControllerDirectionKey::FromKey(tag.first);
        InsertNeighbor(key.GetController(), key.GetDirection(), cast<Focusable>(poElement));
    }
    // Dropped after the loop, which is still reading the tags while it inserts the objects.
    RemoveNeighborTags();
    return true;
}

// The early return spares the widget a state change when nothing changed.
void Focusable::InternalEnable(bool bEnable) {
    if (m_bEnabled == bEnable) return;
    m_bEnabled = bEnable;
    if (Widget* poWidget = GetWidget()) poWidget->OnChangeState(this);
}

// An index out of range gives null. The Notify loops depend on this: if a handler removes others
// while it is told, the next index may lie past the end and is skipped.
EventHandler* Focusable::GetEventHandler(int i) const {
    return i >= 0 && i < GetEventHandlerCount() ? m_oEventHandlers[static_cast<std::size_t>(i)].GetPtr() : nullptr;
}

// Event actions come first, and one that consumes the event keeps it from the handlers. Handlers
// then follow from newest to oldest until one returns true: of handlers 0, 1, 2, when 1 consumes
// the event, 2 and 1 are told and 0 is not.
bool Focusable::Notify(unsigned int uiEvent, SimpleHook pfHook) {
    if (ExecuteEventActions(uiEvent, nullptr)) return true;
    // By index from the newest: a handler may add handlers while it is told.
    for (int i = GetEventHandlerCount() - 1; i >= 0; --i)
        if (EventHandler* poHandler = GetEventHandler(i))
            if ((poHandler->*pfHook)(*this)) return true;
    return false;
}

bool Focusable::Notify(unsigned int uiEvent, const KeyInput& roKey, KeyHook pfHook) {
    ActionIOState state;
    // The state points at the caller's key and lives on this stack frame, so an action must not
    // hold on to it after the call.
    state.m_poKey = &roKey;
    if (ExecuteEventActions(uiEvent, &state)) return true;
    for (int i = GetEventHandlerCount() - 1; i >= 0; --i)
        if (EventHandler* poHandler = GetEventHandler(i))
            if ((poHandler->*pfHook)(*this, roKey)) return true;
    return false;
}

bool Focusable::Notify(unsigned int uiEvent, const MouseInput& roMouse, MouseHook pfHook) {
    ActionIOState state;
    state.m_oMouse = roMouse;
    if (ExecuteEventActions(uiEvent, &state)) return true;
    for (int i = GetEventHandlerCount() - 1; i >= 0; --i)
        if (EventHandler* poHandler = GetEventHandler(i))
            if ((poHandler->*pfHook)(*this, roMouse)) return true;
    return false;
}

// Each of these wrappers pairs an event number with the handler method for it. Both must name the
// same event, or actions and handlers would react to different ones.
bool Focusable::NotifySetFocus() { return Notify(EVENT_SET_FOCUS, &EventHandler::SetFocus); }
bool Focusable::NotifyKillFocus() { return Notify(EVENT_KILL_FOCUS, &EventHandler::KillFocus); }
bool Focusable::NotifyActivate() { return Notify(EVENT_ACTIVATE, &EventHandler::Activate); }
bool Focusable::NotifyEscape() { return Notify(EVENT_ESCAPE, &EventHandler::Escape); }
bool Focusable::NotifyKeyDown(const KeyInput& roKey) { return Notify(EVENT_KEY_DOWN, roKey, &EventHandler::KeyDown); }
bool Focusable::NotifyKeyUp(const KeyInput& roKey) { return Notify(EVENT_KEY_UP, roKey, &EventHandler::KeyUp); }
bool Focusable::NotifyMouseDown(const MouseInput& roMouse) {
    return Notify(EVENT_MOUSE_DOWN, roMouse, &EventHandler::MouseDown);
}
bool Focusable::NotifyMouseUp(const MouseInput& roMouse) { return Notify(EVENT_MOUSE_UP, roMouse, &EventHandler::MouseUp); }
bool Focusable::NotifyMouseDoubleClick(const MouseInput& roMouse) {
    return Notify(EVENT_DOUBLE_CLICK, roMouse, &EventHandler::MouseDoubleClick);
}
bool Focusable::NotifyMouseMove(const MouseInput& roMouse) {
    return Notify(EVENT_MOUSE_MOVE, roMouse, &EventHandler::MouseMove);
}
bool Focusable::NotifyMouseEnter(const MouseInput& roMouse) {
    return Notify(EVENT_MOUSE_ENTER, roMouse, &EventHandler::MouseEnter);
}
bool Focusable::NotifyMouseLeave(const MouseInput& roMouse) {
    return Notify(EVENT_MOUSE_LEAVE, roMouse, &EventHandler::MouseLeave);
}

RefPtr<AnonymousType> Focusable::InternalGetControllerInput(const AnonymousType&) const {
    return MakeValue(m_oInputController);
}

void Focusable::InternalSetControllerInput(const AnonymousType& value, const AnonymousType&) {
    SetInputController(value.GetData<InputType>());
}

RefPtr<AnonymousType> Focusable::InternalGetNeighbor(const AnonymousType& parameter) const {
    // Wrapped as an EngineObject pointer, because a value is read back by its exact type and the
    // setter asks for that same type.
    return MakeValue(static_cast<EngineObject*>(GetNeighbor(DirectionKey(parameter))));
}

void Focusable::InternalSetNeighbor(const AnonymousType& value, const AnonymousType& parameter) {
    // An object that is not a Focusable becomes a null neighbor.
    SetNeighbor(DirectionKey(parameter), cast<Focusable>(value.GetData<EngineObject*>()), true);
}

RefPtr<AnonymousType> Focusable::InternalGetEnabled(const AnonymousType&) const { return MakeValue(IsEnabled()); }

// Uses Enable rather than InternalEnable, so a property write takes the same way through the page
// as a direct call.
void Focusable::InternalSetEnabled(const AnonymousType& value, const AnonymousType&) { Enable(value.GetData<bool>()); }

RefPtr<AnonymousType> Focusable::InternalGetPressed(const AnonymousType& parameter) const {
    return MakeValue(IsPressed(ControllerKey(parameter)));
}

RefPtr<AnonymousType> Focusable::InternalGetSelected(const AnonymousType& parameter) const {
    return MakeValue(IsSelected(ControllerKey(parameter)));
}

void Focusable::InternalSetSelected(const AnonymousType&, const AnonymousType& parameter) {
    if (Page* poPage = GetPage()) poPage->SetSelected(ControllerKey(parameter), this);
}

RefPtr<AnonymousType> Focusable::InternalGetMouseOver(const AnonymousType& parameter) const {
    return MakeValue(IsOver(ControllerKey(parameter)));
}

// ---- Checkable and radioable ----

void Checkable::SetChecked(bool bChecked) {
    // Writing the present value does nothing, so the widget hears of real flips alone.
    if (m_bChecked == bChecked) return;
    m_bChecked = bChecked;
    if (Widget* poWidget = GetWidget()) poWidget->OnChangeState(this);
}

// Flips before notifying, so handlers read the new state. A disabled element neither flips nor
// notifies.
bool Checkable::Activate() {
    if (!IsEnabled()) return false;
    SetChecked(!IsChecked());
    return NotifyActivate();
}

// An unchecked element uses the plain states. A checked one runs the same order of tests over its
// own set of states, so a change of priority has to be made in both methods.
int Checkable::GetStateIndex() const {
    if (!m_bChecked) return Focusable::GetStateIndex();
    if (!IsEnabled()) return checkableState::CHKDISABLED;
    if (IsPressed(InputType::ANY)) return checkableState::CHKPRESSED;
    const bool bSelected = IsSelected(InputType::ANY);
    if (IsOver(InputType::ANY)) return bSelected ? checkableState::CHKOVER_SELECTED : checkableState::CHKOVER;
    return bSelected ? checkableState::CHKSELECTED : checkableState::CHKENABLED;
}

RefPtr<AnonymousType> Checkable::InternalGetChecked(const AnonymousType&) const { return MakeValue(IsChecked()); }

void Checkable::InternalSetChecked(const AnonymousType& value, const AnonymousType&) { SetChecked(value.GetData<bool>()); }

void Radioable::SetChecked(bool bChecked) {
    // The others are cleared first, so two members of the group are not checked at the same time.
    // This happens even when this element is already checked.
    if (bChecked) UncheckNeighbors();
    Checkable::SetChecked(bChecked);
}

bool Radioable::Activate() {
    // A checked radio element ignores activation and sends no event, so activating it cannot leave
    // the group with nothing checked.
    if (!IsEnabled() || IsChecked()) return false;
    SetChecked(true);
    return NotifyActivate();
}

void Radioable::UncheckNeighbors() {
    // A walk over the group with a visited list: each member is reached once however densely the
    // group is linked.
    PointerVector<Radioable*> oVisited;
    // Being in the list from the start keeps this element from being unchecked when a neighbor
    // links back to it.
    oVisited.push_back(this);
    // The list grows during the walk, so it is indexed and its size read anew each round. For A
    // linked to B and B to C, A reaches B, then B skips A and reaches C.
    for (std::size_t i = 0; i < oVisited.size(); ++i) {
        for (const auto& entry : oVisited[i]->GetNeighbors().GetObjects()) {
            Radioable* poNeighbor = cast<Radioable>(entry.second);
            // A neighbor that is not a Radioable ends the walk in that direction; members behind
            // it are found only through another link.
            if (!poNeighbor || std::find(oVisited.begin(), oVisited.end(), poNeighbor) != oVisited.end()) continue;
            // The qualified call clears just this neighbor, leaving the spread through the group
            // to this loop.
            poNeighbor->Checkable::SetChecked(false);
            oVisited.push_back(poNeighbor);
        }
    }
}

}  // namespace sorvo
