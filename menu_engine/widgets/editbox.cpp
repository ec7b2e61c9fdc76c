// Edit boxes: the text and its limit, the password mask, the editing life that follows the
// element's selection, the field and cursor timelines, and keys and the pointer turned into edits,
// insert-point moves and selection moves.
#include "menu_engine/widgets/editbox.h"

#include "menu_engine/core/font.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/text.h"

namespace sorvo {

// Keeps the typed text, its masked twin and the extract's window in step while the element's state
// and input drive the box. A state change starts or ends editing and restarts the cursor, and
// PropagateTime then advances the field and cursor areas. Keys are matched to a command that Edit
// carries out on the strings first and the extract second, because the extract works on whichever
// string is displayed. Pointer presses go through MoveInsertionPoint, which measures the visible
// characters with the field's font.
SORVO_DEFINE_TYPE(EditBox, Widget);
SORVO_DEFINE_CENSUS_POOL(EditBox);
SORVO_DEFINE_ACCEPT(EditBox)

namespace {

// The 16-bit offsets of the window hold texts of at most this many units.
constexpr std::size_t kMaxTextUnits = 0xFFFFu;
constexpr unsigned int kEventTextChange = 15;
constexpr unsigned int kEventCursorMove = 16;

bool StartsOnStateChange(const AreaLink& roLink) {
    const TimingStrategy* poStrategy = roLink.GetTimingStrategy();
    return poStrategy && poStrategy->StartPlayingOnStateChange();
}

// The payload lives on the stack and points at the caller's key, so it is valid just for the
// duration of the call.
void RaiseKeyEvent(Focusable* poElement, unsigned int uiEvent, const KeyInput& roKey) {
    ActionIOState oPayload;
    oPayload.m_poKey = &roKey;
    poElement->ExecuteEventActions(uiEvent, &oPayload);
}

}  // namespace

// The extract borrows a pointer to one of the box's own strings, so it must be given the new
// address whenever m_poDisplayed changes.
EditBox::EditBox() {
    m_oFieldLink.SetParent(this);
    m_oCursorLink.SetParent(this);
    m_oExtract.SetDisplayableText(m_poDisplayed);
}

void EditBox::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const EditBox* poBox = cast<EditBox>(poOther);
    if (!poBox || poBox == this) return;
    m_usTextLimit = poBox->m_usTextLimit;
    // Goes through the setter so that the mask is rebuilt from this box's own text and the
    // pointers refer to this box's own strings.
    SetPasswordChar(poBox->m_usPasswordChar);
}

void EditBox::SetText(const BasicString<unsigned short>& roText) {
    const std::size_t uiLimit = m_usTextLimit != 0 ? m_usTextLimit : kMaxTextUnits;
    if (roText.size() > uiLimit)
        m_oText.assign(roText, 0, uiLimit);
    else
        m_oText = roText;
    // The mask is rebuilt before the extract is marked dirty, since that resets the insert point
    // to the end of the displayed text and needs its new length.
    if (m_usPasswordChar != 0) RefreshPasswordText();
    m_oExtract.SetTextDirty();
}

void EditBox::SetPasswordChar(unsigned short usChar) {
    m_usPasswordChar = usChar;
    if (usChar != 0) {
        RefreshPasswordText();
        m_poDisplayed = &m_oMaskedText;
    } else {
        m_oMaskedText.clear();
        m_poDisplayed = &m_oText;
    }
    m_oExtract.SetDisplayableText(m_poDisplayed);
}

// One mask unit per text unit, so an offset means the same position in both strings: "abc" masked
// with '*' becomes "***". A change to m_oText must be followed by this call or by the same edit on
// the mask.
void EditBox::RefreshPasswordText() { m_oMaskedText.assign(m_oText.size(), m_usPasswordChar); }

void EditBox::BeginEditing() {
    m_bEditing = true;
    m_oSavedText = m_oText;
}

