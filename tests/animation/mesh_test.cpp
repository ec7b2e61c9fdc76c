// Meshes and their layers (search, tangents, bounds, clones, attribute removal and swaps),
// deformer stacks (update order, search, removal, insertion, clones) and library materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "tests/support/kinema_fixture.h"

namespace {

using Kinema::Mesh;
using Kinema::MeshDeformerStack;
using Kinema::VertexAttributeLayerAbstractData;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TVector2<float> Vec2;
using fctest::RecordingDeformer;

class MeshTest : public fctest::KinemaTest {};

// Builds a layer with one entry of `floats` floats per mesh vertex, hands it to the mesh and
// returns it for later comparison; callers never delete it. `values` must hold at least
// GetNumVertices() * floats entries, because the copy takes its length from the layer. For the
// quad's positions that is 4 * 3 floats, 48 bytes.
VertexAttributeLayerAbstractData* AddLayer(Mesh* mesh, unsigned int type, unsigned int floats, bool keep,
                                           const std::vector<float>& values) {
    auto* layer = new VertexAttributeLayerAbstractData(mesh->GetNumVertices(), type, floats * 4, keep);
    mesh->AddVertexAttributeLayer(layer);
    // The argument false counts one part only, so just the originals are written here and the
    // current values still need the reset that follows.
    std::memcpy(layer->GetOriginalData(), values.data(), layer->CalcTotalDataSizeInBytes(false));
    // Brings the current part in line with the originals. For a layer built with keep = false both
    // pointers name the same memory, and the values stay as they are.
    layer->ResetToOriginalData();
    mesh->UpdateBufferedLayer(layer);
    return layer;
}

// A 2 x 1 quad in the XY plane, two triangles, UVs over the unit square (u mirrored on request),
// every normal `normal`; `extra` vertices belong to no triangle.
std::unique_ptr<Mesh> Quad(bool mirrorU, const Vec3& normal, unsigned int extra = 0) {
    const unsigned int n = 4 + extra;
    // Two polygons give room for the six indices copied in at the end; vertex and original vertex
    // counts are both n, so extra vertices count in each.
    std::unique_ptr<Mesh> mesh(new Mesh(n, 2, n));
    std::vector<float> positions = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0};
    std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    // Steps over u, v pairs, so only u is mirrored: the row 0, 0, 1, 0 becomes 1, 0, 0, 0 and
    // every v keeps its value.
    if (mirrorU)
        for (size_t i = 0; i < uvs.size(); i += 2) uvs[i] = 1 - uvs[i];
    std::vector<float> normals;
    for (unsigned int v = 0; v < n; ++v) normals.insert(normals.end(), {normal.x, normal.y, normal.z});
    // Extra vertices need a position and a UV as well, since each layer is filled for all n
    // vertices. Vertices 4 and 5 land at x = 9 and x = 10, away from the quad.
    for (unsigned int v = 4; v < n; ++v) {
        positions.insert(positions.end(), {5.0f + v, 0, 0});
        uvs.insert(uvs.end(), {0.5f, 0.5f});
    }
    // Three layers in a fixed order; tests rely on the count of three when they expect four after
    // a tangent layer is added. UVs are the ones stored without originals.
    AddLayer(mesh.get(), Kinema::LAYERTYPE_POSITIONS, 3, true, positions);
    AddLayer(mesh.get(), Kinema::LAYERTYPE_NORMALS, 3, true, normals);
    AddLayer(mesh.get(), Kinema::LAYERTYPE_UVCOORDS, 2, false, uvs);
    // Both triangles share the diagonal from vertex 0 to vertex 2 and wind the same way, so their
    // face tangents agree and add up at the shared corners.
    const unsigned int indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(mesh->GetIndices(), indices, sizeof indices);
    return mesh;
}

// Points at the four floats of vertex v: x, y, z and the handedness sign. The mesh must already
// have a tangent layer, as the offset is added to whatever the search returns. `original` picks
// the kept copy over the current one.
const float* Tangent(Mesh& mesh, unsigned int v, bool original) {
    const void* data = original ? mesh.FindOriginalVertexData(Kinema::LAYERTYPE_TANGENTS)
                                : mesh.FindVertexData(Kinema::LAYERTYPE_TANGENTS);
    return static_cast<const float*>(data) + 4 * v;
}

