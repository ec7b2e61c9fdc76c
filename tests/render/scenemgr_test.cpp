// The scene-graph manager: its nodes, the frame's group order, the manual group, destroying the
// graph; the planar shadow (matrix, bake, overlay only after a bake), the reflection and depth
// passes; the demo set through `fctool scene` and the scene board against its golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "render/display/gcndl.h"
#include "render/geometry/simple.h"
#include "render/material/matmgr.h"
#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/renderable.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shader.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "tests/render/render_support.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/demo_materials.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/tev_writer.h"

namespace {

// What the recorders saw, in drawing order.
struct Draw {
    std::string name;
    // The display context's modelview at the moment of the draw. Tests push points through it to
    // see which transform a pass had set.
    MTH_CMat4x4 modelView;
    // Sampled inside the draw because the shadow pass switches the flag off again before it
    // returns.
    bool shadowMaterial;
    size_t primitivesBefore;  // primitives the graphics library had received
};

// A renderable that records its draws; the object carrying it joins the given groups.
class Recorder : public MovableObject, public Renderable {
public:
    // The log and the vertex log are borrowed and must outlive the recorder. A null vertex log is
    // allowed and makes every draw record 0 primitives.
    Recorder(const char* name, std::vector<int> groups, std::vector<Draw>* log, rendertest::VertexLog* vertices)
        : m_groups(std::move(groups)), m_log(log), m_vertices(vertices) {
        SetName(name);
    }
    BV_AxisAligned oGetAABB() override { return BV_AxisAligned(); }
    void UpdateRenderGroup() override {
        // An object may join several groups and is then drawn by each pass that walks one of them.
        // With an empty list it joins none.
        for (int g : m_groups) RenderGroupManager::AddToGroup(this, g);
    }
    // Distance without the square root, which is enough for sorting: an object at (0, 100, 0) seen
    // from the origin gives 10000. It reads the parent node and the camera unchecked, so the
    // recorder must hang on a node and a camera must be set.
    float fGetSquaredDepth(GraphCamera* camera) override {
        const MTH_CPoint3 d = m_poParentNode->oGetWorldPosition() - camera->roGetPosition();
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
    void Render() override {
        // The primitive count taken here places the draw among the quads a pass issues itself: 1
        // means that one quad came before this object.
        Draw d{szGetName(), {}, GEOM_MatMgr::m_bUseShadowMaterial, m_vertices ? m_vertices->primitives.size() : 0};
        gDC->GetMatrix(E3D_MM_MODELVIEW, d.modelView);
        m_log->push_back(d);
    }

private:
    std::vector<int> m_groups;
    std::vector<Draw>* m_log;
    rendertest::VertexLog* m_vertices;
};

// Fixture for the tests that drive the manager directly. Lights, render groups, materials and
// shaders live in static managers, so they are reset around each test, or one test's objects would
// show up in the next.
class SceneMgrTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        // The base goes first, since the steps below use its display context and its disc.
        rendertest::TextureDiscTest::SetUp();
        LightMgr::Reset();
        RenderGroupManager::Reset();
        // Of the demo shaders only the shadow caster goes onto the disc, so asking for another
        // name, as one test does with "noshader", finds no file.
        for (const TevShaderText& shader : DemoShaders())
            if (shader.name == "shadowcaster")
                Write(std::string(TEV_SHADER_DIR) + "/shadowcaster.tev",
                      std::vector<uint8_t>(shader.text.begin(), shader.text.end()));
        // Starting from the identity, a recorded modelview holds just what the pass and the node
        // put there.
        m_poDC->LoadIdentity(E3D_MM_MODELVIEW);
    }
    void TearDown() override {
        // DestroyGraph empties the manager's list but does not delete the nodes, so the pointers
        // are copied out beforehand. A test that has already destroyed the graph leaves an empty
        // list here, and nothing is deleted twice.
        std::vector<SceneNode*> nodes;
        for (int i = 0; i < m_graph.iGetNbSceneNodes(); ++i) nodes.push_back(m_graph.poGetSceneNode(i));
        m_graph.DestroyGraph();
        for (SceneNode* node : nodes) delete node;
        // Recorders and lights go after the nodes, so no node outlives an object that was hung on
        // it.
        m_recorders.clear();
        m_lights.clear();
        GEOM_MatMgr::Reset();
        GEOM_MatShaderMgr::Reset();
        rendertest::TextureDiscTest::TearDown();
    }