void EditBox::EndEditing(bool bRestore) {
    // The saved text passes through SetText, so the current limit applies to it again and the
    // insert point returns to the end.
    if (bRestore) SetText(m_oSavedText);
    m_bEditing = false;
}

bool EditBox::IsMatchingKey(ActionCode eCode, const KeyInput& roKey) {
    const KeyMapper* poMapper = KeyMapper::S();
    return poMapper && poMapper->IsMatchingKeyEditBox(eCode, roKey);
}

// ---- state and time ----

void EditBox::InternalUpdateState(Focusable* poElement, bool bChanged) {
    if (!poElement) return;
    if (Button* poButton = cast<Button>(m_oFieldLink.GetArea())) {
        poButton->SetState(poElement->GetStateIndex(), bChanged, StartsOnStateChange(m_oFieldLink));
        // Read back after SetState, so that PropagateTime works with the new state's time and
        // stop.
        m_oFieldTimeState = poButton->GetTimeState();
        m_uiNextFieldStop = poButton->GetNextTimingStop(poButton->GetTime());
    }
    const bool bSelected = poElement->IsSelected(InputType(InputType::ANY));
    if (Area* poCursor = m_oCursorLink.GetArea()) {
        // m_bCursorShown still holds the previous selection here, so the cursor rewinds when
        // selection begins and keeps its time through further state changes while selected.
        if (!m_bCursorShown && bSelected) poCursor->SetTime(0, true, false);
        poCursor->SetPlaying(bSelected && StartsOnStateChange(m_oCursorLink), false);
    }
    m_bCursorShown = bSelected;
    // The editing flag keeps repeated state changes from calling BeginEditing again, which would
    // overwrite the saved text with a half-typed one and spoil a later cancel.
    if (bSelected && !m_bEditing) {
        BeginEditing();
    } else if (!bSelected && m_bEditing) {
        poElement->Activate();
        EndEditing(false);
    }
}

bool EditBox::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    if (Area* poField = m_oFieldLink.GetArea()) {
        // Widened to 64 bits so that the sum cannot wrap around and miss the stop.
        const unsigned long long ullReached = static_cast<unsigned long long>(m_oFieldTimeState.m_uiTime) + uiElapsed;
        if (m_oFieldTimeState.m_bPlaying && m_oFieldTimeState.m_uiTime < m_uiNextFieldStop &&
            ullReached >= m_uiNextFieldStop) {
            // Both the area and the stored time state are stopped, because the strategy below is
            // handed the two of them.
            poField->SetPlaying(false, false);
            m_oFieldTimeState.m_bPlaying = false;
        }
        if (const TimingStrategy* poStrategy = m_oFieldLink.GetTimingStrategy())
            poStrategy->PropagateTime(m_oFieldTimeState, poField, uiTime, uiElapsed, bExecuteActions);
    }
    if (Area* poCursor = m_oCursorLink.GetArea())
        if (const TimingStrategy* poStrategy = m_oCursorLink.GetTimingStrategy())
            poStrategy->PropagateTime(poCursor, poCursor->GetTime(), uiElapsed, bExecuteActions);
    return true;
}

Rect2D<short>* EditBox::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    if (!poRect) return poRect;
    Rect2D<short> oBox;
    if (const Area* poField = m_oFieldLink.GetArea()) poField->GetBoundingBox(oBox, false);
    *poRect = Rect2D<short>(0, oBox.GetWidth(), 0, oBox.GetHeight());
    return poRect;
}

// ---- keys ----

bool EditBox::OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    Widget::OnKeyDown(poElement, roInput, roMessage);
    if (!poElement) return false;
    // The lowest matching code wins. The key counts as handled even when the edit changes nothing,
    // as with BACKSPACE at the start of the text.
    for (int iCode = CHARACTER; iCode < ACTION_CODE_COUNT; ++iCode) {
        if (!IsMatchingKey(static_cast<ActionCode>(iCode), roInput)) continue;
        Edit(static_cast<ActionCode>(iCode), poElement, roInput, roMessage);
        return true;
    }
    return false;
}

