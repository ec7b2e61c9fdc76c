// The procedural coach: the names the game asks for, its skeleton and geometry conventions, skin
// weights, morph targets, levels of detail, the structure check it passes and the broken actors
// the check refuses, a build freeing everything, and fctool anim mannequin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorcheck.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/coach.h"

namespace {

using Kinema::Actor;
using Kinema::Mesh;
using Kinema::Node;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TMatrix<float> Matrix;

// Builds a default coach for each test and offers lookups by node name. The members are public
// because the lambdas of the structure check cases reach them through a CoachTest reference, which
// protected access would not allow from a test's derived class.
class CoachTest : public fctest::KinemaTest {
public:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        mCoach.reset(coach::BuildCoach());
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use mCoach without checking it.
        ASSERT_NE(mCoach, nullptr);
    }
    void TearDown() override {
        // The coach has to go while the library is still up, so before the base fixture's
        // TearDown.
        mCoach.reset();
        fctest::KinemaTest::TearDown();
    }
    // Looks the node up by the ID generated from its name and returns null when there is no such
    // node. Index and MeshOf use the result unchecked, so they need a name that exists.
    Node* Find(const std::string& name) const { return mCoach->FindNodeByID(Kinema::GenerateID(name.c_str())); }
    unsigned int Index(const std::string& name) const { return Find(name)->GetNodeIndex(); }
    // The raw pointer stays owned by the node's own smart pointer. It is null for a node without a
    // mesh at that level.
    Mesh* MeshOf(const std::string& node, unsigned int lod = 0) const { return Find(node)->GetMesh(lod).GetPointer(); }
    // Bind pose matrices in world space, one per node and indexed by node number. The local
    // matrices come first, as the world ones are built from them.
    std::vector<Matrix> World() const {
        KCore::Array<Matrix> local, world;
        mCoach->CalcBindPoseLocalMatrices(local);
        mCoach->CalcWorldMatrices(local, world);
        return std::vector<Matrix>(world.GetPtr(), world.GetPtr() + world.GetLength());
    }

    std::unique_ptr<Actor> mCoach;
    // Default options, used to ask for the mesh node names; they match the coach that BuildCoach
    // makes when called without options.
    const coach::Options mOptions;
};

// One entry per mesh vertex, seam copies included. Index it with vertex numbers, not with original
// vertex numbers.
const Vec3* Positions(Mesh* mesh) { return static_cast<const Vec3*>(mesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS)); }
const Vec3* Normals(Mesh* mesh) { return static_cast<const Vec3*>(mesh->FindVertexData(Kinema::LAYERTYPE_NORMALS)); }
// Gives for each mesh vertex the original vertex it was split from. The skin influences are stored
// per original vertex, so this table links the two numberings.
const unsigned int* Originals(Mesh* mesh) {
    return static_cast<const unsigned int*>(mesh->FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS));
}
// Null when the mesh carries no skinning layer, as the hair test expects. The rows of the layer
// are original vertices.
Kinema::SkinningInfoVertexAttributeLayer* Skin(Mesh* mesh) {
    return static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
}

// ---- Skeleton ------------------------------------------------------------------------------------

TEST_F(CoachTest, HasTheNodesTheGameNamesParentsFirst) {
    for (const char* name : {coach::kHips, coach::kWaist, coach::kHead, coach::kFacialRoot, coach::kRightEye,
                             coach::kLeftEye, coach::kBicepR, coach::kBicepL, coach::kPalmR, coach::kPalmL, coach::kJaw})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_NE(Find("Long_Middle3_L"), nullptr);
    // The finger number counts from 0 and the joint from 1, so finger 1, joint 2 on the right is
    // Long_Index2_R.
    EXPECT_EQ(coach::FingerNode(1, 2, 'R'), "Long_Index2_R");
    EXPECT_GE(mCoach->GetNumNodes(), 55u);
    EXPECT_LE(mCoach->GetNumNodes(), 65u);
    EXPECT_STREQ(mCoach->GetNode(0)->GetName(), "Long_Hips");
    EXPECT_EQ(mCoach->GetRootNode(0), 0u);
    // With each parent at a lower index than its child, one pass in index order meets a parent
    // before its children. Roots have kNone as parent and are left out of that comparison.
    for (unsigned int i = 0; i < mCoach->GetNumNodes(); ++i) {
        const Node* node = mCoach->GetNode(i);
        EXPECT_EQ(node->GetNodeIndex(), i);
        if (node->GetParentIndex() != Node::kNone) { EXPECT_LT(node->GetParentIndex(), i) << node->GetName(); }
    }
    // The bind pose and the local pose need one transform per node, as both are addressed by node
    // index.
    EXPECT_EQ(mCoach->GetTransformData().GetNumTransforms(), mCoach->GetNumNodes());
    EXPECT_EQ(mCoach->GetLocalPose(0).GetNumTransforms(), mCoach->GetNumNodes());
    EXPECT_EQ(Find(coach::kBicepR)->GetParentNode(), Find(coach::kUpperArmR));
    EXPECT_EQ(Find(coach::kPalmL)->GetParentNode(), Find(coach::kForearmL));
}

