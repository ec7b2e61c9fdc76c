// The workout statistics: performance means, calories, the cardio and strength totals at any
// frame rate, the body areas, the calorie readings and the chart, and what is stored into a
// history record and a physical-challenge record at their byte offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/memblock.h"
#include "menu_engine/core/memory.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "tests/support/menu_heap.h"
#include "tests/support/menu_c_heap.h"
#include "vision/tracker.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/profile_image.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace {

// Feeds hand-set tracker values to the workout statistics frame by frame and checks the sums and
// what they store. The statistics read static state, namely the exercise manager, the tracker and
// the profile, so the fixture sets these before Init and the tests change them between calls of
// Run. StoreToWorkout or StoreToPhysChal then turns the sums into a record, and Image serialises
// the profile so that fields can be read back at their offsets. The statistics object is static
// too, so a test with several cases calls Init before each.
constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kHistoryOffset = 20808;     // the first history record in the profile image
constexpr size_t kPhysChalOffset = 146816;   // the first challenge record

unsigned int BigEndianWord(const std::vector<unsigned char>& image, size_t at) {
    return static_cast<unsigned int>(image[at]) << 24 | image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3];
}
float BigEndianFloat(const std::vector<unsigned char>& image, size_t at) {
    const unsigned int bits = BigEndianWord(image, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
int BigEndianInt(const std::vector<unsigned char>& image, size_t at) { return static_cast<int>(BigEndianWord(image, at)); }

// One exercise running, the tracker steady and in view, a player of the given weight.
// A menu host for the test's length, its user data on a heap of the test.
struct MenuHostForTest {
    // As a member, the heap is built before the constructor body creates the manager and goes
    // after the destructor body has destroyed it, so it outlasts the manager.
    MenuTestHeap heap;
    MenuHostForTest() { SorvoCorvane::SorvoManager::CreateSingleton(new SorvoCorvane::SorvoManager); }
    ~MenuHostForTest() { SorvoCorvane::SorvoManager::DestroySingleton(); }
};

class Stats : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager's table gets the address of a fixture member, so TearDown has to clear the
        // entry before the fixture goes away.
        CWorkoutMgr::m_apoExercises[0] = &exercise;
        CWorkoutMgr::m_iNumExercises = 1;
        CWorkoutMgr::m_iCurExercise = 0;
        CWorkoutMgr::m_bResting = CWorkoutMgr::m_bFinished = false;
        Exercise(EXFOCUS_CARDIO, 1);
        Weigh(150);
        CTracker::m_eState = 0;
        CTracker::m_fPlayerAreaRatio = 1.0f;
        CTracker::m_fExercisePerformance = 1.0f;
        stats.Init();
    }
    void TearDown() override {
        CWorkoutMgr::m_iNumExercises = 0;
        CWorkoutMgr::m_apoExercises[0] = nullptr;
        CGame::m_oCurrentProfile.m_iNumPhysChal = 0;
    }
    void Exercise(eExFocus focus, int difficulty) {
        exercise.m_eFocus = focus;
        exercise.m_iDifficulty = difficulty;
    }
    // The body weight is taken from the profile's physical-challenge records, so one record is
    // declared present and entry 0 holds the weight.
    void Weigh(int pounds) {
        CGame::m_oCurrentProfile.m_iNumPhysChal = 1;
        CGame::m_oCurrentProfile.m_aoPhysChal[0].m_iWeight = pounds;
    }
    void Run(float seconds, float dt = kFrame) {
        // The half rounds to the nearest frame count: a quotient slightly under 60 would otherwise
        // be cut to 59 frames.
        const long frames = static_cast<long>(seconds / dt + 0.5f);
        for (long i = 0; i < frames; ++i) stats.Update(dt);
    }
    // The profile image with the records written into history and challenge entry 0.
    std::vector<unsigned char> Image(const TOneWorkout* w, const TOnePhysChal* p) {
        TPlayerProfile& profile = CGame::m_oCurrentProfile;
        if (w) profile.m_aoHistory[0] = *w;
        // This replaces the whole of entry 0, the weight from Weigh included, so calories counted
        // afterwards would use the weight in *p.
        if (p) profile.m_aoPhysChal[0] = *p;
        std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
        WriteProfileImage(profile, image.data());
        return image;
    }

    CExercise exercise;
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
};

