// The census at the head of a package body: a negative or cut count refuses the package with its
// offset; each census pool gets one chunk no larger than the bytes left could fill; whatever the
// outcome, the reader leaves every census pool disabled and without empty chunks.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using namespace sorvo;

// The header bytes in Minimal() fill offsets 0 to 14, so the first census count starts at 15; the
// expected fault offsets below are built on this number, and it has to change together with the
// header's length.
constexpr unsigned int kBodyStart = 15;  // after a header with slot 0 only

// The smallest package (321 bytes: every count, flag and name of the body 0), with census
// entries set.
std::vector<unsigned char> Minimal(const std::vector<std::pair<int, int>>& census = {}) {
    std::vector<unsigned char> bytes = {'S', 'O', 'R', 'V', 'O', 0xAB, 0, 0, 0, 0x00, 0x1E, 0xAC, 0x58, 0, 1};
    bytes.resize(321, 0);
    // Each pair is a census index and its count, written as four bytes with the highest first: {0,
    // 3} puts 0, 0, 0, 3 at offsets 15 to 18, and index 64 starts at 15 + 4 * 64 = 271. A negative
    // count goes through unsigned, so -1 becomes four bytes of 0xFF.
    for (const auto& entry : census)
        for (int i = 0; i < 4; ++i)
            bytes[kBodyStart + 4 * entry.first + i] = static_cast<unsigned char>(static_cast<unsigned int>(entry.second) >> (24 - 8 * i));
    return bytes;
}

// A reader that may size a pool itself.
class Reader : public BinaryLoadVisitor {
public:
    using BinaryLoadVisitor::AllocatePoolChunk;
    using BinaryLoadVisitor::BinaryLoadVisitor;
};

class MenuLoadCensus : public ::testing::Test {
protected:
    MenuLoadCensus() {
        MemoryPoolManager::Initialize();
        name.SetIdentifier("menus\\census.mgb");
    }
    ~MenuLoadCensus() override { MemoryPoolManager::UnInitialize(); }

    // Opens the bytes and reads the body into the package.
    int Read(Reader& reader, const std::vector<unsigned char>& bytes) {
        world.AddFile("census.mgb", bytes);
        const int error = reader.Open(&name);
        if (error != 0) return error;
        package.Accept(reader);
        reader.Close();
        // Accept gives no result here: a fault in the body stays in the reader and is asked for
        // after the close.
        return reader.GetError();
    }

    menufonts::FontWorld world;
    FileNameStd name;
    Package package;
};

// The pools that the census check covers, in a list built on the first call. A pool missing from
// it would go unchecked when a load leaves it on.
const std::vector<MemoryPoolImpl*>& SizedPools() {
    static const std::vector<MemoryPoolImpl*> pools = {
        &Area::ms_pool,       &Page::ms_pool,       &Element::ms_pool, &Keyframe::ms_pool,
        &ScaleState::ms_pool, &Text::ms_pool,       &FullLink::ms_pool, &UserDataItem::ms_pool,
        &Material::ms_pool,   &Texture::ms_pool,    &VariantContainer::ms_pool,
    };
    return pools;
}

void ExpectPoolsOffAndEmpty() {
    for (MemoryPoolImpl* pool : SizedPools()) {
        EXPECT_FALSE(pool->IsEnabled()) << pool->GetObjectSize();
        EXPECT_EQ(pool->GetChunkCount(), 0u) << pool->GetObjectSize();
    }
}

TEST_F(MenuLoadCensus, CountsAreReadInOrderAndThePoolsAreOffAfterTheLoad) {
    Reader reader(&package, &name);
    // The body after the census is all zeros, yet the load gives 0 with counts such as 12
    // announced: a census larger than the records that follow is no fault.
    ASSERT_EQ(Read(reader, Minimal({{0, 3}, {31, 12}, {54, 7}, {64, 40}})), 0);
    EXPECT_EQ(reader.GetCensus(0), 3);
    EXPECT_EQ(reader.GetCensus(31), 12);
    EXPECT_EQ(reader.GetCensus(54), 7);
    EXPECT_EQ(reader.GetCensus(64), 40);
    EXPECT_EQ(reader.GetCensus(1), 0);
    EXPECT_EQ(reader.GetCensus(65), 0) << "past the census";
    ExpectPoolsOffAndEmpty();
}

TEST_F(MenuLoadCensus, ANegativeOrCutCensusRefusesThePackageAtItsField) {
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
        unsigned int offset;
    };
    std::vector<unsigned char> headerOnly = Minimal();
    headerOnly.resize(kBodyStart);
    std::vector<unsigned char> cut = Minimal();
    // Forty whole counts and two bytes of the next: 15 + 160 + 2 = 177 bytes. The expected offset
    // is 175, the start of the count that is cut, not the place where the bytes end.
    cut.resize(kBodyStart + 4 * 40 + 2);
    const std::vector<Row> rows = {
        {"first count negative", Minimal({{0, -1}}), "negative census count", kBodyStart},
        {"last count negative", Minimal({{64, INT_MIN}}), "negative census count", kBodyStart + 4 * 64},
        {"header only", headerOnly, "cut short", kBodyStart},
        {"cut inside the census", cut, "cut short", kBodyStart + 4 * 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reader reader(&package, &name);
        EXPECT_EQ(Read(reader, row.bytes), 6);
        EXPECT_STREQ(reader.GetFaultReason(), row.reason);
        EXPECT_EQ(reader.GetFaultOffset(), row.offset);
        ExpectPoolsOffAndEmpty();
    }
}

