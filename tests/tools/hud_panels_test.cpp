// The heads-up display's demo panels: a node at the panel's place carrying a quad that faces the
// camera, mapped whole, with its material; the in motion eased from away to the place over its
// length, the out motion the other way; and what the demo disc's files hold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/hud_panels.h"

namespace {

using fctest::KinemaTest;

// After the name come the place (-150, -150, 140), the width 160 and height 120, the offset to the
// away position (-350, 0, 10) and the length of 0.5 s. The expected numbers in both tests are
// worked out by hand from these, so a change here must be carried into them.
const panel::Layout kLayout = {"hud_test", -150.0f, -150.0f, 140.0f, 160.0f, 120.0f, -350.0f, 0.0f, 10.0f, 0.5f};

class HudPanels : public KinemaTest {};

TEST_F(HudPanels, ANodeAtThePlaceCarriesAQuadFacingTheCameraMappedWhole) {
    // BuildPanel returns a raw pointer that the caller owns; the unique_ptr frees it when the test
    // ends.
    std::unique_ptr<Kinema::Actor> actor(panel::BuildPanel(kLayout));
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->GetNumNodes(), 1u);
    const std::vector<animfile::NodeRecord> nodes = animfile::NodeRecords(*actor);
    // The node's name is the layout's name with "_panel" added, the same name the motion test
    // expects of its submotion.
    EXPECT_EQ(nodes[0].name, "hud_test_panel");
    EXPECT_FLOAT_EQ(nodes[0].position.x, -150.0f);
    EXPECT_FLOAT_EQ(nodes[0].position.y, -150.0f);
    EXPECT_FLOAT_EQ(nodes[0].position.z, 140.0f);

    ASSERT_EQ(actor->GetNumMaterials(0), 1u);
    // The cast is unchecked, so it relies on the panel being built with a StandardMaterial.
    auto* material = static_cast<Kinema::StandardMaterial*>(actor->GetMaterial(0, 0).GetPointer());
    EXPECT_STREQ(material->GetName(), "hud_test");
    ASSERT_EQ(material->GetNumLayers(), 1u);
    EXPECT_STREQ(material->GetLayer(0).GetFileName(), "hud_test.tga");

    Kinema::Mesh* mesh = actor->GetNode(0)->GetMesh(0).GetPointer();
    ASSERT_NE(mesh, nullptr);
    // Four shared corners and six indices make the two triangles of the quad.
    ASSERT_EQ(mesh->GetNumVertices(), 4u);
    ASSERT_EQ(mesh->GetNumIndices(), 6u);
    const auto* positions = static_cast<const float*>(mesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    const auto* normals = static_cast<const float*>(mesh->FindVertexData(Kinema::LAYERTYPE_NORMALS));
    const auto* uvs = static_cast<const float*>(mesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS));
    ASSERT_TRUE(positions && normals && uvs);
    // Bottom-left, bottom-right, top-right, top-left seen from -Y; (u, v) 0 at the top-left.
    const float expected[4][5] = {{-80, -60, 0, 1}, {80, -60, 1, 1}, {80, 60, 1, 0}, {-80, 60, 0, 0}};
    // Each row holds x, z, u and v. The corners lie half the size from the node, 160 / 2 = 80 and
    // 120 / 2 = 60, because the place is carried by the node and not by the vertices. Positions
    // and normals step by three floats a vertex, texture coordinates by two.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(positions[3 * i], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(positions[3 * i + 1], 0.0f) << i;
        EXPECT_FLOAT_EQ(positions[3 * i + 2], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(normals[3 * i + 1], -1.0f) << i;
        EXPECT_FLOAT_EQ(uvs[2 * i], expected[i][2]) << i;
        EXPECT_FLOAT_EQ(uvs[2 * i + 1], expected[i][3]) << i;
    }
}

TEST_F(HudPanels, InSlidesFromAwayToThePlaceOutTheOtherWay) {
    for (bool in : {true, false}) {
        std::unique_ptr<Kinema::SkeletalMotion> motion(panel::BuildPanelMotion(kLayout, in));
        ASSERT_NE(motion, nullptr);
        const std::vector<animfile::SubMotionRecord> subs = animfile::SubMotionRecords(*motion);
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_EQ(subs[0].name, "hud_test_panel");
        const std::vector<animfile::PosKey>& keys = subs[0].posKeys;
        // Half a second at 30 a second is 15 steps, and a key at each end makes 16.
        ASSERT_EQ(keys.size(), 16u);  // 30 a second over 0.5 s
        const animfile::PosKey& first = keys.front();
        const animfile::PosKey& middle = keys[keys.size() / 2];
        const animfile::PosKey& last = keys.back();
        // Away is the place plus the offset: x is -150 - 350 = -500 and z is 140 + 10 = 150. The
        // out motion swaps start and end.
        const float startX = in ? -500.0f : -150.0f, endX = in ? -150.0f : -500.0f;
        const float startZ = in ? 150.0f : 140.0f, endZ = in ? 140.0f : 150.0f;
        EXPECT_FLOAT_EQ(first.time, 0.0f);
        EXPECT_FLOAT_EQ(last.time, 0.5f);
        EXPECT_NEAR(first.value.x, startX, 1e-3f) << in;
        EXPECT_NEAR(first.value.z, startZ, 1e-3f) << in;
        EXPECT_NEAR(last.value.x, endX, 1e-3f) << in;
        EXPECT_NEAR(last.value.z, endZ, 1e-3f) << in;
        // The offset in y is 0, so the height stays the same in both directions.
        EXPECT_NEAR(first.value.y, -150.0f, 1e-3f);
        // Eased: half-way at half time, slow at both ends.
        EXPECT_NEAR(middle.value.x, (startX + endX) / 2.0f, 25.0f) << in;
        // The first step must be shorter than the step from key 7 to key 8. A motion at constant
        // speed would make them equal, so this is what shows the easing.
        EXPECT_LT(std::fabs(keys[1].value.x - first.value.x), std::fabs(middle.value.x - keys[keys.size() / 2 - 1].value.x));
        // The pose position follows the motion's own first key, while the bind position stays at
        // the panel's place in both directions.
        EXPECT_NEAR(subs[0].posePos.x, startX, 1e-3f);
        EXPECT_FLOAT_EQ(subs[0].bindPos.x, -150.0f);
        EXPECT_FLOAT_EQ(motion->GetMaxTime(), 0.5f);
    }
}

}  // namespace
