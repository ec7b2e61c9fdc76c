// Skinning chunks (versions 1 to 3) and morph-target chunks (9 and 12) of actor files: influences
// as stored, deformers in their stacks and in order, bone room, compressed deltas decoded,
// converted and encoded again with their range, setups and levels; and what does not fit ending
// the load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animation/core/memory.h"
#include "animation/import/morphchunks.h"
#include "tools/lib/anim/animfile_mutations.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin.h"
#include "tests/animation/xacmesh_support.h"

namespace {

using animfile::DeformDataRecord;
using animfile::InfluenceRecord;
using animfile::MorphDeltaRecord;
using animfile::MorphTargetRecord;
using animfile::MorphTransformRecord;
using animfile::SkinRecord;
using fctest::ActorPtr;
using Kinema::Importer;
using xacmesh::Order;
using xacmesh::Writer;
typedef Importer::LoadReport Report;
typedef KCore::TVector3<float> Vec3;

class XacSkinTest : public fctest::ImportTest {
protected:
    // A null mesh gives a null layer, so a test can pass on whatever MeshOf returned and assert
    // once on the result. The cast is sound because the layer is looked up by the skinning type
    // ID.
    static Kinema::SkinningInfoVertexAttributeLayer* Skin(Kinema::Mesh* mesh) {
        return mesh ? static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
                          mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO))
                    : nullptr;
    }
    // Returns null when no stack is bound at that level, which several tests expect. The node
    // index itself must be valid, as the node is used unchecked. The raw pointer is borrowed and
    // good only while the actor still holds the stack.
    static Kinema::MeshDeformerStack* Stack(Kinema::Actor& actor, unsigned int node, bool collision = false,
                                            unsigned int lod = 0) {
        Kinema::Node* n = actor.GetNode(node);
        return (collision ? n->GetCollisionMeshDeformerStack(lod) : n->GetMeshDeformerStack(lod)).GetPointer();
    }
};

// Three vertices: node 0 alone, nodes 0 and 1, node 2.
SkinRecord ThreeVertexSkin(uint32_t node, bool collision = false) {
    SkinRecord skin;
    skin.node = node;
    skin.collision = collision;
    // Three matches the distinct nodes 0, 1 and 2 used by the vertices below, so an actor given
    // this skin unchanged needs at least three nodes.
    skin.localBones = 3;
    skin.vertices = {{{1.0f, 0}}, {{0.25f, 0}, {0.75f, 1}}, {{1.0f, 2}}};
    return skin;
}

// Positions are 16-bit steps over the target's range: with a range of 0 to 1, 65535 means 1. The
// 128s for normal and tangent decode over -1 to 1 as 128/255 * 2 - 1, about 0.004, which is as
// near to zero as a byte gets from above.
MorphDeltaRecord Delta(uint16_t x, uint16_t y, uint16_t z, uint32_t vertex) {
    return {{x, y, z}, {128, 128, 128}, {128, 128, 128}, vertex};
}

// The minimum and maximum are the range over which the position deltas are decoded. They are
// separate from the target's own rangeMin and rangeMax, which keep their defaults here, as does
// the level.
MorphTargetRecord Target(const std::string& name, uint32_t node, float minimum, float maximum,
                         const std::vector<MorphDeltaRecord>& deltas) {
    MorphTargetRecord target;
    target.name = name;
    DeformDataRecord deform;
    deform.node = node;
    deform.minimum = minimum;
    deform.maximum = maximum;
    deform.deltas = deltas;
    target.deforms = {deform};
    return target;
}

// ---- Skinning -----------------------------------------------------------------------------------

TEST_F(XacSkinTest, TablesOfVersionsTwoAndThreeAreKeptAsStored) {
    for (Order order : xacmesh::kOrders) {
        for (unsigned int version : {2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " order " << order);
            Writer w = xacmesh::Actor(3, order);
            w.MeshChunk(xacmesh::Mesh(1, {3}), 3, 1);
            SkinRecord skin;
            skin.node = 1;
            skin.localBones = 2;
            skin.influences = {{0.25f, 0}, {0.75f, 2}, {1.0f, 1}};
            // Each row is a first influence and a count into the list above. Row 0 takes entries 0
            // and 1, row 1 takes entry 2, and row 2 takes entry 1 again, which row 0 already uses.
            skin.table = {{0, 2}, {2, 1}, {1, 1}};
            w.SkinningChunk(version, skin, 3);
            ActorPtr actor = LoadActor(w.GetFile().bytes);
            EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
            Kinema::SkinningInfoVertexAttributeLayer* layer = Skin(xacmesh::MeshOf(*actor, 1));
            ASSERT_NE(layer, nullptr);
            const auto& rows = layer->GetArray2D().GetIndexTable();
            ASSERT_EQ(rows.GetLength(), 3u);
            EXPECT_EQ(rows[0].mStartIndex, 0u);
            EXPECT_EQ(rows[0].mNumElements, 2u);
            EXPECT_EQ(rows[1].mStartIndex, 2u);
            EXPECT_EQ(rows[1].mNumElements, 1u);
            EXPECT_EQ(rows[2].mStartIndex, 1u);  // rows may share and reorder influences
            // Row 0 starts at entry 0, so its second influence is entry 1: weight 0.75 on node 2.
            EXPECT_EQ(layer->GetInfluence(0, 1).mNodeNr, 2u);
            EXPECT_EQ(layer->GetInfluence(0, 1).mWeight, 0.75f);
            EXPECT_EQ(layer->GetInfluence(1, 0).mNodeNr, 1u);
        }
    }
}

