// The sound event list (".bdel"): records, name and id lookups through the CRC tables, damaged
// and missing lists, the front end's lookups through it and `fctool sound events`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/crc.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sound/game/sndbinevtlist.h"
#include "sound/game/sndsys.h"
#include "tests/support/game_disc.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/sound_project.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/event_list_writer.h"

namespace {

constexpr char kListPath[] = "data/sound/test.bdel";

std::vector<uint8_t> ListBytes(const std::vector<EventListEntry>& events, bool fullNames = false) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildEventList(events, bytes, error, fullNames)) << error;
    return bytes;
}

std::string Hex(unsigned long v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", v);
    return text;
}

// The records as `fctool sound events` prints them: "NAME 0xID 0xDEP...", one a line.
std::string Listing(const CSndBinEvtList& list) {
    std::string s;
    for (int i = 0; i < list.iGetNbRecords(); ++i) {
        const TZorvEventProps* r = list.poGetRecord(i);
        s += std::string(r->m_acName) + " " + Hex(r->m_uiID);
        for (unsigned int d = 0; d < r->m_uiNbDependencies; ++d) s += " " + Hex(r->m_puiDependencies[d]);
        s += "\n";
    }
    return s;
}

class EventList : public GameDataDisc {
protected:
    static void SetUpTestSuite() {
        GameDataDisc::SetUpTestSuite();
        TestUseGameMemory();  // block 2, which growing buckets pass through
    }
    void Mount(const std::vector<uint8_t>& bytes) {
        disc.Write(kListPath, std::string(bytes.begin(), bytes.end()));
        GameDataDisc::Mount();
    }
};

const std::vector<EventListEntry> kSmall = {
    {"UI_Click", 0x10000001, {0x20000001, 0x30000001}},
    {"BEEP", 0x10000002, {}},
    {"Conv_test", 0x10000003, {0x20000003, 0x30000003, 0x30000004}},
};

// Every name found whatever its case and the case it is stored in; ids give their records.
TEST_F(EventList, NamesInAnyCaseAndIdsFindTheirEvents) {
    CSndBinEvtList list;
    const std::vector<uint8_t> bytes = ListBytes(kSmall);
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    EXPECT_EQ(Listing(list),
              "UI_Click 0x10000001 0x20000001 0x30000001\n"
              "BEEP 0x10000002\n"
              "Conv_test 0x10000003 0x20000003 0x30000003 0x30000004\n");
    const struct {
        const char* name;
        long id;
    } lookups[] = {{"UI_Click", 0x10000001}, {"ui_click", 0x10000001}, {"UI_CLICK", 0x10000001},
                   {"uI_cLiCk", 0x10000001}, {"beep", 0x10000002},     {"Beep", 0x10000002},
                   {"CONV_TEST", 0x10000003}, {"UI_Click ", -1},       {"UI_Clic", -1},
                   {"", -1},                  {nullptr, -1}};
    for (const auto& l : lookups) EXPECT_EQ(list.iGetAtomicID(l.name), l.id) << (l.name ? l.name : "null");
    // A record without dependencies holds the event alone.
    const TZorvEventProps* beep = list.poGetProps(0x10000002);
    ASSERT_NE(beep, nullptr);
    EXPECT_STREQ(beep->m_acName, "BEEP");
    EXPECT_EQ(beep->m_uiNbDependencies, 0u);
    EXPECT_EQ(list.poGetProps(0x10000003)->m_puiDependencies[2], 0x30000004u);
    for (long unknown : {0x10000004L, 0x20000001L, 0L, -1L, 0x110000001L}) EXPECT_EQ(list.poGetProps(unknown), nullptr);
    EXPECT_TRUE(notices.empty()) << notices;
}

