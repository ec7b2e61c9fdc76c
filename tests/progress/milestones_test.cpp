// The milestone congratulations: the value each page writes in the profile's units, and which of
// the twelve pages the link page takes as the kinds reached come in.
#include <gtest/gtest.h>

#include <string>

#include "progress/resultpages.h"

namespace {

using namespace SorvoCorvane;

// Language 7 yields "mi", "yds" and "lbs" below, and language 4 yields "Meilen", "Yards" and
// "Pfund".
constexpr unsigned int EN = 7, DE = 4;

// Digits are cut, not rounded: 2750 m is 2.75 km and gives "2.7", and 1000 m is 1093.6 yards and
// gives "1093". Language 9 has no imperial words, so those cases write nothing, while the metric
// "75.0 kg" needs no word and still comes out.
TEST(MilestoneValue, InTheProfilesUnitsConverted) {
    const struct {
        float value;
        bool distance, imperial;
        unsigned int language;
        const char* text;
    } cases[] = {
        {500.0f, true, false, EN, "500 m"},     {2000.0f, true, false, EN, "2.0 km"},
        {2750.0f, true, false, DE, "2.7 km"},   {3520.0f, true, true, EN, "2.1 mi"},
        {1000.0f, true, true, EN, "1093 yds"},  {3520.0f, true, true, DE, "2.1 Meilen"},
        {500.0f, true, true, DE, "546 Yards"},  {25.0f, false, true, EN, "55.1 lbs"},
        {25.0f, false, true, DE, "55.1 Pfund"}, {50.0f, false, false, EN, "50.0 kg"},
        {500.0f, true, true, 9, nullptr},       {25.0f, false, true, 9, nullptr},
        {75.0f, false, false, 9, "75.0 kg"},
    };
    for (const auto& c : cases) {
        std::string text = "untouched";
        // A null expected text means the call must return false and leave the string as it was,
        // which the "untouched" start value makes visible.
        EXPECT_EQ(bFormatMilestoneValue(c.value, c.distance, c.imperial, c.language, text), c.text != nullptr)
            << c.value;
        EXPECT_EQ(text, c.text ? c.text : "untouched") << c.value << " language " << c.language;
    }
}

TEST(MilestonePages, EachKindRotatesThroughItsThreePages) {
    int rotation[4] = {};
    // The flags are built afresh for each call, so flags cleared by one call don't reach the next.
    // The counters are captured by reference and carry over.
    auto next = [&](bool distance, bool weight, bool firstDistance, bool firstWeight) {
        unsigned char flags[4] = {distance, weight, firstDistance, firstWeight};
        return std::string(kMilestonePages[iNextMilestonePage(flags, rotation)]);
    };
    EXPECT_EQ(next(true, false, true, false), "CONGRAT_MIL_1STDIST_1");
    EXPECT_EQ(next(true, false, true, false), "CONGRAT_MIL_1STDIST_2");
    EXPECT_EQ(next(true, false, false, false), "CONGRAT_MIL_HISTDIST_1");
    EXPECT_EQ(next(true, false, true, false), "CONGRAT_MIL_1STDIST_3");
    EXPECT_EQ(next(true, false, true, false), "CONGRAT_MIL_1STDIST_1");
    EXPECT_EQ(next(false, true, false, true), "CONGRAT_MIL_1STWEIGHT_1");
    EXPECT_EQ(next(false, true, false, false), "CONGRAT_MIL_HISTWEIGHT_1");
    // Neither kind: the first page, no counter moves.
    EXPECT_EQ(next(false, false, false, false), "CONGRAT_MIL_1STDIST_1");
    // The first-distance pages have given 1, 2, 3 and 1 by now. Page 2 here shows that the call
    // without a kind did not advance their counter.
    EXPECT_EQ(next(true, false, true, false), "CONGRAT_MIL_1STDIST_2");
}

TEST(MilestonePages, BothKindsComeInTurnDistanceFirst) {
    // The third counter starts at 1, yet both pages expected are number 1, so neither of the two
    // sets used here reads it.
    int rotation[4] = {0, 0, 1, 0};
    unsigned char flags[4] = {1, 1, 1, 0};
    EXPECT_STREQ(kMilestonePages[iNextMilestonePage(flags, rotation)], "CONGRAT_MIL_1STDIST_1");
    // The call clears both distance flags once their page is chosen and leaves the weight flag,
    // which is what makes the second call give the weight page.
    EXPECT_EQ(flags[0] + flags[2], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_STREQ(kMilestonePages[iNextMilestonePage(flags, rotation)], "CONGRAT_MIL_HISTWEIGHT_1");
    EXPECT_EQ(flags[0] + flags[1] + flags[2] + flags[3], 0);
}

}  // namespace
