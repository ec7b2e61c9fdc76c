// Area copies: a link asking for a private copy of its template gets one named after the
// template's Id; duplicatable elements are cloned, the others shared; nested copies are recorded
// before the copy that holds them; removing copies keeps the shared elements in their template;
// a copy attaches only its own scrollables to its sliders; copies beyond a pool's room come from
// the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_null_factory.h"
#include "tests/support/menu_props.h"

namespace {

using namespace sorvo;

// A package "pkg" whose areas the tests build; the manager, the factory and the action server.
class MenuDuplicationCopies : public menutest::PropertyTest {
protected:
    // The base set-up runs first and TearDown undoes these steps in reverse, so the three
    // singletons live strictly inside the base fixture's lifetime. The factory has to exist before
    // AddText or AddInstance is called, since both make their elements through it.
    void SetUp() override {
        PropertyTest::SetUp();
        Factory::CreateSingleton(new menutest::NullFactory);
        ActionServer::CreateSingleton(new ActionServer);
        ActionServer::S()->RegisterStandardActions();
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        package = new Package;
        package->SetId(Id::Hash("pkg"));
    }
    void TearDown() override {
        // Copies go while the package and the manager both still exist; the package is then
        // deleted before the manager and the factory are.
        DuplicateAreaManager::S()->RemoveDuplicatedAreas(package);
        delete package;
        DuplicateAreaManager::DeleteSingleton();
        ActionServer::DeleteSingleton();
        Factory::DeleteSingleton();
        PropertyTest::TearDown();
    }
    // Gives each case of a table-driven test an empty package with the same Id. The copies of the
    // old package are removed first because the manager finds its records by package pointer, and
    // that pointer is about to be deleted.
    void NewPackage() {
        manager().RemoveDuplicatedAreas(package);
        delete package;
        package = new Package;
        package->SetId(Id::Hash("pkg"));
    }
    // A non-zero uiId becomes the area's Id as it stands and the name is ignored; zero means the
    // Id is assigned from the name. The tests never delete the returned area, as it goes with the
    // package.
    Area* AddArea(const char* name, unsigned int uiId = 0) {
        Area* area = new Area;
        if (uiId) area->SetId(Id(uiId));
        else Util::AssignId(area, package, BasicString<char>(name));
        // An area built here is its own origin, whichever way its Id was chosen.
        area->SetOriginId(area->GetId());
        package->AppendArea(area);
        return area;
    }
    // bDuplicatable decides what a copy of the area receives: a clone of this element when true,
    // this very object when false.
    Element* AddText(Area* area, const char* name, bool bDuplicatable) {
        Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
        element->SetId(Id::Hash(name));
        element->SetDuplicatable(bDuplicatable);
        area->AppendElement(element);
        return element;
    }
    // An element whose area instance shows the area; bCopy asks for a private copy.
    AreaLink* AddInstance(Area* area, const char* name, Area* shown, bool bCopy) {
        Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(AreaInstance::Type));
        element->SetId(Id::Hash(name));
        area->AppendElement(element);
        // The link is part of the widget, so the returned pointer is good only as long as the
        // element made here lives.
        AreaLink* link = &cast<AreaInstance>(element->GetWidget())->GetLink();
        link->SetArea(package, shown);
        // The flag alone starts nothing in these tests: a link whose copy is wanted is also passed
        // to RegisterAreaToDuplicate before PerformAreaDuplication runs.
        link->SetUsingDuplicatedArea(bCopy);
        return link;
    }
    std::string NameOf(const Area* area) const {
        return area ? std::to_string(area->GetId().GetValue()) : "null";
    }
    DuplicateAreaManager& manager() { return *DuplicateAreaManager::S(); }

    // Owned by the fixture through a raw pointer; NewPackage replaces it, so a pointer to an area
    // or link obtained earlier must not be used after that call.
    Package* package = nullptr;
};

// The template has the numeric Id 42, so the copy's name is built from the digits: "42_copy" gives
// the Id. An area carries only an Id, so the name is checked through its hash.
TEST_F(MenuDuplicationCopies, TheCopyIsNamedAfterTheTemplateIdAndMadeUnique) {
    struct Case {
        bool taken;
        const char* expected;
    };
    // In the second case an area named "42_copy" is already in the package, so that name is in use
    // and a 1 is appended to it.
    const Case cases[] = {{false, "42_copy"}, {true, "42_copy1"}};
    for (const Case& c : cases) {
        NewPackage();
        Area* tmpl = AddArea("", 42);
        Area* page = AddArea("page");
        if (c.taken) AddArea("42_copy");
        AreaLink* link = AddInstance(page, "inst", tmpl, true);
        manager().RegisterAreaToDuplicate(link);
        // With false as the second argument the copies are recorded under the package, where
        // GetPackageCopies finds them.
        EXPECT_TRUE(manager().PerformAreaDuplication(package, false));
        // Stops here if the link still shows the template, because the checks below would then be
        // examining the wrong area.
        ASSERT_NE(link->GetArea(), tmpl);
        EXPECT_EQ(link->GetArea()->GetId(), Id::Hash(c.expected)) << c.expected;
        EXPECT_EQ(link->GetArea()->GetParent(), package);
        EXPECT_EQ(link->GetArea()->GetType(), tmpl->GetType());
    }
}

