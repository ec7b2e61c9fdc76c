// The workout generator and sequencer: category budgets, generation in category order with
// budgets passed on, the rating rules, opposite exercises, rest slots and water breaks, yoga
// workouts, workout files, the clock, feel answers, the list's limits, and whole workouts built
// from the demo disc (their planned time, and fctool's listing against golden files).
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "tests/support/game_disc.h"
#include "tests/support/gamedata_disc.h"
#include "tests/support/golden.h"
#include "tools/lib/exercise_text.h"
#include "workout/profile_image.h"
#include "workout/workoutmgr.h"

namespace {

using M = CWorkoutMgr;

// One exercise of a fixture database. Every animation part lasts 4 beats (1.875 s), so an
// exercise of r repetitions lasts (4r + 8) beats: 14 repetitions make 30 s, 6 make 15 s.
struct Ex {
    // The name also yields the animation names, with its blanks taken out by Ident, so two
    // exercises of one database must still differ without blanks.
    const char* name;
    const char* focus;
    const char* pose = "standing";
    int reps = 14;
    int rest = 0;  // units of 15 s
    const char* difficulty = "medium";
    int sets = 1;
    // An example is "appar: weights". LoadDB splits each line at its first blank, so the key keeps
    // its colon.
    std::string extra = "";  // "key value" lines separated by ';'
};

// Drops the blanks so that a name can serve as an animation and file name: "Side Lunge Left" gives
// SideLungeLeft, and from that SideLungeLeft_Rep.anm.
std::string Ident(const std::string& name) {
    std::string id;
    for (char c : name)
        if (c != ' ') id += c;
    return id;
}

// Common fixture of the generator, clock and file tests. The manager and the exercise database are
// static and outlive each test, so a test sets up what it reads through BeginWorkout, EmptyWorkout
// or a workout file before it looks at the list.
class WorkoutGen : public GameDataDisc {
protected:
    // Workout files grow their key tables through the scratch block.
    static void SetUpTestSuite() {
        GameDataDisc::SetUpTestSuite();
        TestUseGameMemory();
    }
    void SetUp() override {
        GameDataDisc::SetUp();
        profile.reset(new CProfile);
        // Starting values that tests override as needed: goal 0, upper body, and a length of 2
        // quarter hours, which is 1800 s.
        profile->m_iLongTermGoal = 0;
        profile->m_eTodayWhim = WHIM_UPPER_BODY;
        profile->m_iWorkoutLength = 2;
        // Choices draw on two generators, the C library's and the game's own, whose state is
        // FM_giXn_1. Both need a fixed seed, or the tests that expect particular picks would
        // differ from run to run.
        srand(1);
        FM_giXn_1 = 510511;
    }
    void TearDown() override {
        // The manager keeps a pointer to the profile, not a copy, and the fixture frees the
        // profile after this, so the pointer has to be taken back first.
        M::SetProfile(nullptr);
        GameDataDisc::TearDown();
    }

