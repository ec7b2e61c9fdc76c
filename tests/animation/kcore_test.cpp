// The animation core library: start-up and hooks, logging, singletons, strings, streams,
// coordinate systems and containers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animation/core/array.h"
#include "animation/core/array2d.h"
#include "animation/core/coordsys.h"
#include "animation/core/diskfile.h"
#include "animation/core/kstring.h"
#include "animation/core/log.h"
#include "animation/core/memoryfile.h"
#include "animation/core/pointer.h"
#include "animation/core/singleton.h"
#include "animation/core/smallarray.h"
#include "animation/core/system.h"
#include "tests/support/kcore_hooks.h"
#include "tests/support/test_support.h"

// Failed allocations of the standard hooks must reach their own message.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using fctest::KCoreCounter;

// The order matters: Init on a started library keeps the earlier hooks, so Shutdown comes first,
// and Reset follows it so that the counts begin with this start. ASSERT_TRUE needs a function
// returning void and, when it fails, leaves only this function.
void StartCounting() {
    KCore::Initializer::Shutdown();
    KCoreCounter::Get().Reset();
    ASSERT_TRUE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
}

// Gives each test a freshly started library whose memory goes through the counting hooks.
class KCoreTest : public ::testing::Test {
protected:
    void SetUp() override { StartCounting(); }
    void TearDown() override {
        KCore::Initializer::Shutdown();
        // A test that stops early may leave the simulated allocation failure switched on; clearing
        // it here keeps it out of later tests.
        KCoreCounter::Get().failFrom = -1;
    }
};

// A log target that keeps its lines.
class RecordingTarget : public KCore::LogTarget {
public:
    // The vector is borrowed. In most tests it is a local that dies before TearDown shuts the
    // library down, so no line may be logged between the two.
    RecordingTarget(unsigned int mask, std::vector<std::string>* lines) : LogTarget(mask), mLines(lines) {}
    void WriteLine(const char* text, unsigned int level) override {
        // The level goes in front of the text, so one comparison checks both: an error "e1" is
        // kept as "2 e1".
        mLines->push_back(std::to_string(level) + " " + text);
    }

private:
    std::vector<std::string>* mLines;
};

// ---- Start-up and hooks ------------------------------------------------------------------------

TEST_F(KCoreTest, SecondInitKeepsTheFirstHooksAndSystem) {
    KCore::KCoreSystem* first = KCore::gKCore;
    // Init on a started library reports success although it ignores the hooks it is given, so its
    // result does not tell whether they were installed.
    EXPECT_TRUE(KCore::Initializer::Init(KCore::StandardAllocate, KCore::StandardRealloc, KCore::StandardFree));
    EXPECT_EQ(KCore::gKCore, first);
    EXPECT_EQ(KCore::AllocateFunction, &fctest::CountingAllocate);
    EXPECT_EQ(KCore::FreeFunction, &fctest::CountingFree);
}

TEST_F(KCoreTest, InitCreatesTheSystemObjectCoordinateSystemAndLogManager) {
    // The counts were reset just before Init, so they cover this start alone. A category that was
    // never used makes at() throw, which also fails the test.
    const auto& byCategory = KCoreCounter::Get().allocationsByCategory;
    EXPECT_EQ(byCategory.at(18), 1);
    EXPECT_EQ(byCategory.at(17), 1);
    EXPECT_EQ(byCategory.at(10), 1);
    ASSERT_NE(KCore::gKCore->GetCoordinateSystem(), nullptr);
    EXPECT_TRUE(KCore::gKCore->GetCoordinateSystem()->IsIdentityConversion());
    ASSERT_NE(KCore::gKCore->GetLogManager(), nullptr);
    // Without a target the mask is 0, which is what lets the log functions return early.
    EXPECT_EQ(KCore::gKCore->GetLogManager()->GetLevelMask(), 0u);
}

TEST_F(KCoreTest, NullHooksInstallTheStandardOnes) {
    // Needed because Init would otherwise keep the counting hooks installed by SetUp.
    KCore::Initializer::Shutdown();
    ASSERT_TRUE(KCore::Initializer::Init(nullptr, nullptr, nullptr));
    EXPECT_EQ(KCore::AllocateFunction, &KCore::StandardAllocate);
    EXPECT_EQ(KCore::ReallocFunction, &KCore::StandardRealloc);
    EXPECT_EQ(KCore::FreeFunction, &KCore::StandardFree);
    KCore::String s("from the runtime's heap");
    EXPECT_STREQ(s.AsChar(), "from the runtime's heap");
}

TEST_F(KCoreTest, ShutdownFreesEverythingAndInitStartsAfresh) {
    // Changes the state away from the default, so that the identity found after the restart proves
    // that a new coordinate system was made.
    KCore::gKCore->GetCoordinateSystem()->InitSwapYZ();
    KCore::Initializer::Shutdown();
    EXPECT_EQ(KCore::gKCore, nullptr);
    // Blocks obtained through the counting hooks stay in this collection until they are freed, so
    // an empty one means that nothing leaked.
    EXPECT_TRUE(KCoreCounter::Get().live.empty());
    EXPECT_EQ(KCore::AllocateFunction, &fctest::CountingAllocate);  // the hooks stay
    ASSERT_TRUE(KCore::Initializer::Init());
    EXPECT_TRUE(KCore::gKCore->GetCoordinateSystem()->IsIdentityConversion());
    KCore::Initializer::Shutdown();
    KCore::Initializer::Shutdown();  // without a started library: nothing
}

