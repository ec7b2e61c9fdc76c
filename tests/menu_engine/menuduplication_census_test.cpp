// The census of copies: each object counts once, under its own kind; an event executer adds its
// event count under 64; the dry run over a template counts what its copy allocates, for every
// link that asks for a copy, slider links included.
#include <gtest/gtest.h>

#include "menu_engine/core/factory.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/censusvisitors.h"
#include "menu_engine/loading/cloningvisitors.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_null_factory.h"
#include "tests/support/menu_props.h"

namespace {

using namespace sorvo;

// Checks the counts an InstanceCountVisitor gathers, one slot per kind of object. Single objects
// accept the visitor directly, executers go through a CloningCountVisitor, and whole packages
// through a chain of count process, recursive walker and area visitor, each built on the one
// before, with the package accepting the last. The slots read most are 0 for areas, 5 for
// elements, 18 for text widgets and 64 for events. Executers and elements come from Factory::S(),
// so the fixture sets up the factory before a test body runs and deletes it before the base
// fixture is torn down.
class MenuDuplicationCensus : public menutest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        Factory::CreateSingleton(new menutest::NullFactory);
    }
    void TearDown() override {
        Factory::DeleteSingleton();
        PropertyTest::TearDown();
    }
};

TEST_F(MenuDuplicationCensus, EachObjectCountsOnceUnderItsOwnKind) {
    struct Case {
        EngineObject* object;
        unsigned int index;
    };
    PageFocusable pageFocusable;
    Focusable focusable;
    Element element;
    Page page;
    // A Page can stand wherever an Area does, yet it must count in slot 1 and leave the area slot
    // 0 empty.
    const Case cases[] = {{&pageFocusable, 51}, {&focusable, 6}, {&element, 5}, {&page, 1}};
    for (const Case& c : cases) {
        InstanceCountVisitor census;
        // The call goes through the base type, so the slot has to follow from the object's real
        // type.
        static_cast<const EngineObject*>(c.object)->Accept(census);
        unsigned int total = 0;
        // Summing all slots catches an object that is counted a second time under another kind,
        // which the check of its own slot would miss.
        for (unsigned int i = 0; i < InstanceCountVisitor::kuiSize; ++i) total += census.GetCount(i);
        EXPECT_EQ(census.GetCount(c.index), 1u) << c.index;
        EXPECT_EQ(total, 1u) << c.index << ": no base kind counted too";
    }
}

TEST_F(MenuDuplicationCensus, AnEventExecuterAddsItsEventCountUnder64) {
    struct Case {
        ActionExecuter* executer;
        unsigned int index;
        unsigned int events;
    };
    // The last column is what the kind adds to slot 64: nothing for the plain executer, then 3, 11
    // and 16.
    const Case cases[] = {{Factory::S()->MakeActionExecuter(), 55, 0},
                          {Factory::S()->MakeActionExecuterEvent(), 56, 3},
                          {Factory::S()->MakeActionExecuterInputable(), 57, 11},
                          {Factory::S()->MakeActionExecuterPage(), 59, 16}};
    for (const Case& c : cases) {
        c.executer->Init();
        // One action goes into each executer and none is tied to an event, so slot 64 shows the
        // number of events of the kind, not of actions or associations.
        c.executer->InsertAction(new Action, nullptr, -1);
        InstanceCountVisitor census;
        CloningCountVisitor counter(&census);
        c.executer->Accept(counter);
        EXPECT_EQ(census.GetCount(c.index), 1u) << c.index;
        EXPECT_EQ(census.GetCount(64), c.events) << c.index;
        // No element has taken the executer, so the test has to free it.
        delete c.executer;
    }
}