TEST_F(MenuLoadCensus, AChunkHoldsNoMoreObjectsThanTheBytesLeftCouldDescribe) {
    Reader reader(&package, &name);
    world.AddFile("census.mgb", Minimal());
    ASSERT_EQ(reader.Open(&name), 0);
    // Only Open has run, so the whole body is still unread: 321 - 15 = 306 bytes. At 16 bytes a
    // record that is room for 19 objects, since 306 / 16 rounds down; at 400 bytes it is room for
    // none.
    const unsigned int left = 321 - kBodyStart;
    struct Row {
        int count;
        unsigned int minBytes;
        bool added;
        unsigned int objects;
    };
    const Row rows[] = {
        {5, 16, true, 5},                 // fits: exactly the census
        {INT_MAX, 16, true, left / 16},   // clamped to the bytes left
        {INT_MAX, 1, true, left},
        {0, 16, false, 0},                // 0: the pool stays as it was
        {-4, 16, false, 0},
        {INT_MAX, 400, false, 0},         // not one record fits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        // Turned off before each row, so that IsEnabled() afterwards tells what this call did and
        // not what an earlier row left.
        Area::ms_pool.Enable(false);
        EXPECT_EQ(reader.AllocatePoolChunk(Area::ms_pool, row.count, row.minBytes), row.added);
        EXPECT_EQ(Area::ms_pool.IsEnabled(), row.added);
        // Chunks of earlier rows may still hang on the pool, so the object count is checked on the
        // newest chunk, and only when this call added one.
        if (row.added) {
            ASSERT_NE(Area::ms_pool.GetNewestChunk(), nullptr);
            EXPECT_EQ(Area::ms_pool.GetNewestChunk()->m_uiObjectCount, row.objects);
        }
    }
    reader.DisableCensusPools();
    MemoryPoolManager::FreeEmptyPoolChunks();
    ExpectPoolsOffAndEmpty();
}

TEST_F(MenuLoadCensus, ObjectsPastTheCensusComeFromTheHeapAndAreFreedThere) {
    Reader reader(&package, &name);
    world.AddFile("census.mgb", Minimal());
    ASSERT_EQ(reader.Open(&name), 0);
    // Room for two objects, while five are made below: items 0 and 1 come out of the chunk, items
    // 2 to 4 from the heap.
    ASSERT_TRUE(reader.AllocatePoolChunk(UserDataItem::ms_pool, 2, 8));
    std::vector<UserDataItem*> items;
    for (int i = 0; i < 5; ++i) items.push_back(new UserDataItem(Id(1u + i), Variant()));
    EXPECT_TRUE(UserDataItem::ms_pool.ContainsObject(items[0]));
    EXPECT_TRUE(UserDataItem::ms_pool.ContainsObject(items[1]));
    for (int i = 2; i < 5; ++i) EXPECT_FALSE(UserDataItem::ms_pool.ContainsObject(items[i])) << i;
    reader.DisableCensusPools();
    MemoryPoolManager::FreeEmptyPoolChunks();
    EXPECT_EQ(UserDataItem::ms_pool.GetChunkCount(), 1u) << "its objects still live";
    // The pool is already off here, yet each object must still go back to where it came from; the
    // chunk, kept until now by items 0 and 1, is released with the second of them.
    for (UserDataItem* item : items) delete item;
    EXPECT_EQ(UserDataItem::ms_pool.GetChunkCount(), 0u) << "a census chunk goes with its last object";
}

}  // namespace

namespace {

TEST_F(MenuLoadCensus, EveryPrefixOfAFullPackageGivesACodeAndLeavesThePoolsOff) {
    std::vector<uint8_t> every;
    std::string names, error;
    ASSERT_TRUE(menuwriter::BuildDemoPackage("every", every, names, error)) << error;
    for (size_t cut = 0; cut < every.size(); ++cut) {
        {
            // The inner scope ends the reader and then the package before the pools are checked;
            // objects still alive would keep their chunks.
            Package cutPackage;
            Reader reader(&cutPackage, &name);
            world.AddFile("census.mgb", std::vector<unsigned char>(every.begin(), every.begin() + static_cast<long>(cut)));
            int code = reader.Open(&name);
            if (code == 0) {
                cutPackage.Accept(reader);
                reader.Close();
                code = reader.GetError();
            }
            ASSERT_TRUE(code == 0 || code == 4 || code == 6) << "cut at " << cut << ": " << code;
            if (cut < 13) { EXPECT_EQ(code, 4) << "cut at " << cut; }  // magic, format and version whole
            if (code == 6) { EXPECT_STRNE(reader.GetFaultReason(), "") << "cut at " << cut; }
        }
        ExpectPoolsOffAndEmpty();  // the package and what it read are gone
        // One bad cut is enough; without the break, the non-fatal checks could repeat the same
        // failure for the cuts after it.
        if (HasFailure()) break;
    }
}

}  // namespace
