// The passes after the records: string references of texts and instance labels resolved through
// the string server or counted and kept; materials and font families that no loaded package owns
// taken away and counted; a page instance's page told its parent element and its default-focus
// tags resolved in it (a tag naming nothing counted); and the button area's play pass, which
// reaches an instance without keyframes by its time offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/document/windowsection.h"
#include "menu_engine/loading/linksolvers.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using namespace sorvo;

// Sets up the pools and servers a load works with, without an Engine, before Read is called.
// Package and reader stay in the fixture after a read, so a test can inspect both the loaded
// objects and the counts of the reader.
class MenuLoadPasses : public ::testing::Test {
protected:
    MenuLoadPasses() {
        MemoryPoolManager::Initialize();
        ActionServer::CreateSingleton(new ActionServer);
        ActionServer::S()->RegisterStandardActions();
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        StringServer::CreateSingleton(new StringServer);
        name.SetIdentifier("menus\\passes.mgb");
    }
    ~MenuLoadPasses() override {
        // The table is taken out of the string server while the package and the server both still
        // exist. The package then goes before the servers, the servers in the reverse of their
        // creation, and the pools last. A test that never calls Read has no package, hence the
        // first check.
        if (package && package->GetStringTable()) StringServer::S()->UnRegisterStringTable(package->GetStringTable());
        package.reset();
        StringServer::DeleteSingleton();
        DuplicateAreaManager::DeleteSingleton();
        ActionServer::DeleteSingleton();
        MemoryPoolManager::UnInitialize();
    }

    int Read(menuwriter::PackageWriter& writer) {
        std::vector<uint8_t> bytes;
        std::string error;
        // EXPECT and not ASSERT, since a fatal check cannot return from a function that gives an
        // int.
        EXPECT_TRUE(writer.Write(bytes, error)) << error;
        world.AddFile("passes.mgb", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        package.reset(new Package);
        reader.reset(new BinaryLoadVisitor(package.get(), &name));
        const int code = reader->Open(&name);
        if (code != 0) return code;
        package->Accept(*reader);
        reader->Close();
        return reader->GetError();
    }
    Element* FindElement(menuwriter::PackageWriter& writer, const char* area, const char* element) const {
        // Names are turned into ids by the writer, so the one that made the package is passed in
        // here. A missing area gives null and ends the search before the element lookup.
        const Area* found = package->FindArea(Id(writer.Id(area)));
        return found ? found->FindElement(Id(writer.Id(element))) : nullptr;
    }

    menufonts::FontWorld world;
    FileNameStd name;
    std::unique_ptr<Package> package;
    std::unique_ptr<BinaryLoadVisitor> reader;
};

TEST_F(MenuLoadPasses, StringReferencesOfTextsAndLabelsResolveOrAreCountedAndKept) {
    struct Case {
        const char* szWidget;
        const char* szTable;
        const char* szResource;
        bool bFound;
    };
    // A reference can miss in two ways, an unknown table or a known table without the string, and
    // both are tried on a text and on an instance label. Two of the six cases are found, so the
    // reader must count 4.
    const Case cases[] = {
        {"Text", "words", "hello", true},
        {"Text", "unknown table", "hello", false},
        {"Text", "words", "no such string", false},
        {"AreaInstance", "words", "hello", true},
        {"ButtonInstance", "unknown table", "hello", false},
        {"PageInstance", "words", "no such string", false},
    };
    menuwriter::PackageWriter w("passes");
    w.SetStringTable("words");
    w.AddString("hello", "Hi");
    menuwriter::Area& holder = w.AddArea("holder", "Page");
    unsigned int missing = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        menuwriter::Element& e = w.AddElement(holder, "x" + std::to_string(i), cases[i].szWidget);
        e.fromTable = true, e.table = w.Id(cases[i].szTable), e.resource = w.Id(cases[i].szResource);
        missing += !cases[i].bFound;
    }
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    EXPECT_EQ(reader->GetUnresolvedCount(), missing);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.szWidget) + " naming " + c.szTable + "." + c.szResource);
        const StringResourceExternalId written(Id(w.Id(c.szTable)), Id(w.Id(c.szResource)));
        const Widget* widget = FindElement(w, "holder", ("x" + std::to_string(i)).c_str())->GetWidget();
        // A text keeps a reference for its string, an instance keeps one for its label; whatever
        // is not a Text here must be some kind of AreaInstance, button and page instances
        // included.
        if (const Text* text = cast<Text>(widget)) {
            EXPECT_EQ(text->GetStringResourceExternalId(), written) << "the reference is kept";
            EXPECT_EQ(text->GetStringResource() != nullptr, c.bFound);
            if (c.bFound) { EXPECT_EQ(text->GetStringStr().size(), 2u); }
        } else {
            const AreaInstance* instance = cast<AreaInstance>(widget);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetStringResourceLabel(), written) << "the reference is kept";
            EXPECT_EQ(instance->GetLabelResource() != nullptr, c.bFound);
        }
    }
}