    // Only writes the files. Mounting and reading are left to the caller, because WorkoutFile adds
    // a workout file of its own before it mounts the disc.
    void LoadDB(const std::vector<Ex>& exercises) {
        // Length of a beat at 128 beats a minute, 0.46875 s. Four of them give the 1.875 s of one
        // animation part.
        const float kBeat = 60.0f / 128.0f;
        std::vector<SkelAnimText> anims = {{"Placeholder", "Placeholder.anm", 1.0f},
                                           {"IdleStandBreath", "IdleStandBreath.anm", 2.0f}};
        std::vector<ExerciseRecordText> records;
        for (const Ex& e : exercises) {
            const std::string id = Ident(e.name);
            // Start and end play once and the repetition part r times, 4 beats each, which is
            // where the 4r + 8 beats come from.
            for (const char* part : {"_Start", "_Rep", "_End"})
                anims.push_back({id + part, id + part + ".anm", 4 * kBeat});
            ExerciseRecordText r = {{"exercise:", e.name},
                                    {"anim:", id},
                                    {"focus:", e.focus},
                                    {"diff:", e.difficulty},
                                    {"pose:", e.pose},
                                    {"sets:", std::to_string(e.sets)},
                                    {"reps:", std::to_string(e.reps)},
                                    {"rest:", std::to_string(e.rest)}};
            size_t start = 0;
            // Cuts extra at the semicolons; an empty extra adds nothing. Each line needs a blank:
            // without one, blank + 1 wraps round to 0 and the whole line becomes both key and
            // value.
            while (start < e.extra.size()) {
                size_t end = e.extra.find(';', start);
                // The last line needs no semicolon after it. It ends with the string, and start
                // then lies past the end, which stops the loop.
                if (end == std::string::npos) end = e.extra.size();
                const std::string line = e.extra.substr(start, end - start);
                const size_t blank = line.find(' ');
                r.push_back({line.substr(0, blank), line.substr(blank + 1)});
                start = end + 1;
            }
            records.push_back(r);
        }
        // Keys that the records above do not write, such as appar:, metacategory: and tempo:,
        // stand only here unless an exercise's extra gives them.
        const ExerciseRecordText defaults = {{"exercise:", "default"}, {"anim:", "IdleStandBreath"},
                                             {"diff:", "medium"},      {"appar:", "none"},
                                             {"pose:", "standing"},    {"metacategory:", "None"},
                                             {"sets:", "1"},           {"rest:", "0"},
                                             {"tempo:", "4"},          {"dance:", "None"},
                                             {"animfix:", "None"},     {"equipfix:", "None"}};
        WriteGameData("skelAnims.txt", SkelAnimsText(anims));
        WriteGameData("SpeechHeader.txt", SpeechHeaderText({"Hi"}));
        WriteGameData("exercises.txt", ExercisesText(defaults, records));
        // Used by EmptyWorkout, which relies on this file being refused only after the old list
        // has been cleared.
        WriteGameData("empty.ini", "[Workout]\nNumExercises = 0\n");
    }
    // Writes the database, mounts the disc and reads the database.
    void Init(const std::vector<Ex>& exercises) {
        LoadDB(exercises);
        Mount();
        CExerciseDB::Init();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_EQ(CExerciseDB::m_iNumExercises, static_cast<int>(exercises.size()));
        ASSERT_TRUE(errors.empty());
    }
    // Reports a missing name as a test failure but still returns the null pointer, so a misspelt
    // name may crash the caller right after the message.
    CExercise* Get(const char* name) {
        CExercise* e = CExerciseDB::poGetExercise(name);
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // An empty workout on the profile: the list and the water breaks cleared (by a workout file
    // without entries, which is then refused).
    void EmptyWorkout() {
        M::SetProfile(profile.get());
        ASSERT_FALSE(M::LoadWorkout("data/gamedata/empty.ini", false));
        // The refusal is expected and reports exactly one error. It is removed here so that it
        // does not count against the test that follows.
        ASSERT_EQ(errors.size(), 1u);
        errors.clear();
    }
    // Lists the entries from the given index on, with "-" for a rest slot, which is an entry
    // without an exercise. Tests pass the old count as the start to see just what one call added.
    std::vector<std::string> Names(int from = 0) {
        std::vector<std::string> names;
        for (int i = from; i < M::iGetNumExercises(); ++i)
            names.push_back(M::poGetExercise(i) ? M::poGetExercise(i)->m_szName : "-");
        return names;
    }
    // Skips to the end of the workout, which also brings about the generation still to come. An
    // entry takes at most two skips, one for the exercise and one for its rest, so the bound
    // leaves room to spare and a workout that never finishes fails instead of looping forever.
    void RunToEnd() {
        for (int i = 0; i < 4 * M::MAX_ENTRIES && !M::m_bFinished; ++i) M::SkipCurrent();
        ASSERT_TRUE(M::m_bFinished);
    }

    std::unique_ptr<CProfile> profile;
};

// ---- Category budgets ---------------------------------------------------------------------------

TEST_F(WorkoutGen, CategoryBudgetsFollowLengthGoalAndFocus) {
    const struct {
        int goal, whim, length;
        // Indexed by category, in seconds. Shares are cut to whole seconds: 60 minutes leave 3600
        // - 180 - 90 = 3330 s, whose quarter and three quarters are 832.5 and 2497.5 and are kept
        // as 832 and 2497. The budgets therefore add up to 3599, one second short.
        int times[EXCAT_COUNT];
        // One break for each quarter hour after the first.
        int breaks;
    } cases[] = {
        // 15 minutes: 120 s of warm-up; 90 s of cool-down; 690 s shared 75/15/10.
        {0, 0, 1, {120, 0, 517, 0, 103, 0, 0, 0, 0, 0, 69, 0, 90}, 0},
        // 30 minutes of upper body: chest's trunc(0.01 x 1530 x 50) = 765 spread 85 / 170.
        {0, 3, 2, {180, 0, 382, 0, 229, 170, 170, 85, 170, 170, 153, 0, 90}, 1},
        // Four foci share lower body; only glutes has a share.
        {0, 5, 2, {180, 0, 382, 918, 0, 0, 0, 0, 0, 0, 229, 0, 90}, 1},
        {5, 6, 4, {180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 832, 2497, 90}, 3},
        {2, 3, 3, {180, 0, 0, 0, 729, 324, 324, 162, 324, 324, 243, 0, 90}, 2},
        {3, 4, 3, {180, 0, 486, 0, 0, 0, 0, 0, 0, 0, 1458, 486, 90}, 2},
        // Yoga: the whole time goes to yoga.
        {3, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1800, 0}, 1},
    };
    for (const auto& c : cases) {
        profile->m_iLongTermGoal = c.goal;
        profile->m_eTodayWhim = static_cast<eWhim>(c.whim);
        profile->m_iWorkoutLength = c.length;
        M::SetProfile(profile.get());
        // Needs the profile set just before and nothing from the exercise database. The number of
        // breaks is read only after BeginWorkout below.
        M::GenerateCategoryTimesForWorkout();
        for (int k = 0; k < EXCAT_COUNT; ++k)
            EXPECT_EQ(M::m_iStartingCategoryTimes[k], c.times[k])
                << "goal " << c.goal << " focus " << c.whim << " length " << c.length << " category " << k;
        M::BeginWorkout(profile.get());
        EXPECT_EQ(M::m_iWaterBreaksAllowed, c.breaks) << c.length;
    }
}

// The rule of length - 1 holds up to the size of the table: 8 quarter hours give 7 breaks and 9
// give 8, after which the number stays at 8.
TEST_F(WorkoutGen, WaterBreaksAllowedStopAtTheTable) {
    const struct {
        int length, breaks;
    } cases[] = {{8, 7}, {9, 8}, {10, 8}, {16, 8}};
    for (const auto& c : cases) {
        profile->m_iWorkoutLength = c.length;
        M::BeginWorkout(profile.get());
        EXPECT_EQ(M::m_iWaterBreaksAllowed, c.breaks) << c.length;
    }
}

// ---- Generation order and budgets passed on -------------------------------------------------------

TEST_F(WorkoutGen, SmallOrFailedBudgetsPassToTheNextCategory) {
    Init({{"March", "warmup"}, {"Jacks", "cardio"}, {"Hop", "cardio"}, {"Stretch", "cooldown"}});
    M::BeginWorkout(profile.get());
    // Clears what BeginWorkout planned, so that only the budgets set by hand below can be worked
    // or passed on.
    for (int c = 0; c < EXCAT_COUNT; ++c) M::m_iCategoryTimes[c] = M::m_iCategoryTimeLeft[c] = 0;
    // BeginWorkout has already listed some entries. New ones are appended, so this is the index of
    // the next one.
    const int before = M::iGetNumExercises();

    // Warm-up's 8 s and dance's overspend (-20 s) go on to cardio, which is worked next.
    M::m_iCategoryTimes[EXCAT_WARMUP] = M::m_iCategoryTimeLeft[EXCAT_WARMUP] = 8;
    M::m_iCategoryTimeLeft[EXCAT_DANCE] = -20;
    M::m_iCategoryTimes[EXCAT_CARDIO] = M::m_iCategoryTimeLeft[EXCAT_CARDIO] = 100;
    ASSERT_TRUE(M::bGenerateNewExercise());
    EXPECT_EQ(M::m_iCategoryTimeLeft[EXCAT_WARMUP], 0);
    EXPECT_EQ(M::m_iCategoryTimeLeft[EXCAT_DANCE], 0);
    // 100 + 8 - 20 = 88. The amount passed on changes the budget itself and not just the time
    // left, and a debt is passed on in the same way as a remainder.
    EXPECT_EQ(M::m_iCategoryTimes[EXCAT_CARDIO], 88);
    ASSERT_EQ(M::iGetNumExercises(), before + 1);
    EXPECT_EQ(M::poGetExercise(before)->m_eFocus, EXFOCUS_CARDIO);
    // One exercise of 14 repetitions without rest costs 30 s, leaving 58.
    EXPECT_EQ(M::m_iCategoryTimeLeft[EXCAT_CARDIO], 88 - 30);

    // Lower body has no exercise: its time moves on to the next category that can use it.
    for (int c = 0; c < EXCAT_COUNT; ++c) M::m_iCategoryTimes[c] = M::m_iCategoryTimeLeft[c] = 0;
    M::m_iCategoryTimes[EXCAT_LOWER_BODY] = M::m_iCategoryTimeLeft[EXCAT_LOWER_BODY] = 100;
    ASSERT_TRUE(M::bGenerateNewExercise());
    // The categories between lower body and cool-down have no exercise either, so the 100 s travel
    // through all of them within a single call.
    EXPECT_EQ(M::m_iCategoryTimes[EXCAT_COOLDOWN], 100);
    EXPECT_STREQ(M::poGetExercise(M::iGetNumExercises() - 1)->m_szName, "Stretch");

    // The cool-down's last seconds go nowhere.
    for (int c = 0; c < EXCAT_COUNT; ++c) M::m_iCategoryTimes[c] = M::m_iCategoryTimeLeft[c] = 0;
    M::m_iCategoryTimeLeft[EXCAT_COOLDOWN] = 8;
    const int count = M::iGetNumExercises();
    // 8 s is too little for another exercise, as it was for the warm-up above, but no category
    // follows the cool-down. The call reports that nothing more can be generated and leaves list
    // and time as they were.
    EXPECT_FALSE(M::bGenerateNewExercise());
    EXPECT_EQ(M::iGetNumExercises(), count);
    EXPECT_EQ(M::m_iCategoryTimeLeft[EXCAT_COOLDOWN], 8);
}

TEST_F(WorkoutGen, WorkoutStartsWithFourGenerationsAndKeepsFourAhead) {
    // Everything in the warm-up is standing, so no pose change adds a rest slot and four
    // generations make exactly four entries. Both warmup and warmflex count as the warm-up
    // category.
    Init({{"March", "warmup", "standing", 6}, {"Reach", "warmflex", "standing", 6}, {"Jacks", "cardio"},
          {"Hop", "cardio"}, {"Skip", "cardio"}, {"Stretch", "cooldown"}, {"Breathe", "coolflex"}});
    profile->m_eTodayWhim = WHIM_CARDIO;
    M::BeginWorkout(profile.get());
    // Warm-up (120... s) is worked first, one 15 s exercise per generation.
    EXPECT_EQ(M::iGetNumExercises(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eFocusToAICategory(M::poGetExercise(i)->m_eFocus), EXCAT_WARMUP);
    for (int step = 0; step < 20; ++step) {
        M::SkipCurrent();
        // The index of the last generated entry less the current index. At the start entries 0 to
        // 3 exist and 0 is current, which gives 3: the current entry is one of the AHEAD, hence
        // the - 1 below.
        const int ahead = static_cast<int>(M::m_poLastSetGenerated - M::m_aoSets) - M::iGetCurExerciseIdx();
        EXPECT_GE(ahead, M::AHEAD - 1) << step;
    }
    // Categories are worked in order: no warm-up after the first cardio exercise.
    bool cardio = false;
    for (int i = 0; i < M::iGetNumExercises(); ++i) {
        const CExercise* e = M::poGetExercise(i);
        // A rest slot has no exercise and so no category to check.
        if (!e) continue;
        if (e->m_eFocus == EXFOCUS_CARDIO) cardio = true;
        if (cardio) {
            EXPECT_NE(eFocusToAICategory(e->m_eFocus), EXCAT_WARMUP) << i;
        }
    }
}

// ---- Rating ---------------------------------------------------------------------------------------

TEST_F(WorkoutGen, TargetDifficultyPerCategory) {
    for (int c = 0; c < EXCAT_COUNT; ++c) M::m_fDesiredDifficulties[c] = 3.0f;
    // Three values unlike the rest make the compound mean telling: the upper body averages (5 + 4
    // x 3) / 5 = 3.4, and (4 + 2 + 3.4) / 3 is about 3.13.
    M::m_fDesiredDifficulties[EXCAT_LOWER_BODY] = 4.0f;
    M::m_fDesiredDifficulties[EXCAT_CORE] = 2.0f;
    M::m_fDesiredDifficulties[EXCAT_CHEST] = 5.0f;
    const struct {
        int category;
        // Targets stay within 1 to 5. Near the ends the cardio pair closes up instead of keeping
        // its distance of 2: a desired 4.5 alternates between 5 and 4, and 1.5 between 2 and 1.
        float desired, progress, target;
    } cases[] = {
        {EXCAT_WARMUP, 5, 0.5f, 1},      {EXCAT_COOLDOWN, 5, 0.5f, 1},
        // Cardio alternates each tenth of the progress, high first: d + 1 and d - 1.
        {EXCAT_CARDIO, 3, 0.0f, 4},      {EXCAT_CARDIO, 3, 0.15f, 2},     {EXCAT_CARDIO, 3, 0.25f, 4},
        {EXCAT_CARDIO, 1.5f, 0.05f, 2},  {EXCAT_CARDIO, 1.5f, 0.95f, 1},  {EXCAT_CARDIO, 4.5f, 0.0f, 5},
        {EXCAT_CARDIO, 4.5f, 0.1f, 4},
        // Compound: the mean of lower body, core and the mean of the upper body.
        {EXCAT_COMPOUND, 0, 0.3f, (4.0f + 2.0f + (5.0f + 3 + 3 + 3 + 3) / 5.0f) / 3.0f},
        {EXCAT_CHEST, 5, 0.9f, 5},       {EXCAT_CORE, 0.2f, 0.0f, 1},
    };
    for (const auto& c : cases) {
        // The table is not restored between rows, so the compound row has to stay ahead of the
        // core row, whose 0.2 would otherwise lower the compound mean. Compound has no desired
        // value of its own to set.
        if (c.category != EXCAT_COMPOUND) M::m_fDesiredDifficulties[c.category] = c.desired;
        EXPECT_FLOAT_EQ(M::fGetATargetDifficulty(c.category, c.progress), c.target)
            << c.category << " " << c.desired << " " << c.progress;
    }
}

// Checks how far an exercise's difficulty may lie from the target before the answer is 0. The rows
// bracket each limit, and a distance equal to the limit still passes: cardio accepts 1.5 and
// rejects 1.6, core accepts 2.0 and rejects 2.1, yoga accepts 3.0 and rejects 3.1. Chest with 6
// exercises accepts 1.1 and rejects 1.3.
TEST_F(WorkoutGen, DifficultyToleranceAndSecondChoice) {
    CExercise e;
    const struct {
        int category, chosen, perDifficulty;
        float target;
        int result;  // -1: 1 or 2 by chance
    } cases[] = {
        {EXCAT_CHEST, 3, 6, 3.05f, 1},  {EXCAT_CHEST, 3, 6, 4.3f, 0},  {EXCAT_CHEST, 3, 6, 4.1f, -1},
        // Fewer than 6 exercises at the target's difficulty raise the tolerance to 2.
        {EXCAT_CHEST, 3, 5, 4.9f, -1},  {EXCAT_CHEST, 3, 5, 5.0f, -1}, {EXCAT_CARDIO, 1, 9, 2.6f, 0},
        {EXCAT_CARDIO, 1, 9, 2.5f, -1}, {EXCAT_CORE, 5, 9, 3.0f, -1},  {EXCAT_CORE, 5, 9, 2.9f, 0},
        {EXCAT_YOGA, 1, 9, 4.0f, -1},   {EXCAT_YOGA, 1, 9, 4.1f, 0},
    };
    for (const auto& c : cases) {
        // Gives every difficulty the same count, so the outcome does not depend on which
        // difficulty a target such as 4.3 is counted under.
        for (int d = 0; d < M::NUM_DIFFICULTIES; ++d) M::m_iNumExercisesPerCatPerDiff[c.category][d] = c.perDifficulty;
        e.m_iChosenDifficulty = c.chosen;
        std::set<int> seen;
        // Collects the different answers of 200 calls. Where chance decides, both 1 and 2 must
        // turn up and nothing else; where it does not, one value must be all there is.
        for (int i = 0; i < 200; ++i) seen.insert(M::iIsCorrectDifficulty(c.category, &e, c.target));
        if (c.result >= 0)
            EXPECT_EQ(seen, std::set<int>{c.result}) << c.category << " " << c.target;
        else
            EXPECT_EQ(seen, (std::set<int>{1, 2})) << c.category << " " << c.target;
    }
}

TEST_F(WorkoutGen, RecentAndSameMetaCategoryExercisesAreNotRepeated) {
    // All five share a pose and have their own rest, so no rest slot comes before a choice and the
    // entry at the old count is the exercise chosen. Five are enough to go on: with the last two
    // choices and one more of the same metacategory barred, two remain.
    Init({{"Sit Up", "core", "sitting", 14, 1, "medium", 1, "metacategory: situps"},
          {"Crunch", "core", "sitting", 14, 1, "medium", 1, "metacategory: situps"},
          {"Plank", "core", "sitting", 14, 1},
          {"Bridge", "core", "sitting", 14, 1},
          {"Twist", "core", "sitting", 14, 1}});
    M::BeginWorkout(profile.get());
    std::vector<std::string> picks;
    for (int i = 0; i < 40; ++i) {
        // Refilled every time, so that the budget never limits the choice and only the rules on
        // repetition do.
        M::m_iCategoryTimes[EXCAT_CORE] = M::m_iCategoryTimeLeft[EXCAT_CORE] = 1000;
        const int before = M::iGetNumExercises();
        // Asks for this category directly, without the walk through the categories and the passing
        // on of time that bGenerateNewExercise does.
        ASSERT_TRUE(M::bGenerateExerciseForCategory(EXCAT_CORE));
        picks.push_back(M::poGetExercise(before)->m_szName);
    }
    for (size_t i = 1; i < picks.size(); ++i) {
        // Never again within the next two choices of the category.
        for (size_t j = i >= 2 ? i - 2 : 0; j < i; ++j) EXPECT_NE(picks[i], picks[j]) << i;
        const bool situps = picks[i] == "Sit Up" || picks[i] == "Crunch";
        const bool before = picks[i - 1] == "Sit Up" || picks[i - 1] == "Crunch";
        // Sit Up and Crunch are different exercises, so the check above would let one follow the
        // other. Their shared metacategory is what forbids it.
        EXPECT_FALSE(situps && before) << i;
    }
}

TEST_F(WorkoutGen, ExercisesLongerThanTwiceTheBudgetAreLeftOut) {
    // 60 s of "Long" would be more than twice the 25 s left.
    Init({{"Long", "chest", "kneeling", 30, 1}, {"Short", "chest", "kneeling", 6, 1}});
    M::BeginWorkout(profile.get());
    for (int i = 0; i < 20; ++i) {
        M::m_iCategoryTimes[EXCAT_CHEST] = 100;
        // Short costs 15 s and 15 s of rest, which is more than the 25 s left but below twice
        // that. Overrunning the budget is allowed within this limit.
        M::m_iCategoryTimeLeft[EXCAT_CHEST] = 25;
        // Short would be barred as a recent choice on the second round. Forgetting the last choice
        // and moving every exercise's last place far back leaves the length as the only reason to
        // refuse one.
        M::m_poLastExerciseChosen = nullptr;
        for (int& place : M::m_aiExercisePlace) place = -999;
        const int before = M::iGetNumExercises();
        ASSERT_TRUE(M::bGenerateExerciseForCategory(EXCAT_CHEST));
        EXPECT_STREQ(M::poGetExercise(before)->m_szName, "Short");
    }
}

// ---- Opposite exercises ---------------------------------------------------------------------------

TEST_F(WorkoutGen, OneSideBringsItsTwinRightAfter) {
    // Twins are found by name, with Left and Right or L and R at the end exchanged. Leg Lift Left
    // has no partner in the database, and Squat names no side but has two sets.
    Init({{"Side Lunge Left", "glutes", "standing", 14, 1},
          {"Side Lunge Right", "glutes", "standing", 14, 1},
          {"Kick R", "quads", "standing", 6, 1},
          {"Kick L", "quads", "standing", 6, 1},
          {"Leg Lift Left", "quads", "standing", 6, 1},
          {"Squat", "quads", "standing", 6, 1, "medium", 2}});
    M::BeginWorkout(profile.get());
    EXPECT_EQ(M::poGetOppositeExercise(Get("Side Lunge Left")), Get("Side Lunge Right"));
    EXPECT_EQ(M::poGetOppositeExercise(Get("Side Lunge Right")), Get("Side Lunge Left"));
    EXPECT_EQ(M::poGetOppositeExercise(Get("Kick R")), Get("Kick L"));
    EXPECT_EQ(M::poGetOppositeExercise(Get("Kick L")), Get("Kick R"));
    EXPECT_EQ(M::poGetOppositeExercise(Get("Leg Lift Left")), nullptr);
    EXPECT_EQ(M::poGetOppositeExercise(Get("Squat")), nullptr);

    // What each choice adds: its twin after it; two sets of Squat.
    const std::map<std::string, std::vector<std::string>> kChunks = {
        {"Side Lunge Left", {"Side Lunge Left", "Side Lunge Right"}},
        {"Side Lunge Right", {"Side Lunge Right", "Side Lunge Left"}},
        {"Kick R", {"Kick R", "Kick L"}},
        {"Kick L", {"Kick L", "Kick R"}},
        {"Leg Lift Left", {"Leg Lift Left"}},
        {"Squat", {"Squat", "Squat"}},
    };
    // The first entry each call adds, which is the one that was chosen. With a fixed seed, 40
    // rounds must bring up all six.
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        M::m_iCategoryTimes[EXCAT_LOWER_BODY] = M::m_iCategoryTimeLeft[EXCAT_LOWER_BODY] = 1000;
        const int before = M::iGetNumExercises();
        ASSERT_TRUE(M::bGenerateExerciseForCategory(EXCAT_LOWER_BODY));
        const std::vector<std::string> added = Names(before);
        int spent = 0;
        // Cut to whole seconds entry by entry, as the manager charges them. No null check is
        // needed, since all these exercises stand and rest, so no rest slot is added.
        for (int k = before; k < M::iGetNumExercises(); ++k)
            spent += static_cast<int>(M::poGetExercise(k)->fGetDuration() + M::poGetExercise(k)->fGetRestTime());
        // The twin and the second set are charged as well: a pair of side lunges costs 45 + 45 =
        // 90 s and leaves 910.
        EXPECT_EQ(M::m_iCategoryTimeLeft[EXCAT_LOWER_BODY], 1000 - spent);
        EXPECT_EQ(added, kChunks.at(added[0]));
        picked.insert(added[0]);
    }
    EXPECT_EQ(picked.size(), kChunks.size());

    // An excluded twin is no twin.
    profile->m_abExcludedExercises[Get("Side Lunge Right") - CExerciseDB::m_poExercises] = 1;
    // Seen without a new BeginWorkout, because the exclusions are read from the profile at the
    // time of the call.
    EXPECT_EQ(M::poGetOppositeExercise(Get("Side Lunge Left")), nullptr);
}

TEST_F(WorkoutGen, ExcludedAndUnequippedExercisesAreNeverListed) {
    Init({{"Press", "chest", "kneeling", 14, 1},
          {"Dumbbell Press", "chest", "kneeling", 14, 1, "medium", 1, "appar: weights"},
          {"Ball Press", "chest", "kneeling", 14, 1, "medium", 1, "appar: ballandweights"},
          {"Fly", "chest", "kneeling", 14, 1}});
    // The table runs parallel to the database, in the order of the file, so 3 is Fly.
    profile->m_abExcludedExercises[3] = 1;
    profile->m_bHandWeights = 1;
    M::BeginWorkout(profile.get());
    // Hand weights alone admit Dumbbell Press but not Ball Press, which needs the ball as well.
    ASSERT_EQ(M::m_iNumPossibleExercisesPerCategory[EXCAT_CHEST], 2);
    EXPECT_STREQ(M::m_poPossibleExercisesPerCategory[EXCAT_CHEST][0]->m_szName, "Press");
    EXPECT_STREQ(M::m_poPossibleExercisesPerCategory[EXCAT_CHEST][1]->m_szName, "Dumbbell Press");
    profile->m_bStabilityBall = 1;
    // The lists of possible exercises are built by BeginWorkout, so new equipment counts only
    // after another call. Fly stays out because it is still excluded.
    M::BeginWorkout(profile.get());
    EXPECT_EQ(M::m_iNumPossibleExercisesPerCategory[EXCAT_CHEST], 3);
}

// ---- Rest slots and water breaks --------------------------------------------------------------------

TEST_F(WorkoutGen, PoseChangeAfterAnExerciseWithoutRestInsertsARestSlot) {
    Init({{"March", "warmup", "standing"},
          {"Kneel Reach", "warmflex", "kneeling"},
          {"Press", "chest", "kneeling", 14, 1},
          {"Sit Up", "core", "sitting", 14, 1}});
    EmptyWorkout();
    // Receives the extra rest that a chunk brought into the list, in units of 15 s: 1 for a rest
    // slot and, as the next test shows, 2 for a water break.
    int slots = 0;
    M::poAddExerciseChunk(Get("March"), &slots);
    EXPECT_EQ(slots, 0);
    M::poAddExerciseChunk(Get("Kneel Reach"), &slots);  // no rest, standing -> kneeling
    EXPECT_EQ(slots, 1);
    slots = 0;
    M::poAddExerciseChunk(Get("Press"), &slots);  // same pose
    EXPECT_EQ(slots, 0);
    M::poAddExerciseChunk(Get("Sit Up"), &slots);  // after an exercise with its own rest
    EXPECT_EQ(slots, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"March", "-", "Kneel Reach", "Press", "Sit Up"}));
    // March, the rest slot, Kneel Reach, then Press and Sit Up with 15 s of rest each: 165 s.
    EXPECT_FLOAT_EQ(M::m_fDuration, 30 + 15 + 30 + 45 + 45);
    EXPECT_EQ(M::m_iWaterBreakCount, 0);
}

