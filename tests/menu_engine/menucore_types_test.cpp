// Names hash to Ids; the type registry numbers, links and finds the class records; kind tests,
// the engine's own registry and type censuses.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/objecttypecollection.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/namedobject.h"
#include "tests/support/menu_heap.h"
#include "tests/support/menu_type_family.h"

namespace {

using sorvo::BaseObject;
using sorvo::Id;
using sorvo::ObjectTypeRegistry;
using Record = BaseObject::ObjectTypeInfo;
using menutest::Family;
using menutest::kTree;
using menutest::MakeRegistry;
using menutest::TestRecord;

// The whole tree registered in its order and initialised.
class ResolvedTree : public ::testing::Test {
protected:
    // BaseObject is missing from the list because the registry takes the root at slot 0 by itself.
    // The names then fill slots 1 to 7 in the order given, and the tests rely on those numbers.
    ResolvedTree()
        : family(kTree),
          registry(MakeRegistry(family, {"Object", "Widget", "Button", "Toggle", "Text", "Mixed", "Value<int>"})) {
        registry->Initialize();
    }
    // The member order matters: the heap comes first, so its hooks are installed before the
    // registry needs memory. Destruction runs backwards, so the registry goes before the records
    // it points to and the heap goes last.
    MenuTestHeap heap;
    Family family;
    std::unique_ptr<ObjectTypeRegistry> registry;
};

TEST(MenuIds, AreTheStandardCrc32OfTheName) {
    struct Row {
        const char* name;
        unsigned int value;
    };
    // 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9. The empty name
    // hashes to 0, the one value that counts as an invalid Id.
    const Row rows[] = {{"", 0}, {"123456789", 0xCBF43926u}, {"a", 0xE8B7BE43u}};
    for (const Row& row : rows) {
        const Id id = Id::Hash(row.name);
        EXPECT_EQ(id.GetValue(), row.value) << row.name;
        EXPECT_EQ(id.IsValid(), id.GetValue() != 0) << row.name;
        EXPECT_EQ(Id::Hash(sorvo::BasicString<char>(row.name)), id) << row.name;
        EXPECT_EQ(static_cast<unsigned int>(Id::Hash(row.name)), id.GetValue()) << "the same twice";
    }
    EXPECT_FALSE(Id::Hash("").IsValid());
    EXPECT_FALSE(Id().IsValid());
    // The string holds five characters with a zero after the second, and the hash stops there: the
    // stored length does not decide how much is read.
    EXPECT_EQ(Id::Hash(sorvo::BasicString<char>("ab\0cd", 5)), Id::Hash("ab")) << "up to the terminating zero";
}

// BaseObject is registered second, first and last in turn, yet it stays in slot 0 and uses up no
// other slot. The count of 3 is the root and the two other classes.
TEST(MenuTypes, TheRootIsSlotZeroAndTheFirstOtherClassSlotOneWhateverTheOrder) {
    const std::vector<std::vector<const char*>> orders = {
        {"Object", "BaseObject", "Widget"},
        {"BaseObject", "Object", "Widget"},
        {"Object", "Widget", "BaseObject"},
    };
    for (const auto& order : orders) {
        Family family(kTree);
        std::unique_ptr<ObjectTypeRegistry> registry(MakeRegistry(family, order));
        EXPECT_EQ(registry->GetType(0), family.Root());
        EXPECT_EQ(registry->GetType(1), &family["Object"]);
        EXPECT_EQ(registry->GetType(2), &family["Widget"]);
        EXPECT_EQ(registry->GetCount(), 3);
        EXPECT_EQ(registry->GetType(3), nullptr);
        // A second registration keeps the first slot and the count.
        EXPECT_TRUE(registry->Register(&family["Object"]));
        EXPECT_TRUE(registry->Register(family.Root()));
        EXPECT_EQ(registry->GetCount(), 3);
        EXPECT_EQ(registry->GetType(1), &family["Object"]);
    }
}

TEST_F(ResolvedTree, InitializeNumbersLinksAndDepthsTheRecords) {
    struct Row {
        const char* name;
        int index;
        int depth;
        int children;
        std::vector<const char*> childList;  // first child, then the next siblings
    };
    // A class with bases is one deeper than its deepest base: Mixed stands under Text of depth 2
    // and Button of depth 3, so its depth is 4. Each new child goes to the front of its parent's
    // list, so Object, with Widget in slot 2 and Text in slot 5, lists Text first.
    const Row rows[] = {
        {"BaseObject", 0, 1, 0, {}},
        {"Object", 1, 1, 2, {"Text", "Widget"}},
        {"Widget", 2, 2, 1, {"Button"}},
        {"Button", 3, 3, 2, {"Mixed", "Toggle"}},
        {"Toggle", 4, 4, 0, {}},
        {"Text", 5, 2, 1, {"Mixed"}},
        {"Mixed", 6, 4, 0, {}},
        {"Value<int>", 7, 1, 0, {}},
    };
    for (const Row& row : rows) {
        const TestRecord& record = family[row.name];
        EXPECT_EQ(record.GetIdentifier(), row.index) << row.name;
        EXPECT_EQ(record.GetDepth(), row.depth) << row.name;
        EXPECT_EQ(record.GetChildCount(), row.children) << row.name;
        std::vector<std::string> children;
        // The parent is passed along because a class with several bases has a next sibling for
        // each of them. Mixed is followed by Toggle in Button's list, but by nothing in Text's.
        for (const Record* child = record.GetFirstChild(); child; child = child->GetNextSibling(&record))
            children.push_back(child->GetName());
        EXPECT_EQ(children, std::vector<std::string>(row.childList.begin(), row.childList.end()))
            << row.name << ": children in reverse slot order";
    }
}

TEST_F(ResolvedTree, KindTests) {
    struct Row {
        const char* type;
        const char* other;
        bool kind;
    };
    // Mixed has two bases, so both branches must be searched: it is a Text and a Button, and an
    // Object through either. The relation runs one way only, which is why Button is no Toggle.
    const Row rows[] = {
        {"Toggle", "Toggle", true}, {"Toggle", "Button", true}, {"Toggle", "Widget", true},
        {"Toggle", "Object", true}, {"Button", "Toggle", false}, {"Text", "Widget", false},
        {"Mixed", "Text", true},    {"Mixed", "Button", true},   {"Mixed", "Object", true},
        {"Mixed", "Toggle", false}, {"Object", "Value<int>", false}, {"Value<int>", "Value<int>", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(family[row.type].IsKindOf(&family[row.other]), row.kind) << row.type << " of " << row.other;
    EXPECT_FALSE(family["Toggle"].IsKindOf(nullptr));

    // A deeper class is refused by its depth: the bases are not walked.
    const TestRecord& object = family["Object"];
    const TestRecord& widget = family["Widget"];
    const TestRecord& toggle = family["Toggle"];
    // The record counts how often it is read, so the count shows whether a kind test went up as
    // far as Object. Toggle, at depth 4, cannot be a base of Widget at depth 2 and is refused
    // without that walk; Text has Widget's own depth, so the bases are searched.
    const int reads = object.Reads();
    EXPECT_FALSE(widget.IsKindOf(&toggle));
    EXPECT_EQ(object.Reads(), reads);
    EXPECT_FALSE(widget.IsKindOf(&family["Text"]));
    EXPECT_GT(object.Reads(), reads) << "a class no deeper is looked for among the bases";
}

TEST(MenuTypes, TheNameMapFindsNonTemplateClassesByTheIdOfTheirName) {
    MenuTestHeap heap;
    Family family({{"Object", {}, false}, {"plumless", {"Object"}, false}, {"buckeroo", {"Object"}, false},
                   {"Value<int>", {}, true}});
    // The test needs a real collision, so this is asserted before anything is built on it.
    ASSERT_EQ(Id::Hash("plumless"), Id::Hash("buckeroo")) << "two names of one CRC-32";
    std::unique_ptr<ObjectTypeRegistry> registry(MakeRegistry(family, {"Object", "plumless", "buckeroo", "Value<int>"}));
    EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash("Object")), 0) << "no name map before Initialize";
    registry->Initialize();
    struct Row {
        const char* name;
        int index;
    };
    // Lookup answers 0 for anything it does not find, which is also the root's slot; a caller
    // cannot tell the two apart. Of the two colliding names the class in slot 3 replaces the one
    // in slot 2.
    const Row rows[] = {
        {"Object", 1},   {"plumless", 3},  // the later of two names of one hash
        {"Value<int>", 0},                 // templates have no entry
        {"BaseObject", 0},                 // slot 0 is never entered
        {"Unknown", 0},  {"", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash(row.name)), row.index) << row.name;

    registry->UnInitialize();
    EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash("Object")), 0) << "the name map is gone";
    EXPECT_EQ(family["buckeroo"].GetIdentifier(), 3) << "indices stay";
    // The second Initialize rebuilds the name map but must not link the classes again. If it did,
    // the two children would be added to Object's list once more and its child count would no
    // longer be 2.
    registry->Initialize();
    EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash("Object")), 1);
    for (const char* name : {"Object", "plumless", "buckeroo", "Value<int>"})
        EXPECT_EQ(registry->GetType(family[name].GetIdentifier()), &family[name]) << name << " keeps its index";
    EXPECT_EQ(family["Object"].GetChildCount(), 2) << "links are resolved once";
    EXPECT_EQ(family["plumless"].GetDepth(), 2);
}

