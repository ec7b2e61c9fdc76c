// The emitters of the actor's information, node groups, limits, material information, motion
// sources, attachments, levels of detail and materials.
#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

// Encodes the value in the file's byte order into two scratch bytes, then emits them one at a time
// through U8. For example 0x0102 goes out as 02 01 in a little-endian file and as 01 02 in a
// big-endian one.
void Writer::U16(uint16_t value) {
    unsigned char half[2];
    KCore::Endian::WriteUInt16(half, value, GetFile().endian);
    U8(half[0]);
    U8(half[1]);
}

// Mark is given no offset, so it has to come before the write, while the end of the file is still
// the place where the value will begin.
void Writer::U16(uint16_t value, EField field, uint32_t limit, bool damaging) {
    Mark(field, limit, damaging);
    U16(value);
}

void Writer::RGBA(const Color& c) {
    F32(c.r);
    F32(c.g);
    F32(c.b);
    F32(c.a);
}

// The two versions differ only in the retarget offset, which version 2 puts between the four
// single bytes and the strings.
void Writer::ActorInfoChunk(unsigned int version, const ActorInfoRecord& info) {
    BeginChunk(7, version);
    U32(info.repositioningMask);
    // A repositioning node outside the actor is read as none.
    U32(info.repositioningNode, FIELD_INDEX, 0, false);
    U8(info.exporterMajor);
    U8(info.exporterMinor);
    U8(0);
    U8(0);
    if (version >= 2) F32(info.retargetRootOffset);
    String(info.sourceApplication);
    String(info.originalFileName);
    String(info.exporterDate);
    String(info.name);
    EndChunk();
}

// Group and node counts are cast to 16 bits, so each list must stay below 65536 entries for its
// count to match what follows. `numNodes` is not written; it only sets the limit in the marks of
// the node indices.
void Writer::NodeGroupsChunk(const std::vector<NodeGroupRecord>& groups, uint32_t numNodes) {
    BeginChunk(10, 1);
    U16(static_cast<uint16_t>(groups.size()), FIELD_COUNT16);
    for (const NodeGroupRecord& group : groups) {
        U16(static_cast<uint16_t>(group.nodes.size()), FIELD_COUNT16);
        U8(group.disabledOnDefault ? 1 : 0);
        U8(0);
        String(group.name);
        for (uint16_t node : group.nodes) U16(node, FIELD_INDEX16, numNodes);
    }
    EndChunk();
}

void Writer::LimitChunk(const LimitRecord& limit, uint32_t numNodes) {
    BeginChunk(6, 1);
    Position(limit.translationMin);
    Position(limit.translationMax);
    // Rotation limits are three separate values, not a quaternion, so they take the path of Scale
    // and not that of Rotation.
    Scale(limit.rotationMin);
    Scale(limit.rotationMax);
    Scale(limit.scaleMin);
    Scale(limit.scaleMax);
    // Each of the nine low bits becomes a whole byte, bit 0 first: flags 0x0011 sets bytes 0 and
    // 4, the limits of translation x and rotation y.
    for (unsigned int k = 0; k < 9; ++k) U8((limit.flags >> k) & 1);
    // Nine flag bytes and three zeros fill 12 bytes, which keeps the node index on a four-byte
    // step.
    for (int i = 0; i < 3; ++i) U8(0);
    U32(limit.node, FIELD_INDEX, numNodes);
    EndChunk();
}

void Writer::MaterialInfoChunk(uint32_t total, uint32_t standard, uint32_t fx) {
    BeginChunk(13, 1);
    // Only room is made for the total: any value loads.
    U32(total, FIELD_RESERVE, 0, false);
    // The two partial counts are written as given and are not compared with the total.
    U32(standard);
    U32(fx);
    EndChunk();
}

void Writer::MotionSourcesChunk(const std::vector<uint16_t>& sources) {
    BeginChunk(14, 1);
    // There is one source per node, so the list's length is both the count written and the first
    // index not allowed.
    const uint32_t numNodes = static_cast<uint32_t>(sources.size());
    U32(numNodes, FIELD_COUNT);
    for (uint16_t source : sources) U16(source, FIELD_INDEX16, numNodes);
    EndChunk();
}