TEST_F(CoachTest, StandsZUpOnTheFloorFacingMinusY) {
    const std::vector<Matrix> world = World();
    const Vec3 head = world[Index(coach::kHead)].GetTranslation();
    const Vec3 eyeR = world[Index(coach::kRightEye)].GetTranslation();
    const Vec3 eyeL = world[Index(coach::kLeftEye)].GetTranslation();
    EXPECT_GT(head.z, 140.0f);
    EXPECT_LT(eyeR.y, head.y - 5.0f);  // in front, toward -Y
    EXPECT_LT(eyeR.x, 0.0f);           // the coach's right at -X
    EXPECT_GT(eyeL.x, 0.0f);
    EXPECT_LT(world[Index(coach::kPalmR)].GetTranslation().x, -20.0f);
    // The rotation part must be the identity for these nodes, so their local axes are the world's
    // axes.
    for (const char* name : {coach::kHead, coach::kRightEye, coach::kLeftEye, coach::kHips}) {
        const Matrix& m = world[Index(name)];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, 1e-6) << name;  // look along -Y
    }
    // Arms in an A-pose: local -Z down the arm; the palm's X axis along the hand, Z away from the
    // palm, so the right hand's weight spot (wrist - 5.5 X - 4 Z) lies inside the hand's reach.
    const Matrix& upper = world[Index(coach::kUpperArmR)];
    // Mul3x3 leaves the translation out, which is right for a direction.
    const Vec3 down = upper.Mul3x3(Vec3(0, 0, -1));
    const Vec3 alongArm = world[Index(coach::kPalmR)].GetTranslation() - upper.GetTranslation();
    // The dot product over the length is the cosine of the angle, as down has unit length; 1 means
    // the arm's -Z runs exactly from shoulder to wrist.
    EXPECT_NEAR(down.Dot(alongArm) / alongArm.Length(), 1.0f, 1e-5);
    for (const char side : {'R', 'L'}) {
        const Matrix& m = world[Index(side == 'R' ? coach::kPalmR : coach::kPalmL)];
        // The hands mirror each other in X: the local X axis points from the wrist away from the
        // fingers on one side and toward them on the other, so the offset along it changes sign.
        const float sign = side == 'R' ? -1.0f : 1.0f;
        // Row r of the matrix holds the local axis r in world space, so rows 0 and 2 are the
        // hand's X and Z axes.
        const Vec3 x(m(0, 0), m(0, 1), m(0, 2)), z(m(2, 0), m(2, 1), m(2, 2));
        const Vec3 spot = m.GetTranslation() + x * (5.5f * sign) - z * 4.0f;
        const Vec3 knuckles = world[Index(coach::FingerNode(2, 1, side))].GetTranslation();
        // The spot is compared with the midpoint between the wrist and the first joint of finger
        // 2, and has to lie within 6 units of it.
        EXPECT_LT((spot - (m.GetTranslation() + knuckles) * 0.5f).Length(), 6.0f) << side;
    }

    // The body's vertices are already in the actor's space, so the identity matrix is enough. The
    // lowest z must be exactly 0, without tolerance, because the influence test picks the sole
    // vertices by z == 0.
    KCore::TAABB<float> body;
    MeshOf(coach::BodyNode(mOptions))->CalcAABB(&body, Matrix(), 1);
    EXPECT_EQ(body.GetMin().z, 0.0f);
    KCore::TAABB<float> head3d;
    MeshOf(coach::HeadNode(mOptions))->CalcAABB(&head3d, Matrix(), 1);
    EXPECT_NEAR(head3d.GetMax().z, 172.0f, 3.0f);
}

TEST_F(CoachTest, CarriesItsGroupMotionSourcesLimitsAndBoundsFlags) {
    ASSERT_EQ(mCoach->GetNumNodeGroups(), 1);
    const Kinema::NodeGroup* fingers = mCoach->GetNodeGroup(0);
    EXPECT_STREQ(fingers->GetName(), coach::kFingerGroup);
    EXPECT_TRUE(fingers->IsEnabledOnDefault());
    EXPECT_EQ(fingers->GetNumNodes(), 30);
    for (unsigned short k = 0; k < fingers->GetNumNodes(); ++k)
        EXPECT_EQ(std::string(mCoach->GetNode(fingers->GetNode(k))->GetName()).compare(0, 5, "Long_"), 0);
    // Entry i names the node whose motion node i takes when mirrored. Left and right name each
    // other, and a node on the middle line such as the head names itself.
    const unsigned short* sources = mCoach->GetNodeMotionSources();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(sources[Index(coach::kPalmR)], Index(coach::kPalmL));
    EXPECT_EQ(sources[Index(coach::kBicepL)], Index(coach::kBicepR));
    EXPECT_EQ(sources[Index(coach::kRightEye)], Index(coach::kLeftEye));
    EXPECT_EQ(sources[Index("Long_Pinky3_L")], Index("Long_Pinky3_R"));
    EXPECT_EQ(sources[Index(coach::kHead)], Index(coach::kHead));
    const Node* head = Find(coach::kHead);
    ASSERT_EQ(head->GetNumAttributes(), 1u);
    // The static_cast that follows checks nothing, so this comparison is what reveals an attribute
    // of another type.
    EXPECT_EQ(head->GetAttribute(0)->GetType(), 0x07000002u);
    const auto* limits = static_cast<const Kinema::NodeLimitAttribute*>(head->GetAttribute(0));
    // The limits must leave room to turn to both sides of the rest pose, so zero lies strictly
    // between them.
    EXPECT_LT(limits->mRotationMin.y, 0.0f);
    EXPECT_GT(limits->mRotationMax.y, 0.0f);
    // The mesh node is kept out of the bounds calculation while the joints stay in it.
    EXPECT_FALSE(Find(coach::BodyNode(mOptions))->GetIncludeInBoundsCalc());
    EXPECT_TRUE(Find(coach::kHead)->GetIncludeInBoundsCalc());
}

