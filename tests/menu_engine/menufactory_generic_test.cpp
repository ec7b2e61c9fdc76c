// Generic objects: the game finds a package's named entry points through the server, in the first
// registered table that holds the name; tables own their objects; a property read or written
// through a generic object acts on the object its full link resolves to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_engine/core/engine.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "tests/support/menu_props.h"

namespace menutest {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// A page of a package with one property of its own: its position.
class LinkedArea : public Area {
    SORVO_OBJECT(LinkedArea, Area)
    SORVO_PROPERTIES(LinkedArea)
public:
    RefPtr<AnonymousType> GetPosition(const AnonymousType&) const {
        return RefPtr<AnonymousType>(new SpecificType<Vector2D<short>>(position));
    }
    void SetPosition(const AnonymousType& value, const AnonymousType&) { position = value.GetData<Vector2D<short>>(); }

    Vector2D<short> position{12, 34};
};
SORVO_DEFINE_TYPE(LinkedArea, Area);
const TypedProperty<LinkedArea> LinkedArea::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::POSITION, 0, &LinkedArea::GetPosition, &LinkedArea::SetPosition},
};
MapPropertySet LinkedArea::ms_propertiesSet(LinkedArea::ms_propertiesArray,
                                            SORVO_COUNT_OF(LinkedArea::ms_propertiesArray));

// A generic object of the name whose link holds the Ids of the path (not yet resolved).
GenericObject* MakeGeneric(const char* name, std::initializer_list<const char*> path) {
    GenericObject* object = new GenericObject;
    object->SetId(Id::Hash(name));
    for (const char* item : path) object->GetLink().AddId(Id::Hash(item));
    return object;
}

// Two packages' tables and the server; gone before the test checks the engine heap.
struct Tables {
    GenericObjectTable first, second;
    GenericObjectServer server;
};

class MenuGenericObjects : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        tables = std::make_unique<Tables>();
    }
    void TearDown() override {
        tables.reset();
        PropertyTest::TearDown();
    }

    std::unique_ptr<Tables> tables;
    GenericObjectTable& first() { return tables->first; }
    GenericObjectTable& second() { return tables->second; }
    GenericObjectServer& server() { return tables->server; }
};

TEST_F(MenuGenericObjects, TheFirstRegisteredTableOfANameAnswers) {
    GenericObject* mine = MakeGeneric("P_INFO_CALENDAR_NEWCLIENT", {});
    GenericObject* theirs = MakeGeneric("P_INFO_CALENDAR_NEWCLIENT", {});
    GenericObject* onlyLater = MakeGeneric("P_MAIN", {});
    first().AddToTable(mine);
    second().AddToTable(theirs);
    second().AddToTable(onlyLater);
    server().RegisterGenericObjectTable(&first());
    server().RegisterGenericObjectTable(&second());

    EXPECT_EQ(Id::Hash("P_INFO_CALENDAR_NEWCLIENT").GetValue(), 0xA03253E7u) << "standard CRC-32 of the name";
    EXPECT_EQ(server().FindGenericObject("P_INFO_CALENDAR_NEWCLIENT"), mine);
    EXPECT_EQ(server().FindGenericObject(Id::Hash("P_INFO_CALENDAR_NEWCLIENT")), mine);
    EXPECT_EQ(server().FindGenericObject("P_MAIN"), onlyLater) << "a later table answers for what earlier ones lack";
    EXPECT_EQ(server().FindGenericObject("P_NOWHERE"), nullptr);
    EXPECT_EQ(server().FindGenericObject(""), nullptr);

    // The first package goes: its names are gone, the second's remain.
    server().UnRegisterGenericObjectTable(&first());
    EXPECT_EQ(server().FindGenericObject("P_INFO_CALENDAR_NEWCLIENT"), theirs);
    server().UnRegisterGenericObjectTable(&second());
    EXPECT_EQ(server().FindGenericObject("P_MAIN"), nullptr);
    server().UnRegisterGenericObjectTable(&second());  // no longer listed: nothing
    EXPECT_EQ(server().GetNbGenericObjectTable(), 0);
}

TEST_F(MenuGenericObjects, ATableRegisteredTwiceStaysFoundUntilBothEntriesGo) {
    first().AddToTable(MakeGeneric("P_MAIN", {}));
    server().RegisterGenericObjectTable(&first());
    server().RegisterGenericObjectTable(&first());
    server().UnRegisterGenericObjectTable(&first());
    EXPECT_NE(server().FindGenericObject("P_MAIN"), nullptr);
    server().UnRegisterGenericObjectTable(&first());
    EXPECT_EQ(server().FindGenericObject("P_MAIN"), nullptr);
}

