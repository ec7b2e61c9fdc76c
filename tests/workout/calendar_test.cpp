/*
 * Pins down how CCalendar keeps a ring of 1024 dated workouts behind a write index and a count of
 * valid entries. Adding writes at the index and moves it on; the lookups walk only as many entries
 * as the count allows, from the front. Removing or clearing empties entries in place, so a hole
 * can push a live entry out of the counted range until SortByDate packs the dated ones to the
 * front and sets the index to the count. New entries take their focus from the global profile,
 * which the fixture sets before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "workout/calendar.h"
#include "workout/game.h"

namespace {

constexpr int DAY = 2451545;  // 1 January 2000

// A calendar as a new profile holds it: every byte zero.
std::unique_ptr<CCalendar> ZeroCalendar() {
    std::unique_ptr<CCalendar> c(new CCalendar);
    // The constructor fills the entries with 0xFF, so the zeros have to be written after it, over
    // the index and the count as well.
    std::memset(static_cast<void*>(c.get()), 0, sizeof *c);
    return c;
}

// Reads the slots directly in storage order, so it shows holes and ordering that the lookups by
// day would hide; n must not exceed NUM_ENTRIES.
std::vector<int> Dates(const CCalendar& c, unsigned int n) {
    std::vector<int> dates;
    for (unsigned int i = 0; i < n; ++i) dates.push_back(c.m_aoWorkouts[i].iDate);
    return dates;
}

class Calendar : public ::testing::Test {
protected:
    // AddWorkout copies the focus from this global, so it needs a known value first; TearDown puts
    // another one there because the profile outlives the test.
    void SetUp() override { CGame::m_oCurrentProfile.m_eTodayWhim = WHIM_CORE; }
    void TearDown() override { CGame::m_oCurrentProfile.m_eTodayWhim = WHIM_CARDIO; }
};

// Four 0xFF bytes read as a signed day give -1, so looking up day -1 could match if the count of 0
// did not end the search first.
TEST_F(Calendar, NewCalendarIsFilledWithFFAndEmpty) {
    std::unique_ptr<CCalendar> c(new CCalendar);
    const unsigned char* puc = reinterpret_cast<const unsigned char*>(c->m_aoWorkouts);
    for (size_t i = 0; i < sizeof c->m_aoWorkouts; ++i) ASSERT_EQ(puc[i], 0xFF) << i;
    EXPECT_EQ(c->m_uiIndex, 0u);
    EXPECT_EQ(c->iGetNumValit(), 0u);
    EXPECT_EQ(c->GetWorkout(-1), nullptr);  // the 0xFF entries hold day -1, but none is counted
}

TEST_F(Calendar, NewProfileCalendarFindsNothingAndSortChangesNothing) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    EXPECT_EQ(c->iGetOldestDate(), 0);
    EXPECT_EQ(c->iGetLatestDate(), 0);
    EXPECT_EQ(c->GetWorkout(DAY), nullptr);
    EXPECT_EQ(c->GetWorkout(0), nullptr);
    EXPECT_EQ(c->GetWorkoutDuration(DAY), 0);
    EXPECT_EQ(c->GetWorkoutWhim(DAY), WHIM_NONE);
    EXPECT_EQ(c->GetSpecialWO(DAY, 1), 0);
    EXPECT_FALSE(c->SetWorkoutDuration(DAY, 2));
    EXPECT_FALSE(c->SetWorkoutWhim(DAY, WHIM_CORE));
    EXPECT_FALSE(c->SetSpecialWO(DAY, 1));
    EXPECT_EQ(c->RemoveWorkout(DAY), 0);
    // An arbitrary index makes a sort that ran visible, since a real sort sets the index to the
    // count, here 0.
    c->m_uiIndex = 7;
    c->SortByDate();
    EXPECT_EQ(c->m_uiIndex, 7u);  // nothing happens at count 0
}

TEST_F(Calendar, AddTakesTodaysFocusAndClearFlags) {
    std::unique_ptr<CCalendar> c(new CCalendar);
    EXPECT_EQ(c->AddWorkout(DAY, 0x103, false), 1);
    const CalendarWorkout* e = c->GetWorkout(DAY);
    ASSERT_EQ(e, &c->m_aoWorkouts[0]);
    EXPECT_EQ(e->ucDuration, 3);  // low 8 bits
    EXPECT_EQ(e->eWorkoutWhim, WHIM_CORE);
    for (unsigned char b : e->abSpecialWO) EXPECT_EQ(b, 0);
    EXPECT_EQ(c->m_uiIndex, 1u);
    EXPECT_EQ(c->iGetNumValit(), 1u);
    EXPECT_EQ(c->iGetLatestDate(), DAY);
}

TEST_F(Calendar, ReplaceUpdatesTheLengthAndKeepsFocusAndFlags) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    c->AddWorkout(DAY, 2, false);
    ASSERT_TRUE(c->SetWorkoutWhim(DAY, WHIM_LOWER_BODY));
    ASSERT_TRUE(c->SetSpecialWO(DAY, 3));
    // A return of 0 means an existing entry was updated, so neither count nor index moves; 1 means
    // a new entry was written.
    EXPECT_EQ(c->AddWorkout(DAY, 4, true), 0);
    EXPECT_EQ(c->GetWorkoutDuration(DAY), 4);
    EXPECT_EQ(c->GetWorkoutWhim(DAY), WHIM_LOWER_BODY);
    EXPECT_EQ(c->GetSpecialWO(DAY, 3), 1);
    EXPECT_EQ(c->iGetNumValit(), 1u);
    EXPECT_EQ(c->m_uiIndex, 1u);

    // Replacing a day that is not there writes a new entry and leaves the slot's focus alone.
    c->m_aoWorkouts[1].eWorkoutWhim = 6;
    // Slot 1 is where the index points next, so values planted there show which fields the new
    // entry overwrites.
    c->m_aoWorkouts[1].abSpecialWO[0] = 1;
    EXPECT_EQ(c->AddWorkout(DAY + 1, 2, true), 1);
    EXPECT_EQ(c->GetWorkoutWhim(DAY + 1), 6);
    EXPECT_EQ(c->GetSpecialWO(DAY + 1, 0), 1);
    EXPECT_EQ(c->iGetNumValit(), 2u);
}

// Without the replace argument AddWorkout does not look for the day, so duplicates are possible,
// and SortByDate keeps both.
TEST_F(Calendar, SameDayTwiceGivesTwoEntriesAndLookupsSeeTheFirst) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    c->AddWorkout(DAY, 1, false);
    c->AddWorkout(DAY, 2, false);
    EXPECT_EQ(c->iGetNumValit(), 2u);
    EXPECT_EQ(c->GetWorkoutDuration(DAY), 1);
    c->SortByDate();
    EXPECT_EQ(Dates(*c, 2), (std::vector<int>{DAY, DAY}));
}

TEST_F(Calendar, SettersChangeOnlyTheEntryOfTheDay) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    c->AddWorkout(DAY, 1, false);
    c->AddWorkout(DAY + 2, 1, false);
    EXPECT_TRUE(c->SetWorkoutDuration(DAY + 2, 0x205));
    EXPECT_EQ(c->GetWorkoutDuration(DAY + 2), 5);
    EXPECT_EQ(c->GetWorkoutDuration(DAY), 1);
    for (int i = 0; i < CCalendar::NUM_SPECIAL_WO; ++i) EXPECT_TRUE(c->SetSpecialWO(DAY, i)) << i;
    for (int i = 0; i < CCalendar::NUM_SPECIAL_WO; ++i) EXPECT_EQ(c->GetSpecialWO(DAY, i), 1) << i;
    EXPECT_EQ(c->GetSpecialWO(DAY + 2, 0), 0);
    // Flag numbers outside 0 to 5 touch nothing.
    EXPECT_FALSE(c->SetSpecialWO(DAY, 6));
    EXPECT_FALSE(c->SetSpecialWO(DAY, -1));
    EXPECT_EQ(c->GetSpecialWO(DAY, 6), 0);
    EXPECT_EQ(c->m_aoWorkouts[0].aucUnused2[0], 0);
}

TEST_F(Calendar, RemovingTheOnlyEntryLeavesAHoleUntilTheSort) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    c->AddWorkout(DAY, 2, false);
    c->SortByDate();
    ASSERT_TRUE(c->SetSpecialWO(DAY, 2));
    EXPECT_EQ(c->RemoveWorkout(DAY), 1);
    EXPECT_EQ(c->iGetNumValit(), 0u);
    // The index does not step back, so the next add goes to slot 1 while the count of 1 covers
    // only slot 0.
    EXPECT_EQ(c->m_uiIndex, 1u);
    EXPECT_EQ(c->m_aoWorkouts[0].iDate, -1);
    EXPECT_EQ(c->m_aoWorkouts[0].ucDuration, 0xFF);
    EXPECT_EQ(c->m_aoWorkouts[0].abSpecialWO[2], 0);
    EXPECT_EQ(c->m_aoWorkouts[0].eWorkoutWhim, WHIM_CORE);  // the focus stays

    EXPECT_EQ(c->AddWorkout(DAY + 5, 3, false), 1);
    EXPECT_EQ(c->m_aoWorkouts[1].iDate, DAY + 5);
    EXPECT_EQ(c->iGetNumValit(), 1u);
    EXPECT_EQ(c->GetWorkout(DAY + 5), nullptr);  // entry 1 lies outside the counted entries
    c->SortByDate();
    EXPECT_EQ(c->GetWorkout(DAY + 5), &c->m_aoWorkouts[0]);
    EXPECT_EQ(c->m_uiIndex, 1u);
}

TEST_F(Calendar, ClearRangeEmptiesTheDaysInsideBothEnds) {
    const struct {
        int from, to;
        std::vector<int> left;  // dates after the sort
    } cases[] = {
        {DAY + 1, DAY + 3, {DAY, DAY + 4}},
        {DAY, DAY, {DAY + 1, DAY + 2, DAY + 3, DAY + 4}},
        {DAY + 4, DAY + 100, {DAY, DAY + 1, DAY + 2, DAY + 3}},
        {DAY - 10, DAY + 10, {}},
        {DAY + 3, DAY + 1, {DAY, DAY + 1, DAY + 2, DAY + 3, DAY + 4}},  // from after to: nothing
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.from - DAY);
        std::unique_ptr<CCalendar> c = ZeroCalendar();
        // Added out of date order, which puts DAY + 2 into slot 1, the slot inspected below.
        for (int d : {DAY + 4, DAY + 2, DAY, DAY + 3, DAY + 1}) c->AddWorkout(d, 1, false);
        c->SetWorkoutWhim(DAY + 2, WHIM_UPPER_BODY);
        c->ClearWorkoutRange(k.from, k.to);
        const unsigned int n = static_cast<unsigned int>(k.left.size());
        // For DAY + 1 to DAY + 3 three of the five go, so count and index both become 2 although
        // the survivors still sit in slots 0 and 2 until the sort.
        EXPECT_EQ(c->iGetNumValit(), n);
        EXPECT_EQ(c->m_uiIndex, n);
        if (k.from <= DAY + 2 && DAY + 2 <= k.to) {
            const CalendarWorkout& e = c->m_aoWorkouts[1];  // emptied where it was
            EXPECT_EQ(e.iDate, -1);
            EXPECT_EQ(e.ucDuration, 0xFF);
            EXPECT_EQ(e.eWorkoutWhim, WHIM_UPPER_BODY);
        }
        c->SortByDate();
        EXPECT_EQ(Dates(*c, n), k.left);
        for (int d : k.left) EXPECT_NE(c->GetWorkout(d), nullptr) << d - DAY;
    }
}

// Five adds make the count 5, but days 0 and -5 rank as empty and the planted entry 700 is dated,
// so four dated entries come first. The sort covers the whole ring, not only the counted part.
TEST_F(Calendar, SortPutsDatedEntriesFirstInOrder) {
    std::unique_ptr<CCalendar> c(new CCalendar);  // 0xFF entries: day -1
    c->AddWorkout(DAY + 9, 1, false);
    c->AddWorkout(0, 1, false);  // a day of 0 counts as empty
    c->AddWorkout(DAY + 3, 2, false);
    c->AddWorkout(-5, 1, false);
    c->AddWorkout(DAY + 6, 3, false);
    c->m_aoWorkouts[700].iDate = DAY + 1;  // dated but outside the counted entries
    c->SortByDate();
    EXPECT_EQ(Dates(*c, 4), (std::vector<int>{DAY + 1, DAY + 3, DAY + 6, DAY + 9}));
    for (unsigned int i = 4; i < CCalendar::NUM_ENTRIES; ++i) ASSERT_LE(c->m_aoWorkouts[i].iDate, 0) << i;
    EXPECT_EQ(c->m_uiIndex, 5u);  // the count
    EXPECT_EQ(c->GetWorkoutDuration(DAY + 3), 2);
    EXPECT_EQ(c->iGetOldestDate(), DAY + 1);

    // The comparator treats a day of 0 or below as empty: dated entries come first by day, and two
    // empties are equal even when their values differ.
    const CalendarWorkout a{DAY, 0, {}, 0, {}, {}}, b{DAY + 1, 0, {}, 0, {}, {}}, none{-1, 0, {}, 0, {}, {}},
        zero{0, 0, {}, 0, {}, {}};
    EXPECT_EQ(CCalendar::SortFunc(&a, &b), -1);
    EXPECT_EQ(CCalendar::SortFunc(&b, &a), 1);
    EXPECT_EQ(CCalendar::SortFunc(&a, &a), 0);
    EXPECT_EQ(CCalendar::SortFunc(&a, &none), -1);
    EXPECT_EQ(CCalendar::SortFunc(&none, &a), 1);
    EXPECT_EQ(CCalendar::SortFunc(&none, &zero), 0);
}

TEST_F(Calendar, FullCalendarWrapsOntoTheOldestEntry) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    for (unsigned int i = 0; i < CCalendar::NUM_ENTRIES; ++i) EXPECT_EQ(c->AddWorkout(DAY + i, 1, false), 1);
    EXPECT_EQ(c->iGetNumValit(), 1024u);
    EXPECT_EQ(c->m_uiIndex, 0u);  // (1023 + 1) modulo 1024
    c->SortByDate();
    // Sorting sets the index to the count, which for a full ring is one past the last slot; the
    // next add has to wrap it to 0.
    EXPECT_EQ(c->m_uiIndex, 1024u);
    EXPECT_EQ(c->iGetLatestDate(), DAY + 1023);  // entry 1023
    EXPECT_EQ(c->iGetOldestDate(), DAY);

    // The next workout replaces entry 0, the oldest; the count stays.
    EXPECT_EQ(c->AddWorkout(DAY + 2000, 4, false), 1);
    EXPECT_EQ(c->m_aoWorkouts[0].iDate, DAY + 2000);
    EXPECT_EQ(c->iGetNumValit(), 1024u);
    EXPECT_EQ(c->m_uiIndex, 1u);
    EXPECT_EQ(c->GetWorkout(DAY), nullptr);
    c->SortByDate();
    EXPECT_EQ(c->iGetOldestDate(), DAY + 1);
    // Slot 0 held DAY and was overwritten, so after sorting the days run from DAY + 1 to DAY +
    // 1023 and then DAY + 2000.
    EXPECT_EQ(c->m_aoWorkouts[1023].iDate, DAY + 2000);
    EXPECT_EQ(c->iGetLatestDate(), DAY + 2000);

    // A clearing that empties nothing leaves the write index at 1024, the oldest entry's slot.
    c->ClearWorkoutRange(DAY - 10, DAY - 1);
    EXPECT_EQ(c->m_uiIndex, 1024u);
    c->AddWorkout(DAY + 3000, 1, false);
    EXPECT_EQ(c->m_aoWorkouts[0].iDate, DAY + 3000);
}

TEST_F(Calendar, CountBeyondTheRingNeverWalksPastIt) {
    std::unique_ptr<CCalendar> c = ZeroCalendar();
    c->m_uiNumValid = 50000;
    c->m_aoWorkouts[1023].iDate = DAY;
    EXPECT_EQ(c->GetWorkout(DAY), &c->m_aoWorkouts[1023]);
    EXPECT_EQ(c->GetWorkout(DAY + 1), nullptr);
    c->ClearWorkoutRange(DAY + 1, DAY + 2);
    EXPECT_EQ(c->iGetNumValit(), 1024u);
    c->m_uiIndex = 70000;
    c->AddWorkout(DAY + 5, 1, false);  // taken modulo 1024
    // 70000 is 68 times 1024 plus 368, so the entry lands in slot 368.
    EXPECT_EQ(c->m_aoWorkouts[70000 % 1024].iDate, DAY + 5);
    EXPECT_GE(c->iGetLatestDate(), 0);
}

}  // namespace
