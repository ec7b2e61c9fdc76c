// Focusable elements: elements that take input. Each is enabled or not and, per controller (bit c
// of a one-byte mask), pressed, selected (focused) and hovered; it may be limited to one
// controller, has neighbours per controller and direction for directional selection moves, and
// tells its own action events, then its event handlers (newest first), about what happens to it.
// Its widget does the element-specific input handling and answers through a MessageData, which
// the page that holds the element interprets (page.h).
// Controllers outside 0 to 7 (other than 255, any controller) are never pressed, selected or
// hovered: their bits read false and are never set.
#pragma once
#include "menu_engine/core/input.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/widgets/inputmapper.h"

namespace sorvo {

class Focusable;
class Page;
class PageInstance;

namespace PageUtil {
struct SelectionPath;
}  // namespace PageUtil

// What an element's input handler asks of its page, and what a page asks of its outer page.
class MessageData {
public:
    enum Flag : unsigned char {
        POINTER_CAPTURE_CANCELLING = 1u << 0,
        KEY_CAPTURE_CANCELLING = 1u << 1,
        MOUSE_MOVE_SCHEDULED = 1u << 2,
        SELECTION_CHANGED = 1u << 3,
        KEY_CAPTURE_CHANGED = 1u << 4,
        SELECTION_DIRECTION_CHANGED = 1u << 5,
        REQUESTED_KEY_CAPTURE = 1u << 6,
        CANCEL_IN_PROGRESS = 1u << 7,
    };

    void SetKeyCapture() { m_ucFlags |= REQUESTED_KEY_CAPTURE | KEY_CAPTURE_CHANGED; }
    void ReleaseKeyCapture() {
        m_ucFlags = static_cast<unsigned char>((m_ucFlags & ~REQUESTED_KEY_CAPTURE) | KEY_CAPTURE_CHANGED);
    }
    bool HasKeyCaptureChanged() const { return Has(KEY_CAPTURE_CHANGED); }
    bool GetRequestedKeyCapture() const { return Has(REQUESTED_KEY_CAPTURE); }
    void SetSelectionDirection(Direction::Type eDirection) {
        m_eDirection = eDirection;
        m_ucFlags |= SELECTION_DIRECTION_CHANGED;
    }
    bool HasSelectionDirectionChanged() const { return Has(SELECTION_DIRECTION_CHANGED); }
    Direction::Type GetSelectionDirection() const { return m_eDirection; }
    void SetSelection() { m_ucFlags |= SELECTION_CHANGED; }
    bool HasSelectionChanged() const { return Has(SELECTION_CHANGED); }
    void AddElementToSelect(Focusable* poElement) { m_oElements.push_back(poElement); }
    void AddElementsFrom(const MessageData& roOther) {
        m_oElements.insert(m_oElements.end(), roOther.m_oElements.begin(), roOther.m_oElements.end());
    }
    // Replaces the target's content; the count.
    int CopySelectionTo(PointerVector<Focusable*>& roTarget) const {
        roTarget = m_oElements;
        return static_cast<int>(roTarget.size());
    }
    const PointerVector<Focusable*>& GetElementsToSelect() const { return m_oElements; }
    void ScheduleMouseMove() { m_ucFlags |= MOUSE_MOVE_SCHEDULED; }
    bool IsMouseMoveScheduled() const { return Has(MOUSE_MOVE_SCHEDULED); }
    void CancelKeyCapture(InputType controller) {
        m_oCancelKeyController = controller;
        m_ucFlags |= KEY_CAPTURE_CANCELLING;
    }
    bool IsKeyCaptureCanceling() const { return Has(KEY_CAPTURE_CANCELLING); }
    InputType GetCancelKeyCaptureController() const { return m_oCancelKeyController; }
    void CancelMouseCapture(InputType controller) {
        m_oCancelMouseController = controller;
        m_ucFlags |= POINTER_CAPTURE_CANCELLING;
    }
    bool IsMouseCaptureCanceling() const { return Has(POINTER_CAPTURE_CANCELLING); }
    InputType GetCancelMouseCaptureController() const { return m_oCancelMouseController; }
    void SetCancelInProgress() { m_ucFlags |= CANCEL_IN_PROGRESS; }
    bool IsCanceling() const { return Has(CANCEL_IN_PROGRESS); }
    unsigned char GetFlags() const { return m_ucFlags; }

private:
    bool Has(unsigned char ucFlag) const { return (m_ucFlags & ucFlag) != 0; }

