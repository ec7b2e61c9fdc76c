// Geometry entities: levels of detail made from groups, the render groups each technique asks
// for, the instance's draw (object matrix, shader parameters, the nearest lights, every pass or
// only the first under the shadow material) and the per-instance materials.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shader.h"
#include "render/shader/shadermgr.h"
#include "tests/render/render_support.h"

namespace {

// The type is set here so that a plain light counts as a world light; nothing else differs from
// Light.
class WorldLight : public Light {
public:
    WorldLight() { m_eType = LIGHTTYPE_WORLD; }
};

class GeomEntityTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        // Lights and render groups live in global managers, so what an earlier test registered has
        // to go first.
        LightMgr::Reset();
        RenderGroupManager::Reset();
        m_node = m_graph.CreateSceneNode("node");
        m_graph.GetRootSceneNode()->AddChild(m_node);
        // Three different coordinates, so that a mixed-up axis shows in the matrix and depth
        // checks.
        m_node->SetPosition(5.0f, 6.0f, 7.0f);
        // Setting a position is not enough: the update carries it into the node's world transform,
        // which the drawing uses.
        m_graph.I_UpdateSceneGraph();
    }
    void TearDown() override {
        // The shadow material is a global switch and may still be on if a test stopped early; its
        // shader can be a local of the test, gone by now.
        GEOM_MatMgr::EnableShadowMaterial(false);
        GEOM_MatMgr::SetShadowShader(nullptr);
        // Rendering leaves this pointing into an instance's own parameters, so it must not outlast
        // the instance.
        GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
        // The nodes are listed before DestroyGraph and deleted after it, because the graph does
        // not free them and its list is needed to find them.
        std::vector<SceneNode*> nodes;
        for (int i = 0; i < m_graph.iGetNbSceneNodes(); ++i) nodes.push_back(m_graph.poGetSceneNode(i));
        m_graph.DestroyGraph();
        for (SceneNode* node : nodes) delete node;
        for (WorldLight* light : m_lights) delete light;
        rendertest::TextureDiscTest::TearDown();
    }

    // A material of one technique with the given passes (opaque unless said) and flags.
    static GEOM_Mat* Material(int passes, bool solid = true, bool shadows = false, bool reflections = false,
                              bool lit = false) {
        GEOM_Mat* material = new GEOM_Mat;
        GEOM_MatTechnique* technique = new GEOM_MatTechnique;
        for (int p = 0; p < passes; ++p) {
            GEOM_MatPass* pass = new GEOM_MatPass;
            pass->m_bOpaque = solid;
            pass->m_bLighting = lit;
            pass->m_bDepthTest = false;
            technique->AddPass(pass);
        }
        // Casting is a property of the technique, while opacity and lighting belong to the pass.
        technique->m_bCastsShadows = shadows;
        technique->m_bCastsReflections = reflections;
        material->AddTechnique(technique);
        return material;
    }

    // A group of `parts` one-triangle parts with the material, box (-1, -2, -3) to (1, 2, 3).
    GEOM_CompositeGeometry* Group(int parts, GEOM_Mat* material) {
        // Held by unique_ptr, so a group keeps its address when the vector grows; the entities
        // refer to the parts inside it.
        m_groups.push_back(std::make_unique<GEOM_CompositeGeometry>());
        GEOM_CompositeGeometry* group = m_groups.back().get();
        EXPECT_TRUE(group->Init("group", parts, 0, 0, 0, 0, 0));
        for (int i = 0; i < parts; ++i) {
            GEOM_Simple* part = group->poGetPart(i);
            EXPECT_TRUE(part->Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr));
            // The material has to be on the part before the group becomes a level of detail,
            // because the instance made from the part takes it over then.
            part->m_poMaterial = material;
        }
        // Minimum and maximum alternate by axis: x from -1 to 1, then y from -2 to 2, then z from
        // -3 to 3.
        const float box[6] = {-1, 1, -2, 2, -3, 3};
        std::copy(box, box + 6, group->m_afBox);
        return group;
    }

    GeomEntity* Entity(GEOM_Mat* material, int parts = 1) {
        GeomEntity* entity = GeomEntityManager::poCreateEmptyGeomEntity("entity");
        GeomEntityManager::AddGeomGroupAsLOD(entity, Group(parts, material));
        // The entity draws under the matrix of the node it is attached to, which stands at (5, 6,
        // 7).
        m_node->AttachObject(entity);
        return entity;
    }

    // Lists the groups that hold r in rising order of their number, which the expected lists rely
    // on. A renderable added twice to a group is listed twice, so double entries are caught.
    static std::vector<int> GroupsOf(const Renderable* r) {
        std::vector<int> groups;
        for (int g = 0; g < RenderGroupManager::iGetNbGroups(); ++g) {
            const RenderGroup* group = RenderGroupManager::poGetGroup(g);
            for (int i = 0; i < group->iGetNbRenderables(); ++i)
                if (group->poGetRenderable(i) == r) groups.push_back(g);
        }
        return groups;
    }

    SceneGraphManager m_graph{"test"};
    SceneNode* m_node = nullptr;
    std::vector<WorldLight*> m_lights;
    std::vector<std::unique_ptr<GEOM_CompositeGeometry>> m_groups;
};

