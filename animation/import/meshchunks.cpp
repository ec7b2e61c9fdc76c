/*
 * Turns one mesh chunk into a Mesh and hangs it on its node as the level 0 render or collision
 * mesh. Process sets the order, which is that of the bytes in the file: header, attribute layers,
 * sub-meshes, with the counts checked before memory is made for them. The mesh stays in a local
 * pointer until the end, so a failure on the way drops it and leaves the node alone. Layer bytes
 * are read as they are and then converted in place, by StandardLayerConvert unless the settings
 * bring their own function.
 */
#include "animation/import/meshchunks.h"

#include "animation/core/coordsys.h"
#include "animation/core/log.h"
#include "animation/core/pointer.h"
#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;

constexpr unsigned int kHeaderSize = 28;
constexpr unsigned int kLayerHeaderSize = 12;
constexpr unsigned int kSubMeshHeaderSize = 16;

// ReadHeader fills this with a positional brace list, so the order of the fields here must match
// the order there.
struct MeshHeader {
    uint32_t node, numOrgVerts, numVerts, numIndices, numSubMeshes, numLayers;
    bool collision;
};

bool IsMirrored() {
    return KCore::gKCore && KCore::gKCore->GetCoordinateSystem() && KCore::gKCore->GetCoordinateSystem()->IsMirrored();
}

// Per attribute of `stride` bytes: x, y, z swapped and converted, w swapped (and negated when
// `flipW` and the conversion mirrors).
void ConvertVector4s(unsigned char* data, unsigned int count, unsigned int stride, KCore::Endian::EEndianType endian,
                     bool flipW) {
    // For tangents w holds the handedness, which a mirroring conversion reverses. Without the sign
    // change the bitangent would point the other way.
    const bool negate = flipW && IsMirrored();
    for (unsigned int i = 0; i < count; ++i) {
        float* v = reinterpret_cast<float*>(data + static_cast<size_t>(i) * stride);
        // Byte order comes first, since the axis conversion needs real float values.
        KCore::Endian::ConvertFloat(v, endian, 4);
        Vec3 xyz(v[0], v[1], v[2]);
        ChunkProcessor::ConvertVector3(&xyz);
        v[0] = xyz.x;
        v[1] = xyz.y;
        v[2] = xyz.z;
        if (negate) v[3] = -v[3];
    }
}

void ConvertVector3s(unsigned char* data, unsigned int count, unsigned int stride, KCore::Endian::EEndianType endian) {
    for (unsigned int i = 0; i < count; ++i) {
        Vec3* v = reinterpret_cast<Vec3*>(data + static_cast<size_t>(i) * stride);
        KCore::Endian::ConvertVector3(v, endian);
        ChunkProcessor::ConvertVector3(v);
    }
}

// Byte order alone: UVs, colours and vertex numbers have no axes to convert. `words` counts the
// 32-bit values of one attribute, 2 for a UV pair.
void ConvertWords(unsigned char* data, unsigned int count, unsigned int stride, unsigned int words,
                  KCore::Endian::EEndianType endian) {
    for (unsigned int i = 0; i < count; ++i)
        KCore::Endian::ConvertUnsignedInt32(reinterpret_cast<unsigned int*>(data + static_cast<size_t>(i) * stride),
                                            endian, words);
}