// The insert point is clamped to the text first: a point of 5 in a 3-unit text is taken as 3,
// which keeps the insertions and erasures in range.
void EditBox::Edit(ActionCode eCode, Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    const unsigned short usPoint =
        m_oExtract.GetInsertPoint() < m_oText.size() ? m_oExtract.GetInsertPoint() : static_cast<unsigned short>(m_oText.size());
    switch (eCode) {
        case CHARACTER:
            // A full box swallows the character.
            if (m_oText.size() >= kMaxTextUnits || (m_usTextLimit != 0 && m_oText.size() >= m_usTextLimit)) return;
            m_oText.insert(m_oText.begin() + usPoint, roInput.GetCharacter());
            if (m_usPasswordChar != 0) m_oMaskedText.insert(m_oMaskedText.begin() + usPoint, m_usPasswordChar);
            // Called after both strings have changed, because the extract recomputes its window
            // from the displayed text.
            m_oExtract.OnInsertion();
            RaiseKeyEvent(poElement, kEventTextChange, roInput);
            return;
        // Requests only a selection move; if the element loses the selection, InternalUpdateState
        // activates it and ends the editing with the text kept.
        case CONFIRM: roMessage.SetSelectionDirection(Direction::DOWN); return;
        case CANCEL:
            poElement->Escape();
            EndEditing(true);
            return;
        case LEFT:
        case RIGHT:
            if (eCode == LEFT ? m_oExtract.OnMoveLeft() : m_oExtract.OnMoveRight()) return;
            RaiseKeyEvent(poElement, kEventCursorMove, roInput);
            // Reached when the extract reports no move, so a left key at the start of the text or
            // a right key at its end leaves the box.
            roMessage.SetSelectionDirection(eCode == LEFT ? Direction::LEFT : Direction::RIGHT);
            return;
        case UP: roMessage.SetSelectionDirection(Direction::UP); return;
        case DOWN: roMessage.SetSelectionDirection(Direction::DOWN); return;
        case HOME:
        case END:
            if (eCode == HOME ? m_oExtract.OnMoveHome() : m_oExtract.OnMoveEnd())
                RaiseKeyEvent(poElement, kEventCursorMove, roInput);
            return;
        case BACKSPACE:
            if (usPoint == 0) return;
            // Erases the unit before the point: with "abcd" and point 2, index 1 goes and "acd"
            // remains.
            m_oText.erase(usPoint - 1u, 1);
            if (m_usPasswordChar != 0) m_oMaskedText.erase(usPoint - 1u, 1);
            m_oExtract.OnBackspace();
            RaiseKeyEvent(poElement, kEventTextChange, roInput);
            return;
        case DELETE:
            if (usPoint >= m_oText.size()) return;
            m_oText.erase(usPoint, 1);
            if (m_usPasswordChar != 0) m_oMaskedText.erase(usPoint, 1);
            m_oExtract.OnDelete();
            return;
        default: return;
    }
}

// ---- pointer ----

bool EditBox::OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseDown(poElement, roInput, roMessage);
    if (!poElement || !(roInput.GetButtonFlags() & kMainButton)) return false;
    if (MoveInsertionPoint(poElement, roInput.GetPosition())) {
        ActionIOState oPayload;
        oPayload.m_oMouse = roInput;
        poElement->ExecuteEventActions(kEventCursorMove, &oPayload);
    }
    // The press is recorded whether or not the insert point moved.
    poElement->SetPressed(roInput.GetController(), true);
    return true;
}

