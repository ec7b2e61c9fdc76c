// List box input: keys move the current item or hand the selection on, a press key or the pointer
// holds an item, the header or the footer down, and each controller's pointer has its target.
#include <algorithm>

#include "menu_engine/core/input.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/listbox.h"

namespace sorvo {

namespace {

void RaiseWithKey(Focusable* poElement, unsigned int uiEvent, const KeyInput& roKey) {
    ActionIOState oPayload;
    oPayload.m_poKey = &roKey;
    poElement->ExecuteEventActions(uiEvent, &oPayload);
}

void RaiseWithMouse(Focusable* poElement, unsigned int uiEvent, const MouseInput& roMouse) {
    ActionIOState oPayload;
    oPayload.m_oMouse = roMouse;
    poElement->ExecuteEventActions(uiEvent, &oPayload);
}

// Keeps the size and puts the top left corner at (sX, sY). The constructor takes left, right, top,
// bottom: a 40 by 20 rectangle moved to (10, 100) is built from (10, 50, 100, 120).
Rect2D<short> MovedTo(const Rect2D<short>& roRect, short sX, short sY) {
    return Rect2D<short>(sX, static_cast<short>(sX + roRect.GetWidth()), sY, static_cast<short>(sY + roRect.GetHeight()));
}

}  // namespace

bool ListBox::IsMatchingKey(ActionCode eCode, const KeyInput& roKey) {
    const KeyMapper* poMapper = KeyMapper::S();
    return poMapper && poMapper->IsMatchingKeyListBox(eCode, roKey);
}

bool ListBox::MoveToFirstItem() {
    if (IsEmpty() || m_iCurrentItem == 0) return false;
    SetCurrentItem(0, false, true);
    return true;
}

bool ListBox::MoveToLastItem() {
    if (IsEmpty() || CurrentIsLastItem()) return false;
    SetCurrentItem(GetItemCount() - 1, false, true);
    return true;
}

// At the last item a wrapping list goes on at 0, while a non-wrapping one returns false, so that
// OnKeyDown can pass the direction on. With 5 items and current 4, wrapping gives 0.
bool ListBox::MoveToNextItem() {
    if (IsEmpty()) return false;
    if (CurrentIsLastItem()) {
        if (!m_bWrapAround) return false;
        MoveToFirstItem();
        return true;
    }
    SetCurrentItem(m_iCurrentItem + 1, false, true);
    return true;
}

bool ListBox::MoveToPreviousItem() {
    if (IsEmpty()) return false;
    if (m_iCurrentItem <= 0) {
        if (!m_bWrapAround) return false;
        MoveToLastItem();
        return true;
    }
    SetCurrentItem(m_iCurrentItem - 1, false, true);
    return true;
}

bool ListBox::OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    Widget::OnKeyDown(poElement, roInput, roMessage);
    if (!poElement) return false;
    const int iFirstBefore = m_oMetrics.iFirstShown;
    bool bMoved = false;
    if (IsMatchingKey(PREVIOUS, roInput) || IsMatchingKey(NEXT, roInput)) {
        const bool bNext = !IsMatchingKey(PREVIOUS, roInput);
        const Direction::Type eDirection = bNext ? Direction::DOWN : Direction::UP;
        // This key pair runs along a vertical list. In a horizontal list no move is even tried;
        // there, or at an end without wrap-around, the direction goes into the message instead.
        if (m_bHorizontal || !(bNext ? MoveToNextItem() : MoveToPreviousItem())) {
            roMessage.SetSelectionDirection(eDirection);
            return true;
        }
        bMoved = true;
    } else if (IsMatchingKey(LEFT, roInput) || IsMatchingKey(RIGHT, roInput)) {
        const bool bRight = !IsMatchingKey(LEFT, roInput);
        if (!m_bHorizontal) {
            roMessage.SetSelectionDirection(bRight ? Direction::RIGHT : Direction::LEFT);
            return true;
        }
        if (!(bRight ? MoveToNextItem() : MoveToPreviousItem())) return false;
        bMoved = true;
    } else if (IsMatchingKey(FIRST, roInput)) {
        if (!MoveToFirstItem()) return false;
        bMoved = true;
    } else if (IsMatchingKey(LAST, roInput)) {
        if (!MoveToLastItem()) return false;
        bMoved = true;
    } else if (IsMatchingKey(ACTIVATE, roInput) || IsMatchingKey(ESCAPE, roInput)) {
        if (m_iCurrentItem == -1) return false;
        // The key down takes hold of the current item; Activate or Escape runs in OnKeyUp. When
        // capture is not possible nothing is marked as pressed, yet the key still counts as
        // handled.
        if (poElement->IsCapturePossible(&roInput)) {
            roMessage.SetKeyCapture();
            SetDownItem(poElement, roInput.GetController(), m_iCurrentItem, CAPTURE_KEY);
        }
        return true;
    }
    if (!bMoved) return false;
    poElement->SetFocus(roInput.GetController());
    if (m_oTargets.GetDown() != TARGET_NONE) {
        // The move may have scrolled the list while an item is held. A key press survives as long
        // as its item is still shown: with items 3 to 7 visible, a held item 2 cancels the capture
        // and a held 5 does not.
        if (m_oTargets.GetKeyCapture() != InputType(InputType::NONE) &&
            (m_oTargets.GetDown() < m_oMetrics.iFirstShown || m_oTargets.GetDown() > GetLastVisibleItem()))
            roMessage.CancelKeyCapture(m_oTargets.GetKeyCapture());
        // A pointer press is cancelled by any scroll, even if its item is still shown, because the
        // items have shifted under the pointer.
        if (m_oTargets.GetPointerCapture() != InputType(InputType::NONE) && m_oMetrics.iFirstShown != iFirstBefore)
            roMessage.CancelMouseCapture(m_oTargets.GetPointerCapture());
    }
    // The pointer may now rest on another item without having moved; OnMouseMove is where its
    // target is worked out again.
    roMessage.ScheduleMouseMove();
    RaiseWithKey(poElement, EVENT_SELECTION_CHANGED, roInput);
    return true;
}