TEST_F(Stats, CaloriesFollowDifficultyWeightFocusAndAtLeastAThirdOfPerformance) {
    // perMinute is the total expected after 60 seconds. Chest at difficulty 3 and 150 pounds gives
    // 8 x 2.2 x 150 / 120 = 22. Performance multiplies the rate but counts as at least 0.35, so
    // 0.2 and 0.35 both give 11.55 x 0.35 = 4.04, while 0.5 gives 5.78.
    const struct {
        eExFocus focus;
        int difficulty, weight;
        float performance, perMinute;
    } cases[] = {
        {EXFOCUS_CARDIO, 1, 150, 1.0f, 11.55f},
        {EXFOCUS_CARDIO, 1, 150, 0.2f, 11.55f * 0.35f},   // counted as 0.35
        {EXFOCUS_CARDIO, 1, 150, 0.35f, 11.55f * 0.35f},
        {EXFOCUS_CARDIO, 1, 150, 0.5f, 11.55f * 0.5f},
        {EXFOCUS_CHEST, 3, 150, 1.0f, 8.0f * 2.2f * 150 / 120},  // no cardio factor
        {EXFOCUS_WARMUP, 5, 200, 1.0f, 13.0f * 2.2f * 200 / 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perMinute);
        stats.Init();
        Exercise(c.focus, c.difficulty);
        Weigh(c.weight);
        CTracker::m_fExercisePerformance = c.performance;
        Run(60.0f);
        EXPECT_NEAR(stats.m_fCalories, c.perMinute, c.perMinute * 1e-3f);
    }
}

TEST_F(Stats, WithoutThePlayerInViewNoCaloriesAreAddedButTheSumsGrow) {
    CTracker::m_fPlayerAreaRatio = 0.0f;
    CTracker::m_fExercisePerformance = 0.5f;
    // Two seconds are 120 frames, and 120 x 0.5 gives 60 in each of the three sums; of the values
    // checked, the area ratio holds back just the calories.
    Run(2.0f);
    EXPECT_EQ(stats.m_fCalories, 0.0f);
    EXPECT_EQ(stats.m_iFramesCounted, 120);
    EXPECT_NEAR(stats.m_fPerformanceSum, 60.0f, 1e-3f);
    EXPECT_NEAR(stats.m_fCardioTotal, 60.0f, 1e-3f);
    EXPECT_NEAR(stats.m_afAreaSums[0], 60.0f, 1e-3f);
}

// The totals weigh each frame by its length: at 30 frames a second a frame counts double, 30 x 2 x
// 0.8 = 48, and at 144 it counts 60 / 144, again giving 48. A plain sum per frame would give 24
// and 115.2.
TEST_F(Stats, TotalsOfOneSecondAreTheSameAt30And60And144FramesASecond) {
    const float rates[] = {30.0f, 60.0f, 144.0f};
    for (const eExFocus focus : {EXFOCUS_CARDIO, EXFOCUS_QUADS}) {
        for (const float rate : rates) {
            SCOPED_TRACE(rate);
            stats.Init();
            Exercise(focus, 2);
            CTracker::m_fExercisePerformance = 0.8f;
            Run(1.0f, 1.0f / rate);
            const float total = focus == EXFOCUS_CARDIO ? stats.m_fCardioTotal : stats.m_fStrengthTotal;
            EXPECT_NEAR(total, 48.0f, 1e-3f);  // 60 frames' worth of 0.8
            EXPECT_EQ(focus == EXFOCUS_CARDIO ? stats.m_fStrengthTotal : stats.m_fCardioTotal, 0.0f);
            // Distance and weight are each a tenth of their total. The other total is 0, as just
            // checked, so the sum is 4.8 for either focus.
            EXPECT_NEAR(stats.fGetMetersRun() + stats.fGetWeightLifted(), 4.8f, 1e-4f);
        }
    }
}

