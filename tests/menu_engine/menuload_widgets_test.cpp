// Widget records: each kind reads back as the package writer wrote it (the record twice in a row,
// so a reader that takes a byte too many or too few misreads the second), references to materials
// and font families resolve in the package being read or count as unresolved, and a damaged field
// of each kind of check refuses the package with its reason at the field's offset.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using namespace sorvo;
namespace mw = menuwriter;

// Builds the UTF-16 string a label or text is expected to hold. The result can be longer than the
// count of characters: one outside the 16-bit range takes two units.
BasicString<unsigned short> Units(const std::string& utf8) {
    const std::vector<uint16_t> units = mw::Utf16Units(utf8);
    return BasicString<unsigned short>(units.begin(), units.end());
}

// Shared ground for the reading tests: a package holding one material and one font family, a
// writer for the records, and Read, which leaves the reader and the widgets behind for the checks.
// Tests that read more than once clear widgets in between, since Read appends to it.
class MenuLoadWidgets : public ::testing::Test {
protected:
    MenuLoadWidgets() : writer("widgets") {
        // The pools and the timing strategies are up before the package and its contents are made.
        // The destructor takes them down in the reverse order.
        MemoryPoolManager::Initialize();
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        // The path the reader opens. Read puts the bytes into the world as "widgets.mgb", so the
        // two names must change together.
        name.SetIdentifier("menus\\widgets.mgb");
        package.reset(new Package);
        // The fixture keeps the plain pointer to compare it with what a widget resolves to, and
        // never deletes it itself.
        material = new Material;
        // An Id follows from the name alone, so a record written by a test's own PackageWriter
        // still refers to this material.
        material->SetId(Id(writer.Id("stone")));
        package->InsertMaterial(material);
        family = new FontFamily;
        family->SetId(Id(writer.Id("body")));
        package->AppendFontFamily(family);
    }
    ~MenuLoadWidgets() override {
        // These are emptied here by hand because members are destroyed after the destructor's body
        // has run, which would be after the singleton and the pools are gone. The widgets go
        // first, as they may point to the material and family of the package.
        widgets.clear();
        reader.reset();
        package.reset();
        TimingStrategyManager::DeleteSingleton();
        MemoryPoolManager::UnInitialize();
    }

    struct WidgetDeleter {
        void operator()(Widget* w) const { delete w; }
    };
    using WidgetPtr = std::unique_ptr<Widget, WidgetDeleter>;

