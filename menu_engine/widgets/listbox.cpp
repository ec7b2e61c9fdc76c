/*
 * Keeps a list of text items, shows a window of them between a header and a footer area, and keeps
 * an attached slider in step. Adding an item or changing the current one updates the window, the
 * button states and the slider; propagating time advances each item's saved time, and drawing puts
 * that time back on an area just before drawing it. The window and the laid-out rectangles live in
 * the mutable m_oMetrics, which const methods also rewrite. Several setters store just their
 * value, so drawing and bounding-box queries lay the list out again first. With a shared item area
 * the per-item time state is what tells one item's look from another's.
 */
#include "menu_engine/widgets/listbox.h"

#include <algorithm>
#include <limits>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/linksolvers.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/slider.h"

namespace sorvo {

SORVO_DEFINE_TYPE(ListBox, IScrollable);
SORVO_DEFINE_CENSUS_POOL(ListBox);
SORVO_DEFINE_RECURRENT_POOL(ListBox::Item, ListBox::kszItemPoolTag);
SORVO_DEFINE_ACCEPT(ListBox)

namespace gp = genericproperty;

// Entries with a null setter (visible count, first visible item, item count) are results of the
// list's own bookkeeping. The template numbers of the link entries match the cases of GetAreaLink:
// 0 items, 1 header, 2 footer.
const TypedProperty<ListBox> ListBox::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::MAX_ITEMS_COUNT, Property::LOCALIZABLE, &ListBox::InternalGetItemsMax, &ListBox::InternalSetItemsMax},
    {gp::VISIBLE_ITEMS_COUNT, 0, &ListBox::InternalGetVisibleItems, nullptr},
    {gp::FIRST_VISIBLE_ITEM, 0, &ListBox::InternalGetFirstVisibleItem, nullptr},
    {gp::SPACING, Property::LOCALIZABLE, &ListBox::InternalGetSpacing, &ListBox::InternalSetSpacing},
    {gp::HEADER_FOOTER_POSITION, 0, &ListBox::InternalGetHeaderFooterPos, &ListBox::InternalSetHeaderFooterPos},
    {gp::CURRENT_ITEM_INDEX, 0, &ListBox::InternalGetCurrentItemIndex, &ListBox::InternalSetCurrentItemIndex},
    {gp::ITEMS_COUNT, 0, &ListBox::InternalGetItemsCount, nullptr},
    {gp::SLIDER_OBJECT, 0, &ListBox::InternalGetSliderObject, &ListBox::InternalSetSliderObject},
    {gp::ORIENTATION, 0, &ListBox::InternalGetOrientation, &ListBox::InternalSetOrientation},
    {gp::WRAP_SELECTION, Property::LOCALIZABLE, &ListBox::InternalGetWrapSelection, &ListBox::InternalSetWrapSelection},
    {gp::SLIDE_SELECTION, Property::LOCALIZABLE, &ListBox::InternalGetSlideSelection,
     &ListBox::InternalSetSlideSelection},
    {gp::AUTO_CENTER_SELECTION, 0, &ListBox::InternalGetAutoCenterSelection, &ListBox::InternalSetAutoCenterSelection},
    {gp::ITEMS_OBJECT, 0, &ListBox::InternalGetLinkArea<0>, &ListBox::InternalSetLinkArea<0>},
    {gp::ITEMS_OBJECT_TIMING, 0, &ListBox::InternalGetLinkTiming<0>, &ListBox::InternalSetLinkTiming<0>},
    {gp::HEADER_OBJECT, 0, &ListBox::InternalGetLinkArea<1>, &ListBox::InternalSetLinkArea<1>},
    {gp::HEADER_OBJECT_TIMING, 0, &ListBox::InternalGetLinkTiming<1>, &ListBox::InternalSetLinkTiming<1>},
    {gp::FOOTER_OBJECT, 0, &ListBox::InternalGetLinkArea<2>, &ListBox::InternalSetLinkArea<2>},
    {gp::FOOTER_OBJECT_TIMING, 0, &ListBox::InternalGetLinkTiming<2>, &ListBox::InternalSetLinkTiming<2>},
};
// Must stay below the array: objects of one source file are initialised in order of definition,
// and this one is built from the array.
MapPropertySet ListBox::ms_propertiesSet(ListBox::ms_propertiesArray, SORVO_COUNT_OF(ListBox::ms_propertiesArray));

RefPtr<AnonymousType> ListBox::InternalGetCurrentItemIndex(const AnonymousType&) const { return MakeValue(m_iCurrentItem); }

void ListBox::InternalSetCurrentItemIndex(const AnonymousType& value, const AnonymousType&) {
    // Passing false for bMakeVisible means that, with a slider attached, the window stays where it
    // is; without one SetCurrentItem scrolls anyway.
    SetCurrentItem(value.GetData<int>(), false, false);
}