// ---- Levels of detail -------------------------------------------------------------------------------------

TEST_F(GeomEntityTest, TheFirstGroupGivesTheBoxAndBecomesCurrent) {
    GEOM_Mat* material = Material(1);
    GeomEntity* entity = GeomEntityManager::poCreateEmptyGeomEntity("figure");
    EXPECT_STREQ(entity->szGetName(), "figure");
    // Without a level of detail there is no geometry, and the box is null rather than a point at
    // the origin.
    EXPECT_TRUE(entity->oGetAABB().bIsNull());
    GEOM_CompositeGeometry* lod0 = Group(2, material);
    GeomEntityManager::AddGeomGroupAsLOD(entity, lod0);
    EXPECT_EQ(entity->uiGetNbLODs(), 1u);
    ASSERT_EQ(entity->iGetNbCurrentInstances(), 2);
    EXPECT_EQ(entity->poGetGeomSimple(1), lod0->poGetPart(1));
    // The instance starts with the material of its part and keeps its own pointer, so it can be
    // changed without touching the shared geometry.
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->m_poMaterial, material);
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->m_poOwner, entity);
    // An index past the last instance gives null, not a read beyond the list.
    EXPECT_EQ(entity->poGetGeomSimpleInstance(2), nullptr);
    const BV_AxisAligned box = entity->oGetAABB();
    EXPECT_TRUE(box.bIsFinite());
    EXPECT_EQ(box.m_oMin.y, -2.0f);
    EXPECT_EQ(box.m_oMax.z, 3.0f);
    EXPECT_EQ(entity->poGetAABB(), &entity->m_oLocalAABB);

    GEOM_CompositeGeometry* lod1 = Group(3, material);
    // Entry 1 is the largest x. The 50 would widen the entity's box if later levels counted, but
    // the maximum stays 1.
    lod1->m_afBox[1] = 50.0f;
    GeomEntityManager::AddGeomGroupAsLOD(entity, lod1);
    EXPECT_EQ(entity->uiGetNbLODs(), 2u);
    EXPECT_EQ(entity->iGetNbCurrentInstances(), 2);  // still LOD 0
    EXPECT_EQ(entity->oGetAABB().m_oMax.x, 1.0f);
    entity->SetCurrentLOD(2);  // the LOD count: nothing changes
    EXPECT_EQ(entity->poGetGeomSimple(0), lod0->poGetPart(0));
    entity->SetCurrentLOD(1);
    // Level 1 has three parts against two in level 0, so the count alone shows that the switch
    // took place.
    ASSERT_EQ(entity->iGetNbCurrentInstances(), 3);
    EXPECT_EQ(entity->poGetGeomSimple(2), lod1->poGetPart(2));
}

TEST_F(GeomEntityTest, CascadedMaterialsChangeTheCurrentLevelOnly) {
    GEOM_Mat* first = Material(1);
    GEOM_Mat* second = Material(1);
    GeomEntity* entity = Entity(first);
    GeomEntityManager::AddGeomGroupAsLOD(entity, Group(1, first));
    entity->SetCurrentLOD(1);
    entity->SetCascadedMaterial(second);
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->m_poMaterial, second);
    // Level 0 is looked up directly, without making it current, to show that the change stopped at
    // level 1.
    EXPECT_EQ(entity->poGetLODInstance(0, 0)->m_poMaterial, first);
    entity->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(1, 2, 3, 4));
    EXPECT_EQ(entity->poGetLODInstance(1, 0)->oGetShaderParameter(SHADER_PARAM_CUSTOM1).z, 3.0f);
    // The parameters are still null for an instance that never had one set, so callers have to
    // check the pointer.
    EXPECT_EQ(entity->poGetLODInstance(0, 0)->poGetShaderParameters(), nullptr);
    entity->SetCurrentLOD(0);  // an instance keeps what was set while its level was not current
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->m_poMaterial, first);
    entity->SetCurrentLOD(1);
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->m_poMaterial, second);
}

// ---- Render groups ----------------------------------------------------------------------------------------

