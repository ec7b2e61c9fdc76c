// Walks of the type tree, depth first from a start type, either towards derived types (each
// record's children in the registry's child order) or towards base types (each record's bases
// in order). The current path is kept on a stack of 15 records; a walk goes no deeper than the
// maximum depth (stack size) it was given nor than the stack holds (a deeper tree is cut there,
// with a notice), and, towards base types, never above the root's depth.
//   for (ObjectTypeIterator it(root, start, ObjectTypeIterator::TOWARDS_BASE); !it.IsEndOfList(); ++it) ...
#pragma once
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class ObjectTypeIterator {
public:
    typedef BaseObject::ObjectTypeInfo Record;
    enum IterationDirection { TOWARDS_DERIVED = 0, TOWARDS_BASE = 1 };
    static constexpr unsigned int STACK_SIZE = 15;
    static constexpr unsigned int NO_LIMIT = 0xFFFFFFFFu;

    // Starts at the start type (nothing to walk for a null start).
    ObjectTypeIterator(const Record* poRoot, const Record* poStart, IterationDirection eDirection,
                       unsigned int uiMaxDepth = NO_LIMIT);

    // The current type; null at the end.
    const Record* operator*() const { return m_uiDepth ? m_apoStack[m_uiDepth - 1] : nullptr; }
    // The type before the current one on the walked path (the base or derived class it was reached
    // from); null at the start type and at the end.
    const Record* GetCurrentParent() const { return m_uiDepth > 1 ? m_apoStack[m_uiDepth - 2] : nullptr; }
    ObjectTypeIterator& operator++();
    bool IsEndOfList() const { return m_uiDepth == 0; }
    // Back to the start type.
    void Reset();
    // Ends the walk.
    void Clear() { m_uiDepth = 0; }
    // The length of the current path (1 at the start type).
    unsigned int GetDepth() const { return m_uiDepth; }

private:
    // The first neighbour of the type in the walk's direction that the walk may enter, or null.
    const Record* FirstNeighbour(const Record* poType) const;
    // The neighbour that follows `poAfter` among those of `poType`, or null.
    const Record* NextNeighbour(const Record* poType, const Record* poAfter) const;
    bool MayEnter(const Record* poType) const;
    bool MayGoDeeper();

    const Record* m_poRoot;
    const Record* m_poStart;
    const Record* m_apoStack[STACK_SIZE];
    unsigned int m_uiDepth = 0;
    IterationDirection m_eDirection;
    unsigned int m_uiMaxDepth;
    bool m_bCutReported = false;
};

}  // namespace sorvo