TEST_F(KCoreTest, InitFailsWhenTheSystemObjectCannotBeAllocated) {
    KCore::Initializer::Shutdown();
    // The current count taken as the threshold makes the very next allocation fail, here that of
    // the system object; -1 switches failures off again.
    KCoreCounter::Get().failFrom = KCoreCounter::Get().allocations;
    EXPECT_FALSE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
    EXPECT_EQ(KCore::gKCore, nullptr);
    KCoreCounter::Get().failFrom = -1;
    // The failed start leaves gKCore null, so this call is a first start again and not a repeated
    // Init.
    EXPECT_TRUE(KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree));
}

TEST(KCoreHooks, StandardHooksStopWithAMessageInsteadOfReturningNull) {
    // The hook ends the process, so EXPECT_EXIT runs it in a child process and checks exit code
    // and message there. The size, a quarter of the range of unsigned long, is far more than an
    // allocator can supply where long has 64 bits.
    EXPECT_EXIT(KCore::StandardAllocate(~0ul >> 2, 7, 4, 0, nullptr, 0), ::testing::ExitedWithCode(3),
                "KCore: out of memory allocating");
    // Reallocating a null pointer is a plain allocation, so this reaches the failure path without
    // a block to begin with.
    EXPECT_EXIT(KCore::StandardRealloc(nullptr, ~0ul >> 2, 7, 4, 0, nullptr, 0), ::testing::ExitedWithCode(3),
                "KCore: out of memory reallocating");
}

// ---- Logging ------------------------------------------------------------------------------------

TEST_F(KCoreTest, LinesReachTheTargetsWhoseMaskHoldsTheirLevel) {
    std::vector<std::string> errors, all;
    KCore::LogManager* manager = KCore::gKCore->GetLogManager();
    // The manager takes over the target and deletes it at Shutdown, so the test keeps no pointer
    // to it.
    manager->AddLogTarget(new RecordingTarget(KCore::LOGLEVEL_ERROR, &errors));
    manager->AddLogTarget(new RecordingTarget(2 | 4 | 8 | 16, &all));
    // The manager's mask is the union of its targets' masks: 2 | 4 | 8 | 16 is 30, and the error
    // bit of the first target is already part of it.
    EXPECT_EQ(manager->GetLevelMask(), 30u);
    KCore::LogError("e%d", 1);
    KCore::LogWarning("w%s", "2");
    KCore::LogInfo("i");
    KCore::LogDetailedInfo("d");
    // LOG has no level of its own: its line arrives with level 8, like that of LogInfo.
    KCore::LOG("plain %u", 5u);
    EXPECT_EQ(errors, (std::vector<std::string>{"2 e1"}));
    EXPECT_EQ(all, (std::vector<std::string>{"2 e1", "4 w2", "8 i", "16 d", "8 plain 5"}));
}

TEST_F(KCoreTest, LogFunctionsWithoutATargetDoNotFormat) {
    // An argument that cannot be formatted: formatting it would crash.
    const char* unreadable = reinterpret_cast<const char*>(16);
    // The combined mask is 0 here, so each of these calls has to return before it looks at its
    // arguments.
    KCore::LogError("%s", unreadable);
    KCore::LogWarning("%s", unreadable);
    KCore::LogInfo("%s", unreadable);
    KCore::LogDetailedInfo("%s", unreadable);
    // LOG gets a readable argument, so this test makes no statement about whether LOG formats
    // without a target.
    KCore::LOG("%d lines go nowhere", 1);
    SUCCEED();
}

TEST_F(KCoreTest, ALongLogLineIsCutAt4095Characters) {
    std::vector<std::string> lines;
    KCore::gKCore->GetLogManager()->AddLogTarget(new RecordingTarget(8, &lines));
    const std::string text(5000, 'x');
    KCore::LOG("%s", text.c_str());
    // The exclamation mark would be character 5001 and is cut off, so both lines come out the
    // same. The leading "8 " is added by the target and does not count towards the 4095.
    KCore::LogInfo("%s!", text.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "8 " + std::string(4095, 'x'));
    EXPECT_EQ(lines[1], "8 " + std::string(4095, 'x'));
}

TEST_F(KCoreTest, RemovedTargetsStopReceivingAndTheManagerDeletesItsTargets) {
    std::vector<std::string> lines;
    auto* target = new RecordingTarget(8, &lines);
    KCore::LogManager* manager = KCore::gKCore->GetLogManager();
    manager->AddLogTarget(target);
    EXPECT_TRUE(manager->RemoveLogTarget(target));
    // Removing a target that is no longer registered reports false and changes nothing.
    EXPECT_FALSE(manager->RemoveLogTarget(target));
    // The mask is worked out again on removal; a stale bit would keep lines being formatted for
    // nobody.
    EXPECT_EQ(manager->GetLevelMask(), 0u);
    KCore::LOG("dropped");
    EXPECT_TRUE(lines.empty());
    // Removal hands the target back to the caller, who has to delete it.
    delete target;
    // This target stays registered, so Shutdown has to delete it.
    manager->AddLogTarget(new RecordingTarget(8, &lines));
    KCore::Initializer::Shutdown();
    EXPECT_TRUE(KCoreCounter::Get().live.empty());
}

