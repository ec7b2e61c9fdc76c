/*
 * Runs input, selection and life events for one page of elements, with a separate state of
 * selection, hover and captures for each controller. An input first raises the page's actions and
 * handlers, then goes to the hovered, selected or capturing element, and InterpretReturnData turns
 * the element's answer into changes of selection or capture. Pages can be nested inside elements
 * of other pages: a nested page hands selection requests outwards, and cancelled captures are
 * replayed from the top page. Selection changes are built completely as paths before they are
 * applied. Without an engine no controller counts as active.
 */
#include "menu_engine/document/page.h"

#include "menu_engine/core/engine.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Page, Area);
SORVO_DEFINE_CENSUS_POOL(Page);
SORVO_DEFINE_ACCEPT(Page)

const TypedProperty<Page> Page::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::SINGLE_GLOBAL_SELECTION, 0, &Page::InternalGetSingleGlobalSelection,
     &Page::InternalSetSingleGlobalSelection},
    {genericproperty::DEFAULT_ELEMENT, 0, &Page::InternalGetDefaultElement, &Page::InternalSetDefaultElement},
};
MapPropertySet Page::ms_propertiesSet(Page::ms_propertiesArray, SORVO_COUNT_OF(Page::ms_propertiesArray));

namespace {

// Action events of a page.
enum : unsigned int {
    EVENT_KEY_DOWN = 3,
    EVENT_KEY_UP = 4,
    EVENT_MOUSE_DOWN = 5,
    EVENT_MOUSE_UP = 6,
    EVENT_DOUBLE_CLICK = 7,
    EVENT_MOUSE_MOVE = 8,
    EVENT_MOUSE_ENTER = 9,
    EVENT_MOUSE_LEAVE = 10,
    EVENT_ENTER = 11,
    EVENT_EXIT = 12,
    EVENT_OVERLAPPED = 13,
    EVENT_UNOVERLAPPED = 14,
    EVENT_TICK = 15,
};

// The lowest short on both axes, passed to the hover search where the pointer is to count as away
// from the page's elements.
const Vector2D<short> kOutside(-32768, -32768);

// Nested pages deeper than this are taken for a loop of parent elements.
constexpr int kMaxNesting = 64;

}  // namespace

// Sets a guard for the length of one input operation.
class Page::GuardScope {
public:
    // The destructor clears the flag instead of restoring an earlier value, so a scope may be
    // opened only after the flag was found clear. Each controller has a flag for each operation: a
    // key down raised from within a key down of the same controller is turned away, while a key up
    // still gets through.
    explicit GuardScope(bool& rbGuard) : m_rbGuard(rbGuard) { m_rbGuard = true; }
    ~GuardScope() { m_rbGuard = false; }
    // A copy would clear the flag at its own end, while the first scope is still running.
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& m_rbGuard;
};

// ---- PageUtil ----

bool PageUtil::IsElementSelectable(const Focusable* poElement, InputType controller) {
    return poElement && poElement->IsSelectable(controller);
}

bool PageUtil::IsGlobalElement(const Focusable* poElement) {
    // An element whose input controller is ANY is shared by the controllers instead of belonging
    // to one.
    return poElement && poElement->GetInputController() == InputType::ANY;
}

// Follows the neighbour links past elements the controller cannot select. The chain may lead back
// to the start: if A's neighbour B is not selectable and B's neighbour is A, then A itself is
// returned, provided it is selectable.
Focusable* PageUtil::FindSelectableNeighbor(InputType controller, const Focusable* poFrom, Direction::Type eDirection) {
    if (!poFrom) return nullptr;
    Focusable* poFirst = poFrom->GetNeighbor(controller, eDirection);
    // Neighbour links may loop without passing the first neighbour again: a walk takes at most as
    // many steps as the page has elements.
    const Area* poArea = cast<Area>(poFrom->GetParent());
    // With three elements the loop tests at most four links, i = 0 to 3; an element outside an
    // area gets at most two.
    const int iSteps = poArea ? poArea->GetNbElement() : 1;
    Focusable* poElement = poFirst;
    for (int i = 0; poElement && i <= iSteps; ++i) {
        if (IsElementSelectable(poElement, controller)) return poElement;
        poElement = poElement->GetNeighbor(controller, eDirection);
        if (poElement == poFirst) return nullptr;
    }
    return nullptr;
}

// ---- Construction, copies, the page stack ----

Page::Page() {
    SetStaticBox(Rect2D<short>());
    // Each state carries the controller of its own index; the rest of the class relies on this and
    // uses the controller's number as index.
    for (unsigned int c = 0; c < InputType::COUNT; ++c) m_aoStates[c].m_oController = InputType(c);
}

// Selections, hovers and captures are not copied, since they point to elements of the other page.
void Page::CopyFrom(const EngineObject* poOther) {
    Area::CopyFrom(poOther);
    const Page* poPage = cast<Page>(poOther);
    if (!poPage) return;
    m_bGlobalSelection = poPage->m_bGlobalSelection;
    m_oCursorAreas = poPage->m_oCursorAreas;
    // Tags still waiting for ResolveDefaultElements are taken over as they are, in place of the
    // resolved entries.
    if (poPage->m_oDefaultElements.GetTagsCount() > 0) {
        m_oDefaultElements.CopyTagsFrom(poPage->m_oDefaultElements);
        return;
    }
    // An explicit null entry becomes a tag of the invalid Id, which resolves to a null again.
    for (const auto& entry : poPage->m_oDefaultElements.GetObjects())
        m_oDefaultElements.AddTag(ControllerDirectionKey::FromKey(entry.first), entry.second ? entry.second->GetId() : Id());
}

