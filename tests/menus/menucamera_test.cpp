// The menu camera: the camera statements of each move, the coach's look-at after a move, the
// idle motions and the one-shots that resume what they interrupted; run on the coach-script
// world with the coach, her menu motions and the camera sequences on a disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/pbinfo.h"
#include "foundation/error.h"
#include "foundation/random.h"
#include "menus/front/menucammgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/script_disc.h"
#include "tests/support/test_support.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/script_tools.h"
#include "workout/script.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

const char kOneShot[] = "data/actors/anims/MenusIdles/from_video_to_3D_Nerya_static.xsm";

// The coach, her eight menu motions (1 s each), a one-shot of 0.5 s and the still sequences of
// the four places and the two travels, each looking along +y from its own place.
void WriteMenuDisc(const TempDir& disc) {
    scriptdisc::WriteActors(disc);
    for (int i = 0; i < CMenuCamMgr::NUM_ANIMS; ++i) {
        disc.Write(CMenuCamMgr::aszTalkAnims[i], scriptdisc::StillMotion(1.0f));
        disc.Write(CMenuCamMgr::aszIdleAnims[i], scriptdisc::StillMotion(1.0f));
    }
    disc.Write(kOneShot, scriptdisc::StillMotion(0.5f));
    const char* const cams[] = {"A", "B", "C", "D", "B_to_D", "D_to_B"};
    float x = -300.0f;
    for (const char* cam : cams) {
        disc.Write(std::string("data/common/cameras/camera_16_9_") + cam + ".cam",
                   Bytes(BuildCamFile(StillCamera(x, -400, 100, x, 0, 100, 2))));
        x += 100.0f;
    }
}

std::vector<std::string>* g_notices = nullptr;
void RecordNotice(const char* line) {
    HostAllocScope host;
    if (g_notices) g_notices->push_back(line);
}

class MenuCamera : public ::testing::Test {
protected:
    void SetUp() override {
        WriteMenuDisc(disc);
        Mount();
        g_notices = &notices;
        ERR_SetNoticeSink(RecordNotice);
    }
    void TearDown() override {
        ERR_SetNoticeSink(nullptr);
        g_notices = nullptr;
        DVDHostReset();
    }

    // The disc as it is now, in a world at rest.
    void Mount() {
        DVDHostReset();
        std::string error;
        OSHostSetGameThread(true);
        ASSERT_TRUE(ToolInitScriptWorld(disc.Path(), error)) << error;
        OSHostSetGameThread(false);
    }
    // The statements added since the last call, one line each in the script's own words.
    std::vector<std::string> Statements() {
        std::vector<std::string> out;
        for (; seen < CScript::m_iNumScriptInst; ++seen) {
            const TScrInst& inst = *CScript::poGetInst(seen);
            std::string s = ScriptCommandName(inst.m_iCommand);
            if (inst.m_iCommand == SCMD_SET)
                s += std::string(" ") + ScriptVariableName(inst.m_aiArgs[0]) + "=" + std::to_string(inst.m_aiArgs[1]);
            else
                s += std::string(" ") + ScriptChannelName(inst.m_iChannel);
            if (inst.m_iCommand == SCMD_START) s += std::string(" '") + inst.m_szResource + "'";
            out.push_back(s);
        }
        return out;
    }
    // Seeds the shared generator so that its next idle choice is i.
    static void SeedForChoice(int i) {
        for (unsigned int seed = 1;; ++seed) {
            FM_giXn_1 = seed;
            if (FM_iRandomBelow(CMenuCamMgr::NUM_ANIMS) == i) {
                FM_giXn_1 = seed;
                return;
            }
        }
    }
    // One frame of the coach's motions and the script, then the camera manager's.
    void Frame(CMenuCamMgr& mgr, float dt) {
        ToolScriptFrame(dt);
        mgr.Update(dt);
    }

    TempDir disc;
    std::vector<std::string> notices;
    int seen = 0;
};

using Lines = std::vector<std::string>;