// Three links show one template but only two are queued. Each queued link gets a copy of its own,
// while the third neither asks nor is registered and must come through the pass unchanged.
TEST_F(MenuDuplicationCopies, EachQueuedLinkShowsItsCopyWithTheFlagClearAndTheQueueEmpties) {
    Area* tmpl = AddArea("tmpl");
    Area* page = AddArea("page");
    AreaLink* first = AddInstance(page, "one", tmpl, true);
    AreaLink* second = AddInstance(page, "two", tmpl, true);
    AreaLink* plain = AddInstance(page, "three", tmpl, false);
    manager().RegisterAreaToDuplicate(first);
    manager().RegisterAreaToDuplicate(second);
    ASSERT_TRUE(manager().PerformAreaDuplication(package, false));
    EXPECT_EQ(manager().GetNbAreaToDuplicate(), 0);
    const AreaLink* const copied[] = {first, second};
    for (const AreaLink* link : copied) {
        EXPECT_NE(link->GetArea(), tmpl);
        // The flag reads false although the link now shows a copy, so it cannot tell a copied link
        // from a plain one; comparing the shown area with the template does.
        EXPECT_FALSE(link->IsAlreadyDuplicated());
    }
    EXPECT_NE(first->GetArea(), second->GetArea()) << "one copy per link";
    EXPECT_EQ(plain->GetArea(), tmpl);
    const DuplicateAreaManager::Records* records = manager().GetPackageCopies(package);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    // Records follow the order of registration, so index 0 belongs to the first link queued and
    // index 1 to the second.
    EXPECT_EQ((*records)[0]->m_poArea, first->GetArea());
    EXPECT_EQ((*records)[1]->m_poArea, second->GetArea());
}

// A is cloned and B is shared, and both keep their places: index 0 of the copy is the clone of A
// and index 1 is B itself. The second half removes the copy and checks that the template still has
// both.
TEST_F(MenuDuplicationCopies, DuplicatableElementsAreClonedAndTheOthersShared) {
    Area* tmpl = AddArea("tmpl");
    Element* a = AddText(tmpl, "A", true);
    Element* b = AddText(tmpl, "B", false);
    Area* page = AddArea("page");
    AreaLink* link = AddInstance(page, "inst", tmpl, true);
    manager().RegisterAreaToDuplicate(link);
    ASSERT_TRUE(manager().PerformAreaDuplication(package, false));
    Area* copy = link->GetArea();
    ASSERT_EQ(copy->GetNbElement(), 2);
    EXPECT_NE(copy->GetElement(0), a);
    EXPECT_EQ(copy->GetElement(0)->GetId(), a->GetId());
    EXPECT_EQ(copy->GetElement(0)->GetParent(), copy);
    // Cloning goes down to the widget, so changing the clone's widget does not touch the
    // template's.
    EXPECT_NE(copy->GetElement(0)->GetWidget(), a->GetWidget());
    EXPECT_EQ(copy->GetElement(1), b) << "the very object";
    // A shared element is listed by the copy but its parent stays the template. That parent is
    // what separates a shared element from a clone, whose parent is the copy.
    EXPECT_EQ(b->GetParent(), tmpl);

    manager().RemoveDuplicatedAreas(package);
    // Only the template and the page remain; the copy had been the third area.
    EXPECT_EQ(package->GetNbArea(), 2);
    ASSERT_EQ(tmpl->GetNbElement(), 2);
    EXPECT_EQ(tmpl->GetElement(0), a);
    EXPECT_EQ(tmpl->GetElement(1), b);
    EXPECT_EQ(b->GetParent(), tmpl);
}