// ---- Meshes --------------------------------------------------------------------------------------

TEST_F(CoachTest, TheBodyIsAboutTenThousandVerticesInTwoSubMeshesWithAllItsLayers) {
    Mesh* body = MeshOf(coach::BodyNode(mOptions));
    ASSERT_NE(body, nullptr);
    EXPECT_GE(body->GetNumVertices(), 9500u);
    EXPECT_LE(body->GetNumVertices(), 11000u);
    // Vertices are split where the UVs have a seam, so there have to be more of them than
    // originals.
    EXPECT_LT(body->GetNumOrgVertices(), body->GetNumVertices());
    EXPECT_NE(body->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1), nullptr);
    EXPECT_NE(body->FindVertexData(Kinema::LAYERTYPE_TANGENTS), nullptr);
    ASSERT_EQ(body->GetNumSubMeshes(), 2u);
    const Kinema::SubMesh* outfit = body->GetSubMesh(0);
    const Kinema::SubMesh* skin = body->GetSubMesh(1);
    EXPECT_EQ(outfit->GetMaterial(), static_cast<unsigned int>(coach::MATERIAL_OUTFIT));
    EXPECT_EQ(skin->GetMaterial(), static_cast<unsigned int>(coach::MATERIAL_SKIN));
    // The next three checks show that the two sub-meshes lie end to end and finish exactly at the
    // end of the vertex and index buffers, with no gap or overlap between their vertices.
    EXPECT_EQ(outfit->GetStartVertex() + outfit->GetNumVertices(), skin->GetStartVertex());
    EXPECT_EQ(skin->GetStartVertex() + skin->GetNumVertices(), body->GetNumVertices());
    EXPECT_EQ(skin->GetStartIndex() + skin->GetNumIndices(), body->GetNumIndices());
    EXPECT_GT(skin->GetNumBones(), outfit->GetNumBones());

    // Vertices sharing an original vertex sit at one place (UV seams); normals are unit length and
    // point away from the body's axis on the torso; tangents are unit, across the normal, w = +-1.
    const Vec3* pos = Positions(body);
    const Vec3* nrm = Normals(body);
    const unsigned int* org = Originals(body);
    // Tangents are four floats per vertex, so vertex v starts at 4 * v, and its fourth float is
    // the sign w.
    const float* tan = static_cast<const float*>(body->FindVertexData(Kinema::LAYERTYPE_TANGENTS));
    // Holds the first mesh vertex seen for each original, with -1 for none yet. Later vertices of
    // the same original are compared with that one.
    std::vector<int> firstOf(body->GetNumOrgVertices(), -1);
    unsigned int seams = 0;
    for (unsigned int v = 0; v < body->GetNumVertices(); ++v) {
        ASSERT_LT(org[v], body->GetNumOrgVertices());
        if (firstOf[org[v]] < 0) {
            firstOf[org[v]] = static_cast<int>(v);
        } else {
            ++seams;
            // Compared exactly: copies of one original must share the same bits, or a crack would
            // open along the seam.
            EXPECT_EQ(pos[v], pos[firstOf[org[v]]]) << v;
        }
        EXPECT_NEAR(nrm[v].Length(), 1.0f, 1e-4) << v;
        const Vec3 t(tan[4 * v], tan[4 * v + 1], tan[4 * v + 2]);
        EXPECT_NEAR(t.Length(), 1.0f, 1e-4) << v;
        EXPECT_NEAR(t.Dot(nrm[v]), 0.0f, 1e-3) << v;
        EXPECT_EQ(std::fabs(tan[4 * v + 3]), 1.0f) << v;
    }
    // This holds only if each original is used at least once. With 10 vertices and 8 originals,
    // all used, 2 are copies; one unused original would make it 3.
    EXPECT_EQ(seams, body->GetNumVertices() - body->GetNumOrgVertices());
    unsigned int torso = 0;
    for (unsigned int v = outfit->GetStartVertex(); v < outfit->GetStartVertex() + outfit->GetNumVertices(); ++v) {
        if (pos[v].z < 110 || pos[v].z > 138) continue;  // the torso alone
        // The body's axis is taken at x = 0, y = 0.5. Setting z to 0 keeps the comparison
        // horizontal, so the slope of the surface does not matter.
        EXPECT_GT(Vec3(pos[v].x, pos[v].y - 0.5f, 0).Dot(nrm[v]), 0.0f) << v;
        ++torso;
    }
    // Guards the loop above, which would pass without checking anything if no vertex fell within
    // the height range.
    EXPECT_GT(torso, 500u);
}

