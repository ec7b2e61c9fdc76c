// Kinema::Node: one node (bone) of an actor.
//
// Its index and parent in the actor, the levels of detail it is animated at and belongs to, the
// identifier of its name, per level of detail a mesh, a collision mesh and a deformer stack for
// each (shared through reference-counted pointers), its attributes (owned), its children's
// indices, the oriented box from the file and a flags byte (bit 0: include in bounds).
#pragma once

#include "animation/core/array.h"
#include "animation/core/box.h"
#include "animation/core/memory.h"
#include "animation/core/pointer.h"

namespace Kinema {

class Actor;
class Mesh;
class MeshDeformerStack;
class NodeAttribute;

class Node {
public:
    KCORE_MEMORY_CATEGORY(400)
    static constexpr unsigned int kNone = 0xFFFFFFFFu;
    enum { FLAG_INCLUDEINBOUNDSCALC = 1, FLAG_NOMIRROR = 2 };
    // What Clone copies; meshes copied deeply bring clones of their stacks.
    enum ENodeCloneFlags : unsigned int {
        CLONE_ATTRIBUTES = 1,
        CLONE_MESHDEFORMERS = 2,
        CLONE_COLLISIONMESHDEFORMERS = 4,
        CLONE_MESHES = 8,
        CLONE_COLLISIONMESHES = 16,
    };

    struct LODData {
        KCore::Pointer<Mesh> mMesh;
        KCore::Pointer<Mesh> mCollisionMesh;
        KCore::Pointer<MeshDeformerStack> mStack;
        KCore::Pointer<MeshDeformerStack> mCollisionStack;
    };

    // Registers the name with the library's identifier generator.
    Node(const char* name, Actor* actor);
    // Destroys the attributes (last first) and releases every level's meshes and stacks.
    ~Node();

    // A node of `actor` with this name, indices, children, LOD bits, importance and flags (not
    // the box) and as many levels; meshes and stacks shared, copied or left out as the flags
    // (ENodeCloneFlags) say. A cloned stack is bound to the new node's mesh of its level.
    Node* Clone(Actor* actor, unsigned int flags) const;

    const char* GetName() const;
    unsigned int GetID() const { return mID; }
    unsigned int GetNodeIndex() const { return mNodeIndex; }
    void SetNodeIndex(unsigned int index) { mNodeIndex = index; }
    unsigned int GetParentIndex() const { return mParentIndex; }
    void SetParentIndex(unsigned int index) { mParentIndex = index; }
    Node* GetParentNode() const;
    Actor* GetActor() const { return mActor; }

    unsigned int GetMotionLODLevelBits() const { return mMotionLODLevels; }
    void SetMotionLODLevelBits(unsigned int bits) { mMotionLODLevels = bits; }
    unsigned int GetSkeletalLODLevelBits() const { return mSkeletalLODLevels; }
    void SetSkeletalLODLevelBits(unsigned int bits) { mSkeletalLODLevels = bits; }
    float GetImportanceFactor() const { return mImportanceFactor; }
    void SetImportanceFactor(float factor) { mImportanceFactor = factor; }
    unsigned char GetFlags() const { return mFlags; }
    void SetFlags(unsigned char flags) { mFlags = flags; }
    bool GetIncludeInBoundsCalc() const { return (mFlags & FLAG_INCLUDEINBOUNDSCALC) != 0; }
    void SetIncludeInBoundsCalc(bool include);
    const KCore::TOBB<float>& GetOBB() const { return mOBB; }
    void SetOBB(const KCore::TOBB<float>& box) { mOBB = box; }

    void AddChild(unsigned int nodeIndex) { mChildIndices.Add(nodeIndex); }
    void PreAllocNumChildNodes(unsigned int count) { mChildIndices.Reserve(count); }
    unsigned int GetNumChildNodes() const { return mChildIndices.GetLength(); }
    unsigned int GetChildIndex(unsigned int i) const { return mChildIndices[i]; }

    // Appends an attribute; the node owns it.
    void AddAttribute(NodeAttribute* attribute);
    unsigned int GetNumAttributes() const { return mAttributes.GetLength(); }
    NodeAttribute* GetAttribute(unsigned int i) const { return mAttributes[i]; }

    // Levels of detail: the pointer slots of a level, into which loaders assign.
    unsigned int GetNumLODs() const { return mLODs.GetLength(); }
    // Appends an empty level and returns its index.
    unsigned int AddLOD();
    KCore::Pointer<Mesh>& GetMesh(unsigned int lod) { return mLODs[lod].mMesh; }
    KCore::Pointer<Mesh>& GetCollisionMesh(unsigned int lod) { return mLODs[lod].mCollisionMesh; }
    KCore::Pointer<MeshDeformerStack>& GetMeshDeformerStack(unsigned int lod) { return mLODs[lod].mStack; }
    KCore::Pointer<MeshDeformerStack>& GetCollisionMeshDeformerStack(unsigned int lod) {
        return mLODs[lod].mCollisionStack;
    }
    void SetMeshDeformerStack(const KCore::Pointer<MeshDeformerStack>& stack, unsigned int lod) {
        mLODs[lod].mStack = stack;
    }
    void SetCollisionMeshDeformerStack(const KCore::Pointer<MeshDeformerStack>& stack, unsigned int lod) {
        mLODs[lod].mCollisionStack = stack;
    }
    // True when level 0 has a mesh or a collision mesh.
    bool HasMesh() const;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    unsigned int mNodeIndex;
    unsigned int mParentIndex;
    unsigned int mMotionLODLevels;
    unsigned int mSkeletalLODLevels;
    unsigned int mID;
    float mImportanceFactor;
    Actor* mActor;
    KCore::Array<LODData> mLODs;
    KCore::Array<NodeAttribute*> mAttributes;
    KCore::Array<unsigned int> mChildIndices;
    KCore::TOBB<float> mOBB;
    unsigned char mFlags;
};

}  // namespace Kinema
