// Pages: areas that the page stack shows and the units that take input. A page keeps one record
// per controller (0 to 7): the selected element, the hovered element, the key capture and the
// pointer capture. Every input first raises the page's own action event and tells its page
// handlers (newest first), then goes to one focusable element of the controller: a key to the
// selection (or the key capture), a press to the hovered element (which takes the pointer
// capture), a release to the capture, a move to the capture or the element under the pointer.
// The element answers with a MessageData that the page interprets: a selection move along
// neighbours or a selection path (handed outwards when the page cannot satisfy it), a key
// capture taken or released, a capture cancelled, a pointer replay.
//
// Selection: a selection is a path through nested pages, outermost first; selecting for one
// controller drags along the other active controllers that stand on a global element (one of
// any controller) when the page is in single global selection mode. Default elements per
// controller fall back to the any-controller entry.
//
// Life on the page stack: Enter, Exit, Overlapped (a page with focusables covering this one takes
// hover, captures and focus away), UnOverlapped (focus comes back), and the tick event; the
// last of the cursor areas is ticked and drawn at each pointer.
//
// Input for a controller outside 0 to 7 is ignored: false, nothing touched. Controllers are
// active (and pointers on) as the engine's page stack says; without an engine none is.
#pragma once
#include "menu_engine/core/input.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/widgets/controllerdirectionkey.h"
#include "menu_engine/widgets/inputmapper.h"

namespace sorvo {

class PageStack;

namespace PageUtil {

// A controller and the elements selected at each depth of nested pages, outermost first.
struct SelectionPath {
    InputType m_oController{InputType::ANY};
    PointerVector<Focusable*> m_oElements;
};

// Not null and selectable for the controller.
bool IsElementSelectable(const Focusable* poElement, InputType controller);
// An element of any controller (not null).
bool IsGlobalElement(const Focusable* poElement);
// The first selectable element along the neighbours of the direction, starting with the
// element's neighbour; null when the walk comes back to where it started or has taken as many
// steps as the page has elements.
Focusable* FindSelectableNeighbor(InputType controller, const Focusable* poFrom, Direction::Type eDirection);

}  // namespace PageUtil

class Page : public Area {
    SORVO_OBJECT(Page, Area)
    SORVO_POOLED(Page)
    SORVO_PROPERTIES(Page)
    SORVO_ACCEPTS
public:
    struct ControllerState {
        InputType m_oController;
        Focusable* m_poSelected = nullptr;
        Focusable* m_poKeyCapture = nullptr;
        KeyInput m_oCapturedKey;
        Focusable* m_poHover = nullptr;
        Focusable* m_poMouseCapture = nullptr;
        MouseInput m_oCapturedMouse;
        // Re-entrance guards of key down, key up, pointer down, up, move and double click.
        bool m_abGuards[6] = {false, false, false, false, false, false};
    };

    // Single global selection on; the static box is the zero rectangle (dynamic size).
    Page();
    // The area part, the single-global-selection mode, the cursor areas and the default
    // elements as tags (the other's tags, else its entries by element Id).
    void CopyFrom(const EngineObject* poOther) override;

    // The page stack of the engine; null without an engine.
    static PageStack* GetPageStack();
    static bool IsControllerActive(InputType controller);

    // Walks the page's elements, stopping only on focusables; past either end it is at the end
    // of the list (forward past the last focusable: index -1).
    template <class F, class P>
    class BaseFocusableIterator {
    public:
        explicit BaseFocusableIterator(P& roPage) : m_roPage(roPage) { ResetOnFirst(); }
        void ResetOnFirst() {
            m_iIndex = 0;
            SkipForward();
        }
        void ResetOnLast() {
            m_iIndex = m_roPage.GetNbElement() - 1;
            SkipBackward();
        }
        BaseFocusableIterator& operator++() {
            ++m_iIndex;
            SkipForward();
            return *this;
        }
        BaseFocusableIterator& operator--() {
            --m_iIndex;
            SkipBackward();
            return *this;
        }
        F* operator*() const { return cast<Focusable>(m_roPage.GetElement(m_iIndex)); }
        bool EndOfList() const { return m_iIndex < 0 || m_iIndex >= m_roPage.GetNbElement(); }
        int GetIndex() const { return m_iIndex; }

    private:
        bool OnFocusable() const { return cast<Focusable>(m_roPage.GetElement(m_iIndex)) != nullptr; }
        void SkipForward() {
            while (!EndOfList() && !OnFocusable()) ++m_iIndex;
            if (EndOfList()) m_iIndex = -1;
        }
        void SkipBackward() {
            while (!EndOfList() && !OnFocusable()) --m_iIndex;
        }

