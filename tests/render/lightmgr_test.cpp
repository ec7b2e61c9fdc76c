// Lights and the light registry: ranking by distance (twins each once), shininess coefficients,
// loading into the graphics library's light slots in each light type, the eight-slot limit and
// the binding of the lights nearest to a drawn object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "sdk/mtx/mtx.h"
#include "tests/render/scene_support.h"

using namespace rendertest;

namespace {

// The tests hang lights on scene nodes at known places and check how LightMgr ranks them, what it
// loads into the light slots and which slots it enables. AddLight registers its light with
// LightMgr, which makes it a candidate for ranking; AddTestLight makes a TestLight outside the
// registry, with setters for colour and type, to be given to BindLight directly. Both go through
// Hang, which places the node and updates the tree. The registry is static, so the fixture resets
// it before and after a test, and TearDown deletes the lights still in it.
class TestLight : public Light {
public:
    void SetDiffuse(const E3D_Color& c) { m_oDiffuse = c; }
    void SetType(int eType) { m_eType = eType; }
};

// A scene with a graph camera looking from (0, -10, 4) at the origin, z up, and lights on nodes.
class LightMgrTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        LightMgr::Reset();
        m_oRoot = std::make_unique<SceneNode>(&m_oManager, "Root");
        Mtx view;
        const Point3d eye = {0, -10, 4}, target = {0, 0, 0};
        const Vec up = {0, 0, 1};
        // The look-at function takes the up vector before the target.
        C_MTXLookAt(view, &eye, &up, &target);
        MtxToMth44(view, m_oView);
        m_oCamera.SetViewMatrix(m_oView);
        // Lights in view space reach the view matrix through their node's manager and its current
        // camera; without a camera BindLight loads nothing for them.
        m_oManager.SetCurrentGraphCamera(&m_oCamera);
    }
    void TearDown() override {
        // Reset empties the registry without deleting the lights, so they have to be deleted
        // first, while the registry still leads to them.
        for (int i = 0; i < LightMgr::m_aActiveLights.iGetNbElem(); ++i) delete LightMgr::m_aActiveLights.poGetAt(i)->poLight;
        LightMgr::Reset();
        m_oRoot.reset();
        m_oNodes.clear();
        m_oTestLights.clear();
        RenderTest::TearDown();
    }

    // A registered light on a new node under the root at that position.
    Light* AddLight(const MTH_CPoint3& p, const MTH_Quaternion& q = MTH_Quaternion::Unitary) {
        Light* light = LightMgr::poCreateLight();
        Hang(light, p, q);
        return light;
    }
    // A light of the test's own (not registered) on a new node.
    TestLight* AddTestLight(const MTH_CPoint3& p, const MTH_Quaternion& q = MTH_Quaternion::Unitary) {
        m_oTestLights.push_back(std::make_unique<TestLight>());
        Hang(m_oTestLights.back().get(), p, q);
        return m_oTestLights.back().get();
    }
    void Hang(Light* light, const MTH_CPoint3& p, const MTH_Quaternion& q) {
        m_oNodes.push_back(std::make_unique<SceneNode>(&m_oManager));
        SceneNode* node = m_oNodes.back().get();
        m_oRoot->AddChild(node);
        node->SetPosition(p);
        node->SetOrientation(q);
        node->AttachObject(light);
        // The update comes after the position and orientation are set, so that the world transform
        // the light reads includes them.
        m_oRoot->I_UpdateNode(true, false);
    }

    // The rotation part of the view applied to p: where the view-space light positions go.
    MTH_CPoint3 Turned(const MTH_CPoint3& p) const {
        // Entries 12 to 14, the translation in this layout, are left out. The origin therefore
        // stays at the origin, though the camera is about 10.8 units away. The camera has no
        // sideways tilt, so x passes unchanged: (2, 0, 0) keeps x = 2.
        const float* v = m_oView.m;
        return MTH_CPoint3(p.x * v[0] + p.y * v[4] + p.z * v[8], p.x * v[1] + p.y * v[5] + p.z * v[9],
                           p.x * v[2] + p.y * v[6] + p.z * v[10]);
    }

    SceneGraphManager m_oManager;
    GraphCamera m_oCamera;
    MTH_CMat4x4 m_oView;
    std::unique_ptr<SceneNode> m_oRoot;
    std::vector<std::unique_ptr<SceneNode>> m_oNodes;
    std::vector<std::unique_ptr<TestLight>> m_oTestLights;
};

