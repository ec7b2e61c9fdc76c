// The emitters of meshes, skinning and morph targets.
#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

namespace {

// The attribute size of a layer type's layout (0 beyond type 7).
uint32_t TypeSize(uint32_t type) {
    // Bytes per vertex, indexed by type: three floats make 12 for types 0 and 1, four make 16 for
    // types 2 and 7, two make 8 for type 3.
    static const uint32_t kSizes[8] = {12, 12, 16, 8, 4, 4, 16, 16};
    return type < 8 ? kSizes[type] : 0;
}

}  // namespace

// A layer stores no vertex count of its own, so its data has to cover the vertex count that
// MeshChunk writes in the header.
void Writer::VertexLayerFields(const VertexLayerRecord& layer) {
    U32(layer.type);
    // A size given by the caller changes only the number declared. The data below still follows
    // the type: type 0 declared as 20 bytes emits 12 per vertex.
    U32(layer.size ? layer.size : TypeSize(layer.type));
    U8(layer.keepOriginals ? 1 : 0);
    U8(0);
    U16(0);
    // Raw bytes are appended directly, past the field functions, so neither byte order nor axis
    // conversion touches them, and `values` and `words` are ignored.
    if (!layer.raw.empty()) {
        m_file.bytes.insert(m_file.bytes.end(), layer.raw.begin(), layer.raw.end());
        return;
    }
    const std::vector<float>& v = layer.values;
    switch (layer.type) {
    case 0:
    case 1:
        // Only whole triples are written: seven floats give two vectors and the last float is left
        // out.
        for (size_t i = 0; i + 3 <= v.size(); i += 3) Position(Vec3(v[i], v[i + 1], v[i + 2]));
        break;
    case 2:
    case 7:
        // Type 7 shares the layout of tangents, but its fourth value keeps its sign under either
        // axis setting.
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            Position(Vec3(v[i], v[i + 1], v[i + 2]));
            // The game's conversion mirrors: a tangent's handedness is read negated.
            F32(layer.type == 2 && m_axes == AXES_GAME ? -v[i + 3] : v[i + 3]);
        }
        break;
    case 3:
        for (float f : v) F32(f);
        break;
    // Types above 7 also end here; their words are written as they are, under a declared size of 0
    // unless the caller gave one.
    default:
        for (uint32_t w : layer.words) U32(w);
        break;
    }
}

