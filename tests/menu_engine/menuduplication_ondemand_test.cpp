// On-demand copies (one per list-box item link): each is stored under its copy, discarded alone,
// and removed with the package that holds its key area, leaving other packages' copies; a list
// box makes them for its items, resolves their full links inside them and discards them with the
// items; a copy on the page stack leaves it before it goes.
#include <gtest/gtest.h>

#include <vector>

#include "menu_engine/core/engine.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_null_factory.h"
#include "tests/support/menu_props.h"

namespace {

using namespace sorvo;

// Two packages, each with a template of one duplicatable and one shared text element.
class MenuDuplicationOnDemand : public menutest::PropertyTest {
protected:
    // Runs the base set-up first, then creates the factory before the first MakeElement call and
    // the duplication manager before a package exists. Packages get ids 100 and 101, but both
    // templates carry id 7, so only the package part of a path tells them apart.
    void SetUp() override {
        PropertyTest::SetUp();
        Factory::CreateSingleton(new menutest::NullFactory);
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        for (int i = 0; i < 2; ++i) {
            packages[i] = new Package;
            packages[i]->SetId(Id(100u + static_cast<unsigned int>(i)));
            templates[i] = new Area;
            templates[i]->SetId(Id(7u));
            templates[i]->SetOriginId(Id(7u));
            packages[i]->AppendArea(templates[i]);
            // The order fixes the indexes the tests use: element 0 (id 1) is duplicatable and gets
            // cloned, element 1 (id 2) is not and is shared between the template and its copies.
            for (bool bDuplicatable : {true, false}) {
                Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
                element->SetId(Id(bDuplicatable ? 1u : 2u));
                element->SetDuplicatable(bDuplicatable);
                templates[i]->AppendElement(element);
            }
        }
    }
    // The packages go first, while the manager and the factory still exist. An entry a test has
    // set to null is skipped by delete. Several tests call this and SetUp inside a loop to give
    // each case a fresh world, so the pair must be repeatable within one test.
    void TearDown() override {
        for (Package* package : packages) delete package;
        // The page went with package 0. If the pointer stayed, the next AddListBox would take the
        // dead page for a live one and append to it.
        page = nullptr;
        DuplicateAreaManager::DeleteSingleton();
        Factory::DeleteSingleton();
        PropertyTest::TearDown();
    }
    // An item's own link to the template of package i, copied on demand; returns the copy.
    Area* Item(int i, AreaLink& link) {
        link.SetArea(packages[i], templates[i]);
        link.SetUsingDuplicatedArea(true);
        // Drops whatever an earlier call registered, so the pass below has this link alone to work
        // on.
        manager().ClearAreasToDuplicate();
        manager().RegisterAreaToDuplicate(&link);
        // The flag true asks for the on-demand kind, recorded under the copy; the tests of
        // load-time copies pass false and are recorded under the package. The pass retargets the
        // link, which is why the copy can be read from it afterwards.
        EXPECT_TRUE(manager().PerformAreaDuplication(packages[i], true));
        return link.GetArea();
    }
    DuplicateAreaManager& manager() { return *DuplicateAreaManager::S(); }
    // A list box in a page of package 0 whose item link shows the template of package i and asks
    // for copies (or not).
    ListBox* AddListBox(int i, bool bCopy) {
        // The page is made with the first list box, so a test without one counts only the template
        // in package 0. Later list boxes share the same page.
        if (!page) {
            page = new Area;
            page->SetId(Id(900u));
            packages[0]->AppendArea(page);
        }
        Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(ListBox::Type));
        // Derived from the number of elements already on the page: the first list box gets 901,
        // the second 902, and neither meets the page's own 900.
        element->SetId(Id(901u + static_cast<unsigned int>(page->GetNbElement())));
        page->AppendElement(element);
        ListBox* list = cast<ListBox>(element->GetWidget());
        list->SetItemsMax(4);
        list->GetItemLink().SetArea(packages[i], templates[i]);
        // Has to be set before AddItems, because an item takes its link, and its copy if one is
        // asked for, when it is added.
        list->GetItemLink().SetUsingDuplicatedArea(bCopy);
        return list;
    }
    void AddItems(ListBox* list, int n) {
        for (int k = 0; k < n; ++k) list->AddItem(BasicString<unsigned short>(), nullptr);
    }