    // A node under the root at p carrying a recorder of the groups.
    Recorder* Add(const char* name, std::vector<int> groups, const MTH_CPoint3& p = MTH_CPoint3(0, 0, 0)) {
        // Each recorder sits in its own allocation, so the pointers held by nodes and tests stay
        // valid when the vector grows.
        m_recorders.push_back(std::make_unique<Recorder>(name, std::move(groups), &m_draws, &m_vertices));
        Hang(m_recorders.back().get(), p);
        return m_recorders.back().get();
    }
    // Puts the object on a new node of the same name. The node is parented and placed before the
    // graph is updated, so a test can run a pass straight away with the position in force.
    void Hang(MovableObject* object, const MTH_CPoint3& p) {
        SceneNode* node = m_graph.CreateSceneNode(object->szGetName());
        m_graph.GetRootSceneNode()->AddChild(node);
        node->SetPosition(p);
        node->AttachObject(object);
        m_graph.I_UpdateSceneGraph();
    }
    Light* AddLight(const MTH_CPoint3& p) {
        // The fixture owns the light from here on. LightMgr::Reset and DestroyGraph make LightMgr
        // forget it without freeing it, and TearDown deletes it.
        m_lights.emplace_back(LightMgr::poCreateLight());
        Hang(m_lights.back().get(), p);
        return m_lights.back().get();
    }
    // The drawn names in order, so one comparison checks both which objects were drawn and their
    // sequence.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Draw& d : m_draws) names.push_back(d.name);
        return names;
    }
    // Builds a plane from its normal and distance. The tests here pass a distance of 0, so they do
    // not pin down the sign of that term.
    static MTH_CPlane Plane(float a, float b, float c, float d) {
        MTH_CPlane plane;
        plane.normal = MTH_CPoint3(a, b, c);
        plane.distance = d;
        return plane;
    }

    SceneGraphManager m_graph{"CSceneMgr"};
    // Grows over all passes of a test. To look at a second pass alone, clear it first, together
    // with the primitives in the vertex log.
    std::vector<Draw> m_draws;
    rendertest::VertexLog m_vertices;
    std::vector<std::unique_ptr<Recorder>> m_recorders;
    std::vector<std::unique_ptr<Light>> m_lights;
};

constexpr int kSolids = RenderGroupManager::RG_SOLIDS, kTransparent = RenderGroupManager::RG_TRANSPARENT,
              kCasters = RenderGroupManager::RG_SHADOWCASTERS, kReflections = RenderGroupManager::RG_REFLECTIONCASTERS,
              kBoth = RenderGroupManager::RG_SHADOWREFLECTIONCASTERS;

// ---- Nodes ------------------------------------------------------------------------------------------------

TEST_F(SceneMgrTest, TheRootIsNamedRootAndNotListed) {
    EXPECT_STREQ(m_graph.szGetName(), "CSceneMgr");
    ASSERT_NE(m_graph.GetRootSceneNode(), nullptr);
    EXPECT_STREQ(m_graph.GetRootSceneNode()->szGetName(), "Root");
    EXPECT_EQ(m_graph.GetRootSceneNode()->iGetNbChildNode(), 0);
    EXPECT_EQ(m_graph.iGetNbSceneNodes(), 0);
    // A new node is listed at once, yet it has no parent until someone adds it as a child, so
    // creating it is not enough to have it drawn.
    SceneNode* node = m_graph.CreateSceneNode("a");
    EXPECT_EQ(m_graph.iGetNbSceneNodes(), 1);
    EXPECT_EQ(node->poGetParent(), nullptr);
    EXPECT_EQ(node->poGetGraphManager(), &m_graph);
}