    // The element's widget record written once, or twice in a row.
    std::vector<unsigned char> Record(mw::PackageWriter& w, const mw::Element& element, int copies) {
        // The writer gives a small file, a header and then the record, and that is what Open
        // needs. For more copies just the record part is appended, so the header stays single.
        std::vector<uint8_t> bytes;
        std::string error;
        // EXPECT rather than ASSERT, since an ASSERT can leave a function only if it returns void.
        EXPECT_TRUE(w.WriteWidgetRecord(element, bytes, error)) << error;
        // Fifteen fixed bytes come first, and the last of them, at index 14, is one more than the
        // number of 4-byte entries that follow. With 3 there, two entries follow and the record
        // starts at 15 + 4 * 2 = 23.
        const size_t header = 15 + 4 * (bytes[14] - 1);
        // Copied out before the loop below, because inserting a vector's own range into itself is
        // not allowed: growing it would invalidate the iterators.
        const std::vector<uint8_t> record(bytes.begin() + static_cast<long>(header), bytes.end());
        // Starts at 1 because the first copy is already in the bytes.
        for (int i = 1; i < copies; ++i) bytes.insert(bytes.end(), record.begin(), record.end());
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    // Opens the bytes and reads `count` widgets of the type from them; the reader's error.
    int Read(const std::vector<unsigned char>& bytes, const Widget::ObjectTypeInfo* type, int count) {
        // Goes through a real open of the file, so the header is read by the same reader as the
        // widgets. The result is 0 on success. An error from Open returns before a widget is made,
        // and an error inside a record ends the loop.
        world.AddFile("widgets.mgb", bytes);
        // A new reader for each call, so that its error, its fault and its unresolved count belong
        // to this read alone.
        reader.reset(new BinaryLoadVisitor(package.get(), &name));
        const int error = reader->Open(&name);
        if (error != 0) return error;
        // The count must match the copies written. Nothing in this loop looks for the end of the
        // file, so a third widget asked of two records would be read from past them.
        for (int i = 0; i < count && reader->GetError() == 0; ++i) {
            // The kind comes from the caller and not from the bytes. The widget is stored before
            // it is read, so one whose record turns out damaged is still in the list and is freed
            // with it.
            widgets.emplace_back(Factory::S()->MakeWidget(type));
            widgets.back()->Accept(*reader);
        }
        return reader->GetError();
    }

    menufonts::FontWorld world;
    mw::PackageWriter writer;
    FileNameStd name;
    std::unique_ptr<Package> package;
    // These two stay valid for as long as the package does. The checks compare addresses, which
    // proves that a widget refers to the package's own object and not to an equal one.
    Material* material = nullptr;
    FontFamily* family = nullptr;
    // Kept after Read returns, since the tests ask it for the fault reason, the fault offset and
    // the unresolved count.
    std::unique_ptr<BinaryLoadVisitor> reader;
    std::vector<WidgetPtr> widgets;
};

// Null stands for a link without a strategy, so a comparison with an expected type fails cleanly
// instead of calling through a null pointer.
const BaseObject::ObjectTypeInfo* TimingOf(const AreaLink& link) {
    const TimingStrategy* strategy = link.GetTimingStrategy();
    return strategy ? strategy->GetType() : nullptr;
}

// The link's tags, strategy and duplication flag as written.
void ExpectLink(const AreaLink& link, const mw::AreaLink& written, const BaseObject::ObjectTypeInfo* timing) {
    // An ASSERT here leaves this function and not the calling test, so the checks after the call
    // still run.
    ASSERT_NE(link.GetLinkTags(), nullptr);
    EXPECT_EQ(link.GetLinkTags()->GetPackageId(), Id(written.package));
    // A link written without an area must read back with the Id 0, whatever the area field holds.
    EXPECT_EQ(link.GetLinkTags()->GetAreaId(), Id(written.hasArea ? written.area : 0));
    // The type is a parameter of its own because the callers leave the timing name in the expected
    // link empty.
    EXPECT_EQ(TimingOf(link), timing);
    EXPECT_EQ(link.IsUsingDuplicatedArea(), written.duplicate);
}

// The tags exist even when no link was written, and both their Ids are invalid. The strategy is
// left out on purpose: the autonomous area instance has one although its link is empty.
void ExpectEmptyLink(const AreaLink& link) {
    ASSERT_NE(link.GetLinkTags(), nullptr);
    EXPECT_FALSE(link.GetLinkTags()->GetPackageId().IsValid());
    EXPECT_FALSE(link.GetLinkTags()->GetAreaId().IsValid());
}

// Serves both sides: the write functions use it to fill an element, and the checks use it to state
// what is expected. An area of 0 means a link to a package without an area, so 0 cannot be tested
// as a real area Id.
mw::AreaLink Link(const char* timing, uint32_t package, uint32_t area, bool duplicate) {
    mw::AreaLink link;
    link.present = true;
    link.timing = timing;
    link.package = package;
    link.hasArea = area != 0;
    link.area = area;
    link.duplicate = duplicate;
    return link;
}

// One kind of widget with the two halves that must agree: write sets fields of the element, and
// check states what they become in the widget. A field added to one needs its partner in the
// other.
struct KindCase {
    const char* title;
    const char* widget;
    const Widget::ObjectTypeInfo* type;
    // The writer is passed in to turn names into Ids. The checks get the same Ids independently,
    // through Id::Hash.
    std::function<void(mw::Element&, mw::PackageWriter&)> write;
    // Runs once for each copy read, so it must not change the widget or depend on which copy it
    // gets.
    std::function<void(Widget*, Material*, FontFamily*)> check;
};

// Fields that a case does not set keep the element's defaults, and several checks look at those
// too. Neighbouring fields mostly get different values, so that two of them read in the wrong
// order do not pass unnoticed.
std::vector<KindCase> KindCases() {
    return {
        {"image", "Image", Image::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // Present, the Id, and the file name of the package that holds the material. An empty
             // name means the package being read, which is where the fixture put "stone".
             e.material = {true, w.Id("stone"), ""};
             // The numbers are the enumerators' values as the file holds them: 5 reads back as
             // BURN, and the addressing 1 and 3 as MIRROR for U and BORDER for V.
             e.blend = 5, e.alphaFirst = true, e.addressing[0] = 1, e.addressing[1] = 3;
         },
         [](Widget* widget, Material* material, FontFamily*) {
             const Image* image = cast<Image>(widget);
             EXPECT_EQ(image->GetMaterial(), material);
             EXPECT_EQ(image->GetBlendingMode(), BLENDING_BURN);
             EXPECT_TRUE(image->IsAlphaBlendFirst());
             EXPECT_EQ(image->GetAddressingModeU(), ADDRESSING_MIRROR);
             EXPECT_EQ(image->GetAddressingModeV(), ADDRESSING_BORDER);
         }},
        {"text with its own string", "Text", Text::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // Nine UTF-8 bytes but six UTF-16 units: Z, o, one for the two-byte letter, the
             // space, and a pair for the four-byte character. A length counted in bytes or in
             // characters would make the reader misplace all that follows.
             e.text = "Zo\xC3\xAB \xF0\x9F\x98\x80";
             // Clipping stays unset between wrapping and the ellipsis, and the check expects it
             // false, so a flag read one place off is noticed. The missing italic below does the
             // same between bold and underlined.
             e.alignX = 2, e.alignY = 1, e.wrap = true, e.ellipsis = true, e.autoSize = true;
             e.hasSliderTag = true, e.sliderTag = w.Id("scroller");
             e.family = {true, w.Id("body"), ""};
             e.bold = true, e.underlined = true, e.blend = 17, e.alphaFirst = true;
         },
         [](Widget* widget, Material*, FontFamily* family) {
             const Text* text = cast<Text>(widget);
             EXPECT_EQ(text->GetOwnString(), Units("Zo\xC3\xAB \xF0\x9F\x98\x80"));
             // A text has either its own string or a reference to a string table, so the reference
             // must be invalid here.
             EXPECT_FALSE(text->GetStringResourceExternalId().IsValid());
             EXPECT_EQ(text->GetAlignmentX(), text::AlignmentX::RIGHT);
             EXPECT_EQ(text->GetAlignmentY(), text::AlignmentY::CENTER);
             EXPECT_TRUE(text->IsWrapping());
             EXPECT_FALSE(text->IsClipping());
             EXPECT_TRUE(text->IsShowingEllipsis());
             EXPECT_TRUE(text->IsAutoSized());
             EXPECT_EQ(text->GetSliderLinkTag(), Id::Hash("scroller"));
             EXPECT_EQ(text->GetFontFamily(), family);
             EXPECT_TRUE(text->IsBold());
             EXPECT_FALSE(text->IsItalic());
             EXPECT_TRUE(text->IsUnderlined());
             EXPECT_EQ(text->GetBlendingMode(), BLENDING_ADD);
             EXPECT_TRUE(text->IsAlphaBlendFirst());
         }},
        {"text from a string table, unresolved", "Text", Text::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // Two Ids, the table's and the string's within it. No such table is loaded in this
             // fixture.
             e.fromTable = true, e.table = w.Id("strings"), e.resource = w.Id("greeting");
             e.clip = true, e.italic = true;
         },
         [](Widget* widget, Material*, FontFamily*) {
             const Text* text = cast<Text>(widget);
             EXPECT_EQ(text->GetStringResourceExternalId(),
                       StringResourceExternalId(Id::Hash("strings"), Id::Hash("greeting")));
             // The Ids are kept although the resource is not found. Such a miss does not add to
             // the unresolved count, which the test expects to be 0 for this case as well.
             EXPECT_EQ(text->GetStringResource(), nullptr);
             EXPECT_TRUE(text->IsClipping());
             EXPECT_TRUE(text->IsItalic());
             // No family was written, so there is none to resolve. That too differs from a
             // reference that fails, which would be counted.
             EXPECT_EQ(text->GetFontFamily(), nullptr);
             EXPECT_EQ(text->GetSliderLinkTag(), Id());
         }},
        {"rectangle shape", "RectShape", RectShape::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.outlined = true, e.filled = false, e.blend = 20; },
         [](Widget* widget, Material*, FontFamily*) {
             const RectShape* shape = cast<RectShape>(widget);
             // The outline and the fill get opposite values, so reading one for the other would
             // fail both checks.
             EXPECT_TRUE(shape->IsOutlined());
             EXPECT_FALSE(shape->IsFilled());
             EXPECT_EQ(shape->GetBlendingMode(), BLENDING_MULTIPLY);
         }},
        {"list box", "ListBox", ListBox::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // The negative spacing shows that the sign survives the trip.
             e.spacing = -4, e.wrap = true, e.slide = true, e.horizontal = true, e.autoCentre = true;
             // 1 is the last valid header and footer position; the damage cases below use 2 as the
             // first one refused.
             e.shown = 5, e.headerFooter = 1, e.hasSliderTag = true, e.sliderTag = w.Id("scroller");
             e.item = Link("TickTimingStrategy", w.Id("other"), w.Id("row"), true);
             // A link to a package with no area. The header between item and footer is left out
             // altogether, so the reader meets a present, an absent and a partial link in one
             // record.
             e.footer = Link("EventTriggeredTimingStrategy", w.Id("other"), 0, false);
         },
         [](Widget* widget, Material*, FontFamily*) {
             const ListBox* list = cast<ListBox>(widget);
             EXPECT_EQ(list->GetItemSpacing(), -4);
             EXPECT_TRUE(list->IsWrapAround());
             EXPECT_TRUE(list->IsShowingSelItemPos());
             EXPECT_TRUE(list->IsHorizontal());
             EXPECT_TRUE(list->IsAutoCenterCurrentItem());
             EXPECT_EQ(list->GetItemsMax(), 5);
             EXPECT_EQ(list->GetHeaderFooterPos(), HeaderFooterPosition::LEFT_AND_RIGHT);
             EXPECT_EQ(list->GetSliderLinkTag(), Id::Hash("scroller"));
             // The expected link is built again from hashed names. Its timing is left empty
             // because ExpectLink takes the strategy type as its last argument.
             ExpectLink(list->GetItemLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("row").GetValue(), true),
                        TickTimingStrategy::Type);
             ExpectEmptyLink(list->GetHeaderLink());
             ExpectLink(list->GetFooterLink(), Link("", Id::Hash("other").GetValue(), 0, false),
                        EventTriggeredTimingStrategy::Type);
         }},
        {"edit box", "EditBox", EditBox::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // The limit is written as 65548 and read back as 12, its low 16 bits: 65548 - 65536 =
             // 12.
             e.textLimit = 0x10000 + 12, e.hasPassword = true, e.password = '#';
             e.field = Link("SyncTimingStrategy", w.Id("other"), w.Id("field"), false);
             e.cursor = Link("NoTimingStrategy", w.Id("other"), w.Id("caret"), true);
         },
         [](Widget* widget, Material*, FontFamily*) {
             const EditBox* box = cast<EditBox>(widget);
             EXPECT_EQ(box->GetTextLimit(), 12);
             EXPECT_EQ(box->GetPasswordChar(), '#');
             ExpectLink(box->GetFieldLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("field").GetValue(), false),
                        SyncTimingStrategy::Type);
             ExpectLink(box->GetCursorLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("caret").GetValue(), true),
                        NoTimingStrategy::Type);
         }},
        {"slider", "Slider", Slider::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // The lower bound is negative to test its sign. Orientation 1 reads as VERTICAL and
             // order 1 as DESCENDING.
             e.range[0] = -5, e.range[1] = 20, e.margin = 3, e.orientation = 1, e.order = 1, e.snapping = true;
             e.knob = Link("TickTimingStrategy", w.Id("other"), w.Id("knob"), false);
             e.track = Link("NoTimingStrategy", w.Id("other"), w.Id("track"), false);
         },
         [](Widget* widget, Material*, FontFamily*) {
             const Slider* slider = cast<Slider>(widget);
             EXPECT_EQ(slider->GetRangeMin(), -5);
             EXPECT_EQ(slider->GetRangeMax(), 20);
             EXPECT_EQ(slider->GetMargin(), 3);
             EXPECT_EQ(slider->GetOrientation(), Orientation::VERTICAL);
             EXPECT_EQ(slider->GetOrder(), Order::DESCENDING);
             EXPECT_TRUE(slider->IsSnapping());
             // Header and footer were not written. The knob and the track are read correctly only
             // if each absent link takes up exactly its own bytes.
             ExpectEmptyLink(slider->GetHeaderLink());
             ExpectEmptyLink(slider->GetFooterLink());
             ExpectLink(slider->GetKnobLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("knob").GetValue(), false),
                        TickTimingStrategy::Type);
             ExpectLink(slider->GetTrackLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("track").GetValue(), false),
                        NoTimingStrategy::Type);
         }},
        {"window", "Window", Window::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.singleCorner = true;
             // Sections are addressed by index here and by name in the check: 0 is the fill, 4 the
             // bottom right corner and 8 the bottom edge.
             e.sections[0].material = {true, w.Id("stone"), ""};
             e.sections[0].blend = 3, e.sections[0].flipH = true, e.sections[0].stretch = 1;
             // 26 is the last valid blending mode, as 27 is refused in the damage cases.
             e.sections[4].rotated = true, e.sections[4].alphaFirst = true, e.sections[4].blend = 26;
             e.sections[8].stretch = 1, e.sections[8].flipV = true;
         },
         [](Widget* widget, Material* material, FontFamily*) {
             const Window* window = cast<Window>(widget);
             EXPECT_TRUE(window->HasSingleCornerMaterial());
             EXPECT_FALSE(window->HasSingleEdgeMaterial());
             // The cast holds for the fill and the edges, which have a stretch mode. Corners are
             // plain sections, so the corner below is used without a cast.
             const auto* fill = static_cast<const StretchableWindowSection*>(window->GetWindowSection(WindowSection::FILL));
             EXPECT_EQ(fill->GetMaterial(), material);
             EXPECT_EQ(fill->GetBlendingMode(), BLENDING_PLAIN_ALPHA);
             EXPECT_TRUE(fill->IsFlippedHorizontally());
             EXPECT_EQ(fill->GetStretchMode(), StretchMode::TILE);
             const WindowSection* corner = window->GetWindowSection(WindowSection::BOTTOM_RIGHT_CORNER);
             EXPECT_TRUE(corner->IsRotated());
             EXPECT_TRUE(corner->IsAlphaBlendFirst());
             EXPECT_EQ(corner->GetBlendingMode(), BLENDING_CUSTOM4);
             EXPECT_EQ(corner->GetMaterial(), nullptr);
             const auto* bottom = static_cast<const StretchableWindowSection*>(window->GetWindowSection(WindowSection::BOTTOM_EDGE));
             EXPECT_EQ(bottom->GetStretchMode(), StretchMode::TILE);
             EXPECT_TRUE(bottom->IsFlippedVertically());
             // This section was not set at all. Its defaults show that the values of the sections
             // around it did not spill over.
             const auto* left = static_cast<const StretchableWindowSection*>(window->GetWindowSection(WindowSection::LEFT_EDGE));
             EXPECT_EQ(left->GetStretchMode(), StretchMode::STRETCH);
             EXPECT_FALSE(left->IsFlippedHorizontally());
         }},
        {"placeholder", "Placeholder", Placeholder::Type, [](mw::Element&, mw::PackageWriter&) {},
         [](Widget* widget, Material*, FontFamily*) { EXPECT_NE(cast<Placeholder>(widget), nullptr); }},
        {"area instance", "AreaInstance", AreaInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.text = "Go";
             e.material = {true, w.Id("stone"), ""};
             e.link = Link("SyncTimingStrategy", w.Id("other"), w.Id("card"), true);
             e.indexOffset = 7;
         },
         [](Widget* widget, Material* material, FontFamily*) {
             const AreaInstance* instance = cast<AreaInstance>(widget);
             EXPECT_EQ(instance->GetLabel(), Units("Go"));
             EXPECT_FALSE(instance->GetStringResourceLabel().IsValid());
             EXPECT_EQ(instance->GetMaterial(), material);
             ExpectLink(instance->GetLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("card").GetValue(), true),
                        SyncTimingStrategy::Type);
             EXPECT_EQ(instance->GetIndexOffset(), 7);
         }},
        {"autonomous area instance", "AutonomousAreaInstance", AutonomousAreaInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.fromTable = true, e.table = w.Id("strings"), e.resource = w.Id("title");
             // Written as an unsigned 32-bit number and read back as signed: 0xFFFFFFFE is 2 below
             // 2^32, hence -2.
             e.indexOffset = 0xFFFFFFFEu;
         },
         [](Widget* widget, Material*, FontFamily*) {
             const AutonomousAreaInstance* instance = cast<AutonomousAreaInstance>(widget);
             EXPECT_EQ(instance->GetStringResourceLabel(), StringResourceExternalId(Id::Hash("strings"), Id::Hash("title")));
             EXPECT_EQ(instance->GetLabelResource(), nullptr);
             EXPECT_TRUE(instance->GetLabel().empty());
             EXPECT_EQ(instance->GetMaterial(), nullptr);
             ExpectEmptyLink(instance->GetLink());
             // The link has no valid Ids, yet it has the tick strategy without the case naming
             // one.
             EXPECT_EQ(TimingOf(instance->GetLink()), TickTimingStrategy::Type);
             EXPECT_EQ(instance->GetIndexOffset(), -2);
         }},
        {"button instance", "ButtonInstance", ButtonInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.text = "OK";
             e.link = Link("EventTriggeredTimingStrategy", w.Id("other"), w.Id("button"), false);
             // Set so that the check can show it does not reach the widget: a button instance
             // keeps the offset 0.
             e.indexOffset = 9;
         },
         [](Widget* widget, Material*, FontFamily*) {
             const ButtonInstance* instance = cast<ButtonInstance>(widget);
             EXPECT_EQ(instance->GetLabel(), Units("OK"));
             EXPECT_EQ(instance->GetIndexOffset(), 0);
             ExpectLink(instance->GetLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("button").GetValue(), false),
                        EventTriggeredTimingStrategy::Type);
         }},
        {"check-box instance", "CheckBoxInstance", CheckBoxInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.text = "Sound";
             e.link = Link("TickTimingStrategy", w.Id("other"), w.Id("tick box"), false);
         },
         [](Widget* widget, Material*, FontFamily*) {
             const CheckBoxInstance* instance = cast<CheckBoxInstance>(widget);
             EXPECT_EQ(instance->GetLabel(), Units("Sound"));
             ExpectLink(instance->GetLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("tick box").GetValue(), false),
                        TickTimingStrategy::Type);
         }},
        {"radio-button instance", "RadioButtonInstance", RadioButtonInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.material = {true, w.Id("stone"), ""};
             // Duplication is true here and false for the check box above, so neither value can
             // pass as a constant.
             e.link = Link("TickTimingStrategy", w.Id("other"), w.Id("radio"), true);
         },
         [](Widget* widget, Material* material, FontFamily*) {
             const RadioButtonInstance* instance = cast<RadioButtonInstance>(widget);
             EXPECT_EQ(instance->GetMaterial(), material);
             ExpectLink(instance->GetLink(), Link("", Id::Hash("other").GetValue(), Id::Hash("radio").GetValue(), true),
                        TickTimingStrategy::Type);
         }},
        {"page instance", "PageInstance", PageInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             // Written as not duplicated, against which the check below sees the flag come back
             // true.
             e.link = Link("SyncTimingStrategy", w.Id("other"), w.Id("options"), false);
             // Each entry is an input type, a direction and the Id of the element to focus; 255
             // stands for any controller.
             e.defaultFocus = {{2, 3, w.Id("volume")}, {255, 0, w.Id("back")}};
         },
         [](Widget* widget, Material*, FontFamily*) {
             const PageInstance* instance = cast<PageInstance>(widget);
             // A page instance asks for its own copy of the page whatever the file says.
             EXPECT_TRUE(instance->GetLink().IsUsingDuplicatedArea());
             EXPECT_TRUE(instance->GetLink().GetForceFocusableDuplication());
             EXPECT_EQ(instance->GetLink().GetLinkTags()->GetAreaId(), Id::Hash("options"));
             const auto& tags = instance->GetDefaultFocusMap().GetTags();
             ASSERT_EQ(tags.size(), 2u);
             // The two keys fit the input type times 5 plus the direction, with any controller
             // counted as 8: 2 * 5 + 3 = 13 and 8 * 5 + 0 = 40.
             EXPECT_EQ(tags.at(13), Id::Hash("volume"));  // controller 2, right
             EXPECT_EQ(tags.at(40), Id::Hash("back"));    // any controller, up
         }},
    };
}

