// The animation table's idles, transitions and breathing idles of each pose.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "animation/animdb.h"
#include "foundation/random.h"
#include "tests/support/gamedata_disc.h"
#include "workout/pose_anims.h"

namespace {

// Each test writes its own animation table through this fixture, so an id is simply the position
// of the ANIM line in that text, counted from 0.
class AnimIdles : public GameDataDisc {
protected:
    // The table has to be on the disc before it is mounted, and mounted before CPoseAnims looks up
    // its names; loading first would leave the poses with ids from an earlier state.
    void Load(const std::string& text) {
        WriteGameData("skelAnims.txt", text);
        Mount();
        CPoseAnims::Load();
    }
};

// Ids returned by many draws of the generator.
std::set<int> Draws(eExPose ePose, float fMin, float fMax, int iExclude) {
    std::set<int> ids;
    // A fixed seed makes the 200 draws repeatable, so the set of ids can be compared exactly
    // rather than by chance.
    FM_giXn_1 = 510511;
    for (int i = 0; i < 200; ++i) ids.insert(CPoseAnims::iGetRndIdleAnim(ePose, fMin, fMax, iExclude));
    return ids;
}

TEST_F(AnimIdles, RandomIdlesKeepToTheLengthBoundsAndTheExclusion) {
    Load("ANIM IdleStand_2 s2.anm 3.0\n"         // 0
         "ANIM IdleStand_3c s3.anm 3.01\n"       // 1
         "ANIM IdleStandBreath sb.anm 2.0\n"     // 2
         "ANIM IdleSitBreath01 sit.anm 4.0\n");  // 3
    // A bound of -1 switches that length check off, and an exclusion of -1 matches no id, so the
    // three standing idles in the table all turn up.
    EXPECT_EQ(Draws(EXPOSE_STANDING, -1.0f, -1.0f, -1), (std::set<int>{0, 1, 2}));
    // The upper bound is inclusive: 3.0 is accepted while 3.01 is too long, and 2.0 falls under
    // the lower bound of 2.5.
    EXPECT_EQ(Draws(EXPOSE_STANDING, 2.5f, 3.0f, -1), (std::set<int>{0}));
    // Excluding the only idle that fits leaves nothing to return, which gives -1 rather than a
    // fallback outside the bounds.
    EXPECT_EQ(Draws(EXPOSE_STANDING, 2.5f, 3.0f, 0), (std::set<int>{-1}));
    EXPECT_EQ(Draws(EXPOSE_SITTING, -1.0f, -1.0f, -1), (std::set<int>{3}));
    EXPECT_EQ(Draws(EXPOSE_SITTING, -1.0f, -1.0f, 3), (std::set<int>{-1}));
    EXPECT_EQ(Draws(EXPOSE_KNEELING, -1.0f, -1.0f, -1), (std::set<int>{-1}));
    // The missing idles were reported.
    EXPECT_NE(trace.find("CAnimDB: Idle animation IdleKneelBreath not found!!!"), std::string::npos);
}

TEST_F(AnimIdles, TransitionsGoThroughStanding) {
    Load("ANIM TransKneelStand ks.anm 1\n"      // 0
         "ANIM TransStandSitBall sb.anm 1\n"    // 1
         "ANIM TransStandKneel sk.anm 1\n"      // 2
         "ANIM TransBallSitStand bs.anm 1.5\n"  // 3
         "ANIM IdleKneelBreath kneel.anm 2\n");
    // A change between two poses is split into a clip to standing and a clip from standing:
    // kneeling to ball gives 0 (TransKneelStand), then 1 (TransStandSitBall). If standing is the
    // start or the goal, the one clip comes first and the second is -1. Sitting has no clip to
    // standing here, so its first is -1 but the second is still found.
    const struct {
        eExPose from, to;
        int first, second;
    } cases[] = {
        {EXPOSE_KNEELING, EXPOSE_BALLSIT, 0, 1},  {EXPOSE_STANDING, EXPOSE_KNEELING, 2, -1},
        {EXPOSE_BALLSIT2, EXPOSE_STANDING, 3, -1}, {EXPOSE_STANDING, EXPOSE_STANDING, -1, -1},
        {EXPOSE_SITTING, EXPOSE_KNEELING, -1, 2},
    };
    for (const auto& c : cases) {
        // 7 is neither -1 nor an id of this table, so an output the call failed to write would
        // show.
        int a = 7, b = 7;
        CPoseAnims::GetTransitionAnimIDs(c.from, c.to, &a, &b);
        EXPECT_EQ(a, c.first) << c.from << "->" << c.to;
        EXPECT_EQ(b, c.second) << c.from << "->" << c.to;
    }
    // Breathing idles: the file of the pose's entry; standing in a yoga workout a fixed name.
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_KNEELING, WHIM_CARDIO), "kneel");
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_STANDING, WHIM_YOGA), "Idle_Stand");
    // This table has no IdleStandBreath entry, so the idle's own name comes back instead of a file
    // name.
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_STANDING, WHIM_CARDIO), "IdleStandBreath");
}

