// Cloning for area copies: an element's executer, user-data full links and area-instance links
// are cloned against the copy; the walk shares one copy per area among plain links, gives a link
// that asks for it a copy of its own, follows no link of shared elements, edit-box fields, list
// boxes or sliders, and a forced walk clones and keeps marked every focusable. A resolved full link
// naming the template holds the copy; a copy's focusables take their neighbours from the
// template's focusable of their Id only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/util.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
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

// Checks how areas are copied, at two levels. Some tests hand single elements to a CloningVisitor
// and use an area of their own as the copy; the others go through CopyOf, which registers a link
// with the DuplicateAreaManager and lets it copy the whole template. In an unforced copy an
// element marked duplicatable is cloned, and any other is put into the copy by the same pointer,
// so comparing pointers tells the two apart. The fixture creates the singletons these steps use
// before the package, and the helpers put all their areas into that package.
const Widget::ObjectTypeInfo* WidgetType(const BaseObject::ObjectTypeInfo* type) {
    return static_cast<const Widget::ObjectTypeInfo*>(type);
}

class MenuDuplicationCloning : public menutest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        Factory::CreateSingleton(new menutest::NullFactory);
        ActionServer::CreateSingleton(new ActionServer);
        // MakeAction is later asked for actions by the hash of their names, so the standard ones
        // have to be registered first.
        ActionServer::S()->RegisterStandardActions();
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        package = new Package;
        package->SetId(Id::Hash("pkg"));
    }
    void TearDown() override {
        // The package goes first, while the singletons its content was built with still exist;
        // those are then deleted in the reverse order of their creation.
        delete package;
        DuplicateAreaManager::DeleteSingleton();
        ActionServer::DeleteSingleton();
        Factory::DeleteSingleton();
        PropertyTest::TearDown();
    }
    Area* AddArea(const char* name) {
        Area* area = new Area;
        Util::AssignId(area, package, BasicString<char>(name));
        // An area built here is its own origin, so both Ids start out equal.
        area->SetOriginId(area->GetId());
        package->AppendArea(area);
        return area;
    }
    Element* AddElement(Area* area, const char* name, const BaseObject::ObjectTypeInfo* widget, bool bDuplicatable = true) {
        Element* element = Factory::S()->MakeElement(WidgetType(widget));
        element->SetId(Id::Hash(name));
        element->SetDuplicatable(bDuplicatable);
        area->AppendElement(element);
        return element;
    }
    AreaLink* AddInstance(Area* area, const char* name, Area* shown, bool bCopy, bool bDuplicatable = true) {
        Element* element = AddElement(area, name, AreaInstance::Type, bDuplicatable);
        // The link is part of the widget, so the returned pointer is good only as long as the
        // element lives.
        AreaLink* link = &cast<AreaInstance>(element->GetWidget())->GetLink();
        link->SetArea(package, shown);
        link->SetUsingDuplicatedArea(bCopy);
        return link;
    }
    // Copies the template for one new link and returns the copy.
    Area* CopyOf(Area* tmpl, bool bForce = false) {
        // Every call adds another area named "page". The copy is read back through the link and
        // not looked up by Id, so the repeated name does no harm.
        Area* page = AddArea("page");
        AreaLink* link = AddInstance(page, "inst", tmpl, true);
        // Has to be set before the duplication runs, because it changes which elements the walk
        // clones.
        link->SetForceFocusableDuplication(bForce);
        DuplicateAreaManager::S()->RegisterAreaToDuplicate(link);
        // After this step the link no longer shows the template but its copy, which is why the
        // result is read from the link.
        EXPECT_TRUE(DuplicateAreaManager::S()->PerformAreaDuplication(package, false));
        return link->GetArea();
    }
    int NbCopies() const {
        const DuplicateAreaManager::Records* records = DuplicateAreaManager::S()->GetPackageCopies(package);
        // No record list for the package means no copies. The count takes in the copies of inner
        // areas as well as that of the template.
        return records ? static_cast<int>(records->size()) : 0;
    }
    Package* package = nullptr;
};