// The keys are the zlib CRC-32 of the lower-cased name and of the id's bytes, most significant
// first, in bucket CRC mod 256 (reference values from Python's zlib.crc32).
TEST_F(EventList, KeysAreCrcsInBucketsOfTheirLowByte) {
    EXPECT_EQ(CSndBinEvtList::uiNameKey("UI_Click"), 0x1eb0c6b4u);
    EXPECT_EQ(CSndBinEvtList::uiIDKey(0x10000001), 0x065ab815u);
    EXPECT_EQ(CSndBinEvtList::uiNameKey(""), 0u);
    CSndBinEvtList list;
    const std::vector<uint8_t> bytes = ListBytes(kSmall);
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    ASSERT_EQ(list.m_oNameTable.uiGetNbBuckets(), 256u);
    const MEM_HashTable<unsigned int>::TBucket* names = list.m_oNameTable.poGetBucket(0x1eb0c6b4u % 256);
    ASSERT_EQ(names->iGetNbElem(), 1);
    EXPECT_EQ(names->poGetAt(0)->uiKey, 0x1eb0c6b4u);
    EXPECT_EQ(names->poGetAt(0)->value, 0x10000001u);
    const MEM_HashTable<const TZorvEventProps*>::TBucket* ids = list.m_oIDTable.poGetBucket(0x065ab815u % 256);
    ASSERT_EQ(ids->iGetNbElem(), 1);
    EXPECT_STREQ(ids->poGetAt(0)->value->m_acName, "UI_Click");
}

// Only CRCs are kept: a name with the CRC of a listed one answers its id ("plumless" and
// "buckeroo" share theirs); listed twice, the first record wins, by name and by id.
TEST_F(EventList, SameCrcAnswersAlikeAndTheFirstRecordWins) {
    ASSERT_EQ(uiGetCRC("plumless"), uiGetCRC("buckeroo"));
    CSndBinEvtList list;
    const std::vector<uint8_t> bytes = ListBytes({{"plumless", 0x10000001, {}},
                                                  {"Twice", 0x10000002, {0x20000002}},
                                                  {"TWICE", 0x10000003, {0x20000003}},
                                                  {"First", 0x10000004, {0x20000004}},
                                                  {"Second", 0x10000004, {0x20000005}}});
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    EXPECT_EQ(list.iGetAtomicID("BUCKEROO"), 0x10000001);
    EXPECT_EQ(list.iGetAtomicID("twice"), 0x10000002);
    EXPECT_EQ(list.poGetProps(0x10000003)->m_puiDependencies[0], 0x20000003u);
    EXPECT_STREQ(list.poGetProps(0x10000004)->m_acName, "First");
    EXPECT_EQ(list.iGetAtomicID("Second"), 0x10000004);
    EXPECT_EQ(list.iGetNbRecords(), 5);
}

// Damaged lists keep the records before the damage and say so once, naming the file.
TEST_F(EventList, DamagedListsKeepTheRecordsBeforeTheDamage) {
    const std::vector<uint8_t> whole = ListBytes(kSmall);
    const size_t second = 4 + 48 + 8;  // where BEEP's record starts
    const size_t third = second + 48;  // where Conv_test's record starts
    std::vector<uint8_t> bigCount = whole;
    bigCount[0] = 9;
    std::vector<uint8_t> trailing = whole;
    trailing.insert(trailing.end(), {1, 2, 3});
    const std::string cut = std::string(kListPath) + ": the sound event list is cut short";
    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string listing;
        std::string notice;
    } cases[] = {
        {"count 0", ListBytes({}), "", ""},
        {"no byte", {}, "", cut + ": 0 bytes, no event count\n"},
        {"half a count", {1, 0}, "", cut + ": 2 bytes, no event count\n"},
        {"cut in a name", {whole.begin(), whole.begin() + second + 20}, "UI_Click 0x10000001 0x20000001 0x30000001\n",
         cut + " after 1 of 3 events\n"},
        {"cut in the dependencies", {whole.begin(), whole.end() - 2},
         "UI_Click 0x10000001 0x20000001 0x30000001\nBEEP 0x10000002\n", cut + " after 2 of 3 events\n"},
        {"cut after a header", {whole.begin(), whole.begin() + third + 48},
         "UI_Click 0x10000001 0x20000001 0x30000001\nBEEP 0x10000002\n", cut + " after 2 of 3 events\n"},
        {"count larger than the file", bigCount,
         "UI_Click 0x10000001 0x20000001 0x30000001\nBEEP 0x10000002\nConv_test 0x10000003 0x20000003 0x30000003 "
         "0x30000004\n",
         cut + " after 3 of 9 events\n"},
        {"bytes after the last record", trailing,
         "UI_Click 0x10000001 0x20000001 0x30000001\nBEEP 0x10000002\nConv_test 0x10000003 0x20000003 0x30000003 "
         "0x30000004\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        CSndBinEvtList list;
        // Only a list read whole is told so.
        EXPECT_EQ(list.InitFromMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), kListPath), c.notice.empty());
        EXPECT_EQ(Listing(list), c.listing);
        EXPECT_EQ(notices, c.notice);
        EXPECT_EQ(list.iGetAtomicID("Conv_test"), c.listing.find("Conv_test") != std::string::npos ? 0x10000003 : -1);
    }
    EXPECT_TRUE(errors.empty());
}