TEST_F(MenuCamera, InitializeLoadsTheMotionsAndMovesToAFromNowhere) {
    CMenuCamMgr mgr;
    EXPECT_EQ(mgr.ePos(), CMenuCamMgr::MCP_NONE);
    EXPECT_EQ(mgr.fIdleTimer(), -1.0f);
    EXPECT_EQ(mgr.iIdleAnim(0), -1);
    mgr.Initialize();
    EXPECT_EQ(Statements(), (Lines{"start travelling 'camera_16_9_A.cam'", "set coach_head_look_at_camera=0"}));
    EXPECT_EQ(mgr.ePos(), CMenuCamMgr::MCP_A);
    EXPECT_EQ(mgr.fLookAtTimer(), 0.0f);
    for (int i = 0; i < CMenuCamMgr::NUM_ANIMS; ++i) {
        EXPECT_NE(mgr.iTalkAnim(i), -1) << CMenuCamMgr::aszTalkAnims[i];
        EXPECT_NE(mgr.iIdleAnim(i), -1) << CMenuCamMgr::aszIdleAnims[i];
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(MenuCamera, OnlyBAndDTravelEveryOtherMoveCutsToTheStillSequence) {
    const struct {
        CMenuCamMgr::MenuCamPos from, to;
        bool wait;
        Lines statements;
    } cases[] = {
        {CMenuCamMgr::MCP_B, CMenuCamMgr::MCP_D, false, {"start travelling 'camera_16_9_B_to_D.cam'"}},
        {CMenuCamMgr::MCP_D, CMenuCamMgr::MCP_B, true, {"start travelling 'camera_16_9_D_to_B.cam'", "wait travelling"}},
        {CMenuCamMgr::MCP_A, CMenuCamMgr::MCP_C, false, {"start travelling 'camera_16_9_C.cam'"}},
        {CMenuCamMgr::MCP_D, CMenuCamMgr::MCP_A, false,
         {"start travelling 'camera_16_9_A.cam'", "set coach_head_look_at_camera=0"}},
        {CMenuCamMgr::MCP_C, CMenuCamMgr::MCP_C, false, {}},
        {CMenuCamMgr::MCP_A, CMenuCamMgr::MCP_A, true, {"set coach_head_look_at_camera=0", "wait travelling"}},
        {CMenuCamMgr::MCP_B, CMenuCamMgr::MCP_NONE, false, {}},
    };
    for (const auto& c : cases) {
        CMenuCamMgr mgr;
        mgr.RequestStateChange(c.from, false, false);
        Statements();
        mgr.RequestStateChange(c.to, c.wait, false);
        EXPECT_EQ(Statements(), c.statements) << c.from << " -> " << c.to;
        EXPECT_EQ(mgr.ePos(), c.to);
        // Every place but A sets the look-at timer again, also without a camera statement; A leaves
        // it as it was.
        const bool fromA = c.from == CMenuCamMgr::MCP_A;
        EXPECT_EQ(mgr.fLookAtTimer(), c.to == CMenuCamMgr::MCP_A && fromA ? 0.0f : 0.5f) << c.from << " -> " << c.to;
    }
}

TEST_F(MenuCamera, TheCoachLooksAtTheCameraHalfASecondAfterAMoveButNotAfterA) {
    CMenuCamMgr mgr;
    mgr.Initialize();
    mgr.RequestStateChange(CMenuCamMgr::MCP_B, false, false);
    Statements();
    mgr.Update(0.3f);
    EXPECT_EQ(Statements(), Lines{});
    mgr.Update(0.2f);
    EXPECT_EQ(Statements(), Lines{"set coach_head_look_at_camera=1"});
    mgr.Update(0.5f);
    EXPECT_EQ(Statements(), Lines{});

    // Back to A before the timer runs out: the head stays free.
    mgr.RequestStateChange(CMenuCamMgr::MCP_C, false, false);
    mgr.RequestStateChange(CMenuCamMgr::MCP_A, false, false);
    Statements();
    for (int i = 0; i < 5; ++i) mgr.Update(0.25f);
    EXPECT_EQ(Statements(), Lines{});
}

TEST_F(MenuCamera, IdlesAreChosenOnlyWhenTheCoachIsFreeAndTheCheckIsDue) {
    CMenuCamMgr mgr;
    mgr.Initialize();
    SeedForChoice(1);
    mgr.Update(0.0f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(mgr.iIdleAnim(1)));
    EXPECT_EQ(mgr.fIdleTimer(), 0.375f);
    EXPECT_EQ(CAnimMgr::m_pstPBInfo->fBlendInTime, 0.3f);
    EXPECT_EQ(CAnimMgr::m_pstPBInfo->iNumLoops, 1);
    EXPECT_TRUE(CAnimMgr::m_bEnableMorphs);
    EXPECT_FALSE(CAnimMgr::m_bInExercises);
    // While the 1 s idle plays no number is drawn.
    const unsigned int state = FM_giXn_1;
    for (int i = 0; i < 3; ++i) Frame(mgr, 0.25f);
    EXPECT_EQ(FM_giXn_1, state);
    // Once it has ended the next one is chosen.
    SeedForChoice(3);
    for (int i = 0; i < 4 && !CAnimMgr::bIsPlayingAnimation(mgr.iIdleAnim(3)); ++i) Frame(mgr, 0.25f);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(mgr.iIdleAnim(3)));
}

TEST_F(MenuCamera, AOneShotDuringIdleTwoResumesItWithTheBlend) {
    CMenuCamMgr mgr;
    mgr.Initialize();
    SeedForChoice(2);
    mgr.Update(0.0f);
    const int idle = mgr.iIdleAnim(2);
    ASSERT_TRUE(CAnimMgr::bIsPlayingAnimation(idle));
    Frame(mgr, 0.1f);

    mgr.LaunchSpecialAnim(kOneShot);
    EXPECT_EQ(mgr.iResumeAnim(), idle);
    ASSERT_NE(mgr.iSpecialAnim(), -1);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(mgr.iSpecialAnim()));
    EXPECT_TRUE(mgr.CheckAnimEnded());
    const int special = mgr.iSpecialAnim();
    const unsigned int state = FM_giXn_1;
    while (CAnimMgr::bIsPlayingAnimation(special)) Frame(mgr, 0.1f);
    // The frame after the one-shot ended plays idle 2 again from its start, draws nothing.
    Frame(mgr, 0.0f);
    EXPECT_EQ(mgr.iSpecialAnim(), -1);
    EXPECT_EQ(mgr.iResumeAnim(), -1);
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(idle));
    EXPECT_LT(CAnimMgr::fGetAnimCurrentTime(idle), 0.05f);
    EXPECT_EQ(CAnimMgr::m_pstPBInfo->fBlendInTime, 0.3f);
    EXPECT_EQ(FM_giXn_1, state);
}