PageStack* Page::GetPageStack() {
    Engine* poEngine = Engine::S();
    return poEngine ? &poEngine->GetPageStack() : nullptr;
}

bool Page::IsControllerActive(InputType controller) {
    const PageStack* poStack = GetPageStack();
    return poStack && poStack->IsControllerActive(controller);
}

int Page::GetNbFocusable() const {
    int iCount = 0;
    for (ConstFocusableIterator it(*this); !it.EndOfList(); ++it) ++iCount;
    return iCount;
}

// The index counts focusable elements only. If those stand at element places 1 and 3, index 1
// gives the one at place 3. A negative index never reaches zero while counting down and gives
// null.
Focusable* Page::GetFocusable(int iIndex) const {
    for (ConstFocusableIterator it(*this); !it.EndOfList(); ++it)
        if (iIndex-- == 0) return cast<Focusable>(GetElement(it.GetIndex()));
    return nullptr;
}

// Climbs from a page to the element that contains it and on to that element's page. It ends at a
// page without a parent element, at an element whose parent is no page, or at the nesting limit.
Page* Page::FindTopPage() {
    Page* poPage = this;
    for (int i = 0; i < kMaxNesting && poPage->m_poParentElement; ++i) {
        Page* poOuter = cast<Page>(poPage->m_poParentElement->GetParent());
        if (!poOuter) break;
        poPage = poOuter;
    }
    return poPage;
}

// Gives null for values such as ANY that name no single controller, so the callers' null test also
// keeps the array index in range.
const Page::ControllerState* Page::GetControllerState(InputType controller) const {
    return controller.IsController() ? &m_aoStates[static_cast<unsigned int>(controller)] : nullptr;
}

Page::ControllerState* Page::StateOf(InputType controller) {
    return controller.IsController() ? &m_aoStates[static_cast<unsigned int>(controller)] : nullptr;
}

// A handler that returns true ends the round, and older handlers are not told. The result goes no
// further: it does not stop the page from passing the input to its element. Area handlers that are
// no PageHandler are skipped.
template <class Call>
void Page::NotifyPageHandlers(Call call) {
    // By index from the newest: a handler may add or drop handlers while it is told.
    for (int i = GetNbAreaHandler() - 1; i >= 0; --i)
        if (PageHandler* poHandler = cast<PageHandler>(GetAreaHandler(i)))
            if (call(*poHandler)) return;
}

// The actions run before the handlers. The state only points to the caller's key record, so it
// must not be kept beyond this call.
void Page::RaiseKey(unsigned int uiEvent, const KeyInput& roKey, bool (PageHandler::*pfHook)(Page&, const KeyInput&)) {
    ActionIOState state;
    state.m_poKey = &roKey;
    ExecuteEventActions(uiEvent, &state);
    NotifyPageHandlers([&](PageHandler& roHandler) { return (roHandler.*pfHook)(*this, roKey); });
}

void Page::RaiseMouse(unsigned int uiEvent, const MouseInput& roMouse,
                      bool (PageHandler::*pfHook)(Page&, const MouseInput&)) {
    ActionIOState state;
    state.m_oMouse = roMouse;
    ExecuteEventActions(uiEvent, &state);
    NotifyPageHandlers([&](PageHandler& roHandler) { return (roHandler.*pfHook)(*this, roMouse); });
}

// ---- Keys ----

bool Page::IsSameKey(const KeyInput& roA, const KeyInput& roB) {
    // The character decides only where both codes are 0. Two records with code 65 are the same key
    // whatever their characters; two with code 0 and the characters a and b are different.
    return roA.GetKeyCode() == roB.GetKeyCode() && (roA.GetKeyCode() != 0 || roA.GetCharacter() == roB.GetCharacter());
}

bool Page::KeyDown(const KeyInput& roKey, MessageData& roData) {
    const InputType controller = roKey.GetController();
    ControllerState* poState = StateOf(controller);
    if (!poState || poState->m_abGuards[GUARD_KEY_DOWN]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_KEY_DOWN]);
    RaiseKey(EVENT_KEY_DOWN, roKey, &PageHandler::KeyDown);
    // While a key is captured, further presses still raise the page's actions and handlers but
    // reach no element.
    if (poState->m_poKeyCapture) return false;
    Focusable* poTarget = GetSelected(controller);
    if (!poTarget) return false;
    MessageData returned;
    const bool bHandled = poTarget->KeyDown(roKey, returned);
    // The answer is read only when the element reports the key as handled; otherwise its requests
    // are dropped.
    if (bHandled) InterpretReturnData(poTarget, returned, roData, controller, &roKey, roKey.GetUserData());
    return bHandled;
}

bool Page::KeyUp(const KeyInput& roKey, MessageData& roData) {
    const InputType controller = roKey.GetController();
    ControllerState* poState = StateOf(controller);
    if (!poState || poState->m_abGuards[GUARD_KEY_UP]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_KEY_UP]);
    RaiseKey(EVENT_KEY_UP, roKey, &PageHandler::KeyUp);
    // Read after the event was raised, because an action or handler may have changed the capture.
    Focusable* poTarget = poState->m_poKeyCapture;
    // Only the release of the captured key goes to the capturing element as a full key up. The
    // capture is not dropped here: unlike MouseUp, this leaves it to the element's answer, which
    // InterpretReturnData carries out.
    if (poTarget && IsSameKey(poState->m_oCapturedKey, roKey)) {
        MessageData returned;
        if (roData.IsCanceling()) returned.SetCancelInProgress();
        const bool bHandled = poTarget->KeyUp(roKey, returned);
        if (bHandled) InterpretReturnData(poTarget, returned, roData, controller, &roKey, roKey.GetUserData());
        return bHandled;
    }
    // A release that matches no capture is merely notified to the selected element, and the page
    // reports it as unhandled.
    if (Focusable* poSelected = GetSelected(controller)) poSelected->NotifyKeyUp(roKey);
    return false;
}

