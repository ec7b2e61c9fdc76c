/*
 * Copies node indices between groups and passes each one to an actor instance's DisableNode; the
 * slot count is fixed at construction and the indices are filled in afterwards.
 */
#include "animation/library/nodegroup.h"

#include <cstring>

#include "animation/library/actorinstance.h"

namespace Kinema {

NodeGroup::NodeGroup(const char* name, unsigned short numNodes, bool enabledOnDefault)
    : mName(name ? name : ""), mEnabledOnDefault(enabledOnDefault) {
    mNodes.Resize(numNodes);
}

void NodeGroup::SetName(const char* name) {
    // A null name becomes the empty string, since strlen must not be given null.
    if (!name) name = "";
    mName.Copy(name, static_cast<unsigned int>(std::strlen(name)));
}

void NodeGroup::DisableNodes(ActorInstance* instance) const {
    for (unsigned short i = 0; i < mNodes.GetLength(); ++i) instance->DisableNode(mNodes[i]);
}

NodeGroup* NodeGroup::Clone() const {
    NodeGroup* clone = new NodeGroup(mName.AsChar(), mNodes.GetLength(), mEnabledOnDefault);
    if (!clone) return nullptr;
    for (unsigned short i = 0; i < mNodes.GetLength(); ++i) clone->mNodes[i] = mNodes[i];
    return clone;
}

}  // namespace Kinema
