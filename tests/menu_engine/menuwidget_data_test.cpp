// The data side of the widget kinds: what a factory-made widget holds before a package fills it,
// what CopyFrom carries over (and what it leaves), controller-direction keys and maps, and the
// setters with rules of their own (labels against text references, offsets, limits, ranges).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;

// Widens one char to one 16-bit unit and decodes nothing, so the literals here must stay plain
// ASCII: where char is signed, a byte such as 0xE9 would become 0xFFE9. The loop stops at the
// terminating zero, so an empty literal gives an empty string.
BasicString<unsigned short> U(const char* text) {
    BasicString<unsigned short> out;
    for (const char* c = text; *c; ++c) out.push_back(static_cast<unsigned short>(*c));
    return out;
}

// Owns the widgets a test makes and brackets their lifetime with the memory pools and the timing
// strategy singleton. The members are built before the constructor body runs and destroyed after
// the destructor body ends, which is why the teardown order has to be written out by hand.
class MenuWidgetData : public ::testing::Test {
protected:
    // Both must stand before the first Make, since the factory hands out widgets that already hold
    // a timing strategy, as the autonomous instance in the defaults test shows.
    MenuWidgetData() {
        MemoryPoolManager::Initialize();
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
    }
    ~MenuWidgetData() override {
        // The widgets have to go while the singleton and the pools still exist. Left to member
        // destruction, they would be deleted only after this body, with the pools already
        // uninitialized.
        made.clear();
        TimingStrategyManager::DeleteSingleton();
        MemoryPoolManager::UnInitialize();
    }
    // Builds a T through the factory, by type tag and not by constructor, so a test sees what a
    // loaded package would start from. The returned pointer is borrowed: made owns the widget
    // until the fixture ends. It stays valid when the vector grows, because growth moves the
    // owning pointers and not the widgets.
    template <class T>
    T* Make() {
        made.emplace_back(Factory::S()->MakeWidget(T::Type));
        return cast<T>(made.back().get());
    }

    struct WidgetDeleter {
        void operator()(Widget* w) const { delete w; }
    };
    // Declared ahead of made, so it is built first and destroyed last of the two.
    menufonts::FontWorld world;
    std::vector<std::unique_ptr<Widget, WidgetDeleter>> made;
};