// ---- Pointer ----

bool Page::DispatchMouse(Focusable* poTarget, const MouseInput& input, MessageData& roData,
                         bool (Focusable::*pfOperation)(const MouseInput&, MessageData&), bool bCancelling) {
    // The position is changed in a copy. The caller's record keeps its untransformed position,
    // which matters when a captured press is replayed later.
    MouseInput local = input;
    Vector2D<short> position = input.GetPosition();
    TransformPosition(position);
    local.SetPosition(position);
    MessageData returned;
    // Tells the element that this release is a cancellation and not a real one.
    if (bCancelling) returned.SetCancelInProgress();
    const bool bHandled = (poTarget->*pfOperation)(local, returned);
    if (bHandled) InterpretReturnData(poTarget, returned, roData, input.GetController(), nullptr, input.GetUserData());
    return bHandled;
}

// The target is the hovered element, not one looked up at the position given, so a MouseMove has
// to have set the hover beforehand.
bool Page::MouseDown(const MouseInput& input, MessageData& roData) {
    ControllerState* poState = StateOf(input.GetController());
    if (!poState || poState->m_abGuards[GUARD_MOUSE_DOWN]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_MOUSE_DOWN]);
    RaiseMouse(EVENT_MOUSE_DOWN, input, &PageHandler::MouseDown);
    if (poState->m_poMouseCapture) return false;
    Focusable* poTarget = poState->m_poHover;
    // An element already captured or pressed by any active controller takes no second press.
    if (!poTarget || !IsCapturePossible(poTarget, nullptr)) return false;
    poState->m_poMouseCapture = poTarget;
    // The record is stored as it came in, untransformed: BroadcastCaptureLost sends it through
    // MouseUp again, where DispatchMouse transforms it.
    poState->m_oCapturedMouse = input;
    return DispatchMouse(poTarget, input, roData, &Focusable::MouseDown, false);
}

bool Page::MouseUp(const MouseInput& input, MessageData& roData) {
    ControllerState* poState = StateOf(input.GetController());
    if (!poState || poState->m_abGuards[GUARD_MOUSE_UP]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_MOUSE_UP]);
    RaiseMouse(EVENT_MOUSE_UP, input, &PageHandler::MouseUp);
    Focusable* poTarget = poState->m_poMouseCapture;
    // The release must carry the same button flags as the press. After a press with flags 1, a
    // release with flags 2 is ignored here and the capture stays.
    if (!poTarget || input.GetButtonFlags() != poState->m_oCapturedMouse.GetButtonFlags()) return false;
    // Cleared before the element is called, so that a mouse move triggered by its answer searches
    // the hover without the limit of a capture.
    poState->m_poMouseCapture = nullptr;
    return DispatchMouse(poTarget, input, roData, &Focusable::MouseUp, roData.IsCanceling());
}

bool Page::MouseDoubleClick(const MouseInput& input, MessageData& roData) {
    ControllerState* poState = StateOf(input.GetController());
    if (!poState || poState->m_abGuards[GUARD_DOUBLE_CLICK]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_DOUBLE_CLICK]);
    RaiseMouse(EVENT_DOUBLE_CLICK, input, &PageHandler::MouseDoubleClick);
    // The double click goes to the hovered element and takes no capture.
    Focusable* poTarget = poState->m_poHover;
    return poTarget && DispatchMouse(poTarget, input, roData, &Focusable::MouseDoubleClick, false);
}

bool Page::MouseMove(const MouseInput& input, MessageData& roData, bool bNotify) {
    const InputType controller = input.GetController();
    ControllerState* poState = StateOf(controller);
    if (!poState || poState->m_abGuards[GUARD_MOUSE_MOVE]) return false;
    GuardScope guard(poState->m_abGuards[GUARD_MOUSE_MOVE]);
    if (bNotify) RaiseMouse(EVENT_MOUSE_MOVE, input, &PageHandler::MouseMove);
    // The hover is brought up to date before the move is delivered, so an element gets its enter
    // before its first move. The untransformed position is passed because the callee transforms it
    // itself.
    BroadcastFocusableEnterLeave(input.GetPosition(), controller, input.GetUserData());
    Vector2D<short> position = input.GetPosition();
    TransformPosition(position);
    // A capturing element keeps receiving moves even when the pointer has left it.
    Focusable* poTarget = poState->m_poMouseCapture ? poState->m_poMouseCapture : FindElementUnder(position, controller);
    return poTarget && DispatchMouse(poTarget, input, roData, &Focusable::MouseMove, false);
}

// Entering only raises the event; the hover is set by the moves that follow.
bool Page::MouseEnter(const MouseInput& input, MessageData&) {
    if (!input.GetController().IsController()) return false;
    RaiseMouse(EVENT_MOUSE_ENTER, input, &PageHandler::MouseEnter);
    return false;
}

bool Page::MouseLeave(const MouseInput& input, MessageData&) {
    if (!input.GetController().IsController()) return false;
    RaiseMouse(EVENT_MOUSE_LEAVE, input, &PageHandler::MouseLeave);
    // Leaves the hovered element by searching at the outside point.
    BroadcastFocusableEnterLeave(kOutside, input.GetController(), input.GetUserData());
    return false;
}