// ---- Meshes and layers -------------------------------------------------------------------------

TEST_F(MeshTest, ZeroPolygonsMeanNoIndexArrayInTheMeshOrItsClone) {
    // Different vertex and original vertex counts, so that a clone mixing up the two would show in
    // the last checks.
    Mesh mesh(5, 0, 3);
    EXPECT_EQ(mesh.GetIndices(), nullptr);
    EXPECT_EQ(mesh.GetNumIndices(), 0u);
    EXPECT_EQ(mesh.GetOutArraySize(), 64u);
    std::unique_ptr<Mesh> clone(mesh.Clone(nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetIndices(), nullptr);
    EXPECT_EQ(clone->GetNumIndices(), 0u);
    EXPECT_EQ(clone->GetNumVertices(), 5u);
    EXPECT_EQ(clone->GetNumOrgVertices(), 3u);
}

TEST_F(MeshTest, FindVertexDataCountsOccurrencesOfOneType) {
    std::unique_ptr<Mesh> mesh = Quad(false, Vec3(0, 0, 1));
    // The second argument is a zero-based occurrence among layers of the asked type, not an index
    // into all layers. The quad has one UV set, so occurrence 1 is null until another is added.
    EXPECT_EQ(mesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1), nullptr);
    auto* second = AddLayer(mesh.get(), Kinema::LAYERTYPE_UVCOORDS, 2, false, std::vector<float>(8, 0.25f));
    EXPECT_EQ(mesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1), second->GetData());
    // This layer keeps no originals, so asking for its original data gives the current data
    // instead of null.
    EXPECT_EQ(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_UVCOORDS, 1), second->GetData());
    EXPECT_NE(mesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 0), second->GetData());
    EXPECT_EQ(mesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 2), nullptr);
    EXPECT_EQ(mesh->FindVertexAttributeLayer(Kinema::LAYERTYPE_UVCOORDS, 1), second);
    EXPECT_EQ(mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO), nullptr);
    // Positions keep originals (two copies), UVs do not (one).
    EXPECT_NE(mesh->FindOriginalVertexData(Kinema::LAYERTYPE_POSITIONS), mesh->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
}

TEST_F(MeshTest, TangentsOfAQuadAgainstHandResults) {
    // The face formula gives tangent (2, 0, 0) and binormal (0, 1, 0) for the plain quad, so
    // T = (1, 0, 0) and (T x B) . N = 1; mirrored UVs turn T and the handedness; a tilted normal
    // takes its share out of T: (1, 0, 0) - 0.6 (0.6, 0, 0.8) = (0.64, 0, -0.48) -> (0.8, 0, -0.6).
    struct Case {
        bool mirror;
        Vec3 normal;
        float expected[4];
    } cases[] = {
        {false, Vec3(0, 0, 1), {1, 0, 0, 1}},
        {true, Vec3(0, 0, 1), {-1, 0, 0, -1}},
        {false, Vec3(0.6f, 0, 0.8f), {0.8f, 0, -0.6f, 1}},
        {false, Vec3(0, 0, -1), {1, 0, 0, -1}},
    };
    // The fourth number is the sign of (T x B) . N. Mirrored, T = (-1, 0, 0) and B = (0, 1, 0)
    // give T x B = (0, 0, -1), hence -1 against the normal (0, 0, 1). In the last case T and B are
    // the plain ones and the normal is flipped, which gives -1 with an unchanged T.
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> mesh = Quad(c.mirror, c.normal);
        mesh->CalcTangents(0);
        ASSERT_EQ(mesh->GetNumVertexAttributeLayers(), 4u);
        // Two distinct addresses are required first; otherwise the current = original comparison
        // below would compare a float with itself.
        EXPECT_NE(Tangent(*mesh, 0, false), Tangent(*mesh, 0, true)) << "the new layer keeps originals";
        for (unsigned int v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(Tangent(*mesh, v, false)[k], c.expected[k], 1e-6) << "mirror " << c.mirror << " v" << v;
                EXPECT_EQ(Tangent(*mesh, v, true)[k], Tangent(*mesh, v, false)[k]) << "current = original";
            }
    }
}

