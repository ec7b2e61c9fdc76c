/*
 * Builds animation files in memory, byte by byte, and lists the chunks of finished ones. A Writer
 * starts with an 8-byte header; each chunk is then opened by BeginChunk, filled through the field
 * helpers and closed by EndChunk, which fills in its size. The helpers apply the file's byte order
 * and axes, and note the place of counts, indices, strings and rotations as marks. NodeRecords and
 * SubMotionRecords turn library objects into records, and the two file functions at the end put
 * the chunks in order and hand over the result with TakeFile. ListChunks goes the other way and
 * walks the chunk headers of a byte buffer.
 */
#include "tools/lib/anim/animfile_writer.h"

#include <cstring>

#include "animation/library/actor.h"
#include "animation/library/keytrack.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/transformdata.h"
#include "tools/lib/anim/animfile_objects.h"

namespace animfile {

namespace {

// Indexed by the file kind, so the rows must keep the order of EFileKind. Each is four characters
// with no terminator.
const char kMagic[3][4] = {{'X', 'A', 'C', ' '}, {'X', 'S', 'M', ' '}, {'X', 'P', 'M', ' '}};

}  // namespace

// Byte 6 names the byte order, which is why it has to be a single byte: ListChunks reads it before
// it can decode any larger number.
Writer::Writer(EFileKind kind, KCore::Endian::EEndianType endian, EAxes axes, uint8_t headerByte7) : m_axes(axes) {
    m_file.kind = kind;
    m_file.endian = endian;
    m_file.bytes.assign(kMagic[kind], kMagic[kind] + 4);
    m_file.bytes.push_back(3);
    m_file.bytes.push_back(0);
    m_file.bytes.push_back(static_cast<uint8_t>(endian));
    m_file.bytes.push_back(headerByte7);
}

void Writer::U8(uint8_t value) { m_file.bytes.push_back(value); }

void Writer::U32(uint32_t value) {
    unsigned char word[4];
    KCore::Endian::WriteUInt32(word, value, m_file.endian);
    m_file.bytes.insert(m_file.bytes.end(), word, word + 4);
}

// The mark is taken before the value is written, so that its offset points at the field's first
// byte.
void Writer::U32(uint32_t value, EField field, uint32_t limit, bool damaging) {
    Mark(field, limit, damaging);
    U32(value);
}

void Writer::F32(float value) {
    unsigned char word[4];
    KCore::Endian::WriteFloat(word, value, m_file.endian);
    m_file.bytes.insert(m_file.bytes.end(), word, word + 4);
}

// A 32-bit length and then the characters, without a terminator: "abc" takes 7 bytes, an empty
// text 4.
void Writer::String(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()), FIELD_STRING);
    m_file.bytes.insert(m_file.bytes.end(), text.begin(), text.end());
}

// Swaps Y and Z for the game's axes: (1, 2, 3) is written as 1, 3, 2.
void Writer::Position(const Vec3& v) {
    F32(v.x);
    F32(m_axes == AXES_GAME ? v.z : v.y);
    F32(m_axes == AXES_GAME ? v.y : v.z);
}

void Writer::Scale(const Vec3& v) { Position(v); }

// Swapping two axes mirrors space, which reverses the sense of a rotation, so W changes sign along
// with the swap. (0.1, 0.2, 0.3, 0.9) is written as 0.1, 0.3, 0.2, -0.9. The identity comes out
// with W = -1, which is the same rotation.
void Writer::Rotation(const Quat& q) {
    Mark(FIELD_QUATERNION);
    F32(q.x);
    F32(m_axes == AXES_GAME ? q.z : q.y);
    F32(m_axes == AXES_GAME ? q.y : q.z);
    F32(m_axes == AXES_GAME ? -q.w : q.w);
}

// The offset counts from the start of the file, and the chunk is the one being written. Outside a
// chunk the index is 0, which also keeps the subtraction from wrapping while the list is empty.
void Writer::Mark(EField field, uint32_t limit, bool damaging) {
    m_file.marks.push_back({m_file.bytes.size(), field, m_inChunk ? m_file.chunks.size() - 1 : 0, limit, damaging});
}

// There is one start position only, so chunks cannot be nested: each needs its EndChunk before the
// next begins.
void Writer::BeginChunk(uint32_t id, uint32_t version) {
    m_chunkStart = m_file.bytes.size();
    m_file.chunks.push_back({id, version, m_chunkStart, 0});
    U32(id);
    U32(0);  // the size, set by EndChunk
    U32(version);
    m_inChunk = true;
}

void Writer::EndChunk() {
    // The size leaves out the 12 header bytes. A chunk starting at 8 and ending at 60 has the size
    // 40, written 4 bytes after its start.
    const size_t size = m_file.bytes.size() - m_chunkStart - 12;
    KCore::Endian::WriteUInt32(&m_file.bytes[m_chunkStart + 4], static_cast<uint32_t>(size), m_file.endian);
    m_file.chunks.back().size = size;
    m_inChunk = false;
}