bool ListBox::OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    Widget::OnKeyUp(poElement, roInput, roMessage);
    if (!poElement) return false;
    const bool bActivate = IsMatchingKey(ACTIVATE, roInput);
    if (!bActivate && !IsMatchingKey(ESCAPE, roInput)) return false;
    // Capture and pressed item are given up before the cancel test, so a cancelled press is also
    // let go; it just skips Activate and Escape.
    roMessage.ReleaseKeyCapture();
    SetDownItem(poElement, roInput.GetController(), TARGET_NONE, CAPTURE_KEY);
    if (roMessage.IsCanceling()) return true;
    if (bActivate)
        poElement->Activate();
    else
        poElement->Escape();
    return true;
}

// Takes the point back through the current state's transform, then shifts it by the state's
// position, to compare it with the rectangles in m_oMetrics. If the inverse gives (5, 5) and the
// position is (10, 20), the result is (15, 25). Without a state the point is returned as it came.
Vector2D<short> ListBox::ToMetricsSpace(const Vector2D<short>& roPoint) const {
    Vector2D<short> q = roPoint;
    if (const State* poState = GetCurrentState()) {
        poState->InverseTransform(&q);
        Vector2D<short> oPos;
        poState->GetPosition(&oPos);
        q.x = static_cast<short>(q.x + oPos.x);
        q.y = static_cast<short>(q.y + oPos.y);
    }
    return q;
}

