// The tracker's coach picture of the demo coach: drawn on its background from the camera turned
// with the coach, even in frames whose own picture nobody reads; the head left out of it (not out
// of the scene) when the exercise asks; a coach without a body mesh drawn whole and reported; the
// picture kept without an exercise; and the coach's joints where the picture shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/camera/debugcam.h"
#include "render/geometry/geomentity.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "tests/support/test_support.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/tool_display.h"
#include "vision/tracker.h"

namespace {

constexpr int kW = CTracker::OPERATION_WIDTH, kH = CTracker::OPERATION_HEIGHT;
constexpr const char* kCoach = "data/actors/models/Nerya_Blue/Nerya.xac";

// Stands for the workout's exercise: the tracker only hands it back to the hook.
int s_iExercise = 0;
CExercise* const kExercise = reinterpret_cast<CExercise*>(&s_iExercise);
TTrackerExercise s_oFields;
TTrackerPose s_oPose;
int s_iPoses = 0;
std::string s_notices;

// The coach picture as the tracker reads it (RGBA rows).
std::vector<unsigned char> Picture() {
    CTex* poTex = CTracker::m_poCoachCamTexture;
    if (!poTex || !poTex->m_poImage) return {};
    if (CTracker::m_bCoachPictureBaked) poTex->UnSwizzle();
    CTracker::m_bCoachPictureBaked = false;
    const unsigned char* p = poTex->m_poImage->pucImage();
    return std::vector<unsigned char>(p, p + 4 * kW * kH);
}

bool IsCoach(const std::vector<unsigned char>& rgba, int x, int y) {
    const unsigned char* p = &rgba[4 * (y * kW + x)];
    return !(p[0] == 0 && p[1] == 178 && p[2] == 178);
}

int CoachPixels(const std::vector<unsigned char>& rgba) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) n += IsCoach(rgba, x, y);
    return n;
}

// The first row holding the coach (kH for none).
int TopRow(const std::vector<unsigned char>& rgba) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (IsCoach(rgba, x, y)) return y;
    return kH;
}

// The first row of the main scene's frame that differs from its background.
int SceneTopRow(const std::vector<uint8_t>& frame) {
    for (int y = 0; y < ACTOR_SCENE_HEIGHT; ++y)
        for (int x = 0; x < ACTOR_SCENE_WIDTH; ++x) {
            const uint8_t* p = &frame[4 * (static_cast<size_t>(y) * ACTOR_SCENE_WIDTH + x)];
            if (std::abs(p[0] - 51) + std::abs(p[1] - 77) + std::abs(p[2] - 102) > 30) return y;
        }
    return ACTOR_SCENE_HEIGHT;
}

class TrackerPicture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ActorSceneMountDisc(DemoDiscPath(),
                                        {"data/gamedata/gamedata.pak", "data/actors/models/Nerya_Blue/Nerya.pak"}, error))
            << error;
        ASSERT_TRUE(m_scene.Start(error)) << error;
        const int h = m_scene.Load(kCoach);
        ASSERT_GE(h, 0);
        m_model = CActorMgr::poGetActorModel(h);
        ASSERT_NE(m_model, nullptr);
        m_scene.Step(0.0f);
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        CTex* cam = CTexMgr::poCreate("tracker camera", 320, 240, TEX_PF_RGBA32, 1);
        CTracker::Init(cam, m_model, &m_scene.Graph());
        ASSERT_NE(CTracker::m_poCoachCamTexture, nullptr);
        s_oFields = TTrackerExercise();
        s_oFields.fDuration = 60.0f;
        s_oFields.iTempo = 4;
        CTracker::m_pfExerciseFields = [](const CExercise*, TTrackerExercise& r) { r = s_oFields; };
        s_iPoses = 0;
        CTracker::m_pfCoachPose = [](const TTrackerPose& ro) {
            s_oPose = ro;
            ++s_iPoses;
        };
        s_notices.clear();
        ERR_SetNoticeSink([](const char* sz) { s_notices += sz; });
    }
    void TearDown() override {
        ERR_SetNoticeSink(nullptr);
        CTracker::m_pfCoachPose = nullptr;
        CTracker::m_pfExerciseFields = nullptr;
        CTracker::Finish();
        CTracker::Init();
    }
    // The coach picture of an exercise with the fields.
    std::vector<unsigned char> Draw(bool bHead) {
        s_oFields.bCoachHead = bHead;
        CTracker::SetNewExercise(kExercise);
        CTracker::RenderOffscreen();
        return Picture();
    }

    ToolDisplay m_display;
    ActorScene m_scene;
    CAnimatedModel* m_model = nullptr;
};