TEST_F(WorkoutGen, WaterBreaksAfterFifteenMinutesOfPlannedTime) {
    Init({{"Jacks", "cardio", "standing", 248},      // 1000 beats: 468.75 s
          {"Press", "chest", "kneeling", 248, 1},    // 468.75 s and 15 s of rest
          {"Stretch", "cooldown", "sitting", 14}});
    EmptyWorkout();
    // Set after EmptyWorkout, which clears the state of the water breaks.
    M::m_iWaterBreaksAllowed = 1;
    int slots = 0;
    M::poAddExerciseChunk(Get("Jacks"), &slots);
    EXPECT_EQ(slots, 0);
    M::poAddExerciseChunk(Get("Jacks"), &slots);  // 937.5 s: a cardio exercise gets a break slot
    // A water break lasts 30 s, two units of 15 s. It is an entry of its own here, because Jacks
    // has no rest that could be lengthened.
    EXPECT_EQ(slots, 2);
    ASSERT_EQ(M::iGetNumExercises(), 3);
    EXPECT_TRUE(M::bIsForcedRestWaterBreak(2));
    EXPECT_FLOAT_EQ(M::m_fDuration, 937.5f + 30);
    M::poAddExerciseChunk(Get("Jacks"), &slots);
    M::poAddExerciseChunk(Get("Jacks"), &slots);  // past 900 s again, but the one break is used
    // The three entries from before and two more Jacks, with no further slot between or after
    // them.
    EXPECT_EQ(M::iGetNumExercises(), 5);

    // An exercise with its own rest turns that rest into the break.
    EmptyWorkout();
    M::m_iWaterBreaksAllowed = 2;
    M::poAddExerciseChunk(Get("Press"), &slots);
    M::poAddExerciseChunk(Get("Press"), &slots);
    EXPECT_EQ(M::iGetNumExercises(), 2);
    EXPECT_TRUE(M::bIsForcedRestWaterBreak(1));
    EXPECT_FALSE(M::bIsForcedRestWaterBreak(0));
    // The first Press keeps its 15 s of rest and the second has 30 s in place of its 15, so the
    // break adds 15 s to the plan and no entry to the list.
    EXPECT_FLOAT_EQ(M::m_fDuration, 468.75f + 15 + 468.75f + 30);
    // The count of planned time starts over at a break, which is why the second break allowed here
    // is not used yet.
    EXPECT_FLOAT_EQ(M::m_fSinceLastWaterBreak, 0.0f);

    // A rest slot itself becomes the break once it is due.
    EmptyWorkout();
    M::m_iWaterBreaksAllowed = 1;
    // 10 s short of the quarter hour: the slot's own 15 s carry it to 905, past the 900 at which a
    // break is due.
    M::m_fSinceLastWaterBreak = 890;
    M::AddExercise(nullptr);
    EXPECT_TRUE(M::bIsForcedRestWaterBreak(0));
    EXPECT_FLOAT_EQ(M::m_fDuration, 30);
}