// Writes the given size field even when it differs from the body's length, while the chunk list
// keeps the true length. It needs no EndChunk.
void Writer::RawChunk(uint32_t id, uint32_t version, uint32_t size, const std::vector<uint8_t>& body) {
    m_file.chunks.push_back({id, version, m_file.bytes.size(), body.size()});
    U32(id);
    U32(size);
    U32(version);
    m_file.bytes.insert(m_file.bytes.end(), body.begin(), body.end());
}

void Writer::NodeFields(const NodeRecord& node) {
    Rotation(node.rotation);
    Rotation(node.scaleRotation);
    Position(node.position);
    Scale(node.scale);
    for (int i = 0; i < 3; ++i) U32(0);  // reserved
}

// Packs the box into 16 floats: the centre replaces elements 12 to 14 of the matrix and the
// extents elements 3, 7 and 11. The values keep the library's axes, unlike those written by
// Position.
void Writer::Box(const KCore::TOBB<float>& box) {
    float m[16];
    std::memcpy(m, box.mTransformation.m, sizeof m);
    m[12] = box.mCenter.x;
    m[13] = box.mCenter.y;
    m[14] = box.mCenter.z;
    m[3] = box.mExtents.x;
    m[7] = box.mExtents.y;
    m[11] = box.mExtents.z;
    for (float f : m) F32(f);
}

void Writer::NodeChunk(unsigned int version, const NodeRecord& node) {
    BeginChunk(0, version);
    NodeFields(node);
    U32(node.motionLODBits);
    // The counter gives this node's own index, the first value that is no valid parent, since
    // parents come before their children. It therefore relies on nodes being written in index
    // order.
    U32(node.parent, FIELD_NODEINDEX, m_nodeChunks++);
    if (version >= 2) {
        U8(node.flags);
        for (int i = 0; i < 3; ++i) U8(0);
    }
    if (version >= 3) Box(node.box);
    String(node.name);
    EndChunk();
}

void Writer::NodesChunk(const std::vector<NodeRecord>& nodes) {
    BeginChunk(11, 1);
    uint32_t roots = 0;
    // Counted ahead of the records because the number of roots comes before them. Nodes without a
    // parent hold 0xFFFFFFFF.
    for (const NodeRecord& node : nodes) roots += node.parent == 0xFFFFFFFFu;
    U32(static_cast<uint32_t>(nodes.size()), FIELD_COUNT);
    U32(roots, FIELD_RESERVE);
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const NodeRecord& node = nodes[i];
        NodeFields(node);
        U32(node.skeletalLODBits);
        U32(node.motionLODBits);
        U32(node.parent, FIELD_NODEINDEX, i);
        U32(node.numChildren, FIELD_RESERVE);
        U8(node.flags);
        for (int i = 0; i < 3; ++i) U8(0);
        Box(node.box);
        F32(node.importance);
        String(node.name);
    }
    EndChunk();
}

void Writer::MotionInfoChunk(unsigned int version, const MotionInfoRecord& info) {
    BeginChunk(201, version);
    if (version >= 2) {
        U32(0);
        F32(info.maxAcceptableError);
    }
    InfoFields(info);
    EndChunk();
}

void Writer::InfoFields(const MotionInfoRecord& info) {
    U32(info.fps);
    U8(info.exporterMajor);
    U8(info.exporterMinor);
    U8(0);
    U8(0);
    String(info.sourceApplication);
    String(info.originalFileName);
    String(info.exporterDate);
    String(info.motionName);
}

// All four key counts come before the name and the keys, so the key loops below must keep the
// order of the counts: position, rotation, scale, scale rotation. `withError` adds the one field
// in which chunk 202 differs from chunk 200.
void Writer::SubMotionRecordFields(const SubMotionRecord& sub, bool withError) {
    Rotation(sub.poseRot);
    Rotation(sub.bindRot);
    Rotation(sub.poseScaleRot);
    Rotation(sub.bindScaleRot);
    Position(sub.posePos);
    Scale(sub.poseScale);
    Position(sub.bindPos);
    Scale(sub.bindScale);
    U32(static_cast<uint32_t>(sub.posKeys.size()), FIELD_KEYCOUNT);
    U32(static_cast<uint32_t>(sub.rotKeys.size()), FIELD_KEYCOUNT);
    U32(static_cast<uint32_t>(sub.scaleKeys.size()), FIELD_KEYCOUNT);
    U32(static_cast<uint32_t>(sub.scaleRotKeys.size()), FIELD_KEYCOUNT);
    if (withError) F32(sub.maxError);
    String(sub.name);
    for (const PosKey& key : sub.posKeys) {
        Position(key.value);
        F32(key.time);
    }
    for (const RotKey& key : sub.rotKeys) {
        Rotation(key.value);
        F32(key.time);
    }
    for (const PosKey& key : sub.scaleKeys) {
        Scale(key.value);
        F32(key.time);
    }
    for (const RotKey& key : sub.scaleRotKeys) {
        Rotation(key.value);
        F32(key.time);
    }
}

void Writer::SubMotionChunk(const SubMotionRecord& sub) {
    BeginChunk(200, 1);
    SubMotionRecordFields(sub, false);
    EndChunk();
}