bool EditBox::OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseUp(poElement, roInput, roMessage);
    if (!poElement || !(roInput.GetButtonFlags() & kMainButton)) return false;
    const InputType controller = roInput.GetController();
    poElement->SetPressed(controller, false);
    // The pressed flag is already cleared here, so a cancelled release or one outside the element
    // still ends the press.
    if (!roMessage.IsCanceling() && poElement->IsOver(controller)) {
        const Page* poPage = poElement->GetPage();
        if (!poPage || poPage->GetSelected(controller) != poElement) roMessage.SetSelection();
        poElement->Activate();
    }
    return true;
}

bool EditBox::OnMouseEnter(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseEnter(poElement, roInput, roMessage);
    if (!poElement) return false;
    poElement->SetOver(roInput.GetController(), true);
    return true;
}

bool EditBox::OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseLeave(poElement, roInput, roMessage);
    if (!poElement) return false;
    poElement->SetOver(roInput.GetController(), false);
    return true;
}

Text* EditBox::FindTextField() const {
    const Area* poField = m_oFieldLink.GetArea();
    if (!poField) return nullptr;
    for (int i = 0; i < poField->GetNbElement(); ++i) {
        const Element* poElement = poField->GetElement(i);
        Widget* poWidget = poElement ? poElement->GetWidget() : nullptr;
        // The exact type comparison is what justifies the static_cast; a widget of a derived type
        // is passed over.
        if (poWidget && poWidget->GetType() == Text::Type) return static_cast<Text*>(poWidget);
    }
    return nullptr;
}

bool EditBox::MoveInsertionPoint(Focusable* poElement, const Vector2D<short>& roPosition) {
    (void)poElement;
    const Text* poField = FindTextField();
    const Font* poFont = poField ? poField->GetFont() : nullptr;
    const RectState* poFieldState = poField ? cast<RectState>(poField->GetCurrentState()) : nullptr;
    // Without a font or a rectangle state there is nothing to measure against, so the insert point
    // stays where it was.
    if (!poFont || !poFieldState) return false;
    BasicString<unsigned short> oVisible;
    // Extracting first also recomputes a dirty window, so the left edge used by the visible insert
    // point below is up to date.
    m_oExtract.ExtractDisplayableText(oVisible);
    const int iCount = static_cast<int>(oVisible.size());
    Vector2D<short> oLocal = roPosition;
    if (const State* poState = GetCurrentState()) poState->InverseTransform(&oLocal);
    const float fScale = m_oExtract.GetFontScale(), fTracking = m_oExtract.GetTrackingRatio();
    // The pointer's distance from the start of the drawn text, after the field's left edge and the
    // alignment offset are taken off.
    const int iX = oLocal.x - poFieldState->GetRect().left - poField->GetAlignmentOffset(oVisible, nullptr);
    const BasicString<unsigned short> oSpace(1, static_cast<unsigned short>(' '));
    const int iHalfSpace = static_cast<int>(-static_cast<float>(poFont->GetCharLength(oSpace, 0)) * fScale * 0.5f);
    int iNew = iCount;
    if (iX >= iHalfSpace) {
        int iAdvances = 0;
        for (int i = 0; i < iCount; ++i) {
            const int iAdvance = poFont->GetCharLength(oVisible, i);
            // The middle of character i, with tracking added once per preceding character. With
            // advances of 10, scale 1 and no tracking the middles are 5, 15 and 25: iX 14 gives
            // index 1, and iX 26 passes them all and gives 3, the end.
            const float fMiddle = static_cast<float>(i) * fTracking + static_cast<float>(iAdvances) * fScale +
                                  static_cast<float>(iAdvance) * fScale * 0.5f;
            if (static_cast<float>(iX) < fMiddle) {
                iNew = i;
                break;
            }
            iAdvances += iAdvance;
        }
    }
    const unsigned short usBefore = m_oExtract.GetVisibleInsertPoint();
    // The index counts from the window's left edge, and the setter adds that edge back: index 1 in
    // a window starting at 4 puts the insert point at 5.
    m_oExtract.SetVisibleInsertPoint(static_cast<unsigned short>(iNew));
    return iNew != usBefore;
}

}  // namespace sorvo