// ---- The list and the clock ---------------------------------------------------------------------------

class WorkoutClock : public WorkoutGen {
protected:
    // March (30 s, no rest), Press (30 s, 15 s rest), Jacks (30 s, no rest, standing),
    // a rest slot, Sit Up (30 s, 15 s rest, sitting), Curl (30 s, 30 s rest).
    void SetUp() override {
        WorkoutGen::SetUp();
        Init({{"March", "warmup"},
              {"Press", "chest", "standing", 14, 1},
              {"Jacks", "cardio"},
              {"Sit Up", "core", "sitting", 14, 1},
              {"Curl", "bicep", "sitting", 14, 2}});
        EmptyWorkout();
        // The count of added slots is optional, so a null pointer may be passed for it.
        for (const char* name : {"March", "Press", "Jacks", "Sit Up", "Curl"}) M::poAddExerciseChunk(Get(name), nullptr);
        ASSERT_EQ(Names(), (std::vector<std::string>{"March", "Press", "Jacks", "-", "Sit Up", "Curl"}));
    }
};

// Each row is one step of the clock and the state expected after it. A step can end an exercise or
// a rest, and what it has left over counts towards the next one: 14 + 3 s into Press's 15 s of
// rest leave 2 s for Jacks.
TEST_F(WorkoutClock, AdvanceStepsThroughExercisesAndRests) {
    const struct {
        float dt;
        unsigned int result;
        int index;
        bool resting;
        // Time within the current exercise or rest. It starts over at each change, while m_fTime
        // counts the whole workout.
        float curTime;
    } steps[] = {
        {10, M::ADVANCE_NONE, 0, false, 10},
        {25, M::ADVANCE_NEW_ENTRY, 1, false, 5},  // the overshoot is kept
        {25, M::ADVANCE_REST, 1, true, 0},        // Press has its own rest
        {14, M::ADVANCE_NONE, 1, true, 14},
        {3, M::ADVANCE_NEW_ENTRY, 2, false, 2},
        {29, M::ADVANCE_REST, 3, true, 1},        // a rest slot follows Jacks: it becomes current
        {14, M::ADVANCE_NEW_ENTRY, 4, false, 0},
        {30, M::ADVANCE_REST, 4, true, 0},
        {15, M::ADVANCE_NEW_ENTRY, 5, false, 0},
        {31, M::ADVANCE_FINISHED, 6, false, 31},  // the last entry's rest is not taken
        {10, M::ADVANCE_NONE, 6, false, 31},
    };
    float time = 0;
    for (const auto& s : steps) {
        // Once the workout is finished the clock stands still, so the last step's 10 s are not
        // added. The finishing step itself counts in full, all 31 s.
        time += s.result == M::ADVANCE_NONE && M::m_bFinished ? 0 : s.dt;
        EXPECT_EQ(M::uiAdvanceWorkout(s.dt), s.result) << s.index;
        EXPECT_EQ(M::iGetCurExerciseIdx(), s.index);
        EXPECT_EQ(M::m_bResting, s.resting) << s.index;
        EXPECT_FLOAT_EQ(M::m_fCurTime, s.curTime) << s.index;
        EXPECT_FLOAT_EQ(M::m_fTime, time) << s.index;
    }
    EXPECT_TRUE(M::m_bFinished);
    // The index is now one past the last entry, where there is no exercise.
    EXPECT_EQ(M::poGetCurExercise(), nullptr);
    // Every exercise left was marked as performed.
    for (const char* name : {"March", "Press", "Jacks", "Sit Up", "Curl"})
        EXPECT_EQ(profile->m_aucExerciseFlags[Get(name) - CExerciseDB::m_poExercises] & 1, 1) << name;
}