// The tests take a colour alpha of 0 in a slot as the sign that nothing was loaded there.
const GXLightObj& Slot(int i) { return Regs().lights[i]; }

void ExpectColor(const GXColor& got, int r, int g, int b, int a) {
    EXPECT_EQ(got.r, r);
    EXPECT_EQ(got.g, g);
    EXPECT_EQ(got.b, b);
    EXPECT_EQ(got.a, a);
}

// For s = 6 the distance terms are 3, 0 and -2. The first and last add up to 1 for any s, so a
// highlight seen head-on keeps its full strength whatever the shininess.
void ExpectShininessAttn(const GXLightObj& o, float s) {
    EXPECT_EQ(o.a0, 0.0f);
    EXPECT_EQ(o.a1, 0.0f);
    EXPECT_EQ(o.a2, 1.0f);
    EXPECT_EQ(o.k0, s / 2.0f);
    EXPECT_EQ(o.k1, 0.0f);
    EXPECT_EQ(o.k2, 1.0f - s / 2.0f);
}

// ---- Registry and ranking --------------------------------------------------------------------------

TEST_F(LightMgrTest, CreatedLightsAreRegisteredInUse) {
    EXPECT_EQ(LightMgr::iGetNbLights(), 0);
    Light* a = LightMgr::poCreateLight();
    Light* b = LightMgr::poCreateLight();
    EXPECT_EQ(LightMgr::iGetNbLights(), 2);
    ASSERT_EQ(LightMgr::m_aActiveLights.iGetNbElem(), 2);
    EXPECT_EQ(LightMgr::m_aActiveLights.poGetAt(0)->poLight, a);
    EXPECT_EQ(LightMgr::m_aActiveLights.poGetAt(1)->poLight, b);
    EXPECT_TRUE(LightMgr::m_aActiveLights.poGetAt(1)->bInUse);
    EXPECT_EQ(LightMgr::m_aActiveLights.poGetAt(1)->iGroup, 0);
    EXPECT_EQ(a->iGetType(), Light::LIGHTTYPE_PAIR);
    const E3D_Color white = a->oGetDiffuseColor();
    // White is 1 in all four channels, so the sum is 4.
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    LightMgr::Reset();
    EXPECT_EQ(LightMgr::iGetNbLights(), 0);
    EXPECT_EQ(LightMgr::m_aActiveLights.iGetNbElem(), 0);
    // The registry no longer knows these lights after Reset, so TearDown cannot reach them and the
    // test deletes them itself.
    delete a;
    delete b;
}

TEST_F(LightMgrTest, RanksFollowTheDistanceThenStayThenStartAgain) {
    Light* at4 = AddLight({2, 0, 0});
    Light* at1 = AddLight({0, 1, 0});
    Light* at9 = AddLight({0, 0, -3});
    const MTH_CPoint3 origin(0, 0, 0);
    // With three lights the pattern repeats every four ranks: 0 to 2 go from nearest to farthest,
    // 3 stays on the farthest, and 4 begins again with the nearest. Rank 8 is thus the nearest
    // once more.
    const Light* want[] = {at1, at4, at9, at9, at1, at4, at9, at9, at1};
    for (int rank = 0; rank < 9; ++rank) EXPECT_EQ(LightMgr::poGetClosestLight(origin, rank), want[rank]) << rank;
}

