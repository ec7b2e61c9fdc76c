// On-demand copies (one per list-box item link): each is stored under its copy, discarded alone,
// and removed with the package that holds its key area, leaving other packages' copies.
#include <gtest/gtest.h>

#include "menu_engine/core/factory.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_null_factory.h"
#include "tests/support/menu_props.h"

namespace {

using namespace sorvo;

// Two packages, each with a template of one duplicatable and one shared text element.
class MenuDuplicationOnDemand : public menutest::PropertyTest {
protected:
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
            for (bool bDuplicatable : {true, false}) {
                Element* element = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
                element->SetId(Id(bDuplicatable ? 1u : 2u));
                element->SetDuplicatable(bDuplicatable);
                templates[i]->AppendElement(element);
            }
        }
    }
    void TearDown() override {
        for (Package* package : packages) delete package;
        DuplicateAreaManager::DeleteSingleton();
        Factory::DeleteSingleton();
        PropertyTest::TearDown();
    }
    // An item's own link to the template of package i, copied on demand; returns the copy.
    Area* Item(int i, AreaLink& link) {
        link.SetArea(packages[i], templates[i]);
        link.SetUsingDuplicatedArea(true);
        manager().ClearAreasToDuplicate();
        manager().RegisterAreaToDuplicate(&link);
        EXPECT_TRUE(manager().PerformAreaDuplication(packages[i], true));
        return link.GetArea();
    }
    DuplicateAreaManager& manager() { return *DuplicateAreaManager::S(); }

    Package* packages[2] = {};
    Area* templates[2] = {};
};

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
    manager().RemoveDuplicatedAreasDynamic(copy1);  // an unknown key does nothing
    EXPECT_EQ(manager().GetNbDynamicEntries(), 1);
}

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
        ASSERT_TRUE(manager().PerformAreaDuplication(packages[1], false));
        EXPECT_NE(forced.GetArea()->GetElement(2), focusable) << "cloned by the forced copy";
        EXPECT_TRUE(focusable->IsDuplicatable());
        delete packages[first];
        packages[first] = nullptr;
        delete packages[1 - first];
        packages[1 - first] = nullptr;
    }
}

}  // namespace