TEST_F(MenuWidgetData, AFactoryMadeWidgetHoldsItsKindsDefaults) {
    const Image* image = Make<Image>();
    EXPECT_EQ(image->GetBlendingMode(), BLENDING_NORMAL);
    EXPECT_EQ(image->GetAddressingModeU(), ADDRESSING_CLAMP);
    EXPECT_EQ(image->GetAddressingModeV(), ADDRESSING_CLAMP);
    EXPECT_FALSE(image->IsAlphaBlendFirst());
    EXPECT_EQ(image->GetMaterial(), nullptr);

    const RectShape* shape = Make<RectShape>();
    EXPECT_TRUE(shape->IsFilled());
    EXPECT_FALSE(shape->IsOutlined());

    const Slider* slider = Make<Slider>();
    EXPECT_EQ(slider->GetRangeMin(), 0);
    EXPECT_EQ(slider->GetRangeMax(), 10);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(slider->IsActive());
    EXPECT_EQ(slider->GetOrientation(), Orientation::HORIZONTAL);
    EXPECT_EQ(slider->GetOrder(), Order::ASCENDING);
    // The four area links are children of the slider from the start. Index 4 is one past the last,
    // and the getter answers null for it instead of reading beyond the links.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slider->GetAreaLink(i)->GetParent(), slider);
    EXPECT_EQ(slider->GetAreaLink(4), nullptr);

    const ListBox* list = Make<ListBox>();
    EXPECT_EQ(list->GetItemsMax(), 0);
    // An empty list has no current or visible item, which is -1 here because 0 would already name
    // the first item.
    EXPECT_EQ(list->GetCurrentItem(), -1);
    EXPECT_EQ(list->GetFirstVisibleItem(), -1);
    EXPECT_EQ(list->GetHeaderFooterPos(), HeaderFooterPosition::TOP_AND_BOTTOM);
    EXPECT_FALSE(list->IsWrapAround() || list->IsShowingSelItemPos() || list->IsHorizontal());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetAreaLink(i)->GetParent(), list);

    const EditBox* box = Make<EditBox>();
    EXPECT_EQ(box->GetTextLimit(), 0);
    EXPECT_FALSE(box->IsPasswordEntryEnabled());
    // Addresses are compared, not contents: without a password character the displayed text is the
    // very same object as the text, and the extract points at it too. An equal copy would fail
    // here.
    EXPECT_EQ(&box->GetDisplayedText(), &box->GetText());
    EXPECT_EQ(box->GetExtract().GetDisplayableText(), &box->GetText());
    EXPECT_EQ(box->GetAreaLinkNb(), 2);

    const Text* text = Make<Text>();
    EXPECT_EQ(text->GetAlignmentX(), text::AlignmentX::LEFT);
    EXPECT_EQ(text->GetAlignmentY(), text::AlignmentY::TOP);
    EXPECT_EQ(text->GetFlagBits(), 0);
    EXPECT_TRUE(text->GetStringStr().empty());
    EXPECT_FALSE(text->IsBold() || text->IsItalic() || text->IsUnderlined());

    const AutonomousAreaInstance* autonomous = Make<AutonomousAreaInstance>();
    EXPECT_EQ(autonomous->GetLink().GetParent(), autonomous);
    EXPECT_EQ(autonomous->GetLink().GetTimingStrategy()->GetType(), TickTimingStrategy::Type);
    EXPECT_TRUE(autonomous->IsPlaying());
    EXPECT_EQ(autonomous->GetTimeState().m_iLastExecutedFrame, -1);

    const PageInstance* page = Make<PageInstance>();
    EXPECT_TRUE(page->GetLink().IsUsingDuplicatedArea());
    EXPECT_TRUE(page->GetLink().GetForceFocusableDuplication());

    Window* window = Make<Window>();
    // Walks the section types as consecutive integers from FILL to BOTTOM_EDGE and checks that the
    // section stored under a type reports that same type. Reordering the enum or the window's
    // storage on its own would break the match. NONE lies outside the stored sections and gives
    // null.
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i)
        EXPECT_EQ(window->GetWindowSection(static_cast<WindowSection::SectionType>(i))->GetSectionType(), i);
    EXPECT_EQ(window->GetWindowSection(WindowSection::NONE), nullptr);
    EXPECT_TRUE(window->GetWindowSection(WindowSection::TOP_RIGHT_CORNER)->IsCorner());
    EXPECT_TRUE(window->GetWindowSection(WindowSection::LEFT_EDGE)->IsEdge());
}

