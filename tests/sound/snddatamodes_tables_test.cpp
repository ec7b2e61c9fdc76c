// The event-name converter: its AA tree's removal, the table reader's lookups and refusals, and a
// map's events leaving the engine's converter.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndeventnames.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/sound_banks.h"

namespace snddatamodes_tables_test {

namespace sb = sound_banks;

namespace {

typedef BinaryNode<CEventIdDecriptor> Node;

// Built from the range and not from a C string, so zero bytes inside a table do not cut it short.
std::string Str(const sb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The keys in order, and whether every AA rule holds: leaves at level 1, a left child one level
// below its parent, a right child at its parent's level or one below, never two right links at
// one level, and a node above level 1 has two children.
bool CheckAA(const CEventNameConverter& tree, std::vector<uint32_t>& keys) {
    // Missing children point to this shared node, not to a null pointer, so walks must compare
    // with it to know where to stop.
    const Node* nil = tree.NullNode();
    std::function<bool(const Node*)> walk = [&](const Node* t) {
        if (t == nil) return true;
        if (t->left == nil && t->right == nil && t->level != 1) return false;
        // Needs no test for a missing child because the null node can be read like any other. It
        // must have level 0: a leaf at level 1 then passes with 0 == 1 - 1.
        if (t->left->level != t->level - 1) return false;
        if (t->right->level != t->level && t->right->level != t->level - 1) return false;
        if (t->right != nil && t->right->right->level == t->level) return false;
        if (t->level > 1 && (t->left == nil || t->right == nil)) return false;
        if (!walk(t->left)) return false;
        // Pushed between the left and right walks, so a correct tree gives ascending keys. A
        // broken rule ends the walk early and leaves the list incomplete.
        keys.push_back(t->element.m_ulKey);
        return walk(t->right);
    };
    return walk(tree.Root());
}

// Each call also checks the tree's shape, so comparing keys after a change tests both at once. The
// keys come back ascending, and expected lists must be written in that order.
std::vector<uint32_t> Keys(const CEventNameConverter& tree) {
    std::vector<uint32_t> keys;
    EXPECT_TRUE(CheckAA(tree, keys));
    return keys;
}

// Holds a converter that the engine reaches through a global pointer. Tests that build a tree on
// the stack never install it, so TearDown must not and does not delete those.
class SndEventTables : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_vSetMasterDirectory("sound/");
    }
    void TearDown() override {
        // The engine may already have dropped the converter when its last event went, in which
        // case the pointer is null and there is nothing to delete. The pointer is cleared right
        // after, before the sound data is shut down, so nothing later finds a deleted object.
        if (CEventNameConverter* converter = SND_fn_pGetEventNameConverter()) ZorvExt::Memory::Delete(converter);
        SND_fn_vSetEventNameConverter(nullptr);
        SND_fn_vSupportEventNameInBinaryMode(0);
        SND_fn_vDesInitSndData();
        SndFoundationTest::TearDown();
    }
    // Installs a converter holding the keys (value = key + 1000).
    CEventNameConverter* Install(const std::vector<uint32_t>& keys) {
        // Made with Memory::New to match the Memory::Delete in TearDown; plain new would not pair
        // with it. Inserting must succeed for each key, so the list passed in may hold no
        // duplicates.
        CEventNameConverter* converter = ZorvExt::Memory::New<CEventNameConverter>();
        for (uint32_t key : keys) EXPECT_TRUE(converter->Insert(CEventIdDecriptor(key + 1000, key)));
        SND_fn_vSetEventNameConverter(converter);
        return converter;
    }
    TestDisc disc;
};

TEST_F(SndEventTables, RemovingAnAbsentKeyLeavesTheTreeUnchanged) {
    CEventNameConverter tree;
    // An empty tree answers 0, the same as for a key that is not there.
    EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, 5)), 0);
    for (uint32_t key : {10u, 20u, 30u, 40u, 50u}) tree.Insert(CEventIdDecriptor(key, key));
    const std::vector<uint32_t> before = Keys(tree);
    // 5 lies below every key, 25 between two and 55 above all, so the searches end at different
    // places. The value 0 in the argument plays no part, since elements are found by key.
    for (uint32_t absent : {5u, 25u, 55u}) EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, absent)), 0) << absent;
    EXPECT_EQ(Keys(tree), before);
    // An absent key searched only leftwards after a failed removal that went right.
    EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, 45)), 0);
    EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, 50)), 1);
    // 1 is smaller than every key left, so this search goes left at each node. A candidate
    // remembered from the earlier removals must not be taken for a match.
    EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, 1)), 0);
    EXPECT_EQ(Keys(tree), (std::vector<uint32_t>{10, 20, 30, 40}));
}