TEST(KCoreLog, LogFunctionsWithoutAStartedLibraryDoNothing) {
    // Stands outside the fixture because it needs gKCore to be null; Shutdown does nothing if the
    // library is not running.
    KCore::Initializer::Shutdown();
    KCore::LOG("nothing %d", 1);
    KCore::LogError("nothing");
    SUCCEED();
}

// ---- Singletons ----------------------------------------------------------------------------------

class OrderedEntry : public KCore::SingletonEntry {
public:
    // The order goes to the base class, where the manager reads it; the tag only tells the test
    // which registration was released.
    OrderedEntry(unsigned int order, int tag, std::vector<int>* released)
        : SingletonEntry(order), mTag(tag), mReleased(released) {}
    // Records the call and frees nothing: the entry object itself is deleted by the manager.
    void Release() override { mReleased->push_back(mTag); }

private:
    int mTag;
    std::vector<int>* mReleased;
};

TEST_F(KCoreTest, SingletonsAreReleasedInAscendingDestructionOrder) {
    std::vector<int> released;
    KCore::SingletonManager& manager = KCore::SingletonManager::GetInstance();
    // The order 1 occurs twice, at tags 1 and 4, to cover entries of equal order.
    const unsigned int orders[] = {5, 1, 9, 3, 1};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(manager.Register(new OrderedEntry(orders[i], i, &released)));
    KCore::Initializer::Shutdown();
    ASSERT_EQ(released.size(), 5u);
    std::vector<unsigned int> releasedOrders;
    // Tags are turned back into orders before comparing, so the sequence of the two equal entries
    // is left open.
    for (int tag : released) releasedOrders.push_back(orders[tag]);
    EXPECT_EQ(releasedOrders, (std::vector<unsigned int>{1, 1, 3, 5, 9}));
    // The manager reference is still used after Shutdown, so the manager has to outlive it; only
    // its entries go.
    EXPECT_EQ(manager.GetNumEntries(), 0u);
    EXPECT_TRUE(KCoreCounter::Get().live.empty());
}

// ---- Strings -------------------------------------------------------------------------------------

TEST_F(KCoreTest, AStringWithoutBufferIsNotEqualToTheEmptyText) {
    KCore::String none, empty("");
    // IsEqual tells a missing buffer from an empty text although AsChar returns "" for both, so
    // comparing through AsChar is not the same test.
    EXPECT_FALSE(none.IsEqual(""));
    EXPECT_STREQ(none.AsChar(), "");
    EXPECT_TRUE(empty.IsEqual(""));
    EXPECT_NE(empty.GetData(), nullptr);
    KCore::String s("Long_Head");
    EXPECT_TRUE(s.IsEqualNoCase("long_HEAD"));
    EXPECT_FALSE(s.IsEqual("long_HEAD"));
    // A matching beginning is not enough; the lengths have to agree as well.
    EXPECT_FALSE(s.IsEqual("Long_Hea"));
}

TEST_F(KCoreTest, CopyFromNullEmptiesAndFreesTheBuffer) {
    KCore::String s("abc");
    // A null source overrides the length of 3: the buffer is given back, not just cut to an empty
    // text.
    s.Copy(nullptr, 3);
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetMaxLength(), 0u);
    EXPECT_STREQ(s.AsChar(), "");
}

TEST_F(KCoreTest, TrimCases) {
    struct Case {
        const char* text;
        int side;  // 0 both, 1 left, 2 right
        const char* expected;
    } cases[] = {
        {"   ", 0, ""},   {"  ab ", 0, "ab"}, {"  ab ", 1, "ab "}, {"  ab ", 2, "  ab"},
        {"ab", 0, "ab"}, {"", 0, ""},         {"a", 0, "a"},
    };
    for (const Case& c : cases) {
        KCore::String s(c.text);
        // Remembered to show that trimming works within the buffer: neither side may allocate a
        // new one or move the start pointer, even when nothing is left of the text.
        const char* buffer = s.GetData();
        if (c.side == 0) s.Trim(' ');
        if (c.side == 1) s.TrimLeft(' ');
        if (c.side == 2) s.TrimRight(' ');
        EXPECT_STREQ(s.AsChar(), c.expected) << "'" << c.text << "' side " << c.side;
        EXPECT_EQ(s.GetLength(), std::strlen(c.expected)) << c.text;
        EXPECT_EQ(s.GetData(), buffer) << "the buffer stays: " << c.text;
    }
    // A string without a buffer must not gain one by being trimmed.
    KCore::String none;
    none.Trim(' ');
    EXPECT_EQ(none.GetData(), nullptr);
}