TEST_F(MenuLoadWidgets, EveryKindReadsBackAsWritten) {
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.title);
        // A writer of its own for each case, so that nothing a case leaves in it reaches the next
        // record.
        mw::PackageWriter w("widgets");
        mw::Element element;
        element.widget = c.widget;
        c.write(element, w);
        widgets.clear();
        // Two copies are written and two read. An ASSERT stops the whole test here, because the
        // checks below need both widgets.
        ASSERT_EQ(Read(Record(w, element, 2), c.type, 2), 0) << reader->GetFaultReason();
        ASSERT_EQ(widgets.size(), 2u);
        for (const WidgetPtr& widget : widgets) c.check(widget.get(), material, family);
        // Zero covers both sides: the references to "stone" and "body" were found, and fields with
        // no reference were not counted as misses.
        EXPECT_EQ(reader->GetUnresolvedCount(), 0u);
    }
}

TEST_F(MenuLoadWidgets, ReferencesToMissingObjectsOrPackagesCountAsUnresolved) {
    mw::Element element;
    element.widget = "Text";
    // The family is marked present with an Id the package lacks. The read still succeeds: a
    // missing object leaves a null pointer and adds to the count, and is no error.
    element.family = {true, writer.Id("no such family"), ""};
    ASSERT_EQ(Read(Record(writer, element, 1), Text::Type, 1), 0) << reader->GetFaultReason();
    EXPECT_EQ(cast<Text>(widgets[0].get())->GetFontFamily(), nullptr);
    EXPECT_EQ(reader->GetUnresolvedCount(), 1u);

    // The family's own package, named by a file no loaded package has.
    element.family = {true, writer.Id("body"), "other.mgb"};
    widgets.clear();
    // "body" does exist in the package being read, but the record names another package, so it
    // must not be found here. The count is 1 and not 2, as this is a new reader.
    ASSERT_EQ(Read(Record(writer, element, 1), Text::Type, 1), 0) << reader->GetFaultReason();
    EXPECT_EQ(reader->GetUnresolvedCount(), 1u);

    mw::Element window;
    window.widget = "Window";
    // All nine sections refer to a missing material and then one is corrected, which leaves 9 - 1
    // = 8 misses. One count for each section shows that repeated misses of the same Id are not
    // merged.
    for (mw::Section& section : window.sections) section.material = {true, writer.Id("brick"), ""};
    window.sections[3].material = {true, writer.Id("stone"), ""};
    widgets.clear();
    ASSERT_EQ(Read(Record(writer, window, 1), Window::Type, 1), 0) << reader->GetFaultReason();
    EXPECT_EQ(reader->GetUnresolvedCount(), 8u);
    // Index 3 is the bottom left corner. The misses before it did not disturb the reference that
    // resolves.
    EXPECT_EQ(cast<Window>(widgets[0].get())->GetWindowSection(WindowSection::BOTTOM_LEFT_CORNER)->GetMaterial(), material);
}

