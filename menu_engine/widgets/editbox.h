// Edit boxes: a line of text typed into an entry-field area (whose first Text element shows it)
// with a cursor area, up to a limit (0: 65535), optionally masked by a password character. While
// a password character is set the box shows the masked text (that character once per character
// of the text), else the text itself. The extract is the window of the shown text that fits the
// field; its window follows the insert point as the text is edited.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class Font;
class Text;

class EditTextExtract {
    SORVO_HEAP_ALLOCATED
public:
    virtual ~EditTextExtract() = default;
    unsigned short GetLeftOffset() const { return m_usLeft; }
    unsigned short GetRightOffset() const { return m_usRight; }
    unsigned short GetInsertPoint() const { return m_usInsertPoint; }
    // The insert point relative to the window's left edge, and back.
    unsigned short GetVisibleInsertPoint() const { return static_cast<unsigned short>(m_usInsertPoint - m_usLeft); }
    void SetVisibleInsertPoint(unsigned short usPoint) { m_usInsertPoint = static_cast<unsigned short>(usPoint + m_usLeft); }
    const BasicString<unsigned short>* GetDisplayableText() const { return m_poText; }
    void SetDisplayableText(const BasicString<unsigned short>* poText) { m_poText = poText; }
    int GetMaximumWidth() const { return m_iMaximumWidth; }
    void SetMaximumWidth(int iWidth) { m_iMaximumWidth = iWidth; }
    float GetFontScale() const { return m_fFontScale; }
    void SetFontScale(float fScale) { m_fFontScale = fScale; }
    float GetTrackingRatio() const { return m_fTrackingRatio; }
    void SetTrackingRatio(float fRatio) { m_fTrackingRatio = fRatio; }
    const Font* GetFont() const { return m_poFont; }
    void SetFont(const Font* poFont) { m_poFont = poFont; }
    text::AlignmentX GetTextAlignmentX() const { return m_eAlignmentX; }
    void SetTextAlignmentX(text::AlignmentX eAlignment) { m_eAlignmentX = eAlignment; }
    bool IsTextDirty() const { return m_bTextDirty; }
    // The window must be recomputed before the next extraction; until then it is the whole text
    // with the insert point at its end.
    void SetTextDirty() {
        m_bTextDirty = true;
        ResetDefault();
    }

    // Insert point and right edge at the end, left edge 0.
    void ResetDefault();
    // Insert point and right edge at the end, the left edge where the tail that fits starts.
    void Reset();
    // The window's characters (recomputed first when the text is dirty).
    void ExtractDisplayableText(BasicString<unsigned short>& roOut);
    // The window after the text changed: a character typed at the insert point, the character at
    // it deleted, the one before it erased.
    void OnInsertion();
    void OnDelete();
    void OnBackspace();
    // True when the insert point moved.
    bool OnMoveLeft();
    bool OnMoveRight();
    bool OnMoveHome();
    bool OnMoveEnd();
    // The first index of the longest run ending before usRight that fits the maximum width;
    // 0 for usRight 0 or without a font (spare then untouched).
    unsigned short ComputeLeftOffset(unsigned short usRight, bool& rbSpare) const;
    // The index after the longest run starting at usLeft that fits. Without a font (before the
    // first draw) the whole rest fits: the text's length, with room to spare.
    unsigned short ComputeRightOffset(unsigned short usLeft, bool& rbSpare) const;

private:
    unsigned short Length() const;
    // The width of a run of iCount characters whose unscaled advances add up to iAdvances.
    int RunWidth(int iAdvances, int iCount) const;

    unsigned short m_usLeft = 0;
    unsigned short m_usRight = 0;
    unsigned short m_usInsertPoint = 0;
    int m_iMaximumWidth = 0;
    const BasicString<unsigned short>* m_poText = nullptr;  // the box's shown text
    float m_fFontScale = 1.0f;
    float m_fTrackingRatio = 0.0f;
    const Font* m_poFont = nullptr;
    bool m_bTextDirty = false;
    text::AlignmentX m_eAlignmentX = text::AlignmentX::LEFT;
};

class EditBox : public Widget {
    SORVO_OBJECT(EditBox, Widget)
    SORVO_POOLED(EditBox)
    SORVO_PROPERTIES(EditBox)
    SORVO_ACCEPTS
public:
    // No limit, no password character, empty text; both links get the box as their parent.
    EditBox();
    EditBox(const EditBox&) = delete;
    EditBox& operator=(const EditBox&) = delete;
    // The widget's copy, the text limit and the password character; not the text, links or
    // extract.
    void CopyFrom(const EngineObject* poOther) override;

    int GetAreaLinkNb() const override { return 2; }
    AreaLink* GetAreaLink(int i) const override { return i == 0 ? &m_oFieldLink : i == 1 ? &m_oCursorLink : nullptr; }
    AreaLink& GetFieldLink() { return m_oFieldLink; }
    const AreaLink& GetFieldLink() const { return m_oFieldLink; }
    AreaLink& GetCursorLink() { return m_oCursorLink; }
    const AreaLink& GetCursorLink() const { return m_oCursorLink; }