    // A null entry means the package is already gone. A test that deletes one, or hands it to the
    // engine, has to clear its entry or TearDown deletes it a second time.
    Package* packages[2] = {};
    Area* page = nullptr;  // owned by package 0
    Area* templates[2] = {};
};

// Both links start from the same template of package 0, so the two copies can differ only because
// each request makes its own. The area count follows the copies: one template and two copies make
// 3, and discarding one leaves 2.
TEST_F(MenuDuplicationOnDemand, TwoItemsGiveTwoEntriesAndDiscardingOneKeepsTheOther) {
    AreaLink first, second;
    Area* copy1 = Item(0, first);
    Area* copy2 = Item(0, second);
    ASSERT_NE(copy1, copy2);
    EXPECT_EQ(manager().GetNbDynamicEntries(), 2);
    ASSERT_NE(manager().GetAreaCopies(copy1), nullptr);
    ASSERT_NE(manager().GetAreaCopies(copy2), nullptr);
    EXPECT_EQ(manager().GetPackageCopies(packages[0]), nullptr) << "on-demand copies are not load-time ones";
    EXPECT_EQ(packages[0]->GetNbArea(), 3);

    manager().RemoveDuplicatedAreasDynamic(copy1);
    EXPECT_EQ(manager().GetNbDynamicEntries(), 1);
    EXPECT_EQ(manager().GetAreaCopies(copy1), nullptr);
    EXPECT_NE(manager().GetAreaCopies(copy2), nullptr);
    EXPECT_EQ(packages[0]->GetNbArea(), 2);
    EXPECT_EQ(templates[0]->GetNbElement(), 2) << "the shared element stays with the template";
    // The pointer serves as a key only. Its entry left with the first call, so the repeat finds
    // nothing and the count stays at 1.
    manager().RemoveDuplicatedAreasDynamic(copy1);  // an unknown key does nothing
    EXPECT_EQ(manager().GetNbDynamicEntries(), 1);
}

