/*
 * Keeps a list of type records with a count for each, one node per record, found by comparing
 * record pointers in a linear scan, so a derived class does not count towards its base.
 */
#include "menu_engine/core/objecttypecollection.h"

namespace sorvo {

ObjectTypeCollection::ObjectTypeCollection(const BaseObject::ObjectTypeInfo* poType1,
                                           const BaseObject::ObjectTypeInfo* poType2,
                                           const BaseObject::ObjectTypeInfo* poType3,
                                           const BaseObject::ObjectTypeInfo* poType4) {
    m_oNodes.reserve(32);
    // AddType skips null arguments, so fewer than four types can be given.
    for (const BaseObject::ObjectTypeInfo* poType : {poType1, poType2, poType3, poType4}) AddType(poType);
}

void ObjectTypeCollection::AddType(const BaseObject::ObjectTypeInfo* poType, unsigned int uiCount) {
    if (!poType) return;
    for (Node& node : m_oNodes)
        if (node.m_poType == poType) {
            node.m_uiCount += uiCount;
            return;
        }
    m_oNodes.push_back(Node{poType, uiCount});
}

void ObjectTypeCollection::RemoveType(const BaseObject::ObjectTypeInfo* poType, unsigned int uiCount) {
    if (!poType) return;
    for (auto it = m_oNodes.begin(); it != m_oNodes.end(); ++it) {
        if (it->m_poType != poType) continue;
        // Taking 2 from a count of 5 leaves 3; taking 5 or more drops the node, so the unsigned
        // count cannot wrap below zero.
        if (it->m_uiCount > uiCount)
            it->m_uiCount -= uiCount;
        else
            m_oNodes.erase(it);
        return;
    }
}

unsigned int ObjectTypeCollection::GetCount(const BaseObject::ObjectTypeInfo* poType) const {
    for (const Node& node : m_oNodes)
        if (node.m_poType == poType) return node.m_uiCount;
    return 0;
}

}  // namespace sorvo