TEST_F(WorkoutClock, NeighboursOfTheCurrentEntry) {
    const struct {
        int index;
        bool resting;
        // The neighbours are null where a rest lies between: next is what follows directly, while
        // nextValid looks past rests to the next exercise. During an exercise's own rest, prev is
        // that same exercise.
        const char *cur, *prev, *next, *nextValid;
        // Just one of the two is above 0 while the workout runs: the exercise's length, or the
        // rest's once it has begun.
        float exerciseDuration, restDuration;
    } cases[] = {
        {0, false, "March", nullptr, "Press", "Press", 30, 0},
        {1, false, "Press", "March", nullptr, "Jacks", 30, 0},  // its own rest: no next
        {1, true, nullptr, "Press", nullptr, "Jacks", 0, 15},
        {2, false, "Jacks", nullptr, nullptr, "Sit Up", 30, 0},  // Press before it rested
        {3, true, nullptr, "Jacks", nullptr, "Sit Up", 0, 15},   // a rest slot: nothing next
        {4, false, "Sit Up", nullptr, nullptr, "Curl", 30, 0},
        {5, true, nullptr, "Curl", nullptr, nullptr, 0, 30},
        {6, false, nullptr, nullptr, nullptr, nullptr, 0, 0},
    };
    // Turns a null into text, so that missing neighbours can be compared and read in a failure
    // message like the others.
    auto name = [](const CExercise* e) { return std::string(e ? e->m_szName : "(null)"); };
    for (const auto& c : cases) {
        // Sets the position directly instead of running the clock there, since the neighbours
        // depend only on the index and on whether it is resting.
        M::m_iCurExercise = c.index;
        M::m_bResting = c.resting;
        EXPECT_EQ(name(M::poGetCurExercise()), c.cur ? c.cur : "(null)") << c.index;
        EXPECT_EQ(name(M::poGetPrevExercise()), c.prev ? c.prev : "(null)") << c.index;
        EXPECT_EQ(name(M::poGetNextExercise()), c.next ? c.next : "(null)") << c.index;
        EXPECT_EQ(name(M::poGetNextValidExercise()), c.nextValid ? c.nextValid : "(null)") << c.index;
        EXPECT_FLOAT_EQ(M::fGetCurExerciseDuration(), c.exerciseDuration) << c.index;
        EXPECT_FLOAT_EQ(M::fGetCurRestDuration(), c.restDuration) << c.index;
    }
    EXPECT_EQ(M::poGetExercise(-1), nullptr);
    // The list has entries 0 to 5, so 6 is the first index past them. Such an index gives null,
    // just like a rest slot.
    EXPECT_EQ(M::poGetExercise(6), nullptr);
    EXPECT_EQ(M::poGetExercise(M::MAX_ENTRIES), nullptr);
}

TEST_F(WorkoutClock, SkipAndRestart) {
    M::uiAdvanceWorkout(12);
    M::ReinitCurrent();
    // Starting the entry again also takes its 12 s back out of the total.
    EXPECT_FLOAT_EQ(M::m_fTime, 0);
    EXPECT_FLOAT_EQ(M::m_fCurTime, 0);
    M::uiAdvanceWorkout(12);
    M::SkipCurrent();  // 18 s of March left
    EXPECT_EQ(M::iGetCurExerciseIdx(), 1);
    // A skip counts the time left as if it had passed: 12 + 18 = 30. The total therefore stays in
    // step with the planned time.
    EXPECT_FLOAT_EQ(M::m_fTime, 30);
    M::SkipCurrent();  // Press ends, its rest begins
    EXPECT_TRUE(M::m_bResting);
    EXPECT_FLOAT_EQ(M::m_fTime, 60);
    M::uiAdvanceWorkout(5);
    M::ReinitCurrent();  // the rest starts again
    // The 5 s of rest are taken back, and the 60 s before the rest began are kept.
    EXPECT_FLOAT_EQ(M::m_fTime, 60);
    EXPECT_TRUE(M::m_bResting);
    RunToEnd();
    // 225 s are planned and the clock ends at 195.
    EXPECT_FLOAT_EQ(M::m_fTime, M::m_fDuration - 30);  // Curl's rest is never taken
    // A skip after the end has no effect.
    M::SkipCurrent();
    EXPECT_FLOAT_EQ(M::m_fTime, M::m_fDuration - 30);
}

// ---- Feel answers --------------------------------------------------------------------------------------