// Works only for a page whose parent is a display configuration, such as a package; other pages
// leave the input as it is. With a display offset of (20, 10), the point (100, 50) becomes (80,
// 40).
void Page::ApplyDisplayOffsetToMouse(MouseInput& roInput) const {
    const DisplayConfiguration* poDisplay = cast<DisplayConfiguration>(GetParent());
    if (!poDisplay) return;
    const Vector2D<short>& position = roInput.GetPosition();
    roInput.SetPosition(Vector2D<short>(static_cast<short>(position.x - poDisplay->GetDisplayOffsetX()),
                                        static_cast<short>(position.y - poDisplay->GetDisplayOffsetY())));
}

void Page::TransformPosition(Vector2D<short>& roPoint) const {
    // Only a page with a fixed size that is not on the stack is shifted. With its box at left 30
    // and top 20, the point (5, 5) becomes (35, 25).
    if (IsSizeDynamic() || IsOnStack()) return;
    const Rect2D<short>& box = GetStaticBox();
    roPoint.x = static_cast<short>(roPoint.x + box.left);
    roPoint.y = static_cast<short>(roPoint.y + box.top);
}

// Searches from the last element to the first, so of overlapping elements the later one wins. A
// nested page wins at once only if one of its own elements lies under the point; otherwise it is
// remembered and elements behind it get their chance. The result is an element of this page: for a
// nested page it is the containing element, not the inner one.
Focusable* Page::FindElementUnder(const Vector2D<short>& roPoint, InputType controller) const {
    Focusable* poFallback = nullptr;
    ConstFocusableIterator it(*this);
    for (it.ResetOnLast(); !it.EndOfList(); --it) {
        Focusable* poElement = cast<Focusable>(GetElement(it.GetIndex()));
        const Widget* poWidget = poElement->GetWidget();
        if (!poWidget || !poWidget->HitTest(roPoint) || !PageUtil::IsElementSelectable(poElement, controller)) continue;
        const PageInstance* poInstance = cast<PageInstance>(poWidget);
        if (!poInstance) return poElement;
        Vector2D<short> local = roPoint;
        if (const State* poState = poWidget->GetCurrentState()) {
            Vector2D<short> origin(0, 0);
            poState->GetPosition(&origin);
            // Elements inside the nested page are placed relative to the instance: with the
            // instance at (50, 40), the point (60, 45) is searched as (10, 5).
            local.x = static_cast<short>(local.x - origin.x);
            local.y = static_cast<short>(local.y - origin.y);
        }
        const Page* poInner = poInstance->GetContainedPage();
        if (poInner && poInner != this && poInner->FindElementUnder(local, controller)) return poElement;
        // Only the first candidate is kept, which is the frontmost one.
        if (!poFallback) poFallback = poElement;
    }
    return poFallback;
}

Focusable* Page::GetHoverElement(InputType controller) const {
    const ControllerState* poState = GetControllerState(controller);
    return poState && IsControllerActive(controller) ? poState->m_poHover : nullptr;
}

bool Page::IsCapturePossible(const Focusable* poElement, const KeyInput* poKey) const {
    // Repeats of a held key never start a capture; the first press, with a count of 1, may.
    if (poKey && poKey->GetRepeatCount() > 1) return false;
    return IsElementKeyCaptured(poElement) == InputType::NONE && IsElementMousePressed(poElement) == InputType::NONE;
}

// The element must not be null: a controller without a capture holds null and would match. When
// several controllers match, the lowest number is returned.
InputType Page::IsElementKeyCaptured(const Focusable* poElement) const {
    for (unsigned int c = 0; c < InputType::COUNT; ++c)
        if (IsControllerActive(InputType(c)) && m_aoStates[c].m_poKeyCapture == poElement) return InputType(c);
    return InputType(InputType::NONE);
}

InputType Page::IsElementMousePressed(const Focusable* poElement) const {
    for (unsigned int c = 0; c < InputType::COUNT; ++c)
        if (IsControllerActive(InputType(c)) && m_aoStates[c].m_poMouseCapture == poElement) return InputType(c);
    return InputType(InputType::NONE);
}

void Page::BroadcastFocusableEnterLeave(Vector2D<short> position, InputType controller, unsigned int uiUserData) {
    ControllerState* poState = StateOf(controller);
    if (!poState) return;
    TransformPosition(position);
    Focusable* poUnder = FindElementUnder(position, controller);
    // During a pointer capture only the capturing element can be hovered.
    if (poState->m_poMouseCapture && poUnder != poState->m_poMouseCapture) poUnder = nullptr;
    // Nothing is sent while the pointer stays over the same element, or stays over none.
    if (poUnder == poState->m_poHover) return;
    MouseInput input(controller, 0, position);
    input.SetUserData(uiUserData);
    // The old element is left before the new one is entered, and during the leave call it is still
    // the recorded hover. What the elements answer to either call is ignored.
    if (Focusable* poOld = poState->m_poHover) {
        MessageData ignored;
        poOld->MouseLeave(input, ignored);
    }
    poState->m_poHover = poUnder;
    if (poUnder) {
        MessageData ignored;
        poUnder->MouseEnter(input, ignored);
    }
}

// Ends captures by replaying the stored key or mouse record on the top page as a release marked as
// cancelled. The stored records match themselves, so they pass the key and button comparisons in
// KeyUp and MouseUp.
void Page::BroadcastCaptureLost(InputType controller, bool bKey, bool bMouse) {
    Page* poTop = FindTopPage();
    ControllerState* poState = poTop->StateOf(controller);
    if (!poState) return;
    MessageData cancel;
    cancel.SetCancelInProgress();
    if (bKey && poState->m_poKeyCapture) poTop->KeyUp(poState->m_oCapturedKey, cancel);
    if (bMouse && poState->m_poMouseCapture) poTop->MouseUp(poState->m_oCapturedMouse, cancel);
}

