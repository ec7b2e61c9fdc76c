// Pages (areas shown whole on the page stack) and focusable elements (elements that take the
// selection, with a neighbour per controller and direction).
// Stand-in until pages and focusable elements are built: a page's focusables are its elements
// that are focusable, in element order; a focusable keeps its neighbour tags (element Ids as read
// from its package) until ResolveNeighbors turns them into elements of its area. A page keeps its
// on-stack byte and its overlapped mark; its life events and input reach no element yet, and it
// has no cursor areas. The operations the page stack calls are virtual here, so that a test page
// can record them.
#pragma once
#include "menu_engine/core/input.h"
#include "menu_engine/document/area.h"
#include "menu_engine/widgets/controllerdirectionkey.h"

namespace sorvo {

class Focusable : public Element {
    SORVO_OBJECT(Focusable, Element)
    SORVO_POOLED(Focusable)
    SORVO_ACCEPTS
public:
    void SetNeighborTag(ControllerDirectionKey key, Id oElementId) { m_oNeighborTags[key.GetKey()] = oElementId; }
    // The neighbour under the key; null when none.
    Focusable* GetNeighbor(ControllerDirectionKey key) const;
    // For each tag: the element of the Id in the focusable's area (found only for a valid Id),
    // as a focusable (null when it is none), becomes the neighbour. The tags go. True.
    bool ResolveNeighbors();
    int GetNbNeighborTags() const { return static_cast<int>(m_oNeighborTags.size()); }
    // The controller whose input the element takes (ANY: every one).
    InputType GetInputController() const { return m_oInputController; }
    void SetInputController(InputType controller) { m_oInputController = controller; }

private:
    InputType m_oInputController{InputType::ANY};
    Map<unsigned int, Id> m_oNeighborTags;
    Map<unsigned int, Focusable*> m_oNeighbors;
};

// The focusable that shows a page instance.
class PageFocusable : public Focusable {
    SORVO_OBJECT(PageFocusable, Focusable)
    SORVO_POOLED(PageFocusable)
    SORVO_ACCEPTS
};

// The focusable of a check box instance.
class Checkable : public Focusable {
    SORVO_OBJECT(Checkable, Focusable)
    SORVO_POOLED(Checkable)
    SORVO_ACCEPTS
};

// The checkable of a radio button instance.
class Radioable : public Checkable {
    SORVO_OBJECT(Radioable, Checkable)
    SORVO_POOLED(Radioable)
    SORVO_ACCEPTS
};

// What a page fills while it handles one input event. Stand-in: empty.
class MessageData {};

class Page : public Area {
    SORVO_OBJECT(Page, Area)
    SORVO_POOLED(Page)
    SORVO_ACCEPTS
public:
    // Its static box is the zero rectangle.
    Page();

    int GetNbFocusable() const;
    Focusable* GetFocusable(int i) const;
    bool HasFocusableElement() const { return GetNbFocusable() > 0; }

    // The page-focusable of an outer page that shows this page; null for a page of its own.
    void SetParentElement(PageFocusable* poElement) { m_poParentElement = poElement; }
    PageFocusable* GetParentElement() const { return m_poParentElement; }

    // Written by the page stack alone: whether the page is on it.
    void SetOnStack(bool bOnStack) { m_bOnStack = bOnStack; }
    bool IsOnStack() const { return m_bOnStack; }

    // Life on the page stack: shown, hidden, covered by another page and uncovered.
    virtual void Enter() {}
    virtual void Exit() {}
    virtual void Overlapped(Page& roOther);
    virtual void UnOverlapped(Page& roOther);
    bool IsOverlapped() const { return m_bOverlapped; }

    // Advances the page's time (the area's Tick), then, with the flag, tells the page.
    bool Tick(unsigned int uiMs, bool bNotify) override;
    // The page's tick event, once per frame with the frame's whole time.
    virtual void NotifyTick(unsigned int uiMs) { (void)uiMs; }
    // The cursor area: none, so false and nothing drawn.
    virtual bool TickMouseCursor(unsigned int uiMs);
    virtual void DrawMouseCursor(const Vector2D<short>& position) { (void)position; }

    // Pointer input in the page's coordinates; true when an element handled it.
    virtual bool MouseDown(const MouseInput& input, MessageData& roMessage);
    virtual bool MouseUp(const MouseInput& input, MessageData& roMessage);
    // The bool asks for the page's own move event (real moves) or not (the per-tick refresh).
    virtual bool MouseMove(const MouseInput& input, MessageData& roMessage, bool bNotify);
    // Always false.
    virtual bool MouseEnter(const MouseInput& input, MessageData& roMessage);
    virtual bool MouseLeave(const MouseInput& input, MessageData& roMessage);
    // Screen to page: subtracts the display offset of the page's package (none without one).
    void ApplyDisplayOffsetToMouse(MouseInput& roInput) const;

    // The element a controller's selection starts on, by its Id until ResolveDefaultElements.
    void AddDefaultElementTag(InputType controller, Id oElementId) { m_oDefaultElementTags.push_back({controller, oElementId}); }
    int GetNbDefaultElementTags() const { return static_cast<int>(m_oDefaultElementTags.size()); }
    // Each tag's focusable of the page (a tag naming none is dropped); the tags go. False when a
    // tag named no focusable.
    bool ResolveDefaultElements();
    // The default element of the controller, else of any controller; null when none.
    Focusable* GetDefaultElement(InputType controller) const;
    bool IsGlobalSelectionMode() const { return m_bGlobalSelection; }
    void SetGlobalSelectionMode(bool bGlobal) { m_bGlobalSelection = bGlobal; }

private:
    struct DefaultElementTag {
        InputType m_oController;
        Id m_oElementId;
    };
    Vector<DefaultElementTag> m_oDefaultElementTags;
    Map<unsigned int, Focusable*> m_oDefaultElements;
    PageFocusable* m_poParentElement = nullptr;  // not owned
    bool m_bGlobalSelection = false;
    bool m_bOnStack = false;
    bool m_bOverlapped = false;
};

}  // namespace sorvo