TEST_F(KCoreTest, ConcatGrowsExactlyAndZeroCharactersMakeAOneByteBuffer) {
    KCore::String s;
    // Even zero characters need room for the closing zero byte. GetMaxLength does not count that
    // byte, so it reports 0 for a one-byte buffer.
    s.Concat("xyz", 0);
    ASSERT_NE(s.GetData(), nullptr);
    EXPECT_EQ(s.GetMaxLength(), 0u);
    EXPECT_STREQ(s.AsChar(), "");
    s.Concat("abc", 3);
    EXPECT_EQ(s.GetMaxLength(), 3u);
    // The length is given explicitly, so the zero byte inside is copied as data: 3 + 3 characters
    // make 6.
    s.Concat("d\0e", 3);
    EXPECT_EQ(s.GetLength(), 6u);
    // Seven bytes are compared, the six characters and the closing zero; a string comparison would
    // stop at the zero in the middle.
    EXPECT_EQ(std::memcmp(s.AsChar(), "abcd\0e", 7), 0);
    // Growing from 6 to 9 characters replaces the buffer the source points into, so the source has
    // to be read before the old buffer is freed.
    s.Concat(s.AsChar(), 3);  // from its own buffer, which moves
    EXPECT_EQ(std::memcmp(s.AsChar(), "abcd\0eabc", 10), 0);
}

TEST_F(KCoreTest, CopyFromItsOwnBufferGoesThroughATemporary) {
    KCore::String s("hello world");
    // The capacity drops from 11 to 5, so the buffer is replaced while the source still lies in
    // it.
    s.Copy(s.AsChar() + 6, 5);
    EXPECT_STREQ(s.AsChar(), "world");
    EXPECT_EQ(s.GetMaxLength(), 5u);
}

TEST_F(KCoreTest, FormatReservesAndGrowsToTheWholeText) {
    struct Case {
        unsigned int capacity;
        unsigned int textLength;
        unsigned int expectedCapacity;
    } cases[] = {{10, 5, 2048}, {4000, 5, 4000}, {0, 2048, 2048}, {10, 5000, 5000}, {4000, 5000, 5000}};
    for (const Case& c : cases) {
        KCore::String s;
        // Format raises the capacity to at least 2048, never lowers it, and goes beyond that only
        // as far as the text needs. A capacity of 10 becomes 2048 for 5 characters, 4000 stays,
        // and 5000 characters give exactly 5000. A text of 2048 still fits into 2048 because the
        // closing zero is not counted.
        s.Alloc(0, c.capacity);
        const std::string text(c.textLength, 'q');
        s.Format("%s", text.c_str());
        EXPECT_EQ(s.GetMaxLength(), c.expectedCapacity) << c.capacity << " " << c.textLength;
        EXPECT_EQ(s.GetLength(), c.textLength);
        EXPECT_EQ(std::string(s.AsChar()), text);
    }
    KCore::String f;
    f.Format("%d-%s-%.2f", 42, "x", 1.5);
    EXPECT_STREQ(f.AsChar(), "42-x-1.50");
}

TEST_F(KCoreTest, AFailedAllocationLeavesAnEmptyString) {
    KCore::String s("abc");
    KCoreCounter::Get().failFrom = KCoreCounter::Get().allocations;
    // The old text is lost as well: a failed Concat leaves an empty string and not "abc".
    s.Concat("defgh", 5);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_STREQ(s.AsChar(), "");
    KCore::String t;
    t.Format("%s", "never");
    EXPECT_EQ(t.GetLength(), 0u);
    // A constructor has no return value, so the length of 0 is the only sign of the failure.
    KCore::String u("xy");
    EXPECT_EQ(u.GetLength(), 0u);
    KCoreCounter::Get().failFrom = -1;
    // The string stays usable, and it continues from empty: the result is "ok", not "abcok".
    s.Concat("ok", 2);
    EXPECT_STREQ(s.AsChar(), "ok");
}

TEST_F(KCoreTest, StringBuffersUseCategory2) {
    // Taken as a baseline because the running library may hold strings of its own.
    const int before = KCoreCounter::Get().LiveInCategory(2);
    KCore::String a("one"), b;
    b.Format("%s", "two");
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(2), before + 2);
}

// ---- Memory files --------------------------------------------------------------------------------

TEST_F(KCoreTest, MemoryFileMovesStayWithinTheBuffer) {
    unsigned char block[100] = {};
    KCore::MemoryFile f;
    ASSERT_TRUE(f.Open(block, 100));
    EXPECT_FALSE(f.IsOwned());
    struct Case {
        unsigned int start;
        bool seek;  // else Forward
        unsigned int amount;
        bool ok;
        unsigned int endPos;
    } cases[] = {
        {0, true, 100, true, 100}, {0, true, 101, false, 0},   {90, false, 10, true, 100},
        {90, false, 11, false, 90}, {50, true, 0, true, 0},     {100, false, 0, true, 100},
    };
    // Each case first seeks to its start. Position 100, one past the last byte, is allowed; a move
    // beyond it is refused and leaves the position alone, so Forward(11) from 90 stays at 90 and
    // is not held at 100.
    for (const Case& c : cases) {
        ASSERT_TRUE(f.Seek(c.start));
        EXPECT_EQ(c.seek ? f.Seek(c.amount) : f.Forward(c.amount), c.ok) << c.start << " " << c.amount;
        EXPECT_EQ(f.GetPos(), c.endPos) << c.start << " " << c.amount;
    }
}