// After Initialize, Register sets index, depth and parent links at once, so kind tests work
// straight away. The name map is filled only by Initialize, so a lookup by Id answers 0 until it
// runs again, which it may do without an UnInitialize in between.
TEST(MenuTypes, AClassRegisteredAfterInitializeIsResolvedAtOnce) {
    MenuTestHeap heap;
    Family family(kTree);
    std::unique_ptr<ObjectTypeRegistry> registry(MakeRegistry(family, {"Object", "Widget"}));
    registry->Initialize();
    ASSERT_TRUE(registry->Register(&family["Button"]));
    EXPECT_EQ(family["Button"].GetIdentifier(), 3);
    EXPECT_EQ(family["Button"].GetDepth(), 3);
    EXPECT_EQ(family["Widget"].GetFirstChild(), &family["Button"]);
    EXPECT_TRUE(family["Button"].IsKindOf(&family["Object"]));
    EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash("Button")), 0);
    registry->Initialize();
    EXPECT_EQ(registry->GetTypeIdFromId(Id::Hash("Button")), 3);
}

std::string s_notice;
// The sink is a plain function that carries no state of its own, so the text goes into a variable
// at file level. It is appended, not assigned, so that a notice arriving in several pieces is kept
// whole.
void KeepNotice(const char* line) { s_notice += line; }