// Sends a move at the pointer's present position for each active pointer, so that hovers are found
// anew after the elements changed although the pointer stood still.
void Page::BroadcastMouseMoveToAll(unsigned int uiUserData) {
    const PageStack* poStack = GetPageStack();
    if (!poStack) return;
    Page* poTop = FindTopPage();
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!poStack->IsControllerPointerActive(controller)) continue;
        MouseInput input(controller, 0, poStack->GetMousePosition(controller));
        input.SetUserData(uiUserData);
        ApplyDisplayOffsetToMouse(input);
        MessageData ignored;
        poTop->MouseMove(input, ignored, true);
    }
}

// Carries out what an element asked for in its answer: selection first, then its own key capture,
// then cancellations, and last the scheduled mouse moves, which thereby see the new state.
// Requests a nested page cannot settle are written to the outgoing data for the page around it.
// The result is true in every case.
bool Page::InterpretReturnData(Focusable* poElement, const MessageData& roReturned, MessageData& roOut,
                               InputType controller, const KeyInput* poKey, unsigned int uiUserData) {
    ControllerState* poState = StateOf(controller);
    if (!poState) return true;
    if (roReturned.HasSelectionDirectionChanged()) {
        // When this page has nowhere to go in that direction, the direction is passed outwards so
        // that the enclosing page can try to move.
        if (!MoveSelection(controller, roReturned.GetSelectionDirection()))
            roOut.SetSelectionDirection(roReturned.GetSelectionDirection());
    } else if (roReturned.HasSelectionChanged() && PageUtil::IsElementSelectable(poElement, controller)) {
        // The page's own element goes in front of those reported from inside, so the path reads
        // from outside to inside: an inner answer of [button] becomes [instance, button].
        roOut.AddElementToSelect(poElement);
        roOut.AddElementsFrom(roReturned);
        // Only a page without a parent element applies the path; a nested one marks the request
        // and leaves it to the page around it.
        if (!m_poParentElement) {
            PageUtil::SelectionPath path;
            path.m_oController = controller;
            roOut.CopySelectionTo(path.m_oElements);
            SetSelected(path);
        } else {
            roOut.SetSelection();
        }
    }
    // Only key handlers change the key capture: a request without a key record is ignored.
    if (roReturned.HasKeyCaptureChanged()) {
        if (roReturned.GetRequestedKeyCapture() && poKey) {
            poState->m_poKeyCapture = poElement;
            // Kept both to recognize the matching release and to replay it if the capture is
            // cancelled.
            poState->m_oCapturedKey = *poKey;
            roOut.SetKeyCapture();
        } else if (!roReturned.GetRequestedKeyCapture()) {
            poState->m_poKeyCapture = nullptr;
            roOut.ReleaseKeyCapture();
        }
    }
    if (roReturned.IsKeyCaptureCanceling()) {
        Page* poTop = FindTopPage();
        if (ControllerState* poCancel = poTop->StateOf(roReturned.GetCancelKeyCaptureController())) {
            MessageData cancel;
            cancel.SetCancelInProgress();
            // Copied first, because the KeyUp it is passed to can lead to a change of the stored
            // record.
            const KeyInput key = poCancel->m_oCapturedKey;
            poTop->KeyUp(key, cancel);
        }
    }
    if (roReturned.IsMouseCaptureCanceling()) {
        Page* poTop = FindTopPage();
        if (ControllerState* poCancel = poTop->StateOf(roReturned.GetCancelMouseCaptureController())) {
            MessageData cancel;
            cancel.SetCancelInProgress();
            const MouseInput input = poCancel->m_oCapturedMouse;
            poTop->MouseUp(input, cancel);
        }
    }
    if (roReturned.IsMouseMoveScheduled()) BroadcastMouseMoveToAll(uiUserData);
    return true;
}

// ---- Selection ----

Focusable* Page::InternalGetSelection(InputType controller) const {
    // Unlike GetSelected, this does not ask whether the controller is active.
    const ControllerState* poState = GetControllerState(controller);
    return poState ? poState->m_poSelected : nullptr;
}

// For ANY, returns the first global element that an active controller has selected; for a single
// controller, its own selection, or null while it is inactive.
Focusable* Page::GetSelected(InputType controller) const {
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        if (!IsControllerActive(InputType(c))) continue;
        Focusable* poSelected = m_aoStates[c].m_poSelected;
        if (controller == InputType::ANY) {
            if (PageUtil::IsGlobalElement(poSelected)) return poSelected;
        } else if (c == static_cast<unsigned int>(controller)) {
            return poSelected;
        }
    }
    return nullptr;
}

// For ANY, each active controller is set in turn and the result is true even if some of them could
// not select the element.
bool Page::SetSelected(InputType controller, Focusable* poElement) {
    if (controller == InputType::ANY) {
        for (unsigned int c = 0; c < InputType::COUNT; ++c)
            if (IsControllerActive(InputType(c))) SetSelected(InputType(c), poElement);
        return true;
    }
    if (!controller.IsController()) return false;
    PageUtil::SelectionPath path;
    path.m_oController = controller;
    // An element that cannot be selected becomes a null entry. No path can be built from that, so
    // the call returns false and the old selection stays: passing null does not clear a selection.
    path.m_oElements.push_back(PageUtil::IsElementSelectable(poElement, controller) ? poElement : nullptr);
    return SetSelected(path);
}