RefPtr<AnonymousType> ListBox::InternalGetItemsCount(const AnonymousType&) const { return MakeValue(GetItemCount()); }

RefPtr<AnonymousType> ListBox::InternalGetFirstVisibleItem(const AnonymousType&) const {
    return MakeValue(m_oMetrics.iFirstShown);
}

RefPtr<AnonymousType> ListBox::InternalGetVisibleItems(const AnonymousType&) const {
    return MakeValue(m_oMetrics.iVisibleCount);
}

RefPtr<AnonymousType> ListBox::InternalGetSliderObject(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(m_poSlider));
}

void ListBox::InternalSetSliderObject(const AnonymousType& value, const AnonymousType&) {
    SetSlider(cast<Focusable>(value.GetData<EngineObject*>()));
}

RefPtr<AnonymousType> ListBox::InternalGetItemsMax(const AnonymousType&) const { return MakeValue(int(m_ucItemsMax)); }

void ListBox::InternalSetItemsMax(const AnonymousType& value, const AnonymousType&) {
    // A written 300 becomes 44 (300 - 256), and 256 becomes 0, which shows no item. SetItemsMax
    // then lays the list out at once.
    SetItemsMax(static_cast<unsigned char>(value.GetData<int>() & 0xFF));
}

RefPtr<AnonymousType> ListBox::InternalGetSpacing(const AnonymousType&) const { return MakeValue(int(m_cSpacing)); }

void ListBox::InternalSetSpacing(const AnonymousType& value, const AnonymousType&) {
    // Going through unsigned char keeps the sign bit of the low byte: -2 masks to 254 and comes
    // back as -2, while 200 becomes -56. A negative spacing makes neighbouring items overlap.
    SetItemSpacing(static_cast<signed char>(static_cast<unsigned char>(value.GetData<int>() & 0xFF)));
}

RefPtr<AnonymousType> ListBox::InternalGetHeaderFooterPos(const AnonymousType&) const {
    return MakeValue(m_eHeaderFooterPosition);
}

void ListBox::InternalSetHeaderFooterPos(const AnonymousType& value, const AnonymousType&) {
    SetHeaderFooterPos(value.GetData<HeaderFooterPosition::Type>());
}

RefPtr<AnonymousType> ListBox::InternalGetOrientation(const AnonymousType&) const {
    return MakeValue(m_bHorizontal ? Orientation::HORIZONTAL : Orientation::VERTICAL);
}

void ListBox::InternalSetOrientation(const AnonymousType& value, const AnonymousType&) {
    SetHorizontal(value.GetData<Orientation::Type>() == Orientation::HORIZONTAL);
}

RefPtr<AnonymousType> ListBox::InternalGetWrapSelection(const AnonymousType&) const { return MakeValue(m_bWrapAround); }

void ListBox::InternalSetWrapSelection(const AnonymousType& value, const AnonymousType&) {
    SetWrapAround(value.GetData<bool>());
}

RefPtr<AnonymousType> ListBox::InternalGetSlideSelection(const AnonymousType&) const {
    return MakeValue(m_bSlideSelection);
}

void ListBox::InternalSetSlideSelection(const AnonymousType& value, const AnonymousType&) {
    SetShowingSelItemPos(value.GetData<bool>());
}

RefPtr<AnonymousType> ListBox::InternalGetAutoCenterSelection(const AnonymousType&) const {
    return MakeValue(m_bAutoCentre);
}

void ListBox::InternalSetAutoCenterSelection(const AnonymousType& value, const AnonymousType&) {
    AutoCenterCurrentItem(value.GetData<bool>());
}

ListBox::ListBox() : ListBox(false, false, false) {}

ListBox::ListBox(bool bFlag0, bool bFlag1, bool bFlag2) : m_abFlags{bFlag0, bFlag1, bFlag2} {
    m_oItemLink.SetParent(this);
    m_oHeaderLink.SetParent(this);
    m_oFooterLink.SetParent(this);
}

ListBox::~ListBox() {
    // No reset: the indexes and metrics go away with the list, so there is no point in laying out
    // or changing the slider's range again.
    RemoveAllItems(false);
    // The slider would otherwise keep calling a destroyed list.
    ReplaceSlider(m_poSlider, nullptr);
}

void ListBox::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const ListBox* poList = cast<ListBox>(poOther);
    // Another type of object, or the list itself, gets no further than the base copy. Nothing is
    // laid out here; the next UpdateMetrics picks up the copied settings.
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

// A const method can hand out writable links because the three link members are mutable.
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
    // The item must be in the list before UpdatePostInsertItem runs, since that method works from
    // the new count and looks the item up by index.
    m_oItems.push_back(poItem);
    const int iIndex = GetItemCount() - 1;
    UpdatePostInsertItem(iIndex);
    return iIndex;
}

