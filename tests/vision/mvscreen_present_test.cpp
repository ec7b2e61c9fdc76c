// The body model's placement and pictures beside the menus' screen, with both models on the disc:
// the off-screen picture from the camera that turns with the model (the same wherever the model
// stands), the placement beside the screen or where the travel took it, and ShowAll letting the
// body-part picker take the model of the profile's gender.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/tex.h"
#include "render/texture/texutils.h"
#include "sdk/gx/gx.h"
#include "tests/vision/vscreen_support.h"
#include "vision/bodymodel.h"
#include "vision/morphscan.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/shapeselectormat.h"
#include "vision/visionhooks.h"

namespace {

typedef cMeshShapeSelector M;

class ModelPlaceTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        CMVirtualScreen::m_oPosCustomParam = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f);
        CMVirtualScreen::m_bGoingToSS = false;
        for (int m = 0; m < M::NUM_MODELS; ++m) WriteBody(M::MODEL_PATHS[m]);
        model.Init();
        ASSERT_TRUE(model.bIsModelValid(0)) << notices;
        ASSERT_TRUE(model.bIsModelValid(1)) << notices;
        s_model = &model;
    }
    void TearDown() override {
        CVisionHooks::ms_pfnBodyScan = nullptr;
        CVisionHooks::ms_pfnPicker = nullptr;
        CMVirtualScreen::m_bGoingToSS = false;
        s_model = nullptr;
        model.Finish();
        vscreentest::VScreenTest::TearDown();
    }
    // A body 40 wide and 150 high around z = 77 (the off-screen camera's height), of the eight
    // parts (each a band of it), with the two arm bones.
    void WriteBody(const char* szPath) {
        std::vector<props::PropNode> nodes = {{"root", -1, 0, 0, 0, 0, 0, ""}};
        const char* order[M::NUM_PARTS] = {"legs", "weight", "glutes", "stomach", "breasts", "shoulders", "arms", "back"};
        for (int p = 0; p < M::NUM_PARTS; ++p)
            nodes.push_back({std::string("mesh_") + order[p], 0, 0, 0, 2.0f + 18.75f * p + 9.375f, 40, 18.75f, order[p]});
        nodes.push_back({"armL04", 0, -20, 0, 120, 0, 0, ""});
        nodes.push_back({"armL07", 0, 20, 0, 120, 0, 0, ""});
        std::unique_ptr<Kinema::Actor> actor(props::BuildProp("body", nodes));
        ASSERT_NE(actor, nullptr);
        Write(szPath, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    }
    SceneNode* Holder() const { return model.m_apoHolder[model.m_iCurrentModel]; }
    SceneNode* ActorNode() const { return CActorMgr::poGetActorSceneNode(model.m_aiActor[model.m_iCurrentModel]); }

    CMorphScan model;
    static inline CMorphScan* s_model = nullptr;
};

