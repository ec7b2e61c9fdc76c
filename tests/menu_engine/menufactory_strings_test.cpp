// The string server finds a localised text by table and resource Ids in the first registered
// table of the Id.
#include <gtest/gtest.h>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/stringtable.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::Id;
using sorvo::StringResource;
using sorvo::StringResourceExternalId;
using sorvo::StringTable;

// Hashes both names just as the fixture does when it sets the Ids, so a test can refer to a text
// by its names, the table's first.
StringResourceExternalId Ref(const char* table, const char* text) {
    return StringResourceExternalId(Id::Hash(table), Id::Hash(text));
}

// Two tables share the Id MENU but hold different texts, and the HELP table and the unnamed one
// hold texts with the same Id as one in MENU. A lookup is therefore right only if it takes both
// Ids into account.
class MenuStringServer : public ::testing::Test {
protected:
    MenuStringServer() {
        first.SetId(Id::Hash("MENU"));
        second.SetId(Id::Hash("MENU"));
        other.SetId(Id::Hash("HELP"));
        unnamed.SetId(Id());
        hello.SetId(Id::Hash("HELLO"));
        late.SetId(Id::Hash("LATE"));
        help.SetId(Id::Hash("HELLO"));
        blank.SetId(Id::Hash("HELLO"));
        first.AppendStringResource(&hello);
        second.AppendStringResource(&late);
        other.AppendStringResource(&help);
        unnamed.AppendStringResource(&blank);
    }
    // Declared ahead of the tables and texts, so it is in place before they allocate and is
    // destroyed after the tables have freed their texts.
    MenuTestHeap heap;
    StringTable first, second, other, unnamed;
    // The tables free them.
    StringResource& hello = *new StringResource;
    StringResource& late = *new StringResource;
    StringResource& help = *new StringResource;
    StringResource& blank = *new StringResource;
    // The last member, hence destroyed first, while the tables it was given pointers to still
    // exist.
    sorvo::StringServer server;
};

TEST_F(MenuStringServer, TheFirstRegisteredTableOfAnIdAnswers) {
    // The unnamed table goes in first, so a search that accepted table Id 0 would meet it at once
    // and find its HELLO.
    for (StringTable* t : {&unnamed, &first, &second, &other}) server.RegisterStringTable(t);
    struct Row {
        StringResourceExternalId ref;
        const StringResource* expected;
    };
    // The search settles on the first table with the right Id and does not go on to the next when
    // the text is missing there.
    const Row rows[] = {
        {Ref("MENU", "HELLO"), &hello},
        {Ref("HELP", "HELLO"), &help},
        {Ref("MENU", "LATE"), nullptr},  // only the second MENU table holds it
        {Ref("MENU", "NONE"), nullptr},
        {Ref("NONE", "HELLO"), nullptr},
        {StringResourceExternalId(Id(), Id::Hash("HELLO")), nullptr},  // table id 0, even for an unnamed table
        {StringResourceExternalId(), nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(server.FindStringResource(row.ref), row.expected)
            << row.ref.GetStringTableId().GetValue() << "/" << row.ref.GetStringResourceId().GetValue();
}

TEST_F(MenuStringServer, UnregisteringRemovesOneEntryOfTheTable) {
    // The list is now first, first, second. Each removal below takes out one entry, so the lookup
    // changes only after the second one.
    server.RegisterStringTable(&first);
    server.RegisterStringTable(&first);
    server.RegisterStringTable(&second);
    EXPECT_EQ(server.GetNbStringTable(), 3) << "a table registered twice is listed twice";
    server.UnRegisterStringTable(&first);
    EXPECT_EQ(server.FindStringResource(Ref("MENU", "HELLO")), &hello) << "its second entry still answers";
    server.UnRegisterStringTable(&first);
    EXPECT_EQ(server.FindStringResource(Ref("MENU", "HELLO")), nullptr);
    EXPECT_EQ(server.FindStringResource(Ref("MENU", "LATE")), &late) << "the later table now answers";
    // This table has no entry left, so the call must change nothing. Removing the second table
    // then brings the count to 0.
    server.UnRegisterStringTable(&first);
    server.UnRegisterStringTable(&second);
    EXPECT_EQ(server.GetNbStringTable(), 0);
    EXPECT_EQ(server.FindStringResource(Ref("MENU", "LATE")), nullptr);
}

TEST(MenuStringReference, ValidOnlyWithBothIds) {
    StringResourceExternalId ref;
    EXPECT_FALSE(ref.IsValid());
    // One Id on its own does not make the reference valid.
    ref.SetStringTableId(7);
    EXPECT_FALSE(ref.IsValid());
    ref.SetStringResourceId(9);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.GetStringTableId(), Id(7));
    EXPECT_EQ(ref.GetStringResourceId(), Id(9));
    // Resets both Ids, so the reference equals a default one again.
    ref.SetInvalid();
    EXPECT_EQ(ref, StringResourceExternalId());
}

}  // namespace