// Nothing is changed until the paths for all affected controllers are complete, so a failure
// leaves the present selection untouched.
bool Page::SetSelected(const PageUtil::SelectionPath& roPath) {
    Vector<PageUtil::SelectionPath> paths;
    if (!BuildSelectionPath(roPath, Direction::NONE, paths)) return false;
    ApplySelectionChanges(paths);
    return true;
}

bool Page::MoveSelection(InputType controller, Direction::Type eDirection) {
    if (!controller.IsController()) return false;
    PageUtil::SelectionPath path;
    path.m_oController = controller;
    // Without a selection or a selectable neighbour the entry is null, and the call fails as
    // described for SetSelected.
    path.m_oElements.push_back(PageUtil::FindSelectableNeighbor(controller, GetSelected(controller), eDirection));
    Vector<PageUtil::SelectionPath> paths;
    if (!BuildSelectionPath(path, eDirection, paths)) return false;
    ApplySelectionChanges(paths);
    return true;
}

// Falls back to the first selectable element when there is no usable default; with none at all it
// returns false.
bool Page::SelectDefaultElement(InputType controller) {
    Focusable* poElement = GetDefaultElement(controller);
    if (!PageUtil::IsElementSelectable(poElement, controller)) poElement = FindFirstCompatibleElement(controller);
    return SetSelected(controller, poElement);
}

// The result marks only those controllers whose selection succeeded.
InputType::Mask Page::SelectDefaultElements(InputType::Mask controllers) {
    InputType::Mask selected;
    for (unsigned int c = 0; c < InputType::COUNT; ++c)
        if (controllers.IsActive(InputType(c))) selected.SetActive(InputType(c), SelectDefaultElement(InputType(c)));
    return selected;
}

Focusable* Page::FindFirstCompatibleElement(InputType controller) const {
    for (ConstFocusableIterator it(*this); !it.EndOfList(); ++it)
        if (PageUtil::IsElementSelectable(*it, controller)) return cast<Focusable>(GetElement(it.GetIndex()));
    return nullptr;
}

// The path is appended even when filling it fails, so the caller must then discard the list. The
// first element is already given; the element itself supplies the entries from index 1 inwards.
bool Page::AddAndFillSelectionPath(Vector<PageUtil::SelectionPath>& roPaths, InputType controller,
                                   const PageUtil::SelectionPath& roSource, Direction::Type eDirection,
                                   bool& rbUnchanged) {
    roPaths.emplace_back();
    PageUtil::SelectionPath& roPath = roPaths.back();
    roPath.m_oController = controller;
    roPath.m_oElements = roSource.m_oElements;
    Focusable* poFirst = roPath.m_oElements.empty() ? nullptr : roPath.m_oElements[0];
    return poFirst && poFirst->RecursivelyFillSelection(roPath, 1, eDirection, rbUnchanged);
}

// Tells whether another controller has to move along with the path. Going inwards, it must have
// the same element selected on each page until a page in single global selection mode is reached;
// there a global element decides for yes. For [instance, button], sharing instance outside is
// enough if the inner page has that mode and button is global. A null entry or a path without such
// a page gives no.
bool Page::Follows(InputType controller, const PageUtil::SelectionPath& roPath) const {
    for (const Focusable* poElement : roPath.m_oElements) {
        const Page* poPage = poElement ? poElement->GetPage() : nullptr;
        if (!poPage) return false;
        if (poPage->IsSingleGlobalSelectionMode()) return PageUtil::IsGlobalElement(poElement);
        if (poPage->InternalGetSelection(controller) != poElement) return false;
    }
    return false;
}

// Fills the paths with one for the asking controller and one for each other active controller that
// follows it. False means that nothing is to be applied, either because no path exists or because
// the selection would not change.
bool Page::BuildSelectionPath(const PageUtil::SelectionPath& roSource, Direction::Type eDirection,
                              Vector<PageUtil::SelectionPath>& roPaths) {
    roPaths.clear();
    bool bUnchanged = false;
    if (!AddAndFillSelectionPath(roPaths, roSource.m_oController, roSource, eDirection, bUnchanged) || bUnchanged)
        return false;
    // A copy is needed: appending further paths may move the vector's storage, and a reference to
    // its last entry would then dangle.
    const PageUtil::SelectionPath filled = roPaths.back();
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!IsControllerActive(controller) || controller == roSource.m_oController ||
            !PageUtil::IsGlobalElement(m_aoStates[c].m_poSelected) || !Follows(controller, filled))
            continue;
        bUnchanged = false;
        if (!AddAndFillSelectionPath(roPaths, controller, filled, eDirection, bUnchanged)) return false;
        // A follower that already has this selection is dropped from the list, without making the
        // whole change fail.
        if (bUnchanged) roPaths.pop_back();
    }
    return true;
}

void Page::ApplySelectionChanges(Vector<PageUtil::SelectionPath>& roPaths) {
    for (PageUtil::SelectionPath& roPath : roPaths) {
        // The old selection of a controller is removed before its new path is set, one controller
        // after the other.
        InternalClearSelection(roPath.m_oController);
        InternalSetSelection(roPath, 0);
    }
}

void Page::InternalClearSelection(InputType controller) {
    ControllerState* poState = StateOf(controller);
    if (!poState || !poState->m_poSelected) return;
    // A key held on the old selection is cancelled while the element is still selected. The key
    // record comes from the top page, where the replay starts.
    if (poState->m_poKeyCapture) {
        Page* poTop = FindTopPage();
        const KeyInput key = poTop->m_aoStates[static_cast<unsigned int>(controller)].m_oCapturedKey;
        MessageData cancel;
        cancel.SetCancelInProgress();
        poTop->KeyUp(key, cancel);
    }
    // Read again, because the cancelled key up may have changed or removed the selection.
    if (Focusable* poSelected = poState->m_poSelected) {
        poSelected->RecursivelyRemoveSelection(controller);
        poState->m_poSelected = nullptr;
    }
}