TEST_F(CoachTest, EveryOriginalBodyVertexHasFourInfluencesSummingToOne) {
    Mesh* body = MeshOf(coach::BodyNode(mOptions));
    Kinema::SkinningInfoVertexAttributeLayer* skin = Skin(body);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetArray2D().GetNumRows(), body->GetNumOrgVertices());
    const Vec3* pos = Positions(body);
    const unsigned int* org = Originals(body);
    // Positions by original vertex number. Copies of one original overwrite each other, which is
    // harmless because they share one position.
    std::vector<Vec3> originalPos(body->GetNumOrgVertices());
    for (unsigned int v = 0; v < body->GetNumVertices(); ++v) originalPos[org[v]] = pos[v];
    const std::vector<Matrix> world = World();
    for (unsigned int o = 0; o < body->GetNumOrgVertices(); ++o) {
        // Fatal on purpose, since the loop below reads influences 0 to 3 of this row.
        ASSERT_EQ(skin->GetNumInfluences(o), 4u) << o;
        float sum = 0;
        for (unsigned int k = 0; k < 4; ++k) {
            const Kinema::SkinInfluence& influence = skin->GetInfluence(o, k);
            EXPECT_LT(influence.mNodeNr, mCoach->GetNumNodes());
            EXPECT_GT(influence.mWeight, 0.0f);
            // The weights must fall or stay equal from one influence to the next. The strongest
            // joint is then influence 0, which the fingertip and sole checks below rely on.
            if (k) { EXPECT_LE(influence.mWeight, skin->GetInfluence(o, k - 1).mWeight); }
            sum += influence.mWeight;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5) << o;
    }
    // The tip of the index finger follows its last joint, a sole the foot or the toes of its side.
    const Vec3 j2 = world[Index("Long_Index2_R")].GetTranslation(), j3 = world[Index("Long_Index3_R")].GetTranslation();
    // Unit vector from joint 2 to joint 3, the direction in which the fingertip lies beyond the
    // last joint.
    const Vec3 along = (j3 - j2) * (1.0f / (j3 - j2).Length());
    unsigned int tip = 0, sole = 0;
    float farthest = 0;
    for (unsigned int o = 0; o < body->GetNumOrgVertices(); ++o) {
        // The offset from the last joint is split into a part along the finger, a, and the rest
        // across it. A vertex less than 0.5 off the axis counts as on the finger, and the one with
        // the largest a is the tip. For example, 2 along and 0.3 across qualifies, 3 along and 0.8
        // across does not.
        const Vec3 d = originalPos[o] - j3;
        const float a = d.Dot(along);
        if ((d - along * a).Length() < 0.5f && a > farthest) {
            farthest = a;
            tip = o;
        }
        // The soles lie exactly on the floor, and negative x is the coach's right side, hence the
        // right foot and toe joints below.
        if (originalPos[o].z == 0.0f && originalPos[o].x < 0) {
            const unsigned int first = skin->GetInfluence(o, 0).mNodeNr;
            EXPECT_TRUE(first == Index(coach::kFootR) || first == Index(coach::kToeR)) << o;
            ++sole;
        }
    }
    // Shows that a tip was really found. Otherwise tip would still be 0 and the next line would
    // test an unrelated vertex.
    EXPECT_GT(farthest, 1.0f);
    EXPECT_EQ(skin->GetInfluence(tip, 0).mNodeNr, Index("Long_Index3_R"));
    EXPECT_GT(sole, 0u);
}