TEST_F(MenuGenericObjects, ATableKeepsItsObjectsInLoadOrderAndTheFirstOfAnIdAnswers) {
    GenericObject* a = MakeGeneric("A", {});
    GenericObject* b = MakeGeneric("B", {});
    GenericObject* a2 = MakeGeneric("A", {});
    for (GenericObject* o : {a, b, a2}) first().AddToTable(o);
    ASSERT_EQ(first().GetNbGenericObjects(), 3u);
    EXPECT_EQ(first().GetGenericObject(0u), a);
    EXPECT_EQ(first().GetGenericObject(2u), a2);
    EXPECT_EQ(first().GetGenericObject(3u), nullptr);
    EXPECT_EQ(first().GetGenericObject(Id::Hash("A")), a);
    EXPECT_EQ(first().GetGenericObject(Id::Hash("C")), nullptr);
}

TEST_F(MenuGenericObjects, DeletingATableDeletesItsObjectsIntoTheirPool) {
    MemoryPoolImpl& pool = GenericObject::ms_pool;
    pool.Initialize();
    ASSERT_TRUE(pool.AllocateChunk(2, nullptr));
    {
        GenericObjectTable* table = new GenericObjectTable;
        GenericObject* pooled = MakeGeneric("A", {"PKG", "AREA"});
        pool.Enable(false);
        GenericObject* heaped = MakeGeneric("B", {});
        EXPECT_TRUE(pool.ContainsObject(pooled));
        EXPECT_TRUE(heap.IsLive(heaped));
        table->AddToTable(pooled);
        table->AddToTable(heaped);
        const int freesBefore = heap.Frees();
        delete table;
        EXPECT_FALSE(heap.IsLive(heaped));
        EXPECT_EQ(heap.BadFrees(), 0);
        EXPECT_GE(heap.Frees() - freesBefore, 3) << "the table, the heap object, the pooled object's link";
    }
    {
        // An empty table deletes nothing but itself; emptying twice is harmless.
        GenericObjectTable* table = new GenericObjectTable;
        table->DeleteContent();
        const int freesBefore = heap.Frees();
        delete table;
        EXPECT_EQ(heap.Frees() - freesBefore, 1);
    }
    pool.UnInitialize();
    EXPECT_EQ(heap.BadFrees(), 0);
}

// A package "MENU" with the page "P_INFO" (its element "TITLE" with the keyframe "IN") and a
// second package "HELP" loaded through the engine root.
struct Packages {
    Packages() {
        menu.SetId(Id::Hash("MENU"));
        help.SetId(Id::Hash("HELP"));
        page.SetId(Id::Hash("P_INFO"));
        helpPage.SetId(Id::Hash("P_HELP"));
        title.SetId(Id::Hash("TITLE"));
        keyframe.SetId(Id::Hash("IN"));
        title.InsertKeyframe(&keyframe);
        page.AppendElement(&title);
        menu.AppendArea(&page);
        help.AppendArea(&helpPage);
    }
    Package menu, help;
    LinkedArea& page = *new LinkedArea;  // the packages free their areas
    Area& helpPage = *new Area;
    Element& title = *new Element;  // the page frees it, and it its keyframe
    Keyframe& keyframe = *new Keyframe;
};

class MenuFullLinks : public MenuGenericObjects {
protected:
    void SetUp() override {
        MenuGenericObjects::SetUp();
        packages = std::make_unique<Packages>();
        Engine::SetSingleton(new Engine);  // holds the packages; not started
        Engine::S()->GetRootObject().AppendPackage(&packages->menu);
        Engine::S()->GetRootObject().AppendPackage(&packages->help);
    }
    void TearDown() override {
        // The packages are the test's own: they leave the engine before it would unload them.
        Engine::S()->GetRootObject().RemovePackage(&packages->help);
        Engine::S()->GetRootObject().RemovePackage(&packages->menu);
        Engine::DeleteSingleton();
        packages.reset();
        MenuGenericObjects::TearDown();
    }

    std::unique_ptr<Packages> packages;
};