// For each kind, one widget is filled with values and a fresh one copies it. The values are chosen
// away from the factory defaults, for instance filled is set to false where a new shape has true,
// so that a field CopyFrom skipped would show up as a default.
TEST_F(MenuWidgetData, CopyFromCarriesEveryDataFieldOfItsKind) {
    Material stone;
    FontFamily body;
    Focusable sliderElement;

    Image* image = Make<Image>();
    image->SetMaterial(&stone);
    image->SetBlendingMode(BLENDING_GHOST);
    image->SetAlphaBlendFirst(true);
    image->SetAddressingMode(ADDRESSING_WRAP, ADDRESSING_MIRROR);
    Image* imageCopy = Make<Image>();
    imageCopy->CopyFrom(image);
    EXPECT_EQ(imageCopy->GetMaterial(), &stone);
    EXPECT_EQ(imageCopy->GetBlendingMode(), BLENDING_GHOST);
    EXPECT_TRUE(imageCopy->IsAlphaBlendFirst());
    EXPECT_EQ(imageCopy->GetAddressingModeU(), ADDRESSING_WRAP);
    EXPECT_EQ(imageCopy->GetAddressingModeV(), ADDRESSING_MIRROR);

    RectShape* shape = Make<RectShape>();
    shape->SetOutlined(true);
    shape->SetFilled(false);
    shape->SetBlendingMode(BLENDING_INVERT);
    RectShape* shapeCopy = Make<RectShape>();
    shapeCopy->CopyFrom(shape);
    EXPECT_TRUE(shapeCopy->IsOutlined());
    EXPECT_FALSE(shapeCopy->IsFilled());
    EXPECT_EQ(shapeCopy->GetBlendingMode(), BLENDING_INVERT);

    Text* text = Make<Text>();
    text->SetString(U("hello"));
    // The text now has both a literal and a string resource. The copy must receive the two side by
    // side, so the checks below read the own string and the resource id separately.
    text->SetStringResourceExternalId(StringResourceExternalId(Id(1), Id(2)), false);
    text->SetAlignmentX(text::AlignmentX::JUSTIFY);
    text->SetAlignmentY(text::AlignmentY::BOTTOM);
    text->SetWrapping(true);
    text->SetClipping(true);
    text->SetShowingEllipsis(true);
    text->SetAutoSized(true);
    text->SetSliderLinkTag(Id(77));
    text->SetFontFamily(&body);
    text->SetBold(true);
    text->SetItalic(true);
    text->SetUnderlined(true);
    text->SetBlendingMode(BLENDING_DARKEN);
    text->SetAlphaBlendFirst(true);
    Text* textCopy = Make<Text>();
    // Gives the target draw info of its own before the copy. That info was made for the target's
    // former text, so after CopyFrom it must read dirty and be worked out again.
    textCopy->GetDrawInfo().SetValue(0, 5);
    textCopy->CopyFrom(text);
    EXPECT_EQ(textCopy->GetOwnString(), U("hello"));
    EXPECT_EQ(textCopy->GetStringResourceExternalId(), StringResourceExternalId(Id(1), Id(2)));
    EXPECT_EQ(textCopy->GetAlignmentX(), text::AlignmentX::JUSTIFY);
    EXPECT_EQ(textCopy->GetAlignmentY(), text::AlignmentY::BOTTOM);
    // A fresh text reads 0 here, so 0xF0 comes from the setters above. Comparing the whole value
    // also catches a stray bit that asking for single flags would let through.
    EXPECT_EQ(textCopy->GetFlagBits(), 0xF0);
    EXPECT_EQ(textCopy->GetSliderLinkTag(), Id(77));
    EXPECT_EQ(textCopy->GetFontFamily(), &body);
    EXPECT_TRUE(textCopy->IsBold() && textCopy->IsItalic() && textCopy->IsUnderlined());
    EXPECT_EQ(textCopy->GetBlendingMode(), BLENDING_DARKEN);
    EXPECT_TRUE(textCopy->IsAlphaBlendFirst());
    EXPECT_TRUE(textCopy->GetDrawInfo().IsDirty());

    ListBox* list = Make<ListBox>();
    list->SetItemSpacing(-3);
    list->SetWrapAround(true);
    list->SetShowingSelItemPos(true);
    list->SetItemsMax(4);
    list->SetHorizontal(true);
    list->AutoCenterCurrentItem(true);
    list->SetHeaderFooterPos(HeaderFooterPosition::LEFT_AND_RIGHT);
    list->SetSliderLinkTag(Id(9));
    // The item and the area id are bait: the source holds them so that the copy can be shown not
    // to take them.
    list->AddItem(U("one"), nullptr);
    list->GetItemLink().GetLinkTags()->SetAreaId(Id(5));
    ListBox* listCopy = Make<ListBox>();
    listCopy->CopyFrom(list);
    EXPECT_EQ(listCopy->GetItemSpacing(), -3);
    EXPECT_TRUE(listCopy->IsWrapAround() && listCopy->IsShowingSelItemPos() && listCopy->IsHorizontal() &&
                listCopy->IsAutoCenterCurrentItem());
    EXPECT_EQ(listCopy->GetItemsMax(), 4);
    EXPECT_EQ(listCopy->GetHeaderFooterPos(), HeaderFooterPosition::LEFT_AND_RIGHT);
    EXPECT_EQ(listCopy->GetSliderLinkTag(), Id(9));
    // Items and links are not the list box's to copy.
    EXPECT_TRUE(listCopy->IsEmpty());
    EXPECT_FALSE(listCopy->GetItemLink().GetLinkTags()->GetAreaId().IsValid());

    Slider* slider = Make<Slider>();
    slider->SetRange(-4, 4);
    // A fraction is used on purpose. GetValue would round it to 2 and hide a copy that lost the
    // .25, so the check reads the raw value.
    slider->SetValue(2.25f);
    slider->SetMargin(6);
    slider->SetOrientation(Orientation::VERTICAL);
    slider->SetOrder(Order::DESCENDING);
    slider->SetSnapping(true);
    Slider* sliderCopy = Make<Slider>();
    sliderCopy->CopyFrom(slider);
    EXPECT_EQ(sliderCopy->GetRangeMin(), -4);
    EXPECT_EQ(sliderCopy->GetRangeMax(), 4);
    EXPECT_EQ(sliderCopy->GetRawValue(), 2.25f);
    EXPECT_EQ(sliderCopy->GetMargin(), 6);
    EXPECT_EQ(sliderCopy->GetOrientation(), Orientation::VERTICAL);
    EXPECT_EQ(sliderCopy->GetOrder(), Order::DESCENDING);
    EXPECT_TRUE(sliderCopy->IsSnapping());

    EditBox* box = Make<EditBox>();
    box->SetTextLimit(8);
    box->SetText(U("secret"));
    box->SetPasswordChar('*');
    EditBox* boxCopy = Make<EditBox>();
    // The target has a text of its own, shorter than the source's. The password character is
    // copied but the text is not, so the mask must be rebuilt from "abc": three stars, where the
    // source's "secret" would give six.
    boxCopy->SetText(U("abc"));
    boxCopy->CopyFrom(box);
    EXPECT_EQ(boxCopy->GetTextLimit(), 8);
    EXPECT_EQ(boxCopy->GetPasswordChar(), '*');
    EXPECT_EQ(boxCopy->GetText(), U("abc"));
    EXPECT_EQ(boxCopy->GetDisplayedText(), U("***"));

    Window* window = Make<Window>();
    window->SetSingleCornerMaterial(true);
    window->SetSingleEdgeMaterial(true);
    window->GetWindowSection(WindowSection::TOP_EDGE)->SetMaterial(&stone);
    window->GetWindowSection(WindowSection::TOP_EDGE)->SetRotated(true);
    // The stretch mode belongs to the stretchable kind of section, hence the downcast. It is not
    // checked at run time, so it relies on the section under FILL being of that kind.
    static_cast<StretchableWindowSection*>(window->GetWindowSection(WindowSection::FILL))->SetStretchMode(StretchMode::TILE);
    Window* windowCopy = Make<Window>();
    windowCopy->CopyFrom(window);
    EXPECT_TRUE(windowCopy->HasSingleCornerMaterial() && windowCopy->HasSingleEdgeMaterial());
    EXPECT_EQ(windowCopy->GetWindowSection(WindowSection::TOP_EDGE)->GetMaterial(), &stone);
    EXPECT_TRUE(windowCopy->GetWindowSection(WindowSection::TOP_EDGE)->IsRotated());
    EXPECT_EQ(windowCopy->GetWindowSection(WindowSection::TOP_EDGE)->GetSectionType(), WindowSection::TOP_EDGE);
    EXPECT_EQ(static_cast<StretchableWindowSection*>(windowCopy->GetWindowSection(WindowSection::FILL))->GetStretchMode(),
              StretchMode::TILE);
    // A window passes its parent on to its sections: they report the window's parent, not the
    // window. Doing this after CopyFrom shows that copying section data has not cut the copy's
    // sections off from their own window.
    windowCopy->SetParent(&sliderElement);
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i)
        EXPECT_EQ(windowCopy->GetWindowSection(static_cast<WindowSection::SectionType>(i))->GetParent(), &sliderElement);

    AreaInstance* instance = Make<AreaInstance>();
    instance->SetLabel(U("Play"));
    instance->SetMaterial(&stone);
    instance->SetIndexOffset(12);
    // Texts set for a single element and the string resource are not part of what an instance
    // copies. The instance-wide label, material and offset are, and the checks on the copy keep
    // the two groups apart.
    instance->SetLabel(Id(3), U("element"));
    instance->SetStringResourceLabel(StringResourceExternalId(Id(1), Id(2)), false);
    AreaInstance* instanceCopy = Make<AreaInstance>();
    instanceCopy->CopyFrom(instance);
    EXPECT_EQ(instanceCopy->GetLabel(), U("Play"));
    EXPECT_EQ(instanceCopy->GetMaterial(), &stone);
    EXPECT_EQ(instanceCopy->GetIndexOffset(), 12);
    EXPECT_EQ(instanceCopy->GetNbElementLabel(), 0);
    EXPECT_FALSE(instanceCopy->GetStringResourceLabel().IsValid());

    // A button instance keeps no offset, whatever it copies.
    ButtonInstance* button = Make<ButtonInstance>();
    button->CopyFrom(instance);
    EXPECT_EQ(button->GetLabel(), U("Play"));
    EXPECT_EQ(button->GetIndexOffset(), 0);
}