TEST_F(ModelPlaceTest, TheOffscreenPictureShowsTheModelOnTheClearColourFromACameraTurningWithIt) {
    const MTH_CPoint3 eye = ActorNode()->oGetOrientation() * MTH_CPoint3(0.0f, -460.0f, 77.0f);
    model.RenderOffscreen();
    // Level, from the model's turn of (0, -460, 77) towards the model's axis.
    EXPECT_NEAR(model.m_oCamera.m_oEye.x, eye.x, 1e-3f);
    EXPECT_NEAR(model.m_oCamera.m_oEye.y, eye.y, 1e-3f);
    EXPECT_FLOAT_EQ(model.m_oCamera.m_oEye.z, 77.0f);
    EXPECT_EQ(model.m_oCamera.m_oViewDir.z, 0.0f);
    EXPECT_FLOAT_EQ(model.m_oCamera.m_oTarget.z, 77.0f);
    // The search reads the picture in rows: the model in the middle on the clear colour around it.
    model.m_bMorphsSet = true;
    model.m_iBodyCentreX = 320;
    CScanner::m_aoScanPoints[13].y = 1.0f;
    model.Render2D();
    ASSERT_TRUE(model.m_bAppearRectReady);
    const unsigned char* image = model.m_poRenderTarget->m_pucImage;
    int top, bottom, left, right;
    CTexUtils::UnSwizzleTexture(model.m_poRenderTarget->m_poTexture->m_poImage);  // tiled again after the search
    M::FindOutline(image, &top, &bottom, &left, &right);
    EXPECT_GT(top, 20);
    EXPECT_LT(bottom, M::TARGET_HEIGHT - 20);
    EXPECT_GT(left, 200);
    EXPECT_LT(right, 440);
    EXPECT_LT(left + 20, right);
    auto at = [&](int x, int y) { return image + (static_cast<size_t>(y) * M::TARGET_WIDTH + x) * 4; };
    EXPECT_EQ(at(2, 2)[0], 0);
    EXPECT_NEAR(at(2, 2)[1], 178, 1);
    EXPECT_NEAR(at(2, 2)[2], 178, 1);
    EXPECT_NE(at(320, 240)[0], 0);
    // mid = left + (right - left) / 2; lift = 480 - 480 - 5.
    EXPECT_FLOAT_EQ(model.m_afAppearRect[0], static_cast<float>(320 - (left + (right - left) / 2) - 60));
    EXPECT_FLOAT_EQ(model.m_afAppearRect[1], static_cast<float>(-(bottom - 5)));

    // A quarter turn of the model takes the camera round with it.
    ActorNode()->SetOrientation(MTH_Quaternion(0.0f, 0.0f, std::sin(0.7853982f), std::cos(0.7853982f)));
    model.RenderOffscreen();
    EXPECT_NEAR(model.m_oCamera.m_oEye.x, 460.0f, 1e-3f);
    EXPECT_NEAR(model.m_oCamera.m_oEye.y, 0.0f, 1e-3f);
    EXPECT_NEAR(model.m_oCamera.m_oViewDir.x, -1.0f, 1e-6f);
    EXPECT_NEAR(model.m_oCamera.m_oViewDir.y, 0.0f, 1e-6f);
    EXPECT_NEAR(model.m_oCamera.m_oTarget.x, 459.0f, 1e-3f);
}

// The camera looks at the model's own axis: the picture is the same wherever and however large
// the model stands in the scene (beside the screen, on its travel, at its place), and the model
// stays there.
TEST_F(ModelPlaceTest, TheOffscreenPictureDoesNotDependOnWhereTheModelStands) {
    auto outline = [&](const MTH_CPoint3& place, float scale = 1.0f) {
        Holder()->SetPosition(place);
        Holder()->SetScale(scale, scale, scale);
        Holder()->I_UpdateNode(true, true);
        model.RenderOffscreen();
        E3D_TextureDesc* tiled = model.m_poRenderTarget->m_poTexture->m_poImage;
        CTexUtils::UnSwizzleTexture(tiled);
        std::array<int, 4> box{};
        M::FindOutline(model.m_poRenderTarget->m_pucImage, &box[0], &box[1], &box[2], &box[3]);
        CTexUtils::SwizzleTexture(tiled);
        EXPECT_FLOAT_EQ(Holder()->oGetPosition().x, place.x);
        EXPECT_FLOAT_EQ(Holder()->oGetWorldPosition().y, place.y);
        EXPECT_FLOAT_EQ(Holder()->oGetScale().z, scale);
        return box;
    };
    const std::array<int, 4> beside = outline(MTH_CPoint3(-98.0f, -125.0f, 77.0f));
    EXPECT_GT(beside[0], 20);
    EXPECT_LT(beside[1], M::TARGET_HEIGHT - 20);
    EXPECT_GT(beside[2], 200);
    EXPECT_LT(beside[3], 440);
    EXPECT_EQ(outline(MTH_CPoint3(30.0f, -20.0f, 81.0f)), beside);
    EXPECT_EQ(outline(MTH_CPoint3(121.55f, 55.72f, 85.0f)), beside);
    EXPECT_EQ(outline(MTH_CPoint3(121.55f, 55.72f, 85.0f), 0.6f), beside);
}