// Starts from a plain copy of the item link, then has the manager duplicate the area behind it.
// Once that is done the own link yields the copy, which is why GetArea is asked again at the end.
// Items added while the item link does not ask for copies never come here; they keep a null
// poOwnLink and use the shared area.
void ListBox::MakeItemCopy(Item* poItem) {
    poItem->poOwnLink = new AreaLink;
    *poItem->poOwnLink = m_oItemLink;
    DuplicateAreaManager* poManager = DuplicateAreaManager::S();
    // A link that shows nothing has nothing to copy (and would leave a copy with no key).
    if (!poManager || !poItem->poOwnLink->GetArea()) return;
    Package* poPackage = poItem->poOwnLink->GetPackage();
    // Clearing comes before registering, so that the duplication below works on this item's link
    // and not on earlier registrations.
    poManager->ClearAreasToDuplicate();
    poManager->RegisterAreaToDuplicate(poItem->poOwnLink);
    poManager->PerformAreaDuplication(poPackage, true);
    // The visitor has to run after the duplication, as it is the new copy that it walks.
    PostDuplicationLinkSolverVisitor oSolver(poPackage);
    if (Area* poCopy = poItem->poOwnLink->GetArea()) poCopy->Accept(oSolver);
}

void ListBox::UpdatePostInsertItem(int iIndex) {
    // Keeps the current index on the same item when one is put in at or before it: with item 3
    // current, an insertion at 2 makes it 4. An item appended after the current one leaves the
    // index alone.
    if (m_iCurrentItem >= iIndex) ++m_iCurrentItem;
    if (m_oItemLink.IsUsingDuplicatedArea() && iIndex >= 0 && iIndex < GetItemCount()) MakeItemCopy(m_oItems[iIndex]);
    const int iCount = GetItemCount();
    if (iCount == 1) {
        // The counts set in these branches are provisional, as UpdateMetrics below works them out
        // again. This one matters meanwhile, because SetCurrentItem may use it to place the
        // window.
        m_oMetrics.iVisibleCount = 1;
        const TimingStrategy* poStrategy = m_oItemLink.GetTimingStrategy();
        // When the strategy starts playing on a state change, the list counts as selected for the
        // length of SetCurrentItem, so the first item enters its selected look. The flag is then
        // put back, and the UpdateItemState at the end applies the real state.
        const bool bSelectFirst = poStrategy && poStrategy->StartPlayingOnStateChange() && !m_bSelected;
        if (bSelectFirst) m_bSelected = true;
        SetCurrentItem(0, false, false);
        if (bSelectFirst) m_bSelected = false;
    } else if (iCount == 2) {
        m_oMetrics.iVisibleCount = 2;
        // With a single item, index 0 was also the last one and the footer was disabled unless the
        // list wraps. Now the last index is 1, so the footer's state has to be worked out again.
        UpdateFooterState(true);
    } else {
        m_oMetrics.iVisibleCount = std::min<int>(m_ucItemsMax, iCount);
    }
    UpdateMetrics();
    // Comes after UpdateMetrics, because without slide selection the range is the item count less
    // the visible count.
    UpdateSliderRange();
    UpdateItemState(iIndex, true);
}

int ListBox::AddItem(const StringResourceExternalId& roReference, void* pvUserData) {
    const StringServer* poServer = StringServer::S();
    // A missing string server is treated like a resource that is not found.
    const StringResource* poResource = poServer ? poServer->FindStringResource(roReference) : nullptr;
    return poResource ? AddItem(poResource->GetString(), pvUserData) : -1;
}

// Without bReset the current index, the metrics and the slider keep their old values, so a caller
// that goes on using the list should ask for the reset.
void ListBox::RemoveAllItems(bool bReset) {
    for (Item* poItem : m_oItems) {
        if (poItem->poOwnLink) {
            DuplicateAreaManager* poManager = DuplicateAreaManager::S();
            // The duplicated area is handed back before its link is deleted, since the link is the
            // way to reach it.
            if (poManager && poItem->poOwnLink->GetArea())
                poManager->RemoveDuplicatedAreasDynamic(poItem->poOwnLink->GetArea());
            delete poItem->poOwnLink;
            poItem->poOwnLink = nullptr;
        }
        delete poItem;
    }
    m_oItems.clear();
    if (!bReset) return;
    SetCurrentItem(-1, false, false);
    m_oMetrics.iFirstShown = -1;
    m_oMetrics.iVisibleCount = 0;
    UpdateMetrics();
    UpdateSliderRange();
}

// An index out of range also yields the shared area, not null, so UpdateItemState and DrawItem
// check the index themselves.
Area* ListBox::GetItemArea(int iIndex) const {
    const Item* poItem = GetItem(iIndex);
    if (poItem && poItem->poOwnLink && m_oItemLink.IsUsingDuplicatedArea()) return poItem->poOwnLink->GetArea();
    return m_oItemLink.GetArea();
}