        P& m_roPage;
        int m_iIndex = 0;
    };
    typedef BaseFocusableIterator<Focusable, Page> FocusableIterator;
    typedef BaseFocusableIterator<const Focusable, const Page> ConstFocusableIterator;

    // Focusable elements in element order.
    int GetNbFocusable() const;
    Focusable* GetFocusable(int i) const;
    bool HasFocusableElement() const { return !ConstFocusableIterator(*this).EndOfList(); }

    // The page-focusable of an outer page that shows this page; null for a page of its own.
    void SetParentElement(PageFocusable* poElement) { m_poParentElement = poElement; }
    PageFocusable* GetParentElement() const { return m_poParentElement; }
    // The outermost page through the parent elements.
    Page* FindTopPage();

    // Written by the page stack alone: whether the page is on it.
    void SetOnStack(bool bOnStack) { m_bOnStack = bOnStack; }
    bool IsOnStack() const { return m_bOnStack; }
    // The record of a controller 0 to 7; null for another code.
    const ControllerState* GetControllerState(InputType controller) const;

    // Life on the page stack.
    virtual void Enter();
    virtual void Exit();
    virtual void Overlapped(Page& roOther);
    virtual void UnOverlapped(Page& roOther);
    bool IsOverlapped() const { return m_bOverlapped; }

    // Advances the page's time (the area's Tick), then, with the flag, the tick event.
    bool Tick(unsigned int uiMs, bool bNotify) override;
    virtual void NotifyTick(unsigned int uiMs);
    // The last cursor area: ticked (false without one) and drawn at the position.
    virtual bool TickMouseCursor(unsigned int uiMs);
    virtual void DrawMouseCursor(const Vector2D<short>& position);
    // Cursor areas are not owned.
    void AppendCursorArea(Area* poArea) { m_oCursorAreas.push_back(poArea); }
    int GetNbCursorArea() const { return static_cast<int>(m_oCursorAreas.size()); }

    // Removes the element; for a focusable also its default entries, the neighbour entries that
    // point at it and every controller's selection, hover and captures of it.
    bool RemoveElement(Element* poElement) override;
    // Disabling first moves selection, hover and captures off the element; enabling replays the
    // pointers.
    void EnableElement(Focusable* poElement, bool bEnable);
    void ClearFocusableFlags(Focusable* poElement);

    // Input; true when an element handled it.
    virtual bool KeyDown(const KeyInput& roKey, MessageData& roData);
    virtual bool KeyUp(const KeyInput& roKey, MessageData& roData);
    virtual bool MouseDown(const MouseInput& input, MessageData& roData);
    virtual bool MouseUp(const MouseInput& input, MessageData& roData);
    virtual bool MouseDoubleClick(const MouseInput& input, MessageData& roData);
    // The bool asks for the page's own move event (real moves) or not (the per-tick refresh).
    virtual bool MouseMove(const MouseInput& input, MessageData& roData, bool bNotify);
    // Always false.
    virtual bool MouseEnter(const MouseInput& input, MessageData& roData);
    virtual bool MouseLeave(const MouseInput& input, MessageData& roData);
    // Screen to page: subtracts the display offset of the page's package (none without one).
    void ApplyDisplayOffsetToMouse(MouseInput& roInput) const;
    // Page to element coordinates: a nested page (fixed size, not on the stack) adds its box's
    // left and top.
    void TransformPosition(Vector2D<short>& roPoint) const;
    // The element of this page under the point for the controller, the last in element order
    // first; a page instance counts when its own page has an element there, else as a fallback.
    Focusable* FindElementUnder(const Vector2D<short>& roPoint, InputType controller) const;
    Focusable* GetHoverElement(InputType controller) const;
    // False for a repeating key, and for an element that a controller already captures.
    bool IsCapturePossible(const Focusable* poElement, const KeyInput* poKey) const;
    // The first active controller whose key or pointer capture the element holds; 8 when none.
    InputType IsElementKeyCaptured(const Focusable* poElement) const;
    InputType IsElementMousePressed(const Focusable* poElement) const;
    void BroadcastFocusableEnterLeave(Vector2D<short> position, InputType controller, unsigned int uiUserData);
    // Ends the controller's captures on the top page with cancelled releases.
    void BroadcastCaptureLost(InputType controller, bool bKey, bool bMouse);
    void BroadcastMouseMoveToAll(unsigned int uiUserData);
    // Applies an element's answer; true.
    bool InterpretReturnData(Focusable* poElement, const MessageData& roReturned, MessageData& roOut,
                             InputType controller, const KeyInput* poKey, unsigned int uiUserData);
    // Equal codes, and for code 0 (a character) equal characters.
    static bool IsSameKey(const KeyInput& roA, const KeyInput& roB);