TEST_F(XacSkinTest, VersionOneLoadsEveryInfluenceOfAVertexUpTo255) {
    Writer w = xacmesh::Actor(4, KCore::Endian::ENDIAN_BIG);
    w.MeshChunk(xacmesh::Mesh(0, {3}), 4, 1);
    SkinRecord skin = ThreeVertexSkin(0);
    // Only the middle vertex is filled to the limit. Its neighbours keep one influence each, so a
    // reader that lost its place after the long row would show up in vertex 2.
    skin.vertices[1].clear();
    for (unsigned int i = 0; i < 255; ++i) skin.vertices[1].push_back({i / 255.0f, static_cast<uint16_t>(i % 4)});
    w.SkinningChunk(1, skin, 4);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    Kinema::SkinningInfoVertexAttributeLayer* layer = Skin(xacmesh::MeshOf(*actor, 0));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetNumInfluences(1), 255u);
    for (unsigned int i = 0; i < 255; ++i) {
        // Nodes repeat every four influences, so the same node appears many times on this vertex.
        // The entries must stay separate and in order rather than be merged by node.
        EXPECT_EQ(layer->GetInfluence(1, i).mNodeNr, i % 4) << i;
        EXPECT_EQ(layer->GetInfluence(1, i).mWeight, i / 255.0f) << i;
    }
    // With one influence on each outer vertex and 255 on the middle one, the packed table holds 1
    // + 255 + 1 = 257 entries.
    EXPECT_EQ(layer->GetNumInfluences(0), 1u);
    EXPECT_EQ(layer->GetInfluence(2, 0).mNodeNr, 2u);
    // Packed: no spare slot is left.
    EXPECT_EQ(layer->GetArray2D().GetData().GetLength(), 257u);
}

// Reallocations of the influence table (memory category 204) while a test counts them.
int s_influenceReallocs = 0;
// Holds the hook that was installed before the test's own. CountingRealloc calls through it, so it
// must be set before CountingRealloc is installed, or the first reallocation would call a null
// pointer.
KCore::ReallocHook s_realloc = nullptr;
void* CountingRealloc(void* memory, unsigned long size, unsigned short category, unsigned short alignment,
                      unsigned short memBlock, const char* file, unsigned int line) {
    // Only the category of the influence table is counted. Each request, counted or not, is
    // forwarded unchanged, so the load behaves as it does without the hook.
    if (category == 204) ++s_influenceReallocs;
    return s_realloc(memory, size, category, alignment, memBlock, file, line);
}

// A large skin of many influences a vertex is read in a few moves of its table, not one or more
// for every influence (which made the reading grow with the square of the skin).
TEST_F(XacSkinTest, VersionOneMovesItsTableAFewTimesWhateverItsSize) {
    constexpr unsigned int kVertices = 3000, kPerVertex = 5;
    Writer w = xacmesh::Actor(6);
    w.MeshChunk(xacmesh::Mesh(0, {kVertices}), 6, 1);
    SkinRecord skin;
    skin.node = 0;
    skin.vertices.resize(kVertices);
    // Weight and node both follow from v + i, so an influence that lands in the wrong place is
    // noticed. Vertex 499, influence 2, has weight 501 and node 501 % 6 = 3. The sums stay below
    // 3004, which a float holds exactly, so the checks can use equality.
    for (unsigned int v = 0; v < kVertices; ++v)
        for (unsigned int i = 0; i < kPerVertex; ++i)
            skin.vertices[v].push_back({static_cast<float>(v + i), static_cast<uint16_t>((v + i) % 6)});
    w.SkinningChunk(1, skin, 6);
    s_realloc = KCore::ReallocFunction;
    // Reset just before the hook goes in, so that the count covers this load alone.
    s_influenceReallocs = 0;
    KCore::ReallocFunction = CountingRealloc;
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    // The old hook goes back before the first check. A failing assert returns from the test at
    // once and would otherwise leave the counting hook installed for the tests that follow.
    KCore::ReallocFunction = s_realloc;
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    // The skin has 3000 * 5 = 15000 influences. Growing the table once for each would give
    // thousands of moves, so a limit of 8 separates the two ways of reading clearly while leaving
    // room for a few steps of growth.
    EXPECT_LE(s_influenceReallocs, 8);
    Kinema::SkinningInfoVertexAttributeLayer* layer = Skin(xacmesh::MeshOf(*actor, 0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetArray2D().GetData().GetLength(), kVertices * kPerVertex);
    // Samples vertices 0, 499, 998 and so on up to 2994, which covers both ends of the table
    // without checking each of the 15000 entries.
    for (unsigned int v = 0; v < kVertices; v += 499) {
        ASSERT_EQ(layer->GetNumInfluences(v), kPerVertex) << v;
        for (unsigned int i = 0; i < kPerVertex; ++i) {
            EXPECT_EQ(layer->GetInfluence(v, i).mWeight, static_cast<float>(v + i)) << v << " " << i;
            EXPECT_EQ(layer->GetInfluence(v, i).mNodeNr, (v + i) % 6) << v << " " << i;
        }
    }
}

TEST_F(XacSkinTest, ACollisionSkinGoesToTheCollisionStackAndLeavesTheMeshsAlone) {
    Writer w = xacmesh::Actor(3);
    w.MeshChunk(xacmesh::Mesh(2, {3}), 3, 1);
    // The same node gets a normal and a collision mesh of equal size. The skin would fit either,
    // so only its collision flag decides where it goes.
    w.MeshChunk(xacmesh::Mesh(2, {3}, true), 3, 1);
    w.SkinningChunk(3, ThreeVertexSkin(2, true), 3);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    // The normal mesh must have neither a stack nor a skinning layer, since the node's only skin
    // is meant for the collision mesh.
    EXPECT_EQ(Stack(*actor, 2), nullptr);
    EXPECT_EQ(Skin(xacmesh::MeshOf(*actor, 2)), nullptr);
    Kinema::MeshDeformerStack* stack = Stack(*actor, 2, true);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetMesh(), xacmesh::MeshOf(*actor, 2, true));
    ASSERT_EQ(stack->GetNumDeformers(), 1u);
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), static_cast<unsigned int>(Kinema::DEFORMER_SOFTSKIN));
    EXPECT_NE(Skin(xacmesh::MeshOf(*actor, 2, true)), nullptr);
}