TEST_F(KCoreTest, OwnedMemoryFileGrowsAndItsSizeIsTheEndOfTheLastWrite) {
    KCore::MemoryFile f;
    // Without a block the file counts as not open, yet the first write allocates a buffer that the
    // file owns.
    f.Open(nullptr, 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFileSize(), 0u);
    EXPECT_TRUE(f.IsEOF());
    const int blocksBefore = KCoreCounter::Get().LiveInCategory(4);
    unsigned char bytes[50];
    for (int i = 0; i < 50; ++i) bytes[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(f.Write(bytes, 50), 50u);
    // Growth adds 1024 bytes to what the write needs, so that small writes do not reallocate each
    // time.
    EXPECT_EQ(f.GetBufferLength(), 50u + 1024u);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(4), blocksBefore + 1);
    ASSERT_TRUE(f.Seek(10));
    // Writing 4 bytes at position 10 ends at 14 and shortens the file from 50 to 14. Whoever goes
    // back to patch an earlier value loses everything behind it from the size.
    EXPECT_EQ(f.Write(bytes, 4), 4u);
    EXPECT_EQ(f.GetFileSize(), 14u);
    f.Close();
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(4), blocksBefore);
}

TEST_F(KCoreTest, MemoryFileReadsStopAtTheEndOfTheFile) {
    unsigned char block[6] = {1, 2, 3, 4, 5, 6};
    KCore::MemoryFile f;
    f.Open(block, 6);
    ASSERT_TRUE(f.Seek(2));
    unsigned char out[10];
    // The fill value shows that a short read leaves the rest of the caller's buffer untouched.
    std::memset(out, 0xEE, sizeof out);
    // Ten bytes are asked for, but only 6 - 2 = 4 remain; the memory file delivers these and
    // returns their number.
    EXPECT_EQ(f.Read(out, 10), 4u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[3], 6);
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_TRUE(f.IsEOF());
    EXPECT_EQ(f.Read(out, 1), 0u);
    // At the end the result is 0, which is also a valid byte, so a reader has to ask IsEOF to tell
    // the two apart.
    EXPECT_EQ(f.GetNextByte(), 0);
    EXPECT_EQ(f.GetPos(), 6u);
    int value = 0x12345678;
    f >> value;  // a short read leaves the value
    EXPECT_EQ(value, 0x12345678);
    ASSERT_TRUE(f.Seek(5));
    EXPECT_FALSE(f.IsEOF());
    EXPECT_EQ(f.GetNextByte(), 6);
    // The end is reported as soon as the position reaches the size, without a failed read first.
    EXPECT_TRUE(f.IsEOF());
}

TEST_F(KCoreTest, AWritePastACallersBlockWritesNothing) {
    unsigned char block[8] = {};
    KCore::MemoryFile f;
    f.Open(block, 8);
    ASSERT_TRUE(f.Seek(6));
    const unsigned char bytes[4] = {9, 9, 9, 9};
    // 6 + 4 passes the 8 bytes, and a caller's block cannot grow. The write is all or nothing: not
    // even the two bytes that would fit are stored.
    EXPECT_EQ(f.Write(bytes, 4), 0u);
    EXPECT_EQ(block[7], 0);
    // Ends exactly at the block's last byte, which is still allowed.
    EXPECT_EQ(f.Write(bytes, 2), 2u);
    EXPECT_EQ(block[7], 9);
    EXPECT_EQ(f.GetFileSize(), 8u);
    EXPECT_FALSE(f.WriteByte(1));
}

TEST_F(KCoreTest, StringReaderStopsAtTheZeroByteAndAppends) {
    unsigned char block[] = {'a', 'b', 0, 'c', 'd'};
    KCore::MemoryFile f;
    f.Open(block, sizeof block);
    KCore::String s("x");
    f >> s;
    EXPECT_STREQ(s.AsChar(), "xab");
    // The zero byte is consumed but not stored, so the next read starts at 'c'.
    EXPECT_EQ(f.GetPos(), 3u);
    KCore::String rest;
    f >> rest;  // to the end of the file
    EXPECT_STREQ(rest.AsChar(), "cd");
}

TEST_F(KCoreTest, TypedOperatorsWriteTheirSizeWithoutSwapping) {
    KCore::MemoryFile f;
    f.Open();
    KCore::String name("ab"), none;
    // The casts pick the operator and with it the number of bytes: a bare -2 would be written as a
    // four-byte int. Strings are written with their closing zero, so a string without a buffer
    // takes one byte, just like "".
    f << true << 'c' << static_cast<unsigned char>(200) << static_cast<short>(-2) << static_cast<unsigned short>(65000)
      << -7 << 4000000000u << 1.5f << 2.25 << name << none << "" << "z";
    EXPECT_EQ(f.GetFileSize(), 1u + 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 3 + 1 + 1 + 2);
    const unsigned char* bytes = f.GetMemoryStart();
    // The five values before the int take 1 + 1 + 1 + 2 + 2 = 7 bytes, so its lowest byte is at
    // offset 7.
    EXPECT_EQ(bytes[7], 0xF9);  // -7 little-endian, as the processor holds it
    f.Seek(0);
    bool b = false;
    char c = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    int i = 0;
    unsigned int ui = 0;
    float fl = 0;
    double d = 0;
    KCore::String n1, n2, n3, n4;
    // The stream holds no type marks, so the values have to be read with the same types and in the
    // same order as they were written.
    f >> b >> c >> uc >> s >> us >> i >> ui >> fl >> d >> n1 >> n2 >> n3 >> n4;
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(uc, 200);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(ui, 4000000000u);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_STREQ(n1.AsChar(), "ab");
    EXPECT_STREQ(n2.AsChar(), "");
    EXPECT_STREQ(n3.AsChar(), "");
    EXPECT_STREQ(n4.AsChar(), "z");
    EXPECT_TRUE(f.IsEOF());
}