// A frame nobody sees (no pixel work) draws the picture only while the appear rectangle's search
// is to read it: from the scan's end until the rectangle is measured.
TEST_F(ModelPlaceTest, AFrameWithoutPixelWorkDrawsThePictureOnlyForTheSearch) {
    const struct {
        const char* when;
        CScanner::EState scan;
        bool morphsSet, rectReady, drawn;
    } cases[] = {
        {"scanning", CScanner::STATE_ANALYSE, false, false, false},
        {"scan done", CScanner::STATE_DONE, false, false, true},
        {"morphs set", CScanner::STATE_DONE, true, false, true},
        {"rectangle measured", CScanner::STATE_DONE, true, true, false},
    };
    const int before = CScanner::m_eState;
    const size_t bytes = static_cast<size_t>(M::TARGET_WIDTH) * M::TARGET_HEIGHT * 4;
    for (const auto& c : cases) {
        CScanner::m_eState = c.scan;
        model.m_bMorphsSet = c.morphsSet;
        model.m_bAppearRectReady = c.rectReady;
        std::memset(model.m_poRenderTarget->m_pucImage, 0, bytes);
        GXHostSetPixelWork(GX_FALSE);
        model.RenderOffscreen();
        EXPECT_FALSE(GXHostGetPixelWork()) << c.when;
        GXHostSetPixelWork(GX_TRUE);
        const unsigned char* image = model.m_poRenderTarget->m_pucImage;
        EXPECT_EQ(std::any_of(image, image + bytes, [](unsigned char b) { return b != 0; }), c.drawn) << c.when;
        // A frame that is drawn always draws it.
        std::memset(model.m_poRenderTarget->m_pucImage, 0, bytes);
        model.RenderOffscreen();
        EXPECT_TRUE(std::any_of(image, image + bytes, [](unsigned char b) { return b != 0; })) << c.when;
    }
    CScanner::m_eState = before;
}

TEST_F(ModelPlaceTest, Render3DPlacesTheModelBesideTheScreenOrWhereItsTravelTookIt) {
    // Not before the appear rectangle exists.
    model.m_afModelPos[0] = 7.0f;
    model.Render3D();
    EXPECT_EQ(model.m_afModelPos[0], 7.0f);
    EXPECT_FALSE(Holder()->bIsVisible());
    // Beside the screen: no screen here, so its offset point is (-100, 0, 50).
    model.m_bAppearRectReady = true;
    model.Render3D();
    EXPECT_FLOAT_EQ(model.m_afModelPos[0], -70.0f);
    EXPECT_FLOAT_EQ(model.m_afModelPos[1], 25.0f);
    EXPECT_FLOAT_EQ(model.m_afModelPos[2], 21.0f + 50.0f / 3.0f);
    EXPECT_TRUE(Holder()->bIsVisible());
    EXPECT_FLOAT_EQ(Holder()->oGetPosition().x, -70.0f);
    EXPECT_FLOAT_EQ(Holder()->oGetScale().x, 0.6f);
    EXPECT_FLOAT_EQ(Holder()->oGetScale().z, 0.6f);
    // While the screen sends the model to the body-part pages, the travel's position holds.
    CMVirtualScreen::m_bGoingToSS = true;
    model.m_afModelPos[0] = 100.0f;
    model.m_afModelPos[1] = 50.0f;
    model.m_afModelPos[2] = 90.0f;
    model.Render3D();
    EXPECT_EQ(model.m_afModelPos[0], 100.0f);
    EXPECT_FLOAT_EQ(Holder()->oGetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(Holder()->oGetPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(Holder()->oGetPosition().z, 90.0f);
}

TEST_F(ModelPlaceTest, ShowAllLetsThePickerTakeTheModelOfTheProfilesGender) {
    static CShapeSelectorMat* s_picker = nullptr;
    CShapeSelectorMat picker;
    s_picker = &picker;
    CVisionHooks::ms_pfnBodyScan = [] { return s_model; };
    CVisionHooks::ms_pfnPicker = [] { return s_picker; };
    CVisionHooks::ms_oDefaultBody.iGender = 1;
    model.ShowAll();
    EXPECT_EQ(model.m_iCurrentModel, 1);
    EXPECT_EQ(picker.m_poModel, CActorMgr::poGetActorModel(model.m_aiActor[1]));
    EXPECT_EQ(picker.m_poNode, CActorMgr::poGetActorSceneNode(model.m_aiActor[1]));
    EXPECT_TRUE(Holder()->bIsVisible());
    // Once the platform shows, nothing more until HideAll.
    CVisionHooks::ms_oDefaultBody.iGender = 0;
    model.m_bPlatformShown = true;
    model.ShowAll();
    EXPECT_EQ(picker.m_poModel, CActorMgr::poGetActorModel(model.m_aiActor[1]));
    model.HideAll();
    model.ShowAll();
    EXPECT_EQ(picker.m_poModel, CActorMgr::poGetActorModel(model.m_aiActor[0]));
    // Without a picker the rest still runs.
    CVisionHooks::ms_pfnPicker = nullptr;
    model.HideAll();
    model.ShowAll();
    EXPECT_TRUE(Holder()->bIsVisible());
    s_picker = nullptr;
}

}  // namespace