bool ReadHeader(ChunkReader& reader, MeshHeader& h) {
    unsigned char bytes[kHeaderSize];
    if (!reader.Read(bytes, kHeaderSize, "the mesh header")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    h = {record.U32(0), record.U32(4), record.U32(8), record.U32(12), record.U32(16), record.U32(20), record.U8(24) != 0};
    return true;
}

// The header's counts against the actor and the bytes left, before anything is made for them.
bool CheckMeshHeader(ChunkReader& reader, const MeshHeader& h, const Actor& actor) {
    if (h.node >= actor.GetNumNodes())
        return reader.Fail("mesh node index %u is not a node of the actor's %u", h.node, actor.GetNumNodes());
    // 36 indices make 12 triangles; 37 would lose one, because Process sizes the mesh by
    // numIndices / 3.
    if (h.numIndices % 3)
        return reader.Fail("the mesh's %u indices are not a whole number of triangles", h.numIndices);
    return reader.Fits(h.numLayers, kLayerHeaderSize, "vertex attribute layer") &&
           reader.Fits(h.numVerts, 12 * 2, "mesh vertex (a position and a normal each)") &&
           reader.Fits(h.numIndices, 4, "mesh index") && reader.Fits(h.numSubMeshes, kSubMeshHeaderSize, "sub-mesh");
}

// Whether the layer is kept or ignored, a successful return leaves the reader just past its bytes,
// where the next header starts. Types beyond 7 have no fixed size and pass with any size that
// fits.
bool ReadMeshLayer(ChunkReader& reader, Mesh* mesh, const Importer::ActorSettings* settings, unsigned int i) {
    unsigned char bytes[kLayerHeaderSize];
    if (!reader.Read(bytes, kLayerHeaderSize, "a layer header")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int type = record.U32(0), size = record.U32(4);
    const unsigned int numVerts = mesh->GetNumVertices();
    const unsigned int needed = StandardLayerAttributeSize(type);
    if (needed && size != needed)
        return reader.Fail("layer %u (%s) declares %u-byte attributes, its type has %u", i,
                           Importer::XACVertexAttributeLayerTypeToString(type), size, needed);
    // Worked out in 64 bits: 300,000,000 vertices of 16 bytes are 4,800,000,000 bytes, which 32
    // bits can't hold. Once the total is known to be within Left(), the cast for Read below loses
    // nothing.
    const unsigned long long total = static_cast<unsigned long long>(size) * numVerts;
    if (total > reader.Left())
        return reader.Fail("layer %u (%s): %u vertices of %u bytes need %llu bytes, %u are left", i,
                           Importer::XACVertexAttributeLayerTypeToString(type), numVerts, size, total, reader.Left());
    if (settings && settings->mLayerIDsToIgnore.Contains(type)) return reader.Skip(total, "an ignored layer");

    auto* layer = new VertexAttributeLayerAbstractData(numVerts, type, size, record.U8(8) != 0);
    if (!layer || !layer->GetData()) {
        delete layer;
        return reader.Fail("out of memory for layer %u (%llu bytes)", i, total);
    }
    // From here on the layer belongs to the mesh, so the failed read below returns without
    // deleting it.
    mesh->AddVertexAttributeLayer(layer);
    if (!reader.Read(static_cast<unsigned char*>(layer->GetOriginalData()), static_cast<unsigned int>(total),
                     "a layer's attributes"))
        return false;
    // A function from the settings takes over for known types as well. If it returns false the
    // load goes on, with a warning.
    auto convert = settings && settings->mLayerConvertFunction ? settings->mLayerConvertFunction
                                                               : Importer::StandardLayerConvert;
    if (!convert(layer, reader.GetEndian()))
        KCore::LogWarning("   + Don't know how to endian and/or coordinate system convert layer with type %d (%s)",
                          static_cast<int>(type), Importer::XACVertexAttributeLayerTypeToString(type));
    layer->ResetToOriginalData();
    mesh->UpdateBufferedLayer(layer);
    return true;
}

// The running totals of the sub-meshes read so far.
struct SubMeshCursor {
    // In 64 bits, so that adding a 32-bit count from the file can't wrap before it is compared
    // with the mesh's totals.
    unsigned long long firstVertex = 0;
    unsigned long long firstIndex = 0;
};

// Sub-meshes lie end to end in the mesh's vertex and index arrays, and `at` says where this one
// begins. After a first one of 100 vertices and 300 indices, the second starts at vertex 100 and
// index 300. The cursor moves once everything has been read.
bool ReadSubMesh(ChunkReader& reader, Mesh* mesh, const Actor& actor, unsigned int s, SubMeshCursor& at) {
    unsigned char bytes[kSubMeshHeaderSize];
    if (!reader.Read(bytes, kSubMeshHeaderSize, "a sub-mesh header")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int numIndices = record.U32(0), numVerts = record.U32(4), material = record.U32(8);
    const unsigned int numBones = record.U32(12);
    if (at.firstVertex + numVerts > mesh->GetNumVertices())
        return reader.Fail("sub-mesh %u: its vertices reach %llu, the mesh has %u", s, at.firstVertex + numVerts,
                           mesh->GetNumVertices());
    if (at.firstIndex + numIndices > mesh->GetNumIndices())
        return reader.Fail("sub-mesh %u: its indices reach %llu, the mesh has %u", s, at.firstIndex + numIndices,
                           mesh->GetNumIndices());
    if (!reader.Fits(static_cast<unsigned long long>(numIndices) + numBones, 4, "sub-mesh index and bone"))
        return false;
    auto* part = new SubMesh(mesh, static_cast<unsigned int>(at.firstVertex), static_cast<unsigned int>(at.firstIndex),
                             numVerts, numIndices, material, numBones);
    // A bone count other than the one asked for is taken as a failed allocation; SetBone below
    // needs a slot for each bone.
    if (!part || part->GetNumBones() != numBones) {
        delete part;
        return reader.Fail("sub-mesh %u: out of memory", s);
    }
    // The mesh takes the sub-mesh before its indices are read, so the failures further down have
    // nothing to delete.
    mesh->SetSubMesh(s, part);

    // The file's indices are relative to the sub-mesh's first vertex.
    unsigned int* indices = mesh->GetIndices() + at.firstIndex;
    if (numIndices && !reader.Read(reinterpret_cast<unsigned char*>(indices), numIndices * 4, "the sub-mesh's indices"))
        return false;
    KCore::Endian::ConvertUnsignedInt32(indices, reader.GetEndian(), numIndices);
    for (unsigned int k = 0; k < numIndices; ++k) {
        // With firstVertex 100 a stored 5 becomes 105. The 64-bit sum lets a huge stored index
        // fail the test instead of wrapping round to a small one. The limit is the mesh's vertex
        // count, not the sub-mesh's own.
        const unsigned long long index = at.firstVertex + indices[k];
        if (index >= mesh->GetNumVertices())
            return reader.Fail("sub-mesh %u: index %u names vertex %llu, the mesh has %u", s, k, index,
                               mesh->GetNumVertices());
        indices[k] = static_cast<unsigned int>(index);
    }
    for (unsigned int b = 0; b < numBones; ++b) {
        uint32_t bone = 0;
        if (!reader.ReadU32(bone, "a sub-mesh bone")) return false;
        if (bone >= actor.GetNumNodes())
            return reader.Fail("sub-mesh %u: bone %u is node %u, the actor has %u", s, b, bone, actor.GetNumNodes());
        part->SetBone(b, bone);
    }
    at.firstVertex += numVerts;
    at.firstIndex += numIndices;
    return true;
}

// Puts a whole mesh in its slot of the node's level 0; a stack left bound to the mesh it
// replaces goes with it.
void PlaceMesh(Node* node, const KCore::Pointer<Mesh>& mesh, bool collision) {
    KCore::Pointer<Mesh>& slot = collision ? node->GetCollisionMesh(0) : node->GetMesh(0);
    KCore::Pointer<MeshDeformerStack>& stack =
        collision ? node->GetCollisionMeshDeformerStack(0) : node->GetMeshDeformerStack(0);
    if (!stack.IsNull() && stack->GetMesh() != mesh.GetPointer()) stack.Release();
    slot = mesh;
}

}  // namespace

// 0 can stand for an unknown type because each known type has a size above 0. ReadMeshLayer and
// StandardLayerConvert both rely on that.
unsigned int StandardLayerAttributeSize(unsigned int type) {
    static const unsigned int kSizes[8] = {12, 12, 16, 8, 4, 4, 16, 16};
    return type < 8 ? kSizes[type] : 0;
}

const char* Importer::XACVertexAttributeLayerTypeToString(unsigned int type) { return GetVertexLayerTypeName(type); }

bool Importer::StandardLayerConvert(VertexAttributeLayer* layer, KCore::Endian::EEndianType endian) {
    const unsigned int type = layer ? layer->GetType() : 0xFFFFFFFFu;
    const unsigned int needed = StandardLayerAttributeSize(type);
    if (!needed) {
        KCore::LogError("Importer::StandardLayerEndianConvert() - The layer type is unknown, so the data can't be "
                        "converted!");
        return false;
    }
    // Only raw layers of at least the layout's size are touched.
    if (!layer->IsAbstractDataClass()) return false;
    const unsigned int stride = static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes();
    unsigned char* data = static_cast<unsigned char*>(layer->GetOriginalData());
    if (stride < needed || !data) return false;
    const unsigned int n = layer->GetNumAttributes();
    switch (type) {
    case LAYERTYPE_POSITIONS:
    case LAYERTYPE_NORMALS: ConvertVector3s(data, n, stride, endian); break;
    case LAYERTYPE_TANGENTS: ConvertVector4s(data, n, stride, endian, true); break;
    case LAYERTYPE_UVCOORDS: ConvertWords(data, n, stride, 2, endian); break;
    case LAYERTYPE_COLORS32:
    case LAYERTYPE_ORGVTXNUMBERS: ConvertWords(data, n, stride, 1, endian); break;
    case LAYERTYPE_COLORS128: ConvertWords(data, n, stride, 4, endian); break;
    // Types beyond 7 have returned above, so this takes what is left of 0 to 7: four floats, with
    // w keeping its sign.
    default: ConvertVector4s(data, n, stride, endian, false); break;
    }
    return true;
}

bool ChunkProcessorXACMesh::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion*,
                                    KCore::Endian::EEndianType endian, Importer::ActorSettings* settings,
                                    Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    MeshHeader h;
    if (!ReadHeader(reader, h)) return false;
    // The header is read first because its flag picks the setting that applies. Null settings load
    // both kinds, and skipping counts as success.
    if (settings && (h.collision ? !settings->mLoadCollisionMeshes : !settings->mLoadMeshes))
        return reader.Skip(reader.Left(), "the mesh");
    if (!CheckMeshHeader(reader, h, *actor)) return false;

    KCore::Pointer<Mesh> mesh(new Mesh(h.numVerts, h.numIndices / 3, h.numOrgVerts));
    if (mesh.IsNull() || (h.numIndices && !mesh->GetIndices()) || !mesh->GetOutPositions() || !mesh->GetOutNormals())
        return reader.Fail("out of memory for a mesh of %u vertices and %u indices", h.numVerts, h.numIndices);
    mesh->ReserveVertexAttributeLayers(h.numLayers);
    for (unsigned int i = 0; i < h.numLayers; ++i)
        if (!ReadMeshLayer(reader, mesh.GetPointer(), settings, i)) return false;
    // Layers may come in any order, so this waits until they have been read. Settings that ignore
    // positions or normals end the load here too.
    if (!mesh->FindVertexAttributeLayer(LAYERTYPE_POSITIONS) || !mesh->FindVertexAttributeLayer(LAYERTYPE_NORMALS))
        return reader.Fail("the mesh has no %s layer",
                           mesh->FindVertexAttributeLayer(LAYERTYPE_POSITIONS) ? "normal" : "position");

    mesh->SetNumSubMeshes(h.numSubMeshes);
    for (unsigned int s = 0; s < h.numSubMeshes; ++s) mesh->SetSubMesh(s, nullptr);
    SubMeshCursor at;
    for (unsigned int s = 0; s < h.numSubMeshes; ++s)
        if (!ReadSubMesh(reader, mesh.GetPointer(), *actor, s, at)) return false;
    // Sub-meshes of 30 and 6 indices fill a mesh of 36. A shorter sum would leave the end of the
    // index array unfilled, while vertices may fall short of the mesh's count.
    if (at.firstIndex != h.numIndices)
        return reader.Fail("the sub-meshes hold %llu indices, the mesh %u", at.firstIndex, h.numIndices);

    // Tangents from the file are kept. Generation waits for the sub-meshes, since the index array
    // is filled while they are read.
    if (!mesh->FindOriginalVertexData(LAYERTYPE_TANGENTS) && settings && settings->mAutoGenerateTangents)
        mesh->CalcTangents(0);
    PlaceMesh(actor->GetNode(h.node), mesh, h.collision);
    return true;
}

}  // namespace Kinema