TEST(MenuTypes, AFullRegistryRefusesWithAMessage) {
    std::vector<Family::Row> rows;
    // The rows keep bare pointers into these strings. A deque does not move its elements when it
    // grows at the end, whereas a vector could move short strings and leave the pointers dangling.
    std::deque<std::string> names;
    for (int i = 0; i < 256; ++i) {
        names.push_back("Class" + std::to_string(i));
        rows.push_back({names.back().c_str(), {}, false});
    }
    Family family(rows);
    ObjectTypeRegistry registry(family.Root());
    // The root and 254 classes fill slots 0 to 254, which is the limit of 255 entries. Class0 is
    // in slot 1, so Class253 takes the last one, slot 254.
    for (int i = 0; i < 254; ++i) ASSERT_TRUE(registry.Register(&family[names[i]])) << i;
    EXPECT_EQ(registry.GetCount(), 255);
    s_notice.clear();
    ERR_SetNoticeSink(KeepNotice);
    EXPECT_FALSE(registry.Register(&family["Class254"]));
    EXPECT_TRUE(registry.Register(&family["Class253"])) << "a class already in keeps its slot";
    // The sink is global, so it is reset before the checks; otherwise notices from later tests
    // would still end up in s_notice.
    ERR_SetNoticeSink(nullptr);
    EXPECT_NE(s_notice.find("type registry is full"), std::string::npos) << s_notice;
    EXPECT_NE(s_notice.find("Class254"), std::string::npos) << s_notice;
    EXPECT_EQ(registry.GetCount(), 255);
    EXPECT_EQ(registry.GetType(254), &family["Class253"]);
    MenuTestHeap heap;
    registry.Initialize();
    EXPECT_EQ(registry.GetTypeIdFromId(Id::Hash("Class253")), 254);
    EXPECT_EQ(registry.GetTypeIdFromId(Id::Hash("Class254")), 0);
    // The registry was declared before the heap and outlives it, so the name map has to be given
    // back here, while the heap's hooks are still installed.
    registry.UnInitialize();
}