// A damaged record: the reason, and the value found at the fault's offset (its width in bytes;
// 0: not checked).
struct DamageCase {
    const char* title;
    const char* widget;
    const Widget::ObjectTypeInfo* type;
    std::function<void(mw::Element&, mw::PackageWriter&)> damage;
    // Compared as text, so rewording a reason in the reader needs the same change here.
    const char* reason;
    int width;
    // Signed and wide enough for both readings ValueAt makes: -1 from four bytes and 200 from one.
    int64_t found;
    size_t cut;  // bytes taken off the end of the record
};

std::vector<DamageCase> DamageCases() {
    // Most wrong values lie just outside their range. The bad focus entry of type 8 follows a good
    // one, so the offset must point into the second. The cuts differ by purpose: "Start" takes ten
    // bytes, and a cut of 12 reaches into it while a cut of 5 leaves it whole and hits a later
    // field. A cut of 1 leaves five bytes for one 6-byte focus entry, so the count itself is
    // refused.
    return {
        {"blending mode past the last", "Image", Image::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.blend, 27); }, "blending mode out of range", 4, 27, 0},
        {"negative blending mode", "RectShape", RectShape::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.blend, -1); }, "blending mode out of range", 4, -1, 0},
        {"addressing mode", "Image", Image::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.addressing[1], 4); }, "addressing mode out of range", 4, 4, 0},
        {"horizontal alignment", "Text", Text::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.alignX, 4); }, "horizontal alignment out of range", 4, 4, 0},
        {"vertical alignment", "Text", Text::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.alignY, 3); }, "vertical alignment out of range", 4, 3, 0},
        {"text blending mode", "Text", Text::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.blend, 200); }, "blending mode out of range", 4, 200, 0},
        {"header and footer position", "ListBox", ListBox::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.headerFooter, 2); },
         "header and footer position out of range", 4, 2, 0},
        {"orientation", "Slider", Slider::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.orientation, 2); }, "orientation out of range", 4, 2, 0},
        {"order", "Slider", Slider::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.order, -1); }, "order out of range", 4, -1, 0},
        {"stretch mode of an edge", "Window", Window::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.sections[6].stretch, 2); }, "stretch mode out of range", 4, 2, 0},
        {"blending mode of a corner", "Window", Window::Type,
         [](mw::Element& e, mw::PackageWriter& w) { w.ForceValue(e.sections[2].blend, 27); }, "blending mode out of range", 4, 27, 0},
        {"default-focus input type", "PageInstance", PageInstance::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.defaultFocus = {{0, 0, 1}, {8, 1, 2}}; }, "input type out of 0 to 7 and 255", 1, 8, 0},
        {"default-focus direction", "PageInstance", PageInstance::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.defaultFocus = {{255, 4, 1}}; }, "direction out of 0 to 3", 1, 4, 0},
        {"timing strategy slot past the type table", "AreaInstance", AreaInstance::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.link = Link("TickTimingStrategy", 1, 2, false);
             // Makes the record carry 200 where the strategy's slot belongs, far past the few
             // types such a file lists.
             w.ForceSlot("TickTimingStrategy", 200);
         },
         "timing strategy of no timing kind", 1, 200, 0},
        {"timing strategy slot naming a widget kind", "ListBox", ListBox::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.footer = Link("NoTimingStrategy", 1, 0, false);
             // The slot is in the type table, but it names a widget. The expected value 1 is the
             // slot the writer gives to Image here.
             w.ForceSlot("NoTimingStrategy", w.Slot("Image"));
         },
         "timing strategy of no timing kind", 1, 1, 0},
        {"timing strategy slot 0", "EditBox", EditBox::Type,
         [](mw::Element& e, mw::PackageWriter& w) {
             e.cursor = Link("SyncTimingStrategy", 1, 0, false);
             // Slot 0 is refused as well. It does not mean an absent link, since Link marks this
             // one as present.
             w.ForceSlot("SyncTimingStrategy", 0);
         },
         "timing strategy of no timing kind", 1, 0, 0},
        {"more default-focus entries than the file holds", "PageInstance", PageInstance::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.defaultFocus = {{0, 0, 1}}; },
         "more default-focus entries than the file holds", 0, 0, 1},
        {"a label longer than the file", "ButtonInstance", ButtonInstance::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.text = "Start"; }, "text longer than the file", 0, 0, 12},
        {"an instance record cut short", "ButtonInstance", ButtonInstance::Type,
         [](mw::Element& e, mw::PackageWriter&) { e.text = "Start"; }, "cut short", 0, 0, 5},
        {"a slider record cut short", "Slider", Slider::Type, [](mw::Element&, mw::PackageWriter&) {}, "cut short", 0, 0, 3},
    };
}