TEST_F(Stats, EachFocusAddsToItsTotalAndItsBodyArea) {
    const struct {
        eExFocus focus;
        bool cardio, strength;
        int area;
    } cases[] = {
        {EXFOCUS_CARDIO, true, false, 0},   {EXFOCUS_WARMUP, true, false, 4},  {EXFOCUS_COMPOUND, false, true, 2},
        {EXFOCUS_CHEST, false, true, 1},    {EXFOCUS_CALVES, false, true, 3},  {EXFOCUS_CORE, false, true, 2},
        {EXFOCUS_YOGA, false, false, -1},   {EXFOCUS_WARMFLEX, false, false, -1},
        {EXFOCUS_COOLFLEX, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        stats.Init();
        Exercise(c.focus, 1);
        Run(0.5f);
        EXPECT_EQ(stats.m_fCardioTotal > 0.0f, c.cardio);
        EXPECT_EQ(stats.m_fStrengthTotal > 0.0f, c.strength);
        EXPECT_EQ(stats.m_iCurrentArea, c.area);
        for (int a = 0; a < CWorkoutStats::NUM_AREAS; ++a) {
            EXPECT_EQ(stats.m_aiAreaFrames[a], a == c.area ? 30 : 0) << a;
            // An area sum starts at -1, meaning no frame yet, and is non-negative from its first
            // frame on. With area -1 no index matches, so the loop then expects all areas
            // untouched.
            EXPECT_EQ(stats.m_afAreaSums[a] >= 0.0f, a == c.area) << a;
        }
    }
}

TEST_F(Stats, TrackerState1FramesAreNotCountedAndRestsCountNoExercise) {
    // Two separate gates are tested. State 1 keeps a frame out of the count and the area sums,
    // though the cardio total still grows. A rest lets the frame into the count but adds neither
    // calories nor area performance.
    CTracker::m_eState = 1;
    Run(1.0f);
    EXPECT_EQ(stats.m_iFramesCounted, 0);
    EXPECT_EQ(stats.m_afAreaSums[0], -1.0f);
    EXPECT_GT(stats.m_fCardioTotal, 0.0f);  // the totals do not look at the state
    EXPECT_EQ(stats.m_iCurrentArea, 0);
    CTracker::m_eState = 0;
    CWorkoutMgr::m_bResting = true;
    const float calories = stats.m_fCalories;
    Run(1.0f);
    EXPECT_EQ(stats.m_iFramesCounted, 60);
    EXPECT_EQ(stats.m_fCalories, calories);
    EXPECT_EQ(stats.m_afAreaSums[0], -1.0f);
}

TEST_F(Stats, ReadingsAtTheFirstFrameThenEvery300SecondsAndNoneBeyond86400) {
    Exercise(EXFOCUS_CARDIO, 5);
    stats.Update(0.5f);
    ASSERT_EQ(stats.m_uiReadingCount, 1u);
    EXPECT_EQ(stats.m_aiReadings[0], static_cast<int>(stats.m_fCalories));
    std::vector<float> times;
    float t = 0.5f;
    // After a reading the timer holds 300 s. 600 steps of 0.5 bring it to exactly 0 and the 601st
    // below, so readings come 300.5 s apart: at 0.5, 301, 601.5 and 902. The loop ends at 1000.5,
    // before a fifth. The step is exact in binary, so t gathers no rounding error.
    for (int i = 0; i < 2000; ++i) {
        const unsigned before = stats.m_uiReadingCount;
        stats.Update(0.5f);
        t += 0.5f;
        if (stats.m_uiReadingCount != before) times.push_back(t);
    }
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], 301.0f);  // the time to the next reading passes below 0
    EXPECT_FLOAT_EQ(times[1], 601.5f);
    for (unsigned i = 1; i < stats.m_uiReadingCount; ++i) {
        EXPECT_GT(stats.m_aiReadings[i], stats.m_aiReadings[i - 1]);
    }

    // Count and timer are set by hand to one short of the limit with a reading due. The first
    // update fills the last slot; the second finds the limit reached and must leave the count
    // alone.
    stats.m_uiReadingCount = CWorkoutStats::MAX_READINGS - 1;
    stats.m_fTimeToNextReading = 0.0f;
    stats.Update(0.5f);
    EXPECT_EQ(stats.m_uiReadingCount, CWorkoutStats::MAX_READINGS);
    stats.m_fTimeToNextReading = 0.0f;
    stats.Update(0.5f);
    EXPECT_EQ(stats.m_uiReadingCount, CWorkoutStats::MAX_READINGS);
    TOneWorkout w = {};
    // Storing appends a closing reading while there is room, as the next test shows; at the limit
    // it must not.
    stats.StoreToWorkout(&w);
    EXPECT_EQ(stats.m_uiReadingCount, CWorkoutStats::MAX_READINGS);
    EXPECT_EQ(stats.m_poChartData->uiCount, CWorkoutStats::MAX_READINGS);
}

