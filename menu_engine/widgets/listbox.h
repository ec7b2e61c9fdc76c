// List boxes: a column (or row) of items, each drawn as a copy of the item area with the item's
// text as its label, between an optional header and footer area; a slider may scroll it.
// Targets of a press or a pointer: an item index, -2 the header, -3 the footer, -1 none.
// Items come from a pool of their own, disabled (so from the heap) until enabled.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/widgets/pointertargets.h"
#include "menu_engine/widgets/textdrawinfo.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class ListBox : public IScrollable {
    SORVO_OBJECT(ListBox, IScrollable)
    SORVO_POOLED(ListBox)
    SORVO_PROPERTIES(ListBox)
    SORVO_ACCEPTS
public:
    struct Item {
        SORVO_POOLED(Item)
        BasicString<unsigned short> oText;
        TextDrawInfo oDrawInfo;
        void* pvUserData = nullptr;  // the caller's; never read
        AreaTimeState oTimeState;
        AreaLink* poOwnLink = nullptr;  // owned: the item's copy of the item link
        unsigned int uiStopTime = 0;
    };
    struct Metrics {
        Rect2D<short> oHeaderRect, oItemsRect, oFooterRect;
        int iVisibleCount = 0;
        int iFirstShown = -1;
    };
    enum : int { TARGET_NONE = -1, TARGET_HEADER = -2, TARGET_FOOTER = -3 };
    // The key actions asked of the key mapper.
    enum ActionCode : int { PREVIOUS = 0, NEXT = 1, LEFT = 2, RIGHT = 3, FIRST = 4, LAST = 5, ACTIVATE = 6, ESCAPE = 7 };
    // Raised on the list's element: the current item changed, a pointer's target changed.
    enum : unsigned int { EVENT_SELECTION_CHANGED = 15, EVENT_OVER_CHANGED = 16 };

    // The item, header and footer links get the list box as their parent.
    ListBox();
    // The three construction flags, kept as given.
    ListBox(bool bFlag0, bool bFlag1, bool bFlag2);
    ListBox(const ListBox&) = delete;
    ListBox& operator=(const ListBox&) = delete;
    // Removes the items (and their own links) and detaches from the slider.
    ~ListBox() override;
    bool GetConstructionFlag(int i) const { return i >= 0 && i < 3 && m_abFlags[i]; }
    // The widget's copy, then spacing, wrap-around, slide selection, items shown, horizontal,
    // auto-centre, header/footer position and the slider link tag; not the items, links, slider,
    // metrics or indexes.
    void CopyFrom(const EngineObject* poOther) override;

    int GetAreaLinkNb() const override { return 3; }
    AreaLink* GetAreaLink(int i) const override;
    AreaLink& GetItemLink() { return m_oItemLink; }
    const AreaLink& GetItemLink() const { return m_oItemLink; }
    AreaLink& GetHeaderLink() { return m_oHeaderLink; }
    const AreaLink& GetHeaderLink() const { return m_oHeaderLink; }
    AreaLink& GetFooterLink() { return m_oFooterLink; }
    const AreaLink& GetFooterLink() const { return m_oFooterLink; }

    void Draw() override;
    // Header, items and footer rectangles joined, relative to the widget's position.
    Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const override;
    // Header, items and footer through their links' strategies from their saved time states: each
    // item's copy through its own link, first stopped when this step reaches its stop time; else
    // every item's state in turn through the shared item area. Always true.
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;
    void InitState(Focusable* poElement) override;
    bool OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseMove(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    // Centred on the current item's place, a quarter of its height above its bottom edge.
    Vector2D<short> SuggestMousePosition() const override;
    // With at least one item.
    bool IsSelectable(InputType eController, const Focusable* poElement) const override;

    // Each false when the move is not made (empty list, or an end without wrap-around).
    bool MoveToNextItem();
    bool MoveToPreviousItem();
    bool MoveToFirstItem();
    bool MoveToLastItem();
    bool CurrentIsFirstItem() const { return m_iCurrentItem == 0; }
    bool CurrentIsLastItem() const { return m_iCurrentItem == GetItemCount() - 1; }
    // The target under a point of the element's parent space.
    int FindTargetAtPosition(const Vector2D<short>& roPoint) const;
    int FindItemAtPosition(const Vector2D<short>& roPoint) const;
    int GetDownTarget() const { return m_oTargets.GetDown(); }
    int GetPointerTarget(InputType eController) const { return m_oTargets.GetOver(eController); }
    void OnChangeState(Focusable* poElement) override;

    // Appends an item; its index.
    int AddItem(const BasicString<unsigned short>& roText, void* pvUserData);
    // The text of the string server's resource (copied); -1 and nothing added when not found.
    int AddItem(const StringResourceExternalId& roReference, void* pvUserData);
    // Destroys every item (and the copy each item was given); with bReset the current item and the
    // first shown go back to none.
    void RemoveAllItems(bool bReset);
    int GetItemCount() const { return static_cast<int>(m_oItems.size()); }
    bool IsEmpty() const { return m_oItems.empty(); }
    const Item* GetItem(int i) const { return i >= 0 && i < GetItemCount() ? m_oItems[i] : nullptr; }
    // -1 clears the current item (false); an index outside 0..count-1 is refused (false).
    bool SetCurrentItem(int iIndex, bool bForceStateUpdate, bool bMakeVisible);
    // The item's own copy of the item area, else the shared item area.
    Area* GetItemArea(int iIndex) const;
    // Lays the header, the item places and the footer out around the state's position.
    void UpdateMetrics() const;
    int GetCurrentItem() const { return m_iCurrentItem; }
    int GetFirstVisibleItem() const { return m_oMetrics.iFirstShown; }
    int GetVisibleItemsCount() const { return m_oMetrics.iVisibleCount; }
    int GetLastVisibleItem() const { return m_oMetrics.iFirstShown + m_oMetrics.iVisibleCount - 1; }
    const Metrics& GetMetrics() const { return m_oMetrics; }

    unsigned char GetItemsMax() const { return m_ucItemsMax; }
    void SetItemsMax(unsigned char ucCount) {
        m_ucItemsMax = ucCount;
        UpdateMetrics();
    }
    signed char GetItemSpacing() const { return m_cSpacing; }
    void SetItemSpacing(signed char cSpacing) { m_cSpacing = cSpacing; }
    HeaderFooterPosition::Type GetHeaderFooterPos() const { return m_eHeaderFooterPosition; }
    void SetHeaderFooterPos(HeaderFooterPosition::Type ePosition) { m_eHeaderFooterPosition = ePosition; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool bOn) { m_bHorizontal = bOn; }
    bool IsWrapAround() const { return m_bWrapAround; }
    void SetWrapAround(bool bOn) { m_bWrapAround = bOn; }
    bool IsAutoCenterCurrentItem() const { return m_bAutoCentre; }
    void AutoCenterCurrentItem(bool bOn) { m_bAutoCentre = bOn; }
    // Slide selection: the slider follows the current item instead of the first shown.
    bool IsShowingSelItemPos() const { return m_bSlideSelection; }
    void SetShowingSelItemPos(bool bOn);

    Id GetSliderLinkTag() const override { return m_oSliderTag; }
    void SetSliderLinkTag(Id oTag) override { m_oSliderTag = oTag; }
    Focusable* GetSlider() const override { return m_poSlider; }
    // Attaches, then sets the slider's range.
    void SetSlider(Focusable* poSlider) override;
    // Scrolls the window (or, with slide selection, moves the current item) to the value.
    void OnSliderPositionChange(int iValue) override;
    // 0 to the last item with slide selection, else 0 to items - places (never below 0).
    void UpdateSliderRange() override;

    static constexpr const char* kszItemPoolTag = "sorvo::ListBox::Item, recurrent Pool Allocator";

    // CURRENT_ITEM_INDEX writes SetCurrentItem(value, false, false): an index outside -1..N-1 is
    // refused.
    RefPtr<AnonymousType> InternalGetCurrentItemIndex(const AnonymousType& parameter) const;
    void InternalSetCurrentItemIndex(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetItemsCount(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetFirstVisibleItem(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetVisibleItems(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetSliderObject(const AnonymousType& parameter) const;
    void InternalSetSliderObject(const AnonymousType& value, const AnonymousType& parameter);
    // MAX_ITEMS_COUNT and SPACING keep the low 8 bits of the written value (the spacing signed);
    // ORIENTATION is 0 when horizontal, else 1. The ITEMS, HEADER and FOOTER objects and timing
    // strategies are the links' (a value that is no area empties the link).
    RefPtr<AnonymousType> InternalGetItemsMax(const AnonymousType& parameter) const;
    void InternalSetItemsMax(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSpacing(const AnonymousType& parameter) const;
    void InternalSetSpacing(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetHeaderFooterPos(const AnonymousType& parameter) const;
    void InternalSetHeaderFooterPos(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOrientation(const AnonymousType& parameter) const;
    void InternalSetOrientation(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetWrapSelection(const AnonymousType& parameter) const;
    void InternalSetWrapSelection(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSlideSelection(const AnonymousType& parameter) const;
    void InternalSetSlideSelection(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAutoCenterSelection(const AnonymousType& parameter) const;
    void InternalSetAutoCenterSelection(const AnonymousType& value, const AnonymousType& parameter);

protected:
    // With an item link that asks for copies: gives the item its own link and, on demand, its
    // own copy of the item area, keyed by that copy.
    void MakeItemCopy(Item* poItem);
    void UpdatePostInsertItem(int iIndex);
    void MakeCurrentItemVisible() const;
    void SetFirstDrawnItem(int iFirst) const;
    void UpdateItemState(int iIndex, bool bExecuteActions);
    void UpdateHeaderState(bool bExecuteActions);
    void UpdateFooterState(bool bExecuteActions);
    void UpdateState(int iTarget);
    void DrawItem(int iIndex, const Vector2D<short>& roPosition);
    bool IsMouseOverItem(int iTarget) const;
    void SetMouseOverItem(Focusable* poElement, InputType eController, int iTarget);
    void SetDownItem(Focusable* poElement, InputType eController, int iTarget, CaptureDevice eDevice);
    // The point taken into the metrics' space.
    Vector2D<short> ToMetricsSpace(const Vector2D<short>& roPoint) const;
    static bool IsMatchingKey(ActionCode eCode, const KeyInput& roKey);
    Vector2D<short> GetPosition() const;

private:
    unsigned char m_ucItemsMax = 0;
    bool m_bWrapAround = false;
    bool m_bSlideSelection = false;
    signed char m_cSpacing = 0;
    AreaTimeState m_oHeaderTimeState;
    AreaTimeState m_oFooterTimeState;
    mutable AreaLink m_oItemLink;
    mutable AreaLink m_oHeaderLink;
    mutable AreaLink m_oFooterLink;
    Id m_oSliderTag;
    Focusable* m_poSlider = nullptr;  // not owned
    PointerVector<Item*> m_oItems;    // owned
    mutable Metrics m_oMetrics;
    int m_iCurrentItem = -1;
    PointerTargets<int, TARGET_NONE> m_oTargets;
    HeaderFooterPosition::Type m_eHeaderFooterPosition = HeaderFooterPosition::TOP_AND_BOTTOM;
    bool m_bAutoCentre = false;
    bool m_bSelected = false;
    bool m_bFirstDraw = true;
    bool m_bHorizontal = false;
    bool m_bEnabled = true;
    bool m_abFlags[3] = {};
};

}  // namespace sorvo