int ListBox::FindTargetAtPosition(const Vector2D<short>& roPoint) const {
    const Vector2D<short> q = ToMetricsSpace(roPoint);
    // Header and footer win over items. The header is no target at item 0 without wrap-around,
    // since MoveToPreviousItem would refuse; the footer likewise at the last item.
    if (m_oHeaderLink.GetArea() && m_oMetrics.oHeaderRect.PtInRect(q) && !(m_iCurrentItem == 0 && !m_bWrapAround))
        return TARGET_HEADER;
    if (m_oFooterLink.GetArea() && m_oMetrics.oFooterRect.PtInRect(q) && !(CurrentIsLastItem() && !m_bWrapAround))
        return TARGET_FOOTER;
    // Takes the untouched point, as FindItemAtPosition converts it itself; passing q would convert
    // it twice.
    return FindItemAtPosition(roPoint);
}

int ListBox::FindItemAtPosition(const Vector2D<short>& roPoint) const {
    const Area* poArea = m_oItemLink.GetArea();
    const Vector2D<short> q = ToMetricsSpace(roPoint);
    if (!poArea || !m_oMetrics.oItemsRect.PtInRect(q)) return TARGET_NONE;
    Rect2D<short> oBox;
    poArea->GetBoundingBox(oBox, false);
    // Walks one item-sized box along the visible slots. In a vertical list with top 100, height
    // 20, spacing 5 and first shown 3, the boxes start at 100, 125 and 150: y 130 lies in the
    // second and gives item 4, while y 122 falls in a gap and gives TARGET_NONE.
    Rect2D<short> r = MovedTo(oBox, m_oMetrics.oItemsRect.left, m_oMetrics.oItemsRect.top);
    const int iStep = (m_bHorizontal ? r.GetWidth() : r.GetHeight()) + m_cSpacing;
    for (int k = 0; k < m_oMetrics.iVisibleCount; ++k) {
        if (r.PtInRect(q)) return m_oMetrics.iFirstShown + k;
        if (m_bHorizontal)
            r = MovedTo(r, static_cast<short>(r.left + iStep), r.top);
        else
            r = MovedTo(r, r.left, static_cast<short>(r.top + iStep));
    }
    return TARGET_NONE;
}

void ListBox::SetMouseOverItem(Focusable* poElement, InputType eController, int iTarget) {
    m_oTargets.SetOver(poElement, eController, iTarget, [this](int i) { UpdateState(i); });
}

// There is one pressed target for both devices; eDevice just chooses which capture is set or
// cleared. UpdateState runs for the old and the new target when they differ, so it also receives
// TARGET_NONE.
void ListBox::SetDownItem(Focusable* poElement, InputType eController, int iTarget, CaptureDevice eDevice) {
    m_oTargets.SetDown(poElement, eController, iTarget, eDevice, [this](int i) { UpdateState(i); });
}

bool ListBox::OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseDown(poElement, roInput, roMessage);
    // While a controller holds the pointer capture, further presses change nothing, so the held
    // target stays. The event's own position is not used here: the target comes from
    // GetPointerTarget.
    if (!(roInput.GetButtonFlags() & kMainButton) || m_oTargets.GetPointerCapture().IsController()) return true;
    SetDownItem(poElement, roInput.GetController(), GetPointerTarget(roInput.GetController()), CAPTURE_POINTER);
    return true;
}

bool ListBox::OnMouseMove(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseMove(poElement, roInput, roMessage);
    const InputType eController = roInput.GetController();
    int iTarget = FindTargetAtPosition(roInput.GetPosition());
    // While a press is held only the pressed target can be over.
    if (m_oTargets.GetPointerCapture() == eController && iTarget != m_oTargets.GetDown()) iTarget = TARGET_NONE;
    // The comparison must come before SetMouseOverItem replaces the target. If item 4 is held and
    // the pointer slides to 5, iTarget becomes TARGET_NONE: that raises the event once, and
    // further moves over 5 raise nothing.
    if (GetPointerTarget(eController) != iTarget && poElement)
        RaiseWithMouse(poElement, EVENT_OVER_CHANGED, roInput);
    SetMouseOverItem(poElement, eController, iTarget);
    return true;
}