TEST_F(XacSkinTest, TheSkinRunsAfterTheMorphDeformerWhicheverChunkComesFirst) {
    for (bool skinFirst : {false, true}) {
        SCOPED_TRACE(skinFirst ? "skin first" : "morph first");
        Writer w = xacmesh::Actor(3);
        w.MeshChunk(xacmesh::Mesh(1, {3}), 3, 1);
        if (skinFirst) w.SkinningChunk(3, ThreeVertexSkin(1), 3);
        // Both targets move the mesh of node 1, so they share one morph deformer and add a pass
        // each instead of adding a deformer each. That is why the stack below has two deformers,
        // not three.
        w.MorphTargetChunk(Target("a", 1, 0, 1, {Delta(0, 0, 65535, 2)}), 3, 1);
        w.MorphTargetChunk(Target("b", 1, 0, 1, {Delta(65535, 0, 0, 0)}), 3, 1);
        // The late skin is written as version 1 and the early one as version 3, so the order of
        // deformers is checked for two ways of reading a skin.
        if (!skinFirst) w.SkinningChunk(1, ThreeVertexSkin(1), 3);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        Kinema::MeshDeformerStack* stack = Stack(*actor, 1);
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->GetNumDeformers(), 2u);
        EXPECT_EQ(stack->GetDeformer(0)->GetType(), static_cast<unsigned int>(Kinema::DEFORMER_PMORPH));
        EXPECT_EQ(stack->GetDeformer(1)->GetType(), static_cast<unsigned int>(Kinema::DEFORMER_SOFTSKIN));
        const auto* morph = static_cast<Kinema::PMorphMeshDeformer*>(stack->GetDeformer(0));
        ASSERT_EQ(morph->GetNumDeformPasses(), 2u);
        const Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
        ASSERT_NE(setup, nullptr);
        ASSERT_EQ(setup->GetNumMorphTargets(), 2u);
        EXPECT_EQ(morph->GetDeformPass(0).mMorphTarget, setup->GetMorphTarget(0));
        EXPECT_EQ(morph->GetDeformPass(1).mMorphTarget, setup->GetMorphTarget(1));
        // The number counts within the pass's own target, not across the setup. Target "b" has a
        // single deform data, so its pass refers to 0 although it is the second pass.
        EXPECT_EQ(morph->GetDeformPass(1).mDeformDataNr, 0u);
    }
}

TEST_F(XacSkinTest, BoneRoomIsHalfTheNodesOrTheLocalBones) {
    // Versions 1 and 2 get half the node count, rounded down: 31 / 2 = 15. Version 3 gets its
    // stored local bones, 4, even where half the nodes would be 15 or 2, so the last two cases
    // tell the two rules apart.
    struct Case {
        unsigned int version, nodes, localBones, room;
    } cases[] = {{1, 31, 0, 15}, {2, 31, 0, 15}, {3, 31, 4, 4}, {3, 4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " nodes " << c.nodes);
        Writer w = xacmesh::Actor(c.nodes);
        w.MeshChunk(xacmesh::Mesh(0, {3}), c.nodes, 1);
        SkinRecord skin = ThreeVertexSkin(0);
        skin.localBones = c.localBones;
        w.SkinningChunk(c.version, skin, c.nodes);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        const auto* deformer = static_cast<Kinema::SoftSkinDeformer*>(Stack(*actor, 0)->GetDeformer(0));
        EXPECT_EQ(deformer->GetMaxBones(), c.room);
        // The bones in use are the distinct nodes that the skin names, 0, 1 and 2. This number is
        // the same in each case, whatever room was set aside.
        EXPECT_EQ(deformer->GetNumBones(), 3u);
    }
}