// The depth is this page's place in the path. A path that ends earlier clears the selection here;
// otherwise the element receives the same path and depth and carries it on inwards.
void Page::InternalSetSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth) {
    ControllerState* poState = StateOf(roPath.m_oController);
    if (!poState) return;
    Focusable* poElement = uiDepth < roPath.m_oElements.size() ? roPath.m_oElements[uiDepth] : nullptr;
    poState->m_poSelected = poElement;
    if (poElement) poElement->RecursivelySetSelection(roPath, uiDepth);
}

// ---- Default elements ----

Focusable* Page::GetDefaultElement(InputType controller) const {
    // Defaults may be stored for a single controller or for ANY; other values are refused. They
    // are all kept under the direction NONE.
    if (!controller.IsController() && controller != InputType::ANY) return nullptr;
    return m_oDefaultElements.GetObject(ControllerDirectionKey(controller, Direction::NONE));
}

void Page::SetDefaultElement(InputType controller, Focusable* poElement, bool bClearSpecific) {
    if (!controller.IsController() && controller != InputType::ANY) return;
    m_oDefaultElements.SetObject(ControllerDirectionKey(controller, Direction::NONE), poElement, bClearSpecific);
}

void Page::InsertDefaultElement(InputType controller, Focusable* poElement) {
    if (!controller.IsController() && controller != InputType::ANY) return;
    m_oDefaultElements.AddObject(ControllerDirectionKey(controller, Direction::NONE), poElement);
}

void Page::AddDefaultElementTag(InputType controller, Id oElementId) {
    if (!controller.IsController() && controller != InputType::ANY) return;
    m_oDefaultElements.AddTag(ControllerDirectionKey(controller, Direction::NONE), oElementId);
}

// Turns stored Ids into pointers, so the elements must have been added before. An invalid Id
// stands for a deliberate null and is no failure; an Id that is not found also yields a null entry
// but makes the result false.
bool Page::ResolveDefaultElements() {
    bool bAll = true;
    for (const auto& tag : m_oDefaultElements.GetTags()) {
        Focusable* poElement = tag.second.IsValid() ? cast<Focusable>(FindElement(tag.second)) : nullptr;
        if (tag.second.IsValid() && !poElement) bAll = false;
        m_oDefaultElements.AddObject(ControllerDirectionKey::FromKey(tag.first), poElement);
    }
    // Removed only after the loop, which walks these tags.
    m_oDefaultElements.RemoveTags();
    return bAll;
}

// ---- Life ----

void Page::Enter() {
    ExecuteEventActions(EVENT_ENTER, nullptr);
    NotifyPageHandlers([&](PageHandler& roHandler) { return roHandler.Enter(*this); });
}

// Hovers and captures are ended before the exit event, so actions and handlers meet a page without
// pending input.
void Page::Exit() {
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!IsControllerActive(controller)) continue;
        BroadcastFocusableEnterLeave(kOutside, controller, 0);
        BroadcastCaptureLost(controller, true, true);
        // Overlapped may have taken the focus from the selected element; a page that exits while
        // still covered gives it back, as UnOverlapped would.
        if (m_bOverlapped && m_aoStates[c].m_poSelected) m_aoStates[c].m_poSelected->SetFocus(controller);
    }
    ExecuteEventActions(EVENT_EXIT, nullptr);
    NotifyPageHandlers([&](PageHandler& roHandler) { return roHandler.Exit(*this); });
}

void Page::Overlapped(Page& roOther) {
    m_bOverlapped = true;
    ActionIOState state;
    state.m_poPage = &roOther;
    ExecuteEventActions(EVENT_OVERLAPPED, &state);
    NotifyPageHandlers([&](PageHandler& roHandler) { return roHandler.Overlapped(*this, roOther); });
    // A page without focusable elements lying on top needs no input, so hover, captures and focus
    // stay with this one.
    if (!roOther.HasFocusableElement()) return;
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!IsControllerActive(controller)) continue;
        BroadcastFocusableEnterLeave(kOutside, controller, 0);
        BroadcastCaptureLost(controller, true, true);
        if (m_aoStates[c].m_poSelected) m_aoStates[c].m_poSelected->KillFocus(controller);
    }
}

void Page::UnOverlapped(Page& roOther) {
    m_bOverlapped = false;
    ActionIOState state;
    state.m_poPage = &roOther;
    ExecuteEventActions(EVENT_UNOVERLAPPED, &state);
    NotifyPageHandlers([&](PageHandler& roHandler) { return roHandler.UnOverlapped(*this, roOther); });
    // The selected elements receive the focus whether or not Overlapped had taken it away.
    for (unsigned int c = 0; c < InputType::COUNT; ++c)
        if (IsControllerActive(InputType(c)) && m_aoStates[c].m_poSelected)
            m_aoStates[c].m_poSelected->SetFocus(InputType(c));
}

bool Page::Tick(unsigned int uiMs, bool bNotify) {
    // The flag governs only the page's own tick event: the area is ticked with true either way,
    // and the result reflects the area alone.
    const bool bChanged = Area::Tick(uiMs, true);
    if (bNotify) NotifyTick(uiMs);
    return bChanged;
}