// A key is the controller times 5 plus the direction, with UP as 0, RIGHT as 3 and NONE as 4.
// Controller 2 and RIGHT give 2 * 5 + 3 = 13. ANY counts as controller 8, so ANY and UP give 40,
// and 44 splits back into 8 and 4. Nine controllers by five directions make the 45 keys of the
// round trip.
TEST_F(MenuWidgetData, ControllerDirectionKeysComposeAndDecompose) {
    EXPECT_EQ(ControllerDirectionKey(InputType(2), Direction::RIGHT).GetKey(), 13u);
    EXPECT_EQ(ControllerDirectionKey(InputType(InputType::ANY), Direction::UP).GetKey(), 40u);
    EXPECT_EQ(ControllerDirectionKey(InputType(8), Direction::UP).GetKey(), 40u);
    const ControllerDirectionKey key = ControllerDirectionKey::FromKey(44);
    EXPECT_EQ(static_cast<unsigned int>(key.GetController()), InputType::ANY);
    EXPECT_EQ(key.GetDirection(), Direction::NONE);
    for (unsigned int k = 0; k < 45; ++k) EXPECT_EQ(ControllerDirectionKey::FromKey(k).GetKey(), k);
}

// Follows one direction through a map in which a missing entry and a stored null mean different
// things. A missing entry falls back to the any-controller one; a stored null stops the search and
// answers null.
TEST_F(MenuWidgetData, ControllerDirectionMapsFallBackToAnyControllerUntilClearedForOne) {
    Focusable a, b, c;
    const ControllerDirectionKey anyLeft(InputType(InputType::ANY), Direction::LEFT);
    const ControllerDirectionKey oneLeft(InputType(1), Direction::LEFT);
    const ControllerDirectionKey threeLeft(InputType(3), Direction::LEFT);
    InputMapper<Focusable> map;
    EXPECT_EQ(map.GetObject(threeLeft), nullptr);
    map.AddObject(anyLeft, &a);
    EXPECT_EQ(map.GetObject(threeLeft), &a);
    // Stores an explicit null for controller 3 only. It now gets nothing although the
    // any-controller entry still holds a, while controller 1, which has no entry, keeps falling
    // back to a.
    map.SetObject(threeLeft, nullptr, false);
    EXPECT_EQ(map.GetObject(threeLeft), nullptr);
    EXPECT_EQ(map.GetObject(oneLeft), &a);

    map.SetObject(oneLeft, &c, false);
    // With true as the last argument the any-controller entry takes over the whole direction: the
    // null of controller 3 and the c of controller 1 are both dropped, and both now reach b.
    map.SetObject(anyLeft, &b, true);
    EXPECT_EQ(map.GetObject(threeLeft), &b);
    EXPECT_EQ(map.GetObject(oneLeft), &b);

    map.SetObject(threeLeft, nullptr, false);
    map.SetObject(oneLeft, &c, false);
    // With false, entries that hold an object survive, so controller 1 keeps c. Controller 3 still
    // answers null, but now because nothing is stored for it, which is why the count is checked as
    // well as the object.
    map.SetObject(anyLeft, nullptr, false);
    // Explicit nulls of the direction go with the any-controller entry; elements stay.
    EXPECT_EQ(map.GetObjects().count(threeLeft.GetKey()), 0u);
    EXPECT_EQ(map.GetObject(oneLeft), &c);
    EXPECT_EQ(map.GetObject(threeLeft), nullptr);
    // The result tells whether an entry was removed, so the second call for the same object
    // answers false.
    EXPECT_TRUE(map.RemoveObject(&c));
    EXPECT_FALSE(map.RemoveObject(&c));
}

