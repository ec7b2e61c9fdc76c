/*
 * Each Process method wraps the file in a ChunkReader, reads a fixed-size record or a count,
 * checks it against the actor and then stores the result in the actor. Node indices are checked
 * against the actor's node count, so the nodes must exist before these chunks are handled.
 * Returning false ends the load, while problems that can be tolerated are logged and true is
 * returned. The mesh level of detail differs from the rest: it runs the importer again on an
 * embedded file, and two member flags carry state between the outer and the inner call.
 */
#include "animation/import/actorchunks.h"

#include "animation/core/log.h"
#include "animation/core/memory.h"
#include "animation/import/shareddata.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;

constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr unsigned short kNoSource = 0xFFFF;
constexpr unsigned int kLimitSize = 88;
constexpr unsigned int kPassTypeNestedLOD = 1;

// Reads raw bytes and assembles them by the file's byte order, so the result does not depend on
// the processor's. On failure the value is left as it was.
bool ReadU16(ChunkReader& reader, unsigned short& value, const char* what) {
    unsigned char bytes[2];
    if (!reader.Read(bytes, 2, what)) return false;
    value = KCore::Endian::ReadUInt16(bytes, reader.GetEndian());
    return true;
}

// The index is written to the caller's variable even when it is refused, so it may be used only
// after a true result.
bool ReadNodeIndex(ChunkReader& reader, const Actor* actor, unsigned short& index, const char* what) {
    if (!ReadU16(reader, index, what)) return false;
    if (index >= actor->GetNumNodes())
        return reader.Fail("%s %u is not a node of the actor's %u", what, index, actor->GetNumNodes());
    return true;
}

// A u32 count, at most the actor's node count, then that many u16 node indices (`orNone`:
// 0xFFFF allowed too), all read and checked before any is used.
bool ReadNodeValues(ChunkReader& reader, const Actor* actor, KCore::Array<unsigned short>& out, const char* what,
                    bool orNone) {
    uint32_t count = 0;
    // The count comes from the file, so it is held against the data and the node count before
    // Resize asks for memory by it.
    if (!reader.ReadU32(count, what) || !reader.Fits(count, 2, what)) return false;
    if (count > actor->GetNumNodes())
        return reader.Fail("%s count %u is above the actor's %u nodes", what, count, actor->GetNumNodes());
    if (!out.Resize(count)) return reader.Fail("out of memory for %u %s values", count, what);
    for (unsigned int i = 0; i < count; ++i) {
        if (!ReadU16(reader, out[i], what)) return false;
        // With orNone set, 0xFFFF skips the range check; without it, that value is refused like
        // any other index past the last node.
        if ((!orNone || out[i] != kNoSource) && out[i] >= actor->GetNumNodes())
            return reader.Fail("%s %u (entry %u) is not a node of the actor's %u", what, out[i], i,
                               actor->GetNumNodes());
    }
    return true;
}

// Reads one group: the 4-byte record, the name, then the indices. The group belongs to this
// function until AddNodeGroup, so each failure after its creation deletes it and the actor does
// not receive a half-filled group.
bool ReadGroup(ChunkReader& reader, Actor* actor, unsigned int i) {
    unsigned char bytes[4];
    if (!reader.Read(bytes, 4, "a node group record")) return false;
    const char* name = reader.ReadString("a node group name");
    if (!name) return false;
    const unsigned short numNodes = KCore::Endian::ReadUInt16(bytes, reader.GetEndian());
    if (!reader.Fits(numNodes, 2, "group node")) return false;
    if (numNodes > actor->GetNumNodes())
        return reader.Fail("node group %u \"%s\": %u nodes in an actor of %u", i, name, numNodes, actor->GetNumNodes());
    // The file stores "disabled on default" and the constructor takes the opposite, so a 0 byte
    // gives true.
    NodeGroup* group = new NodeGroup(name, numNodes, bytes[2] == 0);
    // A group whose node count differs from the one asked for did not get its storage, and SetNode
    // below would have no room to write to.
    if (!group || group->GetNumNodes() != numNodes) {
        delete group;
        return reader.Fail("node group %u: out of memory", i);
    }
    for (unsigned short k = 0; k < numNodes; ++k) {
        unsigned short index = 0;
        if (!ReadNodeIndex(reader, actor, index, "a node group's node index")) {
            delete group;
            return false;
        }
        group->SetNode(k, index);
    }
    actor->AddNodeGroup(group);
    return true;
}

}  // namespace