bool ListBox::OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseLeave(poElement, roInput, roMessage);
    const InputType eController = roInput.GetController();
    if (GetPointerTarget(eController) != TARGET_NONE && poElement)
        RaiseWithMouse(poElement, EVENT_OVER_CHANGED, roInput);
    SetMouseOverItem(poElement, eController, TARGET_NONE);
    return true;
}

bool ListBox::OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseUp(poElement, roInput, roMessage);
    if (!(roInput.GetButtonFlags() & kMainButton)) return true;
    const InputType eController = roInput.GetController();
    const int iFirstBefore = m_oMetrics.iFirstShown;
    // A release acts when the same controller holds the capture and its pointer is over the target
    // that was pressed; sliding off and releasing elsewhere selects nothing.
    const bool bActs = poElement && !roMessage.IsCanceling() && m_oTargets.GetDown() != TARGET_NONE &&
                       GetPointerTarget(eController) == m_oTargets.GetDown() && m_oTargets.GetPointerCapture() == eController;
    if (bActs) {
        const Vector2D<short> q = ToMetricsSpace(roInput.GetPosition());
        bool bRaise = false;
        if (m_oTargets.GetDown() == TARGET_HEADER && m_oHeaderLink.GetArea()) {
            bRaise = m_oMetrics.oHeaderRect.PtInRect(q) && MoveToPreviousItem();
        } else if (m_oTargets.GetDown() == TARGET_FOOTER && m_oFooterLink.GetArea()) {
            bRaise = m_oMetrics.oFooterRect.PtInRect(q) && MoveToNextItem();
        } else {
            const int i = FindItemAtPosition(roInput.GetPosition());
            if (i >= 0 && i == m_oTargets.GetDown() && SetCurrentItem(i, false, false)) {
                poElement->SetFocus(eController);
                poElement->Activate();
                roMessage.SetSelection();
                RaiseWithMouse(poElement, EVENT_SELECTION_CHANGED, roInput);
            }
        }
        if (bRaise) {
            poElement->SetFocus(eController);
            roMessage.SetSelection();
            RaiseWithMouse(poElement, EVENT_SELECTION_CHANGED, roInput);
        }
    }
    // Must follow the block above, which still reads the pressed target and the capture. It also
    // runs when the release did not act, so the press ends either way.
    SetDownItem(poElement, eController, TARGET_NONE, CAPTURE_POINTER);
    if (m_oMetrics.iFirstShown != iFirstBefore) roMessage.ScheduleMouseMove();
    return true;
}

Vector2D<short> ListBox::SuggestMousePosition() const {
    UpdateMetrics();
    const Area* poArea = m_oItemLink.GetArea();
    if (!poArea || m_iCurrentItem == -1) return Widget::SuggestMousePosition();
    const int k = m_iCurrentItem - m_oMetrics.iFirstShown;
    Rect2D<short> oBox;
    poArea->GetBoundingBox(oBox, false);
    Rect2D<short> r = MovedTo(oBox, m_oMetrics.oItemsRect.left, m_oMetrics.oItemsRect.top);
    if (m_bHorizontal)
        r = MovedTo(r, static_cast<short>(r.left + k * (r.GetWidth() + m_cSpacing)), r.top);
    else
        r = MovedTo(r, r.left, static_cast<short>(r.top + k * (r.GetHeight() + m_cSpacing)));
    // Middle of the item across, a quarter of its height above the bottom. In a vertical list with
    // items from (0, 100), size 80 by 20, spacing 5, first shown 3 and current 4, k is 1, the box
    // spans 125 to 145 and the point is (40, 140).
    return Vector2D<short>(static_cast<short>(r.left + r.GetWidth() / 2),
                           static_cast<short>(r.bottom - r.GetHeight() / 4));
}

bool ListBox::IsSelectable(InputType, const Focusable*) const { return !IsEmpty(); }

}  // namespace sorvo