// The executer refers to its actions by index, so the copy is right only if the new actions stand
// in the same order and the lists of indices per event are the same.
TEST_F(MenuDuplicationCloning, AnEventExecuterKeepsItsIndicesPerEventWithNewActionsParentedToTheClone) {
    Area* tmpl = AddArea("tmpl");
    Element* source = AddElement(tmpl, "A", Text::Type);
    ActionExecuterEvent* executer = Factory::S()->MakeActionExecuterEvent();
    executer->Init();
    const char* const names[] = {"Stop", "Continue", "PopPage"};
    for (const char* name : names) {
        Action* action = ActionServer::S()->MakeAction(Id::Hash(name));
        action->SetId(Id::Hash(name));
        // The parent is the source element, so a clone that merely took over the parent pointer
        // would fail the parent check below.
        action->SetParent(source);
        executer->InsertAction(action, nullptr, -1);
    }
    // Four pairs over three actions: one event ends up with two indices and the other two with one
    // each, so the copy cannot pass with a single list shared by all events.
    const unsigned int events[][2] = {{0, 2}, {0, 0}, {2, 1}, {1, 2}};
    for (const auto& e : events) executer->AssociateActionIndexToEvent(e[0], e[1]);
    source->SetActionExecuter(executer);

    Area* clone = AddArea("clone");
    CloningVisitor cloner(clone, tmpl);
    // CloneElement only returns the new element; the caller has to append it to the area, as every
    // test here does.
    Element* copy = cloner.CloneElement(source);
    ASSERT_NE(copy, nullptr);
    clone->AppendElement(copy);
    // The cast gives null for another kind of executer, so the assertion after it also shows that
    // the copy kept the kind.
    const ActionExecuterEvent* copied = cast<ActionExecuterEvent>(copy->GetActionExecuter());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, executer);
    ASSERT_EQ(copied->GetNbActions(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_NE(copied->GetAction(i), executer->GetAction(i));
        EXPECT_EQ(copied->GetAction(i)->GetId(), executer->GetAction(i)->GetId());
        EXPECT_EQ(copied->GetAction(i)->GetParent(), copy);
    }
    for (unsigned int e = 0; e < executer->GetNbEvents(); ++e) {
        ASSERT_EQ(copied->GetNbActionsForEvent(e), executer->GetNbActionsForEvent(e)) << "event " << e;
        // The position comes first and the event second in the getters for indices.
        for (unsigned int p = 0; p < executer->GetNbActionsForEvent(e); ++p)
            EXPECT_EQ(copied->GetActionIndexForEvent(p, e), executer->GetActionIndexForEvent(p, e));
    }
}

// These links are not resolved, so the cloner can go by Ids alone. Of the three, only the one with
// the package's Id followed by the template's is changed; a lone template Id stays as it is.
TEST_F(MenuDuplicationCloning, AFullLinkNamingTheTemplateNamesTheCopy) {
    Area* tmpl = AddArea("tmpl");
    Area* other = AddArea("other");
    Element* source = AddElement(tmpl, "A", Text::Type);
    Area* clone = AddArea("clone");
    struct Case {
        const char* key;
        std::vector<Id> ids;
        Id expected;
    };
    const Case cases[] = {
        {"toTemplate", {package->GetId(), tmpl->GetId()}, clone->GetId()},
        {"toOther", {package->GetId(), other->GetId()}, other->GetId()},
        {"short", {tmpl->GetId()}, tmpl->GetId()},
    };
    for (const Case& c : cases) {
        // A separate link per case, handed to the source element's user data under the case's key.
        FullLink* link = new FullLink;
        for (Id id : c.ids) link->AddId(id);
        Variant value;
        value.SetAreaFullLink(link);
        source->AddUserData(Id::Hash(c.key), value);
    }
    CloningVisitor cloner(clone, tmpl);
    Element* copy = cloner.CloneElement(source);
    clone->AppendElement(copy);
    for (const Case& c : cases) {
        const Variant* value = copy->GetUserData(Id::Hash(c.key));
        ASSERT_NE(value, nullptr) << c.key;
        const FullLink* link = value->GetAreaFullLink();
        ASSERT_NE(link, nullptr) << c.key;
        // The copy must have a link object of its own, since the two now name different areas.
        EXPECT_NE(link, source->GetUserData(Id::Hash(c.key))->GetAreaFullLink()) << c.key;
        EXPECT_EQ(link->GetObjectCount(), c.ids.size()) << c.key;
        // In each case the area's Id is the last one, so index 1 is read for the long links and
        // index 0 for the short one.
        EXPECT_EQ(link->GetObjectId(static_cast<unsigned int>(c.ids.size() - 1)), c.expected) << c.key;
    }
}

