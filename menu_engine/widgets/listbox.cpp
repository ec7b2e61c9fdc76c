#include "menu_engine/widgets/listbox.h"

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/widgets/slider.h"

namespace sorvo {

SORVO_DEFINE_TYPE(ListBox, IScrollable);
SORVO_DEFINE_CENSUS_POOL(ListBox);
SORVO_DEFINE_RECURRENT_POOL(ListBox::Item, ListBox::kszItemPoolTag);
SORVO_DEFINE_ACCEPT(ListBox)

ListBox::ListBox() : ListBox(false, false, false) {}

ListBox::ListBox(bool bFlag0, bool bFlag1, bool bFlag2) : m_abFlags{bFlag0, bFlag1, bFlag2} {
    m_oItemLink.SetParent(this);
    m_oHeaderLink.SetParent(this);
    m_oFooterLink.SetParent(this);
}

ListBox::~ListBox() { RemoveAllItems(false); }

void ListBox::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const ListBox* poList = cast<ListBox>(poOther);
    if (!poList || poList == this) return;
    m_cSpacing = poList->m_cSpacing;
    m_bWrapAround = poList->m_bWrapAround;
    m_bSlideSelection = poList->m_bSlideSelection;
    m_ucItemsMax = poList->m_ucItemsMax;
    m_bHorizontal = poList->m_bHorizontal;
    m_bAutoCentre = poList->m_bAutoCentre;
    m_eHeaderFooterPosition = poList->m_eHeaderFooterPosition;
    m_oSliderTag = poList->m_oSliderTag;
}

AreaLink* ListBox::GetAreaLink(int i) const {
    switch (i) {
        case 0: return &m_oItemLink;
        case 1: return &m_oHeaderLink;
        case 2: return &m_oFooterLink;
        default: return nullptr;
    }
}

int ListBox::AddItem(const BasicString<unsigned short>& roText, void* pvUserData) {
    Item* poItem = new Item;
    if (!poItem) return -1;
    poItem->oText = roText;
    poItem->pvUserData = pvUserData;
    m_oItems.push_back(poItem);
    return GetItemCount() - 1;
}

int ListBox::AddItem(const StringResourceExternalId& roReference, void* pvUserData) {
    const StringServer* poServer = StringServer::S();
    const StringResource* poResource = poServer ? poServer->FindStringResource(roReference) : nullptr;
    return poResource ? AddItem(poResource->GetString(), pvUserData) : -1;
}

void ListBox::RemoveAllItems(bool bReset) {
    for (Item* poItem : m_oItems) {
        delete poItem->poOwnLink;
        delete poItem;
    }
    m_oItems.clear();
    m_oMetrics.iVisibleCount = 0;
    if (!bReset) return;
    m_iCurrentItem = -1;
    m_oMetrics.iFirstShown = -1;
}

void ListBox::SetShowingSelItemPos(bool bOn) {
    m_bSlideSelection = bOn;
    UpdateSliderRange();
}

void ListBox::SetSlider(Focusable* poSlider) {
    ReplaceSlider(m_poSlider, poSlider);
    UpdateSliderRange();
}

void ListBox::UpdateSliderRange() {
    Slider* poSlider = m_poSlider ? cast<Slider>(m_poSlider->GetWidget()) : nullptr;
    if (!poSlider) return;
    const int iLast = m_bSlideSelection ? GetItemCount() - 1 : GetItemCount() - m_ucItemsMax;
    poSlider->SetRange(0, iLast > 0 ? iLast : 0);
}

}  // namespace sorvo