    PointerVector<Focusable*> m_oElements;
    Direction::Type m_eDirection = Direction::NONE;
    InputType m_oCancelKeyController{InputType::ANY};
    InputType m_oCancelMouseController{InputType::ANY};
    unsigned char m_ucFlags = 0;
};

class Focusable : public Element {
    SORVO_OBJECT(Focusable, Element)
    SORVO_POOLED(Focusable)
    SORVO_PROPERTIES(Focusable)
    SORVO_ACCEPTS
public:
    // The element part, the input controller and the three masks; then the enabled flag through
    // InternalEnable. Neither handlers nor neighbours.
    void CopyFrom(const EngineObject* poOther) override;

    // The page that holds the element; null for an element of another kind of area.
    Page* GetPage() const;

    // The page's default element for the controller.
    virtual bool IsDefault(InputType controller) const;
    virtual void SetDefault(InputType controller, bool bDefault);
    virtual bool IsEnabled() const { return m_bEnabled; }
    // Through the page's EnableElement (which moves the page's selection, hover and captures off
    // an element being disabled); without a page the flag alone.
    virtual void Enable(bool bEnable);
    // For 255 the whole mask (all bits set or none), else the controller's bit; the widget's
    // OnChangeState when a bit changes. Other controllers change nothing.
    virtual void SetPressed(InputType controller, bool bPressed) { ChangeMask(m_oPressed, controller, bPressed); }
    // For 255 whether any bit is set.
    virtual bool IsPressed(InputType controller) const { return ReadMask(m_oPressed, controller); }
    virtual unsigned int GetPressedControllersCount() const { return m_oPressed.CountActivated(); }
    virtual void SetSelected(InputType controller, bool bSelected) { ChangeMask(m_oSelected, controller, bSelected); }
    virtual bool IsSelected(InputType controller) const { return ReadMask(m_oSelected, controller); }
    virtual unsigned int GetSelectedControllersCount() const { return m_oSelected.CountActivated(); }
    virtual void SetOver(InputType controller, bool bOver) { ChangeMask(m_oOver, controller, bOver); }
    virtual bool IsOver(InputType controller) const { return ReadMask(m_oOver, controller); }
    virtual unsigned int GetOverControllersCount() const { return m_oOver.CountActivated(); }
    // focusableState::Index: disabled, pressed, over (and selected), selected, enabled.
    virtual int GetStateIndex() const;
    // False when nothing changes; else the notification's answer.
    virtual bool SetFocus(InputType controller);
    virtual bool KillFocus(InputType controller);
    // False when disabled.
    virtual bool Activate();
    virtual bool Escape();
    // The notification (its answer unused), then the widget's hook when the widget takes input
    // and the element is selectable for the input's controller; false otherwise.
    virtual bool KeyDown(const KeyInput& roKey, MessageData& roData);
    virtual bool KeyUp(const KeyInput& roKey, MessageData& roData);
    virtual bool MouseDown(const MouseInput& roMouse, MessageData& roData);
    virtual bool MouseUp(const MouseInput& roMouse, MessageData& roData);
    virtual bool MouseDoubleClick(const MouseInput& roMouse, MessageData& roData);
    virtual bool MouseMove(const MouseInput& roMouse, MessageData& roData);
    virtual bool MouseEnter(const MouseInput& roMouse, MessageData& roData);
    virtual bool MouseLeave(const MouseInput& roMouse, MessageData& roData);
    // The leaf of a selection path: unchanged tells whether the element already is its page's
    // selection of the path's controller; true.
    virtual bool RecursivelyFillSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth,
                                          Direction::Type eDirection, bool& rbUnchanged);
    virtual void RecursivelySetSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth);
    virtual void RecursivelyRemoveSelection(InputType controller);

    InputType GetInputController() const { return m_oInputController; }
    void SetInputController(InputType controller) { m_oInputController = controller; }
    bool IsInputCompatible(InputType controller) const {
        return m_oInputController == InputType::ANY || m_oInputController == controller;
    }
    // Compatible, enabled, visible, with a widget that agrees.
    bool IsSelectable(InputType controller) const;
    // Whether the element may take a key (given) or pointer (null) capture now; never without a
    // page.
    bool IsCapturePossible(const KeyInput* poKey) const;

    // Neighbours: the entry of (controller, direction), else of (any, direction), else null.
    void SetNeighbor(ControllerDirectionKey key, Focusable* poNeighbor, bool bClearSpecific) {
        m_oNeighbors.SetObject(key, poNeighbor, bClearSpecific);
    }
    Focusable* GetNeighbor(ControllerDirectionKey key) const { return m_oNeighbors.GetObject(key); }
    Focusable* GetNeighbor(InputType controller, Direction::Type eDirection) const {
        return GetNeighbor(ControllerDirectionKey(controller, eDirection));
    }
    // A plain store, null included.
    void InsertNeighbor(InputType controller, Direction::Type eDirection, Focusable* poNeighbor) {
        m_oNeighbors.AddObject(ControllerDirectionKey(controller, eDirection), poNeighbor);
    }
    void AddNeighborTag(InputType controller, Direction::Type eDirection, Id oElementId) {
        SetNeighborTag(ControllerDirectionKey(controller, eDirection), oElementId);
    }
    void SetNeighborTag(ControllerDirectionKey key, Id oElementId) { m_oNeighbors.AddTag(key, oElementId); }
    void RemoveNeighborTags() { m_oNeighbors.RemoveTags(); }
    int GetNbNeighborTags() const { return static_cast<int>(m_oNeighbors.GetTagsCount()); }
    const InputTagMapper<Focusable>& GetNeighbors() const { return m_oNeighbors; }
    // Every resolved entry that holds the element becomes an explicit null.
    void ForgetNeighbor(const Focusable* poNeighbor);
    // For each tag: the element of the Id in the element's area (for a valid Id), as a
    // focusable (null when it is none), stored for the tag's key. The tags go. True.
    bool ResolveNeighbors();

    // Sets the flag, and tells the widget when it changes.
    void InternalEnable(bool bEnable);

    void PushEventHandler(const RefPtr<EventHandler>& handler) { m_oEventHandlers.push_back(handler); }
    int GetEventHandlerCount() const { return static_cast<int>(m_oEventHandlers.size()); }
    EventHandler* GetEventHandler(int i) const;

    // The element's action event, then its event handlers from the newest, up to the first that
    // answers true: whether one did.
    bool NotifySetFocus();
    bool NotifyKillFocus();
    bool NotifyActivate();
    bool NotifyEscape();
    bool NotifyKeyDown(const KeyInput& roKey);
    bool NotifyKeyUp(const KeyInput& roKey);
    bool NotifyMouseDown(const MouseInput& roMouse);
    bool NotifyMouseUp(const MouseInput& roMouse);
    bool NotifyMouseDoubleClick(const MouseInput& roMouse);
    bool NotifyMouseMove(const MouseInput& roMouse);
    bool NotifyMouseEnter(const MouseInput& roMouse);
    bool NotifyMouseLeave(const MouseInput& roMouse);

    // Published properties: CONTROLLER_INPUT, NEIGHBOR (keyed by controller and direction),
    // ENABLED, and keyed by controller PRESSED, SELECTED (writing any value selects the element
    // on its page) and MOUSE_OVER; a missing key reads as controller 8.
    RefPtr<AnonymousType> InternalGetControllerInput(const AnonymousType& parameter) const;
    void InternalSetControllerInput(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetNeighbor(const AnonymousType& parameter) const;
    void InternalSetNeighbor(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetEnabled(const AnonymousType& parameter) const;
    void InternalSetEnabled(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetPressed(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetSelected(const AnonymousType& parameter) const;
    void InternalSetSelected(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetMouseOver(const AnonymousType& parameter) const;

private:
    typedef bool (EventHandler::*SimpleHook)(Focusable&);
    typedef bool (EventHandler::*KeyHook)(Focusable&, const KeyInput&);
    typedef bool (EventHandler::*MouseHook)(Focusable&, const MouseInput&);
    typedef bool (Widget::*WidgetKeyHook)(Focusable*, const KeyInput&, MessageData&);
    typedef bool (Widget::*WidgetMouseHook)(Focusable*, const MouseInput&, MessageData&);

    void ChangeMask(InputType::Mask& roMask, InputType controller, bool bSet);
    static bool ReadMask(const InputType::Mask& roMask, InputType controller);
    bool Notify(unsigned int uiEvent, SimpleHook pfHook);
    bool Notify(unsigned int uiEvent, const KeyInput& roKey, KeyHook pfHook);
    bool Notify(unsigned int uiEvent, const MouseInput& roMouse, MouseHook pfHook);
    bool ToWidget(const KeyInput& roKey, MessageData& roData, WidgetKeyHook pfHook);
    bool ToWidget(const MouseInput& roMouse, MessageData& roData, WidgetMouseHook pfHook);

    PointerVector<RefPtr<EventHandler>> m_oEventHandlers;
    InputTagMapper<Focusable> m_oNeighbors;
    InputType m_oInputController{InputType::ANY};
    InputType::Mask m_oPressed;
    InputType::Mask m_oSelected;
    InputType::Mask m_oOver;
    bool m_bEnabled = true;
};

// The focusable that shows a page instance: one selectable element of its page that holds a whole
// page, with that page's own selection, hover and captures per controller. Its state queries
// combine its own flags with the contained page's elements, input goes on into the contained
// page (the pointer through the instance state's inverse transform), and selection paths go one
// page deeper. A controller entering it from a direction takes, in order: the path's element,
// the contained page's kept selection, the element an entry action (event 15) or handler chooses
// (only a focusable of the contained page), the instance's default focus for the direction, the
// page's default element, its first selectable element.
class PageFocusable : public Focusable {
    SORVO_OBJECT(PageFocusable, Focusable)
    SORVO_POOLED(PageFocusable)
    SORVO_ACCEPTS
public:
    // The widget's page as a page instance shows it; null without one.
    Page* GetContainedPage() const;
    PageInstance* GetPageInstance() const;

    // Each also needs the contained page: a default element for the controller; an enabled
    // focusable; one of its focusables pressed, selected or hovered by the controller.
    bool IsDefault(InputType controller) const override;
    bool IsEnabled() const override;
    bool IsPressed(InputType controller) const override;
    bool IsSelected(InputType controller) const override;
    bool IsOver(InputType controller) const override;
    // The own flag and the contained page's selection of the controller; its record stays.
    bool SetFocus(InputType controller) override;
    bool KillFocus(InputType controller) override;
    // The notification, then the contained page's operation when the widget takes input and the
    // element is selectable for the controller.
    bool KeyDown(const KeyInput& roKey, MessageData& roData) override;
    bool KeyUp(const KeyInput& roKey, MessageData& roData) override;
    bool MouseDown(const MouseInput& roMouse, MessageData& roData) override;
    bool MouseUp(const MouseInput& roMouse, MessageData& roData) override;
    bool MouseDoubleClick(const MouseInput& roMouse, MessageData& roData) override;
    bool MouseMove(const MouseInput& roMouse, MessageData& roData) override;
    bool MouseEnter(const MouseInput& roMouse, MessageData& roData) override;
    bool MouseLeave(const MouseInput& roMouse, MessageData& roData) override;
    // Outer page to contained page coordinates: the instance state's inverse transform.
    void TransformInput(MouseInput& roMouse) const;
    // Chooses the contained page's element at the depth (false when it has none selectable) and
    // goes on down with it.
    bool RecursivelyFillSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth, Direction::Type eDirection,
                                  bool& rbUnchanged) override;
    void RecursivelySetSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth) override;
    void RecursivelyRemoveSelection(InputType controller) override;
    // Event 15, then the event handlers from the first added: whether one chose; the choice (which
    // may be null or an element of another page) is written to rpoChosen.
    virtual bool NotifyEnterPageInstance(InputType controller, PageInstance* poTopInstance, Focusable* poTopSelected,
                                         Focusable*& rpoChosen);

private:
    bool InnerFocusable(bool (Focusable::*pfTest)(InputType) const, InputType controller) const;
    bool ToPage(const MouseInput& roMouse, MessageData& roData,
                bool (Page::*pfOperation)(const MouseInput&, MessageData&));
    // The contained page when the widget takes input and the element is selectable for the
    // controller; else null.
    Page* InputPage(InputType controller) const;
};

// The focusable of a check box instance: a checked flag (false at first) that activation
// toggles before it is told. Checked, its look is one of the six checked looks
// (checkableState::Index 6 to 11).
class Checkable : public Focusable {
    SORVO_OBJECT(Checkable, Focusable)
    SORVO_POOLED(Checkable)
    SORVO_PROPERTIES(Checkable)
    SORVO_ACCEPTS
public:
    bool IsChecked() const { return m_bChecked; }
    // Tells the widget when the flag changes.
    virtual void SetChecked(bool bChecked);
    // False when disabled; else toggles, then the activation is told (its answer).
    bool Activate() override;
    // Unchecked, the focusable's look; checked: disabled 8, pressed 7, over 11 when also selected
    // else 10, selected 9, else 6 (by any controller).
    int GetStateIndex() const override;

    // Published: CHECKED, written through SetChecked.
    RefPtr<AnonymousType> InternalGetChecked(const AnonymousType& parameter) const;
    void InternalSetChecked(const AnonymousType& value, const AnonymousType& parameter);

private:
    bool m_bChecked = false;
};

// The checkable of a radio button instance. Its group is every radioable reachable from it through
// neighbour links between radioables (any controller, any direction); checking it unchecks the
// rest of the group, and activation only checks.
class Radioable : public Checkable {
    SORVO_OBJECT(Radioable, Checkable)
    SORVO_POOLED(Radioable)
    SORVO_ACCEPTS
public:
    // Checking first unchecks the others of the group; unchecking clears this element alone.
    void SetChecked(bool bChecked) override;
    // False when disabled or already checked; else checks, then the activation is told.
    bool Activate() override;
    // Unchecks every other radioable of the group, each once, without passes of their own.
    void UncheckNeighbors();
};

}  // namespace sorvo