// A dependency count near 2^32 must not wrap the bounds check into reading past the image.
TEST_F(EventList, HugeDependencyCountEndsTheList) {
    std::vector<uint8_t> bytes = ListBytes({{"A", 0x10000001, {}}, {"B", 0x10000002, {}}});
    const size_t count = 4 + 48 + 40;  // B's dependency count
    for (size_t at = count; at < count + 4; ++at) bytes[at] = 0xFF;
    CSndBinEvtList list;
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    EXPECT_EQ(Listing(list), "A 0x10000001\n");
    EXPECT_EQ(notices, std::string(kListPath) + ": the sound event list is cut short after 1 of 2 events\n");
}

// A name filling its 36 bytes is read as those 36 characters, and the id after it stays the id.
TEST_F(EventList, NameFillingItsFieldIsReadWithinIt) {
    const std::string full(36, 'N');
    CSndBinEvtList list;
    const std::vector<uint8_t> bytes =
        ListBytes({{full, 0x10000001, {0x20000001}}, {"After", 0x10000002, {}}}, true);
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    EXPECT_EQ(Listing(list), full + " 0x10000001 0x20000001\nAfter 0x10000002\n");
    EXPECT_EQ(list.iGetAtomicID(full.c_str()), 0x10000001);
    EXPECT_EQ(list.iGetAtomicID((full + "N").c_str()), -1);
    EXPECT_EQ(list.iGetAtomicID(full.substr(0, 35).c_str()), -1);
}

// Names of any length are looked up whole: 300 characters, and a listed name followed by 264
// more, find nothing; a bucket grows past its first ten entries.
TEST_F(EventList, LongNamesAndFullBuckets) {
    std::vector<EventListEntry> events;
    for (int i = 0; events.size() < 25; ++i) {
        const std::string name = "e" + std::to_string(i);
        if (uiGetCRC(name.c_str()) % 256 == 7)
            events.push_back({name, 0x10000000u + static_cast<uint32_t>(events.size()) + 1, {}});
    }
    CSndBinEvtList list;
    const std::vector<uint8_t> bytes = ListBytes(events);
    list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), kListPath);
    EXPECT_EQ(list.m_oNameTable.poGetBucket(7)->iGetNbElem(), 25);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(list.iGetAtomicID(events[i].name.c_str()), events[i].id);
    EXPECT_EQ(list.iGetAtomicID(std::string(300, 'x').c_str()), -1);
    EXPECT_EQ(list.iGetAtomicID((events[0].name + std::string(264, 'x')).c_str()), -1);
    EXPECT_TRUE(errors.empty());
}

// Read through the archive manager: a missing file is named in a notice and finds nothing; the
// file's bytes are read, not changed, so a second list over the same image answers the same.
TEST_F(EventList, ReadThroughTheArchiveManager) {
    const std::vector<uint8_t> bytes = ListBytes(kSmall);
    Mount(bytes);
    CSndBinEvtList missing;
    EXPECT_FALSE(missing.Init("data/sound/none.bdel"));
    EXPECT_EQ(notices, "data/sound/none.bdel: the sound event list cannot be read: no sound event is known\n");
    notices.clear();
    EXPECT_EQ(missing.iGetAtomicID("UI_Click"), -1);
    EXPECT_EQ(missing.poGetProps(0x10000001), nullptr);
    EXPECT_EQ(missing.iGetNbRecords(), 0);

    CSndBinEvtList first, second;
    EXPECT_TRUE(first.Init(kListPath));
    EXPECT_TRUE(second.Init(kListPath));
    EXPECT_EQ(Listing(first), Listing(second));
    EXPECT_EQ(second.iGetAtomicID("ui_click"), 0x10000001);
    CMFile* image = CPAKFileMgr::poLoad(kListPath);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->iSize(), static_cast<int>(bytes.size()));
    EXPECT_EQ(std::memcmp(image->pGetPointer(), bytes.data(), bytes.size()), 0);
    image->Close();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(notices.empty()) << notices;
}