TEST_F(CoachTest, TheHeadMorphsAndTheHairRidesTheHead) {
    Mesh* head = MeshOf(coach::HeadNode(mOptions));
    ASSERT_NE(head, nullptr);
    Kinema::MeshDeformerStack* stack = Find(coach::HeadNode(mOptions))->GetMeshDeformerStack(0).GetPointer();
    ASSERT_NE(stack, nullptr);
    // The order counts: the morph offsets are meant for the bind pose, so they have to be applied
    // before the skinning moves the vertices with the joints.
    ASSERT_EQ(stack->GetNumDeformers(), 2u);
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), Kinema::DEFORMER_PMORPH);
    EXPECT_EQ(stack->GetDeformer(1)->GetType(), Kinema::DEFORMER_SOFTSKIN);
    Kinema::MeshDeformerStack* bodyStack = Find(coach::BodyNode(mOptions))->GetMeshDeformerStack(0).GetPointer();
    ASSERT_NE(bodyStack, nullptr);
    ASSERT_EQ(bodyStack->GetNumDeformers(), 1u);
    EXPECT_EQ(bodyStack->GetDeformer(0)->GetType(), Kinema::DEFORMER_SOFTSKIN);

    Kinema::PMorphSetup* setup = mCoach->GetMorphSetup(0).GetPointer();
    ASSERT_NE(setup, nullptr);
    // Rows stand in the order of the targets in the setup, as t indexes both. Read as bit masks,
    // the phoneme values share no bit: 0x48 is bits 3 and 6, 0x490 bits 4, 7 and 10, and together
    // they fill 0xfff. The flag tells whether the target moves vertices or only a node.
    struct Expected {
        const char* name;
        unsigned int phonemes;
        bool mesh;
    } expected[] = {{coach::kMorphBlink, 0, true}, {coach::kMorphSmile, 0, true},  {coach::kMorphWink, 0, true},
                    {coach::kMorphMBP, 0x2, true}, {coach::kMorphAA, 0x4, true}, {coach::kMorphJaw, 0, false},
                    {coach::kMorphRest, 0x1, true}, {coach::kMorphEE, 0x48, true}, {coach::kMorphOO, 0x490, true},
                    {coach::kMorphTH, 0xa20, true}, {coach::kMorphFV, 0x100, true}};
    ASSERT_EQ(setup->GetNumMorphTargets(), 11u);
    const auto* morph = static_cast<const Kinema::PMorphMeshDeformer*>(stack->GetDeformer(0));
    // One pass for each target that moves vertices: eleven targets less the jaw, which only turns
    // a node.
    EXPECT_EQ(morph->GetNumDeformPasses(), 10u);
    const Vec3* pos = Positions(head);
    const std::vector<Matrix> world = World();
    for (unsigned int t = 0; t < 11; ++t) {
        const auto* target = static_cast<const Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(t));
        EXPECT_STREQ(target->GetName(), expected[t].name);
        EXPECT_EQ(target->GetPhonemeSets(), expected[t].phonemes) << expected[t].name;
        ASSERT_EQ(target->GetNumDeformDatas(), expected[t].mesh ? 1u : 0u) << expected[t].name;
        // The jaw target has no deform data, so it is checked by its single transformation and
        // must skip the vertex checks below.
        if (!expected[t].mesh) {
            ASSERT_EQ(target->GetNumTransformations(), 1u);
            EXPECT_EQ(target->GetTransformation(0).mNodeIndex, Index(coach::kJaw));
            EXPECT_GT(target->GetTransformation(0).mRotation.x, 0.1f);
            continue;
        }
        const Kinema::PMorphTargetStandard::DeformData* data = target->GetDeformData(0);
        EXPECT_EQ(data->mNodeIndex, Index(coach::HeadNode(mOptions)));
        EXPECT_GT(data->mNumVerts, 10u);
        // A morph may touch only a small part of the head, under a quarter of its vertices.
        EXPECT_LT(data->mNumVerts, head->GetNumVertices() / 4);
        // Every moved vertex lies on the face, in front, near the eyes or the mouth.
        float largest = 0;
        for (unsigned int r = 0; r < data->mNumVerts; ++r) {
            // The deltas name mesh vertices, not originals, so they index the positions directly.
            const Vec3& p = pos[data->mDeltas[r].mVertexNr];
            EXPECT_LT(p.y, -1.5f) << expected[t].name;
            EXPECT_GT(p.z, 150.0f) << expected[t].name;
            // The offsets are stored packed and unpack against the value range of their own deform
            // data; with another target's minimum and maximum they would come out wrong.
            const Vec3 d = data->mDeltas[r].mPosition.ToVector3(data->mMinValue, data->mMaxValue);
            largest = std::max(largest, d.Length());
        }
        // The largest offset has to be big enough to show and small enough not to tear the face,
        // so it is bounded from both sides.
        EXPECT_GT(largest, 0.25f) << expected[t].name;
        EXPECT_LT(largest, 4.0f) << expected[t].name;
    }
    // The wink closes the coach's left eye only (and turns the normals of the vertices around).
    const auto* wink = static_cast<const Kinema::PMorphTargetStandard*>(setup->FindMorphTargetByNameNoCase("MESH_MORPH_WINK"));
    // The coach's left is +X. The limit of -0.5 instead of 0 leaves a little room around the
    // middle line.
    for (unsigned int r = 0; r < wink->GetDeformData(0)->mNumVerts; ++r)
        EXPECT_GT(pos[wink->GetDeformData(0)->mDeltas[r].mVertexNr].x, -0.5f);

    Node* hairNode = Find(coach::HairNode(mOptions));
    // The hair is a child of the head with neither deformers nor skin weights, so it moves rigidly
    // with its parent.
    EXPECT_EQ(hairNode->GetParentNode(), Find(coach::kHead));
    Mesh* hair = hairNode->GetMesh(0).GetPointer();
    ASSERT_NE(hair, nullptr);
    EXPECT_TRUE(hairNode->GetMeshDeformerStack(0).IsNull());
    EXPECT_EQ(hair->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1), nullptr);
    EXPECT_EQ(Skin(hair), nullptr);
    KCore::TAABB<float> box;
    // Unlike the body, the hair's vertices are relative to its node, so the box needs the node's
    // world matrix to land on top of the head.
    hair->CalcAABB(&box, world[hairNode->GetNodeIndex()], 1);
    EXPECT_GT(box.GetMax().z, 170.0f);  // on top of the head, once placed by its node
}