TEST_F(MenuCamera, AOneShotOverNothingResumesNothing) {
    CMenuCamMgr mgr;
    mgr.Initialize();
    mgr.LaunchSpecialAnim(kOneShot);
    EXPECT_EQ(mgr.iResumeAnim(), -1);
    const int special = mgr.iSpecialAnim();
    while (CAnimMgr::bIsPlayingAnimation(special)) ToolScriptFrame(0.1f);
    EXPECT_FALSE(mgr.CheckAnimEnded());
    EXPECT_EQ(mgr.iSpecialAnim(), -1);
}

TEST_F(MenuCamera, MissingMotionsAndSequencesAreToldAndLeaveTheCameraStill) {
    std::remove((disc / "data/common/cameras/camera_16_9_C.cam").c_str());
    std::remove((disc / CMenuCamMgr::aszIdleAnims[3]).c_str());
    Mount();
    notices.clear();  // the world's own (no sound system)
    CMenuCamMgr mgr;
    mgr.Initialize();
    EXPECT_EQ(mgr.iIdleAnim(3), -1);
    Statements();
    mgr.RequestStateChange(CMenuCamMgr::MCP_C, true, false);
    EXPECT_EQ(Statements(), Lines{"wait travelling"});
    EXPECT_EQ(mgr.ePos(), CMenuCamMgr::MCP_C);
    mgr.LaunchSpecialAnim("data/actors/anims/MenusIdles/none.xsm");
    EXPECT_EQ(mgr.iSpecialAnim(), -1);
    SeedForChoice(3);
    mgr.Update(1.0f);  // the missing idle is chosen: nothing plays
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[0].find("Idle_loop_500_hands_back.xsm: the coach's menu motion cannot be loaded"),
              std::string::npos);
    EXPECT_NE(notices[1].find("camera_16_9_C.cam: the menu camera sequence is missing"), std::string::npos);
    EXPECT_NE(notices[2].find("none.xsm"), std::string::npos);
}

}  // namespace