// Serves both versions of the chunk, which differ only in the record's length. Everything is read
// before the first setter runs, so a truncated chunk leaves the actor's name, mask and
// repositioning node untouched.
bool ChunkProcessorXACInfoBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                        Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                        Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    const bool v2 = GetVersion() == 2;
    unsigned char bytes[16];
    if (!reader.Read(bytes, v2 ? 16 : 12, "the information record")) return false;
    // These three strings are read only to move past them, since the actor name comes after them.
    static const char* const kStrings[3] = {"the source application", "the original file name", "the exporter's date"};
    for (const char* what : kStrings)
        if (!reader.ReadString(what)) return false;
    const char* name = reader.ReadString("the actor name");
    if (!name) return false;
    const FileRecord record(bytes, endian);
    unsigned int node = record.U32(4);
    if (node != kNone && node >= actor->GetNumNodes()) {
        KCore::LogWarning("ChunkProcessorXACInfo::Process: repositioning node %u is not a node of the actor's %u; "
                          "the actor has none",
                          node, actor->GetNumNodes());
        node = kNone;
    }
    actor->SetName(name);
    actor->SetRepositioningNodeIndex(node);
    actor->SetRepositioningMask(record.U32(0));
    // In version 1 bytes 12 to 15 were not read, so the offset must not be taken from them and the
    // actor keeps the one it has.
    if (v2) actor->SetRetargetRootOffset(record.F32(12));
    return true;
}

// Groups are added one at a time, so when a later group fails, the earlier ones are already in the
// actor.
bool ChunkProcessorXACNodeGroups::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                          Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                          Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned short numGroups = 0;
    if (!ReadU16(reader, numGroups, "the group count")) return false;
    // Each group takes its record and a name's length at least.
    if (!reader.Fits(numGroups, 8, "node group")) return false;
    for (unsigned int i = 0; i < numGroups; ++i)
        if (!ReadGroup(reader, actor, i)) return false;
    return true;
}

bool ChunkProcessorXACLimit::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion*,
                                     KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                     Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[kLimitSize];
    if (!reader.Read(bytes, kLimitSize, "the limit record")) return false;
    const FileRecord record(bytes, endian);
    const unsigned int index = record.U32(84);
    // Checked before the attribute is created, so this refusal has nothing to free.
    if (index >= actor->GetNumNodes()) {
        KCore::LogError("ChunkProcessorXACLimit::Process: Could not get node by index.");
        return reader.Fail("limit node index %u is not a node of the actor's %u", index, actor->GetNumNodes());
    }
    NodeLimitAttribute* limit = new NodeLimitAttribute();
    if (!limit) return reader.Fail("out of memory for a limit");
    Vec3 translation[2] = {record.Vec3(0), record.Vec3(12)};
    // Despite the array's name, entries 0 and 1 are the rotation minimum and maximum; only 2 and 3
    // are scales. All four go through ConvertScale, while the translations go through
    // ConvertVector3.
    Vec3 scales[4] = {record.Vec3(24), record.Vec3(36), record.Vec3(48), record.Vec3(60)};
    ConvertVector3(translation, 2);
    ConvertScale(scales, 4);
    limit->mTranslationMin = translation[0];
    limit->mTranslationMax = translation[1];
    limit->mRotationMin = scales[0];
    limit->mRotationMax = scales[1];
    limit->mScaleMin = scales[2];
    limit->mScaleMax = scales[3];
    limit->mFlags = 0;
    // Flag byte 72 + k becomes bit k, and any nonzero byte counts as set. With only bytes 72
    // (translation x) and 76 (rotation y) set, the flags are 1 + 16 = 17.
    for (unsigned int k = 0; k < 9; ++k)
        if (record.U8(72 + k)) limit->mFlags |= static_cast<unsigned short>(1u << k);
    actor->GetNode(index)->AddAttribute(limit);
    return true;
}

bool ChunkProcessorXACMaterialInfo::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                            Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                            Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[12];
    if (!reader.Read(bytes, 12, "the material counts")) return false;
    // The cap keeps a huge stated total from driving a huge allocation: 40 reserves 40, but 5000
    // reserves 1024.
    const unsigned int total = FileRecord(bytes, endian).U32(0);
    // Only room is made: the materials themselves come in their chunks.
    actor->ReserveMaterials(0, total < kMaxMaterialReservation ? total : kMaxMaterialReservation);
    return true;
}

