// Kinema::NodeGroup: a named set of node indices that actor instances can switch off together.
#pragma once

#include "animation/core/kstring.h"
#include "animation/core/memory.h"
#include "animation/core/smallarray.h"

namespace Kinema {

class ActorInstance;

class NodeGroup {
public:
    KCORE_MEMORY_CATEGORY(404)

    // numNodes slots, left for SetNode.
    NodeGroup(const char* name, unsigned short numNodes, bool enabledOnDefault);

    const char* GetName() const { return mName.AsChar(); }
    void SetName(const char* name);
    unsigned short GetNumNodes() const { return mNodes.GetLength(); }
    void SetNode(unsigned short index, unsigned short nodeIndex) { mNodes[index] = nodeIndex; }
    unsigned short GetNode(unsigned short index) const { return mNodes[index]; }
    bool IsEnabledOnDefault() const { return mEnabledOnDefault; }
    void SetEnabledOnDefault(bool enabled) { mEnabledOnDefault = enabled; }
    // Disables each of the group's nodes in the instance, in order.
    void DisableNodes(ActorInstance* instance) const;
    // Same name, node indices and flag.
    NodeGroup* Clone() const;

private:
    KCore::String mName;
    KCore::SmallArray<unsigned short, 404> mNodes;
    bool mEnabledOnDefault;
};

}  // namespace Kinema