TEST_F(SceneMgrTest, DestroySceneNodeDetachesEveryNodeOfTheNameInAnyCase) {
    Add("a", {kSolids});
    Add("A", {kSolids});
    Add("b", {kSolids});
    m_graph.DestroySceneNode("A");
    // Destroying only cuts the node from its parent. It stays in the list at its old index, which
    // is how TearDown still finds it to delete it.
    EXPECT_EQ(m_graph.iGetNbSceneNodes(), 3);
    EXPECT_EQ(m_graph.poGetSceneNode(0)->poGetParent(), nullptr);
    EXPECT_EQ(m_graph.poGetSceneNode(1)->poGetParent(), nullptr);
    EXPECT_EQ(m_graph.poGetSceneNode(2)->poGetParent(), m_graph.GetRootSceneNode());
    m_graph.DestroySceneNode("a");  // found again, without a parent: nothing changes
    m_graph.DestroySceneNode("nobody");
    EXPECT_EQ(m_graph.iGetNbSceneNodes(), 3);
    EXPECT_EQ(m_graph.GetRootSceneNode()->iGetNbChildNode(), 1);
    // Nodes cut from the root are no longer reached by the frame, so "a" and "A" are not drawn
    // although they are still listed.
    m_graph.RenderScene();
    EXPECT_EQ(Names(), std::vector<std::string>{"b"});
}

// ---- The frame ------------------------------------------------------------------------------------------

TEST_F(SceneMgrTest, WithoutAShadowTextureOnlyTheThreeGroupsDrawInTheirOrder) {
    Add("solid1", {kSolids});
    Add("solid2", {kSolids});
    Add("transparent", {kTransparent});
    Add("caster", {kCasters});
    Add("reflection", {kReflections});
    Add("both", {kBoth});
    // Any non-null value will do, as it is never followed. It makes the null found at the end
    // proof that the frame cleared the pointer.
    GEOM_MatShaderMgr::m_poRenderableShaderParams = m_recorders[0]->poGetShaderParameters() + 1;
    m_graph.RenderScene();
    // Within the solids the one added last is drawn first. "caster" and "reflection" are missing
    // because their groups belong to the separate shadow and reflection passes.
    EXPECT_EQ(Names(), (std::vector<std::string>{"solid2", "solid1", "both", "transparent"}));
    EXPECT_TRUE(m_vertices.primitives.empty());
    EXPECT_TRUE(GEOM_MatMgr::m_bNewFrame);
    EXPECT_EQ(GEOM_MatShaderMgr::m_poRenderableShaderParams, nullptr);
}

TEST_F(SceneMgrTest, TheAxisFlagResetsTheContextAndDrawsNothingElse) {
    // The blend mode serves as the witness: a plain frame leaves ADD alone, while a frame with the
    // flag puts it back to NONE.
    m_poDC->BlendMode(E3D_BM_ADD);
    m_graph.RenderScene();
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_ADD);
    m_graph.EnableRenderNodeAxis(true);
    m_graph.RenderScene();
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_NONE);
    EXPECT_TRUE(m_vertices.primitives.empty());
}

TEST_F(SceneMgrTest, AManualGroupIsSortedNearestFirstAndDrawnBackward) {
    const int custom = RenderGroupManager::CreateRenderGroup();
    // The squared depths are 100, 10000 and 2500. Sorted they give near, middle, far, and walking
    // backward gives far, middle, near. The adding order is chosen so that neither it nor its
    // reverse (middle, far, near) would pass without the sort.
    Add("near", {custom}, MTH_CPoint3(0, 10, 0));
    Add("far", {custom}, MTH_CPoint3(0, 100, 0));
    Add("middle", {custom}, MTH_CPoint3(0, 50, 0));
    Add("solid", {kSolids});
    GraphCamera camera;  // at the origin
    // The sort asks each recorder for its depth from this camera, so it has to be set before the
    // group is drawn.
    m_graph.SetCurrentGraphCamera(&camera);
    m_graph.RenderManualGroup(custom);
    EXPECT_EQ(Names(), (std::vector<std::string>{"far", "middle", "near"}));
}