TEST_F(MeshTest, TangentsOverwriteTheFirstTangentLayer) {
    std::unique_ptr<Mesh> mesh = Quad(false, Vec3(0, 0, 1));
    // Sixteen sevens fill four vertices of four floats. No component of the expected result is 7,
    // so a value left over from before the call is recognisable.
    auto* existing = AddLayer(mesh.get(), Kinema::LAYERTYPE_TANGENTS, 4, true, std::vector<float>(16, 7.0f));
    mesh->CalcTangents(0);
    // Three quad layers plus the one added here: the calculation reused it, which the pointer
    // comparison confirms, and no second tangent layer appeared.
    EXPECT_EQ(mesh->GetNumVertexAttributeLayers(), 4u);
    EXPECT_EQ(mesh->FindVertexAttributeLayer(Kinema::LAYERTYPE_TANGENTS), existing);
    EXPECT_EQ(mesh->FindVertexAttributeLayer(Kinema::LAYERTYPE_TANGENTS, 1), nullptr);
    for (unsigned int v = 0; v < 4; ++v) {
        // Reads x from the current part and the handedness from the originals, so both parts must
        // have been rewritten.
        EXPECT_FLOAT_EQ(Tangent(*mesh, v, false)[0], 1.0f);
        EXPECT_FLOAT_EQ(Tangent(*mesh, v, true)[3], 1.0f);
    }
}

TEST_F(MeshTest, CollinearUVsGiveTheZAxisAndTangentCrossCx) {
    // e1 = (1, 0, 0), e2 = (0, 1, 0), UV steps (1, 1) and (2, 2): no axis has |c.x| > epsilon, and
    // cx = (1, 1, 1) x (0, 2, 2) = (0, -2, 2), so the binormal is (0, 0, 1) x cx = (2, 0, 0).
    Vec3 tangent, binormal;
    // The results are raw face vectors, not unit ones: the binormal keeps its length of 2.
    // Normalising is left to the per-vertex step, as the quad's (2, 0, 0) ending up as (1, 0, 0)
    // shows.
    Mesh::CalcTangentAndBiNormalForFace(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec2(0, 0), Vec2(1, 1), Vec2(2, 2),
                                        &tangent, &binormal);
    EXPECT_EQ(tangent, Vec3(0, 0, 1));
    EXPECT_EQ(binormal, Vec3(2, 0, 0));
    // The binormal pointer may be null; the tangent must come out the same without it.
    Mesh::CalcTangentAndBiNormalForFace(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec2(0, 0), Vec2(1, 1), Vec2(2, 2),
                                        &tangent, nullptr);
    EXPECT_EQ(tangent, Vec3(0, 0, 1));
}

TEST_F(MeshTest, AVertexOfNoTriangleGetsAPlainTangentInsteadOfNaN) {
    // Two extra vertices, 4 and 5, which the index list never names, so no face adds anything to
    // their tangent sum and there is no direction to normalise.
    std::unique_ptr<Mesh> mesh = Quad(false, Vec3(0, 0, 1), 2);
    mesh->CalcTangents(0);
    for (unsigned int v = 4; v < 6; ++v)
        for (int k = 0; k < 4; ++k) {
            // Expects exactly (1, 0, 0, 1). NaN compares unequal to everything, itself included,
            // so the equality check would also catch a zero vector divided by its length.
            EXPECT_EQ(Tangent(*mesh, v, false)[k], k == 0 || k == 3 ? 1.0f : 0.0f) << v;
            EXPECT_EQ(Tangent(*mesh, v, true)[k], k == 0 || k == 3 ? 1.0f : 0.0f) << v;
        }
    EXPECT_FLOAT_EQ(Tangent(*mesh, 2, false)[0], 1.0f);
}