// Every idle name of every pose once, in a table of its own order: ids are positions here.
const char* const kAllIdles[] = {"IdleKneelBreath", "IdleKneel01", "IdleKneelOneSec", "IdleKneelQtrSec",
                                 "IdleKneelShoeFix", "IdleKneelShirtFix", "IdleKneelHalfSec", "IdleSitBreath01",
                                 "IdleBallSitBreath", "IdleBallHairFix", "IdleBallShoeFix", "IdleBallQtrSec",
                                 "IdleBallShirtFix", "IdleBallHalfSec", "IdleBallOneSec", "IdleStand_2",
                                 "IdleStand_3c", "IdleStand_4a", "IdleStand_4b", "IdleStand_4c",
                                 "IdleStandBreath", "IdleStandCount", "IdleStandHairFix01", "IdleStandExhaused_1",
                                 "IdleStandExhausted_3", "IdleStandFatigue_1", "IdleStandFatigue_2",
                                 "IdleStandTapFoot"};

// The file name carries the idle's name, so a returned file tells which entry was used, and the
// equal lengths keep length from mattering.
std::string AllIdlesTable() {
    std::ostringstream text;
    for (const char* name : kAllIdles) text << "ANIM " << name << " file_" << name << ".anm 2.5\n";
    return text.str();
}

// The random start is 15 x / 2^30 of the generator's next state, in whole numbers: the scan of a
// pose whose idles all qualify returns the idle at the start.
TEST_F(AnimIdles, ASeededSequenceOfIdlesFollowsTheGeneratorsRecurrence) {
    Load(AllIdlesTable());
    for (eExPose ePose : {EXPOSE_KNEELING, EXPOSE_BALLSIT, EXPOSE_STANDING}) {
        unsigned int x = 12345;
        FM_giXn_1 = x;
        for (int i = 0; i < 40; ++i) {
            // The unsigned product wraps modulo 2^32, which does no harm because the mask keeps
            // only the low 30 bits.
            x = (446185742u + 223092871u * x) & 0x3FFFFFFFu;
            // 15 x needs up to 34 bits, hence the 64-bit factor; as x is below 2^30 the shift
            // gives 0 to 14.
            const int start = static_cast<int>((15ull * x) >> 30);
            // The local x advances once per call, so an idle choice that drew from the generator
            // more or less than once would put the two sequences out of step.
            ASSERT_EQ(CPoseAnims::iGetRndIdleAnim(ePose, -1.0f, -1.0f, -1), CPoseAnims::m_aiIdleIDs[ePose][start])
                << ePose << " draw " << i;
        }
    }
    // The state 214748361 (after 82807853) is just below 3 x 2^30 / 15: start 2, where a product
    // in single precision would round up to 3.
    FM_giXn_1 = 82807853;
    // 15 x 214748361 = 3221225415, which is 57 short of 3 x 2^30 = 3221225472; floats are 256
    // apart at that size, so only whole-number arithmetic keeps the start at 2.
    EXPECT_EQ(CPoseAnims::iGetRndIdleAnim(EXPOSE_STANDING, -1.0f, -1.0f, -1), CAnimDB::iGetAnimID("IdleStand_4a"));
    EXPECT_EQ(FM_giXn_1, 214748361u);
}