TEST_F(SceneMgrTest, DestroyGraphForgetsLightsGroupsAndDisplayLists) {
    AddLight(MTH_CPoint3(0, 0, 100));
    RenderGroupManager::CreateRenderGroup();
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr, 0, nullptr));
    // Compiling registers one display list in the global table, which gives DestroyGraph something
    // to release.
    g.Compile();
    ASSERT_EQ(GCNDL::m_uiNbGCNDLs, 1u);
    std::vector<SceneNode*> nodes;
    for (int i = 0; i < m_graph.iGetNbSceneNodes(); ++i) nodes.push_back(m_graph.poGetSceneNode(i));
    m_graph.DestroyGraph();
    for (SceneNode* node : nodes) delete node;
    EXPECT_EQ(LightMgr::iGetNbLights(), 0);
    EXPECT_EQ(GCNDL::m_uiNbGCNDLs, 0u);
    EXPECT_EQ(g_oGCNDL[0].m_pucData, nullptr);
    EXPECT_EQ(m_graph.GetRootSceneNode(), nullptr);
    EXPECT_EQ(m_graph.iGetNbSceneNodes(), 0);
    // Checked before the group count, because asking for the count sets the built-in groups up
    // again.
    EXPECT_FALSE(RenderGroupManager::m_bInitialized);
    EXPECT_EQ(RenderGroupManager::iGetNbGroups(), 5);  // made anew, without the custom group
    m_graph.RenderScene();  // nothing to draw
    EXPECT_TRUE(m_draws.empty());
}

// ---- Shadows ----------------------------------------------------------------------------------------------

