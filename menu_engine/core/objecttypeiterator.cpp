/*
 * Walks the type graph in pre-order, where the path from the start type to the current one is the
 * whole state of the walk. Each increment first tries to go one record deeper; failing that, it
 * backs up to the nearest record on the path with a further neighbour, and an empty path marks the
 * end. Visited types are not remembered, so a type reachable along two paths comes up twice.
 */
#include "menu_engine/core/objecttypeiterator.h"

#include "foundation/error.h"

namespace sorvo {

ObjectTypeIterator::ObjectTypeIterator(const Record* poRoot, const Record* poStart, IterationDirection eDirection,
                                       unsigned int uiMaxDepth)
    : m_poRoot(poRoot), m_poStart(poStart), m_apoStack(), m_eDirection(eDirection), m_uiMaxDepth(uiMaxDepth) {
    Reset();
}

void ObjectTypeIterator::Reset() {
    m_uiDepth = 0;
    if (m_poStart) m_apoStack[m_uiDepth++] = m_poStart;
}

bool ObjectTypeIterator::MayEnter(const Record* poType) const {
    return m_eDirection == TOWARDS_DERIVED || !m_poRoot || poType->GetDepth() >= m_poRoot->GetDepth();
}

bool ObjectTypeIterator::MayGoDeeper() {
    // The start type alone is depth 1, so a maximum of 0 or 1 visits just that type.
    if (m_uiDepth >= m_uiMaxDepth) return false;
    if (m_uiDepth < STACK_SIZE) return true;
    if (!m_bCutReported) {
        ERR_Notice("Menu engine: a walk of the type tree is cut at %u levels below \"%s\"", STACK_SIZE,
                   m_poStart->GetName() ? m_poStart->GetName() : "");
        m_bCutReported = true;
    }
    return false;
}

const ObjectTypeIterator::Record* ObjectTypeIterator::FirstNeighbour(const Record* poType) const {
    const Record* poNeighbour =
        m_eDirection == TOWARDS_DERIVED ? poType->GetFirstChild() : poType->GetParent(0);
    while (poNeighbour && !MayEnter(poNeighbour)) poNeighbour = NextNeighbour(poType, poNeighbour);
    return poNeighbour;
}

const ObjectTypeIterator::Record* ObjectTypeIterator::NextNeighbour(const Record* poType, const Record* poAfter) const {
    // A type with several bases is a child of each, so its next sibling depends on whose children
    // are being walked.
    if (m_eDirection == TOWARDS_DERIVED) return poAfter->GetNextSibling(poType);
    for (unsigned char i = 0; i + 1 < poType->GetParentCount(); ++i)
        if (poType->GetParent(i) == poAfter) return poType->GetParent(static_cast<unsigned char>(i + 1));
    return nullptr;
}

ObjectTypeIterator& ObjectTypeIterator::operator++() {
    if (m_uiDepth == 0) return *this;
    if (MayGoDeeper()) {
        if (const Record* poNext = FirstNeighbour(m_apoStack[m_uiDepth - 1])) {
            m_apoStack[m_uiDepth++] = poNext;
            return *this;
        }
    }
    // Back up until a type on the path has a further neighbour.
    while (m_uiDepth > 1) {
        const Record* poDone = m_apoStack[--m_uiDepth];
        const Record* poBelow = m_apoStack[m_uiDepth - 1];
        const Record* poNext = NextNeighbour(poBelow, poDone);
        while (poNext && !MayEnter(poNext)) poNext = NextNeighbour(poBelow, poNext);
        if (poNext) {
            m_apoStack[m_uiDepth++] = poNext;
            return *this;
        }
    }
    // Just the start type is left, and its own siblings are not part of the walk, so the walk
    // ends.
    m_uiDepth = 0;
    return *this;
}

}  // namespace sorvo