bool ListBox::SetCurrentItem(int iIndex, bool bForceStateUpdate, bool bMakeVisible) {
    const int iCount = GetItemCount();
    const int iOld = m_iCurrentItem;
    // Noted before the index changes, because leaving an end matters as much as reaching it. Going
    // from 0 to 1 in a list of five must refresh the header, which is disabled at item 0 without
    // wrap-around; going from 3 to 4 must refresh the footer.
    const bool bWasFirst = iOld == 0, bWasLast = iOld == iCount - 1;
    if (iIndex == -1) {
        // Clearing touches the index alone and returns before the window, button states and slider
        // are updated.
        m_iCurrentItem = -1;
        return false;
    }
    // An index past either end would make drawing and the states read an item that is not there.
    if (iIndex < 0 || iIndex >= iCount) return false;
    m_iCurrentItem = iIndex;
    // Gives the window a start before MakeCurrentItemVisible compares the current item with it.
    if (m_oMetrics.iFirstShown == -1) SetFirstDrawnItem(0);
    // With a slider attached the window follows the slider, so it moves here just when the caller
    // asks.
    if (bMakeVisible || !m_poSlider) MakeCurrentItemVisible();
    if (iOld != m_iCurrentItem || bForceStateUpdate) {
        // Runs after m_iCurrentItem has changed, so the old item is no longer seen as current. An
        // old index of -1 is ignored by UpdateItemState.
        UpdateItemState(iOld, true);
        UpdateItemState(m_iCurrentItem, true);
    }
    if (m_iCurrentItem == 0 || bWasFirst) UpdateHeaderState(true);
    if (m_iCurrentItem == iCount - 1 || bWasLast) UpdateFooterState(true);
    // With slide selection the slider's value is the current item; otherwise SetFirstDrawnItem
    // writes the first shown item to it. The two conditions are opposite, so the values do not
    // compete.
    if (m_bSlideSelection && m_poSlider)
        if (Slider* poSlider = cast<Slider>(m_poSlider->GetWidget())) poSlider->SetValue(m_iCurrentItem);
    return true;
}

// Chooses the first shown item. Auto-centring puts the current item in the middle and clamps at
// both ends: with 10 items and 3 places, item 5 gives first 4, and item 9 gives 8, pulled back to
// 7. Otherwise the window moves as little as needed.
void ListBox::MakeCurrentItemVisible() const {
    const int n = m_oMetrics.iVisibleCount, c = m_iCurrentItem, iCount = GetItemCount();
    int iFirst = m_oMetrics.iFirstShown;
    if (m_bAutoCentre) {
        iFirst = c - n / 2;
        if (iFirst < 0)
            iFirst = 0;
        else if (iFirst + n > iCount)
            iFirst = std::max(iCount - n, 0);
    } else if (c == -1) {
        // Without a current item the window returns to the start. An emptied list that has an item
        // area but no slider therefore ends with iFirstShown 0; its visible count of 0 keeps
        // anything from being drawn.
        iFirst = 0;
    } else if (c < m_oMetrics.iFirstShown) {
        iFirst = c;
    } else if (c > GetLastVisibleItem()) {
        // Makes the current item the last one shown: with 3 places and items 0 to 2 shown, item 5
        // gives 5 - 3 + 1 = 3, so 3 to 5 are shown.
        iFirst = c - n + 1;
    }
    SetFirstDrawnItem(iFirst);
}

void ListBox::SetFirstDrawnItem(int iFirst) const {
    if (iFirst == m_oMetrics.iFirstShown) return;
    if (m_poSlider && !m_bSlideSelection)
        if (Slider* poSlider = cast<Slider>(m_poSlider->GetWidget())) poSlider->SetValue(iFirst);
    m_oMetrics.iFirstShown = iFirst;
}

Vector2D<short> ListBox::GetPosition() const {
    const PosState* poState = cast<PosState>(GetCurrentState());
    return poState ? poState->GetPosition() : Vector2D<short>();
}

namespace {

// Accepts a null area and then returns a default rectangle, so a list without header or footer
// goes through the same layout.
Rect2D<short> BoxOf(const Area* poArea) {
    Rect2D<short> oBox;
    if (poArea) poArea->GetBoundingBox(oBox, false);
    return oBox;
}

// Moves a rectangle to a new corner and keeps its size. The Rect2D arguments run left, right, top,
// bottom.
Rect2D<short> PlacedAt(const Rect2D<short>& roRect, int iX, int iY) {
    return Rect2D<short>(static_cast<short>(iX), static_cast<short>(iX + roRect.GetWidth()), static_cast<short>(iY),
                         static_cast<short>(iY + roRect.GetHeight()));
}

}  // namespace

