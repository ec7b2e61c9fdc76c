// Kinema::Actor: a loaded character, shared by its instances and never animated itself.
//
// Its bind pose (transform data, at the start of the object), scratch poses shared by its
// instances, its nodes (owned, position = node index), per level of detail a list of materials
// and a morph setup (shared through reference-counted pointers), its node groups (owned), the
// motion-source table for mirroring and the repositioning settings. Loaders fill an empty actor
// through the construction calls below; nothing here checks indices against the counts.
#pragma once

#include "animation/core/array.h"
#include "animation/core/kstring.h"
#include "animation/core/memory.h"
#include "animation/core/pointer.h"
#include "animation/core/smallarray.h"
#include "animation/library/localpose.h"
#include "animation/library/transformdata.h"

namespace Kinema {

class Material;
class Node;
class NodeGroup;
class PMorphSetup;

class Actor {
public:
    KCORE_MEMORY_CATEGORY(401)
    static constexpr unsigned int kNone = 0xFFFFFFFFu;

    enum EMultiplicationOrder : unsigned int { SCALE_ROTATION_TRANSLATION = 0, ROTATION_SCALE_TRANSLATION = 1 };
    enum ERepositioningMask : unsigned int { REPOSITION_POSITION = 1, REPOSITION_ROTATION = 2, REPOSITION_SCALE = 4 };

    // An actor whose data this actor uses.
    struct Dependency {
        Actor* mActor;
        unsigned int mWord;
        bool operator==(const Dependency& o) const { return mActor == o.mActor && mWord == o.mWord; }
    };

    // No nodes, one level of detail with no materials and no morph setup.
    explicit Actor(const char* name);
    ~Actor();

    const char* GetName() const { return mName.AsChar(); }
    void SetName(const char* name);

    // Nodes.
    unsigned int GetNumNodes() const { return mNodes.GetLength(); }
    Node* GetNode(unsigned int index) const { return mNodes[index]; }
    // Sets the node count: storage only grows, new entries are null until SetNode.
    void SetNumNodes(unsigned int n);
    void SetNode(unsigned int index, Node* node) { mNodes[index] = node; }
    // Appends a node (the actor owns it).
    void AddNode(Node* node) { mNodes.Add(node); }
    Node* FindNodeByID(unsigned int id) const;
    bool HasMeshes() const;

    void AddRootNode(unsigned int nodeIndex) { mRootNodes.Add(nodeIndex); }
    void ReserveRootNodes(unsigned int count) { mRootNodes.Reserve(count); }
    unsigned int GetNumRootNodes() const { return mRootNodes.GetLength(); }
    unsigned int GetRootNode(unsigned int i) const { return mRootNodes[i]; }

    // Levels of detail.
    unsigned int GetNumLODLevels() const { return mNumLODs; }
    // Appends a shared reference to the material list of a level.
    void AddMaterial(unsigned int lod, const KCore::Pointer<Material>& material) { mMaterials[lod].Add(material); }
    unsigned int GetNumMaterials(unsigned int lod) const { return mMaterials[lod].GetLength(); }
    KCore::Pointer<Material>& GetMaterial(unsigned int lod, unsigned int i) { return mMaterials[lod][i]; }
    void ReserveMaterials(unsigned int lod, unsigned int count) { mMaterials[lod].Reserve(count); }
    KCore::Pointer<PMorphSetup>& GetMorphSetup(unsigned int lod) { return mMorphSetups[lod]; }
    // Replaces a level's setup (the old one loses a reference).
    void SetMorphSetup(unsigned int lod, const KCore::Pointer<PMorphSetup>& setup) { mMorphSetups[lod] = setup; }

    // Node groups (the actor owns them).
    void AddNodeGroup(NodeGroup* group) { mNodeGroups.Add(group); }
    unsigned short GetNumNodeGroups() const { return mNodeGroups.GetLength(); }
    NodeGroup* GetNodeGroup(unsigned short i) const { return mNodeGroups[i]; }

    // The motion-source table (per node the node whose motion it takes when mirrored), made on
    // first use with every entry its own node index; null when it cannot be had.
    unsigned short* AllocateNodeMotionSources();
    unsigned short* GetNodeMotionSources() const { return mNodeMotionSources; }

    void AddDependency(const Dependency& dependency) { mDependencies.Add(dependency); }
    unsigned int GetNumDependencies() const { return mDependencies.GetLength(); }
    const Dependency& GetDependency(unsigned int i) const { return mDependencies[i]; }

    // Repositioning and retargeting.
    unsigned int GetRepositioningNodeIndex() const { return mRepositioningNode; }
    void SetRepositioningNodeIndex(unsigned int index) { mRepositioningNode = index; }
    Node* GetRepositioningNode() const;
    unsigned int GetRepositioningMask() const { return mRepositioningMask; }
    void SetRepositioningMask(unsigned int mask) { mRepositioningMask = mask; }
    float GetRetargetRootOffset() const { return mRetargetRootOffset; }
    void SetRetargetRootOffset(float offset) { mRetargetRootOffset = offset; }
    EMultiplicationOrder GetMultiplicationOrder() const { return mMultiplicationOrder; }
    void SetMultiplicationOrder(EMultiplicationOrder order) { mMultiplicationOrder = order; }

    // The bind pose, and the scratch poses shared by the instances (0 to 2).
    TransformData& GetTransformData() { return mTransformData; }
    LocalPose& GetLocalPose(unsigned int i) { return mLocalPoses[i]; }

private:
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    TransformData mTransformData;
    LocalPose mLocalPoses[3];
    KCore::Array<Node*> mNodes;
    KCore::Array<Dependency> mDependencies;
    KCore::String mName;
    KCore::Array<unsigned int> mRootNodes;
    KCore::Array<KCore::Array<KCore::Pointer<Material>>> mMaterials;
    KCore::Array<KCore::Pointer<PMorphSetup>> mMorphSetups;
    KCore::SmallArray<NodeGroup*, 401> mNodeGroups;
    unsigned int mRepositioningNode;
    unsigned int mNumLODs;
    unsigned short* mNodeMotionSources;
    float mRetargetRootOffset;
    unsigned int mRepositioningMask;
    EMultiplicationOrder mMultiplicationOrder;
};

}  // namespace Kinema
