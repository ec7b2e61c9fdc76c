// The project's writer of animation files (".xac" actors, ".xsm" skeletal motions, ".xpm" morph
// motions), for tests, the demo disc and fctool.
//
// A Writer emits the 8-byte header and chunks in the byte order it is given; every field goes
// through one layer that encodes it in that order (KCore::Endian), so one description gives both
// orders. There is one emitter per chunk ID and version the importer reads, and a raw-chunk
// escape for any ID, version, size and body. Records hold values in the game's space (Z up, as
// the library holds them after a load); the writer applies the inverse of the game's axis
// conversion (Y and Z swapped, rotations (x, z, y, -w)) unless told to write them as given.
//
// The writer remembers where each chunk and each field worth damaging lies (AnimFile::chunks,
// marks), for the mutations of animfile_mutations.h.
//
// WriteActorFile and WriteSkeletalMotionFile serialise library objects: an actor's skeleton
// (one nodes chunk, ID 11) with its level-0 materials, meshes, skins and morph targets, details
// and lower levels of detail (animfile_objects.h), and a skeletal motion (information v2, one sub-motions chunk, ID 202, and
// its event table). Loading the result with the game's axis conversion gives back the input (rotations
// within their 16-bit compression step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/core/box.h"
#include "animation/core/endian.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace Kinema {
class Actor;
class SkeletalMotion;
}  // namespace Kinema

namespace animfile {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

enum EFileKind { FILE_ACTOR, FILE_MOTION, FILE_MORPH };
// Values as the game holds them (converted on writing) or written as given.
enum EAxes { AXES_GAME, AXES_AS_GIVEN };

// Fields a mutation may change.
enum EField {
    FIELD_COUNT,       // a u32 count of the records that follow
    FIELD_RESERVE,     // a u32 count used only to reserve room (roots, children)
    FIELD_KEYCOUNT,    // a u32 key count of a track
    FIELD_NODEINDEX,   // a u32 node index (parent)
    FIELD_QUATERNION,  // four floats of a rotation
    FIELD_STRING,      // the u32 length of a string
    FIELD_COUNT16,     // a u16 count of the records that follow
    FIELD_INDEX,       // a u32 index into a table; limit: the table's size
    FIELD_INDEX16,     // a u16 index into a table; limit: the table's size
    FIELD_WEIGHTRANGE, // two floats, the minimum and maximum weight of a morph track
};

struct ChunkSpan {
    uint32_t id, version;
    size_t offset;  // of the 12-byte chunk header
    size_t size;    // of the body
};

struct FieldMark {
    size_t offset;
    EField field;
    size_t chunk;         // index into AnimFile::chunks
    uint32_t limit = 0;   // node indices: the first one not allowed (the node's own index)
    bool damaging = true; // a wrong value ends the load (otherwise the reader mends or drops it)
};

struct AnimFile {
    EFileKind kind = FILE_ACTOR;
    KCore::Endian::EEndianType endian = KCore::Endian::ENDIAN_LITTLE;
    std::vector<uint8_t> bytes;
    std::vector<ChunkSpan> chunks;
    std::vector<FieldMark> marks;
};

// One node of a node chunk (versions 1 to 3) or of the nodes chunk.
struct NodeRecord {
    std::string name;
    Quat rotation;
    Quat scaleRotation;
    Vec3 position{0, 0, 0};
    Vec3 scale{1, 1, 1};
    uint32_t skeletalLODBits = 0xFFFFFFFFu;
    uint32_t motionLODBits = 0xFFFFFFFFu;
    uint32_t parent = 0xFFFFFFFFu;
    uint32_t numChildren = 0;  // nodes chunk; NodeRecords fills it
    uint8_t flags = 1;         // bit 0: include in bounds calculation
    KCore::TOBB<float> box;    // packed into 16 floats (centre row 3, extents column 3)
    float importance = 1.0f;
};

struct PosKey {
    float time;
    Vec3 value;
};
struct RotKey {
    float time;
    Quat value;
};

// One sub-motion record (chunks 200 and 202).
struct SubMotionRecord {
    std::string name;
    Quat poseRot, bindRot, poseScaleRot, bindScaleRot;
    Vec3 posePos{0, 0, 0}, poseScale{1, 1, 1}, bindPos{0, 0, 0}, bindScale{1, 1, 1};
    float maxError = 0.0f;  // chunk 202
    std::vector<PosKey> posKeys;
    std::vector<RotKey> rotKeys;
    std::vector<PosKey> scaleKeys;     // written, not read by the game
    std::vector<RotKey> scaleRotKeys;  // written, not read by the game
};

// The skeletal motion information chunk (versions 1 and 2).
struct MotionInfoRecord {
    uint32_t fps = 30;
    float maxAcceptableError = 0.0f;  // version 2
    uint8_t exporterMajor = 1, exporterMinor = 0;
    std::string sourceApplication = "fctool";
    std::string originalFileName;
    std::string exporterDate = "2009";
    std::string motionName;
};

// The actor information chunk (versions 1 and 2).
struct ActorInfoRecord {
    uint32_t repositioningMask = 0;
    uint32_t repositioningNode = 0xFFFFFFFFu;
    uint8_t exporterMajor = 1, exporterMinor = 0;
    float retargetRootOffset = 0.0f;  // version 2
    std::string sourceApplication = "fctool";
    std::string originalFileName;
    std::string exporterDate = "2009";
    std::string name;
};

struct NodeGroupRecord {
    std::string name;
    bool disabledOnDefault = false;
    std::vector<uint16_t> nodes;
};

// One node's limits (chunk 6); flag bit k is the k-th flag byte (translation x y z, rotation x y
// z, scale x y z).
struct LimitRecord {
    Vec3 translationMin{0, 0, 0}, translationMax{0, 0, 0};
    Vec3 rotationMin{0, 0, 0}, rotationMax{0, 0, 0};
    Vec3 scaleMin{0, 0, 0}, scaleMax{1, 1, 1};
    uint16_t flags = 0;
    uint32_t node = 0;
};

typedef KCore::TRGBAColor<float> Color;

// A texture layer: a layer chunk's body, or a layer inside a standard material v2.
struct LayerRecord {
    float amount = 1.0f;
    float uOffset = 0.0f, vOffset = 0.0f, uTiling = 1.0f, vTiling = 1.0f, rotation = 0.0f;
    uint16_t material = 0;
    uint8_t mapType = 2;
    uint8_t extra = 0;  // layer v2 and layers inside materials
    std::string texture;
};

struct StdMaterialRecord {
    std::string name;
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f}, diffuse{1, 1, 1, 1}, specular{1, 1, 1, 1}, emissive{0, 0, 0, 1};
    float shine = 25.0f, shineStrength = 1.0f, opacity = 1.0f, ior = 1.5f;
    uint8_t doubleSided = 0, wireframe = 0;
    std::vector<LayerRecord> layers;  // version 2
};

