// The menu host set up on the demo disc as the front end sets it up (Initialize, Initialize3D):
// the panel actor loaded, the start page entered, and the panel at rest drawn 850 ahead of a
// camera looking along +y with a field of view of 60 over a 16:9 640 x 480 frame: it covers
// columns 80 to 560 and every row, where the pointer mapping puts the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/memblock.h"
#include "menus/sorvo3dcontroller.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/material/mattexunit.h"
#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/tool_display.h"
#include "vision/visionhooks.h"

namespace menupanels_disc_test {

namespace {

using SorvoCorvane::SorvoManager;

constexpr float kFrame = 1.0f / 16.0f;
constexpr unsigned char kClear[3] = {51, 77, 102};

Camera* g_camera = nullptr;

bool Covered(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * ACTOR_SCENE_WIDTH + x) * 4];
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - kClear[c]) > 8) return true;
    return false;
}

TEST(PanelsOnDisc, ThePanelAtRestCoversThePagesColumnsAndEveryRow) {
    std::string error;
    ASSERT_TRUE(ActorSceneMountDisc(DemoDiscPath(), {"en/data/menus/menus.pak", "data/pak0.pak"}, error)) << error;
    ToolDisplay display;
    ActorScene scene;
    ASSERT_TRUE(scene.Start(error)) << error;
    CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
    // The front end's 16:9 picture on the 640 x 480 frame; the camera looks along +y.
    scene.SceneCamera().Perspective(60.0f, 16.0f / 9.0f, 1.0f, 5000.0f);
    g_camera = &scene.SceneCamera();
    CVisionHooks::ms_pfnSceneCamera = [] { return g_camera; };
    SorvoManager::CreateSingleton(new SorvoManager);
    SorvoManager& host = *SorvoManager::GetSingleton();
    {
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        // The engine in the scene's block: the tools' memory leaves no room for one of its own.
        host.Initialize(ACTOR_SCENE_MAIN_BLOCK, "data\\menus\\common\\");
        host.Initialize3D(ACTOR_SCENE_MAIN_BLOCK);
    }
    ASSERT_NE(host.poGetEngine(), nullptr);
    SorvoCorvane::Sorvo3DController& panels = host.Get3DController();
    ASSERT_GE(panels.iGetPanel(0), 0);
    ASSERT_GE(panels.iGetPanel(1), 0);
    ASSERT_NE(host.poGetPackageLoader()->LoadPackage("data\\menus\\common\\", "Common.mgb"), nullptr);
    sorvo::Page* page = SorvoManager::poFindPage("STARTPAGE");
    ASSERT_NE(page, nullptr);
    host.PushPage(page, false, 0);
    for (int frame = 0; frame < 24 && panels.bIsAnimating(); ++frame) {
        scene.Step(kFrame);
        panels.Update(kFrame);
    }
    ASSERT_FALSE(panels.bIsAnimating());
    EXPECT_FLOAT_EQ(panels.fGetParameterB(1), 1.0f);

    host.RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The alpha target made opaque all over, so that the whole panel shows.
    gDC->ResetContext();
    ASSERT_TRUE(host.m_poAlphaRTT->bStartBaking(static_cast<E3D_TransferRectSource>(0), false));
    float uv[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    RenderQUAD(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, uv, 0xFFFFFFFFu, 1.0f);
    host.m_poAlphaRTT->bEndBaking(true, static_cast<E3D_TransferRectSource>(0), false);
    scene.Render();
    panels.Render();
    const std::vector<uint8_t> frame = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    // The frame for a look, in the build folder.
    std::string written;
    EXPECT_TRUE(HostWritePng(std::string(FC_BINARY_DIR) + "/menu_panel.png", frame.data(), ACTOR_SCENE_WIDTH,
                             ACTOR_SCENE_HEIGHT, written))
        << written;

    const struct {
        int x, y;
        bool covered;
    } cases[] = {{82, 2, true},    {557, 2, true},    {82, 477, true},   {557, 477, true}, {320, 240, true},
                 {76, 240, false}, {564, 240, false}, {20, 20, false},   {620, 460, false}};
    for (const auto& c : cases) EXPECT_EQ(Covered(frame, c.x, c.y), c.covered) << c.x << ", " << c.y;
    // Column by column along the middle row: the panel from 80 to 560 (one pixel of tolerance).
    int first = -1, last = -1;
    for (int x = 0; x < ACTOR_SCENE_WIDTH; ++x)
        if (Covered(frame, x, 240)) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_NEAR(first, 80, 1);
    EXPECT_NEAR(last, 559, 1);

    host.Release3D();
    host.Release();
    SorvoManager::DestroySingleton();
    CAnimMgr::Finish();
    CVisionHooks::ms_pfnSceneCamera = nullptr;
    g_camera = nullptr;
}

}  // namespace

}  // namespace menupanels_disc_test