TEST_F(MenuLoadPasses, MaterialsAndFamiliesNoLoadedPackageOwnsAreTakenAwayAndCounted) {
    menuwriter::PackageWriter w("passes");
    w.AddMaterial("stone", "");
    w.AddFontFamily("body");
    menuwriter::Area& holder = w.AddArea("holder", "Area");
    const menuwriter::Reference stone = {true, w.Id("stone"), ""};
    w.AddElement(holder, "image", "Image").material = stone;
    menuwriter::Element& window = w.AddElement(holder, "window", "Window");
    for (menuwriter::Section& section : window.sections) section.material = stone;
    w.AddElement(holder, "instance", "AreaInstance").material = stone;
    w.AddElement(holder, "text", "Text").family = {true, w.Id("body"), ""};
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    // With every reference resolved by the load itself, the count after the second pass can come
    // only from the pointers replaced below.
    ASSERT_EQ(reader->GetUnresolvedCount(), 0u);
    Material* owned = package->FindMaterial(Id(w.Id("stone")));
    ASSERT_NE(owned, nullptr);

    // Objects of no package, as a package that went away would leave them.
    std::unique_ptr<Material> stray(new Material);
    FontFamily strayFamily;
    Image* image = cast<Image>(FindElement(w, "holder", "image")->GetWidget());
    Window* frame = cast<Window>(FindElement(w, "holder", "window")->GetWidget());
    AreaInstance* instance = cast<AreaInstance>(FindElement(w, "holder", "instance")->GetWidget());
    Text* text = cast<Text>(FindElement(w, "holder", "text")->GetWidget());
    ASSERT_TRUE(image && frame && instance && text);
    ASSERT_NE(text->GetFontFamily(), nullptr);
    image->SetMaterial(stray.get());
    // Only two sections get the foreign material; the others keep "stone", which lets the test see
    // that the pass judges each section by itself.
    frame->GetWindowSection(WindowSection::TOP_EDGE)->SetMaterial(stray.get());
    frame->GetWindowSection(WindowSection::BOTTOM_EDGE)->SetMaterial(stray.get());
    instance->SetMaterial(stray.get());
    text->SetFontFamily(&strayFamily);

    // A separate run of the solver over a package already loaded, with a count of its own. Image,
    // two window sections, instance and text give 1 + 2 + 1 + 1 = 5.
    LinkSolverVisitor solver(package.get());
    package->Accept(solver);
    EXPECT_EQ(solver.GetUnresolvedLinksCount(), 5u);
    EXPECT_EQ(image->GetMaterial(), nullptr);
    EXPECT_EQ(frame->GetWindowSection(WindowSection::TOP_EDGE)->GetMaterial(), nullptr);
    EXPECT_EQ(frame->GetWindowSection(WindowSection::BOTTOM_EDGE)->GetMaterial(), nullptr);
    EXPECT_EQ(frame->GetWindowSection(WindowSection::FILL)->GetMaterial(), owned) << "owned materials stay";
    EXPECT_EQ(instance->GetMaterial(), nullptr);
    EXPECT_EQ(text->GetFontFamily(), nullptr);
}

