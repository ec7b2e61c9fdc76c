// Mesh chunks of actor files: meshes skipped by the settings, sub-meshes and their absolute
// indices, ignored layers, the standard layer conversion in both byte orders and axis systems,
// tangents kept or generated, and every count, size and index that does not fit ending the load
// with the node left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/import/meshchunks.h"
#include "animation/library/material.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "tests/animation/xacmesh_support.h"

namespace {

using fctest::ActorPtr;
using Kinema::Importer;
using xacmesh::MeshRecord;
using xacmesh::Order;
using xacmesh::VertexLayerRecord;
using xacmesh::Writer;
// Before `::` the compiler looks up only types and namespaces, so `Report::RESULT_COMPLETE`
// reaches this typedef, while a plain `Report()` inside a test is looked up in the fixture's class
// first and gives the report of the last load.
typedef Importer::LoadReport Report;

// Adds nothing to the base fixture; it gives these tests their own suite name.
class XacMeshTest : public fctest::ImportTest {};

// Each case writes one mesh chunk with a material chunk behind it. The material can only be read
// if the reader moves exactly to the end of the mesh chunk, whether the mesh was loaded or
// skipped.
TEST_F(XacMeshTest, MeshesTheSettingsLeaveOutArePassedOverToTheNextChunk) {
    struct Case {
        const char* label;
        bool collision, loadMeshes, loadCollisionMeshes, loaded;
    } cases[] = {
        {"render mesh, meshes off", false, false, true, false},
        {"collision mesh, collision meshes off", true, true, false, false},
        {"render mesh, collision meshes off", false, true, false, true},
        {"collision mesh, meshes off", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = xacmesh::Actor(2);
        // The mesh sits on node 1, the last of the two. The second argument equals the node count
        // given to `Actor` in every test here, so change the two together.
        w.MeshChunk(xacmesh::Mesh(1, {3}, c.collision), 2, 1);
        animfile::StdMaterialRecord next;
        next.name = "next";
        w.StdMaterialChunk(1, next, 1);
        // Both switches are set in each case, so no result depends on the defaults of the
        // settings.
        Importer::ActorSettings settings;
        settings.mLoadMeshes = c.loadMeshes;
        settings.mLoadCollisionMeshes = c.loadCollisionMeshes;
        ActorPtr actor = LoadActor(w.GetFile().bytes, &settings);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        EXPECT_EQ(xacmesh::MeshOf(*actor, 1, c.collision) != nullptr, c.loaded);
        // The mesh must not land in the other slot either: a render mesh never shows up as a
        // collision mesh, nor the reverse.
        EXPECT_EQ(xacmesh::MeshOf(*actor, 1, !c.collision), nullptr);
        // `Actor` already wrote "m" as material 0, so the one behind the mesh is number 1 of two.
        ASSERT_EQ(actor->GetNumMaterials(0), 2u);
        EXPECT_STREQ(actor->GetMaterial(0, 1)->GetName(), "next");
    }
}

// Two separate triangles on one node. In the file both sub-meshes have the local indices 0, 1, 2;
// after the load the second one's must be shifted by the vertices in front of it.
TEST_F(XacMeshTest, SubMeshIndicesBecomeAbsoluteAndSubMeshesFollowEachOther) {
    Writer w = xacmesh::Actor(3);
    MeshRecord record = xacmesh::Mesh(2, {3, 3});
    // Bones that differ from the first sub-mesh's {0}, so that a bone list read for the wrong
    // sub-mesh shows.
    record.subMeshes[1].bones = {1, 2};
    w.MeshChunk(record, 3, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 2);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetNumIndices(), 6u);
    // The first fan stays 0, 1, 2; the second starts at vertex 3 and becomes 0+3, 1+3, 2+3, so
    // each index equals its own position.
    for (unsigned int k = 0; k < 6; ++k) EXPECT_EQ(mesh->GetIndices()[k], k);
    ASSERT_EQ(mesh->GetNumSubMeshes(), 2u);
    const Kinema::SubMesh* second = mesh->GetSubMesh(1);
    EXPECT_EQ(second->GetStartVertex(), 3u);
    EXPECT_EQ(second->GetStartIndex(), 3u);
    EXPECT_EQ(second->GetNumVertices(), 3u);
    EXPECT_EQ(second->GetMaterial(), 0u);
    ASSERT_EQ(second->GetNumBones(), 2u);
    EXPECT_EQ(second->GetBone(1), 2u);
    EXPECT_EQ(mesh->GetNumOrgVertices(), 6u);
    // Positions and normals are in the output arrays as well.
    EXPECT_EQ(mesh->GetOutPositions()[4].z, 12.0f);
    EXPECT_EQ(mesh->GetOutNormals()[4].z, 1.0f);
}

TEST_F(XacMeshTest, AnIgnoredLayerIsPassedOverWhole) {
    Writer w = xacmesh::Actor(1);
    MeshRecord record = xacmesh::Mesh(0, {4});
    // This ignored layer lies between positions and normals: unless all of its 4 * 2 floats are
    // passed over, the normals are read from the wrong place. The second one, added below, is the
    // last layer and tests the step on to what follows the layers.
    record.layers.insert(record.layers.begin() + 1, xacmesh::Layer(3, 4, {0.25f, 0.75f}));
    record.layers.push_back(xacmesh::Layer(3, 4, {0.5f, 0.5f}));
    w.MeshChunk(record, 1, 1);
    Importer::ActorSettings settings;
    settings.mLayerIDsToIgnore.Add(Kinema::LAYERTYPE_UVCOORDS);
    ActorPtr actor = LoadActor(w.GetFile().bytes, &settings);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
    ASSERT_NE(mesh, nullptr);
    // Four layers are in the file; the two of texture coordinates leave no empty entry behind.
    EXPECT_EQ(mesh->GetNumVertexAttributeLayers(), 2u);
    EXPECT_EQ(mesh->FindVertexAttributeLayer(Kinema::LAYERTYPE_UVCOORDS), nullptr);
    // Float 11 is the z of the last normal (vertex 3 * 3 + 2). It is 1 only if the whole normal
    // layer was read from its right start.
    EXPECT_EQ(xacmesh::Floats(*mesh, Kinema::LAYERTYPE_NORMALS)[11], 1.0f);
}

// What each layer type reads as, in both byte orders, with and without the game's axis
// conversion (Y and Z swapped, which mirrors). The file holds the values as given.
TEST_F(XacMeshTest, TheStandardConversionSwapsWordsAndConvertsVectorsInBothOrders) {
    // `file` is one vertex's attribute as written, `identity` what it reads as without axis
    // conversion and `game` with it. Texture coordinates never change. Types 2 and 7 both have
    // four floats, but only the tangent's w turns from 1 to -1, because the mirroring flips its
    // handedness; type 7 keeps its w.
    struct Case {
        uint32_t type;
        std::vector<float> file, identity, game;
    } cases[] = {
        {0, {1, 2, 3}, {1, 2, 3}, {1, 3, 2}},
        {1, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, {0, 0.8f, 0.6f}},
        {2, {1, 2, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, -1}},
        {3, {0.25f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.75f}},
        {7, {1, 2, 3, 1}, {1, 2, 3, 1}, {1, 3, 2, 1}},
    };
    // The plain pass has to come first: nothing in the loop takes `UseGameAxes` back, so it holds
    // for the rest of the test.
    for (bool game : {false, true}) {
        if (game) UseGameAxes();
        for (Order order : xacmesh::kOrders) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << order << " game " << game);
                // The writer leaves the values alone, so any swapped axis in the result comes from
                // the load.
                Writer w = xacmesh::Actor(1, order, true, animfile::AXES_AS_GIVEN);
                MeshRecord record = xacmesh::Mesh(0, {3});
                // `Mesh` already supplies positions and normals, so these two are replaced. An
                // appended layer would be a second occurrence, and `Floats` reads the first.
                if (c.type == 0) record.layers[0] = xacmesh::Layer(0, 3, c.file);
                else if (c.type == 1) record.layers[1] = xacmesh::Layer(1, 3, c.file);
                else record.layers.push_back(xacmesh::Layer(c.type, 3, c.file));
                w.MeshChunk(record, 1, 1);
                ActorPtr actor = LoadActor(w.GetFile().bytes);
                EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
                Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
                ASSERT_NE(mesh, nullptr);
                const std::vector<float>& want = game ? c.game : c.identity;
                const float* got = xacmesh::Floats(*mesh, c.type);
                ASSERT_NE(got, nullptr);
                // Every vertex holds the same values, packed without gaps: the w of vertex 2's
                // tangent is float 2 * 4 + 3 = 11.
                for (unsigned int v = 0; v < 3; ++v)
                    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[v * want.size() + k], want[k]) << v << k;
            }
            // Original vertex numbers and colours are words in the host's order.
            Writer w = xacmesh::Actor(1, order);
            // Checked once for each byte order and axis setting; the expected words are the same
            // in all four runs, as the axis conversion must not touch them.
            MeshRecord record = xacmesh::Mesh(0, {3});
            record.layers.push_back({5, 0, false, {}, {2, 0, 1}, {}});
            // The four bytes of each word differ, so a missing swap shows: 0x55667788 would read
            // as 0x88776655.
            record.layers.push_back({4, 0, false, {}, {0x11223344u, 0x55667788u, 0x99AABBCCu}, {}});
            // Four words per vertex, 12 for the three vertices. The marked word is the very last,
            // so a conversion that stops after one word per vertex fails.
            record.layers.push_back({6, 0, false, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xDEADBEEFu}, {}});
            w.MeshChunk(record, 1, 1);
            ActorPtr actor = LoadActor(w.GetFile().bytes);
            Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
            ASSERT_NE(mesh, nullptr);
            const auto* numbers = static_cast<const uint32_t*>(mesh->FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS));
            EXPECT_EQ(numbers[0], 2u);
            EXPECT_EQ(numbers[2], 1u);
            EXPECT_EQ(static_cast<const uint32_t*>(mesh->FindVertexData(Kinema::LAYERTYPE_COLORS32))[1], 0x55667788u);
            EXPECT_EQ(static_cast<const uint32_t*>(mesh->FindVertexData(Kinema::LAYERTYPE_COLORS128))[11], 0xDEADBEEFu);
        }
    }
}

