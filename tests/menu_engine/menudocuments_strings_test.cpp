// String tables: resources by Id and by name, the first of an Id answering, the STRING property,
// references, and two packages' tables of one Id behind the string server.
#include <gtest/gtest.h>

#include <memory>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/stringtable.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = genericproperty;

// Builds string resources whose Ids are the hashes of their names, puts them in tables and checks
// the lookups by Id, by name and by position. The tests hold raw pointers and compare them,
// because a resource belongs to its table once appended and a table to the package it is set on.
// The string server comes in only in the last test: tables are registered in a chosen order, and a
// reference made of a table Id and a resource Id is resolved through that order. The fixture's
// heap tells whether a resource has been freed.
BasicString<unsigned short> Utf16(const char* text) {
    BasicString<unsigned short> units;
    // Going through unsigned char stops a negative char from being sign-extended: byte 0xE9
    // becomes unit 0x00E9, not 0xFFE9. Each byte gives one unit, so multi-byte text would not be
    // decoded.
    for (const char* c = text; *c; ++c) units.push_back(static_cast<unsigned char>(*c));
    return units;
}

// A resource of the name holding the text; its table frees it.
StringResource* Resource(const char* name, const char* text) {
    StringResource* resource = new StringResource;
    resource->SetId(Id::Hash(name));
    resource->Initialize(Utf16(text));
    return resource;
}

using MenuDocumentStrings = ObjectTest;

TEST_F(MenuDocumentStrings, ResourcesAreFoundByIdOrNameTheFirstOfAnIdAnswering) {
    StringTable table;
    StringResource* title = Resource("Title", "Workout");
    StringResource* back = Resource("Back", "Back");
    // Shares its Id with the resource before it; appending does not replace the earlier one, so
    // the table ends up with three entries.
    StringResource* again = Resource("Back", "Return");
    for (StringResource* r : {title, back, again}) table.AppendStringResource(r);
    struct Row {
        const char* name;
        const StringResource* found;
    };
    const Row rows[] = {{"Title", title}, {"Back", back}, {"Next", nullptr}};
    for (const Row& row : rows) {
        EXPECT_EQ(table.GetStringResource(Id::Hash(row.name)), row.found) << row.name;
        for (bool flag : {false, true})
            EXPECT_EQ(table.GetStringResource(BasicString<char>(row.name), flag), row.found) << row.name << flag;
    }
    EXPECT_EQ(table.GetNbStringResource(), 3);
    // The duplicate that no Id lookup returns can still be reached by its position.
    EXPECT_EQ(table.GetStringResource(2), again) << "in file order";
    EXPECT_EQ(table.GetStringResource(3), nullptr);
    EXPECT_EQ(again->GetParent(), &table);

    // After this the three pointers dangle; title is used below only as an address to ask the heap
    // about.
    table.DeleteContent();
    EXPECT_EQ(table.GetNbStringResource(), 0);
    EXPECT_FALSE(heap.IsLive(title));
    EXPECT_EQ(table.GetStringResource(Id::Hash("Title")), nullptr) << "an empty table";
}

TEST_F(MenuDocumentStrings, TheTextIsALocalisableStringProperty) {
    StringTable table;
    StringResource* text = Resource("Title", "Workout");
    table.AppendStringResource(text);
    const DetailedProperty property(gp::STRING);
    // The sum is 27 and the match is exact, so a further bit such as 4 being set would fail as
    // well.
    EXPECT_EQ(text->GetPropertyFlags(property), 1u + 2u + 8u + 16u) << "present, localisable, read and write";
    EXPECT_EQ(text->GetDirectProperty<BasicString<unsigned short>>(property), Utf16("Workout"));
    EXPECT_EQ(text->SetDirectProperty(property, Utf16("Training")), 1u);
    EXPECT_EQ(text->GetString(), Utf16("Training"));
}

TEST_F(MenuDocumentStrings, AReferenceNeedsBothIds) {
    struct Row {
        unsigned int table, resource;
        bool valid;
    };
    // A zero in either half makes the reference invalid, so 7/0 and 0/7 fail just as 0/0 does.
    const Row rows[] = {{0, 0, false}, {7, 0, false}, {0, 7, false}, {7, 9, true}};
    for (const Row& row : rows) {
        StringResourceExternalId reference;
        reference.SetStringTableId(row.table);
        reference.SetStringResourceId(row.resource);
        EXPECT_EQ(reference.IsValid(), row.valid) << row.table << "/" << row.resource;
        // Runs on the invalid rows too, so the call has to leave an already invalid reference
        // invalid.
        reference.SetInvalid();
        EXPECT_FALSE(reference.IsValid());
    }
}

TEST_F(MenuDocumentStrings, PackagesSharingATableIdResolveThroughTheFirstRegistered) {
    auto first = std::make_unique<Package>();
    auto second = std::make_unique<Package>();
    StringTable* firstTable = new StringTable;
    StringTable* secondTable = new StringTable;
    firstTable->SetId(Id::Hash("Texts"));
    secondTable->SetId(Id::Hash("Texts"));
    StringResource* title = Resource("Title", "Workout");
    StringResource* hidden = Resource("Title", "Hidden");
    firstTable->AppendStringResource(title);
    secondTable->AppendStringResource(hidden);
    // Exists in the second table only, which shows whether a miss in the first table ends the
    // search.
    secondTable->AppendStringResource(Resource("OnlySecond", "Late"));
    first->SetStringTable(firstTable);
    second->SetStringTable(secondTable);
    EXPECT_EQ(firstTable->GetParent(), first.get());

    StringServer server;
    server.RegisterStringTable(first->GetStringTable());
    server.RegisterStringTable(second->GetStringTable());
    const auto find = [&server](const char* name) {
        return server.FindStringResource(StringResourceExternalId(Id::Hash("Texts"), Id::Hash(name)));
    };
    EXPECT_EQ(find("Title"), title);
    EXPECT_EQ(find("OnlySecond"), nullptr) << "the first table of the Id hides the second";
    // Both tables are unregistered while they are still alive, because each is freed together with
    // its package.
    server.UnRegisterStringTable(firstTable);
    EXPECT_EQ(find("Title"), hidden);
    EXPECT_NE(find("OnlySecond"), nullptr);
    server.UnRegisterStringTable(secondTable);
    first.reset();
    EXPECT_FALSE(heap.IsLive(title)) << "the package freed its table and the table its texts";
}

}  // namespace
}  // namespace menutest