// ---- Disk files ----------------------------------------------------------------------------------

TEST(KCoreDiskFile, AccessTextsOfTheModes) {
    // The row is the numeric value of the mode, the column the binary flag. Reordering the
    // enumeration would change which text a mode gets.
    const char* expected[6][2] = {{"rt", "rb"}, {"wt", "wb"}, {"r+t", "r+b"}, {"w+t", "w+b"}, {"at", "ab"}, {"a+t", "a+b"}};
    // Four bytes hold the longest text, three characters and the closing zero.
    char text[4];
    for (int mode = 0; mode < 6; ++mode)
        for (int flag = 0; flag < 2; ++flag) {
            KCore::DiskFile::GetAccessText(static_cast<KCore::DiskFile::EMode>(mode), flag == 1, text);
            EXPECT_STREQ(text, expected[mode][flag]) << mode << " " << flag;
        }
    KCore::DiskFile::GetAccessText(static_cast<KCore::DiskFile::EMode>(6), true, text);
    EXPECT_STREQ(text, "");
    KCore::DiskFile f;
    // An unknown mode gives an empty access text, and Open has to report failure for it.
    EXPECT_FALSE(f.Open("/tmp/never", static_cast<KCore::DiskFile::EMode>(6), true));
}

// Returns a marker for a file that cannot be opened, so that the comparisons tell a missing file
// from an empty one.
std::string ReadWhole(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string text;
    // An int, because EOF has to differ from the byte 255.
    int c;
    while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
}

void WriteWhole(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
}

// One sequence through the disk file and through the C runtime with the mode's own text: open,
// write "XY", back to the start, read what is there; then the file's content.
struct ModeOutcome {
    bool opened;
    unsigned int written;
    std::string read;
    std::string content;
    bool operator==(const ModeOutcome& o) const {
        return opened == o.opened && written == o.written && read == o.read && content == o.content;
    }
};

ModeOutcome ThroughDiskFile(const std::string& path, int mode, bool translated) {
    // Zero-initialised, so a failed open leaves written at 0 and read empty, and two failures
    // compare equal.
    ModeOutcome out{};
    KCore::DiskFile f;
    // The last parameter of Open asks for binary access, hence the negation.
    out.opened = f.Open(path.c_str(), static_cast<KCore::DiskFile::EMode>(mode), !translated);
    if (out.opened) {
        out.written = f.Write("XY", 2);
        f.Seek(0);
        const unsigned int size = f.GetFileSize();
        // The extra byte keeps the vector from being empty when the file has size 0.
        std::vector<char> bytes(size + 1);
        // DiskFile::Read returns 0 unless the whole amount arrives, so exactly the file's size is
        // requested. In a mode without read access the text stays empty.
        if (size && f.Read(bytes.data(), size) == size) out.read.assign(bytes.data(), size);
        // Closed before the content is read back, since written bytes may still be in the stream's
        // buffer.
        f.Close();
    }
    out.content = ReadWhole(path);
    return out;
}

ModeOutcome ThroughRuntime(const std::string& path, const char* mode) {
    ModeOutcome out{};
    FILE* f = std::fopen(path.c_str(), mode);
    out.opened = f != nullptr;
    if (f) {
        // fwrite counts whole items of two bytes; the result is turned into bytes to match
        // DiskFile::Write.
        out.written = std::fwrite("XY", 2, 1, f) == 1 ? 2 : 0;
        // The C standard requires a positioning call between writing and reading on the same
        // stream.
        std::fseek(f, 0, SEEK_SET);
        char bytes[64];
        // 64 bytes are ample: the longest content here is "helloXY".
        const size_t n = std::fread(bytes, 1, sizeof bytes, f);
        out.read.assign(bytes, n);
        std::fclose(f);
    }
    out.content = ReadWhole(path);
    return out;
}

TEST(KCoreDiskFile, TheSixModesBehaveAsTheRuntimesOwnFopen) {
    TempDir dir;
    const char* modes[6] = {"r", "w", "r+", "w+", "a", "a+"};
    for (int mode = 0; mode < 6; ++mode)
        for (int existing = 0; existing < 2; ++existing)
            for (int translated = 0; translated < 2; ++translated) {
                const std::string ours = (dir / "ours"), theirs = (dir / "theirs");
                // Removes what the previous round left behind, so that the rounds without an
                // existing file really start without one.
                std::remove(ours.c_str());
                std::remove(theirs.c_str());
                if (existing) {
                    WriteWhole(ours, "hello");
                    WriteWhole(theirs, "hello");
                }
                const ModeOutcome a = ThroughDiskFile(ours, mode, translated == 1);
                const ModeOutcome b = ThroughRuntime(theirs, modes[mode]);
                // The expected results come from the runtime itself and not from a table. Over
                // "hello", for example, r+ leaves "XYllo" and a+ leaves "helloXY".
                EXPECT_TRUE(a == b) << "mode " << modes[mode] << " existing " << existing << " translated "
                                    << translated << ": ours " << a.opened << "/" << a.written << "/'" << a.read
                                    << "'/'" << a.content << "' runtime " << b.opened << "/" << b.written << "/'"
                                    << b.read << "'/'" << b.content << "'";
            }
}