    // Selection.
    // For 255 the first global selection of an active controller; else the controller's, when it
    // is active.
    Focusable* GetSelected(InputType controller) const;
    // For 255 every active controller (true); else false when nothing changes.
    bool SetSelected(InputType controller, Focusable* poElement);
    bool SetSelected(const PageUtil::SelectionPath& roPath);
    bool MoveSelection(InputType controller, Direction::Type eDirection);
    bool SelectDefaultElement(InputType controller);
    InputType::Mask SelectDefaultElements(InputType::Mask controllers);
    Focusable* FindFirstCompatibleElement(InputType controller) const;
    bool BuildSelectionPath(const PageUtil::SelectionPath& roSource, Direction::Type eDirection,
                            Vector<PageUtil::SelectionPath>& roPaths);
    bool AddAndFillSelectionPath(Vector<PageUtil::SelectionPath>& roPaths, InputType controller,
                                 const PageUtil::SelectionPath& roSource, Direction::Type eDirection, bool& rbUnchanged);
    void ApplySelectionChanges(Vector<PageUtil::SelectionPath>& roPaths);
    void InternalSetSelection(PageUtil::SelectionPath& roPath, unsigned int uiDepth);
    void InternalClearSelection(InputType controller);
    Focusable* InternalGetSelection(InputType controller) const;
    bool IsSingleGlobalSelectionMode() const { return m_bGlobalSelection; }
    bool IsGlobalSelectionMode() const { return m_bGlobalSelection; }
    void SetGlobalSelectionMode(bool bGlobal) { m_bGlobalSelection = bGlobal; }

    // Default elements per controller, by element Id until ResolveDefaultElements.
    Focusable* GetDefaultElement(InputType controller) const;
    void SetDefaultElement(InputType controller, Focusable* poElement, bool bClearSpecific);
    void InsertDefaultElement(InputType controller, Focusable* poElement);
    void AddDefaultElementTag(InputType controller, Id oElementId);
    int GetNbDefaultElementTags() const { return static_cast<int>(m_oDefaultElements.GetTagsCount()); }
    const InputTagMapper<Focusable>& GetDefaultElements() const { return m_oDefaultElements; }
    // Each tag's focusable of the page (an explicit null when the tag names none); the tags go.
    // False when a valid Id named no focusable.
    bool ResolveDefaultElements();

    // Published properties: SINGLE_GLOBAL_SELECTION and DEFAULT_ELEMENT (keyed by controller).
    RefPtr<AnonymousType> InternalGetSingleGlobalSelection(const AnonymousType& parameter) const;
    void InternalSetSingleGlobalSelection(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetDefaultElement(const AnonymousType& parameter) const;
    void InternalSetDefaultElement(const AnonymousType& value, const AnonymousType& parameter);

private:
    enum Guard { GUARD_KEY_DOWN, GUARD_KEY_UP, GUARD_MOUSE_DOWN, GUARD_MOUSE_UP, GUARD_MOUSE_MOVE, GUARD_DOUBLE_CLICK };
    class GuardScope;

    ControllerState* StateOf(InputType controller);
    // The page's action event and page handlers of an input.
    void RaiseKey(unsigned int uiEvent, const KeyInput& roKey, bool (PageHandler::*pfHook)(Page&, const KeyInput&));
    void RaiseMouse(unsigned int uiEvent, const MouseInput& roMouse,
                    bool (PageHandler::*pfHook)(Page&, const MouseInput&));
    template <class Call>
    void NotifyPageHandlers(Call call);
    // The element's pointer operation at the transformed position, its answer interpreted.
    bool DispatchMouse(Focusable* poTarget, const MouseInput& input, MessageData& roData,
                       bool (Focusable::*pfOperation)(const MouseInput&, MessageData&), bool bCancelling);
    // Whether a controller's selected element on this page makes it follow the path.
    bool Follows(InputType controller, const PageUtil::SelectionPath& roPath) const;
    // Drops every reference of the controller records to the element.
    void ForgetInStates(const Focusable* poElement);

    ControllerState m_aoStates[InputType::COUNT];
    InputTagMapper<Focusable> m_oDefaultElements;
    PointerVector<Area*> m_oCursorAreas;  // not owned
    PageFocusable* m_poParentElement = nullptr;  // not owned
    bool m_bGlobalSelection = true;
    bool m_bOnStack = false;
    bool m_bOverlapped = false;
};

}  // namespace sorvo
