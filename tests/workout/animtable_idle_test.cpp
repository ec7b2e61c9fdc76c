// The animation table's idles, transitions and breathing idles of each pose.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "animation/animdb.h"
#include "foundation/random.h"
#include "tests/support/gamedata_disc.h"
#include "workout/pose_anims.h"

namespace {

class AnimIdles : public GameDataDisc {
protected:
    void Load(const std::string& text) {
        WriteGameData("skelAnims.txt", text);
        Mount();
        CPoseAnims::Load();
    }
};

// Ids returned by many draws of the generator.
std::set<int> Draws(eExPose ePose, float fMin, float fMax, int iExclude) {
    std::set<int> ids;
    FM_giXn_1 = 510511;
    for (int i = 0; i < 200; ++i) ids.insert(CPoseAnims::iGetRndIdleAnim(ePose, fMin, fMax, iExclude));
    return ids;
}

TEST_F(AnimIdles, RandomIdlesKeepToTheLengthBoundsAndTheExclusion) {
    Load("ANIM IdleStand_2 s2.anm 3.0\n"         // 0
         "ANIM IdleStand_3c s3.anm 3.01\n"       // 1
         "ANIM IdleStandBreath sb.anm 2.0\n"     // 2
         "ANIM IdleSitBreath01 sit.anm 4.0\n");  // 3
    EXPECT_EQ(Draws(EXPOSE_STANDING, -1.0f, -1.0f, -1), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Draws(EXPOSE_STANDING, 2.5f, 3.0f, -1), (std::set<int>{0}));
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
    const struct {
        eExPose from, to;
        int first, second;
    } cases[] = {
        {EXPOSE_KNEELING, EXPOSE_BALLSIT, 0, 1},  {EXPOSE_STANDING, EXPOSE_KNEELING, 2, -1},
        {EXPOSE_BALLSIT2, EXPOSE_STANDING, 3, -1}, {EXPOSE_STANDING, EXPOSE_STANDING, -1, -1},
        {EXPOSE_SITTING, EXPOSE_KNEELING, -1, 2},
    };
    for (const auto& c : cases) {
        int a = 7, b = 7;
        CPoseAnims::GetTransitionAnimIDs(c.from, c.to, &a, &b);
        EXPECT_EQ(a, c.first) << c.from << "->" << c.to;
        EXPECT_EQ(b, c.second) << c.from << "->" << c.to;
    }
    // Breathing idles: the file of the pose's entry; standing in a yoga workout a fixed name.
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_KNEELING, WHIM_CARDIO), "kneel");
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_STANDING, WHIM_YOGA), "Idle_Stand");
    EXPECT_STREQ(CPoseAnims::pcGetBreathAnimFilename(EXPOSE_STANDING, WHIM_CARDIO), "IdleStandBreath");
}

}  // namespace
