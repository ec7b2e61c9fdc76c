// Kinema::MeshDeformer and Kinema::MeshDeformerStack: what changes a mesh every frame for one
// actor instance, and the ordered deformers of one mesh (the stack owns them).
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class Actor;
class ActorInstance;
class Mesh;
class Node;

enum EMeshDeformerType : unsigned int { DEFORMER_SOFTSKIN = 1, DEFORMER_PMORPH = 2 };

class MeshDeformer {
public:
    KCORE_MEMORY_CATEGORY(203)

    explicit MeshDeformer(Mesh* mesh) : mMesh(mesh), mIsEnabled(true) {}
    virtual ~MeshDeformer() {}
    virtual void Update(ActorInstance* actorInstance, Node* node, float timeDelta) = 0;
    virtual void Reinitialize(Actor* actor) {}
    virtual MeshDeformer* Clone(Mesh* mesh, Actor* actor) = 0;
    virtual unsigned int GetType() const = 0;
    virtual unsigned int GetSubType() const = 0;

    Mesh* GetMesh() const { return mMesh; }
    bool IsEnabled() const { return mIsEnabled; }
    void SetEnabled(bool enabled) { mIsEnabled = enabled; }

protected:
    Mesh* mMesh;  // not owned
    bool mIsEnabled;

private:
    MeshDeformer(const MeshDeformer&) = delete;
    MeshDeformer& operator=(const MeshDeformer&) = delete;
};

class MeshDeformerStack {
public:
    KCORE_MEMORY_CATEGORY(203)

    explicit MeshDeformerStack(Mesh* mesh) : mDeformers(203), mMesh(mesh) {}
    // Deletes the deformers from the last to the first.
    ~MeshDeformerStack();

    Mesh* GetMesh() const { return mMesh; }
    unsigned int GetNumDeformers() const { return mDeformers.GetLength(); }
    MeshDeformer* GetDeformer(unsigned int i) const { return mDeformers[i]; }
    // Appends (runs last); the stack owns it.
    void AddDeformer(MeshDeformer* deformer);
    // Inserts before the deformer at position (0 runs first); the stack owns it.
    void InsertDeformer(unsigned int position, MeshDeformer* deformer);
    // The occurrence-th deformer (from 0) of a type, or null.
    MeshDeformer* FindDeformerByType(unsigned int type, unsigned int occurrence = 0) const;
    // Reinitialize on every deformer in order, enabled or not.
    void ReinitializeDeformers(Actor* actor);
    // Runs the enabled deformers in order; the mesh is reset just before the first of them (not
    // at all when none is enabled).
    void Update(ActorInstance* actorInstance, Node* node, float timeDelta);
    // Removes and deletes every deformer of a type; returns how many went.
    unsigned int RemoveAllDeformersByType(unsigned int type);
    // A stack bound to `mesh` holding a clone of each deformer for that mesh, in order; null when
    // it cannot be allocated.
    MeshDeformerStack* Clone(Mesh* mesh, Actor* actor) const;

private:
    MeshDeformerStack(const MeshDeformerStack&) = delete;
    MeshDeformerStack& operator=(const MeshDeformerStack&) = delete;

    KCore::Array<MeshDeformer*> mDeformers;
    Mesh* mMesh;  // not owned
};

}  // namespace Kinema