    // The value, cut to the limit (65535 units without one); the masked text follows and the
    // window goes back to the end of the text at the next draw. No event.
    void SetText(const BasicString<unsigned short>& roText);
    const BasicString<unsigned short>& GetText() const { return m_oText; }
    // What the field shows: the masked text while a password character is set.
    const BasicString<unsigned short>& GetDisplayedText() const { return *m_poDisplayed; }
    // Keeps the low 16 bits; the current text is not cut.
    void SetTextLimit(int iLimit) { m_usTextLimit = static_cast<unsigned short>(iLimit); }
    int GetTextLimit() const { return m_usTextLimit; }
    void SetPasswordChar(unsigned short usChar);
    unsigned short GetPasswordChar() const { return m_usPasswordChar; }
    bool IsPasswordEntryEnabled() const { return m_usPasswordChar != 0; }
    // Saves the text; EndEditing(true) puts it back.
    void BeginEditing();
    void EndEditing(bool bRestore);
    bool IsEditing() const { return m_bEditing; }
    const EditTextExtract& GetExtract() const { return m_oExtract; }
    EditTextExtract& GetExtract() { return m_oExtract; }
    bool IsCursorShown() const { return m_bCursorShown; }
    const AreaTimeState& GetFieldTimeState() const { return m_oFieldTimeState; }
    unsigned int GetNextFieldStop() const { return m_uiNextFieldStop; }

    // The key mapper's edit commands, tried in this order.
    enum ActionCode {
        CHARACTER = 0, CONFIRM = 1, CANCEL = 2, LEFT = 3, RIGHT = 4, UP = 5, DOWN = 6, HOME = 7, END = 8,
        BACKSPACE = 9, DELETE = 10, ACTION_CODE_COUNT = 11
    };
    static bool IsMatchingKey(ActionCode eCode, const KeyInput& roKey);

    // The field's button area follows the element's state; selection shows the cursor and begins
    // editing, deselection activates the element and ends editing keeping the text.
    void InitState(Focusable* poElement) override { InternalUpdateState(poElement, false); }
    void OnChangeState(Focusable* poElement) override { InternalUpdateState(poElement, true); }
    // The field's state animation stops at its next stop; both areas advance through their links'
    // strategies. True.
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;
    using Widget::PropagateTime;
    // The field area's box moved to (0, 0); a zero rectangle without a field area.
    Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const override;

    // Typing, editing keys (events 15 and 16) and selection moves; true for every edit command.
    bool OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    // The main button places the insert point (event 16 when it moves) and presses the element.
    bool OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    // Releases; over the element, selects it when needed and activates it.
    bool OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseEnter(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;

    // The first element of the field area whose widget is exactly a Text; null when none.
    Text* FindTextField() const;
    // The field text's width, font, scale, alignment and tracking into the extract.
    void UpdateTextViewProperties();
    // The insert point placed from a pointer position in the parent's space; true when it moved.
    bool MoveInsertionPoint(Focusable* poElement, const Vector2D<short>& roPosition);
    // The field (its text showing the window of the shown text) and, while selected, the cursor
    // at the insert point, under the box's transform and colour.
    void Draw() override;

    // STRING_LIMIT, PASSWORD_CHARACTER (through SetPasswordChar), STRING (the text, not the
    // masked one), the field's and the cursor's area (a value that is no area empties the link)
    // and timing strategy.
    RefPtr<AnonymousType> InternalGetTextLimit(const AnonymousType& parameter) const;
    void InternalSetTextLimit(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetPasswordChar(const AnonymousType& parameter) const;
    void InternalSetPasswordChar(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetText(const AnonymousType& parameter) const;
    void InternalSetText(const AnonymousType& value, const AnonymousType& parameter);

private:
    void RefreshPasswordText();
    void InternalUpdateState(Focusable* poElement, bool bChanged);
    // The command's edit, its event and selection move.
    void Edit(ActionCode eCode, Focusable* poElement, const KeyInput& roInput, MessageData& roMessage);
    // The cursor's offset from the field text's box: after the visible insert point, a font size down.
    Vector2D<short> CursorOffset(const Text* poField, const BasicString<unsigned short>& roVisible) const;
    void DrawCursor(const Text* poField, const BasicString<unsigned short>& roVisible);

    unsigned short m_usTextLimit = 0;
    unsigned short m_usPasswordChar = 0;
    EditTextExtract m_oExtract;
    AreaTimeState m_oFieldTimeState;
    unsigned int m_uiNextFieldStop = 0;
    mutable AreaLink m_oFieldLink;
    mutable AreaLink m_oCursorLink;
    BasicString<unsigned short> m_oText;
    BasicString<unsigned short> m_oSavedText;
    BasicString<unsigned short> m_oMaskedText;
    const BasicString<unsigned short>* m_poDisplayed = &m_oText;
    bool m_bEditing = false;
    bool m_bCursorShown = false;
};

}  // namespace sorvo