struct FXMaterialRecord {
    template <typename T>
    struct Param {
        std::string name;
        T value;
    };
    std::string name;
    std::string effectFile;
    std::string technique;  // version 2
    std::vector<Param<int32_t>> ints;
    std::vector<Param<float>> floats;
    std::vector<Param<Color>> colors;
    std::vector<Param<bool>> bools;      // version 2
    std::vector<Param<Vec3>> vectors;    // version 2, no axis conversion
    std::vector<Param<std::string>> bitmaps;
};

// One morph sub-motion (chunks 100 and 102): keys hold 16-bit values of [minWeight, maxWeight].
struct WeightKey {
    float time;
    uint16_t value;
};
struct MorphSubMotionRecord {
    std::string name;  // the morph target's
    float poseWeight = 0.0f;
    float minWeight = 0.0f, maxWeight = 1.0f;
    uint32_t phonemeSets = 0;
    std::vector<WeightKey> keys;
};

// A motion event table (chunk 50): events name their type and parameter by index.
struct EventRecord {
    float start, end;  // version 1 writes the start only
    uint32_t type, param;
};
struct EventTableRecord {
    std::vector<std::string> types;
    std::vector<std::string> params;
    std::vector<EventRecord> events;
};

// One vertex attribute layer of a mesh chunk. Values as the game holds them: positions,
// normals, tangents and type 7 (x y z, and w for the last two) get the axis conversion's inverse,
// a tangent's w negated under the game's mirroring conversion; UV sets as given; colours and
// original vertex numbers as words. `raw`, when not empty, is written as it stands instead (the
// file's byte order is the caller's), and `size` (0: the type's own) is the size declared.
struct VertexLayerRecord {
    uint32_t type = 0;
    uint32_t size = 0;
    bool keepOriginals = false;
    std::vector<float> values;    // types 0, 1, 2, 3 and 7
    std::vector<uint32_t> words;  // types 4, 5 and 6
    std::vector<uint8_t> raw;
};