// Reads the value high byte first: 00 00 00 1B gives 27. Access through at() throws if the reader
// reports an offset beyond the bytes.
int64_t ValueAt(const std::vector<unsigned char>& bytes, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | bytes.at(offset + static_cast<size_t>(i));
    // Four bytes are taken as signed, so FF FF FF FF gives -1. A single byte stays unsigned, so a
    // slot of 200 does not turn into -56.
    return width == 4 ? static_cast<int64_t>(static_cast<int32_t>(value)) : static_cast<int64_t>(value);
}

TEST_F(MenuLoadWidgets, ADamagedFieldRefusesThePackageWithItsReasonAtItsOffset) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.title);
        // New for each case, since the forced values and slots are set on the writer and must not
        // reach the next one.
        mw::PackageWriter w("widgets");
        mw::Element element;
        element.widget = c.widget;
        c.damage(element, w);
        std::vector<unsigned char> bytes = Record(w, element, 1);
        bytes.resize(bytes.size() - c.cut);
        widgets.clear();
        // A refused package gives error 6 whatever the reason. EXPECT lets the remaining cases run
        // after a failure.
        EXPECT_EQ(Read(bytes, c.type, 1), 6);
        EXPECT_STREQ(reader->GetFaultReason(), c.reason);
        // The cases that cut the record have width 0, as there is no wrong value in the bytes to
        // compare.
        if (c.width > 0) {
            EXPECT_EQ(ValueAt(bytes, reader->GetFaultOffset(), c.width), c.found);
        }
    }
}