// Works in two steps: first the window and the size of the item block, then the places of the
// three blocks around the state's position. It is const but rewrites m_oMetrics, and through
// SetFirstDrawnItem it may also move the slider.
void ListBox::UpdateMetrics() const {
    const Rect2D<short> oHeader = BoxOf(m_oHeaderLink.GetArea());
    const Rect2D<short> oFooter = BoxOf(m_oFooterLink.GetArea());
    Rect2D<short> oItems;
    const int iCount = GetItemCount();
    if (const Area* poItemArea = m_oItemLink.GetArea()) {
        m_oMetrics.iVisibleCount = std::min<int>(m_ucItemsMax, iCount);
        if (m_bAutoCentre || !m_poSlider) MakeCurrentItemVisible();
        // Pulls the window back one place when it runs past the last item: first 3 with 3 visible
        // ends at 5, so with 5 items the first becomes 2.
        if (GetLastVisibleItem() >= iCount) SetFirstDrawnItem(m_oMetrics.iFirstShown - 1);
        oItems = BoxOf(poItemArea);
        // The block is sized for the maximum number of places, not for the items present, so the
        // footer does not move as the list fills. Items 20 high with spacing 2 and 4 places take
        // 20 * 4 + 2 * 3 = 86, even when there is one item.
        const int iPlaces = m_ucItemsMax;
        const int iSpan = m_bHorizontal ? oItems.GetWidth() : oItems.GetHeight();
        const int iLength = iSpan * iPlaces + m_cSpacing * (iPlaces - 1);
        if (m_bHorizontal)
            oItems.right = static_cast<short>(oItems.left + iLength);
        else
            oItems.bottom = static_cast<short>(oItems.top + iLength);
    } else {
        m_oMetrics.iVisibleCount = 0;
        m_oMetrics.iFirstShown = -1;
    }
    const Vector2D<short> oPos = GetPosition();
    Rect2D<short> oH, oI, oF;
    if (m_eHeaderFooterPosition == HeaderFooterPosition::LEFT_AND_RIGHT) {
        // The three blocks follow each other in x and are centred in y on the tallest. Heights of
        // 10, 86 and 20 give offsets of 38, 0 and 33. This choice does not depend on
        // m_bHorizontal, which sets just the direction of the items.
        const int iMax = std::max({oHeader.GetHeight(), oItems.GetHeight(), oFooter.GetHeight()});
        oH = PlacedAt(oHeader, oPos.x, oPos.y + (iMax - oHeader.GetHeight()) / 2);
        oI = PlacedAt(oItems, oH.right, oPos.y + (iMax - oItems.GetHeight()) / 2);
        oF = PlacedAt(oFooter, oI.right, oPos.y + (iMax - oFooter.GetHeight()) / 2);
    } else {
        // Here the blocks are stacked in y and centred on the widest: widths of 60, 100 and 40
        // give x offsets of 20, 0 and 30.
        const int iMax = std::max({oHeader.GetWidth(), oItems.GetWidth(), oFooter.GetWidth()});
        oH = PlacedAt(oHeader, oPos.x + (iMax - oHeader.GetWidth()) / 2, oPos.y);
        oI = PlacedAt(oItems, oPos.x + (iMax - oItems.GetWidth()) / 2, oH.bottom);
        oF = PlacedAt(oFooter, oPos.x + (iMax - oFooter.GetWidth()) / 2, oI.bottom);
    }
    // The stored rectangles include the widget's position, so code that works relative to the
    // widget must subtract it, as Draw and GetAreaBoundingBox do.
    m_oMetrics.oHeaderRect = oH;
    m_oMetrics.oItemsRect = oI;
    m_oMetrics.oFooterRect = oF;
}

Rect2D<short>* ListBox::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    UpdateMetrics();
    const Metrics& m = m_oMetrics;
    const Vector2D<short> oPos = GetPosition();
    const int iLeft = std::min({m.oHeaderRect.left, m.oItemsRect.left, m.oFooterRect.left});
    const int iRight = std::max({m.oHeaderRect.right, m.oItemsRect.right, m.oFooterRect.right});
    const int iTop = std::min({m.oHeaderRect.top, m.oItemsRect.top, m.oFooterRect.top});
    const int iBottom = std::max({m.oHeaderRect.bottom, m.oItemsRect.bottom, m.oFooterRect.bottom});
    *poRect = Rect2D<short>(static_cast<short>(iLeft - oPos.x), static_cast<short>(iRight - oPos.x),
                            static_cast<short>(iTop - oPos.y), static_cast<short>(iBottom - oPos.y));
    return poRect;
}

bool ListBox::IsMouseOverItem(int iTarget) const { return m_oTargets.IsAnyOver(iTarget); }

