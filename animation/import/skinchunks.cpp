/*
 * Loads the skinning of one mesh from an actor file chunk. Process reads a header, finds the
 * node's mesh, fills a fresh SkinningInfoVertexAttributeLayer with one of two readers, hands it to
 * the mesh and then appends a soft skin deformer to the node's stack. Both readers leave the same
 * shape: a flat array of influences and an index table with one start and count per original
 * vertex. ChunkReader is passed along through the steps, so they must run in the file's order.
 */
#include "animation/import/skinchunks.h"

#include <algorithm>
#include <memory>

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin.h"

namespace Kinema {

namespace {

constexpr unsigned int kInfluenceSize = 8;
// The largest value a count byte can hold, so a buffer of 255 * 8 = 2040 bytes takes one vertex's
// records whatever the file says.
constexpr unsigned int kMaxV1Influences = 255;

struct SkinHeader {
    uint32_t node = 0;
    uint32_t localBones = 0;
    uint32_t numInfluences = 0;
    bool collision = false;
};

// The flag is the first of the header's last four bytes, so size - 4 finds it at offset 4, 8 or 12
// for versions 1, 2 and 3. Fields a version lacks keep their zero, which lets Process test
// localBones without asking for the version.
bool ReadHeader(ChunkReader& reader, unsigned int version, SkinHeader& h) {
    const unsigned int size = version == 1 ? 8 : version == 2 ? 12 : 16;
    unsigned char bytes[16];
    if (!reader.Read(bytes, size, "the skinning header")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    h.node = record.U32(0);
    if (version == 3) h.localBones = record.U32(4);
    if (version >= 2) h.numInfluences = record.U32(version == 2 ? 4 : 8);
    h.collision = record.U8(size - 4) != 0;
    return true;
}

// One influence record of `bytes`, its node checked against the actor.
bool DecodeInfluence(ChunkReader& reader, const unsigned char* bytes, const Actor& actor, SkinInfluence& out) {
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned short node = KCore::Endian::ReadUInt16(bytes + 4, reader.GetEndian());
    // Tested here for both readers, so an influence that indexes past the actor's nodes is not
    // written to the layer.
    if (node >= actor.GetNumNodes())
        return reader.Fail("an influence names node %u, the actor has %u", node, actor.GetNumNodes());
    out = SkinInfluence(record.F32(0), 0, node);
    return true;
}

// v1: a count byte and the records, vertex after vertex. The rows come in order, so each is
// appended to the flat table (its room grown by doubling): inserting row by row would move every
// later row for each influence, and the reading would grow with the square of the skin's size.
bool ReadVertexInfluences(ChunkReader& reader, SkinningInfoVertexAttributeLayer& layer, const Actor& actor,
                          unsigned int numOrg) {
    KCore::Array2D<SkinInfluence>& table = layer.GetArray2D();
    KCore::Array<SkinInfluence>& data = table.GetData();
    // Counted in influences, not bytes, and kept in 64 bits so that doubling cannot wrap before
    // the 32-bit limit is tested below.
    unsigned long long room = 2ull * numOrg;
    if (!table.GetIndexTable().Resize(numOrg) || !data.Reserve(static_cast<unsigned int>(room)))
        return reader.Fail("out of memory for the influences of %u vertices", numOrg);
    unsigned char records[kMaxV1Influences * kInfluenceSize];
    for (unsigned int v = 0; v < numOrg; ++v) {
        unsigned char count = 0;
        if (!reader.Read(&count, 1, "a vertex's influence count") ||
            !reader.Read(records, count * kInfluenceSize, "a vertex's influences"))
            return false;
        const unsigned int start = data.GetLength();
        if (start + count > room) {
            // Doubling alone may not be enough for a small skin: with one vertex the room is 2,
            // and a count of 7 needs max(4, 7) = 7. With 100 vertices the room is 200; at start
            // 198 a count of 4 raises it to 400.
            room = std::max(2 * room, static_cast<unsigned long long>(start) + count);
            if (room > 0xffffffffull || !data.Reserve(static_cast<unsigned int>(room)))
                return reader.Fail("out of memory for the influences of %u vertices", numOrg);
        }
        for (unsigned int i = 0; i < count; ++i) {
            SkinInfluence influence;
            if (!DecodeInfluence(reader, records + i * kInfluenceSize, actor, influence)) return false;
            data.Add(influence);
        }
        // The start was taken before the row's records were added. Counts 2, 0, 3 give {0, 2}, {2,
        // 0}, {2, 3}: a vertex without influences still gets its entry, an empty one.
        table.GetIndexTable()[v] = {start, count};
    }
    data.Shrink();
    return true;
}

// v2 and v3: the influence table and the per-vertex table straight into the layer.
bool ReadInfluenceTables(ChunkReader& reader, SkinningInfoVertexAttributeLayer& layer, const Actor& actor,
                         unsigned int numInfluences, unsigned int numOrg) {
    // Both tables are measured before memory is taken, so a damaged count fails here and not in a
    // huge Resize. The sum needs 64 bits: 0x20000000 influences of 8 bytes are 0x100000000, which
    // would wrap to 0 in 32.
    const unsigned long long needed = (static_cast<unsigned long long>(numInfluences) + numOrg) * kInfluenceSize;
    if (needed > reader.Left())
        return reader.Fail("%u influences and %u vertices need %llu bytes, %u are left", numInfluences, numOrg, needed,
                           reader.Left());
    KCore::Array2D<SkinInfluence>& table = layer.GetArray2D();
    if (!table.GetData().Resize(numInfluences) || !table.GetIndexTable().Resize(numOrg))
        return reader.Fail("out of memory for %u influences", numInfluences);
    unsigned char record[kInfluenceSize];
    for (unsigned int i = 0; i < numInfluences; ++i)
        if (!reader.Read(record, kInfluenceSize, "an influence") ||
            !DecodeInfluence(reader, record, actor, table.GetData()[i]))
            return false;
    static_assert(sizeof(KCore::Array2D<SkinInfluence>::TableEntry) == 8, "a table entry is two words");
    auto* entries = table.GetIndexTable().GetPtr();
    // The file's pairs are read straight over the entries, which is why their size is asserted
    // above. The product cannot overflow, as the larger sum in `needed` has already fitted into
    // the bytes left.
    if (numOrg && !reader.Read(reinterpret_cast<unsigned char*>(entries), numOrg * 8, "the vertex table")) return false;
    // Two words per entry. This must come before the range test, which needs the values in the
    // machine's byte order.
    KCore::Endian::ConvertUnsignedInt32(reinterpret_cast<unsigned int*>(entries), reader.GetEndian(), numOrg * 2);
    // Only the end of each row is tested; rows may overlap or leave influences unused. With 10
    // influences {8, 2} passes, {8, 3} fails because 11 > 10, and the empty {10, 0} passes.
    for (unsigned int v = 0; v < numOrg; ++v)
        if (static_cast<unsigned long long>(entries[v].mStartIndex) + entries[v].mNumElements > numInfluences)
            return reader.Fail("vertex %u's influences %u to %llu lie outside the %u of the table", v,
                               entries[v].mStartIndex,
                               static_cast<unsigned long long>(entries[v].mStartIndex) + entries[v].mNumElements,
                               numInfluences);
    return true;
}

}  // namespace

bool ChunkProcessorXACSkinningInfoBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                                Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                                Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    const unsigned int version = GetVersion();
    SkinHeader h;
    if (!ReadHeader(reader, version, h)) return false;
    if (h.node >= actor->GetNumNodes())
        return reader.Fail("skinning node index %u is not a node of the actor's %u", h.node, actor->GetNumNodes());
    if (h.localBones > actor->GetNumNodes())
        return reader.Fail("%u local bones in an actor of %u nodes", h.localBones, actor->GetNumNodes());
    Node* node = actor->GetNode(h.node);
    Mesh* mesh = (h.collision ? node->GetCollisionMesh(0) : node->GetMesh(0)).GetPointer();
    if (!mesh) {
        KCore::LogWarning("ChunkProcessorXACSkinningInfo::Process: node %u \"%s\" has no %s; its skinning is skipped",
                          h.node, node->GetName(), h.collision ? "collision mesh" : "mesh");
        // The rest is consumed and Skip's result returned, so a missing mesh does not by itself
        // end the load.
        return reader.Skip(reader.Left(), "the skinning");
    }
    const unsigned int numOrg = mesh->GetNumOrgVertices();
    // Version 1 has at least a count byte per vertex, the others an 8-byte table entry. The test
    // comes first because the layer is then allocated for numOrg vertices.
    if (!reader.Fits(numOrg, version == 1 ? 1 : kInfluenceSize, "skinned original vertex")) return false;