TEST(KCoreDiskFile, OpeningAgainClosesTheFirstFileAndSizeKeepsThePosition) {
    TempDir dir;
    KCore::DiskFile f;
    ASSERT_TRUE(f.Open((dir / "one").c_str(), KCore::DiskFile::WRITE, true));
    EXPECT_EQ(f.Write("abcdef", 6), 6u);
    // Reuses the open object without calling Close, so Open has to close the first file itself.
    ASSERT_TRUE(f.Open((dir / "two").c_str(), KCore::DiskFile::READWRITECREATE, true));
    EXPECT_EQ(ReadWhole((dir / "one")), "abcdef");  // closed, so flushed
    EXPECT_STREQ(f.GetFileName().AsChar(), (dir / "two").c_str());
    EXPECT_TRUE(f.WriteByte('a') && f.WriteByte('b') && f.WriteByte('c'));
    ASSERT_TRUE(f.Seek(1));
    // Measuring the size must not move the position, which is checked to be still 1 afterwards.
    EXPECT_EQ(f.GetFileSize(), 3u);
    EXPECT_EQ(f.GetPos(), 1u);
    EXPECT_EQ(f.GetNextByte(), 'b');
    EXPECT_TRUE(f.Forward(1));
    // 255 is also a valid byte, so only IsEOF tells a failed read from real data. The memory file
    // returns 0 in the same situation.
    EXPECT_EQ(f.GetNextByte(), 255);  // a failed read
    EXPECT_TRUE(f.IsEOF());
    char big[8];
    f.Seek(0);
    // Three bytes are there and eight are asked for: the disk file reports 0, where a memory file
    // would report the part it could deliver.
    EXPECT_EQ(f.Read(big, 8), 0u);  // not transferred whole
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFileSize(), 0u);
    EXPECT_FALSE(f.Open((dir / "missing").c_str(), KCore::DiskFile::READ, true));
}

// ---- Coordinate systems ------------------------------------------------------------------------

TEST_F(KCoreTest, TheIdentityConversionChangesNothing) {
    KCore::CoordinateSystem cs;
    EXPECT_TRUE(cs.IsIdentityConversion());
    EXPECT_FALSE(cs.IsMirrored());
    KCore::TVector3<float> v[2] = {{1, 2, 3}, {4, 5, 6}};
    KCore::TQuaternion<float> q[2] = {{0.1f, 0.2f, 0.3f, 0.9f}, {0, 0, 1, 0}};
    KCore::TVector3<float> s[2] = {{1, 2, 3}, {7, 8, 9}};
    // The conversions work in place on an array and its element count.
    cs.ConvertVector3(v, 2);
    cs.ConvertQuaternion(q, 2);
    cs.ConvertScale(s, 2);
    EXPECT_EQ(v[1], KCore::TVector3<float>(4, 5, 6));
    EXPECT_EQ(q[0], KCore::TQuaternion<float>(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(s[0], KCore::TVector3<float>(1, 2, 3));
}

TEST_F(KCoreTest, TheModellingPackageConventionSwapsYAndZ) {
    KCore::CoordinateSystem cs;
    cs.InitSwapYZ();
    EXPECT_FALSE(cs.IsIdentityConversion());
    // Swapping two axes turns a right-handed system into a left-handed one, which is what mirrored
    // means here.
    EXPECT_TRUE(cs.IsMirrored());
    KCore::TQuaternion<float> q(0.1f, 0.2f, 0.3f, 0.9f);
    KCore::TVector3<float> v(1, 2, 3), s(1, 2, 3);
    cs.ConvertQuaternion(&q, 1);
    cs.ConvertVector3(&v, 1);
    cs.ConvertScale(&s, 1);
    // The vector part is swapped like a position, from (0.1, 0.2, 0.3) to (0.1, 0.3, 0.2). The
    // sign of w changes because a mirrored rotation turns the other way.
    EXPECT_EQ(q, KCore::TQuaternion<float>(0.1f, 0.3f, 0.2f, -0.9f));
    EXPECT_EQ(v, KCore::TVector3<float>(1, 3, 2));
    // Scales swap their components too, but take no sign from the mirroring.
    EXPECT_EQ(s, KCore::TVector3<float>(1, 3, 2));
    // Its own inverse.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cs.GetInverseConversionMatrix().m[i], cs.GetConversionMatrix().m[i]);
}

TEST_F(KCoreTest, ATranslationRowMovesQuaternionVectorParts) {
    KCore::TMatrix<float> m;
    m.SetTranslation({1, 2, 3});
    KCore::CoordinateSystem cs;
    cs.Init(m, 0, 1, 2);
    EXPECT_FALSE(cs.IsIdentityConversion());
    EXPECT_FALSE(cs.IsMirrored());
    KCore::TQuaternion<float> q(0, 0, 0, 1);
    cs.ConvertQuaternion(&q, 1);
    // The vector part goes through the matrix like a point, so (0, 0, 0) becomes (1, 2, 3) and the
    // result is no longer a unit quaternion. w stays because nothing is mirrored.
    EXPECT_EQ(q, KCore::TQuaternion<float>(1, 2, 3, 1));
    // Row 3 holds the translation, and the inverse moves back by 2 along the second axis.
    EXPECT_FLOAT_EQ(cs.GetInverseConversionMatrix()(3, 1), -2.0f);
}

// ---- Containers ----------------------------------------------------------------------------------

TEST_F(KCoreTest, ArrayGrowsToTheNewLengthPlusOneAndKeepsOrderOnRemoval) {
    // The constructor argument is the memory category under which the counting hooks see the
    // buffer.
    KCore::Array<int> a(77);
    a.Add(1);
    EXPECT_EQ(a.GetMaxLength(), 2u);
    a.Add(2);
    a.Add(3);
    // The second element still fits into 2. The third does not, so the capacity becomes 3 + 1 = 4.
    EXPECT_EQ(a.GetMaxLength(), 4u);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(77), 1);
    a.Insert(1, 9);
    EXPECT_EQ(a.Find(9), 1u);
    // The elements are now 9, 2, 3: those behind the gap move down, and the capacity is not
    // reduced.
    a.Remove(0);
    EXPECT_EQ(a.GetLength(), 3u);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(a.GetMaxLength(), 4u);
    EXPECT_EQ(a.Find(42), KCore::Array<int>::kNotFound);
    a.Add(a[0]);  // an element of the array itself while it grows
    EXPECT_EQ(a[3], 9);
    a.Resize(10);
    // Resize allocates exactly what is asked for, without the spare element that Add leaves, and
    // the new elements read as 0.
    EXPECT_EQ(a.GetMaxLength(), 10u);
    EXPECT_EQ(a[9], 0);
    // A length of 0 gives the buffer back instead of keeping it for later.
    a.Resize(0);
    EXPECT_EQ(a.GetPtr(), nullptr);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(77), 0);
}