TEST_F(MenuDuplicationCopies, ASharedElementMarkedLaterStaysWithItsTemplate) {
    // A forced walk marks a shared focusable duplicatable after a plain copy took it shared;
    // removing the plain copy must still leave it to the template.
    Area* tmpl = AddArea("tmpl");
    Element* shared = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
    shared->SetId(Id::Hash("F"));
    shared->SetDuplicatable(false);
    tmpl->AppendElement(shared);
    Area* page = AddArea("page");
    AreaLink* plain = AddInstance(page, "plain", tmpl, true);
    manager().RegisterAreaToDuplicate(plain);
    ASSERT_TRUE(manager().PerformAreaDuplication(package, false));
    ASSERT_EQ(plain->GetArea()->GetElement(0), shared);
    // The flag now says "cloned" about an element that the copy holds as shared. Removal that went
    // by the flag would destroy the template's own element, so ownership has to be judged by
    // something that does not change after copying, such as the parent.
    shared->SetDuplicatable(true);
    manager().RemoveDuplicatedAreas(package);
    ASSERT_EQ(tmpl->GetNbElement(), 1);
    EXPECT_EQ(tmpl->GetElement(0), shared);
    EXPECT_EQ(shared->GetParent(), tmpl);
}

// One link is queued but two records result. The link inside outer does not ask for a copy, yet
// copying outer also gives the outer copy an inner copy of its own.
TEST_F(MenuDuplicationCopies, ANestedCopyIsRecordedBeforeTheOuterOne) {
    Area* inner = AddArea("inner");
    AddText(inner, "I", true);
    Area* outer = AddArea("outer");
    AreaLink* innerLink = AddInstance(outer, "showInner", inner, false);
    Area* page = AddArea("page");
    AreaLink* link = AddInstance(page, "inst", outer, true);
    manager().RegisterAreaToDuplicate(link);
    ASSERT_TRUE(manager().PerformAreaDuplication(package, false));
    const DuplicateAreaManager::Records* records = manager().GetPackageCopies(package);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    Area* outerCopy = link->GetArea();
    // The outer copy comes last, at index 1, after the inner copy it shows at index 0.
    EXPECT_EQ((*records)[1]->m_poArea, outerCopy);
    const AreaLink& copiedLink = cast<AreaInstance>(outerCopy->GetElement(0)->GetWidget())->GetLink();
    EXPECT_EQ((*records)[0]->m_poArea, copiedLink.GetArea()) << "the copy's link shows the inner copy";
    EXPECT_NE(copiedLink.GetArea(), inner);
    EXPECT_EQ(innerLink->GetArea(), inner) << "the template's own link is left alone";
}

// Both lists start on the template's slider, so its count is 2. After copying, the clone of L1
// moves to the cloned slider, which counts 1, while L2 is the same object in both areas and stays
// with the template's slider, which still counts 2.
TEST_F(MenuDuplicationCopies, ACopyLinksOnlyItsOwnScrollablesToItsSliders) {
    // The template's slider S scrolls the lists L1 (cloned) and L2 (shared); S is cloned.
    struct Case {
        const char* name;
        bool bDuplicatable;
    };
    const Case cases[] = {{"L1", true}, {"L2", false}};
    Area* tmpl = AddArea("tmpl");
    Element* sliderElement = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Slider::Type));
    Focusable* slider = cast<Focusable>(sliderElement);
    ASSERT_NE(slider, nullptr);
    slider->SetId(Id::Hash("S"));
    slider->SetDuplicatable(true);
    tmpl->AppendElement(slider);
    ListBox* lists[2] = {};
    for (int i = 0; i < 2; ++i) {
        Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(ListBox::Type));
        element->SetId(Id::Hash(cases[i].name));
        element->SetDuplicatable(cases[i].bDuplicatable);
        tmpl->AppendElement(element);
        lists[i] = cast<ListBox>(element->GetWidget());
        // A clone keeps its original's Id, so the tag fits the template's slider and the copied
        // one alike; which of them a list really uses is read from GetSlider.
        lists[i]->SetSliderLinkTag(slider->GetId());
        lists[i]->SetSlider(slider);
    }
    Slider* templateSlider = cast<Slider>(slider->GetWidget());
    ASSERT_EQ(templateSlider->GetNbScrollable(), 2);
    Area* page = AddArea("page");
    AreaLink* link = AddInstance(page, "inst", tmpl, true);
    manager().RegisterAreaToDuplicate(link);
    ASSERT_TRUE(manager().PerformAreaDuplication(package, false));
    Area* copy = link->GetArea();
    Focusable* copySlider = cast<Focusable>(copy->FindElement(slider->GetId()));
    ASSERT_NE(copySlider, nullptr);
    ASSERT_NE(copySlider, slider);
    for (int i = 0; i < 2; ++i) {
        const Element* element = copy->FindElement(Id::Hash(cases[i].name));
        ASSERT_NE(element, nullptr) << cases[i].name;
        const ListBox* list = cast<ListBox>(element->GetWidget());
        // For L1 the objects must differ (false equals false), for L2 they must be the same (true
        // equals true).
        EXPECT_EQ(list == lists[i], !cases[i].bDuplicatable) << cases[i].name;
        EXPECT_EQ(list->GetSlider(), cases[i].bDuplicatable ? copySlider : slider) << cases[i].name;
    }
    EXPECT_EQ(cast<Slider>(copySlider->GetWidget())->GetNbScrollable(), 1) << "the copy's own list only";
    EXPECT_EQ(templateSlider->GetNbScrollable(), 2);

    manager().RemoveDuplicatedAreas(package);
    // The shared list outlives the copy, so it must not be left pointing at the cloned slider,
    // which went with the copy.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lists[i]->GetSlider(), slider) << cases[i].name << ": after the copy went";
    EXPECT_EQ(templateSlider->GetNbScrollable(), 2);
    templateSlider->SetValue(0);  // reaches only live lists
}

