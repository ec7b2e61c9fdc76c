// An actor's meshes, skins and morph targets written as the chunks of this writer.
#include <cstring>
#include <set>

#include "animation/library/actor.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "tools/lib/anim/animfile_objects.h"

namespace animfile {

namespace {

// (x, y, z) as the file holds it: Y and Z swapped for the game's axes.
template <typename T>
void FileAxes(const T* in, EAxes axes, T* out) {
    // For the game's axes (1, 2, 3) becomes (1, 3, 2). `in` and `out` must be different arrays,
    // because out[1] is written before in[1] is read.
    out[0] = in[0];
    out[1] = axes == AXES_GAME ? in[2] : in[1];
    out[2] = axes == AXES_GAME ? in[1] : in[2];
}

// Copies the layer's original attributes, not the current, possibly deformed ones. The layer must
// be of the abstract data class, as the cast below takes for granted; MeshRecordOf checks this
// before calling.
VertexLayerRecord LayerRecordOf(Kinema::VertexAttributeLayer* layer) {
    VertexLayerRecord r;
    r.type = layer->GetType();
    r.keepOriginals = layer->GetKeepOriginals();
    auto* raw = static_cast<Kinema::VertexAttributeLayerAbstractData*>(layer);
    r.size = raw->GetAttributeSizeInBytes();
    // Widened to size_t before multiplying, so a large layer does not overflow 32 bits.
    const size_t bytes = static_cast<size_t>(r.size) * layer->GetNumAttributes();
    const auto* data = static_cast<const uint8_t*>(layer->GetOriginalData());
    // The type decides which of the record's three containers is filled; the other two stay empty.
    // Types 0 to 3 and 7 are taken as floats, 4 to 6 as 4-byte words and the rest as plain bytes.
    // Ten attributes of 12 bytes in a float layer give 120 / 4 = 30 values. A new layer type made
    // of floats has to be added to the first group, or it lands among the plain bytes.
    switch (r.type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
        r.values.resize(bytes / 4);
        std::memcpy(r.values.data(), data, r.values.size() * 4);
        break;
    case 4:
    case 5:
    case 6:
        r.words.resize(bytes / 4);
        std::memcpy(r.words.data(), data, r.words.size() * 4);
        break;
    default: r.raw.assign(data, data + bytes); break;
    }
    return r;
}

}  // namespace

// Collects the vertex counts, the layers and the sub-meshes. Layers outside the abstract data
// class are left out, and skinning is handled apart by SkinRecordOf.
MeshRecord MeshRecordOf(Kinema::Mesh& mesh, uint32_t node, bool collision) {
    MeshRecord r;
    r.node = node;
    r.collision = collision;
    r.numVerts = mesh.GetNumVertices();
    r.numOrgVerts = mesh.GetNumOrgVertices();
    for (unsigned int i = 0; i < mesh.GetNumVertexAttributeLayers(); ++i) {
        Kinema::VertexAttributeLayer* layer = mesh.GetVertexAttributeLayer(i);
        if (layer->IsAbstractDataClass()) r.layers.push_back(LayerRecordOf(layer));
    }
    for (unsigned int s = 0; s < mesh.GetNumSubMeshes(); ++s) {
        const Kinema::SubMesh* part = mesh.GetSubMesh(s);
        SubMeshRecord sub;
        sub.material = part->GetMaterial();
        sub.numVertices = part->GetNumVertices();
        // The mesh keeps one index list for all its sub-meshes with vertex numbers counted over
        // the whole mesh. Taking away the start vertex makes them local: in a sub-mesh starting at
        // vertex 100, index 103 becomes 3. This needs each sub-mesh's vertices to be one unbroken
        // run.
        for (unsigned int k = 0; k < part->GetNumIndices(); ++k)
            sub.indices.push_back(mesh.GetIndices()[part->GetStartIndex() + k] - part->GetStartVertex());
        for (unsigned int b = 0; b < part->GetNumBones(); ++b) sub.bones.push_back(part->GetBone(b));
        r.subMeshes.push_back(sub);
    }
    return r;
}

// Has one row per original vertex, in order, so a row's position is its vertex number. A mesh
// without a skinning layer gives a record with no rows.
SkinRecord SkinRecordOf(Kinema::Mesh& mesh, uint32_t node, bool collision) {
    SkinRecord r;
    r.node = node;
    r.collision = collision;
    auto* skin = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh.FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    if (!skin) return r;
    // A set counts each bone once: vertices held by bones 4, 7 and 7, 9 give 3 local bones.
    std::set<uint16_t> bones;
    for (unsigned int o = 0; o < skin->GetArray2D().GetNumRows(); ++o) {
        std::vector<InfluenceRecord> row;
        for (unsigned int i = 0; i < skin->GetNumInfluences(o); ++i) {
            const Kinema::SkinInfluence& influence = skin->GetInfluence(o, i);
            row.push_back({influence.mWeight, influence.mNodeNr});
            bones.insert(influence.mNodeNr);
        }
        // A vertex without influences still adds its empty row; leaving it out would shift the
        // rows of all later vertices.
        r.vertices.push_back(row);
    }
    r.localBones = static_cast<uint32_t>(bones.size());
    return r;
}

// Takes the quantized deltas over without expanding them. Only their components change places,
// which works because one minimum and maximum serve all three components of a position.
MorphTargetRecord MorphTargetRecordOf(const Kinema::PMorphTargetStandard& target, uint32_t lod, EAxes axes) {
    MorphTargetRecord r;
    r.name = target.GetName();
    r.rangeMin = target.GetRangeMin();
    r.rangeMax = target.GetRangeMax();
    r.lod = lod;
    r.phonemeSets = target.GetPhonemeSets();
    for (unsigned int d = 0; d < target.GetNumDeformDatas(); ++d) {
        const Kinema::PMorphTargetStandard::DeformData* data = target.GetDeformData(d);
        DeformDataRecord deform;
        deform.node = data->mNodeIndex;
        // The axes' permutation keeps the range: the stored components only change places.
        deform.minimum = data->mMinValue;
        deform.maximum = data->mMaxValue;
        for (unsigned int k = 0; k < data->mNumVerts; ++k) {
            const Kinema::PMorphTargetStandard::VertexDelta& in = data->mDeltas[k];
            MorphDeltaRecord out;
            // The components go into small arrays so that FileAxes can treat 16-bit positions and
            // 8-bit normals and tangents alike.
            const uint16_t position[3] = {in.mPosition.x, in.mPosition.y, in.mPosition.z};
            const uint8_t normal[3] = {in.mNormal.x, in.mNormal.y, in.mNormal.z};
            const uint8_t tangent[3] = {in.mTangent.x, in.mTangent.y, in.mTangent.z};
            FileAxes(position, axes, out.position);
            FileAxes(normal, axes, out.normal);
            FileAxes(tangent, axes, out.tangent);
            out.vertex = in.mVertexNr;
            deform.deltas.push_back(out);
        }
        r.deforms.push_back(deform);
    }
    // Transformations are copied as the library holds them; FileAxes is applied to the vertex
    // deltas only.
    for (unsigned int t = 0; t < target.GetNumTransformations(); ++t) {
        const Kinema::PMorphTargetStandard::Transformation& in = target.GetTransformation(t);
        r.transforms.push_back({in.mNodeIndex, in.mRotation, in.mScaleRotation, in.mPosition, in.mScale});
    }
    return r;
}

// `level` selects what is read from the actor, `fileLevel` is what the file calls it. The two
// differ for embedded levels, where library level 2 is written as level 0.
void WriteActorGeometryChunks(Writer& writer, Kinema::Actor& actor, unsigned int level, uint32_t fileLevel) {
    const uint32_t numNodes = actor.GetNumNodes(), numMaterials = actor.GetNumMaterials(level);
    for (uint32_t i = 0; i < numNodes; ++i) {
        Kinema::Node* node = actor.GetNode(i);
        // Nodes can have different numbers of levels, so the level has to be checked before a mesh
        // is asked for.
        if (level >= node->GetNumLODs()) continue;
        // The visible mesh comes first, then the collision mesh, each directly followed by its
        // skin if it has one. The flag in both records tells which of the node's two meshes is
        // meant.
        for (bool collision : {false, true}) {
            Kinema::Mesh* mesh = (collision ? node->GetCollisionMesh(level) : node->GetMesh(level)).GetPointer();
            if (!mesh) continue;
            writer.MeshChunk(MeshRecordOf(*mesh, i, collision), numNodes, numMaterials);
            if (mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO))
                writer.SkinningChunk(3, SkinRecordOf(*mesh, i, collision), numNodes);
        }
    }
    const Kinema::PMorphSetup* setup = actor.GetMorphSetup(level).GetPointer();
    // A level without morph targets gets no morph chunk.
    if (!setup || !setup->GetNumMorphTargets()) return;
    std::vector<MorphTargetRecord> targets;
    for (unsigned int t = 0; t < setup->GetNumMorphTargets(); ++t) {
        const Kinema::PMorphTarget* target = setup->GetMorphTarget(t);
        // Only type 1 may be cast to the standard target. Targets of other types are passed over,
        // so the chunk can hold fewer targets than the setup.
        if (target->GetType() == 1)
            targets.push_back(MorphTargetRecordOf(*static_cast<const Kinema::PMorphTargetStandard*>(target), fileLevel,
                                                  writer.GetAxes()));
    }
    writer.MorphTargetsChunk(fileLevel, targets, numNodes, fileLevel + 1);
}

}  // namespace animfile