TEST_F(KCoreTest, SmallArrayReallocatesToExactlyItsCount) {
    KCore::SmallArray<int, 88> a;
    a.Resize(3);
    a[2] = 5;
    a.Add(6);
    EXPECT_EQ(a.GetLength(), 4);
    EXPECT_EQ(a[3], 6);
    // The order is kept, so the 5 moves from index 2 to index 1.
    a.Remove(0);
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_EQ(a[1], 5);
    // A count this large is refused, and the array still owns its one buffer afterwards.
    EXPECT_FALSE(a.Resize(70000));
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(88), 1);
    a.Clear();
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(88), 0);
}

TEST_F(KCoreTest, Array2DOpensSlotsAndPacksRows) {
    KCore::Array2D<int> t;
    t.Resize(3);
    for (int i = 0; i < 3; ++i) t.Add(0, 10 + i);
    // All rows share one data array, so a third element in row 0 pushes the later rows back. Row 1
    // keeps the slots 3 and 4 although it is empty, which puts row 2 at 5.
    EXPECT_EQ(t.GetIndexTable()[1].mStartIndex, 3u);
    EXPECT_EQ(t.GetIndexTable()[2].mStartIndex, 5u);
    t.Add(2, 30);
    t.Shrink();
    // After packing, the empty row 1 has the same start as row 2, so a start index alone does not
    // show which row an element belongs to. The data shrinks to 3 + 0 + 1 = 4 elements.
    const unsigned int starts[3] = {0, 3, 3};
    for (unsigned int r = 0; r < 3; ++r) EXPECT_EQ(t.GetIndexTable()[r].mStartIndex, starts[r]);
    EXPECT_EQ(t.GetData().GetLength(), 4u);
    EXPECT_EQ(t.GetData().GetMaxLength(), 4u);
    EXPECT_EQ(t.GetElement(0, 2), 12);
    EXPECT_EQ(t.GetElement(2, 0), 30);
    // The two row numbers may come in descending order and both are included: rows 0 and 1 go, and
    // the former row 2 becomes row 0.
    t.RemoveRows(1, 0);
    EXPECT_EQ(t.GetNumRows(), 1u);
    EXPECT_EQ(t.GetElement(0, 0), 30);
}

struct Tracked {
    KCORE_MEMORY_CATEGORY(99)
    explicit Tracked(int* deaths) : mDeaths(deaths) {}
    // Counts in an int owned by the test, which has to outlive every Tracked object.
    ~Tracked() { ++*mDeaths; }
    int* mDeaths;
};

TEST_F(KCoreTest, PointerDeletesItsObjectWithTheLastReference) {
    int deaths = 0;
    {
        KCore::Pointer<Tracked> a(new Tracked(&deaths));
        EXPECT_EQ(KCoreCounter::Get().LiveInCategory(6), 1);
        KCore::Pointer<Tracked> b(a);
        EXPECT_EQ(a.GetRefCount(), 2);
        // Self-assignment must not drop the reference it is about to take again.
        b = b;
        EXPECT_EQ(b.GetRefCount(), 2);
        // Clears a and lowers the count to 1; the object lives on through b.
        a.Release();
        EXPECT_EQ(a.GetPointer(), nullptr);
        EXPECT_EQ(deaths, 0);
        // The assignment takes the last reference from the first object, so that one is deleted at
        // once. The temporary then ends and leaves b as the sole holder of the new object.
        b = KCore::Pointer<Tracked>(new Tracked(&deaths));
        EXPECT_EQ(deaths, 1);
        KCore::Pointer<Tracked> empty(nullptr);
        EXPECT_TRUE(empty.IsNull());
    }
    // The end of the block destroyed b and with it the second object; the null pointer had nothing
    // to delete.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(6), 0);
    EXPECT_EQ(KCoreCounter::Get().LiveInCategory(99), 0);
}

}  // namespace