// Default focus has two stages: tags that name elements by Id, as a package gives them, and
// entries that point at focusables once resolved. Resolving empties the first into the second, and
// CopyFrom hands on tags in either stage, so a copy has to be resolved itself.
TEST_F(MenuWidgetData, APageInstanceResolvesAndCopiesItsDefaultFocusByElementId) {
    Page page;
    Focusable* volume = Factory::S()->MakeFocusable(nullptr);
    volume->SetId(Id(11));
    page.AppendElement(volume);
    PageInstance* instance = Make<PageInstance>();
    // The link must have its page before ResolveDefaultFocus, because the Ids are looked up among
    // that page's elements.
    instance->GetLink().SetArea(nullptr, &page);
    instance->AddDefaultFocusTag(InputType(2), Direction::RIGHT, Id(11));
    // An invalid Id is a deliberate "no focus" for its direction. It resolves to a stored null and
    // does not count as a failure, unlike the unknown Id 99 at the end.
    instance->AddDefaultFocusTag(InputType(InputType::ANY), Direction::UP, Id());

    // An unresolved instance copies its tags.
    PageInstance* tagsCopy = Make<PageInstance>();
    tagsCopy->CopyFrom(instance);
    EXPECT_EQ(tagsCopy->GetDefaultFocusMap().GetTagsCount(), 2u);

    EXPECT_TRUE(instance->ResolveDefaultFocus());
    EXPECT_EQ(instance->GetDefaultFocusMap().GetTagsCount(), 0u);
    EXPECT_EQ(instance->GetDefaultFocus(InputType(2), Direction::RIGHT), volume);
    // The entry is counted under its raw key, 8 * 5 + 0 = 40, because GetDefaultFocus would answer
    // null for a missing entry and for a stored null alike.
    EXPECT_EQ(instance->GetDefaultFocusMap().GetObjects().count(40u), 1u);

    // A resolved one turns its entries back into tags, a null entry into Id 0.
    PageInstance* entriesCopy = Make<PageInstance>();
    entriesCopy->CopyFrom(instance);
    EXPECT_EQ(entriesCopy->GetDefaultFocusMap().GetTags().at(13), Id(11));
    EXPECT_EQ(entriesCopy->GetDefaultFocusMap().GetTags().at(40), Id());

    // A valid Id that names no focusable of the page leaves an explicit null and answers false.
    instance->AddDefaultFocusTag(InputType(0), Direction::DOWN, Id(99));
    EXPECT_FALSE(instance->ResolveDefaultFocus());
    EXPECT_EQ(instance->GetDefaultFocusMap().GetObjects().count(ControllerDirectionKey(InputType(0), Direction::DOWN).GetKey()), 1u);
    EXPECT_EQ(instance->GetDefaultFocus(InputType(0), Direction::DOWN), nullptr);
}

