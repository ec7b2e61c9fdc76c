// Full links across packages and through the areas that widgets show, area links with their tags
// and duplication flags, and what a link to something not loaded gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_engine/core/engine.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_props.h"

namespace menutest {
namespace {

using namespace sorvo;

// Returns the object it was given, so naming fits inside the Append and Insert calls below.
template <class T>
T& Named(T& object, const char* name) {
    object.SetId(Id::Hash(name));
    return object;
}

// "MENU": the page "MAIN" whose element "FRAME" shows a copy of the area "PANEL" (origin
// "PANEL") holding the element "OK"; "OK" has the keyframe "IN". "HELP" holds the area "INDEX".
struct World {
    // Builds the whole tree bottom-up inside one constructor. Each new object here ends up
    // attached to a package, an area, an element or a widget, which is what frees it later. An
    // object added to World but never attached would leak.
    World() {
        Named(menu, "MENU");
        Named(help, "HELP");
        menu.AppendArea(&Named(main, "MAIN"));
        menu.AppendArea(&Named(panel, "PANEL"));
        // The panel and its copy share the origin "PANEL", while the copy's own Id is that of
        // "PANEL_copy". A path that names "PANEL" after "FRAME" can therefore reach the copy only
        // by its origin, not by its own Id.
        panel.SetOriginId(Id::Hash("PANEL"));
        copy.SetOriginId(Id::Hash("PANEL"));
        Named(copy, "PANEL_copy");
        menu.AppendArea(&copy);
        copy.AppendElement(&Named(ok, "OK"));
        ok.InsertKeyframe(&Named(in, "IN"));
        // The widget's first area link is what "FRAME" shows. It points at the copy, and "OK"
        // lives in the copy alone, so a path that wrongly went to the panel would find no "OK".
        frame.SetWidget(&instance);
        instance.GetAreaLink(0)->SetArea(&menu, &copy);
        main.AppendElement(&Named(frame, "FRAME"));
        help.AppendArea(&Named(index, "INDEX"));
    }
    // Held by value, so destroying World destroys the packages and what was attached to them. The
    // constructor's body runs after all the members are initialised, so it can use the references
    // declared further down.
    Package menu, help;
    // The packages free their areas, the areas their elements, the elements their widget and
    // keyframes.
    Area& main = *new Area;
    // A reference member deletes nothing when World goes. These are only handles for the tests to
    // compare addresses with.
    Area& panel = *new Area;
    Area& copy = *new Area;
    Area& index = *new Area;
    Element& frame = *new Element;
    Element& ok = *new Element;
    Keyframe& in = *new Keyframe;
    AreaInstance& instance = *new AreaInstance;
};

// Gives each test a fresh World but no engine. A test that looks up a package other than the
// context one has to call Load first.
class MenuDocumentLinks : public PropertyTest {
protected:
    // The World is built inside the base fixture's set-up and released before its tear-down.
    void SetUp() override {
        PropertyTest::SetUp();
        world = std::make_unique<World>();
    }
    void TearDown() override {
        // Tests that never called Load have no engine, and then there is no root to empty.
        if (Engine::S()) {
            // The packages are the test's: they leave the root before the engine would unload them.
            EngineRoot& root = Engine::S()->GetRootObject();
            while (root.GetNbPackages() > 0) root.RemovePackage(root.GetPackage(0));
            Engine::DeleteSingleton();
        }
        // Reset only after the engine is gone, so the root never lists a freed package, and before
        // the base tear-down.
        world.reset();
        PropertyTest::TearDown();
    }
    // An engine whose root lists both packages.
    void Load() {
        // The singleton has to be set before the root can be reached through it. TearDown deletes
        // it again.
        Engine::SetSingleton(new Engine);
        Engine::S()->GetRootObject().AppendPackage(&world->menu);
        Engine::S()->GetRootObject().AppendPackage(&world->help);
    }
    // Adds the path as Ids only, so nothing is looked up until Resolve. Position gives each item
    // its kind: the package first, then area and element in turn. The flag marks the last Id as a
    // keyframe, which takes it out of that turn.
    static void Build(FullLink& link, std::initializer_list<const char*> path, bool keyframe = false) {
        for (const char* item : path) link.AddId(Id::Hash(item));
        if (keyframe) link.SetLastObjectType(Keyframe::Type);
    }