TEST_F(GeomEntityTest, EachTechniqueJoinsTheGroupsItsFlagsAskFor) {
    const int S = RenderGroupManager::RG_SOLIDS, T = RenderGroupManager::RG_TRANSPARENT,
              C = RenderGroupManager::RG_SHADOWCASTERS, R = RenderGroupManager::RG_REFLECTIONCASTERS,
              B = RenderGroupManager::RG_SHADOWREFLECTIONCASTERS;
    // A solid technique that casts anything leaves the solids for the caster groups and the
    // combined one, B. A transparent one stays in its own group and joins C or R as well, but not
    // B.
    struct Case {
        bool solid, shadows, reflections;
        std::vector<int> groups;
    } cases[] = {
        {true, false, false, {S}},     {true, true, false, {C, B}},     {true, false, true, {R, B}},
        {true, true, true, {C, R, B}}, {false, false, false, {T}},      {false, false, true, {T, R}},
        {false, true, false, {T, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "solid " << c.solid << " shadows " << c.shadows << " reflections "
                                        << c.reflections);
        GeomEntity* entity = GeomEntityManager::poCreateEmptyGeomEntity("e");
        // Two passes, yet the instance is expected once in each group, so grouping goes by
        // technique and not by pass.
        GeomEntityManager::AddGeomGroupAsLOD(entity, Group(1, Material(2, c.solid, c.shadows, c.reflections)));
        // Cleared just before the update, so the lists hold only what this one call added.
        RenderGroupManager::ClearGroups();
        entity->UpdateRenderGroup();
        GeomSimpleInstance* instance = entity->poGetGeomSimpleInstance(0);
        EXPECT_EQ(GroupsOf(instance), c.groups);
        EXPECT_EQ(instance->bGetTransparency(), !c.solid);

        // A custom group instead of the solids and transparent ones.
        const int custom = RenderGroupManager::CreateRenderGroup();
        entity->SetCustomRenderGroup(custom);
        RenderGroupManager::ClearGroups();
        entity->UpdateRenderGroup();
        std::vector<int> expected;
        if (c.shadows) expected.push_back(C);
        if (c.reflections) expected.push_back(R);
        expected.push_back(custom);
        EXPECT_EQ(GroupsOf(instance), expected);
    }
}

TEST_F(GeomEntityTest, AnInstanceWithoutMaterialIsNeitherGroupedNorDrawn) {
    GeomEntity* entity = Entity(nullptr, 2);
    // The material goes on the instance, not on the part, which shows that grouping and drawing
    // read the instance's own.
    entity->poGetGeomSimpleInstance(1)->m_poMaterial = Material(1, true, true, true);
    RenderGroupManager::ClearGroups();
    entity->UpdateRenderGroup();
    EXPECT_TRUE(GroupsOf(entity->poGetGeomSimpleInstance(0)).empty());
    EXPECT_FALSE(GroupsOf(entity->poGetGeomSimpleInstance(1)).empty());
    rendertest::VertexLog log;
    entity->ForceRender();
    EXPECT_EQ(log.primitives.size(), 1u);  // the instance with a material only

    // Switched off, the entity must not join any group, even though the second instance still has
    // a material.
    entity->SetRenderEnabled(false);
    RenderGroupManager::ClearGroups();
    entity->UpdateRenderGroup();
    EXPECT_TRUE(GroupsOf(entity->poGetGeomSimpleInstance(1)).empty());
}

// ---- Drawing ----------------------------------------------------------------------------------------------

TEST_F(GeomEntityTest, RenderDrawsEveryPassUnderTheNodesMatrixAndPublishesTheParameters) {
    GeomEntity* entity = Entity(Material(3));
    GeomSimpleInstance* instance = entity->poGetGeomSimpleInstance(0);
    instance->SetShaderParameter(SHADER_PARAM_CUSTOM2, MTH_CPoint4(0.5f, 0, 0, 1));
    MTH_CMat4x4 before, during;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, before);
    rendertest::VertexLog log;
    instance->Render();
    // One primitive for each of the three passes, as the part is a single piece of geometry.
    EXPECT_EQ(log.primitives.size(), 3u);
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, during);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(during.m[i], before.m[i]);  // popped again
    // The object matrix published to the shaders holds the node's translation: x in element 12, z
    // in element 14.
    EXPECT_EQ(GEOM_MatShaderMgr::m_oObjectMatrix.m[12], 5.0f);
    EXPECT_EQ(GEOM_MatShaderMgr::m_oObjectMatrix.m[14], 7.0f);
    // The shaders get the instance's own array and not a copy, so the instance has to outlive
    // their use of it.
    ASSERT_EQ(GEOM_MatShaderMgr::m_poRenderableShaderParams, instance->poGetShaderParameters());
    EXPECT_EQ(GEOM_MatShaderMgr::m_poRenderableShaderParams[SHADER_PARAM_CUSTOM2].x, 0.5f);
    GEOM_MatTechnique* technique = instance->m_poMaterial->poGetSuitableTechnique(0, false);
    EXPECT_EQ(technique->poGetNextPass(), technique->poGetPass(0));  // the cursor is back at the start
    // Asking for the next pass moved the cursor on, so it is set back by hand; otherwise a later
    // render would start at the second pass.
    technique->m_uiNextPass = 0;
}