TEST_F(MenuWidgetData, AnInstanceKeepsOneTextPerElementAndItsOffsetInTemplateFrames) {
    AreaInstance* instance = Make<AreaInstance>();
    // The same element gets a resource, then a plain text, then the resource again. Setting one
    // kind removes the other, so the counters drop to 0 in turn and the latest call decides what
    // the element shows.
    instance->SetStringResourceLabel(Id(4), StringResourceExternalId(Id(1), Id(2)));
    instance->SetLabel(Id(4), U("plain"));
    EXPECT_EQ(instance->GetNbElementStringResource(), 0);
    TextDrawInfo* info = nullptr;
    ASSERT_NE(instance->GetLabelStr(Id(4), info), nullptr);
    EXPECT_EQ(*instance->GetLabelStr(Id(4), info), U("plain"));
    instance->SetStringResourceLabel(Id(4), StringResourceExternalId(Id(1), Id(2)));
    EXPECT_EQ(instance->GetNbElementLabel(), 0);
    EXPECT_EQ(instance->GetStringResourceLabel(Id(4)), StringResourceExternalId(Id(1), Id(2)));
    EXPECT_EQ(instance->GetStringResourceLabel(Id(5)), StringResourceExternalId());
    // A null material is still an entry for element 6, so the count goes up to 1.
    instance->SetMaterial(Id(6), nullptr);
    EXPECT_EQ(instance->GetNbElementMaterial(), 1);

    Area area;
    area.SetFrameRate(10);  // 100 ms per frame
    instance->GetLink().SetArea(nullptr, &area);
    // The offset is stored in whole frames, so 250 ms at 100 ms a frame becomes 2 frames and reads
    // back as 200 ms.
    instance->SetTimeOffset(250);
    EXPECT_EQ(instance->GetIndexOffset(), 2);
    EXPECT_EQ(instance->GetTimeOffset(), 200);
    // Five frames back: time 700 becomes 200 and time 500 becomes 0. Time 100 would be -400, and
    // since the result is unsigned it has to stop at 0 instead of wrapping to a huge time.
    instance->SetTimeOffset(-500);
    EXPECT_EQ(instance->GetOffsetedTime(700), 200u);
    EXPECT_EQ(instance->GetOffsetedTime(500), 0u);
    EXPECT_EQ(instance->GetOffsetedTime(100), 0u);
    // A file's offset of any size gives a millisecond offset that fits.
    instance->SetIndexOffset(INT_MAX);
    // INT_MAX frames of 100 ms are a hundred times what an int can hold, so the result stops at
    // the limit; the negative side does the same at INT_MIN.
    EXPECT_EQ(instance->GetTimeOffset(), INT_MAX);
    instance->SetIndexOffset(INT_MIN);
    EXPECT_EQ(instance->GetTimeOffset(), INT_MIN);
}