TEST_F(CoachTest, TheCoarseLevelIsMergedWithItsOwnMaterialsAndStacks) {
    ASSERT_EQ(mCoach->GetNumLODLevels(), 2u);
    Mesh* fine = MeshOf(coach::BodyNode(mOptions), 0);
    Mesh* coarse = MeshOf(coach::BodyNode(mOptions), 1);
    ASSERT_NE(coarse, nullptr);
    EXPECT_LT(coarse->GetNumVertices() * 2, fine->GetNumVertices());
    // Each level has its own stack bound to its own mesh. A stack shared with level 0 would deform
    // the fine mesh instead of the coarse one.
    EXPECT_EQ(Find(coach::BodyNode(mOptions))->GetMeshDeformerStack(1)->GetMesh(), coarse);
    EXPECT_EQ(Find(coach::HeadNode(mOptions))->GetMeshDeformerStack(1)->GetDeformer(0)->GetMesh(), MeshOf(coach::HeadNode(mOptions), 1));
    ASSERT_EQ(mCoach->GetNumMaterials(1), static_cast<unsigned int>(coach::NUM_MATERIALS));
    for (unsigned int m = 0; m < coach::NUM_MATERIALS; ++m) {
        // The levels hold separate material objects that carry the same ID, so a material can be
        // matched across levels by ID but not by pointer.
        EXPECT_NE(mCoach->GetMaterial(1, m).GetPointer(), mCoach->GetMaterial(0, m).GetPointer());
        EXPECT_EQ(mCoach->GetMaterial(1, m)->GetID(), mCoach->GetMaterial(0, m)->GetID());
    }
    const auto* hair = static_cast<const Kinema::StandardMaterial*>(mCoach->GetMaterial(0, coach::MATERIAL_HAIR).GetPointer());
    EXPECT_STREQ(hair->GetName(), "nerya_hair");
    ASSERT_EQ(hair->GetNumLayers(), 1u);
    EXPECT_STREQ(hair->GetLayer(0).GetFileName(), "nerya_hair_alpha_01.tga");
    EXPECT_FALSE(mCoach->GetMorphSetup(1).IsNull());
    // The morph setup is also made anew for each level, since the vertex numbers in its deltas fit
    // one mesh only.
    EXPECT_NE(mCoach->GetMorphSetup(1).GetPointer(), mCoach->GetMorphSetup(0).GetPointer());

    // A second coach with one level, no morphs and another model name. The name goes into the mesh
    // node names in lower case, so Ivrel gives mesh_ivrel_body.
    coach::Options one;
    one.levels = 1;
    one.morphs = false;
    one.model = "Ivrel";
    std::unique_ptr<Actor> single(coach::BuildCoach(one));
    EXPECT_EQ(single->GetNumLODLevels(), 1u);
    EXPECT_TRUE(single->GetMorphSetup(0).IsNull());
    EXPECT_NE(single->FindNodeByID(Kinema::GenerateID("mesh_ivrel_body")), nullptr);
    // Without morphs only the skinning deformer is left on the head, where the default coach has
    // two.
    EXPECT_EQ(single->FindNodeByID(Kinema::GenerateID("mesh_ivrel_head"))->GetMeshDeformerStack(0)->GetNumDeformers(), 1u);
}

// ---- The structure check --------------------------------------------------------------------------

TEST_F(CoachTest, PassesTheStructureCheckAndIsDeterministic) {
    KCore::String reason;
    EXPECT_TRUE(Kinema::CheckActorStructure(*mCoach, &reason)) << reason.AsChar();
    // Two builds with the same options must agree byte for byte, in each layer and in the indices,
    // for all three mesh nodes at both levels.
    std::unique_ptr<Actor> again(coach::BuildCoach());
    for (const std::string& node : {coach::BodyNode(mOptions), coach::HeadNode(mOptions), coach::HairNode(mOptions)})
        for (unsigned int lod = 0; lod < 2; ++lod) {
            Mesh* a = MeshOf(node, lod);
            Mesh* b = again->FindNodeByID(Kinema::GenerateID(node.c_str()))->GetMesh(lod).GetPointer();
            // Fatal, because the loop runs to the count of the first mesh and would read past the
            // layers of a shorter second one.
            ASSERT_EQ(a->GetNumVertexAttributeLayers(), b->GetNumVertexAttributeLayers());
            for (unsigned int l = 0; l < a->GetNumVertexAttributeLayers(); ++l) {
                auto* la = static_cast<Kinema::VertexAttributeLayerAbstractData*>(a->GetVertexAttributeLayer(l));
                auto* lb = static_cast<Kinema::VertexAttributeLayerAbstractData*>(b->GetVertexAttributeLayer(l));
                EXPECT_EQ(std::memcmp(la->GetData(), lb->GetData(), la->CalcTotalDataSizeInBytes(true)), 0) << node << l;
            }
            // Indices are 4 bytes each, so the byte count is four times the number of indices.
            EXPECT_EQ(std::memcmp(a->GetIndices(), b->GetIndices(), a->GetNumIndices() * 4u), 0) << node;
        }
}

