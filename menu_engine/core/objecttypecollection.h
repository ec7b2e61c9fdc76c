// A type census: how many objects of each class a package, an area or a group holds.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class ObjectTypeCollection {
public:
    struct Node {
        const BaseObject::ObjectTypeInfo* m_poType;
        unsigned int m_uiCount;
    };

    // A census of the given types (null ones skipped), each counted once. Room for 32 classes.
    explicit ObjectTypeCollection(const BaseObject::ObjectTypeInfo* poType1 = nullptr,
                                  const BaseObject::ObjectTypeInfo* poType2 = nullptr,
                                  const BaseObject::ObjectTypeInfo* poType3 = nullptr,
                                  const BaseObject::ObjectTypeInfo* poType4 = nullptr);

    // Counts n more objects of the type (a node is appended for a new type); null is ignored.
    void AddType(const BaseObject::ObjectTypeInfo* poType, unsigned int uiCount = 1);
    // Counts n fewer; the type's node goes when its count reaches 0. Null, or a type without a
    // node, is ignored.
    void RemoveType(const BaseObject::ObjectTypeInfo* poType, unsigned int uiCount = 1);
    // The count of the type (0 without a node).
    unsigned int GetCount(const BaseObject::ObjectTypeInfo* poType) const;
    const Vector<Node>& GetNodes() const { return m_oNodes; }

private:
    Vector<Node> m_oNodes;
};

}  // namespace sorvo
