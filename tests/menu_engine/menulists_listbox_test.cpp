// List boxes: the header, item places and footer laid out for both positions, the window scrolled
// minimally or centred, an attached slider's range and value both ways, the items drawn through
// the one template with their texts as labels, and the refused indexes and detaching on
// destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/text.h"
#include "tests/support/menu_fonts.h"

namespace menulists_listbox_test {

namespace {

using namespace sorvo;
using Box = Rect2D<short>;

// Each char is widened on its own, so this suits plain ASCII. Where char is signed, a byte above
// 127 would sign-extend: 0xE9 would become 0xFFE9. The tests pass decimal digits only.
BasicString<unsigned short> Units(const std::string& ascii) {
    BasicString<unsigned short> units;
    for (char c : ascii) units.push_back(static_cast<unsigned short>(c));
    return units;
}

// A null pointer gives an empty string, so a draw made while no label is set is still recorded, as
// "". Each unit is cut to its low byte, which brings back exactly what Units widened.
std::string Ascii(const BasicString<unsigned short>* units) {
    std::string ascii;
    if (units)
        for (size_t i = 0; i < units->size(); ++i) ascii.push_back(static_cast<char>((*units)[i]));
    return ascii;
}

// Records the display stack's label at each draw.
class LabelSpy : public Widget {
public:
    // The vector is held by reference and must outlive the spy, so a test declares it before the
    // world whose area holds the spy.
    explicit LabelSpy(std::vector<std::string>& labels) : m_labels(labels) {}
    void Draw() override { m_labels.push_back(Ascii(DisplayStack::S()->GetLabel())); }

private:
    std::vector<std::string>& m_labels;
};

// The caller owns the area returned. The box takes its edges as left, right, top, bottom, so a
// width of 100 and a height of 20 give {0, 100, 0, 20}; the expected rectangles in the layout test
// use the same order.
Area* SizedArea(short width, short height) {
    Area* area = new Area;
    area->SetStaticBox(Box(0, width, 0, height));
    return area;
}

// The engine's heap and display stack, a list box in its element at a position, with an item area and optional header and footer
// areas, and a slider element to attach.
struct ListWorld {
    // The slider is built with its element but not yet linked to the list, so a test chooses
    // whether to call Attach and whether to fill the list first. The list starts without items,
    // header or footer.
    ListWorld(short itemWidth, short itemHeight, int places, short x = 0, short y = 0) {
        item.reset(SizedArea(itemWidth, itemHeight));
        sliderElement.reset(new Focusable);
        slider = new Slider;
        sliderElement->SetWidget(slider);
        listElement.reset(new Focusable);
        list = new ListBox;
        ScaleState* state = new ScaleState;
        // This position is the origin of the laid-out rectangles. With x 50 and y 40 the header of
        // the third layout row starts at y 40, and the widest part starts at x 50.
        state->SetPosition(Vector2D<short>(x, y));
        list->SetCurrentState(state);
        listElement->SetWidget(list);
        list->GetItemLink().SetArea(nullptr, item.get());
        // The number of places is narrowed to 8 bits here, so a world must be asked for at most
        // 255 places.
        list->SetItemsMax(static_cast<unsigned char>(places));
    }
    void Header(short width, short height) {
        header.reset(SizedArea(width, height));
        list->GetHeaderLink().SetArea(nullptr, header.get());
    }
    void Footer(short width, short height) {
        footer.reset(SizedArea(width, height));
        list->GetFooterLink().SetArea(nullptr, footer.get());
    }
    // Each item's text is its own index when the list starts empty: Fill(3) adds "0", "1" and "2".
    // That lets the drawing test tell from a label alone which item was drawn.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) list->AddItem(Units(std::to_string(i)), nullptr);
    }
    void Attach() { list->SetSlider(sliderElement.get()); }
    // Both ends are inclusive: four places scrolled to the very end of ten items read "6..9".
    std::string Shown() const {
        return std::to_string(list->GetFirstVisibleItem()) + ".." + std::to_string(list->GetLastVisibleItem());
    }