// The readers cannot see every index against its count: the finished actor is checked, and one
// that fails is refused with the reason, never handed out.
TEST_F(XacMeshTest, AnActorFailingTheStructureCheckIsRefusedWithTheReason) {
    Writer w = xacmesh::Actor(1);
    MeshRecord record = xacmesh::Mesh(0, {3});
    // The mesh has 3 original vertices, so 0 to 2 are valid and the 3 given for vertex 2 is one
    // too many.
    record.layers.push_back({5, 0, false, {}, {0, 1, 3}, {}});
    w.MeshChunk(record, 1, 1);
    // Unlike a chunk that does not fit, which still yields a partial actor, this failure leaves
    // the caller with no actor at all.
    EXPECT_EQ(LoadActor(w.GetFile().bytes), nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_REFUSED);
    const std::string reason = Report().mReason;
    EXPECT_NE(reason.find("structure check"), std::string::npos) << reason;
    EXPECT_NE(reason.find("vertex 2 comes from original vertex 3"), std::string::npos) << reason;
    EXPECT_TRUE(LoggedContaining("fails its structure check"));
}

TEST_F(XacMeshTest, AnUnknownLayerTypeKeepsItsBytesWithTheErrorAndTheWarning) {
    // Big-endian, so that on a little-endian host an attempted swap would change the order of the
    // bytes.
    Writer w = xacmesh::Actor(1, KCore::Endian::ENDIAN_BIG);
    MeshRecord record = xacmesh::Mesh(0, {3});
    // Two bytes for each of the 3 vertices, 6 raw bytes in all, each different so that any
    // reordering shows.
    VertexLayerRecord unknown{8, 2, false, {}, {}, {1, 2, 3, 4, 5, 6}};
    record.layers.push_back(unknown);
    w.MeshChunk(record, 1, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    // An unknown type is logged but does not end the load.
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
    ASSERT_NE(mesh, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(mesh->FindVertexData(8));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, unknown.raw.data(), 6), 0);
    EXPECT_TRUE(Logged("Importer::StandardLayerEndianConvert() - The layer type is unknown, so the data can't be "
                       "converted!"));
    EXPECT_TRUE(Logged("   + Don't know how to endian and/or coordinate system convert layer with type 8 (<Unknown>)"));
}