TEST_F(MenuDuplicationCloning, AResolvedFullLinkNamingTheTemplateHoldsTheCopy) {
    // Resolved links (a list-box item is copied after its package was read): the item naming the
    // template is replaced by the copy, the others are kept.
    Area* tmpl = AddArea("tmpl");
    Area* other = AddArea("other");
    Element* source = AddElement(tmpl, "A", Text::Type);
    Area* clone = AddArea("clone");
    struct Case {
        const char* key;
        std::vector<Id> ids;
        const Area* area;
        // Set only for the link of three items; it also decides whether the variant is written and
        // read as an element link or as an area link.
        const Element* last;
    };
    const Case cases[] = {
        {"toTemplate", {package->GetId(), tmpl->GetId()}, clone, nullptr},
        {"toTemplateElement", {package->GetId(), tmpl->GetId(), source->GetId()}, clone, source},
        {"toOther", {package->GetId(), other->GetId()}, other, nullptr},
    };
    for (const Case& c : cases) {
        FullLink* link = new FullLink;
        for (Id id : c.ids) link->AddId(id);
        // Must come before the cloning: a resolved link holds pointers beside its Ids, and those
        // pointers are what this test follows into the copy.
        ASSERT_TRUE(link->Resolve(package)) << c.key;
        Variant value;
        if (c.last) value.SetElementFullLink(link);
        else value.SetAreaFullLink(link);
        source->AddUserData(Id::Hash(c.key), value);
    }
    CloningVisitor cloner(clone, tmpl);
    Element* copy = cloner.CloneElement(source);
    clone->AppendElement(copy);
    for (const Case& c : cases) {
        const Variant* value = copy->GetUserData(Id::Hash(c.key));
        ASSERT_NE(value, nullptr) << c.key;
        const FullLink* link = c.last ? value->GetElementFullLink() : value->GetAreaFullLink();
        ASSERT_NE(link, nullptr) << c.key;
        EXPECT_TRUE(link->IsResolved()) << c.key;
        EXPECT_EQ(link->GetObject(0), package) << c.key;
        EXPECT_EQ(link->GetObject(1), c.area) << c.key;
        // Only the area item is swapped: the link then holds the package, the clone and still the
        // template's own element, not the element's copy.
        if (c.last) { EXPECT_EQ(link->GetObject(2), c.last) << c.key << ": the element item is kept"; }
        const Variant* original = source->GetUserData(Id::Hash(c.key));
        const FullLink* originalLink = c.last ? original->GetElementFullLink() : original->GetAreaFullLink();
        // Cloning writes to the new link alone, so the source's link still holds tmpl where the
        // copy's holds clone.
        EXPECT_EQ(originalLink->GetObject(1), c.area == clone ? tmpl : other) << c.key << ": the template's own link";
    }
}

// The cloned elements stand in a third area, which shows that what matters is the area a link
// shows, not the area its element is in.
TEST_F(MenuDuplicationCloning, AnInstanceLinkShowingTheTemplateShowsTheCopy) {
    Area* tmpl = AddArea("tmpl");
    Area* other = AddArea("other");
    Area* holder = AddArea("holder");
    AreaLink* self = AddInstance(holder, "self", tmpl, false);
    AreaLink* elsewhere = AddInstance(holder, "elsewhere", other, false);
    Area* clone = AddArea("clone");
    CloningVisitor cloner(clone, tmpl);
    const AreaLink* const sources[] = {self, elsewhere};
    Area* const expected[] = {clone, other};
    // Index 0 is "self" and 1 is "elsewhere", the order in which they were appended, so sources
    // and expected line up with the holder's elements.
    for (int i = 0; i < 2; ++i) {
        Element* copy = cloner.CloneElement(holder->GetElement(i));
        clone->AppendElement(copy);
        EXPECT_EQ(cast<AreaInstance>(copy->GetWidget())->GetLink().GetArea(), expected[i]);
        EXPECT_EQ(sources[i]->GetArea(), i == 0 ? tmpl : other);
    }
}