TEST_F(MenuDuplicationOnDemand, EachListBoxItemGetsACopyKeyedByItAndDiscardingOneListKeepsTheOther) {
    struct Case {
        const char* name;
        int itemsA, itemsB;
    };
    const Case cases[] = {{"one item each", 1, 1}, {"two items, then one", 2, 1}, {"one item, then three", 1, 3}};
    for (const Case& c : cases) {
        // The framework has already run SetUp once, so each case first takes that world down. The
        // counts below rely on a manager without entries and a package 0 that holds only its
        // template.
        TearDown();
        SetUp();
        ListBox* a = AddListBox(0, true);
        ListBox* b = AddListBox(0, true);
        AddItems(a, c.itemsA);
        AddItems(b, c.itemsB);
        // With two items and then one, package 0 holds 2 + 2 + 1 = 5 areas, and 2 + 1 = 3 once the
        // first list has dropped its items.
        const int baseAreas = 2;  // the template and the page
        EXPECT_EQ(manager().GetNbDynamicEntries(), c.itemsA + c.itemsB) << c.name;
        EXPECT_EQ(packages[0]->GetNbArea(), baseAreas + c.itemsA + c.itemsB) << c.name;
        // Keeps the addresses of b's copies, so that the check after a's removal shows the very
        // same areas are still in use and were not quietly made again.
        std::vector<Area*> copiesOfB;
        for (ListBox* list : {a, b})
            for (int k = 0; k < list->GetItemCount(); ++k) {
                Area* copy = list->GetItemArea(k);
                ASSERT_NE(copy, templates[0]) << c.name;
                ASSERT_NE(manager().GetAreaCopies(copy), nullptr) << c.name << ": keyed by the item's copy";
                EXPECT_EQ(list->GetItemLink().GetArea(), templates[0]) << c.name << ": the list's link is left alone";
                ASSERT_EQ(copy->GetNbElement(), 2) << c.name;
                EXPECT_NE(copy->GetElement(0), templates[0]->GetElement(0)) << c.name << ": cloned";
                EXPECT_EQ(copy->GetElement(1), templates[0]->GetElement(1)) << c.name << ": shared";
                if (list == b) copiesOfB.push_back(copy);
            }
        if (c.itemsA > 1) { EXPECT_NE(a->GetItemArea(0), a->GetItemArea(1)) << c.name << ": one copy per item"; }

        // Removing a's items must discard a's copies alone, although b's copies come from the same
        // template and share its second element.
        a->RemoveAllItems(true);
        EXPECT_EQ(manager().GetNbDynamicEntries(), c.itemsB) << c.name;
        EXPECT_EQ(packages[0]->GetNbArea(), baseAreas + c.itemsB) << c.name;
        for (int k = 0; k < b->GetItemCount(); ++k) {
            EXPECT_EQ(b->GetItemArea(k), copiesOfB[static_cast<size_t>(k)]) << c.name;
            EXPECT_NE(manager().GetAreaCopies(b->GetItemArea(k)), nullptr) << c.name << ": b keeps its copies";
        }
        EXPECT_EQ(templates[0]->GetNbElement(), 2) << c.name;
        // The shared element is listed by the copies as well, but its parent has to stay the
        // template. A discarded copy that took the element along would leave the template with a
        // dead entry.
        EXPECT_EQ(templates[0]->GetElement(1)->GetParent(), templates[0]) << c.name;
        // Package 0 leaves with b's items still in place: its copies go once.
    }
}

// Follows the timing of one item's copy. A state lasts 10 frames of 100 ms, so the enabled look
// runs from 0 up to 1000, where the pressed look starts; that is the item's stop time.
TEST_F(MenuDuplicationOnDemand, AnItemsCopyPlaysThroughItsOwnLinkAndStopsWhereItsStateEnds) {
    // Needed before a link is given a timing strategy. The fixture knows nothing of this
    // singleton, so the test deletes it itself at the end.
    TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
    Button* look = new Button;  // states every 10 frames of 100 ms: enabled 0, pressed 1000, ...
    look->SetId(Id(8u));
    look->SetOriginId(Id(8u));
    Element* face = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
    face->SetDuplicatable(true);
    look->AppendElement(face);
    packages[0]->AppendArea(look);
    ListBox* list = AddListBox(0, true);
    // Replaces the template that AddListBox put in the link. Area and strategy are both set before
    // AddItems, since the item's own link is made from them at that moment.
    list->GetItemLink().SetArea(packages[0], look);
    list->GetItemLink().SetTimingStrategy(TickTimingStrategy::Type);
    AddItems(list, 1);
    const ListBox::Item* item = list->GetItem(0);
    ASSERT_NE(item->poOwnLink, nullptr);
    ASSERT_NE(list->GetItemArea(0), look);
    EXPECT_EQ(item->uiStopTime, 1000u) << "the enabled look ends where the pressed one starts";
    EXPECT_TRUE(item->oTimeState.m_bPlaying);
    // The list's own link stands still from now on; the item's copy keeps its own strategy.
    list->GetItemLink().SetTimingStrategy(NoTimingStrategy::Type);
    // 15 steps of 100 ms ask for 1500 ms, well past the stop time of 1000. The time must stay at
    // 900, the last step before the pressed look, and playing must end for the item and for its
    // area.
    for (int step = 0; step < 15; ++step) list->PropagateTime(0, 100, false);
    EXPECT_EQ(item->oTimeState.m_uiTime, 900u) << "stopped before the pressed look";
    EXPECT_FALSE(item->oTimeState.m_bPlaying);
    EXPECT_FALSE(list->GetItemArea(0)->IsPlaying());
    TimingStrategyManager::DeleteSingleton();
}