TEST_F(WorkoutGen, FeelAnswersAverageTheAreaJustLeft) {
    // One pose throughout keeps rest slots out of the list, so the indices below match the order
    // of the names.
    Init({{"March", "warmup", "kneeling"},
          {"Press", "chest", "kneeling", 14, 1, "high"},  // area 2, 30 s, difficulty 5
          {"Row", "back", "kneeling", 6, 1, "low"},       // area 2, 15 s, difficulty 1
          {"Sit Up", "core", "kneeling", 14, 1, "medium"},  // area 3
          {"Stretch", "cooldown", "kneeling"}});
    EmptyWorkout();
    for (const char* name : {"March", "Press", "Row", "Sit Up", "Press", "Stretch"})
        M::poAddExerciseChunk(Get(name), nullptr);
    // A reference to the live data, so each answer shows up in it at once.
    const TOneWorkout& w = M::m_oProfileWorkoutData;

    // An answer covers the exercises before the current one, back to where their area begins. From
    // index 3 that is Row and Press; March ends the run, being of another area.
    M::m_iCurExercise = 3;  // Sit Up begins: Press and Row were area 2
    M::AnswerFeelQuestion(2);
    // 30 + 15 s of exercise, without the rests.
    EXPECT_FLOAT_EQ(w.m_afSeconds[2], 45);
    EXPECT_FLOAT_EQ(w.m_afDifficulty[2], (30 * 5 + 15 * 1) / 45.0f);
    EXPECT_FLOAT_EQ(w.m_afFeel[2], 2);

    M::m_iCurExercise = 5;  // after the second Press: its own run of area 2, merged by time
    M::AnswerFeelQuestion(0);
    // The new run holds only the Press at index 4, because Sit Up before it belongs to another
    // area. Its 30 s join the 45 already there, giving a feel of 90 / 75 = 1.2 and a difficulty of
    // 315 / 75 = 4.2.
    EXPECT_FLOAT_EQ(w.m_afSeconds[2], 75);
    EXPECT_FLOAT_EQ(w.m_afFeel[2], (45 * 2 + 30 * 0) / 75.0f);
    EXPECT_FLOAT_EQ(w.m_afDifficulty[2], (165 + 150) / 75.0f);
    // Sit Up was passed without an answer, so its area has gathered nothing.
    EXPECT_FLOAT_EQ(w.m_afSeconds[3], 0);

    // After a warm-up or cool-down exercise, or before any exercise, there is no area to answer for.
    const TOneWorkout before = w;
    // Index 1 comes after the warm-up, 0 has nothing before it, and 6 comes after the cool-down.
    for (int index : {1, 0, 6}) {
        M::m_iCurExercise = index;
        M::AnswerFeelQuestion(1);
        // Comparing the whole record also catches a change to an area other than the one expected.
        EXPECT_EQ(std::memcmp(&before, &w, sizeof w), 0) << index;
    }
}

// ---- Yoga ----------------------------------------------------------------------------------------------

const std::vector<Ex> kYoga = {
    {"Sun Salutation II", "yoga", "standing", 14},  {"Sun Salutation III", "yoga", "standing", 30},
    {"Corpse", "yoga", "sitting", 14},              {"Tree", "yoga", "standing", 14},
    {"Warrior", "yoga", "standing", 14},            {"Chair", "yoga", "standing", 14},
    {"Eagle", "yoga", "standing", 14},              {"Triangle", "yoga", "standing", 14},
    {"Child", "yoga", "kneeling", 14},              {"Twist", "yoga", "sitting", 14},
    {"Boat", "yoga", "sitting", 14},                {"Cat", "yoga", "kneeling", 14},
    {"Lotus", "yoga", "sitting", 14},
};