void Page::NotifyTick(unsigned int uiMs) {
    ActionIOState state;
    state.m_uiTick = uiMs;
    ExecuteEventActions(EVENT_TICK, &state);
    NotifyPageHandlers([&](PageHandler& roHandler) { return roHandler.Tick(*this, uiMs); });
}

bool Page::TickMouseCursor(unsigned int uiMs) {
    // The last cursor area in the list is the current one; a null entry there means that no cursor
    // is ticked or drawn.
    if (m_oCursorAreas.empty() || !m_oCursorAreas.back()) return false;
    return m_oCursorAreas.back()->Tick(uiMs, true);
}

void Page::DrawMouseCursor(const Vector2D<short>& position) {
    if (m_oCursorAreas.empty() || !m_oCursorAreas.back()) return;
    MatrixStack* poMatrices = MatrixStack::S();
    // The translation is undone by the Pop below, so later drawing is not shifted. Without a
    // matrix stack the cursor is drawn where its area stands.
    if (poMatrices) {
        poMatrices->Push();
        poMatrices->Translate(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
    }
    m_oCursorAreas.back()->Draw();
    if (poMatrices) poMatrices->Pop();
}

// ---- Element upkeep ----

void Page::ForgetInStates(const Focusable* poElement) {
    // Drops the pointers without calling the element: it gets no leave, no release and no loss of
    // focus from here.
    for (ControllerState& roState : m_aoStates) {
        if (roState.m_poSelected == poElement) roState.m_poSelected = nullptr;
        if (roState.m_poKeyCapture == poElement) roState.m_poKeyCapture = nullptr;
        if (roState.m_poHover == poElement) roState.m_poHover = nullptr;
        if (roState.m_poMouseCapture == poElement) roState.m_poMouseCapture = nullptr;
    }
}

bool Page::RemoveElement(Element* poElement) {
    // The element leaves the list first, so the reselection further down cannot find it again
    // through FindFirstCompatibleElement.
    if (!Area::RemoveElement(poElement)) return false;
    Focusable* poFocusable = cast<Focusable>(poElement);
    if (!poFocusable) return true;
    // Every default entry and every neighbour entry of the element goes: none may outlive it.
    while (m_oDefaultElements.RemoveObject(poFocusable)) {
    }
    for (int i = 0; i < GetNbFocusable(); ++i) GetFocusable(i)->ForgetNeighbor(poFocusable);
    // Must follow the removal of the default entries, or SelectDefaultElement could choose the
    // removed element once more.
    ClearFocusableFlags(poFocusable);
    // What the reselection could not move (no other element to select, a capture the element kept,
    // a nested page's hover) is dropped.
    for (unsigned int c = 0; c < InputType::COUNT; ++c)
        if (m_aoStates[c].m_poSelected == poFocusable) InternalClearSelection(InputType(c));
    // Comes last, when the element has had its regular notifications, so that no state keeps a
    // pointer to it.
    ForgetInStates(poFocusable);
    return true;
}

// Detaches an element from each active controller by regular means: another element is selected,
// the hover is left and captures are cancelled. If this page finds nothing to select, the top page
// tries its own default.
void Page::ClearFocusableFlags(Focusable* poElement) {
    Page* poTop = FindTopPage();
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!IsControllerActive(controller)) continue;
        // A reference and not a copy, so the later tests see what the reselection has already
        // changed, such as a key capture cancelled on the way.
        const ControllerState& roState = m_aoStates[c];
        if (roState.m_poSelected == poElement && !SelectDefaultElement(controller)) poTop->SelectDefaultElement(controller);
        if (roState.m_poHover == poElement) poTop->BroadcastFocusableEnterLeave(kOutside, controller, 0);
        // Both answers are taken before the cancelling call, which may clear the captures.
        const bool bKey = roState.m_poKeyCapture == poElement;
        const bool bMouse = roState.m_poMouseCapture == poElement;
        if (bKey || bMouse) BroadcastCaptureLost(controller, bKey, bMouse);
    }
}

void Page::EnableElement(Focusable* poElement, bool bEnable) {
    if (!poElement) return;
    // Done while the element is still enabled, so that it receives the leave and the cancelled
    // releases before it is switched off.
    if (!bEnable) ClearFocusableFlags(poElement);
    poElement->InternalEnable(bEnable);
    // An element enabled beneath a resting pointer becomes hovered through this without waiting
    // for a real move.
    if (bEnable) BroadcastMouseMoveToAll(0);
}

// ---- Properties ----

RefPtr<AnonymousType> Page::InternalGetSingleGlobalSelection(const AnonymousType&) const {
    return MakeValue(m_bGlobalSelection);
}

void Page::InternalSetSingleGlobalSelection(const AnonymousType& value, const AnonymousType&) {
    SetGlobalSelectionMode(value.GetData<bool>());
}

RefPtr<AnonymousType> Page::InternalGetDefaultElement(const AnonymousType& parameter) const {
    // The parameter names the controller whose default is wanted; one of another type asks for
    // NONE.
    const SpecificType<InputType>* poKey = cast<SpecificType<InputType>>(&parameter);
    return MakeValue(static_cast<EngineObject*>(GetDefaultElement(poKey ? poKey->GetValue() : InputType(InputType::NONE))));
}

void Page::InternalSetDefaultElement(const AnonymousType& value, const AnonymousType& parameter) {
    const SpecificType<InputType>* poKey = cast<SpecificType<InputType>>(&parameter);
    // Without a controller in the parameter nothing is set. A value that is no Focusable casts to
    // null and stores a null default.
    if (poKey) SetDefaultElement(poKey->GetValue(), cast<Focusable>(value.GetData<EngineObject*>()), true);
}

}  // namespace sorvo
