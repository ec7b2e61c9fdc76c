// The page stack's pointer and controller input.
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/page.h"

namespace sorvo {

namespace {

const Vector2D<short> kNoPosition(PageStack::NO_POSITION, PageStack::NO_POSITION);

}  // namespace

void PageStack::SetActiveController(InputType controller, bool bActive) {
    if (!controller.IsController()) return;
    m_oActiveControllers.SetActive(controller, bActive);
    if (bActive) return;
    // Tick refreshes hover states from these inputs; once reactivated, the controller is refreshed
    // again from its next MouseMove on.
    const auto it = m_oLastInputs.find(controller);
    if (it != m_oLastInputs.end()) m_oLastInputs.erase(it);
}

void PageStack::EnableControllerPointer(InputType controller, bool bEnable) {
    if (!controller.IsController()) return;
    // Read before the mask changes: a pointer that was off gets (-32768, -32768) here, and
    // MouseMove then stores that as its position.
    const MouseInput input(controller, 0, GetMousePosition(controller));
    if (bEnable) {
        m_oPointerControllers.Activate(controller);
        MouseMove(input);
    } else {
        // AcceptsPointer refuses a controller whose pointer is off, so the leave goes out before
        // the bit is cleared; for the same reason enabling sets the bit before the move.
        MouseLeave(input);
        m_oPointerControllers.Clear(controller);
    }
}

Vector2D<short> PageStack::GetMousePosition(InputType controller) const {
    if (!m_oActiveControllers.IsActive(controller) || !m_oPointerControllers.IsActive(controller)) return kNoPosition;
    return m_aoDevices[static_cast<unsigned int>(controller)].oPosition;
}

Page* PageStack::GetPageUnderPointer(InputType controller) const {
    return controller.IsController() ? m_aoDevices[static_cast<unsigned int>(controller)].poPage : nullptr;
}

bool PageStack::AcceptsPointer(InputType controller) const {
    // The masks hold controllers 0 to 7 only, so any other code is refused here too.
    return !m_oPages.empty() && m_oActiveControllers.IsActive(controller) && m_oPointerControllers.IsActive(controller);
}

bool PageStack::StopsPointer(const ManagedPage& entry, bool bHandled) {
    // A top-level or focusable entry ends the walk even when its page is invisible and was handed
    // nothing, as both callers ask outside their visibility check.
    return bHandled || entry.bTopLevel || entry.poPage->HasFocusableElement();
}

bool PageStack::MouseDown(const MouseInput& input) { return DispatchPress(input, &Page::MouseDown); }

bool PageStack::MouseUp(const MouseInput& input) { return DispatchPress(input, &Page::MouseUp); }

bool PageStack::DispatchPress(const MouseInput& input, PressOperation pfOperation) {
    const InputType controller = input.GetController();
    if (!AcceptsPointer(controller)) return false;
    m_aoDevices[static_cast<unsigned int>(controller)].oPosition = input.GetPosition();
    bool bHandled = false;
    // Bounded by the stack's size at every step: a page's answer may push or pop pages.
    for (int i = GetNbPages() - 1; i >= 0; --i) {
        // When a page's answer has shrunk the stack from five entries to two, indices 3 and 2 are
        // passed over and the walk goes on at 1.
        if (i >= GetNbPages()) continue;
        // A copy, since a push or pop in the page's answer can move the vector's elements before
        // StopsPointer reads the entry.
        const ManagedPage entry = m_oPages[static_cast<std::size_t>(i)];
        if (entry.poPage->IsVisible()) {
            // A fresh copy for each page, or the offsets of several pages would add up in one
            // event.
            MouseInput local = input;
            entry.poPage->ApplyDisplayOffsetToMouse(local);
            MessageData message;
            bHandled = (entry.poPage->*pfOperation)(local, message);
        }
        if (StopsPointer(entry, bHandled)) break;
    }
    return bHandled;
}

bool PageStack::MouseMove(const MouseInput& input) {
    if (!input.GetController().IsController()) return false;
    // Stored before AcceptsPointer is asked, so a move refused now, say on an empty stack, still
    // drives Tick's hover refresh once pages are there.
    m_oLastInputs[input.GetController()] = input;
    return UpdateFocusablesStates(input, true);
}

bool PageStack::UpdateFocusablesStates(const MouseInput& input, bool bNotify) {
    const InputType controller = input.GetController();
    if (!AcceptsPointer(controller)) return false;
    PointingDeviceInfo& rDevice = m_aoDevices[static_cast<unsigned int>(controller)];
    rDevice.oPosition = input.GetPosition();
    bool bHandled = false;
    for (int i = GetNbPages() - 1; i >= 0; --i) {
        if (i >= GetNbPages()) continue;
        const ManagedPage entry = m_oPages[static_cast<std::size_t>(i)];
        Page* poPage = entry.poPage;
        if (poPage->IsVisible()) {
            MouseInput local = input;
            poPage->ApplyDisplayOffsetToMouse(local);
            Rect2D<short> box;
            poPage->GetBoundingBox(box, false);
            MessageData message;
            if (box.PtInRect(local.GetPosition())) {
                // The page left hears of it before the page entered, and rDevice already names the
                // new page while MouseEnter runs.
                if (rDevice.poPage != poPage) {
                    if (rDevice.poPage) rDevice.poPage->MouseLeave(local, message);
                    rDevice.poPage = poPage;
                    poPage->MouseEnter(local, message);
                }
            } else if (rDevice.poPage == poPage) {
                poPage->MouseLeave(local, message);
                rDevice.poPage = nullptr;
            }
            // Runs whether or not the pointer is in the box, after the enter or leave it may have
            // caused.
            bHandled = poPage->MouseMove(local, message, bNotify);
        }
        if (StopsPointer(entry, bHandled)) break;
    }
    return bHandled;
}

bool PageStack::MouseLeave(const MouseInput& input) {
    const InputType controller = input.GetController();
    if (!AcceptsPointer(controller)) return false;
    PointingDeviceInfo& rDevice = m_aoDevices[static_cast<unsigned int>(controller)];
    Page* poPage = rDevice.poPage;
    if (!poPage) return false;
    MouseInput local = input;
    poPage->ApplyDisplayOffsetToMouse(local);
    // Cleared before the call, so GetPageUnderPointer already answers null while the page reacts.
    rDevice.poPage = nullptr;
    MessageData message;
    return poPage->MouseLeave(local, message);
}

void PageStack::ReplayPointers(Page* poPage) {
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        const InputType controller(c);
        if (!m_oActiveControllers.IsActive(controller) || !m_oPointerControllers.IsActive(controller)) continue;
        MouseInput input(controller, 0, m_aoDevices[c].oPosition);
        poPage->ApplyDisplayOffsetToMouse(input);
        MessageData message;
        // Sent straight to the one page without a hit test; the device's own page is left for the
        // next move or tick to settle.
        poPage->MouseMove(input, message, true);
    }
}

void PageStack::ForgetPointersIn(Page* poPage) {
    for (unsigned int c = 0; c < InputType::COUNT; ++c) {
        if (m_aoDevices[c].poPage != poPage) continue;
        const InputType controller(c);
        // MouseLeave does not store the position it is given, so (0, 0) leaves the controller's
        // last position as it was.
        if (m_oActiveControllers.IsActive(controller) && m_oPointerControllers.IsActive(controller))
            MouseLeave(MouseInput(controller, 0, Vector2D<short>(0, 0)));
        // Also for the pointers that take no events now: the page may be gone when they do.
        m_aoDevices[c].poPage = nullptr;
    }
}

}  // namespace sorvo
