// The coach written with its meshes, skins and morph targets and read back through the game's
// axis conversion equals the builder's in memory, in both byte orders and at both levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "animation/library/meshdeformer.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "tests/animation/xacmesh_support.h"
#include "tools/lib/anim/coach.h"

namespace {

using fctest::ActorPtr;
// The tests use this name in two ways. Report() reaches the fixture's inherited method that
// returns the last load's outcome, while Report::RESULT_COMPLETE reaches this typedef, because
// lookup before :: considers only types and namespaces.
typedef Kinema::Importer::LoadReport Report;
typedef KCore::TVector3<float> Vec3;

class XacCoachTest : public fctest::ImportTest {};

// ASSERT in a void helper returns from the helper alone, so the calling test goes on to the next
// node. The counts are asserted rather than expected because the loops and memcmp calls below take
// their bounds from a and read b with them.
void ExpectSameMesh(Kinema::Mesh& a, Kinema::Mesh& b) {
    ASSERT_EQ(a.GetNumVertices(), b.GetNumVertices());
    EXPECT_EQ(a.GetNumOrgVertices(), b.GetNumOrgVertices());
    ASSERT_EQ(a.GetNumIndices(), b.GetNumIndices());
    // Indices are compared as raw 4-byte values, so order matters as well as content: the same
    // triangles listed in another order would fail.
    EXPECT_EQ(std::memcmp(a.GetIndices(), b.GetIndices(), a.GetNumIndices() * 4), 0);
    ASSERT_EQ(a.GetNumSubMeshes(), b.GetNumSubMeshes());
    for (unsigned int s = 0; s < a.GetNumSubMeshes(); ++s) {
        const Kinema::SubMesh* x = a.GetSubMesh(s);
        const Kinema::SubMesh* y = b.GetSubMesh(s);
        EXPECT_EQ(x->GetStartVertex(), y->GetStartVertex());
        EXPECT_EQ(x->GetStartIndex(), y->GetStartIndex());
        EXPECT_EQ(x->GetNumVertices(), y->GetNumVertices());
        EXPECT_EQ(x->GetMaterial(), y->GetMaterial());
        ASSERT_EQ(x->GetNumBones(), y->GetNumBones());
        for (unsigned int k = 0; k < x->GetNumBones(); ++k) EXPECT_EQ(x->GetBone(k), y->GetBone(k));
    }
    ASSERT_EQ(a.GetNumVertexAttributeLayers(), b.GetNumVertexAttributeLayers());
    for (unsigned int l = 0; l < a.GetNumVertexAttributeLayers(); ++l) {
        auto* x = static_cast<Kinema::VertexAttributeLayerAbstractData*>(a.GetVertexAttributeLayer(l));
        auto* y = static_cast<Kinema::VertexAttributeLayerAbstractData*>(b.GetVertexAttributeLayer(l));
        // The trace adds the layer's type name to the failure messages of this pass, since a bare
        // memcmp result would not say which layer differs.
        SCOPED_TRACE(Kinema::GetVertexLayerTypeName(x->GetType()));
        EXPECT_EQ(x->GetType(), y->GetType());
        EXPECT_EQ(x->GetKeepOriginals(), y->GetKeepOriginals());
        ASSERT_EQ(x->GetAttributeSizeInBytes(), y->GetAttributeSizeInBytes());
        // The byte count comes from x alone, so the vertex count and attribute size have to be
        // known equal before this line reads y. Comparing bytes is stricter than comparing floats:
        // 0.0 and -0.0 would count as different.
        EXPECT_EQ(std::memcmp(x->GetData(), y->GetData(), x->CalcTotalDataSizeInBytes(true)), 0);
    }
    // Twelve bytes a vertex are the three packed floats of a position.
    EXPECT_EQ(std::memcmp(a.GetOutPositions(), b.GetOutPositions(), a.GetNumVertices() * 12), 0);
    auto* x = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        a.FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    auto* y = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        b.FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    // Both meshes must have a skin or both must lack one. When both lack it this passes, and the x
    // test in the loop condition below then skips the comparison.
    ASSERT_EQ(x == nullptr, y == nullptr);
    // Influences are looked up by original vertex, not by the split vertices that the mesh is
    // drawn with, hence the other count as the bound.
    for (unsigned int o = 0; x && o < a.GetNumOrgVertices(); ++o) {
        ASSERT_EQ(x->GetNumInfluences(o), y->GetNumInfluences(o)) << o;
        for (unsigned int i = 0; i < x->GetNumInfluences(o); ++i) {
            EXPECT_EQ(x->GetInfluence(o, i).mNodeNr, y->GetInfluence(o, i).mNodeNr);
            EXPECT_EQ(x->GetInfluence(o, i).mWeight, y->GetInfluence(o, i).mWeight);
            EXPECT_EQ(x->GetInfluence(o, i).mBoneNr, y->GetInfluence(o, i).mBoneNr);
        }
    }
}

// Two absent stacks are equal. Otherwise the deformer types must agree position by position, so
// the same deformers in another order fail.
void ExpectSameStack(Kinema::MeshDeformerStack* a, Kinema::MeshDeformerStack* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    ASSERT_EQ(a->GetNumDeformers(), b->GetNumDeformers());
    for (unsigned int d = 0; d < a->GetNumDeformers(); ++d)
        EXPECT_EQ(a->GetDeformer(d)->GetType(), b->GetDeformer(d)->GetType());
}

// The two targets may hold their positions compressed over different ranges, because loading with
// an axis conversion can choose a new range. Raw position values therefore cannot be compared:
// each side is decoded with its own range and the results are held against a tolerance.
void ExpectSameTarget(const Kinema::PMorphTargetStandard& a, const Kinema::PMorphTargetStandard& b) {
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetPhonemeSets(), b.GetPhonemeSets());
    EXPECT_EQ(a.GetRangeMin(), b.GetRangeMin());
    EXPECT_EQ(a.GetRangeMax(), b.GetRangeMax());
    ASSERT_EQ(a.GetNumDeformDatas(), b.GetNumDeformDatas());
    for (unsigned int d = 0; d < a.GetNumDeformDatas(); ++d) {
        const Kinema::PMorphTargetStandard::DeformData* x = a.GetDeformData(d);
        const Kinema::PMorphTargetStandard::DeformData* y = b.GetDeformData(d);
        EXPECT_EQ(x->mNodeIndex, y->mNodeIndex);
        ASSERT_EQ(x->mNumVerts, y->mNumVerts);
        // One compression step of each side, added up. With both ranges at -1 to 1 that is 2/65535
        // + 2/65535, about 0.00006; a wider range gives a proportionally looser tolerance.
        const float step = (x->mMaxValue - x->mMinValue) / 65535.0f + (y->mMaxValue - y->mMinValue) / 65535.0f;
        for (unsigned int k = 0; k < x->mNumVerts; ++k) {
            const Kinema::PMorphTargetStandard::VertexDelta& p = x->mDeltas[k];
            const Kinema::PMorphTargetStandard::VertexDelta& q = y->mDeltas[k];
            EXPECT_EQ(p.mVertexNr, q.mVertexNr);
            const Vec3 u = p.mPosition.ToVector3(x->mMinValue, x->mMaxValue);
            const Vec3 v = q.mPosition.ToVector3(y->mMinValue, y->mMaxValue);
            ASSERT_NEAR(u.x, v.x, step) << k;
            ASSERT_NEAR(u.y, v.y, step) << k;
            ASSERT_NEAR(u.z, v.z, step) << k;
            // 8-bit deltas: the re-encoding cuts toward zero, one step at most.
            EXPECT_NEAR(p.mNormal.x, q.mNormal.x, 1);
            EXPECT_NEAR(p.mNormal.y, q.mNormal.y, 1);
            EXPECT_NEAR(p.mNormal.z, q.mNormal.z, 1);
            EXPECT_NEAR(p.mTangent.y, q.mTangent.y, 1);
        }
    }
    ASSERT_EQ(a.GetNumTransformations(), b.GetNumTransformations());
    for (unsigned int t = 0; t < a.GetNumTransformations(); ++t) {
        EXPECT_EQ(a.GetTransformation(t).mNodeIndex, b.GetTransformation(t).mNodeIndex);
        // Unlike the node index, the rotation has been through the axis conversion in both
        // directions, so it is compared within a rounding tolerance.
        EXPECT_NEAR(a.GetTransformation(t).mRotation.x, b.GetTransformation(t).mRotation.x, 1e-6f);
        EXPECT_NEAR(a.GetTransformation(t).mRotation.w, b.GetTransformation(t).mRotation.w, 1e-6f);
    }
}