TEST_F(Stats, AWorkoutStoresItsMeansTotalsAndAreasAtTheirOffsetsAndPublishesTheChart) {
    MenuHostForTest host;
    CTracker::m_fExercisePerformance = 0.5f;
    Run(1.0f);
    Exercise(EXFOCUS_QUADS, 2);
    CTracker::m_fExercisePerformance = 0.0f;  // a lower-body area exercised at 0 stores 0
    Run(1.0f);
    TOneWorkout w = {};
    stats.StoreToWorkout(&w);
    const std::vector<unsigned char> image = Image(&w, nullptr);
    const size_t at = kHistoryOffset;
    // Both exercises ran for 60 frames, so the overall mean is (60 x 0.5 + 60 x 0) / 120 = 0.25,
    // while area 0 keeps its own mean of 30 / 60 = 0.5.
    EXPECT_FLOAT_EQ(BigEndianFloat(image, at + 104), 0.25f);
    EXPECT_FLOAT_EQ(BigEndianFloat(image, at + 108), stats.m_fCalories);
    EXPECT_NEAR(BigEndianFloat(image, at + 112), 3.0f, 1e-4f);  // 60 frames of 0.5, tenfold
    EXPECT_FLOAT_EQ(BigEndianFloat(image, at + 116), 0.0f);
    const float areas[5] = {0.5f, -1.0f, -1.0f, 0.0f, -1.0f};
    for (int a = 0; a < 5; ++a) EXPECT_FLOAT_EQ(BigEndianFloat(image, at + 120 + 4 * a), areas[a]) << a;

    // One more reading, and the chart of them under its name as a pointer.
    ASSERT_EQ(stats.m_uiReadingCount, 2u);
    EXPECT_EQ(stats.m_aiReadings[1], static_cast<int>(stats.m_fCalories));
    sorvo::Variant v;
    ASSERT_TRUE(SorvoCorvane::SorvoManager::GetSingleton()->GetUserData("CaloriesChartData", v, false));
    EXPECT_EQ(v.GetType(), 20u);
    const auto* chart = static_cast<SorvoCorvane::ActionDrawCaloriesChart::ChartData*>(v.GetPointer());
    // The published pointer is the statistics' own chart struct, and its values point straight
    // into m_aiReadings, so later changes to the readings show through it.
    ASSERT_EQ(chart, stats.m_poChartData);
    EXPECT_EQ(chart->uiCount, 2u);
    EXPECT_EQ(chart->iMaxValue, stats.m_aiReadings[1]);
    EXPECT_EQ(chart->piValues, stats.m_aiReadings);
}