TEST_F(SndEventTables, ManyRemovalsKeepTheLevels) {
    CEventNameConverter tree;
    std::vector<uint32_t> keys(300);
    // Gives 1, 4, 7 and so on up to 898, all different.
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = i * 3 + 1;
    // A fixed seed, so a failing order of insertions and removals comes back on the next run.
    std::mt19937 random(93);
    std::shuffle(keys.begin(), keys.end(), random);
    for (uint32_t key : keys) EXPECT_TRUE(tree.Insert(CEventIdDecriptor(key * 2, key)));
    // A key already present is refused and its stored value does not matter. The removals below
    // rely on each key being there once.
    EXPECT_FALSE(tree.Insert(CEventIdDecriptor(0, keys[0])));
    std::shuffle(keys.begin(), keys.end(), random);
    std::vector<uint32_t> left(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(tree.Remove(CEventIdDecriptor(0, keys[i])), 1) << keys[i];
        left.erase(std::find(left.begin(), left.end(), keys[i]));
        // Checks the shape after every seventh removal, and after each one once fewer than ten
        // keys are left, where the root and the levels change most readily.
        if (i % 7 == 0 || left.size() < 10) {
            std::vector<uint32_t> sorted = left;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(Keys(tree), sorted) << "after removing " << i + 1;
        }
    }
    EXPECT_TRUE(tree.IsEmpty());
}

TEST_F(SndEventTables, TheRemovalMovesTheSuccessorsWordsIntoTheDeletedNode) {
    CEventNameConverter tree;
    // With the usual AA insertion, 1 to 7 in ascending order put 4 at the root with children on
    // both sides. Removing it therefore needs another node's element to take its place.
    for (uint32_t key = 1; key <= 7; ++key) tree.Insert(CEventIdDecriptor(key * 100, key));
    EXPECT_EQ(tree.Remove(CEventIdDecriptor(0, 4)), 1);
    std::function<void(const Node*)> walk = [&](const Node* t) {
        if (t == tree.NullNode()) return;
        // Key and value must move together. If 5 replaced 4 but only the key were copied, the node
        // would hold 5 with 400 in place of 500.
        EXPECT_EQ(t->element.m_ulValue, t->element.m_ulKey * 100);
        walk(t->left);
        walk(t->right);
    };
    walk(tree.Root());
    EXPECT_EQ(Keys(tree), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7}));
}

TEST_F(SndEventTables, AMapsEventsLeaveTheConverterAndAnEmptyOneEnds) {
    // Each pair is a key and its value. The path is the master directory set in SetUp followed by
    // the platform's table name, which is where the engine looks.
    disc.Write("sound/.ET7", Str(sb::EventTable({{"Gym", {{1, 1001}, {2, 1002}}}, {"Park", {{3, 1003}, {9, 0}}}})));
    // Returns 1, as having nothing to unload counts as success.
    EXPECT_EQ(fn_bUnloadEventNameTableForSpecificMap("Gym"), 1);  // no converter
    CEventNameConverter* converter = Install({1, 2, 3, 4});
    EXPECT_EQ(fn_bUnloadEventNameTableForSpecificMap("Gym"), 1);  // names in binary mode are off
    EXPECT_EQ(Keys(*converter).size(), 4u);
    SND_fn_vSupportEventNameInBinaryMode(1);
    Take();
    // The table says "Gym": map names are matched without regard to case, here and for "park"
    // below.
    EXPECT_EQ(fn_bUnloadEventNameTableForSpecificMap("GYM"), 1);
    EXPECT_EQ(Keys(*converter), (std::vector<uint32_t>{3, 4}));
    // Key 9 is not in the tree: the rest goes, and the list still succeeds.
    EXPECT_EQ(fn_bUnloadEventNameTableForSpecificMap("park"), 1);
    EXPECT_EQ(Keys(*converter), (std::vector<uint32_t>{4}));
    // One event is left, so the same converter stays installed.
    EXPECT_EQ(SND_fn_pGetEventNameConverter(), converter);
    disc.Write("sound/.ET7", Str(sb::EventTable({{"Last", {{4, 1004}}}})));
    EXPECT_EQ(fn_bUnloadEventNameTableForSpecificMap("Last"), 1);
    // Key 4 was the last one, and emptying the tree also clears the engine's pointer. The local
    // converter must not be used from here on.
    EXPECT_EQ(SND_fn_pGetEventNameConverter(), nullptr);
    // Covers everything since the last Take(), so the missing key 9 was passed over without an
    // error.
    EXPECT_EQ(Count(Take(), "ERROR"), 0);
}