TEST_F(LightMgrTest, LightsAtOneDistanceRankByRegistryOrderEachOnce) {
    Light* farther = AddLight({0, 0, 3});
    Light* twinA = AddLight({1, 0, 0});
    Light* twinB = AddLight({0, -1, 0});
    const MTH_CPoint3 origin(0, 0, 0);
    // Both twins are at distance 1. The one registered first gets rank 0 and the other rank 1, so
    // a tie neither hides a light nor returns one twin twice.
    const Light* want[] = {twinA, twinB, farther, farther, twinA};
    for (int rank = 0; rank < 5; ++rank) EXPECT_EQ(LightMgr::poGetClosestLight(origin, rank), want[rank]) << rank;
}

TEST_F(LightMgrTest, NoLightOrLightingOffGivesNone) {
    EXPECT_EQ(LightMgr::poGetClosestLight(MTH_CPoint3(0, 0, 0), 0), nullptr);
    AddLight({1, 0, 0});
    // A rank beyond the number of lights still gives a light as long as one is registered.
    EXPECT_NE(LightMgr::poGetClosestLight(MTH_CPoint3(0, 0, 0), 3), nullptr);
    LightMgr::m_bLightingEnabled = false;
    EXPECT_EQ(LightMgr::poGetClosestLight(MTH_CPoint3(0, 0, 0), 0), nullptr);
    // The switch is static, so it is put back for whatever runs next.
    LightMgr::m_bLightingEnabled = true;
}

TEST_F(LightMgrTest, LightReadsItsNodesWorldTransform) {
    Light* light = AddLight({1, 2, 3}, MTH_Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));  // 90 degrees about z
    const MTH_CPoint3 p = light->oGetPosition();
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    // A quarter turn about z takes (0, 1, 0) to (-1, 0, 0); the tolerance allows for the rounded
    // square roots.
    const MTH_CPoint3 d = light->oGetDirection(MTH_CPoint3(0, 1, 0));
    EXPECT_NEAR(d.x, -1.0f, 1e-6f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    // A light on no node has no transform to apply: directions come back unturned, the position is
    // the origin and the bounding box is null.
    Light loose;
    EXPECT_EQ(loose.oGetDirection(MTH_CPoint3(0, 1, 0)).y, 1.0f);
    EXPECT_EQ(loose.oGetPosition().x, 0.0f);
    EXPECT_TRUE(loose.oGetWorldAABB(true).bIsNull());
}

TEST_F(LightMgrTest, ShininessCoefficients) {
    Light light;
    EXPECT_EQ(light.fGetShininess(), 40.0f);
    // The pointer is fetched once and read again after SetShininess, so the coefficients must be
    // rewritten in place. The second is s / 2 and the fourth 1 - s / 2: 40 gives 20 and -19, 2
    // gives 1 and 0.
    const float* k = light.pfGetShininessCoefficients();
    EXPECT_EQ(k[0], 0.0f);
    EXPECT_EQ(k[1], 20.0f);
    EXPECT_EQ(k[2], 0.0f);
    EXPECT_EQ(k[3], -19.0f);
    light.SetShininess(2.0f);
    EXPECT_EQ(k[0], 0.0f);
    EXPECT_EQ(k[1], 1.0f);
    EXPECT_EQ(k[2], 0.0f);
    EXPECT_EQ(k[3], 0.0f);
}

// ---- Binding -----------------------------------------------------------------------------------------