// Picks the item's look by priority: disabled, pressed, pointed at, then selected. The button may
// be shared by the items, so its state does not last from one item to the next; the time read back
// into oTimeState is what DrawItem later uses to show the right look. An item area that is not a
// Button leaves the item untouched.
void ListBox::UpdateItemState(int iIndex, bool bExecuteActions) {
    Item* poItem = iIndex >= 0 && iIndex < GetItemCount() ? m_oItems[iIndex] : nullptr;
    Button* poButton = poItem ? cast<Button>(GetItemArea(iIndex)) : nullptr;
    if (!poButton) return;
    // Being current is not enough for the selected look; the element holding the list must be
    // selected too.
    const bool bCurrentSelected = iIndex == m_iCurrentItem && m_bSelected;
    int iState = focusableState::ENABLED;
    if (!m_bEnabled)
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == iIndex)
        iState = focusableState::PRESSED;
    else if (IsMouseOverItem(iIndex))
        iState = bCurrentSelected ? focusableState::OVER_SELECTED : focusableState::OVER;
    else if (bCurrentSelected)
        iState = focusableState::SELECTED;
    const TimingStrategy* poStrategy = m_oItemLink.GetTimingStrategy();
    poButton->SetState(iState, bExecuteActions, poStrategy && poStrategy->StartPlayingOnStateChange());
    poItem->oTimeState.m_uiTime = poButton->GetTime();
    // Just PropagateTime's branch for copies reads the stop time, so it is not kept for a shared
    // area.
    if (m_oItemLink.IsUsingDuplicatedArea()) poItem->uiStopTime = poButton->GetNextTimingStop(poButton->GetTime());
    poItem->oTimeState.m_bPlaying = poButton->IsPlaying();
}

void ListBox::UpdateHeaderState(bool bExecuteActions) {
    Button* poButton = cast<Button>(m_oHeaderLink.GetArea());
    if (!poButton) return;
    int iState = focusableState::ENABLED;
    // An empty list, or standing on the first item without wrap-around, disables the header even
    // while it is pressed or pointed at.
    if (IsEmpty() || (m_iCurrentItem == 0 && !m_bWrapAround))
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_HEADER)
        iState = focusableState::PRESSED;
    else if (IsMouseOverItem(TARGET_HEADER))
        iState = focusableState::OVER;
    const TimingStrategy* poStrategy = m_oHeaderLink.GetTimingStrategy();
    poButton->SetState(iState, bExecuteActions, poStrategy && poStrategy->StartPlayingOnStateChange());
    m_oHeaderTimeState = poButton->GetTimeState();
}

void ListBox::UpdateFooterState(bool bExecuteActions) {
    Button* poButton = cast<Button>(m_oFooterLink.GetArea());
    if (!poButton) return;
    int iState = focusableState::ENABLED;
    // The mirror of the header's rule, with the last item as the end: in a list of five, item 4
    // disables the footer unless the list wraps.
    if (IsEmpty() || (m_iCurrentItem == GetItemCount() - 1 && !m_bWrapAround))
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_FOOTER)
        iState = focusableState::PRESSED;
    else if (IsMouseOverItem(TARGET_FOOTER))
        iState = focusableState::OVER;
    const TimingStrategy* poStrategy = m_oFooterLink.GetTimingStrategy();
    poButton->SetState(iState, bExecuteActions, poStrategy && poStrategy->StartPlayingOnStateChange());
    m_oFooterTimeState = poButton->GetTimeState();
}

// Sorts a target number to its update. TARGET_NONE (-1) matches no branch and changes nothing.
void ListBox::UpdateState(int iTarget) {
    if (iTarget >= 0)
        UpdateItemState(iTarget, true);
    else if (iTarget == TARGET_HEADER)
        UpdateHeaderState(true);
    else if (iTarget == TARGET_FOOTER)
        UpdateFooterState(true);
}

void ListBox::InitState(Focusable* poElement) {
    (void)poElement;
    // False throughout: the starting looks are set without executing actions. The first Draw
    // repeats the header and footer with actions.
    UpdateHeaderState(false);
    UpdateFooterState(false);
    for (int i = 0; i < GetItemCount(); ++i) UpdateItemState(i, false);
}

void ListBox::OnChangeState(Focusable* poElement) {
    if (!poElement) return;
    const bool bSelected = poElement->IsSelected(InputType(InputType::ANY));
    if (bSelected != m_bSelected) {
        // Stored before the update, which reads the member. Selection shows on the current item
        // alone, so one update is enough, whereas the enabled flag below affects every item.
        m_bSelected = bSelected;
        UpdateItemState(m_iCurrentItem, true);
    }
    const bool bEnabled = poElement->IsEnabled();
    if (bEnabled != m_bEnabled) {
        m_bEnabled = bEnabled;
        for (int i = 0; i < GetItemCount(); ++i) UpdateItemState(i, true);
    }
}