TEST_F(MenuDuplicationCloning, PlainLinksShareOneCopyAndALinkAskingForItsOwnGetsOne) {
    Area* inner = AddArea("inner");
    Area* tmpl = AddArea("tmpl");
    AddInstance(tmpl, "p1", inner, false);
    AddInstance(tmpl, "p2", inner, false);
    // The only one of the three links that asks for a copy of its own.
    AddInstance(tmpl, "own", inner, true);
    Area* copy = CopyOf(tmpl);
    ASSERT_EQ(copy->GetNbElement(), 3);
    const Area* shown[3];
    // The copy keeps the template's element order, so 0 and 1 are the plain links and 2 is the one
    // asking.
    for (int i = 0; i < 3; ++i) shown[i] = cast<AreaInstance>(copy->GetElement(i)->GetWidget())->GetLink().GetArea();
    EXPECT_NE(shown[0], inner);
    EXPECT_EQ(shown[0], shown[1]) << "one shared copy";
    EXPECT_NE(shown[2], inner);
    EXPECT_NE(shown[2], shown[0]) << "a private one";
    // One copy of tmpl, one of inner shared by p1 and p2, and one of inner for "own".
    EXPECT_EQ(NbCopies(), 3);
}

TEST_F(MenuDuplicationCloning, LinksNotFollowedInsideACopy) {
    struct Case {
        const char* name;
        const BaseObject::ObjectTypeInfo* widget;
        bool bDuplicatable;
        int link;  // which link of the widget shows the inner area
    };
    const Case cases[] = {
        {"shared instance", AreaInstance::Type, false, 0},
        {"edit-box field", EditBox::Type, true, 0},
        {"list-box item", ListBox::Type, true, 0},
        {"slider header", Slider::Type, true, 0},
    };
    for (const Case& c : cases) {
        // A new package for each case lets NbCopies count that case only; TearDown frees the last
        // one.
        delete package;
        package = new Package;
        Area* inner = AddArea("inner");
        Area* tmpl = AddArea("tmpl");
        Element* element = AddElement(tmpl, "W", c.widget, c.bDuplicatable);
        // The link is left plain. In a duplicatable area instance it would be followed, as the
        // test before shows; here the element's mark or the kind of widget prevents that.
        element->GetWidget()->GetAreaLink(c.link)->SetArea(package, inner);
        CopyOf(tmpl);
        // Following the link would copy inner as well and give 2.
        EXPECT_EQ(NbCopies(), 1) << c.name << ": only the template is copied";
    }
}

TEST_F(MenuDuplicationCloning, TheForceFlagClonesEveryFocusableAndKeepsThemMarked) {
    Area* tmpl = AddArea("tmpl");
    // Both elements are unmarked and would be shared in an ordinary copy; they differ in that only
    // the button's element is a Focusable.
    Element* focusable = AddElement(tmpl, "F", ButtonInstance::Type, false);
    ASSERT_NE(cast<Focusable>(focusable), nullptr);
    Element* plain = AddElement(tmpl, "T", Text::Type, false);
    ASSERT_EQ(cast<Focusable>(plain), nullptr);
    Area* copy = CopyOf(tmpl, true);
    ASSERT_EQ(copy->GetNbElement(), 2);
    EXPECT_NE(copy->GetElement(0), focusable) << "cloned";
    EXPECT_NE(cast<Focusable>(copy->GetElement(0)), nullptr);
    EXPECT_EQ(copy->GetElement(1), plain) << "a plain element stays shared";
    // The forced walk sets the mark on the template's own element and does not take it back, so it
    // changes every later copy of that template.
    EXPECT_TRUE(focusable->IsDuplicatable()) << "the template's element keeps the mark";
    EXPECT_FALSE(plain->IsDuplicatable());
    // No force this time: the focusable is cloned only because of the mark left by the first copy.
    Area* later = CopyOf(tmpl, false);
    EXPECT_NE(later->GetElement(0), focusable) << "a later plain copy clones it too";
}