struct SubMeshRecord {
    uint32_t material = 0;
    uint32_t numVertices = 0;
    std::vector<uint32_t> indices;  // relative to the sub-mesh's first vertex
    std::vector<uint32_t> bones;    // node indices
};

// A mesh chunk (ID 1); the index count is the sub-meshes' unless `numIndices` says otherwise.
struct MeshRecord {
    uint32_t node = 0;
    uint32_t numOrgVerts = 0;
    uint32_t numVerts = 0;
    bool collision = false;
    std::vector<VertexLayerRecord> layers;
    std::vector<SubMeshRecord> subMeshes;
    int64_t numIndices = -1;
};

// A skinning chunk (ID 2): per original vertex its influences. Versions 2 and 3 write one flat
// table and per vertex {first, count}, as `table` gives it when not empty (else in vertex order).
struct InfluenceRecord {
    float weight;
    uint16_t node;
};
struct SkinRecord {
    uint32_t node = 0;
    bool collision = false;
    uint32_t localBones = 0;  // version 3
    std::vector<std::vector<InfluenceRecord>> vertices;
    std::vector<InfluenceRecord> influences;               // with `table`: the flat table
    std::vector<std::pair<uint32_t, uint32_t>> table;      // {first, count} per vertex
};

// Morph targets (chunks 9 and 12), the deltas as stored in the file: positions 16-bit over the
// deform data's range, normals and tangents 8-bit over [-1, 1], all in the file's axes.
struct MorphDeltaRecord {
    uint16_t position[3];
    uint8_t normal[3];
    uint8_t tangent[3];
    uint32_t vertex;
};
struct DeformDataRecord {
    uint32_t node = 0;
    float minimum = -1.0f, maximum = 1.0f;
    uint32_t numMeshVerts = 0;  // bounds the vertex number a mutation may push past
    std::vector<MorphDeltaRecord> deltas;
};
struct MorphTransformRecord {
    uint32_t node = 0;
    Quat rotation, scaleRotation;
    Vec3 position{0, 0, 0}, scale{0, 0, 0};
};
struct MorphTargetRecord {
    std::string name;
    float rangeMin = 0.0f, rangeMax = 1.0f;
    uint32_t lod = 0;
    uint32_t phonemeSets = 0;
    std::vector<DeformDataRecord> deforms;
    std::vector<MorphTransformRecord> transforms;
};

class Writer {
public:
    // The header: the kind's magic, version 3.0, the byte order and (actor files) the
    // multiplication order; motion files write byte 7 as given too.
    Writer(EFileKind kind, KCore::Endian::EEndianType endian, EAxes axes = AXES_GAME, uint8_t headerByte7 = 1);