// Yoga has a plan of its own, made in one go by BeginWorkout: one of the two salutations four
// times, standing poses, seated ones, and Corpse at the end.
TEST_F(WorkoutGen, YogaWorkoutIsSalutationsStandingSittingAndCorpse) {
    Init(kYoga);
    profile->m_eTodayWhim = WHIM_YOGA;
    for (unsigned int seed : {1u, 2u, 3u, 4u}) {
        srand(seed);
        FM_giXn_1 = seed;
        // Works out the game generator's next number in advance, a linear congruential step kept
        // to 30 bits. Dividing by 2 to the power 30 and doubling gives a value from 0 up to 2, so
        // below 1 means the first salutation. This holds only while the salutation is the first
        // thing drawn from that generator.
        const unsigned int next = (FM_giAdd + FM_giMult * seed) & 0x3FFFFFFFu;
        const char* salutation = 2.0 * next / 1073741824.0 < 1 ? "Sun Salutation II" : "Sun Salutation III";
        M::BeginWorkout(profile.get());
        const std::vector<std::string> names = Names();
        // Stops the test before the fixed indices below could reach past the end of a short list.
        ASSERT_GT(names.size(), 8u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(names[i], salutation) << seed;
        EXPECT_EQ(names.back(), "Corpse");
        // Standing poses first, then only sitting and kneeling ones.
        bool seated = false;
        // Leaves out the four salutations at the front and Corpse at the back, which have checks
        // of their own.
        for (size_t i = 4; i + 1 < names.size(); ++i) {
            const CExercise* e = M::poGetExercise(static_cast<int>(i));
            if (!e) continue;
            // Set at the first pose that is not standing and never cleared, so a standing pose
            // after that fails the comparison below.
            if (e->m_ePose != EXPOSE_STANDING) seated = true;
            EXPECT_EQ(e->m_ePose == EXPOSE_STANDING, !seated) << seed << " " << names[i];
        }
        EXPECT_TRUE(seated);
        // The whole workout is there at once, and fills its length up to the closing pose.
        EXPECT_LE(M::m_iCategoryTimeLeft[EXCAT_YOGA] + 30, 68);
        // The margin allows 15 s for the one water break of a 30 minute workout, planned as 30 s,
        // and up to 1 s per entry for the fractions lost in charging whole seconds.
        EXPECT_NEAR(M::m_fDuration, 1800 - M::m_iCategoryTimeLeft[EXCAT_YOGA], 15.0f + 1.0f * names.size());
        const int count = M::iGetNumExercises();
        RunToEnd();
        EXPECT_EQ(M::iGetNumExercises(), count);
    }
}

TEST_F(WorkoutGen, YogaWithNoPoseToPlaceStopsInsteadOfHanging) {
    Init(kYoga);
    profile->m_eTodayWhim = WHIM_YOGA;
    // Relies on the order of kYoga: the first three are the two salutations and Corpse, so
    // everything that could fill the middle is excluded.
    for (int i = 3; i < static_cast<int>(kYoga.size()); ++i) profile->m_abExcludedExercises[i] = 1;
    M::BeginWorkout(profile.get());
    EXPECT_EQ(M::iGetNumExercises(), 6);  // four salutations, a rest slot, Corpse
    EXPECT_EQ(Names().back(), "Corpse");
    EXPECT_EQ(Names()[4], "-");
}

// ---- Workout files ------------------------------------------------------------------------------------

class WorkoutFile : public WorkoutGen {
protected:
    void SetUp() override {
        WorkoutGen::SetUp();
        // The files are only written here. The first Load mounts the disc and then reads the
        // database.
        LoadDB({{"March", "warmup"}, {"Press", "chest", "kneeling", 14, 1}, {"Curl", "bicep", "sitting", 14, 2}});
    }
    // Each text gets a file of its own: the archive manager keeps the files it has read.
    bool Load(const std::string& text, bool noRest = false) {
        const std::string name = "w" + std::to_string(++files) + ".ini";
        WriteGameData(name, text);
        Mount();
        // The database is read once per test, so durations and rests that one workout file gives
        // the exercises are still in force when the next file is loaded.
        if (files == 1) CExerciseDB::Init();
        M::SetProfile(profile.get());
        return M::LoadWorkout(("data/gamedata/" + name).c_str(), noRest);
    }
    int files = 0;
};

TEST_F(WorkoutFile, SectionsFromTheOffsetWithDurationsAndRests) {
    // With an offset of 10 the three entries are read from sections 11 to 13, and [Exercise1] is
    // ignored.
    ASSERT_TRUE(Load("[Workout]\nNumExercises = 3\nIndexOffset = 10\n"
                     "[Exercise1]\nName = Curl\n"
                     "[Exercise11]\nName = press\nDuration = 45\nRest = 2\n"
                     "[Exercise12]\nName = March\n"
                     "[Exercise13]\nName = Curl\nRest = 0\n"));
    EXPECT_TRUE(errors.empty());
    // Names are matched without regard to case. The list is taken as written: March has no rest
    // and Curl changes the pose, yet no rest slot is put between them.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Press", "March", "Curl"}));
    // The file's values are written into the exercise itself, which is why they can be read back
    // from the database.
    EXPECT_FLOAT_EQ(Get("Press")->fGetDuration(), 45);
    EXPECT_EQ(Get("Press")->m_iRest, 2);
    EXPECT_FLOAT_EQ(Get("March")->fGetDuration(), 30);
    EXPECT_EQ(Get("Curl")->m_iRest, 0);
    EXPECT_FLOAT_EQ(M::m_fDuration, (45 + 2 * 15) + 30 + 30);
    EXPECT_EQ(M::iGetCurExerciseIdx(), 0);
    // No generation follows a workout file.
    RunToEnd();
    EXPECT_EQ(M::iGetNumExercises(), 3);

    ASSERT_TRUE(Load("[Workout]\nNumExercises = 2\n[Exercise1]\nName = Press\n[Exercise2]\nName = Curl\n", true));
    EXPECT_EQ(Get("Press")->m_iRest, 0);
    EXPECT_EQ(Get("Curl")->m_iRest, 0);
    // Press still has the 45 s from the first file, and Curl adds 30. The rests were all set to 0
    // by the second argument.
    EXPECT_FLOAT_EQ(M::m_fDuration, 75);
    EXPECT_FALSE(M::bIsForcedRestWaterBreak(0));
}

TEST_F(WorkoutFile, BadFilesAreReportedAndLeaveNoWorkout) {
    std::string big = "[Workout]\nNumExercises = 401\n";
    // All 401 sections are there and valid, so the number of entries is the only thing to refuse.
    for (int i = 1; i <= 401; ++i) big += "[Exercise" + std::to_string(i) + "]\nName = March\n";
    const struct {
        std::string text;
        // A part of the message, looked for anywhere in it, since the full text also holds the
        // file's running number.
        const char* error;
    } cases[] = {
        {"[Workout]\nNumExercises = 2\n[Exercise1]\nName = March\n", "Missing [Exercise2] section\n"},
        {"[Workout]\nNumExercises = 2\nIndexOffset = 1\n[Exercise2]\nName = March\n", "Missing [Exercise3] section\n"},
        {"[Workout]\nNumExercises = 1\n[Exercise1]\nName = Marsh\n", "Bad exercise name Marsh\n"},
        {"[Workout]\nNumExercises = 1\n[Exercise1]\nName = March\nRest = -1\n", "Bad duration or rest in [Exercise1]"},
        {"[Workout]\nNumExercises = 1\n[Exercise1]\nName = March\nDuration = -5\n",
         "Bad duration or rest in [Exercise1]"},
        {big, "has 401 exercises; a workout holds at most 400\n"},
        // No entry at all: before, these loaded as a workout of 0 entries.
        {"", "Workout file data/gamedata/w"},
        {"\x01\xfe\n garbage = \x7f\n", "has no NumExercises in a [Workout] section"},
        {"[Exercise1]\nName = March\n", "has no NumExercises in a [Workout] section"},
        {"[Workout]\nNumExercises = 0\n", "holds no exercise: NumExercises is 0"},
        {"[Workout]\nNumExercises = -3\n[Exercise1]\nName = March\n", "holds no exercise: NumExercises is -3"},
        {"[Workout]\nNumExercises = none\n", "holds no exercise: NumExercises is 0"},
    };
    for (const auto& c : cases) {
        errors.clear();
        EXPECT_FALSE(Load(c.text)) << c.error;
        // Exactly one error per file: loading gives up at the first fault.
        ASSERT_EQ(errors.size(), 1u) << c.error;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(M::iGetNumExercises(), 0);
        // A refused file leaves an empty list, and the clock on it is finished at the first step.
        EXPECT_EQ(M::uiAdvanceWorkout(1), M::ADVANCE_FINISHED);
    }
    errors.clear();
    M::SetProfile(profile.get());
    EXPECT_FALSE(M::LoadWorkout("data/gamedata/none.ini", false));
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start of the message, whose remainder is left
    // open.
    EXPECT_EQ(errors[0].rfind("Couldn't load workout file data/gamedata/none.ini\n", 0), 0u) << errors[0];

    // 400 entries fit.
    std::string full = "[Workout]\nNumExercises = 400\n";
    for (int i = 1; i <= 400; ++i) full += "[Exercise" + std::to_string(i) + "]\nName = March\n";
    errors.clear();
    EXPECT_TRUE(Load(full));
    EXPECT_EQ(M::iGetNumExercises(), 400);
}

// ---- Limits of the list -----------------------------------------------------------------------------------

TEST_F(WorkoutGen, LongWorkoutsStopAtTheListAndTheWaterBreakTable) {
    // 4 min of 15 s exercises: 16 quarter hours would need 960 entries.
    Init({{"March", "warmup", "standing", 6}, {"Reach", "warmflex", "standing", 6},
          {"Jacks", "cardio"}, {"Hop", "cardio"}, {"Skip", "cardio"}, {"Step", "cardio"},
          {"Press", "compound", "standing", 6, 1}, {"Lift", "compound", "standing", 6, 1},
          {"Curl", "compound", "standing", 6, 1},  {"Sit Up", "core", "sitting", 6, 1},
          {"Plank", "core", "sitting", 6, 1},      {"Bridge", "core", "sitting", 6, 1},
          {"Stretch", "cooldown", "sitting", 6}});
    profile->m_eTodayWhim = WHIM_CARDIO;
    // The greatest length that the fctool tests below name as allowed.
    profile->m_iWorkoutLength = 16;
    M::BeginWorkout(profile.get());
    EXPECT_EQ(M::m_iWaterBreaksAllowed, M::MAX_WATER_BREAKS);
    // The list is only generated a few entries ahead, so it has to be run through before the
    // limits can be reached.
    RunToEnd();
    EXPECT_EQ(M::iGetNumExercises(), M::MAX_ENTRIES);
    EXPECT_EQ(M::m_iWaterBreakCount, M::MAX_WATER_BREAKS);
    // A full list is refused by both ways of adding to it, with the count unchanged.
    EXPECT_FALSE(M::bGenerateNewExercise());
    EXPECT_FALSE(M::AddExercise(nullptr));
    EXPECT_EQ(M::iGetNumExercises(), M::MAX_ENTRIES);
}

// ---- Whole workouts on the demo disc ------------------------------------------------------------------

class DemoWorkouts : public WorkoutGen {
protected:
    void SetUp() override {
        WorkoutGen::SetUp();
        std::string error;
        // Points the disc at the demo disc after the base class has set up its own, so the
        // exercises come from its gamedata.pak and LoadDB is not used.
        ASSERT_TRUE(DVDHostSetRoot(DemoDiscPath(), error)) << error;
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile("data/gamedata/gamedata.pak")) << trace;
        CExerciseDB::Init();
        ASSERT_TRUE(errors.empty());
    }
};

// What the list says an entry plans: its exercise and its rest, or the rest slot.
float PlannedTime(int i) {
    const CExercise* e = M::poGetExercise(i);
    // The water break is tested first because it takes the place of either kind of rest: an
    // exercise's own, or the 15 s of a rest slot.
    const float rest = M::bIsForcedRestWaterBreak(i) ? M::WATER_BREAK_SECONDS
                       : e                           ? e->fGetRestTime()
                                                     : M::REST_SLOT_SECONDS;
    return (e ? e->fGetDuration() : 0.0f) + rest;
}