// Without the copy flag the items show the template itself; with the flag but no area they show
// nothing. In both cases package 0 keeps its two areas, template and page, and removing the items
// must cope with there being no copy to discard.
TEST_F(MenuDuplicationOnDemand, AListBoxWhoseItemLinkAsksForNoCopyMakesNone) {
    struct Case {
        const char* name;
        bool bCopy;
        bool bShowsArea;
    };
    const Case cases[] = {{"no copy asked", false, true}, {"a copy asked of no area", true, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ListBox* list = AddListBox(0, c.bCopy);
        if (!c.bShowsArea) list->GetItemLink().SetArea(nullptr, nullptr);
        AddItems(list, 2);
        EXPECT_EQ(manager().GetNbDynamicEntries(), 0) << c.name;
        EXPECT_EQ(packages[0]->GetNbArea(), 2) << c.name;
        EXPECT_EQ(list->GetItemArea(1), c.bShowsArea ? templates[0] : nullptr) << c.name;
        list->RemoveAllItems(true);
    }
}

TEST_F(MenuDuplicationOnDemand, AnItemCopysFullLinksNameTheCopy) {
    // Resolved links in the template's user data (as after a load): one naming the template, one
    // its duplicatable element, one another area; the copy's links are retargeted and resolved
    // again inside the copy.
    Element* source = templates[0]->GetElement(0);
    Area* other = new Area;
    other->SetId(Id(50u));
    packages[0]->AppendArea(other);
    // The ids are a path of package, area and, for the second case, element. bToTemplate says the
    // path runs through the template and so has to be retargeted; bElement chooses which kind of
    // link the variant holds.
    struct Case {
        const char* key;
        std::vector<Id> ids;
        bool bToTemplate;
        bool bElement;
    };
    const Case cases[] = {
        {"area", {Id(100u), Id(7u)}, true, false},
        {"element", {Id(100u), Id(7u), Id(1u)}, true, true},
        {"other", {Id(100u), Id(50u)}, false, false},
    };
    for (const Case& c : cases) {
        FullLink* link = new FullLink;
        for (Id id : c.ids) link->AddId(id);
        // Resolved before the copy is made, as it would be after a load. Object 0 of the path is
        // the package and object 1 the area, so index 1 is what shows whether a link was
        // retargeted.
        link->Resolve(packages[0]);
        ASSERT_TRUE(link->IsResolved()) << c.key;
        ASSERT_NE(link->GetObject(1), nullptr) << c.key;
        Variant value;
        if (c.bElement) value.SetElementFullLink(link);
        else value.SetAreaFullLink(link);
        source->AddUserData(Id::Hash(c.key), value);
    }
    // Added only now, because the copy is made in AddItems and takes the element's user data as it
    // is then.
    ListBox* list = AddListBox(0, true);
    AddItems(list, 1);
    Area* copy = list->GetItemArea(0);
    ASSERT_NE(copy, templates[0]);
    Element* clone = copy->GetElement(0);
    ASSERT_NE(clone, source);
    for (const Case& c : cases) {
        const Variant* value = clone->GetUserData(Id::Hash(c.key));
        ASSERT_NE(value, nullptr) << c.key;
        const FullLink* link = c.bElement ? value->GetElementFullLink() : value->GetAreaFullLink();
        ASSERT_NE(link, nullptr) << c.key;
        // The clone needs a link object of its own. If it shared the template's, retargeting the
        // one would change the other, which the last check of the loop rules out by reading the
        // original again.
        EXPECT_NE(link, (c.bElement ? source->GetUserData(Id::Hash(c.key))->GetElementFullLink()
                                    : source->GetUserData(Id::Hash(c.key))->GetAreaFullLink()))
            << c.key;
        EXPECT_TRUE(link->IsResolved()) << c.key;
        EXPECT_EQ(link->GetObject(1), c.bToTemplate ? copy : other) << c.key;
        if (c.bElement) { EXPECT_EQ(link->GetLastObject(), clone) << c.key << ": the element found in the copy"; }
        const FullLink* original = c.bElement ? source->GetUserData(Id::Hash(c.key))->GetElementFullLink()
                                              : source->GetUserData(Id::Hash(c.key))->GetAreaFullLink();
        EXPECT_EQ(original->GetObject(1), c.bToTemplate ? templates[0] : other) << c.key;
    }
    list->RemoveAllItems(true);
}

// Each package holds one template and one on-demand copy of it. Removing the copies of one package
// takes its count from 2 to 1 and leaves the other at 2, whichever goes first.
TEST_F(MenuDuplicationOnDemand, UnloadingAPackageRemovesItsCopiesOnlyInEitherOrder) {
    for (int first : {0, 1}) {
        TearDown();
        SetUp();
        AreaLink links[2];
        Item(0, links[0]);
        Item(1, links[1]);
        EXPECT_EQ(manager().GetNbDynamicEntries(), 2);
        const int other = 1 - first;
        manager().RemoveDuplicatedAreas(packages[first]);
        EXPECT_EQ(manager().GetNbDynamicEntries(), 1);
        EXPECT_NE(manager().GetAreaCopies(links[other].GetArea()), nullptr);
        EXPECT_EQ(packages[first]->GetNbArea(), 1);
        EXPECT_EQ(packages[other]->GetNbArea(), 2);
        delete packages[first];
        // Cleared so that the TearDown of the next case, or of the fixture, does not delete the
        // package again.
        packages[first] = nullptr;
        EXPECT_EQ(templates[other]->GetNbElement(), 2);
    }
}

TEST_F(MenuDuplicationOnDemand, AForcedCopyAfterAPlainOneLeavesCleanlyInEitherOrder) {
    // Package 0 copies its template plainly (the focusable shared); package 1 then copies the same
    // template with forced focusable duplication, which marks the shared focusable duplicatable.
    for (int first : {0, 1}) {
        TearDown();
        SetUp();
        // Becomes the third element of the template, after ids 1 and 2, hence index 2 below. It is
        // set as not duplicatable, so a plain copy shares it.
        Element* focusable = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(ButtonInstance::Type));
        ASSERT_NE(cast<Focusable>(focusable), nullptr);
        focusable->SetId(Id(3u));
        focusable->SetDuplicatable(false);
        templates[0]->AppendElement(focusable);
        AreaLink plain, forced;
        plain.SetArea(packages[0], templates[0]);
        plain.SetUsingDuplicatedArea(true);
        manager().RegisterAreaToDuplicate(&plain);
        ASSERT_TRUE(manager().PerformAreaDuplication(packages[0], false));
        EXPECT_EQ(plain.GetArea()->GetElement(2), focusable) << "shared by the plain copy";
        forced.SetArea(packages[0], templates[0]);
        forced.SetUsingDuplicatedArea(true);
        forced.SetForceFocusableDuplication(true);
        manager().RegisterAreaToDuplicate(&forced);
        // Recorded under package 1 although the template belongs to package 0. Each package now
        // answers for one copy of the same template, which is what makes the order of deletion
        // matter.
        ASSERT_TRUE(manager().PerformAreaDuplication(packages[1], false));
        EXPECT_NE(forced.GetArea()->GetElement(2), focusable) << "cloned by the forced copy";
        // From here the flag no longer tells what the plain copy shares: it lists this very
        // element, yet the element is now marked duplicatable.
        EXPECT_TRUE(focusable->IsDuplicatable());
        // Nothing is asserted after the deletes; that both run through is the check. With first =
        // 0 the template goes while package 1 still has its record; with first = 1 the forced
        // copy's record goes before the plain one.
        delete packages[first];
        packages[first] = nullptr;
        delete packages[1 - first];
        packages[1 - first] = nullptr;
    }
}