TEST_F(LightMgrTest, PairLightLoadsAViewSpacePrimaryAndABlackSpecularSecondary) {
    const MTH_Quaternion quarterAboutZ(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    TestLight* light = AddTestLight({30, -20, 50}, quarterAboutZ);
    light->SetDiffuse(E3D_Color(0.999f, 0.5f, 0.25f, 1.0f));
    light->SetShininess(6.0f);
    // BindLight returns the number of slots it filled, counting from the given one: here slots 2
    // and 3.
    EXPECT_EQ(LightMgr::BindLight(light, 2), 2);

    // The position is only turned by the view: the camera's translation is not applied.
    const MTH_CPoint3 p = Turned(MTH_CPoint3(30, -20, 50));
    const GXLightObj& primary = Slot(2);
    EXPECT_NEAR(primary.px, p.x, 1e-4f);
    EXPECT_NEAR(primary.py, p.y, 1e-4f);
    EXPECT_NEAR(primary.pz, p.z, 1e-4f);
    // Channels are scaled by 255 and cut off, not rounded: 0.999 gives 254.7 and so 254, 0.5 gives
    // 127 and 0.25 gives 63.
    ExpectColor(primary.color, 254, 127, 63, 255);
    ExpectShininessAttn(primary, 6.0f);

    // The secondary: black, full alpha, lit from the specular direction: (0, 1, 0) turned by the
    // node to (-1, 0, 0), then by the view.
    const MTH_CPoint3 q = Turned(MTH_CPoint3(-1, 0, 0));
    GXLightObj want{};
    GXInitSpecularDir(&want, q.x, q.y, q.z);
    const GXLightObj& secondary = Slot(3);
    ExpectColor(secondary.color, 0, 0, 0, 255);
    EXPECT_NEAR(secondary.nx, want.nx, 1e-5f);
    EXPECT_NEAR(secondary.ny, want.ny, 1e-5f);
    EXPECT_NEAR(secondary.nz, want.nz, 1e-5f);
    // A specular light is placed very far away, so its position is compared as a ratio; an
    // absolute tolerance would mean little at that size. The division works because q.x is -1
    // here, not 0.
    EXPECT_NEAR(secondary.px / want.px, 1.0f, 1e-4f);
    ExpectShininessAttn(secondary, 6.0f);
    EXPECT_EQ(Slot(4).color.a, 0);  // nothing further
}

TEST_F(LightMgrTest, WorldLightLoadsItsWorldPositionInOneSlot) {
    TestLight* light = AddTestLight({3, 4, 5});
    light->SetType(Light::LIGHTTYPE_WORLD);
    light->SetDiffuse(E3D_Color(0.5f, 0.25f, 1.0f, 0.999f));
    EXPECT_EQ(LightMgr::BindLight(light, 0), 1);
    // A world light skips the view altogether, so the node's position arrives exactly and can be
    // compared without a tolerance.
    EXPECT_EQ(Slot(0).px, 3.0f);
    EXPECT_EQ(Slot(0).py, 4.0f);
    EXPECT_EQ(Slot(0).pz, 5.0f);
    ExpectColor(Slot(0).color, 127, 63, 255, 254);
    ExpectShininessAttn(Slot(0), 40.0f);
    EXPECT_EQ(Slot(1).color.a, 0);
}

TEST_F(LightMgrTest, SpecularLightLoadsOneViewSpaceObjectWithADirection) {
    TestLight* light = AddTestLight({1, 1, 1});
    light->SetType(Light::LIGHTTYPE_SPECULAR);
    EXPECT_EQ(LightMgr::BindLight(light, 5), 1);
    // The node is not turned, so the default direction (0, 1, 0) only goes through the view.
    const MTH_CPoint3 q = Turned(MTH_CPoint3(0, 1, 0));
    GXLightObj want{};
    GXInitSpecularDir(&want, q.x, q.y, q.z);
    EXPECT_NEAR(Slot(5).nx, want.nx, 1e-5f);
    EXPECT_NEAR(Slot(5).nz, want.nz, 1e-5f);
    // The single object keeps the light's own white, unlike the black second object of a pair
    // light.
    ExpectColor(Slot(5).color, 255, 255, 255, 255);
    EXPECT_EQ(Slot(6).color.a, 0);
}

TEST_F(LightMgrTest, ViewSpaceLightsNeedAGraphManagerWithACamera) {
    Light loose;  // on no node: no graph manager
    EXPECT_EQ(LightMgr::BindLight(&loose, 0), 0);
    EXPECT_EQ(Slot(0).color.a, 0);
    TestLight* light = AddTestLight({1, 0, 0});
    m_oManager.SetCurrentGraphCamera(nullptr);
    EXPECT_EQ(LightMgr::BindLight(light, 0), 0);
    EXPECT_EQ(Slot(0).color.a, 0);
    TestLight* other = AddTestLight({2, 0, 0});
    other->SetType(7);
    // The camera is back before the last bind, so it is the unknown type 7 alone that makes
    // BindLight load nothing.
    m_oManager.SetCurrentGraphCamera(&m_oCamera);
    EXPECT_EQ(LightMgr::BindLight(other, 0), 0);
    EXPECT_EQ(Slot(0).color.a, 0);
}

TEST_F(LightMgrTest, OnlySlotsZeroToSevenAreLoaded) {
    Light* light = AddLight({1, 0, 0});
    // A pair light at the last slot loads its primary only, and the result counts just that one.
    EXPECT_EQ(LightMgr::BindLight(light, 7), 1);  // the secondary would need slot 8
    ExpectColor(Slot(7).color, 255, 255, 255, 255);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Slot(i).color.a, 0) << i;
    EXPECT_EQ(LightMgr::BindLight(light, 8), 0);
    EXPECT_EQ(LightMgr::BindLight(light, -1), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Slot(i).color.a, 0) << i;
}