// Builds every combination of goal, focus and length up to an hour, and compares three accounts of
// the same time: the sum over the entries, the clock, and the category budgets. Looser bounds are
// used only where whole seconds or water breaks make the accounts differ.
TEST_F(DemoWorkouts, PlannedTimeAddsUpToTheLength) {
    int workouts = 0;
    for (int goal = 0; goal < 6; ++goal) {
        for (int whim = 0; whim < WHIM_COUNT; ++whim) {
            for (int length = 1; length <= 4; ++length) {
                // Different for every combination, so each workout has its own choices and can be
                // made again from the numbers in a failure message.
                const unsigned int seed = static_cast<unsigned int>(goal * 100 + whim * 10 + length);
                profile->m_iLongTermGoal = goal;
                profile->m_eTodayWhim = static_cast<eWhim>(whim);
                profile->m_iWorkoutLength = length;
                // Varies the equipment with the case: weights for odd goals, the step for goals 0
                // and 3, the ball for odd foci.
                profile->m_bHandWeights = goal % 2;
                profile->m_bStep = goal % 3 == 0;
                profile->m_bStabilityBall = whim % 2;
                srand(seed);
                FM_giXn_1 = seed;
                M::BeginWorkout(profile.get());
                // Most of the list appears only as the clock moves on, so the sums below make
                // sense only at the end.
                RunToEnd();
                ++workouts;
                const std::string what =
                    "goal " + std::to_string(goal) + " focus " + std::to_string(whim) + " length " + std::to_string(length);
                const int total = 900 * length;
                const int n = M::iGetNumExercises();
                float planned = 0, fractions = 0;
                int exercises = 0;
                for (int i = 0; i < n; ++i) {
                    planned += PlannedTime(i);
                    if (const CExercise* e = M::poGetExercise(i)) {
                        const float t = e->fGetDuration() + e->fGetRestTime();
                        // What whole seconds leave uncharged: an exercise with rest of 31.4 s
                        // costs its category 31, and the 0.4 is collected for the upper bound
                        // below.
                        fractions += t - std::floor(t);
                        ++exercises;
                    }
                }
                // The list keeps its own sum; the clock ran through all of it but the rest of
                // the last entry when that is an exercise.
                const CExercise* last = M::poGetExercise(n - 1);
                EXPECT_NEAR(M::m_fDuration, planned, 0.05f) << what;
                EXPECT_NEAR(M::m_fTime, last ? planned - PlannedTime(n - 1) + last->fGetDuration() : planned, 0.05f)
                    << what;
                // A 15 minute workout is allowed none.
                EXPECT_LE(M::m_iWaterBreakCount, std::max(0, length - 1)) << what;
                // Every category's time was spent or passed on to the last one worked; the
                // budgets lose at most 11 s to whole seconds.
                const int lastCategory = whim == WHIM_YOGA ? EXCAT_YOGA : EXCAT_COOLDOWN;
                int budgets = 0;
                for (int c = 0; c < EXCAT_COUNT; ++c) {
                    budgets += M::m_iStartingCategoryTimes[c];
                    if (c != lastCategory) {
                        EXPECT_EQ(M::m_iCategoryTimeLeft[c], 0) << what << " " << c;
                    }
                }
                EXPECT_LE(budgets, total) << what;
                EXPECT_GE(budgets, total - 11) << what;
                // The generation stops with at most 8 s of cool-down left, or at most 68 s of yoga
                // before the closing pose; the last set may run over.
                const int left = M::m_iCategoryTimeLeft[lastCategory];
                EXPECT_LE(left, whim == WHIM_YOGA ? 68 : 8) << what;
                EXPECT_GE(left, -60) << what;
                // Time is charged in whole seconds per set, and a water break planned where 15 s of
                // rest were charged adds 15 s.
                const int spent = budgets - left;
                EXPECT_GE(planned, spent - 0.05f) << what;
                EXPECT_LE(planned, spent + fractions + 15.0f * M::m_iWaterBreakCount + 0.05f) << what;
                // Prints the figures for each workout when the variable is set, and has no
                // influence on the checks.
                if (std::getenv("FC_WORKOUT_REPORT"))
                    std::printf("%s: planned %.2f, total %d, left %d, fractions %.2f, breaks %d\n", what.c_str(),
                                planned, total, left, fractions, M::m_iWaterBreakCount);
                // Guards against a nearly empty list, for which the sums above could still agree.
                EXPECT_GT(exercises, 2) << what;
            }
        }
    }
    // 6 goals x 7 foci x 4 lengths.
    EXPECT_EQ(workouts, 168);
}

// ---- fctool workout ----------------------------------------------------------------------------------------

struct GoldenCase {
    // Used four times over: as the profile's name, the profile's file, the golden file and the
    // label of a failure.
    const char* name;
    int goal;
    bool weights, step, ball;
    // Length, seed and focus come on the command line; the profile holds the goal and equipment.
    // The seed is what makes a listing repeatable.
    const char* args;
};

TEST(FctoolWorkout, ListingsMatchTheGoldenFiles) {
    const GoldenCase cases[] = {
        {"upper_body_30min", 0, false, false, false, "--length 2 --seed 1 --focus 3"},
        {"cardio_45min_equipped", 2, true, true, true, "--length 3 --seed 7 --focus 2"},
        {"yoga_30min", 3, false, false, false, "--length 2 --seed 3 --focus 1"},
        {"lower_body_60min_weights", 5, true, false, false, "--length 4 --seed 11 --focus 5"},
        {"default_15min", 1, false, false, false, "--length 1 --seed 5"},
    };
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    for (const GoldenCase& c : cases) {
        std::unique_ptr<CProfile> p(new CProfile);
        std::snprintf(p->m_szName, sizeof p->m_szName, "%s", c.name);
        p->m_iLongTermGoal = c.goal;
        p->m_bHandWeights = c.weights;
        p->m_bStep = c.step;
        p->m_bStabilityBall = c.ball;
        // WriteProfileImage gets only a pointer, so the buffer has to have the full size of an
        // image.
        std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
        WriteProfileImage(*p, image.data());
        const std::string profilePath = dir / (std::string(c.name) + ".bin");
        // Built from the two ends of the buffer, since the image may hold zero bytes at which a C
        // string would stop.
        dir.Write(std::string(c.name) + ".bin", std::string(image.begin(), image.end()));
        const CommandResult r =
            RunCommand(tool + " workout --profile " + profilePath + " " + c.args + " --disc " + DemoDiscPath());
        // Without a successful run there is no listing worth comparing, so the test stops here and
        // shows what the tool wrote to standard error.
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::string golden = std::string(FC_SOURCE_DIR) + "/tests/workout/golden/workout_" + c.name + ".txt";
        EXPECT_TRUE(BytesMatchGolden(r.out, golden)) << c.name;
    }
    // The demo disc's custom workout.
    const CommandResult r = RunCommand(tool + " workout --file data/gamedata/workout.ini --disc " + DemoDiscPath());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(BytesMatchGolden(r.out, std::string(FC_SOURCE_DIR) + "/tests/workout/golden/workout_custom_file.txt"));

    // A loose workout file without entries is an error on standard error, in one line.
    ASSERT_TRUE(CopyDemoDisc(dir / "disc"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool starts.
    std::ofstream(dir / "disc/data/gamedata/none.ini") << "[Workout]\nNumExercises = 0\n";
    const CommandResult none = RunCommand(tool + " workout --file data/gamedata/none.ini --disc " + dir / "disc");
    EXPECT_EQ(none.status, 1);
    // Compares only the start of the message and stops before the line number, which changes with
    // the source.
    EXPECT_EQ(none.err.rfind("fctool workout: Workout file data/gamedata/none.ini holds no exercise: NumExercises is 0 "
                             "(file: workoutmgr.cpp line: ",
                             0),
              0u)
        << none.err;
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
    // The listing must not have been started when the file is refused.
    EXPECT_EQ(none.out.find("entries"), std::string::npos) << none.out;
}

TEST(FctoolWorkout, BadArgumentsAndFilesAreRefused) {
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    // A file that exists but is no profile. The rows with a bad length, focus or seed use it too
    // and still get the message about the argument, so the arguments are checked before the
    // contents.
    dir.Write("short.bin", "not a profile");
    const struct {
        std::string args;
        // 2 for a command line that cannot be used, including a profile path that does not exist,
        // and 1 for a file that turns out unusable or is not on the disc.
        int status;
        const char* message;
    } cases[] = {
        {"--length 2 --seed 1", 2, "usage: fctool workout"},
        {"--profile " + dir / "short.bin" + " --length 0 --seed 1", 2, "the length is 1 to 16"},
        {"--profile " + dir / "short.bin" + " --length 2 --seed 1 --focus 7", 2, "the focus is 0 to 6"},
        {"--profile " + dir / "short.bin" + " --length 2 --seed x", 2, "the seed is a number"},
        {"--profile " + dir / "short.bin" + " --length 2 --seed 1", 1, "is not a usable profile"},
        {"--profile " + dir / "missing.bin" + " --length 2 --seed 1", 2, "missing.bin does not exist"},
        {"--file data/gamedata/missing.ini", 1,
         "fctool workout: data/gamedata/missing.ini is not on the disc (--file names a file of the game's disc"},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunCommand(tool + " workout " + c.args + " --disc " + DemoDiscPath());
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