// The values are read and checked in a temporary array first, so a bad entry ends the load before
// the actor's own source array is allocated. The count may be lower than the node count; entries
// beyond it are not written here.
bool ChunkProcessorXACNodeMotionSources::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData,
                                                 Actor* actor, Motion*, KCore::Endian::EEndianType endian,
                                                 Importer::ActorSettings*, Importer::SkeletalMotionSettings*,
                                                 Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    KCore::Array<unsigned short> values(600);
    if (!ReadNodeValues(reader, actor, values, "motion source", true)) return false;
    unsigned short* sources = actor->AllocateNodeMotionSources();
    // A null array is accepted for an actor without nodes: the count is then 0 as well, and the
    // loop below does not run.
    if (!sources && actor->GetNumNodes()) return reader.Fail("out of memory for the motion sources");
    for (unsigned int i = 0; i < values.GetLength(); ++i) sources[i] = values[i];
    return true;
}

bool ChunkProcessorXACAttachmentNodes::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                               Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                               Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    KCore::Array<unsigned short> indices(600);
    if (!ReadNodeValues(reader, actor, indices, "attachment node", false)) return false;
    for (unsigned int i = 0; i < indices.GetLength(); ++i) {
        // Bit 1: an attachment node, which mirroring leaves alone.
        Node* node = actor->GetNode(indices[i]);
        // The flag is merged with the existing ones, so other flags survive and a node listed
        // twice ends up the same as one listed once.
        node->SetFlags(static_cast<unsigned char>(node->GetFlags() | Node::FLAG_NOMIRROR));
    }
    return true;
}

// Copies the embedded file into memory, loads it as a separate actor and merges that into this
// one. The importer can call back into this same object while the inner load runs, which is why
// the flags are members and not locals. Failures to read or hold the bytes end the load; a level
// that cannot be used is only logged.
bool ChunkProcessorXACMeshLOD::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion*,
                                       KCore::Endian::EEndianType endian, Importer::ActorSettings* actorSettings,
                                       Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[8];
    if (!reader.Read(bytes, 8, "the LOD header")) return false;
    const unsigned int size = FileRecord(bytes, endian).U32(4);
    if (mLoadingLevel) {
        // A level inside a level: the outer level is refused; this one is not read.
        mNestedLevel = true;
        // The remaining bytes are skipped and the result passed on, so the inner load can
        // continue; the outer call sees mNestedLevel afterwards and discards the level.
        return reader.Skip(reader.Left(), "the embedded actor file");
    }
    if (!reader.Fits(size, 1, "embedded actor file byte")) return false;
    // An empty file still asks for one byte, so a null result can only mean that the allocation
    // failed.
    unsigned char* buffer = static_cast<unsigned char*>(KCore::Allocate(size ? size : 1, 600, 4));
    if (!buffer) return reader.Fail("out of memory for a %u-byte embedded actor file", size);
    if (!reader.Read(buffer, size, "the embedded actor file")) {
        KCore::Free(buffer);
        return false;
    }

    Importer* importer = gKinema ? gKinema->GetImporter() : nullptr;
    Actor* level = nullptr;
    if (importer) {
        // The settings belong to the caller and also serve the outer load, so the added pass type
        // is taken out again once the inner load returns.
        if (actorSettings) actorSettings->mFileProcessorSettings.mPassTypesToSkip.Add(kPassTypeNestedLOD);
        mLoadingLevel = true;
        // Cleared before every inner load, since one actor file may hold several of these chunks
        // and an earlier refusal must not carry over.
        mNestedLevel = false;
        level = importer->LoadActor(buffer, size, actorSettings);
        mLoadingLevel = false;
        if (actorSettings) {
            KCore::Array<unsigned int>& skip = actorSettings->mFileProcessorSettings.mPassTypesToSkip;
            const unsigned int at = skip.Find(kPassTypeNestedLOD);
            if (at != KCore::Array<unsigned int>::kNotFound) skip.Remove(at);
        }
    }
    // Both refusals delete the level and set it to null, so they reach the same error message as a
    // load that returned nothing. Levels need equal node counts to be merged.
    if (level && mNestedLevel) {
        KCore::LogWarning("ChunkProcessorXACMeshLOD::Process: the embedded actor file holds a level of detail itself");
        delete level;
        level = nullptr;
    } else if (level && level->GetNumNodes() != actor->GetNumNodes()) {
        KCore::LogWarning("ChunkProcessorXACMeshLOD::Process: the embedded actor has %u nodes, the actor %u",
                          level->GetNumNodes(), actor->GetNumNodes());
        delete level;
        level = nullptr;
    }
    if (level)
        actor->AddLODModel(level, true);
    else
        KCore::LogError("LOD level loading failed!");
    // Freed only here, after the importer and the merge are done with it, whether or not a level
    // was added.
    KCore::Free(buffer);
    return true;
}

}  // namespace Kinema