TEST_F(MenuLoadWidgets, CountsAndLengthsBeyondTheFileAreRefusedBeforeAnythingIsReserved) {
    mw::Element page;
    page.widget = "PageInstance";
    page.defaultFocus = {{1, 2, 3}};
    std::vector<unsigned char> bytes = Record(writer, page, 1);
    // The count sits before the one 6-byte entry.
    const size_t count = bytes.size() - 10;
    // The count is the four bytes before the entry, so 6 + 4 = 10 from the end. Changing its high
    // byte makes 1 into 0x40000001, over a billion entries of 6 bytes each.
    bytes[count] = 0x40;
    EXPECT_EQ(Read(bytes, PageInstance::Type, 1), 6);
    EXPECT_STREQ(reader->GetFaultReason(), "more default-focus entries than the file holds");
    // The fault is placed at the count and not where the entries run out, so the check is made
    // before the entries are read.
    EXPECT_EQ(reader->GetFaultOffset(), count);

    mw::Element text;
    text.widget = "Text";
    text.text = "Hi";
    bytes = Record(writer, text, 1);
    const size_t header = 15 + 4 * (bytes[14] - 1);
    // Raises the high byte of the count, so that the two units of "Hi" become far more than the
    // file could hold.
    bytes[header + 1] = 0x7F;  // the UTF-16 unit count, after the text kind byte
    widgets.clear();
    EXPECT_EQ(Read(bytes, Text::Type, 1), 6);
    EXPECT_STREQ(reader->GetFaultReason(), "text longer than the file");
    EXPECT_EQ(reader->GetFaultOffset(), header + 1);

    mw::Element image;
    image.widget = "Image";
    // The package name is given so that the record contains a string whose length can be damaged.
    image.material = {true, 1, "pack.mgb"};
    bytes = Record(writer, image, 1);
    // The present byte and the 4-byte Id make the 5 added to the start of the record. The name is
    // a plain string, so its reason differs from that of the UTF-16 text above.
    bytes[15 + 4 * (bytes[14] - 1) + 5] = 0x10;  // the package name's length, after the present byte and the Id
    widgets.clear();
    EXPECT_EQ(Read(bytes, Image::Type, 1), 6);
    EXPECT_STREQ(reader->GetFaultReason(), "string longer than the file");
}

}  // namespace