    // Chunks.
    void NodeChunk(unsigned int version, const NodeRecord& node);
    void NodesChunk(const std::vector<NodeRecord>& nodes);
    void MotionInfoChunk(unsigned int version, const MotionInfoRecord& info);
    void SubMotionChunk(const SubMotionRecord& sub);
    void SubMotionsChunk(const std::vector<SubMotionRecord>& subs);
    void ActorInfoChunk(unsigned int version, const ActorInfoRecord& info);
    void NodeGroupsChunk(const std::vector<NodeGroupRecord>& groups, uint32_t numNodes);
    void LimitChunk(const LimitRecord& limit, uint32_t numNodes);
    void MaterialInfoChunk(uint32_t total, uint32_t standard, uint32_t fx);
    void MotionSourcesChunk(const std::vector<uint16_t>& sources);
    void AttachmentNodesChunk(const std::vector<uint16_t>& nodes, uint32_t numNodes);
    // A whole actor file embedded as a level of detail.
    void MeshLODChunk(uint32_t level, const std::vector<uint8_t>& actorFile);
    // `numMaterials`: the materials before this one (layers naming others are dropped on load).
    void StdMaterialChunk(unsigned int version, const StdMaterialRecord& material, uint32_t numMaterials);
    void StdMaterialLayerChunk(unsigned int version, const LayerRecord& layer, uint32_t numMaterials);
    void FXMaterialChunk(unsigned int version, const FXMaterialRecord& material);
    void MorphInfoChunk(const MotionInfoRecord& info);
    void MorphSubMotionChunk(const MorphSubMotionRecord& sub);
    void MorphSubMotionsChunk(const std::vector<MorphSubMotionRecord>& subs);
    void EventTableChunk(unsigned int version, const EventTableRecord& table);
    // `numNodes` and `numMaterials` bound the indices a mutation may push past.
    void MeshChunk(const MeshRecord& mesh, uint32_t numNodes, uint32_t numMaterials);
    void SkinningChunk(unsigned int version, const SkinRecord& skin, uint32_t numNodes);
    // `numLODs` bounds the levels a mutation may push past.
    void MorphTargetChunk(const MorphTargetRecord& target, uint32_t numNodes, uint32_t numLODs);
    void MorphTargetsChunk(uint32_t lod, const std::vector<MorphTargetRecord>& targets, uint32_t numNodes,
                           uint32_t numLODs);

    // Any chunk: its header words as given, then the body bytes.
    void RawChunk(uint32_t id, uint32_t version, uint32_t size, const std::vector<uint8_t>& body);

    // The fields, in the file's byte order.
    void U8(uint8_t value);
    void U32(uint32_t value);
    void U32(uint32_t value, EField field, uint32_t limit = 0, bool damaging = true);
    void U16(uint16_t value);
    void U16(uint16_t value, EField field, uint32_t limit = 0, bool damaging = true);
    void F32(float value);
    void RGBA(const Color& c);
    void String(const std::string& text);
    void Position(const Vec3& v);  // axis conversion applied
    void Scale(const Vec3& v);
    void Rotation(const Quat& q);

    EAxes GetAxes() const { return m_axes; }
    const AnimFile& GetFile() const { return m_file; }
    AnimFile TakeFile() { return std::move(m_file); }

private:
    void BeginChunk(uint32_t id, uint32_t version);
    void EndChunk();
    void Mark(EField field, uint32_t limit = 0, bool damaging = true);
    void LayerFields(const LayerRecord& layer, bool withExtra, uint32_t numMaterials);
    void MorphSubMotionFields(const MorphSubMotionRecord& sub);
    void InfoFields(const MotionInfoRecord& info);  // from the frames per second on
    void NodeFields(const NodeRecord& node);  // the 68 bytes every node record starts with
    void Box(const KCore::TOBB<float>& box);
    void SubMotionRecordFields(const SubMotionRecord& sub, bool withError);
    void VertexLayerFields(const VertexLayerRecord& layer);
    void InfluenceFields(const InfluenceRecord& influence, uint32_t numNodes, bool mark);
    void MorphTargetFields(const MorphTargetRecord& target, uint32_t numNodes, uint32_t numLODs);

    AnimFile m_file;
    EAxes m_axes;
    size_t m_chunkStart = 0;
    bool m_inChunk = false;
    uint32_t m_nodeChunks = 0;  // node chunks written (the next one's node index)
};

// Library objects as records (values as the library holds them).
std::vector<NodeRecord> NodeRecords(Kinema::Actor& actor);
std::vector<SubMotionRecord> SubMotionRecords(const Kinema::SkeletalMotion& motion);

// Whole files from library objects.
// `geometry` false: without meshes, skins and morph targets.
AnimFile WriteActorFile(Kinema::Actor& actor, KCore::Endian::EEndianType endian, bool geometry = true);
AnimFile WriteSkeletalMotionFile(const Kinema::SkeletalMotion& motion, KCore::Endian::EEndianType endian,
                                 const std::string& name);

// The chunks of a file as its headers give them, from the header on; stops where a chunk header
// or body would pass the end (false then). Endian and kind from the file's header.
bool ListChunks(const std::vector<uint8_t>& bytes, std::vector<ChunkSpan>& chunks);

}  // namespace animfile