TEST_F(MeshTest, TangentsWithoutTheirUVSetOrOutsideIndicesChangeNothingBad) {
    std::unique_ptr<Mesh> mesh = Quad(false, Vec3(0, 0, 1));
    // Asks for the second UV set of a mesh that has one. The call must return before adding a
    // layer, leaving the three from the quad.
    mesh->CalcTangents(1);
    EXPECT_EQ(mesh->GetNumVertexAttributeLayers(), 3u);
    EXPECT_EQ(mesh->FindVertexData(Kinema::LAYERTYPE_TANGENTS), nullptr);
    // A triangle naming a vertex beyond the mesh adds nothing (its vertices 0 and 2 keep the
    // first triangle's tangent).
    mesh->GetIndices()[4] = 99;
    // Entry 4 is the middle corner of the second triangle, which now reads (0, 99, 3), while the
    // first is still (0, 1, 2). The mesh has vertices 0 to 3, so 99 must be rejected before it is
    // used to reach vertex data.
    mesh->CalcTangents(0);
    EXPECT_FLOAT_EQ(Tangent(*mesh, 0, false)[0], 1.0f);
    EXPECT_EQ(Tangent(*mesh, 3, false)[0], 1.0f);  // in no counted triangle
}

TEST_F(MeshTest, RemoveAttributesTakesItsBoundsInEitherOrder) {
    // Both bounds are inclusive and may come in either order: 3 and 5 remove the entries 3, 4 and
    // 5, leaving 8 - 3 = 5.
    for (const auto& bounds : {std::make_pair(5u, 3u), std::make_pair(3u, 5u)}) {
        VertexAttributeLayerAbstractData layer(8, Kinema::LAYERTYPE_ORGVTXNUMBERS, 4, true);
        unsigned int* data = static_cast<unsigned int*>(layer.GetData());
        // With originals kept, one block holds both parts back to back: eight current values, then
        // eight originals. The offset of 100 tells which part a surviving value came from.
        for (unsigned int i = 0; i < 8; ++i) {
            data[i] = i;
            data[8 + i] = 100 + i;
        }
        layer.RemoveAttributes(bounds.first, bounds.second);
        ASSERT_EQ(layer.GetNumAttributes(), 5u);
        // Five attributes of 4 bytes in two parts: 5 * 4 * 2 = 40.
        EXPECT_EQ(layer.CalcTotalDataSizeInBytes(true), 40u);
        // Both pointers are fetched again after the removal, since the originals now start at a
        // different place; `data` from above is not used any more.
        const unsigned int* current = static_cast<const unsigned int*>(layer.GetData());
        const unsigned int* original = static_cast<const unsigned int*>(layer.GetOriginalData());
        const unsigned int kept[5] = {0, 1, 2, 6, 7};
        for (unsigned int i = 0; i < 5; ++i) {
            EXPECT_EQ(current[i], kept[i]) << bounds.first;
            EXPECT_EQ(original[i], 100 + kept[i]) << bounds.first;
        }
        // The originals must close up behind the shortened current part, at entry 5 instead of 8,
        // or later offsets computed from the attribute count would miss them.
        EXPECT_EQ(original, current + 5);
    }
}

TEST_F(MeshTest, SwapAttributesSwapsBothPartsAndALayerWithoutOriginalsHasOnePart) {
    VertexAttributeLayerAbstractData kept(4, Kinema::LAYERTYPE_POSITIONS, 12, true);
    float* data = static_cast<float*>(kept.GetData());
    for (int i = 0; i < 24; ++i) data[i] = static_cast<float>(i);
    // Each attribute is three floats and each part twelve. Swapping 0 and 3 exchanges floats 0-2
    // with 9-11 and, among the originals, 12-14 with 21-23; so data[12] becomes 21 and data[23]
    // becomes 14.
    kept.SwapAttributes(0, 3);
    EXPECT_EQ(data[0], 9.0f);
    EXPECT_EQ(data[9], 0.0f);
    EXPECT_EQ(data[12], 21.0f);
    EXPECT_EQ(data[23], 14.0f);

    VertexAttributeLayerAbstractData plain(4, Kinema::LAYERTYPE_UVCOORDS, 8, false);
    EXPECT_EQ(plain.GetOriginalData(), plain.GetData());
    float* uv = static_cast<float*>(plain.GetData());
    for (int i = 0; i < 8; ++i) uv[i] = static_cast<float>(i);
    // With a single part there is nothing to restore from, so the reset must leave the values
    // untouched.
    plain.ResetToOriginalData();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[i], static_cast<float>(i));
    // Asking for the originals too adds nothing when none are kept: 4 * 8 = 32 bytes, not 64.
    EXPECT_EQ(plain.CalcTotalDataSizeInBytes(true), 32u);
}