// A table used before it is made reports the two errors and answers nothing.
TEST_F(EventList, HashTableNotMadeReports) {
    MEM_HashTable<unsigned int> table;
    EXPECT_FALSE(table.bAdd(1, 2));
    EXPECT_EQ(table.poGet(1), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Attempting to add elements to a non initialized hash table", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("Attempting to get elements from a non initialized hash table", 0), 0u)
        << errors[1];
}

// The front end looks names up through the list it makes in its sound block, and forgets it at
// Finish.
TEST_F(EventList, FrontEndLooksNamesUpThroughTheList) {
    constexpr int kSoundBlock = 24;
    ASSERT_EQ(MemBlockInit(kSoundBlock, 0x40000, nullptr, MEM_POLICY_LIST_FF, nullptr), 1);
    WriteSoundProject(disc);
    Mount(ListBytes(kSmall));
    ASSERT_EQ(CSndSys::Init(kSoundBlock, kListPath), 0);
    EXPECT_EQ(CSndSys::GetEventID("beep"), 0x10000002);
    EXPECT_EQ(CSndSys::GetEventID("Nothing"), -1);
    EXPECT_STREQ(CSndSys::szGetEventName(0x10000003), "Conv_test");
    EXPECT_EQ(CSndSys::szGetEventName(0x10000009), nullptr);
    ASSERT_NE(CSndSys::m_poSndEvtLst, nullptr);
    EXPECT_EQ(MemGetPointerBlock(CSndSys::m_poSndEvtLst->poGetRecord(0)), kSoundBlock);
    CSndSys::Finish();
    EXPECT_EQ(CSndSys::m_poSndEvtLst, nullptr);
    EXPECT_EQ(CSndSys::GetEventID("beep"), -1);
    EXPECT_EQ(CSndSys::szGetEventName(0x10000002), nullptr);
    MemBlockEnd(kSoundBlock, nullptr);
    EXPECT_TRUE(errors.empty());
}

// `fctool sound events` prints the list as the game reads it: on the demo disc every event of
// the disc's list, then the lookups; a damaged host file keeps its first records.
TEST_F(EventList, ToolListsTheDemoDiscsEvents) {
    MountDemoDisc();
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE));
    CSndBinEvtList list;
    list.Init(DEMO_EVENT_LIST);
    ASSERT_GT(list.iGetNbRecords(), 20);
    const long countdown = list.iGetAtomicID("FB_Countdown");
    ASSERT_NE(countdown, -1);

    const std::string tool = std::string(FC_FCTOOL) + " sound events ";
    CommandResult r = RunCommand(tool + "--disc " + DemoDiscPath() + " --lookup fb_countdown --lookup NoSuchEvent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Listing(list) + "fb_countdown -> " + Hex(countdown) + "\nNoSuchEvent -> -1\n");
    EXPECT_EQ(r.err, "");

    std::vector<uint8_t> bytes = ListBytes(kSmall);
    bytes.resize(bytes.size() - 1);
    disc.Write("cut.bdel", std::string(bytes.begin(), bytes.end()));
    r = RunCommand(tool + "--file " + (disc / "cut.bdel") + " --lookup beep");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "UI_Click 0x10000001 0x20000001 0x30000001\nBEEP 0x10000002\nbeep -> 0x10000002\n");
    EXPECT_NE(r.err.find("cut short after 2 of 3 events"), std::string::npos) << r.err;

    EXPECT_EQ(RunCommand(tool + "--disc a --file b").status, 2);
    EXPECT_EQ(RunCommand(tool + "--file " + (disc / "none.bdel")).status, 2);
}

}  // namespace