TEST_F(SndEventTables, ATableThatDoesNotNameTheMapGivesZeroWithoutAReport) {
    disc.Write("names.et", Str(sb::EventTable({{"Gym", {{1, 1001}}}, {"Empty", {}}})));
    CEventNameConverter* converter = Install({1});
    Take();
    // 0 means that the map was not found, and the trace stays free of errors. A map that is listed
    // with no events gives 1 below, so callers can tell the two apart.
    EXPECT_EQ(converter->bUnloadEventsForSpecificMap("Pool", "names.et"), 0);
    EXPECT_EQ(Count(Take(), "ERROR"), 0);
    EXPECT_EQ(converter->bUnloadEventsForSpecificMap("Empty", "names.et"), 1);
    EXPECT_EQ(Keys(*converter).size(), 1u);
}

TEST_F(SndEventTables, AMissingTableIsReportedTwice) {
    CEventNameConverter* converter = Install({1});
    Take();
    EXPECT_EQ(converter->bUnloadEventsForSpecificMap("Gym", "none.et"), 0);
    const std::string trace = Take();
    // Two layers report the same failure in different words. Each message is searched for
    // separately, so their order is not fixed.
    EXPECT_NE(trace.find("Cannot open file -- Event table file name is invalid ! Cannot find the following file : none.et"),
              std::string::npos) << trace;
    EXPECT_NE(trace.find("Cannot open file -- ERROR: none.et is missing. We need it to work correctly"),
              std::string::npos) << trace;
}

TEST_F(SndEventTables, DamagedTablesAreRefusedWithTheirMessage) {
    // The offsets used below fit this one table: directory size at 0, map count at 4, low byte of
    // the name length at 9, then "Gym" from 10 to 12, the list's offset at 13 and the list's count
    // at 17. A longer name would shift the last two.
    const sb::Bytes good = sb::EventTable({{"Gym", {{1, 1001}, {2, 1002}}}});
    struct Case {
        const char* what;
        std::function<void(sb::Bytes&)> damage;
        // Only the case with too many maps asks for another name. "Gym" would be found in the
        // first entry, whereas looking for "Pool" forces the reader on to the second entry that
        // the count promises and the directory does not hold.
        const char* map = "Gym";
    };
    const Case cases[] = {
        {"directory larger than the file", [](sb::Bytes& b) { sound_objects::PutWord(b, 0, 4096); }},
        {"directory below its two words", [](sb::Bytes& b) { sound_objects::PutWord(b, 0, 4); }},
        {"more maps than the directory holds", [](sb::Bytes& b) { sound_objects::PutWord(b, 4, 2); }, "Pool"},
        {"name longer than the directory", [](sb::Bytes& b) { b[9] = 40; }},
        {"list past the file", [](sb::Bytes& b) { sound_objects::PutWord(b, 17, 3); }},
        {"list offset past the file", [](sb::Bytes& b) { sound_objects::PutWord(b, 13, 0x7FFFFFF0); }},
        {"file cut in the list", [](sb::Bytes& b) { b.resize(b.size() - 4); }},
    };
    CEventNameConverter* converter = Install({1, 2});
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the faults do not add up.
        sb::Bytes bytes = good;
        c.damage(bytes);
        disc.Write("bad.et", Str(bytes));
        Take();
        EXPECT_EQ(converter->bUnloadEventsForSpecificMap(c.map, "bad.et"), 0) << c.what;
        EXPECT_NE(Take().find("The event table file is damaged."), std::string::npos) << c.what;
        // Both keys must survive. Even when the count says 3 and two good pairs come first, the
        // list is refused before any event is removed.
        EXPECT_EQ(Keys(*converter).size(), 2u) << c.what;
    }
}

TEST_F(SndEventTables, LongMapNamesAreReadAndOverlongOnesRefused) {
    // 1023 characters is the longest name accepted; one more makes the table count as damaged.
    const std::string longest(1023, 'm');
    disc.Write("long.et", Str(sb::EventTable({{longest, {{1, 1}}}})));
    CEventNameConverter* converter = Install({1, 2});
    EXPECT_EQ(converter->bUnloadEventsForSpecificMap(longest.c_str(), "long.et"), 1);
    const std::string overlong(1024, 'm');
    disc.Write("long.et", Str(sb::EventTable({{overlong, {{2, 2}}}})));
    Take();
    EXPECT_EQ(converter->bUnloadEventsForSpecificMap(overlong.c_str(), "long.et"), 0);
    EXPECT_NE(Take().find("The event table file is damaged."), std::string::npos);
    // Key 1 went with the accepted table, and key 2, listed under the overlong name, stays.
    EXPECT_EQ(Keys(*converter), (std::vector<uint32_t>{2}));
}

TEST_F(SndEventTables, TheTableIsNamedByThePlatform) {
    // Larger than needed: the name takes five characters with its terminator.
    char name[16] = {};
    fn_vGetEventNameTableFileName(name);
    EXPECT_STREQ(name, ".ET7");
}

}  // namespace

}  // namespace snddatamodes_tables_test