TEST_F(MenuFullLinks, ResolvingFindsEachItemOrNullsFromTheFirstMissingOne) {
    struct Row {
        std::initializer_list<const char*> path;
        bool keyframe;  // the last object type is the keyframe's
        bool resolved;
        const char* last;  // the class of the last object, "null" for none
        unsigned int areas, elements;
    };
    const Row rows[] = {
        {{}, false, true, "null", 0, 0},
        {{"MENU", "P_INFO"}, false, true, "LinkedArea", 1, 0},
        {{"MENU", "P_INFO", "TITLE"}, false, true, "Element", 1, 1},
        {{"MENU", "P_INFO", "TITLE", "IN"}, true, true, "Keyframe", 1, 1},
        {{"HELP", "P_HELP"}, false, true, "Area", 1, 0},   // another loaded package
        {{"MENU"}, false, false, "null", 0, 0},             // a package only
        {{"NONE", "P_INFO"}, false, false, "null", 1, 0},
        {{"MENU", "P_HELP"}, false, false, "null", 1, 0},
        {{"MENU", "P_INFO", "NONE"}, false, false, "null", 1, 1},
        {{"MENU", "P_INFO", "TITLE", "OUT"}, true, false, "null", 1, 1},
    };
    for (const Row& row : rows) {
        FullLink link;
        for (const char* item : row.path) link.AddId(Id::Hash(item));
        if (row.keyframe) link.SetLastObjectType(Keyframe::Type);
        const std::string label = std::to_string(row.path.size()) + " items, first " +
                                  (row.path.size() ? *row.path.begin() : "none") + ", last " + row.last;
        EXPECT_EQ(link.GetLastObject(), nullptr) << label << ": Ids are no objects";
        EXPECT_EQ(link.Resolve(&packages->menu), row.resolved) << label;
        EXPECT_TRUE(link.IsResolved()) << label;
        const EngineObject* last = link.GetLastObject();
        EXPECT_STREQ(last ? last->GetType()->GetName() : "null", row.last) << label;
        EXPECT_EQ(link.GetAreaCount(), row.areas) << label;
        EXPECT_EQ(link.GetElementCount(), row.elements) << label;
    }
}

TEST_F(MenuFullLinks, AFailedStepKeepsTheItemsFoundBeforeIt) {
    FullLink link;
    for (const char* item : {"MENU", "P_INFO", "TITLE", "OUT"}) link.AddId(Id::Hash(item));
    link.SetLastObjectType(Keyframe::Type);
    EXPECT_FALSE(link.Resolve(&packages->menu));
    EXPECT_EQ(link.GetObject(0), &packages->menu);
    EXPECT_EQ(link.GetLastArea(), &packages->page);
    EXPECT_EQ(link.GetLastElement(), &packages->title);
    EXPECT_EQ(link.GetKeyframe(), nullptr);
}

TEST_F(MenuFullLinks, ACopyKeepsItsObjectsAndResolvesAgainByTheirIds) {
    FullLink link;
    for (const char* item : {"MENU", "P_INFO", "TITLE"}) link.AddId(Id::Hash(item));
    ASSERT_TRUE(link.Resolve(&packages->menu));
    FullLink copy;
    copy.CopyFrom(&link);
    EXPECT_TRUE(copy.IsResolved());
    EXPECT_EQ(copy.GetLastElement(), &packages->title);
    EXPECT_EQ(copy.GetObjectId(1), Id::Hash("P_INFO"));
    EXPECT_TRUE(copy.Resolve(&packages->menu));
    EXPECT_EQ(copy.GetLastElement(), &packages->title);
    // Re-targeted to another area: the path now leads there.
    copy.ModifyObject(1, &packages->helpPage);
    EXPECT_EQ(copy.GetLastArea(), &packages->helpPage);
    copy.ModifyObject(2, &packages->page);
    EXPECT_EQ(copy.GetLastObjectType(), LinkedArea::Type) << "the last item's class follows its object";
}

TEST_F(MenuFullLinks, APropertyThroughAGenericObjectActsOnItsTarget) {
    GenericObject* object = MakeGeneric("P_INFO_CALENDAR_NEWCLIENT", {"MENU", "P_INFO"});
    first().AddToTable(object);
    server().RegisterGenericObjectTable(&first());
    const DetailedProperty position(gp::POSITION);

    // Unresolved: nothing to act on.
    EXPECT_EQ(object->GetDirectProperty<Vector2D<short>>(position), Trait<Vector2D<short>>::InvalidValue);
    EXPECT_EQ(object->SetDirectProperty(position, Vector2D<short>(1, 2)), 0u);
    EXPECT_EQ(packages->page.position, Vector2D<short>(12, 34));

    ASSERT_TRUE(object->GetLink().Resolve(&packages->menu));
    GenericObject* found = server().FindGenericObject("P_INFO_CALENDAR_NEWCLIENT");
    ASSERT_EQ(found, object);
    EXPECT_EQ(found->GetLink().GetLastObject(), &packages->page);
    EXPECT_EQ(found->GetDirectProperty<Vector2D<short>>(position), Vector2D<short>(12, 34));
    EXPECT_EQ(found->SetDirectProperty(position, Vector2D<short>(-5, 7)), 1u);
    EXPECT_EQ(packages->page.position, Vector2D<short>(-5, 7));
    EXPECT_TRUE(found->HasProperty(position));
    // No property of its own: none, or only its base's once an engine start merged them in.
    const unsigned int own = found->GetPropertySet()->GetPropertiesCount();
    EXPECT_TRUE(own == 0u || own == sorvo::NamedObject::GetClassPropertySet()->GetPropertiesCount()) << own;
}

}  // namespace menutest