TEST_F(XacMeshTest, LayerTypeNamesFollowTheTable) {
    const char* const names[] = {"Positions",     "Normals",       "Tangents",  "UV Coordinates", "32-bit Colors",
                                 "Original Vertex Numbers", "128-bit Colors", "<Unknown>", "<Unknown>"};
    // Type 7 has no name of its own, although the standard conversion above handles it; 8 is the
    // first type that neither knows.
    for (unsigned int type = 0; type < 9; ++type)
        EXPECT_STREQ(Importer::XACVertexAttributeLayerTypeToString(type), names[type]) << type;
    // The largest possible value must give the fallback name too, not a read far behind the table.
    EXPECT_STREQ(Importer::XACVertexAttributeLayerTypeToString(0xFFFFFFFFu), "<Unknown>");
}

TEST_F(XacMeshTest, TangentsInTheFileAreKeptAndMissingOnesGeneratedOnlyWhenAsked) {
    struct Case {
        bool inFile, generate, expectLayer;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in file " << c.inFile << " generate " << c.generate);
        Writer w = xacmesh::Actor(1);
        MeshRecord record = xacmesh::Mesh(0, {3});
        // A right triangle at (0,0,0), (1,0,0), (0,1,0) replaces the default curve of points, so
        // the direction of the tangent can be told in advance.
        record.layers[0].values = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        // The coordinates (0,0), (1,0), (0,1) equal each vertex's x and y, which makes x the
        // tangent direction.
        record.layers.push_back({3, 0, false, {0, 0, 1, 0, 0, 1}, {}, {}});
        // This tangent is parallel to the normal, a direction that generation from these
        // coordinates would not give, so the two sources cannot be confused.
        if (c.inFile) record.layers.push_back(xacmesh::Layer(2, 3, {0, 0, 1, 1}));
        w.MeshChunk(record, 1, 1);
        Importer::ActorSettings settings;
        settings.mAutoGenerateTangents = c.generate;
        ActorPtr actor = LoadActor(w.GetFile().bytes, &settings);
        Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
        ASSERT_NE(mesh, nullptr);
        const float* tangents = xacmesh::Floats(*mesh, Kinema::LAYERTYPE_TANGENTS);
        EXPECT_EQ(tangents != nullptr, c.expectLayer);
        // At most one tangent layer: with tangents in the file, asking for generation must not add
        // a second.
        EXPECT_EQ(mesh->FindVertexAttributeLayer(Kinema::LAYERTYPE_TANGENTS, 1), nullptr);
        // The file's tangent runs along z; a generated one along x (u grows with x).
        if (tangents && c.inFile) {
            // Values from the file are compared exactly, the computed ones below with a tolerance.
            EXPECT_EQ(tangents[2], 1.0f);
        } else if (tangents) {
            EXPECT_NEAR(tangents[0], 1.0f, 1e-5f);
        }
    }
}