// A second mesh of the same kind replaces the first; the stack bound to the first goes with it.
TEST_F(XacSkinTest, AMeshReplacingAnotherTakesItsStackAlong) {
    Writer w = xacmesh::Actor(3);
    w.MeshChunk(xacmesh::Mesh(1, {3}), 3, 1);
    w.SkinningChunk(3, ThreeVertexSkin(1), 3);
    // Four vertices instead of three, so the vertex count below tells which of the two meshes the
    // node ended up with.
    w.MeshChunk(xacmesh::Mesh(1, {4}), 3, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    EXPECT_FALSE(LoggedContaining("fails its structure check"));
    ASSERT_NE(xacmesh::MeshOf(*actor, 1), nullptr);
    EXPECT_EQ(xacmesh::MeshOf(*actor, 1)->GetNumVertices(), 4u);
    // The skin was made for the three-vertex mesh and no skin follows the new one, so the node has
    // to end with no stack rather than one bound to a mesh it no longer has.
    EXPECT_EQ(Stack(*actor, 1), nullptr);
}

TEST_F(XacSkinTest, ASkinForAMeshTheNodeDoesNotHaveIsPassedOver) {
    Writer w = xacmesh::Actor(3);
    w.MeshChunk(xacmesh::Mesh(0, {3}), 3, 1);
    w.SkinningChunk(2, ThreeVertexSkin(1), 3);        // node 1 has no mesh
    w.SkinningChunk(3, ThreeVertexSkin(0, true), 3);  // nor node 0 a collision mesh
    // This skin does fit. It comes after the two that are passed over, so its arrival also shows
    // that skipping a skin leaves the reader at the start of the next chunk.
    w.SkinningChunk(3, ThreeVertexSkin(0), 3);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    EXPECT_TRUE(Logged("ChunkProcessorXACSkinningInfo::Process: node 1 \"n1\" has no mesh; its skinning is skipped"));
    EXPECT_EQ(Stack(*actor, 1), nullptr);
    EXPECT_EQ(Stack(*actor, 0, true), nullptr);
    ASSERT_NE(Stack(*actor, 0), nullptr);
    EXPECT_NE(Skin(xacmesh::MeshOf(*actor, 0)), nullptr);
}

TEST_F(XacSkinTest, SkinsThatDoNotFitTheirTablesEndTheLoadWithoutALayer) {
    // Each case starts from a skin that loads and changes one thing through lie, so the reported
    // reason can only come from that change. The version picks the layout in which the changed
    // skin is written.
    struct Case {
        const char* label;
        unsigned int version;
        std::function<void(SkinRecord&)> lie;
        const char* reason;
    } cases[] = {
        {"node", 3, [](SkinRecord& s) { s.node = 3; }, "skinning node index 3 is not a node of the actor's 3"},
        {"v1 influence node", 1, [](SkinRecord& s) { s.vertices[2][0].node = 3; }, "an influence names node 3"},
        {"v2 influence node", 2, [](SkinRecord& s) { s.vertices[1][1].node = 7; }, "an influence names node 7"},
        {"local bones", 3, [](SkinRecord& s) { s.localBones = 4; }, "4 local bones in an actor of 3 nodes"},
        {"first + count past the table", 2,
         [](SkinRecord& s) {
             // The last row checks for overflow. 3 + 0xFFFFFFFF is 4294967298, far past the four
             // entries, but in 32 bits the sum wraps to 2 and would look as if it fitted. The
             // expected message carries the full sum, so the check has to be made in a wider type.
             s.influences = {{1, 0}, {1, 1}, {1, 2}, {1, 0}};
             s.table = {{0, 1}, {1, 2}, {3, 0xFFFFFFFFu}};
         },
         "vertex 2's influences 3 to 4294967298 lie outside the 4 of the table"},
        {"first past the table", 3,
         [](SkinRecord& s) {
             // Row 1 starts at 2, one past the last of two entries. A start equal to the length is
             // already outside when the row has a count of 1.
             s.influences = {{1, 0}, {1, 1}};
             s.table = {{0, 1}, {2, 1}, {1, 1}};
         },
         "vertex 1's influences 2 to 3 lie outside the 2 of the table"},
        {"v1 short", 1, [](SkinRecord& s) { s.vertices.pop_back(); }, "the chunk ends inside a vertex's influence count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = xacmesh::Actor(3);
        w.MeshChunk(xacmesh::Mesh(1, {3}), 3, 1);
        SkinRecord skin = ThreeVertexSkin(1);
        c.lie(skin);
        w.SkinningChunk(c.version, skin, 3);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        // A partial load still hands back the actor with what was read before the failing chunk,
        // so the mesh of node 1 can be looked up below.
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_EQ(Report().mChunkID, 2u);
        EXPECT_NE(std::string(Report().mReason).find(c.reason), std::string::npos) << Report().mReason;
        // The chunk failed while its skin was being read, and no half-filled layer or stack may
        // stay on the mesh. A later deformer would otherwise use influences that were not checked.
        EXPECT_EQ(Skin(xacmesh::MeshOf(*actor, 1)), nullptr);
        EXPECT_EQ(Stack(*actor, 1), nullptr);
    }
}

// ---- Morph targets ------------------------------------------------------------------------------

TEST_F(XacSkinTest, UnitDeltasDecodeOverMinusOneToOneAndEncodeClamped) {
    // The two ends of a byte and the value just above the middle: 0 gives -1, 255 gives 1, and 128
    // gives 128/255 * 2 - 1 = 0.0039215. No byte decodes to exactly zero over this range.
    const unsigned char ends[3] = {0, 255, 128};
    const Vec3 decoded = Kinema::DecodeMorphVector8(ends, -1.0f, 1.0f);
    EXPECT_EQ(decoded.x, -1.0f);
    EXPECT_NEAR(decoded.y, 1.0f, 1e-6f);
    EXPECT_NEAR(decoded.z, 0.0039215f, 1e-6f);
    // Encoding scales to 255, clamps and cuts the fraction. Over -1 to 1, zero lands on 127.5 and
    // is stored as 127; values past an end are held at 0 or 255, and NaN becomes 0. With a range
    // of 0 to 0 taken as width 1, 0.25 gives 63.75 and is stored as 63. From a minimum of 1, both
    // 0.5 and 0.25 lie below the start and give 0.
    struct Case {
        Vec3 v;
        float minimum, maximum;
        unsigned char want[3];
    } cases[] = {
        {Vec3(1.0f, -1.0f, 0.0f), -1.0f, 1.0f, {255, 0, 127}},
        {Vec3(1.5f, -2.0f, std::nanf("")), -1.0f, 1.0f, {255, 0, 0}},
        // A range without width counts as one of width 1 from its minimum.
        {Vec3(0.5f, 0.25f, 2.0f), 0.0f, 0.0f, {127, 63, 255}},
        {Vec3(0.5f, 0.25f, 2.0f), 1.0f, 0.0f, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        unsigned char out[3];
        Kinema::EncodeMorphVector8(c.v, c.minimum, c.maximum, out);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], c.want[k]) << c.v.x << " " << k;
    }
    unsigned short wide[3];
    // The same clamping with 16 bits: -3 is the minimum and gives 0, 2 is the maximum and gives
    // 65535, and 5 is held at 65535 as well.
    Kinema::EncodeMorphVector16(Vec3(-3.0f, 2.0f, 5.0f), -3.0f, 2.0f, wide);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], 65535);
    EXPECT_EQ(wide[2], 65535);
}

