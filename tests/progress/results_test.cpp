// The end-of-workout values: distance and weight in the profile's units and the language's words,
// the performance of each body area, and the actions that write them into their pages.
#include <gtest/gtest.h>

#include <string>

#include "progress/resultpages.h"
#include "workout/workoutcheck.h"

namespace {

using namespace SorvoCorvane;

constexpr unsigned int EN = 7, DE = 4;

TEST(ResultsValues, DistanceAndWeightByUnitsAndLanguage) {
    const struct {
        bool distance;
        float value;
        bool imperial;
        unsigned int language;
        const char* text;  // null: nothing written
    } cases[] = {
        {true, 999.9f, false, EN, "999 m"},      {true, 1000.0f, false, EN, "1,0 km"},
        {true, 1005.0f, false, EN, "1,0 km"},    {true, 1500.0f, false, DE, "1,5 km"},
        {true, 12345.0f, false, 9, "12,3 km"},   {true, 1609.344f, true, EN, "1.0 mi"},
        {true, 1609.0f, true, EN, "1759 yds"},   {true, 2414.016f, true, 0, "1.5 mi"},
        {true, 1609.0f, true, DE, "1759 Yards"}, {true, 2414.016f, true, DE, "1.5 Meilen"},
        {true, 0.0f, true, 8, "0 yds"},          {true, 500.0f, true, 9, nullptr},
        {false, 10.0f, true, EN, "22.0 lbs"},    {false, 10.0f, true, DE, "22.0 Pfund"},
        {false, 72.56f, false, EN, "72,5 kg"},   {false, 72.56f, false, 9, "72,5 kg"},
        {false, 0.0f, false, EN, "0,0 kg"},      {false, 10.0f, true, 9, nullptr},
    };
    for (const auto& c : cases) {
        std::string text = "untouched";
        const bool written = c.distance ? bFormatResultsDistance(c.value, c.imperial, c.language, text)
                                        : bFormatResultsWeight(c.value, c.imperial, c.language, text);
        EXPECT_EQ(written, c.text != nullptr) << c.value << " language " << c.language;
        EXPECT_EQ(text, c.text ? c.text : "untouched") << c.value << " language " << c.language;
    }
}

TEST(ResultsValues, PerformanceOfEachAreaOverItsSamples) {
    // The statistics' areas: cardio, upper body, core, lower body, warm-up.
    CWorkoutStats stats;
    const float sums[5] = {30.0f, 20.5f, 0.991f, 45.6f, 80.0f};
    const int frames[5] = {60, 41, 1, 100, 0};
    for (int i = 0; i < 5; ++i) stats.m_afAreaSums[i] = sums[i], stats.m_aiAreaFrames[i] = frames[i];
    stats.m_fPerformanceSum = 7.5f, stats.m_iFramesCounted = 10;
    const struct {
        int type;
        const char* text;
    } cases[] = {{0, "-"}, {1, "50%"}, {2, "50%"}, {3, "45%"}, {4, "99%"}, {5, "75%"}, {9, "0%"}, {-1, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(FormatPerformance(stats, c.type), c.text) << c.type;
    stats.m_iFramesCounted = 0, stats.m_aiAreaFrames[3] = 0;
    EXPECT_EQ(FormatPerformance(stats, 5), "-");
    EXPECT_EQ(FormatPerformance(stats, 3), "-");
}

}  // namespace