TEST_F(MeshTest, CalcAABBVisitsEveryNthVertexThroughTheMatrix) {
    std::unique_ptr<Mesh> mesh(new Mesh(5, 0, 5));
    // Vertices 1 and 3 are far outliers that a step of 2 passes over; a step of 1 takes them in,
    // which makes the two boxes easy to tell apart.
    AddLayer(mesh.get(), Kinema::LAYERTYPE_POSITIONS, 3, true, {0, 0, 0, 100, 100, 100, 1, 2, 3, -100, 0, 0, -1, 5, -2});
    KCore::TAABB<float> box;
    mesh->CalcAABB(&box, KCore::TMatrix<float>(), 2);  // vertices 0, 2, 4
    EXPECT_EQ(box.GetMin(), Vec3(-1, 0, -2));
    EXPECT_EQ(box.GetMax(), Vec3(1, 5, 3));
    mesh->CalcAABB(&box, KCore::TMatrix<float>(), 1);
    EXPECT_EQ(box.GetMin(), Vec3(-100, 0, -2));
    EXPECT_EQ(box.GetMax(), Vec3(100, 100, 100));
    KCore::TMatrix<float> turn;
    turn.SetRotationMatrixZ(KCore::Math::halfPi);  // (x, y) -> (-y, x), then moved by (10, 0, 0)
    turn.SetTranslation(Vec3(10, 0, 0));
    // Vertices 0, 2 and 4 go to (10, 0), (8, 1) and (5, -1) in x and y, hence the ranges 5 to 10
    // and -1 to 1. The box still held the limits of -100 and 100 from the call before, so each
    // call has to start from an empty box.
    mesh->CalcAABB(&box, turn, 2);
    EXPECT_NEAR(box.GetMin().x, 5, 1e-5);
    EXPECT_NEAR(box.GetMax().x, 10, 1e-5);
    EXPECT_NEAR(box.GetMin().y, -1, 1e-5);
    EXPECT_NEAR(box.GetMax().y, 1, 1e-5);
    Mesh bare(3, 0, 3);
    // The step of 0 does no harm here because there are no positions to walk. The box comes back
    // inverted, minimum above maximum, rather than keeping the previous result.
    bare.CalcAABB(&box, KCore::TMatrix<float>(), 0);  // no positions: empty
    EXPECT_EQ(box.GetMin().x, 3.40282e+38f);
    EXPECT_EQ(box.GetMax().x, -3.40282e+38f);
}