TEST_F(AnimIdles, BreathingIdlesOfEveryPose) {
    Load(AllIdlesTable());
    const struct {
        // Kept as int so that -1 and EXPOSE_COUNT can stand in the same list as real poses.
        int pose;
        eWhim whim;
        const char* file;
    } cases[] = {
        {EXPOSE_KNEELING, WHIM_CARDIO, "file_IdleKneelBreath"},   {EXPOSE_SITTING, WHIM_YOGA, "file_IdleSitBreath01"},
        {EXPOSE_BALLSIT, WHIM_CARDIO, "file_IdleBallSitBreath"},  {EXPOSE_BALLSIT2, WHIM_CARDIO, "file_IdleBallSitBreath"},
        {EXPOSE_STANDING, WHIM_CARDIO, "file_IdleStandBreath"},   {EXPOSE_STANDING, WHIM_YOGA, "Idle_Stand"},
        {-1, WHIM_CARDIO, nullptr},                               {EXPOSE_COUNT, WHIM_YOGA, nullptr},
    };
    for (const auto& c : cases) {
        const char* file = CPoseAnims::pcGetBreathAnimFilename(static_cast<eExPose>(c.pose), c.whim);
        if (c.file)
            EXPECT_STREQ(file, c.file) << c.pose;
        else
            EXPECT_EQ(file, nullptr) << c.pose;
    }
}

TEST_F(AnimIdles, PosesOutsideTheTableHaveNoIdleAndNoTransition) {
    Load(AllIdlesTable() + "ANIM TransStandKneel sk.anm 1\nANIM TransKneelStand ks.anm 1\n");
    // One value below the range, the first one past its end, and one far beyond it.
    for (int pose : {-1, static_cast<int>(EXPOSE_COUNT), 1000}) {
        EXPECT_EQ(CPoseAnims::iGetRndIdleAnim(static_cast<eExPose>(pose), -1.0f, -1.0f, -1), -1) << pose;
        int a = 7, b = 7;
        CPoseAnims::GetTransitionAnimIDs(EXPOSE_STANDING, static_cast<eExPose>(pose), &a, &b);
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, -1);
        CPoseAnims::GetTransitionAnimIDs(static_cast<eExPose>(pose), EXPOSE_KNEELING, &a, &b);
        EXPECT_EQ(a, -1);
        // The call before left b at -1, so an id here proves that the half from standing to
        // kneeling is still looked up when the starting pose is unknown.
        EXPECT_GE(b, 0);
    }
}

// A missing table leaves nothing of an earlier one: every idle and transition is -1.
TEST_F(AnimIdles, AMissingTableLeavesIdlesAndTransitionsAtMinusOne) {
    Load(AllIdlesTable() + "ANIM TransStandKneel sk.anm 1\n");
    // Shows that a transition really was loaded, so the -1 values below come from a reset and not
    // from a table that never filled.
    ASSERT_GE(CPoseAnims::m_aiTransFromStandTo[EXPOSE_KNEELING], 0);
    CAnimDB::Finish();
    MountEmpty();
    CPoseAnims::Load();
    // A missing table is an accepted state and must not be reported as an error.
    EXPECT_TRUE(errors.empty());
    for (int p = 0; p < EXPOSE_COUNT; ++p) {
        for (int id : CPoseAnims::m_aiIdleIDs[p]) EXPECT_EQ(id, -1);
        EXPECT_EQ(CPoseAnims::m_aiTransFromStandTo[p], -1);
        EXPECT_EQ(CPoseAnims::m_aiTransToStandFrom[p], -1);
        EXPECT_EQ(CPoseAnims::iGetRndIdleAnim(static_cast<eExPose>(p), -1.0f, -1.0f, -1), -1);
    }
}

}  // namespace
