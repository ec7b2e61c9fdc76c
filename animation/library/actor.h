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
#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/pointer.h"
#include "animation/core/smallarray.h"
#include "animation/library/localpose.h"
#include "animation/library/transformdata.h"
#include "animation/library/worldpose.h"

namespace Kinema {

class ActorInstance;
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
    // What Clone copies deeply; everything else is shared.
    enum EActorCloneFlags : unsigned int {
        CLONE_MATERIALS = 1,
        CLONE_NODEATTRIBUTES = 2,
        CLONE_MESHES = 8,  // with their deformer stacks
        CLONE_COLLISIONMESHES = 16,
    };
    // The word of a dependency recorded by Clone.
    enum { DEPENDENCY_CLONE = 1 };

    // An actor whose data this actor uses.
    struct Dependency {
        Actor* mActor;
        unsigned int mWord;
        bool operator==(const Dependency& o) const { return mActor == o.mActor && mWord == o.mWord; }
    };

    // No nodes, one level of detail with no materials and no morph setup.
    explicit Actor(const char* name);
    // Frees the motion sources, releases the materials (last first), destroys the nodes, the
    // morph setups and the node groups, then unregisters from the actor manager (destroying its
    // clones when it is a master) and tells the motion event handler.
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
    // Merges another actor as the next level of detail: every node gains a level sharing the mesh
    // and collision mesh of the same-named node there (none without one) with clones of its
    // deformer stacks bound to them; the level takes shared references to the other actor's
    // level-0 materials and morph setup. With deleteLODActor the other actor is destroyed (what
    // this actor shares lives on).
    void AddLODModel(Actor* lodActor, bool deleteLODActor);
    // Appends a shared reference to the material list of a level.
    void AddMaterial(unsigned int lod, const KCore::Pointer<Material>& material) { mMaterials[lod].Add(material); }
    unsigned int GetNumMaterialLists() const { return mMaterials.GetLength(); }
    unsigned int GetNumMorphSetupEntries() const { return mMorphSetups.GetLength(); }
    unsigned int GetNumMaterials(unsigned int lod) const { return mMaterials[lod].GetLength(); }
    KCore::Pointer<Material>& GetMaterial(unsigned int lod, unsigned int i) { return mMaterials[lod][i]; }
    void ReserveMaterials(unsigned int lod, unsigned int count) { mMaterials[lod].Reserve(count); }
    KCore::Pointer<PMorphSetup>& GetMorphSetup(unsigned int lod) { return mMorphSetups[lod]; }
    // Replaces a level's setup (the old one loses a reference).
    void SetMorphSetup(unsigned int lod, const KCore::Pointer<PMorphSetup>& setup) { mMorphSetups[lod] = setup; }

    // Releases every morph setup (the entries stay, null). With removeMorphDeformers, every mesh
    // deformer stack loses its morph deformers, and a stack left empty is released.
    void RemoveAllMorphSetups(bool removeMorphDeformers);
    // Runs, for each node the instance has enabled (in its order), the deformer stack of the
    // instance's level of detail and then the collision mesh's stack.
    void UpdateMeshDeformers(ActorInstance* instance, float timeDelta);
    // A new actor bearing this name with the same skeleton, bind pose (matrices identity), levels,
    // node groups and settings; meshes, materials and attributes are shared or copied as the
    // flags (EActorCloneFlags) say, morph setups always copied. Null when it cannot be allocated.
    Actor* Clone(unsigned int flags);

    // Node groups (the actor owns them).
    void AddNodeGroup(NodeGroup* group) { mNodeGroups.Add(group); }
    unsigned short GetNumNodeGroups() const { return mNodeGroups.GetLength(); }
    NodeGroup* GetNodeGroup(unsigned short i) const { return mNodeGroups[i]; }

    // The motion-source table (per node the node whose motion it takes when mirrored), made on
    // first use with every entry its own node index; null when it cannot be had.
    unsigned short* AllocateNodeMotionSources();
    unsigned short* GetNodeMotionSources() const { return mNodeMotionSources; }

    void AddDependency(const Dependency& dependency) { mDependencies.Add(dependency); }
    // Adds each dependency of the actor, each followed by that dependency's own, depth first.
    void RecursiveAddDependencies(Actor* actor);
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
    // The working pose of the instances' world-space controllers.
    WorldPose& GetWorldPose() { return mWorldPose; }

    // Bind-pose matrices (row vectors; a child's world matrix is its local matrix times its
    // parent's). The rotation-and-position matrix of transform `node` of `transforms`.
    void CalcLocalSpaceMatrix(unsigned int node, const LocalTransform* transforms, KCore::TMatrix<float>* out) const;
    // One local matrix per node from the bind pose.
    void CalcBindPoseLocalMatrices(KCore::Array<KCore::TMatrix<float>>& out) const;
    // One world matrix per node, in index order: parents must come before their children.
    void CalcWorldMatrices(const KCore::Array<KCore::TMatrix<float>>& local,
                           KCore::Array<KCore::TMatrix<float>>& world) const;

private:
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    TransformData mTransformData;
    LocalPose mLocalPoses[3];
    WorldPose mWorldPose;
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