TEST_F(MenuDuplicationOnDemand, ACopyLeavesThePageStackBeforeItGoes) {
    // Package 1 shows a page template of package 0 through a copy (made in package 0, recorded
    // under package 1), or a list box of package 0 gives an item a page copy on demand. The copy is
    // on the page stack when its package is unloaded or its item discarded.
    enum How { UNLOAD_SHOWER, UNLOAD_ITEMS_PACKAGE, DISCARD_ITEM };
    struct Case {
        const char* name;
        How how;
        int left;  // pages left on the stack
    };
    const Case cases[] = {{"a load-time copy, its package unloaded", UNLOAD_SHOWER, 1},
                          {"an item's copy, its package unloaded", UNLOAD_ITEMS_PACKAGE, 0},
                          {"an item's copy, the item discarded", DISCARD_ITEM, 1}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Engine::SetSingleton(new Engine);  // not started: the root and the page stack
        Page* tmpl = new Page;
        tmpl->SetId(Id(70u));
        packages[0]->AppendArea(tmpl);
        Element* text = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
        text->SetDuplicatable(true);
        tmpl->AppendElement(text);
        Page* copy = nullptr;
        ListBox* list = nullptr;
        if (c.how == UNLOAD_SHOWER) {
            // An area instance in package 1 shows the page template of package 0 through a
            // load-time copy, so unloading package 1 has to take away a page that lives in package
            // 0.
            Area* shower = new Area;
            shower->SetId(Id(71u));
            packages[1]->AppendArea(shower);
            Element* holder = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(AreaInstance::Type));
            shower->AppendElement(holder);
            AreaLink& link = cast<AreaInstance>(holder->GetWidget())->GetLink();
            link.SetArea(packages[0], tmpl);
            link.SetUsingDuplicatedArea(true);
            manager().RegisterAreaToDuplicate(&link);
            ASSERT_TRUE(manager().PerformAreaDuplication(packages[1], false)) << c.name;
            copy = cast<Page>(link.GetArea());
        } else {
            list = AddListBox(0, true);
            list->GetItemLink().SetArea(packages[0], tmpl);
            AddItems(list, 1);
            copy = cast<Page>(list->GetItemArea(0));
        }
        ASSERT_NE(copy, nullptr) << c.name;
        ASSERT_NE(copy, tmpl) << c.name;
        // True of both kinds: a copy is placed in its template's package, whichever package it is
        // recorded under.
        EXPECT_EQ(copy->GetParent(), packages[0]) << c.name;
        EngineRoot& root = Engine::S()->GetRootObject();
        // From here the engine's root has the packages, and deleting the engine disposes of those
        // still loaded.
        root.AppendPackage(packages[0]);
        root.AppendPackage(packages[1]);
        PageStack& stack = Engine::S()->GetPageStack();
        // The template lies under the copy, so a correct removal leaves it at index 0. Only where
        // package 0 itself is unloaded do both pages go, leaving none.
        stack.Push(tmpl, true, 0);
        stack.Push(copy, false, 0);
        ASSERT_EQ(stack.GetNbPages(), 2) << c.name;

        if (c.how == DISCARD_ITEM) {
            list->RemoveAllItems(true);
        } else {
            Package*& leaving = packages[c.how == UNLOAD_SHOWER ? 1 : 0];
            EXPECT_TRUE(Engine::S()->UnloadPackage(leaving)) << c.name;
        }
        ASSERT_EQ(stack.GetNbPages(), c.left) << c.name << ": the copy left the stack";
        if (c.left) { EXPECT_EQ(stack.GetManagedPage(0).poPage, tmpl) << c.name; }
        // Runs the stack once more after the removal, so that a leftover reference to the departed
        // copy would be used here and not stay hidden.
        stack.Tick(20);
        // The engine unloads what is left.
        Engine::DeleteSingleton();
        // The engine has deleted the packages and the page with them; cleared pointers keep
        // TearDown from deleting them again.
        packages[0] = packages[1] = nullptr;
        page = nullptr;
    }
}

}  // namespace