TEST(ShadowMatrix, PlaneYZeroAndALightAt10_10_0) {
    MTH_CPlane plane;
    plane.normal = MTH_CPoint3(0, 1, 0);
    // The light's fourth component is 0 in these calls, so its position acts as a direction.
    plane.distance = 0;
    MTH_CMat4x4 s;
    ASSERT_TRUE(bPlanarShadowMatrix(plane, MTH_CPoint4(10, 10, 0, 0), s));
    // With normal n and light l, n·l is 10. Row 0 is (10, -10, 0, 0) before scaling and (1, -1, 0,
    // 0) after division by 10; row 1 becomes zero, which flattens y.
    const float rows[3][4] = {{1, -1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(s.El(i, j), rows[i][j]) << i << "," << j;
    // The corner element keeps the undivided 10. MultVec3 does not divide by it: (0, 5, 0) goes to
    // 0 - 5 = -5 in x, where a division would give -0.5.
    EXPECT_EQ(s.El(3, 3), 10.0f);
    MTH_CPoint3 q;
    s.MultVec3(MTH_CPoint3(0, 5, 0), q);
    EXPECT_EQ(q.x, -5.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    // The ground plane z = 0 and the scene's light: points go down along the light's direction.
    plane.normal = MTH_CPoint3(0, 0, 1);
    ASSERT_TRUE(bPlanarShadowMatrix(plane, MTH_CPoint4(5150, -5210, 5250, 0), s));
    // Here n·l is 5250, equal to the point's height, so the point moves by exactly one light
    // vector: x = -5150, y = 5210, z = 0. The tolerance covers the rounding of 5150 / 5250.
    s.MultVec3(MTH_CPoint3(0, 0, 5250), q);
    EXPECT_NEAR(q.x, -5150.0f, 0.01f);
    EXPECT_NEAR(q.y, 5210.0f, 0.01f);
    EXPECT_EQ(q.z, 0.0f);
    // A light in the plane gives no matrix.
    EXPECT_FALSE(bPlanarShadowMatrix(plane, MTH_CPoint4(10, 10, 0, 0), s));
}

TEST_F(SceneMgrTest, InitShadowTextureLoadsShadowcasterAndMakesTheTarget) {
    // A null shader name selects "shadowcaster". The target is ready after this call, but it
    // counts as baked only once a shadow pass has drawn into it.
    m_graph.InitShadowTexture(320, 480, nullptr);
    ASSERT_TRUE(m_graph.bIsShadowTextureReady());
    EXPECT_FALSE(m_graph.bIsShadowTextureBaked());
    ASSERT_NE(GEOM_MatMgr::m_poShadowShader, nullptr);
    EXPECT_STREQ(GEOM_MatMgr::m_poShadowShader->szGetName(), "shadowcaster");
    CTex* texture = m_graph.roShadowUnit().m_poTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->usWidth(), 320);
    EXPECT_EQ(texture->usHeight(), 480);
    EXPECT_EQ(texture->uiFormat(), 9u);
    EXPECT_EQ(m_graph.roShadowUnit().m_iWrapU, 0);
    EXPECT_EQ(m_graph.roShadowUnit().m_iWrapV, 0);
    bool registered = false;
    for (int i = 0; i < CTexMgr::m_aLoadedTextures.iGetNbElem(); ++i) {
        const CTexMgr::ECTexTag& tag = *CTexMgr::m_aLoadedTextures.poGetAt(i);
        // Pointer and name must match on the same entry, so another texture under that name would
        // not satisfy the check.
        registered |= tag.m_poTex == texture && std::string(tag.m_szName) == "(SceneManager-shadowTexture)";
    }
    EXPECT_TRUE(registered);
}

TEST_F(SceneMgrTest, WithoutTheShadowShadersFileShadowsAreDisabled) {
    m_graph.InitShadowTexture(320, 480, "noshader");
    EXPECT_NE(trace.find("SceneGraphManager: Could not load shadow casting shader. Shadows will be disabled."),
              std::string::npos)
        << trace;
    EXPECT_FALSE(m_graph.bIsShadowTextureReady());
    EXPECT_EQ(GEOM_MatMgr::m_poShadowShader, nullptr);
    EXPECT_EQ(m_graph.roShadowUnit().m_poTexture, nullptr);
    // A light and a caster are both in place, so the missing shadow texture is the only thing that
    // can keep the pass from drawing.
    AddLight(MTH_CPoint3(0, 0, 100));
    Add("caster", {kCasters});
    m_graph.RenderShadowPlane(Plane(0, 0, 1, 0));
    m_graph.DrawShadowTexture(nullptr, nullptr);
    EXPECT_TRUE(m_draws.empty());
    EXPECT_TRUE(m_vertices.primitives.empty());
}

TEST_F(SceneMgrTest, TheShadowPassFlattensTheCastersInTheShadowColour) {
    m_graph.InitShadowTexture(320, 480, nullptr);
    // Same light, plane and point as in the matrix test, so the recorded modelview must send (0,
    // 5, 0) to (-5, 0, 0).
    AddLight(MTH_CPoint3(10, 10, 0));
    Add("caster", {kCasters});
    Add("solid", {kSolids});
    m_graph.RenderShadowPlane(Plane(0, 1, 0, 0));
    ASSERT_EQ(Names(), std::vector<std::string>{"caster"});
    const Draw& d = m_draws[0];
    EXPECT_TRUE(d.shadowMaterial);
    EXPECT_EQ(d.primitivesBefore, 1u);  // the white quad clearing the target
    MTH_CPoint3 q;
    MTH_CMat4x4 m = d.modelView;
    m.MultVec3(MTH_CPoint3(0, 5, 0), q);
    EXPECT_NEAR(q.x, -5.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_EQ(GEOM_MatMgr::m_oShadowColor.g, 0.86f);
    EXPECT_FALSE(GEOM_MatMgr::m_bUseShadowMaterial);
    EXPECT_TRUE(m_graph.bIsShadowTextureBaked());
    // The pass has to give back the identity loaded in SetUp. A leftover shadow matrix would
    // flatten whatever is drawn next.
    MTH_CMat4x4 after;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, after);
    EXPECT_EQ(after.m[0], 1.0f);
    EXPECT_EQ(after.m[4], 0.0f);
}

TEST_F(SceneMgrTest, NoLightALightOnNoNodeOrALightInThePlaneBakesNothing) {
    m_graph.InitShadowTexture(320, 480, nullptr);
    Add("caster", {kCasters});
    m_graph.RenderShadowPlane(Plane(0, 0, 1, 0));  // no light
    m_lights.emplace_back(LightMgr::poCreateLight());  // on no node
    m_graph.RenderShadowPlane(Plane(0, 0, 1, 0));
    // Drops the unattached light from LightMgr, so that the pass meets the next one instead of
    // stopping at the first again.
    LightMgr::Reset();
    AddLight(MTH_CPoint3(10, 10, 0));  // in the plane z = 0
    m_graph.RenderShadowPlane(Plane(0, 0, 1, 0));
    EXPECT_TRUE(m_draws.empty());
    EXPECT_FALSE(m_graph.bIsShadowTextureBaked());
}

TEST_F(SceneMgrTest, TheShadowOverlayIsLaidAfterTheSolidsOnceAShadowWasBaked) {
    m_graph.InitShadowTexture(320, 480, nullptr);
    AddLight(MTH_CPoint3(0, 0, 100));
    Add("solid", {kSolids});
    // In two groups: as a caster it is drawn into the shadow target, and in the other group it is
    // drawn in the frame after the overlay.
    Add("both", {kBoth, kCasters});
    m_graph.RenderScene();  // not baked yet: no overlay
    EXPECT_TRUE(m_vertices.primitives.empty());
    m_graph.RenderShadowPlane(Plane(0, 0, 1, 0));
    // The shadow pass has logged its own draw of "both" and the quad that clears the target. Both
    // logs start afresh so the counts below belong to the frame alone.
    m_draws.clear();
    m_vertices.primitives.clear();
    m_graph.RenderScene();
    ASSERT_EQ(Names(), (std::vector<std::string>{"solid", "both"}));
    EXPECT_EQ(m_draws[0].primitivesBefore, 0u);
    EXPECT_EQ(m_draws[1].primitivesBefore, 1u);  // the full-screen quad between them
    ASSERT_EQ(m_vertices.primitives.size(), 1u);
    EXPECT_EQ(m_vertices.primitives[0].vertices.size(), 4u);
    // Multiplying leaves the picture unchanged where the target is still white and darkens it
    // where a caster drew, the green by the factor 0.86.
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_MULT);
}

// ---- Reflection and depth ---------------------------------------------------------------------------------

TEST_F(SceneMgrTest, ReflectionCallsDoNothingWithoutTheirTexture) {
    Add("mirrored", {kReflections});
    m_graph.RenderReflectionPlane(MTH_CPoint3(1, -1, 1));
    m_graph.DrawReflectionTexture(0.5f, nullptr, nullptr);
    EXPECT_TRUE(m_draws.empty());
    EXPECT_TRUE(m_vertices.primitives.empty());
    EXPECT_FALSE(GEOM_MatMgr::m_bCullFlipping);
}

TEST_F(SceneMgrTest, TheReflectionPassMirrorsItsCastersAndItsOverlayAddsAtTheBlend) {
    m_graph.InitReflectionTexture(64, 64);
    ASSERT_TRUE(m_graph.bIsReflectionTextureReady());
    Add("mirrored", {kReflections});
    m_graph.RenderReflectionPlane(MTH_CPoint3(1, -1, 1));
    ASSERT_EQ(Names(), std::vector<std::string>{"mirrored"});
    // The scale (1, -1, 1) negates y. Mirroring also reverses the winding of triangles, so a cull
    // flip left on after the pass would make later passes cull the wrong side.
    EXPECT_EQ(m_draws[0].modelView.El(1, 1), -1.0f);
    EXPECT_FALSE(GEOM_MatMgr::m_bCullFlipping);
    // Removes what the pass itself drew, so that primitive 0 below is the overlay.
    m_vertices.primitives.clear();
    m_graph.DrawReflectionTexture(0.5f, nullptr, nullptr);
    ASSERT_EQ(m_vertices.primitives.size(), 1u);
    // The blend goes into all four channels: 0.5 * 255 = 127.5, cut down to 127.
    for (const GXHostVertex& v : m_vertices.primitives[0].vertices)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(v.clr0[c], 127);
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_ADD);
}