// Position ranges once the deltas pass through the game's axis conversion (or none).
TEST_F(XacSkinTest, APositionRangeIsMadeFromTheConvertedDeltasThatCount) {
    // With the game's axes the range is rebuilt from the converted deltas. Values from -0.2 to 0.3
    // are expected to widen to -1 to 1, while -3 to 2 is kept. In the case with a short delta, the
    // zero vector is ignored, so the minimum is 32768/65535 * 2 = 1.0000153 instead of 0. If no
    // delta counts, there is nothing to rebuild from and the file's range stays.
    struct Case {
        const char* label;
        bool game;
        float fileMin, fileMax;
        std::vector<MorphDeltaRecord> deltas;
        float wantMin, wantMax;
    } cases[] = {
        {"identity keeps the file's", false, -0.2f, 0.3f, {Delta(0, 65535, 0, 0)}, -0.2f, 0.3f},
        {"narrow widened", true, -0.2f, 0.3f, {Delta(0, 65535, 0, 0), Delta(65535, 0, 65535, 1)}, -1.0f, 1.0f},
        {"wide kept", true, -3.0f, 2.0f, {Delta(0, 65535, 32768, 0)}, -3.0f, 2.0f},
        {"short deltas left out", true, 0.0f, 2.0f, {Delta(0, 0, 0, 0), Delta(32768, 65535, 49151, 1)}, 1.0000153f,
         2.0f},
        {"none counts: the file's", true, 0.0f, 2.0f, {Delta(0, 0, 0, 0)}, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This changes the coordinate system of the global core, not something owned by the actor,
        // so the effect would last into the next case. The Init call at the end of the loop undoes
        // it.
        if (c.game) UseGameAxes();
        Writer w = xacmesh::Actor(1);
        w.MeshChunk(xacmesh::Mesh(0, {3}), 1, 1);
        w.MorphTargetChunk(Target("t", 0, c.fileMin, c.fileMax, c.deltas), 1, 1);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        const auto* target = static_cast<Kinema::PMorphTargetStandard*>(actor->GetMorphSetup(0)->GetMorphTarget(0));
        ASSERT_EQ(target->GetNumDeformDatas(), 1u);
        const Kinema::PMorphTargetStandard::DeformData* data = target->GetDeformData(0);
        EXPECT_NEAR(data->mMinValue, c.wantMin, 1e-5f);
        EXPECT_NEAR(data->mMaxValue, c.wantMax, 1e-5f);
        // Each delta that counts decodes to the file's, its axes converted, within a compression
        // step (a shorter one may lie outside the range and is held at its edge).
        for (size_t k = 0; k < c.deltas.size(); ++k) {
            Vec3 want = Kinema::DecodeMorphVector16(c.deltas[k].position, c.fileMin, c.fileMax);
            // The game's conversion swaps y and z and leaves x alone, with no change of sign.
            if (c.game) want = Vec3(want.x, want.z, want.y);
            // Deltas this short did not take part in making the range, so they may have been
            // clamped to its edge. In the last two game cases the zero vector is skipped here.
            if (c.game && want.Length() <= 1e-5f) continue;
            const Vec3 got = data->mDeltas[k].mPosition.ToVector3(data->mMinValue, data->mMaxValue);
            // One step of the range the loader chose: for -3 to 2 that is 5/65535, about 0.00008.
            // The small constant allows for float rounding on top.
            const float step = (data->mMaxValue - data->mMinValue) / 65535.0f + 1e-6f;
            EXPECT_NEAR(got.x, want.x, step) << k;
            EXPECT_NEAR(got.y, want.y, step) << k;
            EXPECT_NEAR(got.z, want.z, step) << k;
            EXPECT_EQ(data->mDeltas[k].mVertexNr, c.deltas[k].vertex);
        }
        // Puts back the identity matrix with the axes in their own order, so the next case starts
        // without a conversion unless it asks for one.
        KCore::gKCore->GetCoordinateSystem()->Init(KCore::TMatrix<float>(), 0, 1, 2);
    }
}

TEST_F(XacSkinTest, UnitDeltasAndTransformationsPassThroughTheAxisConversion) {
    UseGameAxes();
    // The last argument says that the values given to this writer are in the game's axes, so it
    // converts the transformation on the way out. The compressed delta bytes are written as given,
    // which is why the normal comes back swapped and the transformation does not.
    Writer w = xacmesh::Actor(2, KCore::Endian::ENDIAN_BIG, true, animfile::AXES_GAME);
    w.MeshChunk(xacmesh::Mesh(1, {3}), 2, 1);
    MorphTargetRecord target = Target("t", 1, -1, 1, {{{0, 0, 0}, {0, 255, 128}, {255, 0, 0}, 2}});
    // This range belongs to the target itself and must come through unchanged. It differs from the
    // -1 to 1 of the deltas, so mixing up the two pairs would be noticed.
    target.rangeMin = -0.5f;
    target.rangeMax = 2.0f;
    target.phonemeSets = 0x6;
    MorphTransformRecord turn;
    turn.node = 0;
    // A unit quaternion, 0.6 * 0.6 + 0.8 * 0.8 = 1, so normalising it on the way would not alter
    // the values checked below.
    turn.rotation = KCore::TQuaternion<float>(0.6f, 0, 0, 0.8f);
    // Position and scale have three different components each, so an axis swap that was done once
    // and not undone cannot go unseen.
    turn.position = Vec3(1, 2, 3);
    turn.scale = Vec3(0.1f, 0.2f, 0.3f);
    target.transforms = {turn};
    w.MorphTargetChunk(target, 2, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    const auto* loaded = static_cast<Kinema::PMorphTargetStandard*>(actor->GetMorphSetup(0)->GetMorphTarget(0));
    EXPECT_STREQ(loaded->GetName(), "t");
    EXPECT_EQ(loaded->GetRangeMin(), -0.5f);
    EXPECT_EQ(loaded->GetRangeMax(), 2.0f);
    EXPECT_EQ(loaded->GetPhonemeSets(), 0x6u);
    // The file's normal (0, 255, 128) swaps its last two: (-1, 0.004, 1).
    const auto& normal = loaded->GetDeformData(0)->mDeltas[0].mNormal;
    EXPECT_EQ(normal.x, 0);
    EXPECT_EQ(normal.y, 128);
    EXPECT_EQ(normal.z, 255);
    const auto& tangent = loaded->GetDeformData(0)->mDeltas[0].mTangent;
    // The tangent points along x, the one axis that the conversion leaves in place, so its full
    // 255 stays where it was.
    EXPECT_EQ(tangent.x, 255);
    // The writer wrote the game's values in the file's axes: they come back.
    ASSERT_EQ(loaded->GetNumTransformations(), 1u);
    const Kinema::PMorphTargetStandard::Transformation& t = loaded->GetTransformation(0);
    EXPECT_EQ(t.mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(t.mScale, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_NEAR(t.mRotation.x, 0.6f, 1e-6f);
    EXPECT_NEAR(t.mRotation.w, 0.8f, 1e-6f);
}

// A level of detail with its own mesh: the morph deformer of a record of that level goes into
// that level's stack; chunk 12 puts every record into its header's setup.
TEST_F(XacSkinTest, TargetsGoToTheSetupOfTheirChunkAndDeformersToTheStackOfTheirLevel) {
    // The coarser mesh comes from a small actor file of its own, whose bytes are embedded whole in
    // the level-of-detail chunk. It needs the same two nodes as the actor that receives it.
    Writer level = xacmesh::Actor(2);
    level.MeshChunk(xacmesh::Mesh(1, {4}), 2, 1);
    Writer w = xacmesh::Actor(2);
    w.MeshChunk(xacmesh::Mesh(1, {3}), 2, 1);
    w.MeshLODChunk(1, level.GetFile().bytes);
    // Vertex 3 exists in the four-vertex mesh of level 1 but not in the three-vertex mesh of level
    // 0. The load would end here if the vertex number were checked against the wrong level.
    MorphTargetRecord coarse = Target("coarse", 1, 0, 1, {Delta(0, 0, 65535, 3)});
    coarse.lod = 1;
    w.MorphTargetChunk(coarse, 2, 2);
    MorphTargetRecord moved = Target("moved", 1, 0, 1, {Delta(0, 0, 65535, 3)});
    moved.lod = 1;
    // A target with a transformation and no deform data. It is listed in a setup like the others
    // but gives a mesh nothing to do, so it adds no deformer and no pass.
    MorphTargetRecord turned;
    turned.name = "turned";
    turned.lod = 1;
    turned.transforms = {MorphTransformRecord()};
    // The record says level 1 and the chunk's header says level 0. The header decides, so "turned"
    // is expected in the setup of level 0.
    w.MorphTargetsChunk(0, {turned}, 2, 2);
    w.MorphTargetsChunk(1, {moved, turned}, 2, 2);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    ASSERT_EQ(actor->GetNumLODLevels(), 2u);
    ASSERT_FALSE(actor->GetMorphSetup(0).IsNull());
    ASSERT_EQ(actor->GetMorphSetup(0)->GetNumMorphTargets(), 1u);
    EXPECT_STREQ(actor->GetMorphSetup(0)->GetMorphTarget(0)->GetName(), "turned");
    // Setup 1 gets "coarse" from its own chunk, then "moved" and "turned" from the second group,
    // in the order they were read.
    ASSERT_EQ(actor->GetMorphSetup(1)->GetNumMorphTargets(), 3u);
    EXPECT_STREQ(actor->GetMorphSetup(1)->GetMorphTarget(1)->GetName(), "moved");
    EXPECT_EQ(Stack(*actor, 1, false, 0), nullptr);
    Kinema::MeshDeformerStack* stack = Stack(*actor, 1, false, 1);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetMesh(), actor->GetNode(1)->GetMesh(1).GetPointer());
    ASSERT_EQ(stack->GetNumDeformers(), 1u);
    // Of the three targets at this level only "coarse" and "moved" have deform data, which makes
    // two passes in one deformer.
    EXPECT_EQ(static_cast<Kinema::PMorphMeshDeformer*>(stack->GetDeformer(0))->GetNumDeformPasses(), 2u);
}

TEST_F(XacSkinTest, ADeformDataForANodeWithoutAMeshIsPassedOver) {
    Writer w = xacmesh::Actor(2);
    w.MeshChunk(xacmesh::Mesh(1, {3}), 2, 1);
    // Vertex 9 would be out of range for the three-vertex mesh on node 1, but node 0 has no mesh
    // to check it against, so this deform data is dropped without ending the load.
    MorphTargetRecord target = Target("t", 0, 0, 1, {Delta(1, 2, 3, 9)});
    // The deform data that is kept follows the dropped one in the same target. It reads correctly
    // only if the dropped one's deltas were stepped over in full.
    DeformDataRecord kept;
    kept.node = 1;
    kept.deltas = {Delta(0, 0, 65535, 2)};
    target.deforms.push_back(kept);
    w.MorphTargetsChunk(0, {target}, 2, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    const auto* loaded = static_cast<Kinema::PMorphTargetStandard*>(actor->GetMorphSetup(0)->GetMorphTarget(0));
    ASSERT_EQ(loaded->GetNumDeformDatas(), 1u);
    // After the drop, the kept data is number 0 in the target, although it was second in the file.
    EXPECT_EQ(loaded->GetDeformData(0)->mNodeIndex, 1u);
    EXPECT_EQ(Stack(*actor, 0), nullptr);
}

TEST_F(XacSkinTest, MorphTargetsThatDoNotFitTheActorEndTheLoad) {
    // As with the skins, each case spoils one value of a target that fits. The last number shows
    // how far reading got: a wrong level keeps nothing, a fault in the second deform data keeps
    // the first, and a wrong transformation node comes after both are in.
    struct Case {
        const char* label;
        bool chunk12;
        std::function<void(MorphTargetRecord&)> lie;
        const char* reason;
        unsigned int deformDatas;  // kept by the target read so far
    } cases[] = {
        {"level", false, [](MorphTargetRecord& t) { t.lod = 1; }, "morph target \"t\" is for level 1, the actor has 1", 0},
        {"level in chunk 12", true, [](MorphTargetRecord& t) { t.lod = 3; }, "morph target \"t\" is for level 3", 0},
        {"deform node", true, [](MorphTargetRecord& t) { t.deforms[1].node = 2; }, "deform data of node 2", 1},
        {"vertex number", false, [](MorphTargetRecord& t) { t.deforms[1].deltas[1].vertex = 3; },
         "delta 1 moves vertex 3, the mesh has 3", 1},
        {"transformation node", false, [](MorphTargetRecord& t) { t.transforms[0].node = 5; },
         "transformation of node 5, the actor has 2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = xacmesh::Actor(2);
        w.MeshChunk(xacmesh::Mesh(1, {3}), 2, 1);
        MorphTargetRecord target = Target("t", 1, 0, 1, {Delta(0, 0, 65535, 2)});
        target.deforms.push_back(target.deforms[0]);
        // The second deform data is a copy of the first with one more delta, so the vertex case
        // can spoil delta 1 and the message has to name that number rather than 0.
        target.deforms[1].deltas.push_back(Delta(1, 1, 1, 0));
        target.transforms = {MorphTransformRecord()};
        c.lie(target);
        if (c.chunk12)
            w.MorphTargetsChunk(0, {target}, 2, 1);
        else
            w.MorphTargetChunk(target, 2, 1);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_NE(std::string(Report().mReason).find(c.reason), std::string::npos) << Report().mReason;
        const Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
        // A load that ends before any target was added may leave the level without a setup, so a
        // missing setup counts as one with no targets.
        const unsigned int targets = setup ? setup->GetNumMorphTargets() : 0;
        if (!targets) continue;
        const auto* loaded = static_cast<Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(0));
        EXPECT_EQ(loaded->GetNumDeformDatas(), c.deformDatas);
        // The only transformation either comes after the fault or is itself the fault, so none may
        // have been added.
        EXPECT_EQ(loaded->GetNumTransformations(), 0u);
    }
    Writer w = xacmesh::Actor(2);
    // The list is empty, so only the level in the chunk's header can be at fault. It must be
    // rejected before a setup is made, which the null check at the end confirms.
    w.MorphTargetsChunk(1, {}, 2, 1);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    EXPECT_NE(std::string(Report().mReason).find("morph targets for level 1, the actor has 1"), std::string::npos)
        << Report().mReason;
    EXPECT_TRUE(actor->GetMorphSetup(0).IsNull());
}

// ---- Damaged files ------------------------------------------------------------------------------

// Every mutation of an actor with meshes, skins of each version and both morph chunks ends
// partial or refused (or loads whole, when the writer marks the value as mended) inside its image.
TEST_F(XacSkinTest, EveryMutationOfAnActorWithGeometryEndsAsExpectedInsideItsImage) {
    for (Order order : xacmesh::kOrders) {
        Writer w = xacmesh::Actor(3, order);
        w.MeshChunk(xacmesh::Mesh(1, {3}), 3, 1);
        w.MeshChunk(xacmesh::Mesh(1, {3}, true), 3, 1);
        w.MeshChunk(xacmesh::Mesh(2, {3}), 3, 1);
        w.SkinningChunk(1, ThreeVertexSkin(1), 3);
        w.SkinningChunk(2, ThreeVertexSkin(1, true), 3);
        w.SkinningChunk(3, ThreeVertexSkin(2), 3);
        MorphTargetRecord target = Target("t", 1, -0.5f, 0.5f, {Delta(0, 65535, 100, 2), Delta(9, 9, 9, 0)});
        // Three is the vertex count of the mesh on node 1, which this deform data moves.
        target.deforms[0].numMeshVerts = 3;
        target.transforms = {MorphTransformRecord()};
        w.MorphTargetChunk(target, 3, 1);
        // The same record goes out again in the other chunk type under a new name, so both layouts
        // carry the same deltas and transformation and are mutated alike.
        target.name = "u";
        w.MorphTargetsChunk(0, {target}, 3, 1);
        const std::vector<animfile::Mutant> mutants = animfile::Mutations(w.GetFile());
        // Guards against an empty list, with which the loop below would check nothing and the test
        // would still pass.
        EXPECT_GT(mutants.size(), 100u);
        for (const animfile::Mutant& mutant : mutants) {
            SCOPED_TRACE(mutant.name);
            ActorPtr actor = LoadActor(mutant.bytes);
            // A mutant that is not marked as damaged holds a value the loader accepts or mends, so
            // it must load completely, not merely without a crash.
            if (!mutant.damaged) {
                ASSERT_NE(actor, nullptr);
                EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
            } else {
                EXPECT_NE(Report().mResult, Report::RESULT_COMPLETE);
                // The result and the pointer must tell the same story: a refused file gives no
                // actor, and a partial load gives one.
                EXPECT_EQ(actor == nullptr, Report().mResult == Report::RESULT_REFUSED);
            }
        }
    }
}

}  // namespace
