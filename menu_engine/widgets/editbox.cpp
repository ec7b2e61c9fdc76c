#include "menu_engine/widgets/editbox.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(EditBox, Widget);
SORVO_DEFINE_CENSUS_POOL(EditBox);
SORVO_DEFINE_ACCEPT(EditBox)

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
    SetPasswordChar(poBox->m_usPasswordChar);
}

void EditBox::SetText(const BasicString<unsigned short>& roText) {
    if (m_usTextLimit != 0 && roText.size() > m_usTextLimit)
        m_oText.assign(roText, 0, m_usTextLimit);
    else
        m_oText = roText;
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

void EditBox::RefreshPasswordText() { m_oMaskedText.assign(m_oText.size(), m_usPasswordChar); }

void EditBox::BeginEditing() {
    m_bEditing = true;
    m_oSavedText = m_oText;
}

void EditBox::EndEditing(bool bRestore) {
    if (bRestore) SetText(m_oSavedText);
    m_bEditing = false;
}

}  // namespace sorvo