TEST_F(MeshTest, CloneCopiesIndicesSubMeshesAndLayersIntoNewObjects) {
    std::unique_ptr<Mesh> mesh = Quad(false, Vec3(0, 0, 1));
    mesh->CalcTangents(0);
    // The part spans the quad's 4 vertices and 6 indices, uses material 1 and has two bone slots,
    // filled with 4 and 7 so that a clone losing the bone list would differ.
    auto* part = new Kinema::SubMesh(mesh.get(), 0, 0, 4, 6, 1, 2);
    part->SetBone(0, 4);
    part->SetBone(1, 7);
    mesh->AddSubMesh(part);
    std::unique_ptr<Mesh> clone(mesh->Clone(nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetNumIndices(), 6u);
    EXPECT_NE(clone->GetIndices(), mesh->GetIndices());
    // Six indices of 4 bytes each make the 24 bytes compared.
    EXPECT_EQ(std::memcmp(clone->GetIndices(), mesh->GetIndices(), 24), 0);
    ASSERT_EQ(clone->GetNumSubMeshes(), 1u);
    // The copied part must refer to the clone; a pointer back to the source mesh would dangle once
    // that mesh is destroyed.
    EXPECT_EQ(clone->GetSubMesh(0)->GetMesh(), clone.get());
    EXPECT_EQ(clone->GetSubMesh(0)->GetMaterial(), 1u);
    EXPECT_EQ(clone->GetSubMesh(0)->GetBone(1), 7u);
    ASSERT_EQ(clone->GetNumVertexAttributeLayers(), 4u);
    for (unsigned int l = 0; l < 4; ++l) {
        auto* a = static_cast<VertexAttributeLayerAbstractData*>(mesh->GetVertexAttributeLayer(l));
        auto* b = static_cast<VertexAttributeLayerAbstractData*>(clone->GetVertexAttributeLayer(l));
        EXPECT_NE(a, b);
        EXPECT_EQ(a->GetType(), b->GetType());
        EXPECT_EQ(a->GetKeepOriginals(), b->GetKeepOriginals());
        // Compares current values and originals in one go, as the two parts are contiguous: 96
        // bytes for positions, 32 for the UVs, which have one part.
        EXPECT_EQ(std::memcmp(a->GetData(), b->GetData(), a->CalcTotalDataSizeInBytes(true)), 0) << l;
    }
}

// ---- Deformer stacks -------------------------------------------------------------------------------

TEST_F(MeshTest, AStackRunsItsEnabledDeformersInOrderAndNothingWhenAllAreDisabled) {
    // Declared before the stack so that it outlives it: the deformers still write to the log while
    // they are being deleted.
    std::vector<std::string> log;
    Mesh mesh(3, 1, 3);
    {
        // The inner scope ends the stack's life before the log is compared, which puts the
        // deletions into the expected list. The stack owns its deformers and deletes them from the
        // last to the first.
        MeshDeformerStack stack(&mesh);
        stack.Update(nullptr, nullptr, 0.1f);  // empty
        auto* a = new RecordingDeformer(&mesh, 2, "a", &log);
        auto* b = new RecordingDeformer(&mesh, 1, "b", &log);
        stack.AddDeformer(a);
        stack.AddDeformer(b);
        a->SetEnabled(false);
        b->SetEnabled(false);
        stack.Update(nullptr, nullptr, 0.1f);
        EXPECT_TRUE(log.empty());
        b->SetEnabled(true);
        // Only b is enabled, giving a single entry; after a is enabled too, the next update logs a
        // before b, the order in which they were added.
        stack.Update(nullptr, nullptr, 0.1f);
        a->SetEnabled(true);
        stack.Update(nullptr, nullptr, 0.1f);
        stack.ReinitializeDeformers(nullptr);
        a->SetEnabled(false);
        // Reinitialising ignores the enabled flag, unlike updating: a is disabled here and still
        // logs its entry.
        stack.ReinitializeDeformers(nullptr);  // enabled or not
    }
    const std::vector<std::string> expected = {"b update", "a update", "b update", "a reinit", "b reinit",
                                               "a reinit", "b reinit", "b deleted", "a deleted"};
    EXPECT_EQ(log, expected);
}

TEST_F(MeshTest, FindDeformerByTypeCountsOccurrences) {
    std::vector<std::string> log;
    Mesh mesh(3, 1, 3);
    MeshDeformerStack stack(&mesh);
    auto* skin = new RecordingDeformer(&mesh, Kinema::DEFORMER_SOFTSKIN, "skin", &log);
    stack.AddDeformer(skin);
    // Takes a type and a zero-based occurrence of that type. A second soft skin or any deformer of
    // type 2 is absent, and both searches give null.
    EXPECT_EQ(stack.FindDeformerByType(1, 0), skin);
    EXPECT_EQ(stack.FindDeformerByType(1, 1), nullptr);
    EXPECT_EQ(stack.FindDeformerByType(2, 0), nullptr);
}

TEST_F(MeshTest, RemovingEveryMorphDeformerLeavesTheSkinFirst) {
    std::vector<std::string> log;
    Mesh mesh(3, 1, 3);
    MeshDeformerStack stack(&mesh);
    // Two morphs next to each other matter: after the first is removed the second moves into its
    // place, and a loop that stepped on regardless would skip it.
    stack.AddDeformer(new RecordingDeformer(&mesh, 2, "morph1", &log));
    stack.AddDeformer(new RecordingDeformer(&mesh, 2, "morph2", &log));
    auto* skin = new RecordingDeformer(&mesh, 1, "skin", &log);
    stack.AddDeformer(skin);
    EXPECT_EQ(stack.RemoveAllDeformersByType(Kinema::DEFORMER_PMORPH), 2u);
    ASSERT_EQ(stack.GetNumDeformers(), 1u);
    EXPECT_EQ(stack.GetDeformer(0), skin);
    // Removal deletes the deformers, in stack order. The skin is absent from the log because the
    // stack that owns it is still alive.
    EXPECT_EQ(log, (std::vector<std::string>{"morph1 deleted", "morph2 deleted"}));
    EXPECT_EQ(stack.RemoveAllDeformersByType(Kinema::DEFORMER_PMORPH), 0u);
}

TEST_F(MeshTest, ADeformerInsertedAtZeroRunsFirst) {
    std::vector<std::string> log;
    Mesh mesh(3, 1, 3);
    MeshDeformerStack stack(&mesh);
    stack.AddDeformer(new RecordingDeformer(&mesh, 1, "skin", &log));
    // Inserting at 0 moves the skin to position 1. Position alone decides the running order here,
    // since the skin was added first.
    stack.InsertDeformer(0, new RecordingDeformer(&mesh, 2, "morph", &log));
    stack.Update(nullptr, nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"morph update", "skin update"}));
}

