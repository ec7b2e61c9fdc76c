// The engine's handle tables: a handle names its record for the record's life and nothing after,
// nor anything of another kind.
#include <cstdio>
#include <set>

#include "sound/engine/data/sndhandles.h"
#include "tests/sound/sndfoundation_support.h"

namespace sndfoundation_handles_test {

namespace {

class SndHandles : public SndFoundationTest {};

TEST_F(SndHandles, AnEndedRecordsHandleNeverNamesTheRecordThatTakesItsSlot) {
    SndHandleTable<int, SND_C_HANDLE_TIMER> table;
    int records[2] = {1, 2};
    std::set<uint32_t> given;
    // 0 names no record, so the first pass can make the same check as the later ones.
    uint32_t previous = 0;
    // One slot used over and over, past the serials a slot has: its handles never repeat.
    for (int i = 0; i < 40000; ++i) {
        const uint32_t h = table.Add(&records[i % 2]);
        ASSERT_NE(h, 0u) << i;
        ASSERT_TRUE(given.insert(h).second) << "handle " << h << " given again at " << i;
        // Asked while the slot holds a new record, which is when an old handle could wrongly find
        // one.
        ASSERT_EQ(table.Get(previous), nullptr) << i;
        ASSERT_EQ(table.Get(h), &records[i % 2]) << i;
        ASSERT_EQ(table.Remove(h), &records[i % 2]) << i;
        ASSERT_EQ(table.Remove(h), nullptr) << "removed twice, at " << i;
        previous = h;
    }
    EXPECT_EQ(table.GetNbLive(), 0u);
    // Get and Remove are silent about a dead handle. It is Find, in the next test, that reports.
    EXPECT_EQ(Take(), "");
}

TEST_F(SndHandles, AHandleOfAnotherKindOrNoneNamesNothing) {
    SndHandleTable<int, SND_C_HANDLE_TIMER> timers;
    SndHandleTable<int, SND_C_HANDLE_STREAM> streams;
    int timer = 1, stream = 2;
    const uint32_t t = timers.Add(&timer);
    const uint32_t s = streams.Add(&stream);
    // Both are the first handle of a fresh table, yet they differ, so the kind must be part of the
    // handle's value.
    ASSERT_NE(t, s);
    EXPECT_EQ(streams.Get(t), nullptr);
    EXPECT_EQ(timers.Get(s), nullptr);
    EXPECT_EQ(streams.Remove(t), nullptr);
    EXPECT_EQ(timers.Get(t), &timer) << "kept";
    // The 64-bit values cover "none" both as a negative number and as the same 32 bits widened
    // without a sign: -1 and 0xFFFFFFFF, -2 and 0xFFFFFFFE.
    for (const int64_t none : {int64_t{0}, int64_t{-1}, int64_t{-2}, int64_t{0xFFFFFFFE}, int64_t{0xFFFFFFFF}}) {
        EXPECT_EQ(timers.Find(none, "timer"), nullptr) << none;
        EXPECT_EQ(Take(), "") << "none at all is not reported: " << none;
    }
    // The stream's handle is a real one, just of another kind, so unlike the values above it is
    // reported, with the name passed to Find appearing twice in the message.
    EXPECT_EQ(timers.Find(s, "timer"), nullptr);
    char line[160];
    std::snprintf(line, sizeof line,
                  "ERROR: Warning: an error occured in SND library -- The timer handle 0x%x names no live timer: nothing done.\n", s);
    EXPECT_EQ(Take(), line);
}

// Slots whose serials are spent are retired; when all are, they start again rather than fail.
TEST_F(SndHandles, SpentSlotsAreRetiredUntilEverySlotIsSpent) {
    // Four bits of slot and two of serial, with zero left out of both, give 15 x 3 = 45 different
    // handles, exactly what the loop below uses up.
    SndHandleTable<int, SND_C_HANDLE_FILE, 4, 2> table;  // 15 slots of 3 serials
    int record = 0;
    std::set<uint32_t> given;
    for (int i = 0; i < 45; ++i) {
        const uint32_t h = table.Add(&record);
        ASSERT_NE(h, 0u) << i;
        ASSERT_TRUE(given.insert(h).second) << i;
        table.Remove(h);
    }
    // The 46th use finds every slot spent, so a handle given earlier must come back.
    const uint32_t again = table.Add(&record);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(given.count(again), 1u) << "the first serial of a slot again";
    // Records that stay keep their handles through it all.
    SndHandleTable<int, SND_C_HANDLE_FILE, 4, 2> kept;
    int stays = 1;
    const uint32_t staying = kept.Add(&stays);
    // The record that stays holds one slot, so these 100 uses share 14 slots with 42 handles and
    // start over more than once. None of the restarts may touch the occupied slot.
    for (int i = 0; i < 100; ++i) kept.Remove(kept.Add(&record));
    EXPECT_EQ(kept.Get(staying), &stays);
    // With the one that stays, these fill all 15 slots. The next Add has nowhere to go and returns
    // 0 instead of taking a slot in use.
    for (int i = 0; i < 14; ++i) ASSERT_NE(kept.Add(&record), 0u) << i;
    EXPECT_EQ(kept.Add(&record), 0u) << "every slot holds a record";
}

TEST_F(SndHandles, AResetEndsEveryHandle) {
    SndHandleTable<int, SND_C_HANDLE_VOICE_SXD> table;
    int records[3] = {};
    uint32_t handles[3];
    for (int i = 0; i < 3; ++i) handles[i] = table.Add(&records[i]);
    // The three records are still live here: the reset ends them without a Remove for each.
    table.Reset();
    EXPECT_EQ(table.GetNbLive(), 0u);
    // Added before the old handles are tried, so one of the slots is occupied again. The serials
    // must go on across a reset, or this handle would equal an old one.
    const uint32_t next = table.Add(&records[0]);
    for (const uint32_t h : handles) {
        EXPECT_EQ(table.Get(h), nullptr);
        EXPECT_NE(h, next);
    }
}

// Here the caller picks the slot, and each new use of it makes the handle of the use before answer
// -1.
TEST_F(SndHandles, FixedSlotsNameOnlyTheirLatestUse) {
    SndSlotSerials<4, SND_C_HANDLE_HW_VOICE> slots;
    const uint32_t first = slots.NewUse(2);
    EXPECT_EQ(slots.SlotOf(first), 2);
    const uint32_t second = slots.NewUse(2);
    EXPECT_NE(second, first);
    EXPECT_EQ(slots.SlotOf(first), -1);
    EXPECT_EQ(slots.SlotOf(second), 2);
    SndSlotSerials<4, SND_C_HANDLE_VOICE_SND> other;
    EXPECT_EQ(other.SlotOf(second), -1) << "another kind";
    for (const int64_t none : {int64_t{0}, int64_t{-1}, int64_t{5}}) EXPECT_EQ(slots.SlotOf(none), -1) << none;
}

}  // namespace

}  // namespace sndfoundation_handles_test
