/*
 * Builds an actor's skeleton either node by node or from one chunk that holds all nodes; the
 * shared helper's flag and the actor's node count keep the two from being mixed. Both ways use
 * StoreBindPose and LinkToParent, and both need parents before children, since a parent is looked
 * up in the actor when its child is linked. Bind-pose transforms are indexed like the nodes, so
 * the two lists must keep the same length.
 */
#include "animation/import/skeletonchunks.h"

#include "animation/core/box.h"
#include "animation/import/shareddata.h"
#include "animation/library/actor.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// Indexed by version; each version adds its fields after those of the one before.
constexpr unsigned int kNodeRecordSize[4] = {0, 76, 80, 144};
constexpr unsigned int kNodesRecordSize = 156;
// The parent index of a root node.
constexpr unsigned int kNone = 0xFFFFFFFFu;

// The box packed in a matrix: centre in row 3, extents in column 3.
KCore::TOBB<float> UnpackBox(KCore::TMatrix<float> m) {
    KCore::TOBB<float> box;
    box.mCenter = Vec3(m.m[12], m.m[13], m.m[14]);
    box.mExtents = Vec3(m.m[3], m.m[7], m.m[11]);
    // Cleared only after the two reads above, so that the box's matrix keeps its 3 x 3 part
    // without the packed values; m is a copy.
    m.m[3] = m.m[7] = m.m[11] = m.m[12] = m.m[13] = m.m[14] = 0.0f;
    box.mTransformation = m;
    return box;
}

// The bind pose of a node from its record: position and rotation converted and stored; the
// scale and scale rotation converted and dropped.
void StoreBindPose(Actor* actor, unsigned int index, const FileRecord& record) {
    // These offsets are the same in both kinds of node record.
    Vec3 position = record.Vec3(32), scale = record.Vec3(44);
    Quat rotation = record.Quat(0), scaleRotation = record.Quat(16);
    ChunkProcessor::ConvertVector3(&position);
    ChunkProcessor::ConvertScale(&scale);
    ChunkProcessor::ConvertQuaternion(&rotation);
    ChunkProcessor::ConvertQuaternion(&scaleRotation);
    rotation.Normalize();
    scaleRotation.Normalize();
    // The entry must exist already, so the callers size the transforms first.
    LocalTransform& bind = actor->GetTransformData().GetOrgTransforms()[index];
    bind.mRotation = rotation;
    bind.mPosition = position;
}

// The parent must already be in the actor; the callers ensure it by refusing an index that is not
// below the child's own. The link is written on both ends, or the node joins the roots.
void LinkToParent(Actor* actor, Node* node, unsigned int index, unsigned int parent) {
    if (parent != kNone) {
        node->SetParentIndex(parent);
        actor->GetNode(parent)->AddChild(index);
    } else {
        actor->AddRootNode(index);
    }
}

bool ReadNodesRecord(ChunkReader& reader, Actor* actor, unsigned int i, unsigned int numNodes,
                     const Importer::ActorSettings* settings) {
    unsigned char bytes[kNodesRecordSize];
    if (!reader.Read(bytes, kNodesRecordSize, "a node record")) return false;
    const char* name = reader.ReadString("a node name");
    if (!name) return false;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int parent = record.U32(76), numChildren = record.U32(80);
    // Node 3 may name 0, 1, 2 or no parent, which also rules out a node being its own ancestor.
    if (parent != kNone && parent >= i)
        return reader.Fail("node %u \"%s\": parent index %u does not name an earlier node", i, name, parent);
    // The count only reserves space, and the children themselves arrive through LinkToParent; the
    // limit keeps a damaged count from reserving more than the skeleton has nodes.
    if (numChildren > numNodes)
        return reader.Fail("node %u \"%s\": %u children in a skeleton of %u nodes", i, name, numChildren, numNodes);

    Node* node = new Node(name, actor);
    if (!node) return reader.Fail("node %u: out of memory", i);
    node->SetNodeIndex(i);
    node->PreAllocNumChildNodes(numChildren);
    // No step after this one returns false, so a failed record leaves entry i unset and unlinked
    // for the caller to cut off.
    actor->SetNode(i, node);
    StoreBindPose(actor, i, record);
    if (settings->mLoadSkeletalLODs) node->SetSkeletalLODLevelBits(record.U32(68));
    if (settings->mLoadMotionLODs) node->SetMotionLODLevelBits(record.U32(72));
    node->SetImportanceFactor(record.F32(152));
    node->SetIncludeInBoundsCalc((record.U8(84) & 1) != 0);
    LinkToParent(actor, node, i, parent);
    node->SetOBB(UnpackBox(record.Matrix(88)));
    return true;
}

}  // namespace

bool ChunkProcessorXACNodeBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                        Motion*, KCore::Endian::EEndianType endian,
                                        Importer::ActorSettings* actorSettings, Importer::SkeletalMotionSettings*,
                                        Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    const unsigned int version = GetVersion();
    unsigned char bytes[144];
    if (!reader.Read(bytes, kNodeRecordSize[version], "the node record")) return false;
    const char* name = reader.ReadString("the node name");
    if (!name) return false;
    const FileRecord record(bytes, endian);
    const unsigned int index = actor->GetNumNodes(), parent = record.U32(72);
    if (reader.GetHelper() && reader.GetHelper()->mNodesChunkRead)
        return reader.Fail("node \"%s\" follows a nodes chunk", name);
    if (parent != kNone && parent >= index)
        return reader.Fail("node %u \"%s\": parent index %u does not name an earlier node", index, name, parent);

    // The transform comes first, because StoreBindPose writes to it; the count compared below
    // shows whether it was added.
    actor->GetTransformData().AddTransform();
    Node* node = new Node(name, actor);
    if (!node || actor->GetTransformData().GetNumTransforms() != index + 1) {
        delete node;
        return reader.Fail("node %u: out of memory", index);
    }
    actor->AddNode(node);
    node->SetNodeIndex(index);
    StoreBindPose(actor, index, record);
    // Missing settings count as asking for the level bits.
    if (!actorSettings || actorSettings->mLoadMotionLODs) node->SetMotionLODLevelBits(record.U32(68));
    // Byte 76 is there from version 2 on and the matrix at 80 only in version 3 (80 + 64 = 144);
    // in shorter records those bytes were not filled.
    if (version >= 2) node->SetIncludeInBoundsCalc((record.U8(76) & 1) != 0);
    LinkToParent(actor, node, index, parent);
    if (version == 3) node->SetOBB(UnpackBox(record.Matrix(80)));
    return true;
}

bool ChunkProcessorXACNodes::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor, Motion*,
                                     KCore::Endian::EEndianType endian, Importer::ActorSettings* actorSettings,
                                     Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    uint32_t numNodes = 0, numRoots = 0;
    if (!reader.ReadU32(numNodes, "the node count") || !reader.ReadU32(numRoots, "the root count")) return false;
    if (actor->GetNumNodes()) return reader.Fail("a nodes chunk follows %u nodes", actor->GetNumNodes());
    // Each node takes its record and a name's length at least.
    if (!reader.Fits(numNodes, kNodesRecordSize + 4, "node")) return false;
    if (numRoots > numNodes) return reader.Fail("%u root nodes in a skeleton of %u nodes", numRoots, numNodes);
    // Set before the first record is read and even for 0 nodes, so a single-node chunk that comes
    // later is refused.
    if (SharedHelperData* helper = reader.GetHelper()) helper->mNodesChunkRead = true;

    // Used when no settings are given, so that ReadNodesRecord can rely on a valid pointer.
    const Importer::ActorSettings defaults;
    const Importer::ActorSettings* settings = actorSettings ? actorSettings : &defaults;
    if (numNodes == 0) return true;
    actor->SetNumNodes(numNodes);
    actor->ReserveRootNodes(numRoots);
    actor->GetTransformData().SetNumTransforms(numNodes);
    // Either list may have failed to grow, so both are checked and both emptied.
    if (actor->GetNumNodes() != numNodes || actor->GetTransformData().GetNumTransforms() != numNodes) {
        actor->SetNumNodes(0);
        actor->GetTransformData().SetNumTransforms(0);
        return reader.Fail("out of memory for %u nodes", numNodes);
    }
    // Ascending order lets each record find its parent. If node 5 of 8 fails, nodes 0 to 4 stay,
    // and none of them names 5 as a child because a record is linked only after its checks.
    for (unsigned int i = 0; i < numNodes; ++i) {
        if (!ReadNodesRecord(reader, actor, i, numNodes, settings)) {
            // Keep the nodes read: the list and the bind pose end before node i.
            actor->SetNumNodes(i);
            actor->GetTransformData().SetNumTransforms(i);
            return false;
        }
    }
    return true;
}

}  // namespace Kinema