    // A pointer rather than a plain member, so TearDown can choose the moment the packages die
    // instead of leaving it to the fixture's destructor.
    std::unique_ptr<World> world;
};

// Runs a table of paths against the same World, with MENU as the context package. The table is
// checked for the returned result, the object at each position and the counts.
TEST_F(MenuDocumentLinks, EachPathResolvesToItsItemsOrNullsFromTheFirstMissingOne) {
    Load();
    World& w = *world;
    struct Row {
        const char* label;
        // An initializer_list only refers to its array. The arrays live as long as the table
        // because the rows are initialised in place with braces; a copy of a row kept beyond the
        // table would dangle.
        std::initializer_list<const char*> path;
        bool keyframe;
        bool result;
        std::vector<const EngineObject*> items;
        // The counts come from the shape of the path, not from what was found. For example, MENU,
        // MAIN, NONE, PANEL gives two areas and one element although NONE does not exist.
        unsigned int areas, elements;
    };
    // A package alone fails and its item is null even though MENU is loaded, because a full link
    // needs an area. HELP with MAIN nulls the package too, since HELP has no such area. In the
    // longer paths the items before the missing one stay resolved.
    const Row rows[] = {
        {"a package alone", {"MENU"}, false, false, {nullptr}, 0, 0},
        {"package and area", {"MENU", "MAIN"}, false, true, {&w.menu, &w.main}, 1, 0},
        {"another loaded package", {"HELP", "INDEX"}, false, true, {&w.help, &w.index}, 1, 0},
        {"through the shown copy", {"MENU", "MAIN", "FRAME", "PANEL", "OK"}, false, true,
         {&w.menu, &w.main, &w.frame, &w.copy, &w.ok}, 2, 2},
        {"to a keyframe", {"MENU", "MAIN", "FRAME", "PANEL", "OK", "IN"}, true, true,
         {&w.menu, &w.main, &w.frame, &w.copy, &w.ok, &w.in}, 2, 2},
        {"a missing element", {"MENU", "MAIN", "NONE", "PANEL"}, false, false, {&w.menu, &w.main, nullptr, nullptr}, 2, 1},
        {"an area the widget does not show", {"MENU", "MAIN", "FRAME", "INDEX", "OK"}, false, false,
         {&w.menu, &w.main, &w.frame, nullptr, nullptr}, 2, 2},
        {"a missing keyframe", {"MENU", "MAIN", "FRAME", "PANEL", "OK", "OUT"}, true, false,
         {&w.menu, &w.main, &w.frame, &w.copy, &w.ok, nullptr}, 2, 2},
        {"a package not loaded", {"GONE", "MAIN"}, false, false, {nullptr, nullptr}, 1, 0},
        {"an area of another package", {"HELP", "MAIN"}, false, false, {nullptr, nullptr}, 1, 0},
    };
    for (const Row& row : rows) {
        FullLink link;
        Build(link, row.path, row.keyframe);
        EXPECT_EQ(link.Resolve(&w.menu), row.result) << row.label;
        // True for the failing rows as well: it tells that Resolve has run, not that it found
        // everything.
        EXPECT_TRUE(link.IsResolved()) << row.label;
        // An assertion, not an expectation, because the loop below indexes row.items with the
        // link's own count.
        ASSERT_EQ(link.GetObjectCount(), row.items.size()) << row.label;
        for (unsigned int i = 0; i < link.GetObjectCount(); ++i)
            EXPECT_EQ(link.GetObject(i), row.items[i]) << row.label << ", item " << i;
        EXPECT_EQ(link.GetAreaCount(), row.areas) << row.label;
        EXPECT_EQ(link.GetElementCount(), row.elements) << row.label;
    }
}

// Covers a link that is resolved twice, failing first and succeeding once the element exists, and
// then a link whose keyframe belongs to an element directly on the page.
TEST_F(MenuDocumentLinks, AMissingElementKeepsTheAreaAndAKeyframeLinkGivesItsKeyframe) {
    Load();
    FullLink broken;
    Build(broken, {"MENU", "MAIN", "NONE"});
    EXPECT_FALSE(broken.Resolve(&world->menu));
    // The getters for the last area and the last element answer separately. MAIN was found, so it
    // is still given although the element after it is null.
    EXPECT_EQ(broken.GetLastArea(), &world->main);
    EXPECT_EQ(broken.GetLastElement(), nullptr);
    EXPECT_EQ(broken.GetLastObject(), nullptr);
    // The missing item still names what it sought, and is found once it is there.
    EXPECT_EQ(broken.GetObjectId(2), Id::Hash("NONE"));
    // The failed Resolve kept the Id of "NONE", so the same link can be resolved again without
    // being rebuilt. MAIN takes over the new element.
    world->main.AppendElement(&Named(*new Element, "NONE"));
    EXPECT_TRUE(broken.Resolve(&world->menu));
    EXPECT_EQ(broken.GetLastElement(), world->main.FindElement(Id::Hash("NONE")));

    // (package, area, element, keyframe): one area, one element, the keyframe last.
    world->main.AppendElement(&Named(*new Element, "TITLE"));
    world->main.FindElement(Id::Hash("TITLE"))->InsertKeyframe(&Named(*new Keyframe, "SHOW"));
    FullLink link;
    // Without the keyframe mark the fourth item would count as a second area. With it, the three
    // items after the package are one area, one element and the keyframe, and the counts are right
    // even before Resolve.
    Build(link, {"MENU", "MAIN", "TITLE", "SHOW"}, true);
    EXPECT_EQ(link.GetAreaCount(), 1u);
    EXPECT_EQ(link.GetElementCount(), 1u);
    ASSERT_TRUE(link.Resolve(&world->menu));
    // The area finds the keyframe although it was inserted into one of its elements.
    EXPECT_EQ(link.GetKeyframe(), world->main.FindKeyframe(Id::Hash("SHOW")));
    EXPECT_EQ(link.GetObjectId(3), Id::Hash("SHOW")) << "read back from the object";
}

TEST_F(MenuDocumentLinks, TheContextPackageNeedsNoRoot) {
    // Makes sure no engine is left, because a root listing MENU or HELP would hide whether the
    // context package alone was enough.
    ASSERT_EQ(Engine::S(), nullptr);
    FullLink own, other;
    Build(own, {"MENU", "MAIN"});
    Build(other, {"HELP", "INDEX"});
    EXPECT_TRUE(own.Resolve(&world->menu));
    EXPECT_EQ(own.GetLastArea(), &world->main);
    // HELP exists in World, but with no root there is nothing to find it through. Both items keep
    // their Ids, as the checks below show, so the link could be resolved later.
    EXPECT_FALSE(other.Resolve(&world->menu)) << "no engine: no other package";
    EXPECT_EQ(other.GetObject(0), nullptr);
    EXPECT_EQ(other.GetObjectId(0), Id::Hash("HELP")) << "a package not found keeps its Id";
    EXPECT_EQ(other.GetObjectId(1), Id::Hash("INDEX"));
}

// An entry holds either an Id or an object and has to tell them apart without borrowing a bit from
// the Id.
TEST_F(MenuDocumentLinks, AnItemTellsAnIdFromAnObjectWhateverItsBits) {
    using Entry = FullLink::FullLinkEntry;
    // Zero, the lowest bit, the highest bit and all bits set: a tag hidden in the value would
    // misread at least one of these or change it on the way back.
    for (unsigned int value : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
        // The braces matter. With parentheses this line would declare a function that takes an Id
        // named value.
        const Entry entry{Id(value)};
        EXPECT_TRUE(entry.HoldsId()) << value;
        EXPECT_EQ(entry.GetId(), Id(value)) << value;
        EXPECT_EQ(entry.GetObject(), nullptr) << value;
    }
    // The cast selects the constructor for objects. The entry does not own the area, which stays
    // with its package.
    const Entry object{static_cast<EngineObject*>(&world->main)};
    EXPECT_FALSE(object.HoldsId());
    EXPECT_EQ(object.GetObject(), &world->main);
    // The entry gives an empty Id and does not ask its object. Reading the Id back from a resolved
    // object is done by FullLink::GetObjectId.
    EXPECT_EQ(object.GetId(), Id());
    EXPECT_FALSE(Entry(static_cast<EngineObject*>(nullptr)).HoldsId()) << "a null object is no Id";
}

// Tags name one package and one area and are looser than a full link: a package without an area
// resolves, and so does a tag without a package.
TEST_F(MenuDocumentLinks, TagsResolveToThePackageAndItsArea) {
    Load();
    World& w = *world;
    struct Row {
        const char* label;
        const char* package;  // "" for Id 0
        const char* area;
        bool result;
        const Package* foundPackage;
        const Area* foundArea;
    };
    // With a missing area the package found is still handed back, unlike in a full link, where
    // HELP with MAIN gives null for both.
    const Row rows[] = {
        {"empty", "", "MAIN", true, nullptr, nullptr},
        {"the context", "MENU", "MAIN", true, &w.menu, &w.main},
        {"another loaded package", "HELP", "INDEX", true, &w.help, &w.index},
        {"a package alone", "HELP", "", true, &w.help, nullptr},
        {"a missing area", "HELP", "MAIN", false, &w.help, nullptr},
        {"a package not loaded", "GONE", "MAIN", false, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        AreaLinkTags tags;
        tags.SetPackageId(Id::Hash(row.package));
        tags.SetAreaId(Id::Hash(row.area));
        // Both start at objects that are wrong for the rows that expect null, so a null result
        // shows that Resolve wrote it and did not leave the argument alone.
        Package* package = &w.help;
        Area* area = &w.main;
        EXPECT_EQ(tags.Resolve(package, area, &w.menu), row.result) << row.label;
        EXPECT_EQ(package, row.foundPackage) << row.label;
        EXPECT_EQ(area, row.foundArea) << row.label;
    }
}

// A link needs duplication while it uses a duplicated area and the copy has not been made. The
// force-focusable flag is kept separately and does not change the answer.
TEST_F(MenuDocumentLinks, DuplicationFlagsAndTagsOfAnAreaLink) {
    AreaLink link;
    EXPECT_FALSE(link.IsUsingDuplicatedArea());
    EXPECT_FALSE(link.IsNeedingDuplication());
    link.SetUsingDuplicatedArea(true);
    EXPECT_TRUE(link.IsNeedingDuplication());
    link.SetForceFocusableDuplication(true);
    EXPECT_TRUE(link.IsNeedingDuplication()) << "the flags are apart";
    link.SetAlreadyDuplicated(true);
    // Marking the copy as made ends the need but not the use, so the other two flags still read
    // true.
    EXPECT_FALSE(link.IsNeedingDuplication());
    EXPECT_TRUE(link.IsUsingDuplicatedArea());
    EXPECT_TRUE(link.GetForceFocusableDuplication());

    ASSERT_NE(link.GetLinkTags(), nullptr) << "a new link has tags";
    // SetArea writes the Ids of both objects into the tags, and setting nulls below clears the
    // package Id again.
    link.SetArea(&world->menu, &world->panel);
    EXPECT_EQ(link.GetLinkTags()->GetPackageId(), Id::Hash("MENU"));
    EXPECT_EQ(link.GetLinkTags()->GetAreaId(), Id::Hash("PANEL"));
    link.SetArea(nullptr, nullptr);
    EXPECT_EQ(link.GetLinkTags()->GetPackageId(), Id());
    link.SetArea(&world->menu, &world->panel);
    link.ReleaseLinkTags();
    EXPECT_EQ(link.GetLinkTags(), nullptr);
    EXPECT_EQ(link.GetArea(), &world->panel) << "a released link keeps its area";
    EXPECT_EQ(link.GetPackage(), &world->menu);
    // After a release the link works without tags: SetArea changes the area but must cope with
    // having none to write to.
    link.SetArea(&world->help, &world->index);
    EXPECT_EQ(link.GetLinkTags(), nullptr) << "no tags come back";
}

// Copies once with an area given, once by assignment and once with the default area, to separate
// what follows the source from what the caller decides.
TEST_F(MenuDocumentLinks, CopyingAnAreaLinkTakesTagsFlagsAndPackageButNotTheParent) {
    AreaLink source, target;
    source.SetArea(&world->menu, &world->panel);
    source.SetUsingDuplicatedArea(true);
    source.SetForceFocusableDuplication(true);
    source.SetParent(&world->instance);

    // The tags are taken from the source and not worked out from the area given. The copy's own Id
    // is "PANEL_copy", yet the target's tag still says "PANEL".
    target.CopyFrom(&source, &world->copy);
    EXPECT_EQ(target.GetArea(), &world->copy) << "the area given";
    EXPECT_EQ(target.GetPackage(), &world->menu);
    EXPECT_EQ(target.GetParent(), nullptr);
    EXPECT_TRUE(target.IsNeedingDuplication());
    EXPECT_TRUE(target.GetForceFocusableDuplication());
    ASSERT_NE(target.GetLinkTags(), nullptr);
    EXPECT_EQ(target.GetLinkTags()->GetAreaId(), Id::Hash("PANEL"));

    // A source without tags destroys the target's; one with tags makes them again.
    source.ReleaseLinkTags();
    target = source;
    EXPECT_EQ(target.GetLinkTags(), nullptr);
    EXPECT_EQ(target.GetArea(), &world->panel) << "assignment copies with the source's area";
    AreaLink tagged;
    tagged.SetArea(&world->help, &world->index);
    // The target has lost its tags by now, so this copy has to make new ones and not just fill in
    // existing ones.
    target.CopyFrom(&tagged);
    ASSERT_NE(target.GetLinkTags(), nullptr);
    EXPECT_EQ(target.GetLinkTags()->GetPackageId(), Id::Hash("HELP"));
    EXPECT_FALSE(target.IsUsingDuplicatedArea()) << "the flags follow the source";
}

}  // namespace
}  // namespace menutest
