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
    // The window must be recomputed before the next extraction.
    void SetTextDirty() { m_bTextDirty = true; }

private:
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

    // The value, cut to the limit when one is set; the masked text follows.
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

private:
    void RefreshPasswordText();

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