// The list may name just some of the actor's nodes, so the index limit comes from the caller and
// not from the list's length.
void Writer::AttachmentNodesChunk(const std::vector<uint16_t>& nodes, uint32_t numNodes) {
    BeginChunk(15, 1);
    U32(static_cast<uint32_t>(nodes.size()), FIELD_COUNT);
    for (uint16_t node : nodes) U16(node, FIELD_INDEX16, numNodes);
    EndChunk();
}

void Writer::MeshLODChunk(uint32_t level, const std::vector<uint8_t>& actorFile) {
    BeginChunk(8, 1);
    U32(level);
    U32(static_cast<uint32_t>(actorFile.size()), FIELD_COUNT);
    // The embedded file is copied byte for byte, so it keeps the byte order it was written with,
    // whatever the order of the file around it.
    for (uint8_t byte : actorFile) U8(byte);
    EndChunk();
}

void Writer::LayerFields(const LayerRecord& layer, bool withExtra, uint32_t numMaterials) {
    F32(layer.amount);
    F32(layer.uOffset);
    F32(layer.vOffset);
    F32(layer.uTiling);
    F32(layer.vTiling);
    F32(layer.rotation);
    // A layer of no material is dropped.
    U16(layer.material, FIELD_INDEX16, numMaterials, false);
    U8(layer.mapType);
    // The byte is written in both cases, zero when the layer has no extra value, so a layer keeps
    // the same layout before its string.
    U8(withExtra ? layer.extra : 0);
    String(layer.texture);
}

void Writer::StdMaterialChunk(unsigned int version, const StdMaterialRecord& material, uint32_t numMaterials) {
    BeginChunk(3, version);
    RGBA(material.ambient);
    RGBA(material.diffuse);
    RGBA(material.specular);
    RGBA(material.emissive);
    F32(material.shine);
    F32(material.shineStrength);
    F32(material.opacity);
    F32(material.ior);
    U8(material.doubleSided);
    U8(material.wireframe);
    U8(0);
    // The layer count is a single byte, so a material can hold at most 255 layers. Version 1
    // writes zero here and leaves its layers out.
    U8(version >= 2 ? static_cast<uint8_t>(material.layers.size()) : 0);
    String(material.name);
    // A layer inside a material may name that material itself, hence the one added to the limit:
    // with two materials before this one, indices 0 to 2 are allowed and the limit is 3.
    if (version >= 2)
        for (const LayerRecord& layer : material.layers) LayerFields(layer, true, numMaterials + 1);
    EndChunk();
}

void Writer::StdMaterialLayerChunk(unsigned int version, const LayerRecord& layer, uint32_t numMaterials) {
    BeginChunk(4, version);
    LayerFields(layer, version >= 2, numMaterials);
    EndChunk();
}

void Writer::FXMaterialChunk(unsigned int version, const FXMaterialRecord& m) {
    BeginChunk(5, version);
    // All the counts come before any name or parameter, and the lists below must follow in the
    // same order as their counts. The version test here has to agree with the one around the bool
    // and vector lists.
    U32(static_cast<uint32_t>(m.ints.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(m.floats.size()), FIELD_COUNT);
    U32(static_cast<uint32_t>(m.colors.size()), FIELD_COUNT);
    if (version >= 2) {
        U32(static_cast<uint32_t>(m.bools.size()), FIELD_COUNT);
        U32(static_cast<uint32_t>(m.vectors.size()), FIELD_COUNT);
    }
    U32(static_cast<uint32_t>(m.bitmaps.size()), FIELD_COUNT);
    String(m.name);
    String(m.effectFile);
    if (version >= 2) String(m.technique);
    for (const auto& p : m.ints) {
        // The cast keeps the bit pattern of a negative value: -1 is written as 0xFFFFFFFF.
        U32(static_cast<uint32_t>(p.value));
        String(p.name);
    }
    for (const auto& p : m.floats) {
        F32(p.value);
        String(p.name);
    }
    for (const auto& p : m.colors) {
        RGBA(p.value);
        String(p.name);
    }
    if (version >= 2) {
        for (const auto& p : m.bools) {
            U8(p.value ? 1 : 0);
            String(p.name);
        }
        for (const auto& p : m.vectors) {
            F32(p.value.x);
            F32(p.value.y);
            F32(p.value.z);
            String(p.name);
        }
    }
    // Bitmaps put the name first and the value second, the reverse of the parameter lists above.
    for (const auto& p : m.bitmaps) {
        String(p.name);
        String(p.value);
    }
    EndChunk();
}

}  // namespace animfile