TEST_F(SceneMgrTest, TheDepthPassLeavesTheLightsViewAndProjectionInLightMgr) {
    m_graph.InitShadowTexture(320, 480, nullptr);
    Light* light = AddLight(MTH_CPoint3(100, -200, 300));
    // What a camera of the pass's values puts into the display context.
    GEOM_Frame frame;
    Camera camera;
    camera.SetViewFrame(&frame);
    // These values must stay equal to those the depth pass uses. The aspect ratio is 640 / 480,
    // not that of the 320 by 480 target made above.
    camera.Perspective(60.0f, 640.0f / 480.0f, 25.0f, 2.5e5f);
    // The eye is the light's position and the target is the point handed to RenderDepthTexture
    // below.
    camera.LookAt(MTH_CPoint3(100, -200, 300), MTH_CPoint3(0, 0, 0), MTH_CPoint3(0, 0, 1), 60.0f);
    MTH_CMat4x4 view, projection, before;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, before);
    // Both matrices are saved around PrepareDC, so the reference camera leaves nothing behind that
    // the pass under test could pick up.
    m_poDC->PushMatrix(E3D_MM_MODELVIEW);
    m_poDC->PushMatrix(E3D_MM_PROJECTION);
    camera.PrepareDC(m_poDC);
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, view);
    m_poDC->GetMatrix(E3D_MM_PROJECTION, projection);
    m_poDC->PopMatrix(E3D_MM_PROJECTION);
    m_poDC->PopMatrix(E3D_MM_MODELVIEW);

    m_graph.RenderDepthTexture(light, MTH_CPoint3(0, 0, 0));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(LightMgr::m_oLightViewMatrix.m[i], view.m[i]) << i;
        EXPECT_FLOAT_EQ(LightMgr::m_oLightProjectionMatrix.m[i], projection.m[i]) << i;
    }
    MTH_CMat4x4 after;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, after);
    // Compared exactly, since the modelview should be restored and not computed again. The depth
    // bias checked below is different: it stays at 2 after the pass.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], before.m[i]);
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEXTURE));
    EXPECT_EQ(m_poDC->fDepthBiasLevel(), 2.0f);
}