TEST_F(CoachTest, TheStructureCheckRefusesEachBrokenActorWithItsReason) {
    const std::string body = coach::BodyNode(mOptions), head = coach::HeadNode(mOptions);
    // Each case damages one thing in a sound coach and gives a fragment of the reason expected.
    // The numbers are mostly the first invalid ones: 64 nodes have indices 0 to 63, so 64 is just
    // out of range. A lambda gets the fixture for finding meshes by node name and the actor for
    // the rest; both lead to the same coach.
    struct Case {
        const char* reason;
        std::function<void(CoachTest&, Actor&)> breakIt;
    };
    const Case cases[] = {
        {"node 5 \"Long_Neck\": its parent 7 does not come before it",
         [](CoachTest&, Actor& a) { a.GetNode(5)->SetParentIndex(7); }},
        {"node 5 \"Long_Neck\": its parent 900 is beyond the 64 nodes",
         [](CoachTest&, Actor& a) { a.GetNode(5)->SetParentIndex(900); }},
        {"node 3 \"Long_Spine02\": its child 64 is beyond the 64 nodes", [](CoachTest&, Actor& a) { a.GetNode(3)->AddChild(64); }},
        {"node 4 \"Long_Chest\" says it is node 9", [](CoachTest&, Actor& a) { a.GetNode(4)->SetNodeIndex(9); }},
        {"root node 70 is beyond the 64 nodes", [](CoachTest&, Actor& a) { a.AddRootNode(70); }},
        {"the repositioning node 64 is beyond", [](CoachTest&, Actor& a) { a.SetRepositioningNodeIndex(64); }},
        {"node group \"fingers\": node 99 is beyond", [](CoachTest&, Actor& a) { a.GetNodeGroup(0)->SetNode(3, 99); }},
        {"the motion source of node 2 is node 64", [](CoachTest&, Actor& a) { a.AllocateNodeMotionSources()[2] = 64; }},
        {"the bind pose holds 63 transforms for 64 nodes",
         [](CoachTest&, Actor& a) { a.GetTransformData().SetNumTransforms(63); }},
        {"\"mesh_nerya_body\" level 0 mesh: index 0 names vertex ",
         [body](CoachTest& t, Actor&) { t.MeshOf(body)->GetIndices()[0] = t.MeshOf(body)->GetNumVertices(); }},
        {"level 1 mesh: sub-mesh 1 uses material 6, the level has 6",
         [body](CoachTest& t, Actor&) { t.MeshOf(body, 1)->GetSubMesh(1)->SetMaterial(6); }},
        {"level 0 mesh: sub-mesh 0 covers vertices up to ",
         [body](CoachTest& t, Actor&) {
             Mesh* m = t.MeshOf(body);
             Kinema::SubMesh* old = m->GetSubMesh(0);
             // Starts at vertex 1 but still counts all the vertices, so the range ends one past
             // the last.
             m->SetSubMesh(0, new Kinema::SubMesh(m, 1, 0, m->GetNumVertices(), 6, 0, 0));
             // Deleted by hand once the new sub-mesh has taken over the slot; the mesh no longer
             // refers to the old one.
             delete old;
         }},
        {"level 0 mesh: sub-mesh 1 covers indices up to",
         [body](CoachTest& t, Actor&) {
             Mesh* m = t.MeshOf(body);
             Kinema::SubMesh* old = m->GetSubMesh(1);
             // Starts three indices before the end and asks for six, so the range runs three past
             // the buffer.
             m->SetSubMesh(1, new Kinema::SubMesh(m, 0, m->GetNumIndices() - 3, 3, 6, 1, 0));
             delete old;
         }},
        {"level 0 mesh: sub-mesh 0 names bone node 64", [body](CoachTest& t, Actor&) { t.MeshOf(body)->GetSubMesh(0)->SetBone(0, 64); }},
        {"level 0 mesh: original vertex 7 is influenced by node 300, beyond the 64 nodes",
         [body](CoachTest& t, Actor&) { Skin(t.MeshOf(body))->GetInfluence(7, 2).mNodeNr = 300; }},
        {"level 0 mesh: the influences of original vertex 0 lie outside their table",
         [body](CoachTest& t, Actor&) { Skin(t.MeshOf(body))->GetArray2D().GetIndexTable()[0].mStartIndex = 1u << 30; }},
        {"level 0 mesh: the skin influences have ",
         [body](CoachTest& t, Actor&) { Skin(t.MeshOf(body))->GetArray2D().RemoveRows(5, 5); }},
        {"level 0 mesh: vertex 3 comes from original vertex ",
         [body](CoachTest& t, Actor&) {
             Mesh* m = t.MeshOf(body);
             // Valid original numbers run from 0 to the count less one, so the count itself is the
             // first that is out of range.
             static_cast<unsigned int*>(m->FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS))[3] = m->GetNumOrgVertices();
         }},
        {"level 0 mesh: layer 6 (Normals) holds 10 attributes for ",
         [body](CoachTest& t, Actor&) {
             // The mesh already has layers 0 to 5, so the added one is reported as layer 6. The
             // attribute size of 12 bytes fits three floats; only the count of 10 is wrong.
             t.MeshOf(body)->AddVertexAttributeLayer(new Kinema::VertexAttributeLayerAbstractData(10, 1, 12, false));
         }},
        {"level 0 mesh: layer 6 (UV Coordinates) has 4-byte attributes, 8 needed",
         [body](CoachTest& t, Actor&) {
             Mesh* m = t.MeshOf(body);
             // Here the count is right and the size wrong: a UV pair takes two floats, 8 bytes,
             // and the layer offers 4.
             m->AddVertexAttributeLayer(new Kinema::VertexAttributeLayerAbstractData(m->GetNumVertices(), 3, 4, false));
         }},
        {"\"mesh_nerya_body\" level 0: the deformer stack is bound to another mesh",
         [body, head](CoachTest& t, Actor&) {
             // The head's stack keeps pointing to the head's mesh, so hanging it on the body node
             // makes the two disagree.
             t.Find(body)->SetMeshDeformerStack(t.Find(head)->GetMeshDeformerStack(0), 0);
         }},
        {"morph target \"mesh_morph_smile\": deform data 0 moves vertex 5000, beyond the ",
         [](CoachTest&, Actor& a) {
             // Target 1 is the smile and target 5 below the jaw, by the order of targets that the
             // morph test pins down.
             auto* smile = static_cast<Kinema::PMorphTargetStandard*>(a.GetMorphSetup(0)->GetMorphTarget(1));
             smile->GetDeformData(0)->mDeltas[0].mVertexNr = 5000;
         }},
        {"morph target \"mesh_morph_jaw\": transformation 1 is for node 64, beyond the 64 nodes",
         [](CoachTest&, Actor& a) {
             Kinema::PMorphTargetStandard::Transformation bad;
             bad.mNodeIndex = 64;
             // The jaw already has transformation 0, so the bad one is appended as number 1, which
             // the reason names.
             static_cast<Kinema::PMorphTargetStandard*>(a.GetMorphSetup(0)->GetMorphTarget(5))->AddTransformation(bad);
         }},
        {"node 11 is missing",
         [](CoachTest&, Actor& a) {
             delete a.GetNode(11);
             // Clearing the slot after the delete keeps the actor from holding a dangling pointer,
             // which the check or the actor's destructor would otherwise follow.
             a.SetNode(11, nullptr);
         }},
    };
    for (const Case& c : cases) {
        // A fresh coach each time, so the damage of one case cannot cause the refusal in the next.
        // The reset also destroys the coach broken before, so the destructor has to cope with each
        // kind of damage in the table.
        mCoach.reset(coach::BuildCoach());
        c.breakIt(*this, *mCoach);
        KCore::String reason;
        EXPECT_FALSE(Kinema::CheckActorStructure(*mCoach, &reason)) << c.reason;
        // Looks for a fragment rather than the whole text, because some reasons go on with vertex
        // or index counts that depend on the geometry.
        EXPECT_NE(std::string(reason.AsChar()).find(c.reason), std::string::npos)
            << "expected: " << c.reason << "\n     got: " << reason.AsChar();
        // The reason is optional: with a null pointer the check must give the same verdict and
        // write nothing.
        EXPECT_FALSE(Kinema::CheckActorStructure(*mCoach, nullptr));
    }
}