void Writer::MeshChunk(const MeshRecord& mesh, uint32_t numNodes, uint32_t numMaterials) {
    BeginChunk(1, 1);
    uint32_t numIndices = 0;
    for (const SubMeshRecord& sub : mesh.subMeshes) numIndices += static_cast<uint32_t>(sub.indices.size());
    // Zero or more replaces the sum, and a negative value keeps it. Only the total in the header
    // changes; the sub-meshes still write their own counts and indices.
    if (mesh.numIndices >= 0) numIndices = static_cast<uint32_t>(mesh.numIndices);
    U32(mesh.node, FIELD_INDEX, numNodes);
    U32(mesh.numOrgVerts);
    U32(mesh.numVerts, FIELD_COUNT);
    U32(numIndices, FIELD_COUNT);
    U32(static_cast<uint32_t>(mesh.subMeshes.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(mesh.layers.size()), FIELD_COUNT);
    U8(mesh.collision ? 1 : 0);
    for (int i = 0; i < 3; ++i) U8(0);
    for (const VertexLayerRecord& layer : mesh.layers) VertexLayerFields(layer);
    // Indices are relative to their sub-mesh, so the limit is the number of vertices left from its
    // start. With 10 vertices in the mesh and 4 in the first sub-mesh, the limits are 10 and then
    // 6.
    uint32_t firstVertex = 0;
    for (const SubMeshRecord& sub : mesh.subMeshes) {
        U32(static_cast<uint32_t>(sub.indices.size()), FIELD_COUNT);
        U32(sub.numVertices);
        // A material the actor lacks leaves the sub-mesh without one.
        U32(sub.material, FIELD_INDEX, numMaterials, false);
        U32(static_cast<uint32_t>(sub.bones.size()), FIELD_COUNT);
        // The first index and bone of each sub-mesh stand for the others.
        for (size_t k = 0; k < sub.indices.size(); ++k) {
            if (k == 0)
                U32(sub.indices[k], FIELD_INDEX, mesh.numVerts - firstVertex);
            else
                U32(sub.indices[k]);
        }
        for (size_t b = 0; b < sub.bones.size(); ++b) {
            if (b == 0)
                U32(sub.bones[b], FIELD_INDEX, numNodes);
            else
                U32(sub.bones[b]);
        }
        firstVertex += sub.numVertices;
    }
    EndChunk();
}

// An influence takes eight bytes: the weight, the node and two zero bytes. The caller picks the
// one to mark, so that a chunk gets a single influence mark, not one per influence.
void Writer::InfluenceFields(const InfluenceRecord& influence, uint32_t numNodes, bool mark) {
    F32(influence.weight);
    if (mark)
        U16(influence.node, FIELD_INDEX16, numNodes);
    else
        U16(influence.node);
    U16(0);
}

void Writer::SkinningChunk(unsigned int version, const SkinRecord& skin, uint32_t numNodes) {
    BeginChunk(2, version);
    U32(skin.node, FIELD_INDEX, numNodes);
    std::vector<InfluenceRecord> flat = skin.influences;
    std::vector<std::pair<uint32_t, uint32_t>> table = skin.table;
    // Without a table, one is built from the vertices and any flat influences given are discarded.
    // Rows of 2, 0 and 3 influences give {0, 2}, {2, 0} and {2, 3} over a flat table of five.
    if (table.empty()) {
        flat.clear();
        for (const auto& row : skin.vertices) {
            table.push_back({static_cast<uint32_t>(flat.size()), static_cast<uint32_t>(row.size())});
            flat.insert(flat.end(), row.begin(), row.end());
        }
    }
    // This is a count and not an index, so a value equal to the number of nodes is still allowed
    // and the limit is one higher.
    if (version == 3) U32(skin.localBones, FIELD_INDEX, numNodes + 1);
    if (version >= 2) U32(static_cast<uint32_t>(flat.size()), FIELD_COUNT);
    U8(skin.collision ? 1 : 0);
    for (int i = 0; i < 3; ++i) U8(0);
    bool marked = false;
    // Version 1 has no flat table: each vertex writes its count as one byte, so at most 255,
    // followed by its influences. It reads `vertices` alone, even when a table is given. The flag
    // finds the first influence in the chunk, as the first vertices may have none.
    if (version == 1) {
        for (const auto& row : skin.vertices) {
            U8(static_cast<uint8_t>(row.size()));
            for (const InfluenceRecord& influence : row) {
                InfluenceFields(influence, numNodes, !marked);
                marked = true;
            }
        }
    } else {
        for (size_t i = 0; i < flat.size(); ++i) InfluenceFields(flat[i], numNodes, i == 0);
        // Only the first vertex's start is marked, and only if it has influences; with a count of
        // zero the start refers to nothing.
        for (size_t v = 0; v < table.size(); ++v) {
            // A first influence at the table's end leaves a vertex of influences outside it.
            if (v == 0 && table[v].second)
                U32(table[v].first, FIELD_INDEX, static_cast<uint32_t>(flat.size()));
            else
                U32(table[v].first);
            U32(table[v].second);
        }
    }
    EndChunk();
}

void Writer::MorphTargetFields(const MorphTargetRecord& target, uint32_t numNodes, uint32_t numLODs) {
    F32(target.rangeMin);
    F32(target.rangeMax);
    U32(target.lod, FIELD_INDEX, numLODs);
    U32(static_cast<uint32_t>(target.deforms.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(target.transforms.size()), FIELD_COUNT);
    U32(target.phonemeSets);
    String(target.name);
    for (const DeformDataRecord& deform : target.deforms) {
        U32(deform.node, FIELD_INDEX, numNodes);
        F32(deform.minimum);
        F32(deform.maximum);
        U32(static_cast<uint32_t>(deform.deltas.size()), FIELD_COUNT);
        // Deltas are stored as separate arrays, not record by record: all positions, all normals,
        // all tangents, then all vertex numbers. Two deltas take 12, 6, 6 and 8 bytes in that
        // order.
        for (const MorphDeltaRecord& d : deform.deltas)
            for (uint16_t s : d.position) U16(s);
        for (const MorphDeltaRecord& d : deform.deltas)
            for (uint8_t s : d.normal) U8(s);
        for (const MorphDeltaRecord& d : deform.deltas)
            for (uint8_t s : d.tangent) U8(s);
        for (size_t k = 0; k < deform.deltas.size(); ++k) {
            // A mesh vertex count of zero gives no bound to push past, so the vertex number is
            // then written without a mark.
            if (k == 0 && deform.numMeshVerts)
                U32(deform.deltas[k].vertex, FIELD_INDEX, deform.numMeshVerts);
            else
                U32(deform.deltas[k].vertex);
        }
    }
    // Unlike the deltas, which are written as stored, transforms go through the axis conversion.
    for (const MorphTransformRecord& t : target.transforms) {
        U32(t.node, FIELD_INDEX, numNodes);
        Rotation(t.rotation);
        Rotation(t.scaleRotation);
        Position(t.position);
        Scale(t.scale);
    }
}

void Writer::MorphTargetChunk(const MorphTargetRecord& target, uint32_t numNodes, uint32_t numLODs) {
    BeginChunk(9, 1);
    MorphTargetFields(target, numNodes, numLODs);
    EndChunk();
}

void Writer::MorphTargetsChunk(uint32_t lod, const std::vector<MorphTargetRecord>& targets, uint32_t numNodes,
                               uint32_t numLODs) {
    BeginChunk(12, 1);
    U32(static_cast<uint32_t>(targets.size()), FIELD_COUNT);
    // The level is written once for the chunk and again by each target from its own `lod`; the two
    // are not compared, so the caller keeps them in step.
    U32(lod, FIELD_INDEX, numLODs);
    for (const MorphTargetRecord& target : targets) MorphTargetFields(target, numNodes, numLODs);
    EndChunk();
}

}  // namespace animfile