TEST(MenuTypes, TheEnginesRegistryHoldsTheEngineClassesInTheirFixedSlots) {
    MenuTestHeap heap;
    sorvo::objecttypemanager::Initialize();
    // The order of this list is the slot order: each record's own index must equal its position
    // here.
    const Record* const expected[] = {BaseObject::Type, sorvo::Acceptor::Type, sorvo::EngineObject::Type,
                                      sorvo::NamedObject::Type};
    ASSERT_GE(sorvo::objecttypemanager::GetCount(), 4);
    for (unsigned char slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(sorvo::objecttypemanager::GetType(slot), expected[slot]) << int(slot);
        EXPECT_EQ(expected[slot]->GetIdentifier(), slot);
        // Slot 0 is left out because the root has no entry in the name map, and the 0 returned for
        // it would look the same as a failed lookup.
        if (slot) {
            EXPECT_EQ(sorvo::objecttypemanager::GetTypeIdFromId(Id::Hash(expected[slot]->GetName())), slot)
                << expected[slot]->GetName();
        }
    }
    EXPECT_STREQ(sorvo::NamedObject::Type->GetName(), "NamedObject");
    EXPECT_EQ(sorvo::NamedObject::Type->GetParent(0), sorvo::EngineObject::Type) << "the base's tag resolved";
    EXPECT_EQ(sorvo::NamedObject::Type->GetDepth(), 3);
    EXPECT_EQ(sorvo::Acceptor::Type->GetParentCount(), 0);
    EXPECT_EQ(BaseObject::Type->GetDepth(), 1);
    EXPECT_TRUE(sorvo::NamedObject::Type->IsKindOf(sorvo::Acceptor::Type));
    EXPECT_FALSE(sorvo::EngineObject::Type->IsKindOf(sorvo::NamedObject::Type));
    sorvo::objecttypemanager::UnInitialize();
    EXPECT_EQ(sorvo::objecttypemanager::GetTypeIdFromId(Id::Hash("NamedObject")), 0);
    // The registry is static and keeps its records and links between engine runs. Only the name
    // map is dropped and built again, so NamedObject must come back under the same slot, 3.
    sorvo::objecttypemanager::Initialize();
    EXPECT_EQ(sorvo::objecttypemanager::GetTypeIdFromId(Id::Hash("NamedObject")), 3) << "a second engine life";
    sorvo::objecttypemanager::UnInitialize();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(MenuTypes, ACensusCountsObjectsByType) {
    MenuTestHeap heap;
    Family family(kTree);
    const TestRecord* button = &family["Button"];
    const TestRecord* text = &family["Text"];
    struct Step {
        bool add;
        const Record* type;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        unsigned int buttons;
        size_t nodes;
    };
    // A node exists only while its count is above zero, so two adds and two removes leave none.
    // Removing a type that has no node must not wrap the unsigned count round, and null neither
    // adds a node nor takes one away.
    const Row rows[] = {
        {"added twice, removed twice", {{true, button}, {true, button}, {false, button}, {false, button}}, 0, 0},
        {"added twice, removed once", {{true, button}, {true, button}, {false, button}}, 1, 1},
        {"removed without a node", {{false, button}, {true, text}}, 0, 1},
        {"null ignored", {{true, nullptr}, {false, nullptr}, {true, button}}, 1, 1},
    };
    for (const Row& row : rows) {
        sorvo::ObjectTypeCollection census;
        for (const Step& step : row.steps) {
            if (step.add)
                census.AddType(step.type);
            else
                census.RemoveType(step.type);
        }
        EXPECT_EQ(census.GetCount(button), row.buttons) << row.what;
        EXPECT_EQ(census.GetNodes().size(), row.nodes) << row.what;
    }
    // The constructor counts its arguments just as AddType does: the null is skipped and the
    // second button raises the first node's count to 2, so four arguments give two nodes.
    sorvo::ObjectTypeCollection started(button, nullptr, text, button);
    EXPECT_EQ(started.GetCount(button), 2u);
    EXPECT_EQ(started.GetCount(text), 1u);
    ASSERT_EQ(started.GetNodes().size(), 2u);
    EXPECT_EQ(started.GetNodes()[0].m_poType, button) << "nodes in the order of their first count";
    EXPECT_GE(started.GetNodes().capacity(), 32u);
}

}  // namespace