    // Owned here until release() below, so each early return in between frees a half-filled layer.
    std::unique_ptr<SkinningInfoVertexAttributeLayer> layer(new SkinningInfoVertexAttributeLayer(numOrg, false));
    if (!layer) return reader.Fail("out of memory for the influences of %u vertices", numOrg);
    const bool read = version == 1 ? ReadVertexInfluences(reader, *layer, *actor, numOrg)
                                   : ReadInfluenceTables(reader, *layer, *actor, h.numInfluences, numOrg);
    if (!read) return false;
    mesh->AddSharedVertexAttributeLayer(layer.release());

    // A reference to the node's own slot: assigning the new stack below attaches it to the node.
    KCore::Pointer<MeshDeformerStack>& stack =
        h.collision ? node->GetCollisionMeshDeformerStack(0) : node->GetMeshDeformerStack(0);
    if (stack.IsNull()) stack = KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(mesh));
    SoftSkinDeformer* deformer =
        gKinema && gKinema->GetSoftSkinManager() ? gKinema->GetSoftSkinManager()->CreateDeformer(mesh, actor) : nullptr;
    if (stack.IsNull() || !deformer) {
        delete deformer;
        return reader.Fail("out of memory for the skinning deformer");
    }
    stack->AddDeformer(deformer);
    // Versions 1 and 2 store no bone count, so the room is an estimate: 30 bones for an actor of
    // 60 nodes.
    deformer->ReserveBones(version == 3 ? h.localBones : actor->GetNumNodes() / 2);
    return true;
}

}  // namespace Kinema
