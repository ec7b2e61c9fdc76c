// User data: named items read back by typed getters that never convert between kinds; one item
// per name; links owned by their items; text references resolved through the string server.
#include <gtest/gtest.h>

#include <memory>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/stringtable.h"
#include "tests/support/menu_props.h"

namespace menutest {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

Variant Int(int i) {
    Variant v;
    v.SetInt32(i);
    return v;
}
Variant Float(float f) {
    Variant v;
    v.SetFloat32(f);
    return v;
}

// The engine heap, registry and property table, and nothing left of them when the test ends.
class MenuUserData : public PropertyTest {
protected:
    // The base fixture must be up first, since the user data is an engine object built on its heap
    // and registry.
    void SetUp() override {
        PropertyTest::SetUp();
        data = std::make_unique<UserData>();
    }
    // Frees the data before the base fixture ends. A test that has already reset the pointer
    // itself loses nothing, as a second reset does nothing.
    void TearDown() override {
        data.reset();
        PropertyTest::TearDown();
    }
    std::unique_ptr<UserData> data;
};

// Each output starts with a value that no getter would supply by itself, so that an output cleared
// on failure would be noticed.
TEST_F(MenuUserData, WithoutItemsEveryGetterAnswersFalseAndLeavesTheOutput) {
    int i = 42;
    float f = 1.5f;
    // An address that is certainly not null and not an area. It is only compared, never followed.
    Area* area = reinterpret_cast<Area*>(&i);
    EXPECT_FALSE(data->GetUserDataInteger("Day", i));
    EXPECT_FALSE(data->GetUserDataFloat("Day", f));
    EXPECT_FALSE(data->GetUserDataArea("Day", area));
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(area, reinterpret_cast<Area*>(&i));
    EXPECT_EQ(data->GetDataNb(), 0u);
    EXPECT_EQ(data->GetUserData(Id::Hash("Day")), nullptr);
    EXPECT_EQ(data->GetContainer(), nullptr) << "no container until the first item";
    // Reserving room for no items must not create the container either.
    data->ReserveNbUserData(0);
    EXPECT_EQ(data->GetContainer(), nullptr);
}

// A getter succeeds only for the very kind that was stored: 3.0f stays a float although it is a
// whole number, and an unsigned 5 is refused although it would fit a signed integer.
TEST_F(MenuUserData, KindsAreNeverConverted) {
    data->AddUserData(Id::Hash("Day"), Float(3.0f));
    Variant u;
    u.SetUInt32(5);
    data->AddUserData(Id::Hash("Count"), u);
    int i = -1;
    float f = 0;
    EXPECT_FALSE(data->GetUserDataInteger("Day", i)) << "3.0 is no integer";
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(data->GetUserDataFloat("Day", f));
    EXPECT_EQ(f, 3.0f);
    EXPECT_FALSE(data->GetUserDataInteger("Count", i)) << "an unsigned value is no integer";
    // Starts with ids other than the default, so a refused read that reset the reference would
    // show.
    StringResourceExternalId ref(Id(7), Id(8));
    data->AddUserData(Id::Hash("Text"), Int(4));
    EXPECT_FALSE(data->GetUserDataStringResourceExternalId("Text", ref));
    EXPECT_EQ(ref, StringResourceExternalId(Id(7), Id(8)));
    BasicString<char> s = "kept";
    EXPECT_FALSE(data->GetUserDataString("Text", s));
    EXPECT_EQ(s, "kept");
}

// Three additions leave one item: the second replaces the value 1 by 2 under the same name, and
// the third is dropped because its id is invalid.
TEST_F(MenuUserData, OneItemPerNameAndNoneForTheInvalidId) {
    data->AddUserData(Id::Hash("Day"), Int(1));
    data->AddUserData(Id::Hash("Day"), Int(2));
    data->AddUserData(Id(), Int(3));
    // An assertion, because item 0 is read further down.
    ASSERT_EQ(data->GetDataNb(), 1u);
    int day = 0;
    EXPECT_TRUE(data->GetUserDataInteger(Id::Hash("Day"), day));
    EXPECT_EQ(day, 2);
    EXPECT_TRUE(data->IsUserDataExisting(Id::Hash("Day")));
    EXPECT_FALSE(data->IsUserDataExisting(Id()));
    EXPECT_EQ(data->GetUserDataItem(0)->GetName(), Id::Hash("Day"));
}

// The counterpart to the refusals above: each getter is asked for the kind that was stored, by the
// plain text of the name.
TEST_F(MenuUserData, TheTypedGettersReadTheirKinds) {
    Variant b, s, r;
    b.SetBool(true);
    s.SetString("Calendar");
    r.SetStringResourceExternalId(StringResourceExternalId(Id(1), Id(2)));
    data->AddUserData(Id::Hash("On"), b);
    data->AddUserData(Id::Hash("Name"), s);
    data->AddUserData(Id::Hash("Text"), r);
    bool on = false;
    BasicString<char> name;
    StringResourceExternalId text;
    EXPECT_TRUE(data->GetUserDataBool("On", on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(data->GetUserDataString("Name", name));
    EXPECT_EQ(name, "Calendar");
    EXPECT_TRUE(data->GetUserDataStringResourceExternalId("Text", text));
    EXPECT_EQ(text, StringResourceExternalId(Id(1), Id(2)));
}

// A package "MENU" with the area "LIST" and its element "ROW".
struct LinkWorld {
    // The references area and row are already bound by their member initialisers when this body
    // runs. Both appends hand over ownership, so deleting the world frees the three objects once
    // each.
    LinkWorld() {
        package.SetId(Id::Hash("MENU"));
        area.SetId(Id::Hash("LIST"));
        row.SetId(Id::Hash("ROW"));
        area.AppendElement(&row);
        package.AppendArea(&area);
    }
    // Builds a link from the hashed names and resolves it at once against this package, so the
    // package must outlive any use of the target. The caller gets the link and has to see that it
    // is freed; an empty path gives a link without ids.
    FullLink* Link(std::initializer_list<const char*> path) {
        FullLink* link = new FullLink;
        for (const char* item : path) link->AddId(Id::Hash(item));
        link->Resolve(&package);
        return link;
    }
    Package package;
    Area& area = *new Area;       // the package frees it
    Element& row = *new Element;  // the area frees it
};

// Two owners matter here: the items own the links, the world owns what the links point to. The
// variants carry only the pointers and free nothing, which is why they may outlive both.
TEST_F(MenuUserData, LinksGiveTheirLastAreaOrElementAndAreOwnedByTheirItems) {
    // Held by pointer so that the test can choose when it goes: after the items and their links,
    // not at the end of the scope.
    std::unique_ptr<LinkWorld> world(new LinkWorld);
    Variant area, element, missing, none, keyframe;
    area.SetAreaFullLink(world->Link({"MENU", "LIST"}));
    element.SetElementFullLink(world->Link({"MENU", "LIST", "ROW"}));
    // LIST has no element GONE, so this link exists but its last target is null, unlike the next
    // one, where there is no link at all.
    missing.SetElementFullLink(world->Link({"MENU", "LIST", "GONE"}));
    none.SetElementFullLink(nullptr);
    // Not read back by any getter below; it is here so that an item holding a keyframe link is
    // destroyed as well.
    keyframe.SetKeyframeFullLink(world->Link({}));
    data->AddUserData(Id::Hash("Area"), area);
    data->AddUserData(Id::Hash("Row"), element);
    data->AddUserData(Id::Hash("Missing"), missing);
    data->AddUserData(Id::Hash("None"), none);
    data->AddUserData(Id::Hash("Key"), keyframe);

    // The result and the writing are kept apart because they can differ: "Missing" answers false
    // and still overwrites the output with null.
    struct Row {
        const char* name;
        bool result;
        bool written;
        const Element* expected;
    };
    const Row rows[] = {
        {"Row", true, true, &world->row},
        {"Missing", false, true, nullptr},  // the null element is written
        {"None", false, false, nullptr},    // no link: nothing written
        {"Area", false, false, nullptr},    // an area link is no element link
    };
    // Its address is neither null nor that of the world's row, so an output left alone can be told
    // from either.
    Element sentinel;
    for (const Row& row : rows) {
        Element* out = &sentinel;
        EXPECT_EQ(data->GetUserDataElement(row.name, out), row.result) << row.name;
        EXPECT_EQ(out, row.written ? row.expected : &sentinel) << row.name;
    }
    Area* outArea = nullptr;
    EXPECT_TRUE(data->GetUserDataArea("Area", outArea));
    EXPECT_EQ(outArea, &world->area);
    FullLink* outLink = nullptr;
    EXPECT_TRUE(data->GetUserDataAreaLink("Area", outLink));
    // The same pointer that went in comes out: the item took the link over and did not copy it.
    EXPECT_EQ(outLink, area.GetAreaFullLink());

    // A new link for a name destroys the one the item held.
    Variant other;
    // The item frees the old link when it takes this one, so the pointer still held by the variant
    // named area must not be followed from here on.
    other.SetAreaFullLink(world->Link({"MENU", "LIST"}));
    data->AddUserData(Id::Hash("Area"), other);
    EXPECT_EQ(data->GetUserData(Id::Hash("Area"))->GetAreaFullLink(), other.GetAreaFullLink());
    // The links go first, while the package and the elements they were resolved to still exist.
    data.reset();  // the items destroy their links
    world.reset();
}

// The item stores two ids, the table's and the string's, not a pointer. Each read of the property
// looks them up again through the server, so the answer changes with what is registered at that
// moment.
TEST_F(MenuUserData, TheStringResourcePropertyGoesThroughTheStringServer) {
    std::unique_ptr<StringTable> table(new StringTable);
    StringResource* hello = new StringResource;  // the table frees both
    StringResource* bye = new StringResource;
    table->SetId(Id::Hash("MENU"));
    hello->SetId(Id::Hash("HELLO"));
    bye->SetId(Id::Hash("BYE"));
    table->AppendStringResource(hello);
    table->AppendStringResource(bye);
    StringServer::CreateSingleton(new StringServer);
    // Without this the ids could not be resolved, as the server searches the tables it has been
    // told of. The table still belongs to the test.
    StringServer::S()->RegisterStringTable(table.get());

    Variant ref;
    ref.SetStringResourceExternalId(StringResourceExternalId(Id::Hash("MENU"), Id::Hash("HELLO")));
    data->AddUserData(Id::Hash("Text"), ref);
    UserDataItem* item = data->GetUserDataItem(0);
    const DetailedProperty property(gp::STRING_RESOURCE);
    // MENU leads to the table and HELLO to the string within it, so the object itself comes back.
    EXPECT_EQ(item->GetDirectProperty<EngineObject*>(property), hello);

    // Setting works the other way round: from the object the item derives the pair of ids it
    // keeps. The 1 reports that one property was set.
    EXPECT_EQ(item->SetDirectProperty<EngineObject*>(property, bye), 1u);
    EXPECT_EQ(item->GetValue().GetStringResourceExternalId(),
              StringResourceExternalId(Id::Hash("MENU"), Id::Hash("BYE")));
    EXPECT_EQ(item->GetDirectProperty<EngineObject*>(property), bye);

    // What is no string resource changes nothing; a reference nobody holds reads null.
    item->SetDirectProperty<EngineObject*>(property, table.get());
    // The table is an engine object but not a string resource, so the reference set before it
    // stays in force.
    EXPECT_EQ(item->GetDirectProperty<EngineObject*>(property), bye);
    // Taken out while the table is still alive, so that the server is never left with a pointer to
    // a freed one.
    StringServer::S()->UnRegisterStringTable(table.get());
    EXPECT_EQ(item->GetDirectProperty<EngineObject*>(property), nullptr);
    StringServer::DeleteSingleton();
    EXPECT_EQ(item->GetDirectProperty<EngineObject*>(property), nullptr) << "no server: null";
    data.reset();
    table.reset();
}

}  // namespace menutest
