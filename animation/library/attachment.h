// Kinema::Attachment: links an actor instance to another one (its parent), either as a whole to
// one node of the parent, or node by node (one entry per node of the attached actor) copying the
// parent's node matrices. The parent owns its attachment records.
#pragma once

#include "animation/core/array.h"
#include "animation/core/matrix.h"
#include "animation/core/memory.h"

namespace Kinema {

class ActorInstance;

class Attachment {
public:
    KCORE_MEMORY_CATEGORY(402)
    static constexpr unsigned int kNotDriven = 0xFFFFFFFFu;

    // One node of the attached actor: the parent's matrices of the node it copies from.
    struct NodeTransfer {
        KCore::TMatrix<float> mLocalMatrix;
        KCore::TMatrix<float> mWorldMatrix;
        unsigned int mParentNode;  // the parent's node index, kNotDriven when this node is its own
    };

    // Attaches the instance as a whole to a node of its parent (no entries yet).
    Attachment(ActorInstance* attached, unsigned int parentNode, bool drivenByParent = false);

    ActorInstance* GetAttachedInstance() const { return mAttached; }
    unsigned int GetParentNode() const { return mParentNode; }
    bool GetIsDrivenByParent() const { return mDrivenByParent; }
    // Node-by-node mode: one entry per node of the attached actor, all not driven until set.
    bool SetNumEntries(unsigned int n);
    unsigned int GetNumEntries() const { return mEntries.GetLength(); }
    NodeTransfer& GetEntry(unsigned int node) { return mEntries[node]; }
    // Copies each driven entry's matrices into the attached instance's node matrices.
    void UpdateNodeTransforms();

private:
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    KCore::Array<NodeTransfer> mEntries;
    ActorInstance* mAttached;
    unsigned int mParentNode;
    bool mDrivenByParent;
};

}  // namespace Kinema