// ---- The demo set through fctool, the board ---------------------------------------------------------------

class SceneTool : public ::testing::Test {
protected:
    // The demo disc is written once and shared by the suite, so a test must not change it. One
    // that needs files removed writes a disc of its own.
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        std::string error;
        ASSERT_TRUE(WriteDemoSetDisc(s_disc->Path(), error)) << error;
    }
    static void TearDownTestSuite() {
        delete s_disc;
        s_disc = nullptr;
    }
    static CommandResult Scene(const std::string& args) { return RunCommand(std::string(FC_FCTOOL) + " scene " + args); }
    // Renders with the options and gives the picture's bytes.
    static std::string Render(const std::string& options, const std::string& disc = "") {
        // The counter gives each picture its own file, so a render that writes nothing cannot pass
        // off an earlier picture as its result.
        const std::string out = s_out / ("scene" + std::to_string(s_count++) + ".png");
        const CommandResult r = Scene("render " + out + " --disc " + (disc.empty() ? s_disc->Path() : disc) + " " + options);
        // A non-fatal check, because the fatal ones cannot be used in a function that returns a
        // value.
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFileText(out);
    }
    static inline TempDir* s_disc = nullptr;
    static inline TempDir s_out;
    static inline int s_count = 0;
};

TEST_F(SceneTool, ListShowsEachEntitysLevelsPartsMaterialAndGroups) {
    const CommandResult r = Scene("list --disc " + s_disc->Path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Each fragment ends with its line break, so a group list has to stop there: "groups 0"
    // followed by more numbers would not match. The fragments with an entity line also require its
    // first part to follow directly.
    for (const char* line : {
             "entity floor lods 1\n  lod 0 part 0 list vertices 315 indices 1680 strips 0 material floor groups 0\n",
             "entity figure lods 2\n  lod 0 part 0 strip vertices 2480 indices 4650 strips 75 material figure groups 2,3,4\n",
             "  lod 0 part 2 strip vertices 3720 indices 0 strips 60 material figure groups 2,3,4\n",
             "  lod 1 part 0 list vertices 1496 indices 7140 strips 0 material figure groups -\n",
             "entity glass_panel lods 1\n  lod 0 part 0 list vertices 24 indices 36 strips 0 material glass_panel groups 1,3\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST_F(SceneTool, RenderIsTheSameCompiledOrNotAndOnAnyNumberOfThreads) {
    const std::string compiled = Render("--threads 1");
    // Needed for the next comparison to mean anything, as two empty results would be equal as
    // well.
    EXPECT_FALSE(compiled.empty());
    EXPECT_EQ(Render("--compiled 0 --threads 3"), compiled);
    // Shows that the shadow really is in the picture. Without this, a build that never draws
    // shadows would pass the check above.
    EXPECT_NE(Render("--shadow 0"), compiled);
}

TEST_F(SceneTool, ADiscWithoutTheShadowShaderDrawsWithoutShadows) {
    TempDir disc;
    std::string error;
    ASSERT_TRUE(WriteDemoSetDisc(disc.Path(), error)) << error;
    std::filesystem::remove(disc / (std::string(TEV_SHADER_DIR) + "/shadowcaster.tev"));
    // The reference comes from the complete shared disc with shadows turned off, so losing the
    // shader may change nothing but the shadow.
    EXPECT_EQ(Render("", disc.Path()), Render("--shadow 0"));

    std::filesystem::remove_all(disc / DEMO_SCENE_FOLDER);
    const CommandResult r = Scene("render " + (disc / "x.png") + " --disc " + disc.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("material data/scenes/scene0/floor.mat cannot be loaded"), std::string::npos) << r.err;
    // Status 1 is a failure while working and 2 a wrong command line. The materials are gone from
    // this disc by now, yet the result is 2, so the options are checked before anything is loaded.
    EXPECT_EQ(Scene("render x.png --disc " + disc.Path() + " --frames 0").status, 2);
    EXPECT_EQ(Scene("render").status, 2);
}

TEST_F(SceneTool, ShadowMatrixPrintsTheRowsAndThePointPut) {
    const CommandResult r = Scene("shadow-matrix 0,1,0,0 10,10,0 0,5,0");
    ASSERT_EQ(r.status, 0) << r.err;
    // Row 3 shows the undivided product 10, while the point is printed without dividing by it.
    EXPECT_EQ(r.out, "row 0 1 -1 0 0\nrow 1 0 0 0 0\nrow 2 0 0 1 0\nrow 3 0 0 0 10\npoint -5 0 0\n");
    // The light (10, 0, 0) lies in the plane y = 0, so there is no matrix and the status is 1. The
    // point may be left out. The call after it gives the plane three numbers instead of four,
    // which is a usage error.
    EXPECT_EQ(Scene("shadow-matrix 0,1,0,0 10,0,0").status, 1);
    EXPECT_EQ(Scene("shadow-matrix 0,1,0 10,10,0").status, 2);
}

TEST(SceneBoard, MatchesGoldenPicture) {
    // The reference picture is kept in the source tree, so an intended change to how the board
    // looks needs that file renewed too.
    EXPECT_TRUE(BoardMatchesGolden("scene", std::string(FC_SOURCE_DIR) + "/tests/render/golden/scene.png"));
}

}  // namespace