// Three copies are made with room for one, two or three in the pool. Running out of room is not a
// failure: with room for 1, the first copy sits in the chunk, the other two are heap blocks, and
// the pass still returns true.
TEST_F(MenuDuplicationCopies, CopiesBeyondThePoolsRoomComeFromTheHeap) {
    struct Case {
        unsigned int room;
        bool inPool[3];
    };
    const Case cases[] = {{1, {true, false, false}}, {2, {true, true, false}}, {3, {true, true, true}}};
    for (const Case& c : cases) {
        NewPackage();
        Area* tmpl = AddArea("tmpl");
        AddText(tmpl, "A", true);
        Area* page = AddArea("page");
        // The links are queued in this order, so inPool[i] tells where the copy of links[i] is
        // expected.
        AreaLink* links[3] = {AddInstance(page, "one", tmpl, true), AddInstance(page, "two", tmpl, true),
                              AddInstance(page, "three", tmpl, true)};
        // The chunk is allocated only after the template and the page exist, so its slots are left
        // for the copies.
        MemoryPoolManager::Initialize();
        ASSERT_TRUE(Area::ms_pool.AllocateChunk(c.room, nullptr)) << c.room;
        for (AreaLink* link : links) manager().RegisterAreaToDuplicate(link);
        EXPECT_TRUE(manager().PerformAreaDuplication(package, false)) << c.room;
        // The pool is switched off once the copies are made; its chunk must still recognise its
        // objects and take them back on removal.
        Area::ms_pool.Enable(false);
        for (int i = 0; i < 3; ++i) {
            const Area* copy = links[i]->GetArea();
            ASSERT_NE(copy, tmpl) << c.room;
            EXPECT_EQ(Area::ms_pool.ContainsObject(copy), c.inPool[i]) << c.room << " " << i;
            if (!c.inPool[i]) {
                EXPECT_TRUE(heap.IsLive(copy)) << c.room << " " << i << ": a block of the engine heap";
            }
            EXPECT_EQ(copy->GetNbElement(), 1) << c.room << " " << i;
        }
        // Removal has to come before UnInitialize, as some of the copies still live in the pool's
        // chunk.
        manager().RemoveDuplicatedAreas(package);
        EXPECT_EQ(Area::ms_pool.GetChunkCount(), 0u) << c.room << ": the emptied chunk is given back";
        // Pool copies and heap copies are removed in the same call, so each must go back to where
        // it came from; handing a pool slot to the heap would show up here.
        EXPECT_EQ(heap.BadFrees(), 0) << c.room;
        MemoryPoolManager::UnInitialize();
    }
}

// Having nothing to do counts as success in both modes. No empty list of records is left behind
// either: the lookup gives null, so callers must test the pointer before using it.
TEST_F(MenuDuplicationCopies, AnEmptyQueueMakesNoEntry) {
    for (bool bDynamic : {false, true}) {
        EXPECT_TRUE(manager().PerformAreaDuplication(package, bDynamic));
        EXPECT_EQ(manager().GetPackageCopies(package), nullptr);
        EXPECT_EQ(manager().GetNbDynamicEntries(), 0);
    }
}

TEST_F(MenuDuplicationCopies, ATemplateShowingItselfFailsAtOnce) {
    // a shows b, b shows a, both asking for copies: the walk stops at the template met again.
    Area* a = AddArea("a");
    Area* b = AddArea("b");
    // Following the links from page gives a, then b, then a again, and that second meeting with a
    // makes the pass return false.
    AddInstance(a, "toB", b, true);
    AddInstance(b, "toA", a, true);
    Area* page = AddArea("page");
    AreaLink* link = AddInstance(page, "inst", a, true);
    manager().RegisterAreaToDuplicate(link);
    EXPECT_FALSE(manager().PerformAreaDuplication(package, false));
    // The queue is emptied on failure as well, so the refused link is not tried again by the next
    // pass.
    EXPECT_EQ(manager().GetNbAreaToDuplicate(), 0);
}

}  // namespace