// The chart's name is an engine string: in the workout phase it is made in the menu block that
// the in-workout menu points the engine at.
TEST_F(Stats, TheInWorkoutMenuPointsTheEnginesMemoryAtItsBlock) {
    // CMenuInGame::Init replaces the engine's global allocation functions, so the old ones are
    // kept here and put back at the end.
    const sorvo::AllocFunction savedAlloc = sorvo::g_pfnSorvoAlloc;
    const sorvo::FreeFunction savedFree = sorvo::g_pfnSorvoFree;
    MemBlockHostUseHeaps(0x400000, 0x400000);
    ASSERT_NE(MemBlockInit(2, 0x10000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
    ASSERT_NE(MemBlockInit(17, 0x10000, "LOOP_SORVO_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr), 0);
    MemBlockSet(2);
    CMenuInGame::Init(17);
    void* p = sorvo::Malloc(64);
    // The memory comes from block 17 although block 2 is still the current one, so the redirection
    // does not depend on MemBlockSet.
    EXPECT_EQ(MemGetPointerBlock(p), 17);
    EXPECT_EQ(MemBlockGet(), 2);
    sorvo::Free(p);
    TOneWorkout w = {};
    stats.StoreToWorkout(&w);
    // The in-workout menu's host holds it.
    sorvo::Variant v;
    ASSERT_NE(SorvoCorvane::SorvoManager::GetSingleton(), nullptr);
    EXPECT_TRUE(SorvoCorvane::SorvoManager::GetSingleton()->GetUserData("CaloriesChartData", v, false));
    // Finish runs while the engine's functions still point at the menu block, so the menu's memory
    // is released through the functions that supplied it. The old functions and the blocks follow
    // after that.
    CMenuInGame::Finish();
    sorvo::g_pfnSorvoAlloc = savedAlloc;
    sorvo::g_pfnSorvoFree = savedFree;
    MemBlockHostReset();
}

TEST_F(Stats, WithoutCountedFramesEveryMeanIsMinusOne) {
    CTracker::m_eState = 1;
    Run(1.0f);
    TOneWorkout w = {};
    stats.StoreToWorkout(&w);
    EXPECT_EQ(w.m_fPerformance, -1.0f);
    for (float f : w.m_afAreaPerformance) EXPECT_EQ(f, -1.0f);

    TOnePhysChal p = {};
    stats.StoreToPhysChal(&p);
    const std::vector<unsigned char> image = Image(nullptr, &p);
    const size_t at = kPhysChalOffset;
    EXPECT_EQ(BigEndianFloat(image, at + 76), -1.0f);
    // The area scores are the factors 40, 50 and 60 times the area's mean, so a missing mean of -1
    // comes out as the negative factor.
    EXPECT_EQ(BigEndianInt(image, at + 60), -40);
    EXPECT_EQ(BigEndianInt(image, at + 64), -50);
    EXPECT_EQ(BigEndianInt(image, at + 68), -60);
    EXPECT_EQ(BigEndianInt(image, at + 16), 100);
    EXPECT_EQ(BigEndianInt(image, at + 20), 140);
}

TEST_F(Stats, AChallengeScoresItsCardioMeanAndItsAreas) {
    // The edges belong to the lower band: up to 0.3 gives 140, above that up to 0.6 gives 180, and
    // 0.61 gives 200. One frame per case is enough, as the mean of a single sample is the sample
    // itself.
    const struct {
        float cardio;
        int second;
    } cases[] = {{0.3f, 140}, {0.31f, 180}, {0.6f, 180}, {0.61f, 200}, {0.0f, 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardio);
        stats.Init();
        Exercise(EXFOCUS_CARDIO, 1);
        CTracker::m_fExercisePerformance = c.cardio;
        stats.Update(kFrame);
        TOnePhysChal p = {};
        stats.StoreToPhysChal(&p);
        EXPECT_EQ(p.m_iSecondReading, c.second);
        EXPECT_EQ(p.m_iFirstReading, 100);
    }
    // Init runs once and not inside the loop, so the three areas gather in one set of statistics
    // and the overall mean is (0.5 + 0.75 + 0.25) / 3 = 0.5.
    stats.Init();
    for (const auto& area : {std::make_pair(EXFOCUS_BICEP, 0.5f), std::make_pair(EXFOCUS_GLUTES, 0.75f),
                             std::make_pair(EXFOCUS_CORE, 0.25f)}) {
        Exercise(area.first, 1);
        CTracker::m_fExercisePerformance = area.second;
        stats.Update(kFrame);
    }
    TOnePhysChal p = {};
    stats.StoreToPhysChal(&p);
    const std::vector<unsigned char> image = Image(nullptr, &p);
    EXPECT_EQ(BigEndianInt(image, kPhysChalOffset + 60), 20);   // 40 x 0.5
    EXPECT_EQ(BigEndianInt(image, kPhysChalOffset + 64), 37);   // 50 x 0.75, truncated
    EXPECT_EQ(BigEndianInt(image, kPhysChalOffset + 68), 15);   // 60 x 0.25
    EXPECT_FLOAT_EQ(BigEndianFloat(image, kPhysChalOffset + 76), 0.5f);
}

}  // namespace