TEST_F(MenuDuplicationCensus, TheDryRunCountsTheCopyAndTouchesNoLink) {
    Package package;
    Area* tmpl = new Area;
    tmpl->SetId(Id::Hash("tmpl"));
    package.AppendArea(tmpl);
    // The static_cast is unchecked and holds only because Text is a widget type.
    Element* text = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
    text->SetDuplicatable(true);
    tmpl->AppendElement(text);
    Element* shared = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
    // A copy would share this element with the template instead of cloning it, so it must add
    // nothing to the census.
    shared->SetDuplicatable(false);
    tmpl->AppendElement(shared);
    Area* page = new Area;
    page->SetId(Id::Hash("page"));
    package.AppendArea(page);
    // The holder stands in the page, outside the template, so it is not counted either: slot 5
    // ends at 1 although the package holds three elements.
    Element* holder = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(AreaInstance::Type));
    page->AppendElement(holder);
    AreaLink& link = cast<AreaInstance>(holder->GetWidget())->GetLink();
    link.SetArea(&package, tmpl);
    // This flag is what asks for a private copy; without it the dry run would have no area to
    // count.
    link.SetUsingDuplicatedArea(true);

    InstanceCountVisitor census;
    // Each object takes the address of the one above it, so the order of declaration matters and
    // the last one is destroyed first.
    AreaCloningCountProcess process(&census);
    DuplicateRecursiveVisitor walker(&process);
    DuplicateAreaVisitor visitor(&walker);
    package.Accept(visitor);
    EXPECT_EQ(census.GetCount(0), 1u) << "one more area";
    EXPECT_EQ(census.GetCount(5), 1u) << "one cloned element; the shared one is not counted";
    EXPECT_EQ(census.GetCount(18), 1u) << "its text widget";
    // The link still shows the template, is not marked as duplicated, and the package still has
    // its two areas: the counts were reached without building anything.
    EXPECT_EQ(link.GetArea(), tmpl);
    EXPECT_FALSE(link.IsAlreadyDuplicated());
    EXPECT_EQ(package.GetNbArea(), 2);
}

TEST_F(MenuDuplicationCensus, EveryLinkAskingForACopyIsCountedSliderLinksToo) {
    // A template of one duplicatable text, shown by one link of a widget in a page.
    struct Case {
        const char* name;
        const BaseObject::ObjectTypeInfo* widget;
        // Which of the widget's links shows the template: a list box, for example, has its item at
        // 0, its header at 1 and its footer at 2.
        int link;
        bool bCopy;
        // Also serves as the expected number of elements and text widgets: the template holds
        // exactly one duplicatable text, so a copy adds 1 to each of the three slots, and no copy
        // adds 0.
        unsigned int areas;
    };
    const Case cases[] = {
        {"area instance", AreaInstance::Type, 0, true, 1},  {"list-box item", ListBox::Type, 0, true, 1},
        {"list-box header", ListBox::Type, 1, true, 1},     {"list-box footer", ListBox::Type, 2, true, 1},
        {"edit-box field", EditBox::Type, 0, true, 1},      {"edit-box cursor", EditBox::Type, 1, true, 1},
        {"slider header", Slider::Type, 0, true, 1},        {"slider footer", Slider::Type, 1, true, 1},
        {"slider knob", Slider::Type, 2, true, 1},          {"slider track", Slider::Type, 3, true, 1},
        {"slider knob, no copy asked", Slider::Type, 2, false, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the walk meets one template and one link and the counts of
        // the cases do not mix.
        Package package;
        Area* tmpl = new Area;
        tmpl->SetId(Id::Hash("tmpl"));
        package.AppendArea(tmpl);
        Element* text = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(Text::Type));
        text->SetDuplicatable(true);
        tmpl->AppendElement(text);
        Area* page = new Area;
        page->SetId(Id::Hash("page"));
        package.AppendArea(page);
        Element* holder = Factory::S()->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(c.widget));
        page->AppendElement(holder);
        AreaLink* link = holder->GetWidget()->GetAreaLink(c.link);
        // An index the widget does not offer would give null, and the calls below dereference the
        // link.
        ASSERT_NE(link, nullptr) << c.name;
        link->SetArea(&package, tmpl);
        link->SetUsingDuplicatedArea(c.bCopy);

        InstanceCountVisitor census;
        AreaCloningCountProcess process(&census);
        DuplicateRecursiveVisitor walker(&process);
        DuplicateAreaVisitor visitor(&walker);
        package.Accept(visitor);
        EXPECT_EQ(census.GetCount(0), c.areas) << c.name;
        EXPECT_EQ(census.GetCount(5), c.areas) << c.name << ": the cloned text element";
        EXPECT_EQ(census.GetCount(18), c.areas) << c.name << ": its widget";
    }
}

}  // namespace