void Writer::SubMotionsChunk(const std::vector<SubMotionRecord>& subs) {
    BeginChunk(202, 1);
    U32(static_cast<uint32_t>(subs.size()), FIELD_COUNT);
    for (const SubMotionRecord& sub : subs) SubMotionRecordFields(sub, true);
    EndChunk();
}

// Takes the bind pose from the actor's original transforms, which are indexed by node. Records
// stay in node order because parent indices refer to positions in this list.
std::vector<NodeRecord> NodeRecords(Kinema::Actor& actor) {
    std::vector<NodeRecord> nodes;
    const Kinema::LocalTransform* bind = actor.GetTransformData().GetOrgTransforms();
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        NodeRecord r;
        r.name = node->GetName();
        r.rotation = bind[i].mRotation;
        r.position = bind[i].mPosition;
        r.skeletalLODBits = node->GetSkeletalLODLevelBits();
        r.motionLODBits = node->GetMotionLODLevelBits();
        r.parent = node->GetParentIndex();
        r.numChildren = node->GetNumChildNodes();
        r.flags = node->GetIncludeInBoundsCalc() ? 1 : 0;
        r.box = node->GetOBB();
        r.importance = node->GetImportanceFactor();
        nodes.push_back(r);
    }
    return nodes;
}

std::vector<SubMotionRecord> SubMotionRecords(const Kinema::SkeletalMotion& motion) {
    std::vector<SubMotionRecord> subs;
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::SkeletalSubMotion* sub = motion.GetSubMotion(i);
        // Empty slots are left out, so the count SubMotionsChunk writes matches the records and
        // not the motion's own number.
        if (!sub) continue;
        SubMotionRecord r;
        r.name = sub->GetName();
        r.poseRot = sub->GetPoseRot();
        r.posePos = sub->GetPosePos();
        r.bindRot = sub->GetBindPoseRot();
        r.bindPos = sub->GetBindPosePos();
        r.maxError = sub->GetMotionLODMaxError();
        // A missing track leaves its key list empty, which is written as a count of 0.
        if (const Kinema::Vector3KeyTrack* track = sub->GetPosTrack())
            for (unsigned short k = 0; k < track->GetNumKeys(); ++k)
                r.posKeys.push_back({track->GetKey(k).GetTime(), track->GetKey(k).GetValue()});
        if (const Kinema::QuaternionKeyTrack* track = sub->GetRotTrack())
            for (unsigned short k = 0; k < track->GetNumKeys(); ++k)
                r.rotKeys.push_back({track->GetKey(k).GetTime(), track->GetKey(k).GetValue()});
        subs.push_back(r);
    }
    return subs;
}

// The skeleton goes first, since the later chunks refer to nodes by index. The multiplication
// order travels in the last header byte.
AnimFile WriteActorFile(Kinema::Actor& actor, KCore::Endian::EEndianType endian, bool geometry) {
    Writer writer(FILE_ACTOR, endian, AXES_GAME, static_cast<uint8_t>(actor.GetMultiplicationOrder()));
    writer.NodesChunk(NodeRecords(actor));
    WriteActorLevelChunks(writer, actor, 0, geometry);
    WriteActorDetailChunks(writer, actor);
    WriteLODChunks(writer, actor, geometry);
    return writer.TakeFile();
}

AnimFile WriteSkeletalMotionFile(const Kinema::SkeletalMotion& motion, KCore::Endian::EEndianType endian,
                                 const std::string& name) {
    Writer writer(FILE_MOTION, endian);
    MotionInfoRecord info;
    info.fps = static_cast<uint32_t>(motion.GetFPS() + 0.5f);
    info.maxAcceptableError = motion.GetMaxAcceptableError();
    info.originalFileName = name + ".xsm";
    info.motionName = name;
    writer.MotionInfoChunk(2, info);
    writer.SubMotionsChunk(SubMotionRecords(motion));
    if (motion.GetEventTable().GetNumEvents()) writer.EventTableChunk(2, EventTableRecords(motion.GetEventTable()));
    return writer.TakeFile();
}

// Returns false when the header is too short, the byte order is unknown or a chunk runs past the
// end. The chunks found up to then stay in the list.
bool ListChunks(const std::vector<uint8_t>& bytes, std::vector<ChunkSpan>& chunks) {
    chunks.clear();
    if (bytes.size() < 8 || bytes[6] > 1) return false;
    const auto endian = static_cast<KCore::Endian::EEndianType>(bytes[6]);
    size_t pos = 8;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 12) return false;
        const uint32_t id = KCore::Endian::ReadUInt32(&bytes[pos], endian);
        const uint32_t size = KCore::Endian::ReadUInt32(&bytes[pos + 4], endian);
        const uint32_t version = KCore::Endian::ReadUInt32(&bytes[pos + 8], endian);
        // Listed before its size is checked, so a chunk cut short still appears, with the size it
        // claims.
        chunks.push_back({id, version, pos, size});
        // At least 12 bytes are left here, so the subtraction cannot wrap. In a file of 30 bytes
        // with one chunk at 8, a size of 10 fits exactly and 11 fails.
        if (size > bytes.size() - pos - 12) return false;
        pos += 12 + size;
    }
    return true;
}

}  // namespace animfile