TEST_F(MeshTest, AStackCloneBindsCloneDeformersToTheGivenMesh) {
    std::vector<std::string> log;
    Mesh mesh(3, 1, 3), other(3, 1, 3);
    MeshDeformerStack stack(&mesh);
    stack.AddDeformer(new RecordingDeformer(&mesh, 2, "morph", &log));
    stack.AddDeformer(new RecordingDeformer(&mesh, 1, "skin", &log));
    // The deformers are cloned one by one in stack order and bound to `other`, while the source
    // stack keeps its own. `other` is declared earlier and so outlives the clone that points to
    // it.
    std::unique_ptr<MeshDeformerStack> clone(stack.Clone(&other, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetMesh(), &other);
    ASSERT_EQ(clone->GetNumDeformers(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_NE(clone->GetDeformer(i), stack.GetDeformer(i));
        EXPECT_EQ(clone->GetDeformer(i)->GetMesh(), &other);
        EXPECT_EQ(clone->GetDeformer(i)->GetType(), stack.GetDeformer(i)->GetType());
    }
    // The apostrophe marks a deformer made by cloning, so the label shows which source it came
    // from as well as that it is a copy.
    EXPECT_EQ(static_cast<RecordingDeformer*>(clone->GetDeformer(0))->GetLabel(), "morph'");
}

// ---- Materials -------------------------------------------------------------------------------------

TEST_F(MeshTest, MaterialsOfOneNameShareItsNumber) {
    Kinema::StandardMaterial a("coach_skin");
    Kinema::FXMaterial b("coach_skin");
    Kinema::StandardMaterial c("coach_hair");
    // The number follows from the name alone: two different material classes share it when their
    // names match.
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_NE(a.GetID(), c.GetID());
    EXPECT_STREQ(b.GetName(), "coach_skin");
    Kinema::StandardMaterial unnamed("");
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_EQ(unnamed.GetID(), 0u);
}

TEST_F(MeshTest, AStandardMaterialCloneCopiesEveryFieldAndLayerInOrder) {
    Kinema::StandardMaterial material("outfit");
    EXPECT_EQ(material.mDiffuse, KCore::TRGBAColor<float>(1, 0, 0, 1));  // red until set
    EXPECT_EQ(material.mIOR, 1.5f);
    // The first argument is the map type and the last the amount; the fields set below get values
    // of their own so that the equality check on the clone covers them.
    Kinema::StandardMaterialLayer first(2, "outfit.tga", 0.75f);
    first.mUOffset = 0.5f;
    first.mVTiling = 3.0f;
    first.mRotationRadians = 1.25f;
    first.mExtra = 7;
    material.AddLayer(first);
    material.AddLayer(Kinema::StandardMaterialLayer(5, "outfit_bump.tga", 0.25f));
    material.mAmbient = KCore::TRGBAColor<float>(0.1f, 0.2f, 0.3f, 0.4f);
    material.mShine = 33.0f;
    material.mOpacity = 0.5f;
    material.mDoubleSided = false;
    material.mWireFrame = true;
    KCore::Pointer<Kinema::Material> clone = material.Clone();
    ASSERT_FALSE(clone.IsNull());
    // The returned pointer is the only holder, so the clone lives exactly as long as `clone` does.
    // `material` itself sits on the stack and is never put into a counted pointer.
    EXPECT_EQ(clone.GetRefCount(), 1);
    ASSERT_EQ(clone->GetType(), Kinema::MATERIAL_STANDARD);
    // The downcast relies on the type check just before it, which ends the test on a mismatch.
    const auto* copy = static_cast<const Kinema::StandardMaterial*>(clone.GetPointer());
    EXPECT_NE(copy, &material);
    EXPECT_STREQ(copy->GetName(), "outfit");
    ASSERT_EQ(copy->GetNumLayers(), 2u);
    EXPECT_TRUE(copy->GetLayer(0) == first);
    EXPECT_STREQ(copy->GetLayer(1).GetFileName(), "outfit_bump.tga");
    EXPECT_EQ(copy->GetLayer(1).mMapType, 5u);
    EXPECT_EQ(copy->mAmbient, material.mAmbient);
    EXPECT_EQ(copy->mDiffuse, material.mDiffuse);
    EXPECT_EQ(copy->mShine, 33.0f);
    EXPECT_EQ(copy->mOpacity, 0.5f);
    EXPECT_EQ(copy->mIOR, 1.5f);
    EXPECT_FALSE(copy->mDoubleSided);
    EXPECT_TRUE(copy->mWireFrame);
}

TEST_F(MeshTest, AnEffectMaterialCloneKeepsNoneAndReaddsEveryParameter) {
    Kinema::FXMaterial bare("glow");
    KCore::Pointer<Kinema::Material> bareClone = bare.Clone();
    const auto* bareCopy = static_cast<const Kinema::FXMaterial*>(bareClone.GetPointer());
    EXPECT_EQ(bareCopy->GetType(), Kinema::MATERIAL_FX);
    // 0xFFFFFFFF stands for no effect file and no technique; cloning must carry that over instead
    // of looking up a name for it.
    EXPECT_EQ(bareCopy->GetEffectFileID(), 0xFFFFFFFFu);
    EXPECT_EQ(bareCopy->GetShaderTechniqueID(), 0xFFFFFFFFu);

    Kinema::FXMaterial effect("glow");
    // Sets the effect file but no technique, so the clone has to handle one present and one
    // missing number.
    effect.SetEffectFile("glow.fx");
    effect.AddFloatParameter("strength", 2.5f);
    effect.AddFloatParameter("falloff", 0.5f);
    effect.AddStringParameter("map", "glow.tga");
    effect.AddIntParameter("passes", -3);
    effect.AddBoolParameter("additive", true);
    effect.AddColorParameter("tint", KCore::TRGBAColor<float>(0.1f, 0.2f, 0.3f, 1));
    effect.AddVector3Parameter("axis", Vec3(0, 0, 1));
    KCore::Pointer<Kinema::Material> clone = effect.Clone();
    const auto* copy = static_cast<const Kinema::FXMaterial*>(clone.GetPointer());
    EXPECT_EQ(copy->GetEffectFileID(), effect.GetEffectFileID());
    EXPECT_EQ(copy->GetShaderTechniqueID(), 0xFFFFFFFFu);
    // Parameters sit in one array per value type, in the order they were added, so "falloff" is
    // entry 1 among the floats. Names are stored as numbers and turned back into text for the
    // check.
    ASSERT_EQ(copy->mFloatParams.GetLength(), 2u);
    EXPECT_STREQ(Kinema::NameOfID(copy->mFloatParams[1].mNameID), "falloff");
    EXPECT_EQ(copy->mFloatParams[1].mValue, 0.5f);
    EXPECT_STREQ(copy->mStringParams[0].mValue.AsChar(), "glow.tga");
    // Equal text in a different buffer: each material must own its strings, so that either one can
    // be destroyed first.
    EXPECT_NE(copy->mStringParams[0].mValue.GetData(), effect.mStringParams[0].mValue.GetData());
    EXPECT_EQ(copy->mIntParams[0].mValue, -3);
    EXPECT_TRUE(copy->mBoolParams[0].mValue);
    EXPECT_EQ(copy->mColorParams[0].mValue, KCore::TRGBAColor<float>(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(copy->mVector3Params[0].mValue, Vec3(0, 0, 1));
}

}  // namespace
