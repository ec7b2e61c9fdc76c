// The workout configuration: the first state from "game.ini", the physical-challenge rule and
// its set-up, the tracking parameters' sections, and the sound system's switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/inifile.h"
#include "tests/support/game_disc.h"
#include "workout/game.h"
#include "workout/script.h"

namespace {

// The configuration is static, so it is put back to its defaults before and after each test and no
// values pass from one to another.
class GameIni : public ::testing::Test {
protected:
    void SetUp() override { CGame::m_stGameConfig = TGameConfig(); }
    void TearDown() override { CGame::m_stGameConfig = TGameConfig(); }
    // Writes the text where LoadIniFile looks for it and loads it. The disc lasts just for this
    // call; the values stay in the static configuration for the checks.
    void Read(const std::string& text) {
        TestDisc disc;
        disc.Write("data/gamedata/game.ini", text);
        CGame::LoadIniFile();
    }
};

TEST_F(GameIni, OnlyTheWordWorkoutInAnyCaseStartsTheWorkout) {
    // The whole word has to match, without regard to case: "WORKOUTX" shows that a matching
    // beginning is not enough. Unknown and empty values fall back to the menus.
    const struct {
        const char* value;
        int state;
    } cases[] = {
        {"WORKOUT", GS_WORKOUT_INTRO}, {"workout", GS_WORKOUT_INTRO}, {"WorkOut", GS_WORKOUT_INTRO},
        {"MENUS", GS_MENUS},           {"WORKOUTX", GS_MENUS},        {"", GS_MENUS},
        {"Intro", GS_MENUS},
    };
    for (const auto& c : cases) {
        // A value that no case expects, so a load that left the state alone would fail the check.
        CGame::m_stGameConfig.m_iInitialState = -5;
        Read(std::string("[General]\nInitialGameState = ") + c.value + "\n");
        EXPECT_EQ(CGame::m_stGameConfig.m_iInitialState, c.state) << c.value;
    }
}

TEST_F(GameIni, KeysAndTheirDefaults) {
    Read("[General]\nCustomWorkout = true\nSkipFocusChanges = 1\nCustomWorkoutFile = data/x.ini\n");
    // A reference to the static configuration, not a copy, so it shows what the latest load wrote.
    const TGameConfig& c = CGame::m_stGameConfig;
    EXPECT_EQ(c.m_iInitialState, GS_MENUS);
    EXPECT_TRUE(c.m_bCustomWorkout);
    EXPECT_TRUE(c.m_bSkipFocusChanges);
    EXPECT_STREQ(c.m_szCustomWorkoutFile, "data/x.ini");
    EXPECT_FALSE(c.m_bSkipRest);
    EXPECT_TRUE(c.m_bCoolDown);
    // A key missing from a file that exists goes back to its default: the file name and the custom
    // workout flag of the first load do not survive the second.
    Read("[General]\nSkipRest = true\n");
    EXPECT_STREQ(CGame::m_stGameConfig.m_szCustomWorkoutFile, "workout.ini");
    EXPECT_TRUE(CGame::m_stGameConfig.m_bSkipRest);
    EXPECT_FALSE(CGame::m_stGameConfig.m_bCustomWorkout);
}

TEST_F(GameIni, ALongFileNameIsCutAndAMissingFileChangesNothing) {
    Read("[General]\nInitialGameState = WORKOUT\nCustomWorkoutFile = " + std::string(400, 'f') + "\n");
    EXPECT_EQ(std::strlen(CGame::m_stGameConfig.m_szCustomWorkoutFile), 255u);
    // A second disc without the file. Unlike a missing key, a missing file leaves the whole
    // configuration as it was, so the state from the first load remains.
    TestDisc empty;
    CGame::LoadIniFile();
    EXPECT_EQ(CGame::m_stGameConfig.m_iInitialState, GS_WORKOUT_INTRO);
}

class PhysicalChallenge : public ::testing::Test {
protected:
    // The tests change the shared current profile, so it is returned to a guest with no workouts
    // or challenges.
    void TearDown() override {
        CProfile& p = CGame::m_oCurrentProfile;
        p.m_bVisitor = 1;
        p.m_iTotalWorkouts = p.m_iTotalPhysChal = 0;
    }
};

// The cases fit one rule: a challenge is due when the workouts are at least nine times the
// challenges done. With 2 challenges the limit is 18, so 17 is too few, and 18 and 30 are enough.
// A guest is refused even at 0 and 0, where a player is due.
TEST_F(PhysicalChallenge, DueAfterEveryNineWorkoutsNeverForAGuest) {
    const struct {
        bool guest;
        int workouts, challenges;
        bool due;
    } cases[] = {
        {false, 0, 0, true}, {true, 0, 0, false}, {false, 9, 1, true},   {false, 8, 1, false},
        {false, 17, 2, false}, {false, 18, 2, true}, {false, 30, 2, true}, {false, 0, 1, false},
    };
    CProfile& p = CGame::m_oCurrentProfile;
    for (const auto& c : cases) {
        p.m_bVisitor = c.guest ? 1 : 0;
        p.m_iTotalWorkouts = c.workouts;
        p.m_iTotalPhysChal = c.challenges;
        EXPECT_EQ(CGame::bIsPhysicalChallenge(-1), c.due) << c.workouts << "/" << c.challenges;
        EXPECT_FALSE(CGame::bIsPhysicalChallenge(0));  // only the current player
    }
}

TEST(TrackingParams, AnExerciseSectionOverridesOnlyItsKeys) {
    TestDisc disc;
    disc.Write("data/gamedata/TrackingParams.ini",
               "[Default]\nBadMisses = 150\nCamPosY = -300\nCoachHead = false\n"
               "[Squats]\nZoneTop = 40\nCamPosY = -250.5\n");
    CINIFile ini("data/gamedata/TrackingParams.ini");
    ASSERT_TRUE(ini.bIsInitialized());
    // The last argument of Load supplies the value for each key its section lacks, so the settings
    // form a chain: built in, then "Default", then the exercise.
    const CTrackingParams builtIn;
    CTrackingParams defaults, squats, other;
    defaults.Load(&ini, "Default", &builtIn);
    squats.Load(&ini, "Squats", &defaults);
    // There is no such section in the file, so everything comes from the defaults, including the
    // camera height of -300 that "Squats" overrides.
    other.Load(&ini, "Lunges", &defaults);
    EXPECT_EQ(defaults.m_iBadMisses, 150);
    EXPECT_FLOAT_EQ(defaults.m_afCamPos[1], -300.0f);
    EXPECT_FALSE(defaults.m_bCoachHead);
    EXPECT_EQ(defaults.m_iZoneOrientation, 1);  // built in
    EXPECT_FLOAT_EQ(defaults.m_afCamPos[2], 100.0f);
    EXPECT_EQ(squats.m_iZoneTop, 40);
    EXPECT_FLOAT_EQ(squats.m_afCamPos[1], -250.5f);
    EXPECT_EQ(squats.m_iBadMisses, 150);
    EXPECT_EQ(other.m_iZoneTop, 0);
    EXPECT_FLOAT_EQ(other.m_afCamPos[1], -300.0f);
}

// Asking for switch 1 also has a side effect: it sets the morph name suffix to the group's number
// plus one, "_01" for group 0 and "_02" for group 1. Other switches return 0 and leave the suffix
// alone.
TEST(SoundSwitch, SwitchOneIsTheBodyMassIndexGroupOthersAreZero) {
    CProfile& p = CGame::m_oCurrentProfile;
    // Kept and put back at the end, because the profile is shared with the other tests.
    const float fHeight = p.m_fHeight;
    // The index is 703 times the pounds over the square of the inches: 703 * 150 / 4356 is about
    // 24.2, which falls in group 0.
    p.m_fHeight = 66.0f;  // 150 lb: group 0
    // A marker text that shows whether a call touched the suffix.
    CScript::SetMorphNameSuffix("_keep");
    EXPECT_EQ(CGame::SoundSwitchCallback(2), 0);
    EXPECT_STREQ(CScript::m_szMorphNameSuffix, "_keep");
    EXPECT_EQ(CGame::SoundSwitchCallback(1), 0);
    EXPECT_STREQ(CScript::m_szMorphNameSuffix, "_01");
    p.m_fHeight = 60.0f;  // 150 lb: 29.3, group 1
    EXPECT_EQ(CGame::SoundSwitchCallback(1), 1);
    EXPECT_STREQ(CScript::m_szMorphNameSuffix, "_02");
    p.m_fHeight = fHeight;
}

}  // namespace