TEST_F(MenuLoadPasses, APageInstanceTellsItsPageItsParentAndResolvesItsDefaultFocusThere) {
    struct Case {
        const char* szName;
        const char* szFocus;  // element of the inner page the default-focus tag names
        unsigned int uiUnresolved;
    };
    const Case cases[] = {
        {"a tag naming a focusable", "ok", 0},
        {"a tag naming no element", "nowhere", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        menuwriter::PackageWriter w("passes");
        menuwriter::Area& inner = w.AddArea("inner", "Page");
        w.AddElement(inner, "ok", "ButtonInstance");
        menuwriter::Area& outer = w.AddArea("outer", "Page");
        menuwriter::Element& nest = w.AddElement(outer, "nest", "PageInstance");
        nest.link = {true, "NoTimingStrategy", w.Id("passes"), true, w.Id("inner"), true};
        // The tag names its target by id, and the id is looked up in the page the instance
        // contains: "ok" is found in "inner" though the instance itself stands in "outer".
        nest.defaultFocus = {{255, 1, w.Id(c.szFocus)}};
        // Even the tag naming nothing leaves the load successful: it adds one to the unresolved
        // count and is no fault.
        ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
        EXPECT_EQ(reader->GetUnresolvedCount(), c.uiUnresolved);
        Element* element = FindElement(w, "outer", "nest");
        const PageInstance* instance = cast<PageInstance>(element->GetWidget());
        ASSERT_NE(instance, nullptr);
        Page* contained = instance->GetContainedPage();
        ASSERT_NE(contained, nullptr);
        // The parent is the element that holds the instance, not the instance or the outer page; a
        // page that no instance shows, such as "outer", has none.
        EXPECT_EQ(contained->GetParentElement(), element);
        EXPECT_EQ(cast<Page>(package->FindArea(Id(w.Id("outer"))))->GetParentElement(), nullptr);
        EXPECT_EQ(instance->GetDefaultFocusMap().GetTags().size(), 0u) << "the tags go";
        // With the tags gone, the focus is asked for directly: the result must be the very button
        // inside the contained page, or null when the tag named nothing.
        EXPECT_EQ(instance->GetDefaultFocus(InputType(InputType::ANY), Direction::DOWN),
                  c.uiUnresolved ? nullptr : cast<Focusable>(contained->FindElement(Id(w.Id("ok")))));
    }
}

// An area instance that notes the play requests it receives.
class PlayProbe : public AreaInstance {
public:
    // The call is noted as true only when it is both a play and a forced one. The base method is
    // not called, so the request stops at the probe.
    void PropagatePlaying(bool bPlaying, bool bForce) override { calls.push_back(bPlaying && bForce); }
    void SetOffset(int iFrames) { SetIndexOffset(iFrames); }
    std::vector<bool> calls;
};

TEST_F(MenuLoadPasses, PlayingAButtonReachesAnInstanceWithoutKeyframesByItsTimeOffset) {
    // States at frames 0, 10, ..., 50 at 10 frames a second: the stretch of state 1 runs from
    // 1000 to 2000 ms. An instance's offset is its template's frames times that template's time
    // per frame; the template here is the button itself.
    struct Case {
        const char* szName;
        std::vector<int> offsets;    // the instances' offsets in frames, in element order
        std::vector<size_t> played;  // the instances asked to play
    };
    // A frame lasts 100 ms, so offset 10 is 1000 ms and belongs to the stretch, 15 is 1500, and 20
    // is 2000, already outside: the start counts, the end does not. With 12 and 14 both lie
    // inside, at 1200 and 1400, and only the first is played; with 30 and 14 the pass goes past
    // 3000 and plays the second.
    const Case cases[] = {
        {"offset at the stretch's start", {10}, {0}},
        {"offset inside the stretch", {15}, {0}},
        {"offset at the next state's start", {20}, {}},
        {"offset before the current time", {5}, {}},
        {"the first instance in the stretch ends the pass", {12, 14}, {0}},
        {"one outside, then one inside", {30, 14}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Button button;
        button.SetFrameRate(10);
        std::vector<PlayProbe*> probes;
        for (int offset : c.offsets) {
            Element* element = new Element;
            PlayProbe* probe = new PlayProbe;
            element->SetWidget(probe);
            button.AppendElement(element);
            probe->GetLink().SetArea(nullptr, &button);
            probe->SetOffset(offset);
            probes.push_back(probe);
        }
        // Stopped and moved to 1000 ms, the start of state 1, so that the play below begins at a
        // known place.
        button.SetPlaying(false, true);
        button.SetTime(1000, false, true);
        // The stop and the time change may have reached the probes too; only the forced play is to
        // be judged.
        for (PlayProbe* probe : probes) probe->calls.clear();
        button.SetPlaying(true, true);
        EXPECT_TRUE(button.IsPlaying());
        for (size_t i = 0; i < probes.size(); ++i) {
            const bool expected = std::find(c.played.begin(), c.played.end(), i) != c.played.end();
            // Exactly one forced play or no call at all; a second request to the same instance
            // would fail as well.
            EXPECT_EQ(probes[i]->calls, expected ? std::vector<bool>{true} : std::vector<bool>{}) << "instance " << i;
        }
    }
}

}  // namespace