    // Members are destroyed in reverse order, so standing first keeps the heap and the display
    // stack alive until the areas, elements and widgets below are gone. Keep it at the top.
    menufonts::FontWorld engine;  // the heap and the display stack
    // The links in the list point at these areas while this struct keeps owning them. Declared
    // ahead of listElement, they are still alive when the list is destroyed.
    std::unique_ptr<Area> item, header, footer;
    std::unique_ptr<Focusable> sliderElement;
    Slider* slider = nullptr;  // owned by its element
    std::unique_ptr<Focusable> listElement;  // destroyed before the slider's
    ListBox* list = nullptr;                 // owned by its element
};

// ---- layout ----

TEST(MenuListsListBox, LaysOutTheHeaderItemPlacesAndFooterForBothPositions) {
    // A headerW or footerW of 0 means that the part is not set at all. The last four boxes are the
    // expected results, each written left, right, top, bottom.
    struct Row {
        const char* name;
        HeaderFooterPosition::Type position;
        bool horizontal;
        short itemW, itemH, places, spacing, x, y, headerW, headerH, footerW, footerH;
        int items;
        Box header, itemsRect, footer, bounds;
    };
    // Five places of 20 with four gaps of 4 take 5 * 20 + 4 * 4 = 116, however many items there
    // are. A part that is not set shrinks to a point on the centre line, x 50. In the third row
    // the header is widest at 120, so the items move in by (120 - 100) / 2 = 10 and the footer by
    // 5. In the fourth, three places of 50 run from 20 to 170, and their height of 40 is centred
    // in 60.
    const Row rows[] = {
        {"five places of 100 x 20 spaced 4, empty", HeaderFooterPosition::TOP_AND_BOTTOM, false, 100, 20, 5, 4, 0, 0, 0,
         0, 0, 0, 0, {50, 50, 0, 0}, {0, 100, 0, 116}, {50, 50, 116, 116}, {0, 100, 0, 116}},
        {"the same with two items", HeaderFooterPosition::TOP_AND_BOTTOM, false, 100, 20, 5, 4, 0, 0, 0, 0, 0, 0, 2,
         {50, 50, 0, 0}, {0, 100, 0, 116}, {50, 50, 116, 116}, {0, 100, 0, 116}},
        {"top and bottom centre the narrower parts", HeaderFooterPosition::TOP_AND_BOTTOM, false, 100, 20, 5, 4, 50, 40,
         120, 30, 110, 30, 3, {50, 170, 40, 70}, {60, 160, 70, 186}, {55, 165, 186, 216}, {0, 120, 0, 176}},
        {"left and right centre the lower parts", HeaderFooterPosition::LEFT_AND_RIGHT, true, 50, 40, 3, 0, 0, 0, 20,
         60, 20, 60, 3, {0, 20, 0, 60}, {20, 170, 10, 50}, {170, 190, 0, 60}, {0, 190, 0, 60}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListWorld w(r.itemW, r.itemH, r.places, r.x, r.y);
        w.list->SetItemSpacing(static_cast<signed char>(r.spacing));
        w.list->SetHorizontal(r.horizontal);
        w.list->SetHeaderFooterPos(r.position);
        if (r.headerW) w.Header(r.headerW, r.headerH);
        if (r.footerW) w.Footer(r.footerW, r.footerH);
        w.Fill(r.items);
        Box bounds;
        // The bounding box leaves the list's position out, unlike the metrics. In the third row it
        // is {0, 120, 0, 176}, where 176 is 30 + 116 + 30, while the header rectangle starts at x
        // 50 and y 40.
        w.list->GetAreaBoundingBox(&bounds);
        const ListBox::Metrics& m = w.list->GetMetrics();
        EXPECT_EQ(m.oHeaderRect, r.header);
        EXPECT_EQ(m.oItemsRect, r.itemsRect);
        EXPECT_EQ(m.oFooterRect, r.footer);
        EXPECT_EQ(bounds, r.bounds);
    }
}

// ---- scrolling ----

TEST(MenuListsListBox, ScrollsCentredOrMinimally) {
    // The currents are applied one after another to the same list, and firsts holds the first
    // visible item expected after each of them.
    struct Row {
        const char* name;
        bool centre;
        std::vector<int> currents;
        std::vector<int> firsts;
    };
    // With ten items in four places the first visible item can be 0 to 6. Centring puts it two
    // before the current item: 7 gives 5, 9 gives 7 cut to 6, and 1 gives -1 raised to 0. Minimal
    // scrolling moves just far enough: 5 becomes the last one shown, so the first is 5 - 3 = 2,
    // and going back to 1 makes 1 the first.
    const Row rows[] = {
        {"centred: 7, 9 and 1", true, {7, 9, 1}, {5, 6, 0}},
        {"minimal: down to 5, back to 1", false, {5, 1}, {2, 1}},
        {"minimal: inside the window stays", false, {3, 0}, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListWorld w(100, 20, 4);
        w.list->AutoCenterCurrentItem(r.centre);
        w.Fill(10);
        // Filling is enough to make item 0 current; no test has to select it. A list that has
        // never had an item reports -1 instead.
        EXPECT_EQ(w.list->GetCurrentItem(), 0);
        EXPECT_EQ(w.list->GetFirstVisibleItem(), 0);
        for (size_t i = 0; i < r.currents.size(); ++i) {
            EXPECT_TRUE(w.list->SetCurrentItem(r.currents[i], false, false));
            // The window carries over from one step to the next, so in the minimal rows the result
            // depends on where the previous current item left it, not on the new index alone.
            EXPECT_EQ(w.list->GetFirstVisibleItem(), r.firsts[i]) << "current " << r.currents[i];
            EXPECT_EQ(w.list->GetVisibleItemsCount(), 4);
        }
    }
}

TEST(MenuListsListBox, ASliderScrollsTheWindowOrMovesTheCurrentItemAndFollowsIt) {
    ListWorld w(100, 20, 4);
    w.Fill(10);
    w.Attach();
    // While the slider scrolls the window, its value is the first visible item, so the range ends
    // at 10 items - 4 places = 6. The one scrollable counted is the list.
    EXPECT_EQ(w.slider->GetRangeMin(), 0);
    EXPECT_EQ(w.slider->GetRangeMax(), 6);
    EXPECT_EQ(w.slider->GetNbScrollable(), 1);
    // Values outside the range are passed on purpose. The list holds its window inside the items:
    // 9 shows 6..9 and -3 shows 0..3.
    w.slider->SetValue(9);
    EXPECT_EQ(w.Shown(), "6..9");
    w.slider->SetValue(-3);
    EXPECT_EQ(w.Shown(), "0..3");
    EXPECT_EQ(w.list->GetCurrentItem(), 0) << "scrolling leaves the current item";

    // From here the slider's value stands for the current item instead of the first visible one,
    // so the range grows from 0..6 to 0..9, one value for each item.
    w.list->SetShowingSelItemPos(true);
    EXPECT_EQ(w.slider->GetRangeMax(), 9);
    w.list->SetCurrentItem(8, false, false);
    EXPECT_EQ(w.slider->GetValue(), 8);
    w.slider->SetValue(2);
    EXPECT_EQ(w.list->GetCurrentItem(), 2);
    // Only the rule that the current item stays visible is checked here, not the exact window, so
    // a change to how far the list scrolls does not break this test.
    EXPECT_LE(w.list->GetFirstVisibleItem(), 2);
    EXPECT_GE(w.list->GetLastVisibleItem(), 2);
}

TEST(MenuListsListBox, RemovingAllItemsWithResetClearsTheSelectionAndTheRange) {
    ListWorld w(100, 20, 4);
    w.Fill(10);
    w.Attach();
    // Selecting item 7 first moves both the selection and the window away from their starting
    // places, so the checks below see a real clearing.
    w.list->SetCurrentItem(7, false, true);
    w.list->RemoveAllItems(true);
    EXPECT_EQ(w.list->GetCurrentItem(), -1);
    EXPECT_EQ(w.list->GetVisibleItemsCount(), 0);
    EXPECT_EQ(w.list->GetItemCount(), 0);
    // With no items there is nothing to scroll, so the range falls from 0..6 to 0..0 without the
    // slider being detached.
    EXPECT_EQ(w.slider->GetRangeMin(), 0);
    EXPECT_EQ(w.slider->GetRangeMax(), 0);
}

TEST(MenuListsListBox, AClonedListKeepsItsSettingsAndNoItems) {
    ListWorld w(100, 20, 4);
    w.list->SetItemSpacing(-3);
    w.list->SetWrapAround(true);
    w.list->SetShowingSelItemPos(true);
    w.list->SetHorizontal(true);
    w.list->AutoCenterCurrentItem(true);
    w.list->SetHeaderFooterPos(HeaderFooterPosition::LEFT_AND_RIGHT);
    w.list->SetSliderLinkTag(Id::Hash("SL"));
    // The source gets items, an item area and a current item, so the zero count, the -1 and the
    // null area below show that these are left out of the copy and were not just missing from the
    // source.
    w.Fill(3);
    // The copy is declared after the world, so it is destroyed first, while the engine's heap
    // still exists.
    ListBox copy;
    copy.CopyFrom(w.list);
    EXPECT_EQ(copy.GetItemSpacing(), -3);
    EXPECT_TRUE(copy.IsWrapAround());
    EXPECT_TRUE(copy.IsShowingSelItemPos());
    EXPECT_TRUE(copy.IsHorizontal());
    EXPECT_TRUE(copy.IsAutoCenterCurrentItem());
    EXPECT_EQ(copy.GetItemsMax(), 4);
    EXPECT_EQ(copy.GetHeaderFooterPos(), HeaderFooterPosition::LEFT_AND_RIGHT);
    // The tag that names the slider is copied as a setting, whereas the area behind the item link
    // is not.
    EXPECT_EQ(copy.GetSliderLinkTag(), Id::Hash("SL"));
    EXPECT_EQ(copy.GetItemCount(), 0);
    EXPECT_EQ(copy.GetCurrentItem(), -1);
    EXPECT_EQ(copy.GetItemLink().GetArea(), nullptr);
}

// ---- drawing ----

TEST(MenuListsListBox, DrawsTheShownItemsThroughTheTemplateWithTheirTexts) {
    std::vector<std::string> labels;
    ListWorld w(100, 20, 3);
    Element* element = new Element;
    LabelSpy* spy = new LabelSpy(labels);
    spy->SetCurrentState(new ScaleState);
    element->SetWidget(spy);
    Keyframe* keyframe = new Keyframe(new ScaleState);
    keyframe->SetFrameIdx(0);
    element->InsertKeyframe(keyframe);
    // The element joins the item area, which is the template: one spy serves every shown item, and
    // the label on the display stack is what differs between its draws.
    w.item->AppendElement(element);
    w.Fill(6);
    // Item 4 lies below the first window 0..2, so the list scrolls to 4 - 2 = 2 and draws items 2,
    // 3 and 4 in that order.
    w.list->SetCurrentItem(4, false, false);
    w.list->Draw();
    EXPECT_EQ(labels, (std::vector<std::string>{"2", "3", "4"}));
    // The old labels must go first, because the spy only appends. After that an empty list must
    // not draw its template even once.
    labels.clear();
    w.list->RemoveAllItems(true);
    w.list->Draw();
    EXPECT_EQ(labels, std::vector<std::string>{});
}

// ---- refused indexes and detaching ----

TEST(MenuListsListBox, AnIndexOutsideTheItemsIsRefused) {
    struct Row {
        const char* name;
        int index;
    };
    // For five items the accepted indexes are 0 to 4, and -1 means no current item. So 5 and -2
    // are the nearest refused values on either side, with one far value beyond each.
    const Row rows[] = {{"the count", 5}, {"past it", 1000}, {"below -1", -2}, {"far below", -100000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListWorld w(100, 20, 3);
        w.Fill(5);
        // Item 2 is the last one in the window 0..2, so selecting it scrolls nothing, and an
        // unchanged "0..2" later shows that the refused call did not scroll either.
        w.list->SetCurrentItem(2, false, false);
        EXPECT_FALSE(w.list->SetCurrentItem(r.index, false, true));
        EXPECT_EQ(w.list->GetCurrentItem(), 2);
        EXPECT_EQ(w.Shown(), "0..2");
    }
    {
        ListWorld w(100, 20, 3);
        w.Fill(5);
        const DetailedProperty current(genericproperty::CURRENT_ITEM_INDEX);
        // The refused values come first, so they are compared with the 0 that filling left as
        // current. The valid 4 follows and shows that the property does write through.
        for (int index : {7, -2, 4}) {
            w.list->GetPropertySet()->SetProperty(current, *MakeValue(index), StateOverride::NO_INTERPOLATION, w.list);
            EXPECT_EQ(w.list->GetCurrentItem(), index == 4 ? 4 : 0) << "written " << index;
        }
        EXPECT_EQ(w.list->GetPropertySet()->GetProperty(current, w.list)->GetData<int>(), 4);
    }
    ListWorld empty(100, 20, 3);
    EXPECT_FALSE(empty.list->SetCurrentItem(0, false, false));
    EXPECT_EQ(empty.list->GetCurrentItem(), -1);
    EXPECT_FALSE(empty.list->SetCurrentItem(-1, false, false)) << "-1 clears and answers false";
}

// ---- properties ----

TEST(MenuListsListBox, ThePropertiesReadBackWhatTheyWroteKeepingTheLow8Bits) {
    // The kind selects the C++ type that is wrapped for the write and asked for on the read. An
    // enum property takes its own enum type here, not a plain int.
    enum Kind { INT, BOOL, POSITION, ORIENTATION };
    struct Row {
        const char* name;
        genericproperty::Type id;
        Kind kind;
        int written, read;
        int (*stored)(const ListBox&);  // the setting as the list box holds it
        int expected;
    };
    // The place count keeps the low 8 bits: 0x103 is 259 and leaves 3, 300 leaves 300 - 256 = 44.
    // Spacing reads the same bits as signed: 0x1FC leaves 0xFC, which is 252 - 256 = -4, and 130
    // becomes -126. Orientation 0 is horizontal, so IsHorizontal gives 1 there. For ten items in
    // five places the slider's range ends at 5, and sliding the selection widens it to 9.
    const Row rows[] = {
        {"places, low 8 bits, laid out again", genericproperty::MAX_ITEMS_COUNT, INT, 0x103, 3,
         [](const ListBox& l) { return l.GetVisibleItemsCount(); }, 3},
        {"places past 255", genericproperty::MAX_ITEMS_COUNT, INT, 300, 44,
         [](const ListBox& l) { return int(l.GetItemsMax()); }, 44},
        {"spacing", genericproperty::SPACING, INT, 7, 7, [](const ListBox& l) { return int(l.GetItemSpacing()); }, 7},
        {"spacing, low 8 bits signed", genericproperty::SPACING, INT, 0x1FC, -4,
         [](const ListBox& l) { return int(l.GetItemSpacing()); }, -4},
        {"spacing 130 wraps negative", genericproperty::SPACING, INT, 130, -126,
         [](const ListBox& l) { return int(l.GetItemSpacing()); }, -126},
        {"left and right", genericproperty::HEADER_FOOTER_POSITION, POSITION, 1, 1,
         [](const ListBox& l) { return int(l.GetHeaderFooterPos()); }, 1},
        {"0 is horizontal", genericproperty::ORIENTATION, ORIENTATION, 0, 0,
         [](const ListBox& l) { return int(l.IsHorizontal()); }, 1},
        {"1 is vertical", genericproperty::ORIENTATION, ORIENTATION, 1, 1,
         [](const ListBox& l) { return int(l.IsHorizontal()); }, 0},
        {"wrap", genericproperty::WRAP_SELECTION, BOOL, 1, 1, [](const ListBox& l) { return int(l.IsWrapAround()); },
         1},
        {"slide selection widens the slider's range", genericproperty::SLIDE_SELECTION, BOOL, 1, 1,
         [](const ListBox& l) { return cast<Slider>(l.GetSlider()->GetWidget())->GetRangeMax(); }, 9},
        {"auto-centre", genericproperty::AUTO_CENTER_SELECTION, BOOL, 1, 1,
         [](const ListBox& l) { return int(l.IsAutoCenterCurrentItem()); }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListWorld w(100, 20, 5);
        w.Fill(10);
        w.Attach();
        w.list->SetHorizontal(r.written != 0);  // the orientation rows start from the other one
        RefPtr<AnonymousType> value;
        switch (r.kind) {
            case INT: value = MakeValue(r.written); break;
            case BOOL: value = MakeValue(r.written != 0); break;
            case POSITION: value = MakeValue(static_cast<HeaderFooterPosition::Type>(r.written)); break;
            case ORIENTATION: value = MakeValue(static_cast<Orientation::Type>(r.written)); break;
        }
        const PropertySet* set = w.list->GetPropertySet();
        const DetailedProperty property(r.id);
        set->SetProperty(property, *value, StateOverride::NO_INTERPOLATION, w.list);
        const RefPtr<AnonymousType> got = set->GetProperty(property, w.list);
        // An invalid pointer must not reach GetData below. ASSERT returns from the whole test, so
        // the rows after a failing one are not run.
        ASSERT_TRUE(got.IsValid());
        int read = 0;
        switch (r.kind) {
            case INT: read = got->GetData<int>(); break;
            case BOOL: read = got->GetData<bool>(); break;
            case POSITION: read = got->GetData<HeaderFooterPosition::Type>(); break;
            case ORIENTATION: read = got->GetData<Orientation::Type>(); break;
        }
        EXPECT_EQ(read, r.read);
        // The list is also asked directly, so a getter and setter that agree with each other but
        // miss the real setting would still fail.
        EXPECT_EQ(r.stored(*w.list), r.expected);
    }
}

TEST(MenuListsListBox, TheObjectPropertiesReachTheItemHeaderAndFooterLinks) {
    ListWorld w(100, 20, 3);
    TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
    // The items and header links start with an area and the footer link without one, so the first
    // read in the loop covers both a set and an empty link.
    w.Header(40, 10);
    // This area goes out of scope before the world does. By then the second object write of each
    // row has emptied the link that pointed at it.
    std::unique_ptr<Area> other(SizedArea(10, 10));
    struct Row {
        const char* name;
        genericproperty::Type object, timing;
        // Being a reference, this shows the list's live link, so the changes made through the
        // properties can be read from the row itself.
        AreaLink& link;
    };
    const Row rows[] = {
        {"items", genericproperty::ITEMS_OBJECT, genericproperty::ITEMS_OBJECT_TIMING, w.list->GetItemLink()},
        {"header", genericproperty::HEADER_OBJECT, genericproperty::HEADER_OBJECT_TIMING, w.list->GetHeaderLink()},
        {"footer", genericproperty::FOOTER_OBJECT, genericproperty::FOOTER_OBJECT_TIMING, w.list->GetFooterLink()},
    };
    const PropertySet* set = w.list->GetPropertySet();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DetailedProperty object(r.object), timing(r.timing);
        EXPECT_EQ(set->GetProperty(object, w.list)->GetData<EngineObject*>(), r.link.GetArea());
        set->SetProperty(object, *MakeValue(static_cast<EngineObject*>(other.get())), StateOverride::NO_INTERPOLATION,
                         w.list);
        EXPECT_EQ(r.link.GetArea(), other.get());
        EXPECT_EQ(set->GetProperty(object, w.list)->GetData<EngineObject*>(), other.get());
        // An element is an EngineObject but not an Area. The write does not leave the earlier area
        // in place; it empties the link.
        set->SetProperty(object, *MakeValue(static_cast<EngineObject*>(w.sliderElement.get())),
                         StateOverride::NO_INTERPOLATION, w.list);
        EXPECT_EQ(r.link.GetArea(), nullptr) << "no area: the link is emptied";
        const auto* tick = static_cast<const TimingStrategy::ObjectTypeInfo*>(TickTimingStrategy::Type);
        // Timing is written as a type, and the link then holds a strategy of that type. The link
        // has no area at this point, so the timing does not depend on one.
        set->SetProperty(timing, *MakeValue(tick), StateOverride::NO_INTERPOLATION, w.list);
        EXPECT_EQ(r.link.GetTimingStrategy()->GetType(), TickTimingStrategy::Type);
        EXPECT_EQ(set->GetProperty(timing, w.list)->GetData<const TimingStrategy::ObjectTypeInfo*>(), tick);
    }
    TimingStrategyManager::DeleteSingleton();
}

TEST(MenuListsListBox, DestroyingEitherSideDetachesIt) {
    {
        ListWorld w(100, 20, 3);
        w.Attach();
        // Destroying the element destroys the list it owns. The slider must have dropped its
        // pointer to it by then, or the SetValue below would call into freed memory.
        w.listElement.reset();
        EXPECT_EQ(w.slider->GetNbScrollable(), 0);
        w.slider->SetValue(3);  // tells nobody
    }
    {
        ListWorld w(100, 20, 3);
        w.Fill(5);
        w.Attach();
        w.sliderElement.reset();
        EXPECT_EQ(w.list->GetSlider(), nullptr);
        // Item 4 in three places needs the window to start at 4 - 2 = 2. The list finds this by
        // itself after its slider is gone.
        w.list->SetCurrentItem(4, false, false);
        EXPECT_EQ(w.Shown(), "2..4") << "without a slider the list scrolls itself";
    }
    // A text attaches to a slider in the same way as a list, so it is counted as a scrollable and
    // both orders of destruction are tried on it too.
    for (bool textFirst : {true, false}) {
        SCOPED_TRACE(textFirst ? "the text destroyed" : "the slider destroyed");
        ListWorld w(100, 20, 3);
        std::unique_ptr<Focusable> textElement(new Focusable);
        Text* text = new Text;
        textElement->SetWidget(text);
        text->SetSlider(w.sliderElement.get());
        EXPECT_EQ(w.slider->GetNbScrollable(), 1);
        if (textFirst) {
            textElement.reset();
            EXPECT_EQ(w.slider->GetNbScrollable(), 0);
            w.slider->SetValue(5);
        } else {
            w.sliderElement.reset();
            EXPECT_EQ(text->GetSlider(), nullptr);
        }
    }
}

}  // namespace

}  // namespace menulists_listbox_test