// The game sets a button's day and colour through the STRING and MATERIAL_OBJECT properties: no
// parameter is the instance-wide value, an element Id that element's; an object that is not a
// material clears the material.
TEST_F(MenuWidgetData, AnInstancesLabelAndMaterialAreItsStringAndMaterialProperties) {
    Material stone;
    FontFamily notMaterial;
    ButtonInstance* button = Make<ButtonInstance>();
    const DetailedProperty text(genericproperty::STRING), material(genericproperty::MATERIAL_OBJECT);
    const SpecificType<Id> element(Id(7));
    const DetailedProperty elementText(genericproperty::STRING, genericproperty::COMPONENT_ALL, element);
    const DetailedProperty elementMaterial(genericproperty::MATERIAL_OBJECT, genericproperty::COMPONENT_ALL, element);

    EXPECT_EQ(button->SetDirectProperty(text, U("12")), 1u);
    EXPECT_EQ(button->GetLabel(), U("12"));
    EXPECT_EQ(button->GetDirectProperty<BasicString<unsigned short>>(text), U("12"));
    EXPECT_EQ(button->SetDirectProperty(elementText, U("7th")), 1u);
    TextDrawInfo* info = nullptr;
    ASSERT_NE(button->GetLabelStr(Id(7), info), nullptr);
    EXPECT_EQ(*button->GetLabelStr(Id(7), info), U("7th"));
    // Setting the text of element 7 has left the instance-wide label alone; the two are stored
    // apart.
    EXPECT_EQ(button->GetLabel(), U("12"));

    // The cast makes the value an EngineObject*, the type the property is read back with below,
    // and leaves it to the instance to find out whether the object is a material.
    EXPECT_EQ(button->SetDirectProperty(material, static_cast<EngineObject*>(&stone)), 1u);
    EXPECT_EQ(button->GetMaterial(), &stone);
    EXPECT_EQ(button->GetDirectProperty<EngineObject*>(material), &stone);
    EXPECT_EQ(button->SetDirectProperty(elementMaterial, static_cast<EngineObject*>(&stone)), 1u);
    EXPECT_EQ(button->GetMaterial(Id(7)), &stone);
    button->SetDirectProperty(material, static_cast<EngineObject*>(&notMaterial));
    EXPECT_EQ(button->GetMaterial(), nullptr);
    EXPECT_EQ(button->GetMaterial(Id(7)), &stone);
}