TEST_F(GeomEntityTest, TheShadowMaterialDrawsAThreePassTechniqueOnce) {
    GeomEntity* entity = Entity(Material(3));
    GeomSimpleInstance* instance = entity->poGetGeomSimpleInstance(0);
    GEOM_MatShaderConsole shader;
    GEOM_MatMgr::SetShadowShader(&shader);
    GEOM_MatMgr::EnableShadowMaterial(true);
    // States opposite to the expected ones are set first, so that the checks below prove Render
    // changed them.
    m_poDC->BlendMode(E3D_BM_ADD);
    m_poDC->Enable(E3D_S_DEPTH_TEST);
    rendertest::VertexLog log;
    instance->Render();
    EXPECT_EQ(log.primitives.size(), 1u);
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_COPY);
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_WRITE));
    GEOM_MatTechnique* technique = instance->m_poMaterial->poGetSuitableTechnique(0, false);
    // The cursor has to return to the start even though two of the three passes were skipped, or
    // the next render would begin in the middle.
    EXPECT_EQ(technique->poGetNextPass(), technique->poGetPass(0));
    technique->m_uiNextPass = 0;
    GEOM_MatMgr::EnableShadowMaterial(false);
    instance->Render();
    // The log still holds the one primitive drawn before, and the normal render adds its three
    // passes.
    EXPECT_EQ(log.primitives.size(), 4u);
}

TEST_F(GeomEntityTest, TenOneSlotLightsBindTheEightNearestWithLights0To7On) {
    for (int i = 0; i < 10; ++i) {
        // Farther and farther from the node at (5, 6, 7), registered in reverse order of distance.
        const float distance = 10.0f * (10 - i);
        WorldLight* light = new WorldLight;
        m_lights.push_back(light);
        SceneNode* node = m_graph.CreateSceneNode();
        m_graph.GetRootSceneNode()->AddChild(node);
        node->SetPosition(5.0f + distance, 6.0f, 7.0f);
        node->AttachObject(light);
        LightMgr::ELIGLightTag tag;
        // The light is entered straight into the manager's list, so the count has to be raised
        // along with it.
        tag.poLight = light;
        tag.bInUse = true;
        LightMgr::m_aActiveLights.iAdd(tag);
        ++LightMgr::m_iNbLights;
    }
    // The light nodes were placed after the update in SetUp, so their world positions need another
    // one before distances are measured.
    m_graph.I_UpdateSceneGraph();
    GeomEntity* entity = Entity(Material(1, true, false, false, true));
    entity->poGetGeomSimpleInstance(0)->Render();
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_LIGHTING));
    // Eight set bits stand for lights 0 to 7.
    EXPECT_EQ(rendertest::Regs().chan[0].lightMask, 0xFFu);
    // Slots are filled from the nearest: slot 0 has the light at x = 15 and slot 7 the one at 85.
    // The two at distances 90 and 100 are left out.
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(rendertest::Regs().lights[slot].px, 5.0f + 10.0f * (slot + 1));

    // A pass without lighting switches it off.
    entity->SetCascadedMaterial(Material(1));
    entity->poGetGeomSimpleInstance(0)->Render();
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_LIGHTING));
    // TearDown deletes the lights, so the manager must let go of its pointers to them.
    LightMgr::Reset();
}

TEST_F(GeomEntityTest, SquaredDepthIsFromTheCameraToTheNode) {
    GeomEntity* entity = Entity(Material(1));
    GraphCamera camera;  // at the origin
    // The node is at (5, 6, 7), so the squared distance is 25 + 36 + 49 = 110; no square root is
    // taken.
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->fGetSquaredDepth(&camera), 25.0f + 36.0f + 49.0f);
    EXPECT_EQ(entity->poGetGeomSimpleInstance(0)->fGetSquaredDepth(nullptr), 0.0f);
    // An instance without an owner has no node to measure to and gives 0, as a missing camera
    // does.
    GeomSimpleInstance loose;
    EXPECT_EQ(loose.fGetSquaredDepth(&camera), 0.0f);
}

}  // namespace