TEST_F(MenuDuplicationCloning, TheCopysFocusablesNameTheCopysNeighbours) {
    // F1 and F2 are cloned, S is shared; F1 down is F2, F2 up is F1, F2 down is S.
    Area* tmpl = AddArea("tmpl");
    Focusable* f1 = cast<Focusable>(AddElement(tmpl, "F1", ButtonInstance::Type, true));
    Focusable* f2 = cast<Focusable>(AddElement(tmpl, "F2", ButtonInstance::Type, true));
    Focusable* s = cast<Focusable>(AddElement(tmpl, "S", ButtonInstance::Type, false));
    ASSERT_TRUE(f1 && f2 && s);
    const InputType any(InputType::ANY);
    // Links are set up in both directions, so the copy has to find neighbours that come after an
    // element as well as before it.
    f1->InsertNeighbor(any, Direction::DOWN, f2);
    f2->InsertNeighbor(any, Direction::UP, f1);
    f2->InsertNeighbor(any, Direction::DOWN, s);
    s->InsertNeighbor(any, Direction::UP, f2);
    Area* copy = CopyOf(tmpl);
    // Elements 0 and 1 are the clones of F1 and F2; element 2 is S itself.
    Focusable* c1 = cast<Focusable>(copy->GetElement(0));
    Focusable* c2 = cast<Focusable>(copy->GetElement(1));
    ASSERT_TRUE(c1 && c2);
    ASSERT_NE(c1, f1);
    // The neighbour is matched by Id within the copy, so the clone of F1 leads to the clone of F2
    // and not back into the template.
    EXPECT_EQ(c1->GetNeighbor(any, Direction::DOWN), c2);
    EXPECT_EQ(c2->GetNeighbor(any, Direction::UP), c1);
    EXPECT_EQ(c2->GetNeighbor(any, Direction::DOWN), s) << "the shared element, found in the copy";
    // S is one object standing in both areas, so pointing it at the copy's F2 would change the
    // template too.
    EXPECT_EQ(s->GetNeighbor(any, Direction::UP), f2) << "a shared element keeps its template's neighbours";
    EXPECT_EQ(f1->GetNeighbor(any, Direction::DOWN), f2);
}

TEST_F(MenuDuplicationCloning, TheNeighbourRebuildTakesTheTemplatesElementOfTheIdOnlyWhenFocusable) {
    // Two template elements share the Id "X": a text and a focusable whose down neighbour is G.
    // The copy's "X" focusable learns its neighbours from the first "X" only when that is a focusable.
    struct Case {
        const char* name;
        bool bTextFirst;
        bool bNeighbour;
    };
    const Case cases[] = {{"the focusable first", false, true}, {"the text first", true, false}};
    for (const Case& c : cases) {
        delete package;
        package = new Package;
        Area* tmpl = AddArea("tmpl");
        // One of the two calls around the focusable runs, so the text "X" lands before or after it
        // and the template has three elements either way.
        if (c.bTextFirst) AddElement(tmpl, "X", Text::Type);
        Focusable* f = cast<Focusable>(AddElement(tmpl, "X", ButtonInstance::Type));
        if (!c.bTextFirst) AddElement(tmpl, "X", Text::Type);
        Focusable* g = cast<Focusable>(AddElement(tmpl, "G", ButtonInstance::Type));
        ASSERT_TRUE(f && g) << c.name;
        const InputType any(InputType::ANY);
        // The only neighbour in the template, so whatever the copy's "X" knows must have come from
        // f.
        f->InsertNeighbor(any, Direction::DOWN, g);
        Area* copy = CopyOf(tmpl);
        ASSERT_EQ(copy->GetNbElement(), 3) << c.name;
        // With the text first the focusable is element 1, otherwise element 0; "G" is element 2 in
        // both cases.
        Focusable* cf = cast<Focusable>(copy->GetElement(c.bTextFirst ? 1 : 0));
        Focusable* cg = cast<Focusable>(copy->GetElement(2));
        ASSERT_TRUE(cf && cg) << c.name;
        ASSERT_NE(cf, f) << c.name;
        // With the text first, the search for "X" in the template ends at the text, which has no
        // neighbours to give, so the clone gets null although f has one.
        EXPECT_EQ(cf->GetNeighbor(any, Direction::DOWN), c.bNeighbour ? cg : nullptr) << c.name;
        EXPECT_EQ(f->GetNeighbor(any, Direction::DOWN), g) << c.name;
    }
}

}  // namespace