TEST_F(TrackerPicture, TheCoachStandsOnTheBackgroundWhereHerJointsAreEvenInAFrameNobodyWatches) {
    // A headless frame that nobody reads skips its pixel work: the coach picture is drawn still.
    GXHostSetPixelWork(GX_FALSE);
    const std::vector<unsigned char> rgba = Draw(true);
    EXPECT_EQ(GXHostGetPixelWork(), GX_FALSE);
    GXHostSetPixelWork(GX_TRUE);
    ASSERT_EQ(rgba.size(), 4u * kW * kH);
    for (int corner : {0, kW - 1, kW * (kH - 1), kW * kH - 1})
        EXPECT_EQ(std::vector<unsigned char>(&rgba[4 * corner], &rgba[4 * corner + 4]),
                  (std::vector<unsigned char>{0, 178, 178, 255}));
    EXPECT_GT(CoachPixels(rgba), 150);

    // Every joint on the coach (within a cell), the coach's right hand on the picture's left.
    ASSERT_EQ(s_iPoses, 1);
    for (int j = 0; j < TTrackerPose::JOINT_COUNT; ++j) {
        const int x = static_cast<int>(s_oPose.x[j] * kW), y = static_cast<int>(s_oPose.y[j] * kH);
        ASSERT_TRUE(x >= 1 && x < kW - 1 && y >= 1 && y < kH - 1) << j;
        bool bNear = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) bNear = bNear || IsCoach(rgba, x + dx, y + dy);
        EXPECT_TRUE(bNear) << "joint " << j << " at " << x << "," << y;
    }
    EXPECT_LT(s_oPose.x[TTrackerPose::LEFT_HAND], s_oPose.x[TTrackerPose::RIGHT_HAND]);
    EXPECT_LT(s_oPose.y[TTrackerPose::HEAD], s_oPose.y[TTrackerPose::NECK]);
    EXPECT_LT(s_oPose.y[TTrackerPose::LEFT_KNEE], s_oPose.y[TTrackerPose::LEFT_FOOT]);
    // Standing, her height along the body is about her height in the picture.
    const float fFeet = 0.5f * (s_oPose.y[TTrackerPose::LEFT_FOOT] + s_oPose.y[TTrackerPose::RIGHT_FOOT]);
    EXPECT_NEAR(s_oPose.fHeight, fFeet - s_oPose.y[TTrackerPose::HEAD], 0.08f * s_oPose.fHeight);

    // The camera's offset turns with the coach; it looks along y whatever her turn.
    m_model->poGetSceneNode()->SetOrientation(MTH_Quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    CTracker::RenderOffscreen();
    const CCamera& roCamera = CTracker::roCoachCamera();
    EXPECT_NEAR(roCamera.m_oEye.x, 450.0f, 0.01f);
    EXPECT_NEAR(roCamera.m_oEye.y, 0.0f, 0.01f);
    EXPECT_NEAR(roCamera.m_oEye.z, 100.0f, 0.01f);
    EXPECT_NEAR(roCamera.m_oTarget.y - roCamera.m_oEye.y, 1.0f, 1e-5f);
}

TEST_F(TrackerPicture, WithoutTheHeadThePictureLosesItsTopWhileTheSceneShowsIt) {
    auto sceneTop = [&] {
        m_scene.Render();
        return SceneTopRow(ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT));
    };
    const int iSceneTop = sceneTop();
    const int iWithHead = TopRow(Draw(true));
    const std::vector<unsigned char> without = Draw(false);
    // The head and hair are about a tenth of her height: several cells.
    EXPECT_GE(TopRow(without) - iWithHead, 3);
    EXPECT_GT(CoachPixels(without), 100);
    for (int i = 0; i < m_model->iGetNbEntities(); ++i) EXPECT_TRUE(m_model->poGetEntity(i)->bIsRenderEnabled()) << i;
    EXPECT_EQ(sceneTop(), iSceneTop);
    EXPECT_TRUE(s_notices.empty()) << s_notices;
}

TEST_F(TrackerPicture, ACoachWithoutABodyMeshIsDrawnWholeAndReported) {
    const int iWhole = CoachPixels(Draw(true));
    for (int i = 0; i < m_model->iGetNbEntities(); ++i) {
        GeomEntity* po = m_model->poGetEntity(i);
        if (strcasecmp(po->szGetName(), "mesh_nerya_body") == 0) po->SetName("body");
    }
    EXPECT_EQ(CoachPixels(Draw(true)), iWhole);
    CTracker::RenderOffscreen();
    EXPECT_EQ(CoachPixels(Picture()), iWhole);
    // Once, not every frame.
    EXPECT_EQ(s_notices,
              "CTracker: Cannot find coach body (coach body is not properly named, should be 'mesh_nerya_body' or "
              "'mesh_ivrel_body')\n");
}

TEST_F(TrackerPicture, APictureTheNextUpdateDoesNotReadIsNotDrawnButTheJointsStillGoOut) {
    const std::vector<unsigned char> drawn = Draw(true);
    static bool s_bRead = false;
    CTracker::m_pfbPictureRead = [] { return s_bRead; };
    m_model->poGetSceneNode()->SetPosition(40.0f, 0.0f, 0.0f);
    m_scene.Step(0.0f);
    CTracker::RenderOffscreen();
    const bool bBaked = CTracker::m_bCoachPictureBaked;
    const std::vector<unsigned char> kept = Picture();
    const int iPoses = s_iPoses;
    s_bRead = true;
    CTracker::RenderOffscreen();
    const bool bBakedWhenRead = CTracker::m_bCoachPictureBaked;
    const std::vector<unsigned char> moved = Picture();
    CTracker::m_pfbPictureRead = nullptr;
    EXPECT_FALSE(bBaked);
    EXPECT_EQ(kept, drawn);
    EXPECT_EQ(iPoses, 2);
    EXPECT_TRUE(bBakedWhenRead);
    EXPECT_NE(moved, drawn);
}

TEST_F(TrackerPicture, WithoutAnExerciseThePictureIsKept) {
    const std::vector<unsigned char> drawn = Draw(true);
    CTracker::Init();
    m_model->poGetSceneNode()->SetPosition(40.0f, 0.0f, 0.0f);
    m_scene.Step(0.0f);
    CTracker::RenderOffscreen();
    EXPECT_FALSE(CTracker::m_bCoachPictureBaked);
    EXPECT_EQ(Picture(), drawn);
    EXPECT_EQ(s_iPoses, 1);
    // And without a coach model.
    CTracker::Finish();
    CTracker::SetNewExercise(kExercise);
    CTracker::RenderOffscreen();
    EXPECT_EQ(s_iPoses, 1);
}

}  // namespace