namespace {

// The link's strategy moves the area from the saved time state, which takes the result back.
void PropagateSaved(const AreaLink& roLink, Area* poArea, AreaTimeState& roState, unsigned int uiTime,
                    unsigned int uiElapsed, bool bExecuteActions) {
    const TimingStrategy* poStrategy = roLink.GetTimingStrategy();
    if (poArea && poStrategy) poStrategy->PropagateTime(roState, poArea, uiTime, uiElapsed, bExecuteActions);
}

}  // namespace

bool ListBox::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    PropagateSaved(m_oHeaderLink, m_oHeaderLink.GetArea(), m_oHeaderTimeState, uiTime, uiElapsed, bExecuteActions);
    if (m_oItemLink.IsUsingDuplicatedArea()) {
        // Each item's copy plays through its own link, and stops where its state's look ends.
        for (Item* poItem : m_oItems) {
            // Items added before the link asked for copies have no own link and are not advanced
            // here.
            if (!poItem->poOwnLink) continue;
            Area* poOwn = poItem->poOwnLink->GetArea();
            AreaTimeState& roState = poItem->oTimeState;
            // Stops the copy in the step that would reach its stop time: at time 90 with stop 100,
            // a step of 5 plays on and a step of 16 stops it. The sum is made in 64 bits so that
            // it cannot wrap near the top of the unsigned range. A stop time still at 0 can never
            // pass the test.
            if (poOwn && roState.m_bPlaying && roState.m_uiTime < poItem->uiStopTime &&
                static_cast<unsigned long long>(roState.m_uiTime) + uiElapsed >= poItem->uiStopTime) {
                // Both the area and the saved state are marked as stopped, because the strategy is
                // given both just below.
                poOwn->SetPlaying(false, false);
                roState.m_bPlaying = false;
            }
            PropagateSaved(*poItem->poOwnLink, poOwn, roState, uiTime, uiElapsed, bExecuteActions);
        }
    } else if (Area* poShared = m_oItemLink.GetArea()) {
        // One area is advanced for each item in turn, so afterwards it is left at no particular
        // item's time; DrawItem therefore sets the time again.
        for (Item* poItem : m_oItems)
            PropagateSaved(m_oItemLink, poShared, poItem->oTimeState, uiTime, uiElapsed, bExecuteActions);
    }
    PropagateSaved(m_oFooterLink, m_oFooterLink.GetArea(), m_oFooterTimeState, uiTime, uiElapsed, bExecuteActions);
    return true;
}

namespace {

// Lets Draw leave out the rotation when the angle is practically 0 and the scaling when both
// factors are practically 1.
bool IsAboveEpsilon(float f) {
    return f > std::numeric_limits<float>::epsilon() || f < -std::numeric_limits<float>::epsilon();
}

void DrawPart(Area* poArea, const AreaTimeState& roState, const Rect2D<short>& roRect, const Vector2D<short>& roPos) {
    if (!poArea) return;
    // Puts the saved time back without relying on the area's present one, since areas may have
    // been advanced or drawn elsewhere meanwhile.
    poArea->SetTime(roState.m_uiTime, false, false);
    MatrixStack* poMatrix = MatrixStack::S();
    DisplayStack* poDisplay = DisplayStack::S();
    if (poMatrix) {
        poMatrix->Push();
        // Draw has already moved the origin to the widget's position, so the position is taken off
        // the rectangle to avoid counting it twice.
        poMatrix->Translate(static_cast<float>(roRect.left - roPos.x), static_cast<float>(roRect.top - roPos.y), 0.0f);
    }
    if (poDisplay) poDisplay->PushMaskMode();
    poArea->Draw();
    if (poDisplay) poDisplay->PopMaskMode();
    if (poMatrix) poMatrix->Pop();
}

}  // namespace

