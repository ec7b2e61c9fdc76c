// The menu pages on screen, bottom first, and the entry point of pointer input.
//
// Each entry has a priority, which keeps overlays above ordinary pages (entries are ordered by
// priority, the later push higher among equals), and a top-level flag: a top-level entry hides
// every entry beneath it. The entries from the first visible index up are visible; they are drawn
// and ticked. With the notify flag the stack tells pages when they are shown (Enter), hidden
// (Exit), covered by a page that is not top-level (Overlapped) and uncovered (UnOverlapped); with
// the restart-time flag a page that becomes visible starts its time again and plays.
//
// Pointers: up to eight controllers, each active or not and with its pointer enabled or not; only
// an active controller with an enabled pointer takes pointer events. The stack keeps each
// controller's last position and the page its pointer is in, hit-tests the visible pages from the
// top down, tells pages when a pointer enters and leaves them and hands them the events. A press,
// release or move stops at the first page that handles it, is top-level or holds a focusable
// element, and falls through the decorative pages above. Events and calls for a controller other
// than 0 to 7 are ignored and answer false.
//
// The host may take pushes and pops over with a hook (non-zero: the stack does nothing more), and
// hears of the pushes of pages that are not loaded through another.
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/document/inputtype.h"

namespace sorvo {

class MessageData;
class Package;
class Page;

class PageStack {
    SORVO_HEAP_ALLOCATED
public:
    struct ManagedPage {
        Page* poPage;  // not owned
        bool bTopLevel;
        signed char cPriority;
    };
    struct PointingDeviceInfo {
        Vector2D<short> oPosition{-1, -1};
        Page* poPage = nullptr;  // the page the pointer is in
    };
    // (page or null, push, 0) -> non-zero when the host took the push or pop over.
    typedef int (*PushPopHook)(Page* poPage, bool bPush, int iUnused);
    // (package, page): the Ids a push named when no loaded package holds that page.
    typedef void (*MissingPageHook)(Id oPackage, Id oPage);

    static constexpr int RESERVED_PAGES = 10;
    // Where a controller without a pointer is.
    static constexpr short NO_POSITION = -32768;

    // Controller 0 active, no pointer enabled, no hook.
    PageStack(bool bRestartTime, bool bNotify);
    PageStack(const PageStack&) = delete;
    PageStack& operator=(const PageStack&) = delete;

    // Pushes a non-null page above every entry of lower or equal priority; top-level when asked
    // or when the stack is empty.
    void Push(Page* poPage, bool bTopLevel, signed char cPriority);
    // Pops the topmost entry whose priority is at or below the given one; with bGroup, goes on
    // until a top-level entry has gone. A silent pop tells no page and runs no keyframe actions.
    void Pop(bool bGroup, signed char cPriority, bool bSilent);
    // Takes every entry whose page belongs to the package (its areas and their copies) off the
    // stack, silently: no page is told, the hook is not asked. For a package about to go.
    void RemovePagesOf(const Package* poPackage);
    // The same for one page (an area copy about to go).
    void RemovePage(const Page* poPage);
    // The page of the topmost entry at or below the priority; with bTopLevel only top-level
    // entries count, from the first visible index down. Null when there is none.
    Page* Peek(bool bTopLevel, signed char cPriority) const;
    // The first visible index becomes that of the topmost top-level entry, or 0.
    void FindTopLevelPage();
    // Advances the visible pages by the milliseconds, in sub-steps shorter than the shortest time
    // per frame of the loaded packages' areas.
    void Tick(unsigned int uiMs);
    // Draws the visible pages, then the pointers over the top page.
    void Draw();

    void SetPushPopHook(PushPopHook pfHook) { m_pfPushPopHook = pfHook; }
    PushPopHook GetPushPopHook() const { return m_pfPushPopHook; }
    void SetMissingPageHook(MissingPageHook pfHook) { m_pfMissingPageHook = pfHook; }
    // A push that names a page no loaded package holds: the hook is told; without one, a notice
    // gives the Ids. The stack stays as it is.
    void ReportMissingPage(Id oPackage, Id oPage) const;
    int GetNbPages() const { return static_cast<int>(m_oPages.size()); }
    // The entry at the index (0 the bottom); the index must be below GetNbPages().
    const ManagedPage& GetManagedPage(int i) const { return m_oPages[static_cast<std::size_t>(i)]; }
    int GetFirstVisibleIndex() const { return m_iFirstVisible; }

    // Controllers and pointers.
    // Removing a controller also drops its last pointer input.
    void SetActiveController(InputType controller, bool bActive);
    bool IsControllerActive(InputType controller) const { return m_oActiveControllers.IsActive(controller); }
    InputType::Mask GetActiveControllers() const { return m_oActiveControllers; }
    // Enabling moves the pointer to where GetMousePosition said before (outside every page for a
    // pointer that was off); disabling makes it leave its page first.
    void EnableControllerPointer(InputType controller, bool bEnable);
    bool IsControllerPointerActive(InputType controller) const { return m_oPointerControllers.IsActive(controller); }
    // The last position of an active controller with its pointer enabled, else (-32768, -32768).
    Vector2D<short> GetMousePosition(InputType controller) const;
    // The page that the controller's pointer is in, or null.
    Page* GetPageUnderPointer(InputType controller) const;

    // A press or release: true when a page handled it.
    bool MouseDown(const MouseInput& input);
    bool MouseUp(const MouseInput& input);
    // Keeps the event as the controller's last pointer input (even with an empty stack), then
    // updates the pages under the pointer: true when a page handled the move.
    bool MouseMove(const MouseInput& input);
    // The controller's pointer leaves its page: the page's answer, false when it was in none.
    bool MouseLeave(const MouseInput& input);
    // The hit test of moves and of the per-tick refresh: leaves and enters the pages under the
    // pointer and hands them the move (bNotify asks for their own move event).
    bool UpdateFocusablesStates(const MouseInput& input, bool bNotify);

private:
    typedef bool (Page::*PressOperation)(const MouseInput&, MessageData&);

    // Pointer events pass for a non-empty stack and an active controller with its pointer on.
    bool AcceptsPointer(InputType controller) const;
    // A press or release handed down the visible pages.
    bool DispatchPress(const MouseInput& input, PressOperation pfOperation);
    // Whether the walk down the pages stops after the entry.
    static bool StopsPointer(const ManagedPage& entry, bool bHandled);
    // A move for every active controller with an enabled pointer, at its last position.
    void ReplayPointers(Page* poPage);
    // The pointers in the popped page leave it.
    void ForgetPointersIn(Page* poPage);
    // Takes the entries whose page matches off the stack, silently.
    template <class Match>
    void RemoveWhere(Match match);
    // Index of the topmost entry at or below the priority, from the index down to the bottom.
    int FindAtOrBelow(signed char cPriority, int iFrom, bool bTopLevelOnly) const;
    void ShowAgain(int iFrom, int iTo, bool bSilent);
    unsigned int SubStepLength(unsigned int uiMs) const;

    Vector<ManagedPage> m_oPages;
    int m_iFirstVisible = 0;
    bool m_bNotify;
    bool m_bRestartTime;
    LookupMap<unsigned int, MouseInput> m_oLastInputs;
    InputType::Mask m_oActiveControllers;
    InputType::Mask m_oPointerControllers;
    PointingDeviceInfo m_aoDevices[InputType::COUNT];
    Vector<ManagedPage> m_oTickSnapshot;
    PushPopHook m_pfPushPopHook = nullptr;
    MissingPageHook m_pfMissingPageHook = nullptr;
};

}  // namespace sorvo