// ---- Memory ------------------------------------------------------------------------------------------

TEST_F(CoachTest, BuildingAndDestroyingTheCoachFreesEverything) {
    // The coach from SetUp has to go first, or its blocks would be part of the baseline and their
    // release would hide a leak.
    mCoach.reset();
    const long before = LiveNow();
    const long allocationsBefore = fctest::KCoreCounter::Get().allocations;
    mCoach.reset(coach::BuildCoach());
    // While the coach lives, each of these memory categories must hold at least one block. This
    // shows that the counter sees the build, so the equal totals at the end mean something.
    for (unsigned short category : {401, 400, 403, 404, 202, 204, 203, 201, 205, 6, 500, 501})
        EXPECT_GE(fctest::KCoreCounter::Get().LiveInCategory(category), 1) << category;
    EXPECT_GT(fctest::KCoreCounter::Get().allocations, allocationsBefore);
    mCoach.reset();
    // Live memory is back at the baseline, so whatever the build allocated was released with the
    // actor.
    EXPECT_EQ(LiveNow(), before);
}

// A plain TEST, since the fixture's SetUp builds a coach and would fail without the library. The
// shutdown comes first in case an earlier test in the process left the library started; the build
// must then return null.
TEST(CoachBuild, NeedsTheLibraryStarted) {
    Kinema::Initializer::Shutdown();
    EXPECT_EQ(coach::BuildCoach(), nullptr);
}

// ---- fctool anim mannequin -------------------------------------------------------------------------

TEST(CoachTool, MannequinListsTheCoach) {
    const CommandResult text = RunCommand(std::string(FC_FCTOOL) + " anim mannequin");
    ASSERT_EQ(text.status, 0) << text.err;
    // The listing is tied to exact numbers, so a change to the geometry or the node count must be
    // carried over here. The layers appear in their index order, 0 to 5, the order behind the
    // layer 6 in the structure check reasons.
    for (const char* fragment : {"actor \"Nerya\": 64 nodes, 2 levels of detail, structure sound", "Long_Hips",
                              "New_left_eye", "mesh_nerya_body level 0: 10418 vertices", "mesh_nerya_hair level 1",
                              "layers: Positions, Normals, UV Coordinates, UV Coordinates, Original Vertex Numbers, Tangents",
                              "sub-mesh 1:", "level 1 material 4: nerya_hair (StandardMaterial) nerya_hair_alpha_01.tga",
                              "levels of detail: 2"})
        EXPECT_NE(text.out.find(fragment), std::string::npos) << fragment;

    const CommandResult json = RunCommand(std::string(FC_FCTOOL) + " anim mannequin --json --mesh mesh_nerya_hair");
    ASSERT_EQ(json.status, 0) << json.err;
    // These fragments fix the shape of the JSON: key order, no spaces, and -1 for a node without a
    // parent. 39872 is 4 * 9968, in line with four influences for each original vertex.
    for (const char* fragment : {"{\"nodes\":[", "{\"index\":0,\"name\":\"Long_Hips\",\"parent\":-1,\"pos\":[0,0,96],\"rot\":[0,0,0,1]}",
                              "\"meshes\":[", "{\"node\":\"mesh_nerya_body\",\"lod\":0,\"vertices\":10418,",
                              "\"influences\":39872", "\"positions\":[", "\"tangents\":[", "\"indices\":[0,"})
        EXPECT_NE(json.out.find(fragment), std::string::npos) << fragment;
    EXPECT_EQ(json.out.find("\"positions\"", json.out.find("mesh_nerya_head")), json.out.find("\"positions\"", json.out.find("mesh_nerya_hair")))
        << "only the asked node lists its arrays";
    EXPECT_EQ(json.out.back(), '\n');

    // A name with no mesh on it is refused with status 2 and a message on the error stream that
    // repeats the name. An unknown option ends with the same status.
    const CommandResult unknown = RunCommand(std::string(FC_FCTOOL) + " anim mannequin --mesh Long_Head");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no mesh on a node named 'Long_Head'"), std::string::npos) << unknown.err;
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " anim mannequin --bogus").status, 2);
}

}  // namespace