void ListBox::Draw() {
    const ScaleState* poState = cast<ScaleState>(GetCurrentState());
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poState || !poDisplay) return;
    // A fully transparent list is skipped unless the display stack asks for transparent objects to
    // be rendered too.
    if (poState->GetColor().GetAlpha() == 0 && !poDisplay->IsTransparentObjectRenderingEnable()) return;
    if (m_bFirstDraw) {
        UpdateHeaderState(true);
        UpdateFooterState(true);
        m_bFirstDraw = false;
    }
    // Needed on each draw, because setters such as SetItemSpacing and SetHorizontal store their
    // value without laying out again.
    UpdateMetrics();
    const Vector2D<short> oPos = poState->GetPosition();
    MatrixStack* poMatrix = MatrixStack::S();
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(oPos.x, oPos.y, 0.0f);
        if (IsAboveEpsilon(poState->GetRotation()))
            poMatrix->Rotate(poState->GetOriginX(), poState->GetOriginY(), 0.0f, poState->GetRotation());
        if (IsAboveEpsilon(poState->GetScaleX() - 1.0f) || IsAboveEpsilon(poState->GetScaleY() - 1.0f))
            poMatrix->Scale(poState->GetScaleX(), poState->GetScaleY(), 1.0f);
    }
    // The state's colour applies to the header, items and footer alike, so the push and pop
    // enclose the three of them.
    poDisplay->PushColor();
    poDisplay->ModulateColor(poState->GetColor());
    DrawPart(m_oHeaderLink.GetArea(), m_oHeaderTimeState, m_oMetrics.oHeaderRect, oPos);
    if (const Area* poItemArea = m_oItemLink.GetArea()) {
        const Rect2D<short> oBox = BoxOf(poItemArea);
        // The distance from one item's start to the next: a height of 20 with spacing 2 puts the
        // items at 0, 22 and 44 from the top of the block.
        const int iStep = (m_bHorizontal ? oBox.GetWidth() : oBox.GetHeight()) + m_cSpacing;
        Vector2D<short> oAt(static_cast<short>(m_oMetrics.oItemsRect.left - oPos.x),
                            static_cast<short>(m_oMetrics.oItemsRect.top - oPos.y));
        for (int k = 0; k < m_oMetrics.iVisibleCount; ++k) {
            DrawItem(m_oMetrics.iFirstShown + k, oAt);
            if (m_bHorizontal)
                oAt.x = static_cast<short>(oAt.x + iStep);
            else
                oAt.y = static_cast<short>(oAt.y + iStep);
        }
    }
    DrawPart(m_oFooterLink.GetArea(), m_oFooterTimeState, m_oMetrics.oFooterRect, oPos);
    poDisplay->PopColor();
    if (poMatrix) poMatrix->Pop();
}

void ListBox::DrawItem(int iIndex, const Vector2D<short>& roPosition) {
    // Never a negative index: the first shown item is -1 while nothing is shown.
    if (iIndex < 0 || iIndex >= GetItemCount()) return;
    Item* poItem = m_oItems[iIndex];
    Area* poArea = GetItemArea(iIndex);
    if (!poArea) return;
    // Brings back this item's own look; with a shared area the previous item drawn has left its
    // time there.
    poArea->SetTime(poItem->oTimeState.m_uiTime, false, false);
    MatrixStack* poMatrix = MatrixStack::S();
    DisplayStack* poDisplay = DisplayStack::S();
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(roPosition.x, roPosition.y, 0.0f);
    }
    // The display stack is used without a null check, so callers must have made one, as Draw does
    // before it gets here.
    poDisplay->PushLabel();
    // The area holds no item text of its own: the label supplies it while the area is drawn. The
    // addresses point into the item, so the item must outlive the draw, and the pop takes the
    // label away before the next item.
    poDisplay->SetLabel(&poItem->oText, &poItem->oDrawInfo);
    poDisplay->PushMaskMode();
    poArea->Draw();
    poDisplay->PopMaskMode();
    poDisplay->PopLabel();
    if (poMatrix) poMatrix->Pop();
}

void ListBox::SetShowingSelItemPos(bool bOn) {
    m_bSlideSelection = bOn;
    // Switching the mode changes what the slider counts, from window positions to items or back,
    // so its range must follow.
    UpdateSliderRange();
}

void ListBox::SetSlider(Focusable* poSlider) {
    ReplaceSlider(m_poSlider, poSlider);
    if (m_poSlider) UpdateSliderRange();
}

void ListBox::OnSliderPositionChange(int iValue) {
    const int iCount = GetItemCount();
    const short v = static_cast<short>(std::max(iValue, 0));
    if (!m_bSlideSelection) {
        // Clamps to the last window that is still full: with 10 items and 4 visible, a value of 8
        // gives 6. The member is written directly, since SetFirstDrawnItem would set the slider's
        // value again.
        m_oMetrics.iFirstShown = std::max(std::min<int>(v, iCount - m_oMetrics.iVisibleCount), 0);
        return;
    }
    // Asks for visibility explicitly, because with a slider attached SetCurrentItem would
    // otherwise leave the window in place. An empty list is skipped, as count - 1 would be -1 and
    // clear the current item.
    if (iCount > 0) SetCurrentItem(std::min<int>(v, iCount - 1), true, true);
}

void ListBox::UpdateSliderRange() {
    Slider* poSlider = m_poSlider ? cast<Slider>(m_poSlider->GetWidget()) : nullptr;
    if (!poSlider) return;
    // With 10 items and 4 visible the slider runs from 0 to 6, or from 0 to 9 with slide
    // selection. An empty list with slide selection gives -1, which the next line raises to 0.
    const int iLast = m_bSlideSelection ? GetItemCount() - 1 : GetItemCount() - m_oMetrics.iVisibleCount;
    poSlider->SetRange(0, iLast > 0 ? iLast : 0);
}

}  // namespace sorvo