TEST_F(LightMgrTest, FourPairLightsFillTheEightSlotsAndAFifthIsNotAsked) {
    Light* lights[5];
    // The x positions run from 5 down to 1, so registry order is the reverse of the distance order
    // and cannot pass for it.
    for (int i = 0; i < 5; ++i) lights[i] = AddLight({static_cast<float>(5 - i), 0, 0});  // the first is the farthest
    EXPECT_EQ(LightMgr::iBindClosestLights(MTH_CPoint3(0, 0, 0), 12.0f), 8);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(lights[i]->fGetShininess(), 12.0f) << i;
    // Four pairs use up the eight slots before the farthest light's turn, so it keeps its default
    // shininess of 40 while the bound ones take the 12 passed in.
    EXPECT_EQ(lights[0]->fGetShininess(), 40.0f);
    // The nearest (x = 1) is in slots 0 and 1.
    EXPECT_NEAR(Slot(0).px, Turned(MTH_CPoint3(1, 0, 0)).x, 1e-5f);
    ExpectColor(Slot(1).color, 0, 0, 0, 255);
    EXPECT_EQ(m_poDC->uiLightMask(), 0xFFu);
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_LIGHTING));
}

TEST_F(LightMgrTest, ObjectLightsEnableTheUsedSlotsOnlyAndBindTwinsBoth) {
    // Slot 6 is switched on beforehand to show that binding replaces the mask instead of adding to
    // it: two pairs leave slots 0 to 3, or 0x0F.
    m_poDC->EnableLight(6);
    Light* twinA = AddLight({0, 2, 0});
    Light* twinB = AddLight({2, 0, 0});
    EXPECT_EQ(LightMgr::iBindClosestLights(MTH_CPoint3(0, 0, 0), 10.0f), 4);
    EXPECT_EQ(m_poDC->uiLightMask(), 0x0Fu);
    // The twin registered first takes slots 0 and 1 and the other 2 and 3. Their view-space x
    // values, 0 and 2, tell them apart.
    EXPECT_NEAR(Slot(0).px, Turned(MTH_CPoint3(0, 2, 0)).x, 1e-5f);
    EXPECT_NEAR(Slot(2).px, Turned(MTH_CPoint3(2, 0, 0)).x, 1e-5f);
    EXPECT_EQ(twinA->fGetShininess(), 10.0f);
    EXPECT_EQ(twinB->fGetShininess(), 10.0f);
}

TEST_F(LightMgrTest, ObjectWithNoLightsSwitchesEveryHardwareLightOff) {
    m_poDC->EnableLight(0);
    m_poDC->EnableLight(3);
    EXPECT_EQ(LightMgr::iBindClosestLights(MTH_CPoint3(0, 0, 0), 10.0f), 0);
    EXPECT_EQ(m_poDC->uiLightMask(), 0u);
    // Lighting itself stays enabled with an empty light mask, so the object is drawn lit by no
    // hardware light rather than unlit.
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_LIGHTING));
}

}  // namespace