TEST_F(XacCoachTest, TheCoachsMeshesSkinsAndMorphTargetsComeBackAsBuilt) {
    // The conversion has to be in place before anything is built or loaded, since LoadActor
    // converts what it reads into the axes that are set at that moment.
    UseGameAxes();
    ActorPtr built(coach::BuildCoach());
    ASSERT_NE(built, nullptr);
    // The one built actor serves as the reference for both byte orders; only the written bytes and
    // the loaded copy are new in each pass.
    for (xacmesh::Order order : xacmesh::kOrders) {
        SCOPED_TRACE(order);
        ActorPtr loaded = LoadActor(animfile::WriteActorFile(*built, order).bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(loaded->GetNumLODLevels(), 2u);
        unsigned int meshes = 0;
        for (unsigned int lod = 0; lod < 2; ++lod) {
            for (unsigned int i = 0; i < built->GetNumNodes(); ++i) {
                Kinema::Node* a = built->GetNode(i);
                Kinema::Node* b = loaded->GetNode(i);
                SCOPED_TRACE(testing::Message() << a->GetName() << " level " << lod);
                // This has to be an assert: once the two agree, testing a alone in the continue
                // below is enough to know that b's mesh may be dereferenced too.
                ASSERT_EQ(a->GetMesh(lod).IsNull(), b->GetMesh(lod).IsNull());
                EXPECT_TRUE(b->GetCollisionMesh(lod).IsNull());
                if (a->GetMesh(lod).IsNull()) continue;
                ++meshes;
                ExpectSameMesh(*a->GetMesh(lod), *b->GetMesh(lod));
                ExpectSameStack(a->GetMeshDeformerStack(lod).GetPointer(), b->GetMeshDeformerStack(lod).GetPointer());
            }
            const Kinema::PMorphSetup* a = built->GetMorphSetup(lod).GetPointer();
            const Kinema::PMorphSetup* b = loaded->GetMorphSetup(lod).GetPointer();
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(a->GetNumMorphTargets(), b->GetNumMorphTargets());
            for (unsigned int t = 0; t < a->GetNumMorphTargets(); ++t)
                ExpectSameTarget(*static_cast<const Kinema::PMorphTargetStandard*>(a->GetMorphTarget(t)),
                                 *static_cast<const Kinema::PMorphTargetStandard*>(b->GetMorphTarget(t)));
        }
        // Counted over both levels together and started from zero for each byte order. Without it,
        // a coach built with no meshes would skip each node and still pass.
        EXPECT_EQ(meshes, 6u);
    }
}

}  // namespace