TEST_F(XacMeshTest, AMaterialIndexWithoutAMaterialWhenTheLoadEndsMeansNoMaterial) {
    // No material yet when the mesh is read. Index 0 can only be judged once the load ends; a
    // check at the mesh chunk would wrongly drop it.
    Writer w = xacmesh::Actor(1, KCore::Endian::ENDIAN_LITTLE, false);
    MeshRecord record = xacmesh::Mesh(0, {3, 3});
    record.subMeshes[0].material = 0;  // the material comes after the mesh
    record.subMeshes[1].material = 1;
    w.MeshChunk(record, 1, 1);
    animfile::StdMaterialRecord m;
    m.name = "later";
    w.StdMaterialChunk(1, m, 0);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0)->GetMaterial(), 0u);
    // One material was loaded, so index 1 is out of range. The sub-mesh stays, without a material,
    // and a warning is logged instead of ending the load.
    EXPECT_EQ(mesh->GetSubMesh(1)->GetMaterial(), Kinema::SubMesh::kNoMaterial);
    EXPECT_TRUE(LoggedContaining("Sub-mesh 1 of node 0 \"n0\" (level 0) uses material 1, the level has 1; it has no "
                                 "material"));
}

// Each count, size or index that does not fit ends the load; the node keeps no half-read mesh.
TEST_F(XacMeshTest, WhatDoesNotFitItsTableOrChunkEndsTheLoadWithTheNodeAsItWas) {
    // `lie` breaks one thing in a valid record of 4 + 3 = 7 vertices and 6 + 3 = 9 indices, on an
    // actor of 3 nodes. The limits are hit just past the end: local index 3 in sub-mesh 1 becomes
    // 4 + 3 = 7, while the last vertex is 6. The layer size must be computed in 64 bits: 7 *
    // 1073741824 is 7516192768, which 32 bits would cut to 3221225472. `reason` is the part of the
    // message that must appear.
    struct Case {
        const char* label;
        std::function<void(MeshRecord&)> lie;
        const char* reason;
    } cases[] = {
        {"node", [](MeshRecord& m) { m.node = 3; }, "mesh node index 3 is not a node of the actor's 3"},
        {"indices not triangles", [](MeshRecord& m) { m.numIndices = 4; }, "4 indices are not a whole number of triangles"},
        {"vertices beyond the chunk", [](MeshRecord& m) { m.numVerts = 0x20000000; }, "mesh vertex (a position"},
        {"layer bytes in 64 bits",
         [](MeshRecord& m) { m.layers.push_back({9, 0x40000000u, false, {}, {}, {1}}); },
         "layer 2 (<Unknown>): 7 vertices of 1073741824 bytes need 7516192768 bytes"},
        {"declared size", [](MeshRecord& m) { m.layers[0] = {0, 4, false, {}, {}, std::vector<uint8_t>(16, 0)}; },
         "layer 0 (Positions) declares 4-byte attributes, its type has 12"},
        {"no normals", [](MeshRecord& m) { m.layers.pop_back(); }, "the mesh has no normal layer"},
        {"no positions", [](MeshRecord& m) { m.layers.erase(m.layers.begin()); }, "the mesh has no position layer"},
        {"index sum short", [](MeshRecord& m) { m.numIndices = 12; }, "the sub-meshes hold 9 indices, the mesh 12"},
        {"index sum long", [](MeshRecord& m) { m.numIndices = 6; }, "sub-mesh 1: its indices reach 9, the mesh has 6"},
        {"sub-mesh vertices", [](MeshRecord& m) { m.subMeshes[1].numVertices = 4; },
         "sub-mesh 1: its vertices reach 8, the mesh has 7"},
        {"absolute index", [](MeshRecord& m) { m.subMeshes[0].indices[5] = 7; },
         "sub-mesh 0: index 5 names vertex 7, the mesh has 7"},
        {"absolute index of a later sub-mesh", [](MeshRecord& m) { m.subMeshes[1].indices[2] = 3; },
         "sub-mesh 1: index 2 names vertex 7, the mesh has 7"},
        {"bone", [](MeshRecord& m) { m.subMeshes[1].bones = {2, 3}; }, "sub-mesh 1: bone 1 is node 3, the actor has 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = xacmesh::Actor(3);
        // A valid mesh of 5 vertices, a count the broken record does not share, so the check at
        // the end can tell which of the two the node holds.
        w.MeshChunk(xacmesh::Mesh(1, {5}), 3, 1);  // node 1 keeps this one
        MeshRecord record = xacmesh::Mesh(1, {4, 3});
        // Changed only after `Mesh` has built a consistent record, so the other counts still
        // describe the original 7 vertices.
        c.lie(record);
        w.MeshChunk(record, 3, 1);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        // What was read before the bad chunk is still handed out.
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_EQ(Report().mChunkID, 1u);
        // Both mesh chunks have the same ID; only the offset shows that the second one ended the
        // load.
        EXPECT_EQ(Report().mOffset, w.GetFile().chunks.back().offset);
        EXPECT_NE(std::string(Report().mReason).find(c.reason), std::string::npos) << Report().mReason;
        Kinema::Mesh* mesh = xacmesh::MeshOf(*actor, 1);
        ASSERT_NE(mesh, nullptr);
        // Still the first mesh: the failed one neither replaced nor removed it.
        EXPECT_EQ(mesh->GetNumVertices(), 5u);
    }
}

}  // namespace