TEST_F(MenuWidgetData, EditBoxesCutToTheirLimitAndMaskWhileAPasswordCharacterIsSet) {
    EditBox* box = Make<EditBox>();
    // The limit comes first because it is applied as the text is set: four characters against a
    // limit of 3 leave "abc".
    box->SetTextLimit(3);
    box->SetText(U("abcd"));
    EXPECT_EQ(box->GetText(), U("abc"));
    box->SetPasswordChar('#');
    EXPECT_EQ(box->GetDisplayedText(), U("###"));
    EXPECT_EQ(box->GetExtract().GetDisplayableText(), &box->GetDisplayedText());
    // Setting "x" during an edit changes the text and its mask at once. EndEditing(true) then
    // drops the edit and brings back the "abc" from before BeginEditing.
    box->BeginEditing();
    box->SetText(U("x"));
    EXPECT_EQ(box->GetDisplayedText(), U("#"));
    box->EndEditing(true);
    EXPECT_EQ(box->GetText(), U("abc"));
    box->SetPasswordChar(0);
    EXPECT_EQ(box->GetDisplayedText(), U("abc"));
}

// Records the values a slider announces.
class Listener : public ListBox {
public:
    void OnSliderPositionChange(int value) override { heard.push_back(value); }
    std::vector<int> heard;
};

TEST_F(MenuWidgetData, SlidersRoundTheirValueAndTellScrollablesOfEachChange) {
    Slider* slider = Make<Slider>();
    Listener listener;
    slider->AttachScrollable(&listener);
    // Attaching the same listener again is ignored. A second registration would make it hear each
    // change twice and double the list checked below.
    slider->AttachScrollable(&listener);
    EXPECT_EQ(slider->GetNbScrollable(), 1);
    slider->SetValue(2.5f);
    EXPECT_EQ(slider->GetValue(), 3);
    slider->SetValue(2.7f);  // still 3: nothing heard
    // Rounding adds one half and cuts toward zero: 2.5 gives 3, but -0.7 gives -0.2 and so 0, and
    // -1.6 gives -1.1 and so -1. Negative values therefore do not go to the nearest integer.
    slider->SetValue(-0.7f);
    EXPECT_EQ(slider->GetValue(), 0);
    slider->SetValue(-1.6f);
    EXPECT_EQ(slider->GetValue(), -1);
    // SetValue accepted -1 although the default range starts at 0; it is SetRange that pulls the
    // value inside. That correction is announced like any other change and is the last 0 in the
    // heard list.
    slider->SetRange(0, 10);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(listener.heard, (std::vector<int>{3, 0, -1, 0}));
    slider->SetValue(9.0f);
    slider->SetRange(0, 5);
    EXPECT_EQ(slider->GetValue(), 5);
    // A range with equal ends leaves nothing to slide over, so the slider turns inactive.
    slider->SetRange(5, 5);
    EXPECT_FALSE(slider->IsActive());
    // The listener is a local and dies with this test body, while the slider lives on until the
    // fixture's destructor, so the slider must let go of it first.
    slider->DetachScrollable(&listener);
    EXPECT_EQ(slider->GetNbScrollable(), 0);
}

}  // namespace
