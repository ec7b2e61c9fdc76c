// The demo disc's reward vines as the game draws them: a swirl grown as far as its shader
// parameter 2 says, from its root at the bottom of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "render/scene/renderable.h"
#include "render/scene/scenenode.h"
#include "tests/support/test_support.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/tool_display.h"

namespace {

// The swirl's green, lit.
bool IsVine(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; }

struct Rows {
    int count = 0, top = 1 << 20, bottom = -1;
};
Rows VineRows(const std::vector<uint8_t>& rgba) {
    Rows r;
    for (int y = 0; y < ACTOR_SCENE_HEIGHT; ++y)
        for (int x = 0; x < ACTOR_SCENE_WIDTH; ++x)
            if (IsVine(&rgba[(static_cast<size_t>(y) * ACTOR_SCENE_WIDTH + x) * 4])) {
                ++r.count;
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

TEST(VineDemo, ASwirlGrowsFromItsRootAsFarAsParameterTwoSays) {
    std::string error;
    ToolDisplay display;
    ASSERT_TRUE(ActorSceneMountDisc(DemoDiscPath(), {"data/pak0.pak", "data/gamedata/gamedata.pak"}, error)) << error;
    ActorScene scene;
    ASSERT_TRUE(scene.Start(error)) << error;
    const int h = scene.Load("data/gamedata/feedbacks/swirls/swirls_17.xac");
    ASSERT_GE(h, 0);
    // Mid-picture and four times as large as the game's vines.
    SceneNode* node = CActorMgr::poGetActorSceneNode(h);
    ASSERT_NE(node, nullptr);
    node->SetPosition(0.0f, 0.0f, 100.0f);
    node->SetScale(6.0f, 6.0f, 6.0f);

    auto draw = [&](float parameter) {
        CActorMgr::poGetActorModel(h)->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(parameter, 0, 0, 0));
        scene.Step(0.0f);
        scene.Render();
        return VineRows(ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT));
    };
    // Nothing at -0.2 (a level of 1 or below) or 0; the whole swirl at 0.8; half of it at 0.4,
    // the half at its root.
    EXPECT_EQ(draw(-0.2f).count, 0);
    EXPECT_EQ(draw(0.0f).count, 0);
    const Rows whole = draw(0.8f), half = draw(0.4f);
    ASSERT_GT(whole.count, 1000);
    EXPECT_GT(half.count, whole.count / 3);
    EXPECT_LT(half.count, whole.count * 2 / 3);
    EXPECT_NEAR(half.bottom, whole.bottom, 2);
    EXPECT_NEAR(half.top - whole.top, (whole.bottom - whole.top) / 2, 6);
}

}  // namespace
