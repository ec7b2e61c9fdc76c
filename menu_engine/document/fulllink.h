// A full link names one object of a menu document by the path of Ids that leads to it: the
// package (item 0), then area k at item 2k+1 and element k at item 2k+2, through the widgets
// that show further areas, and possibly a keyframe of the last element as the last item. Before
// resolution an item holds an Id, after it the object found (or null). The link owns nothing.
// Actions take full links as parameters (area, element and keyframe links).
// Resolution comes with packages; until then a link is built, copied and read back.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class Area;
class Element;
class Keyframe;

class FullLink : public EngineObject {
    SORVO_OBJECT(FullLink, EngineObject)
    SORVO_POOLED(FullLink)
public:
    // One item: its Id before resolution, its object after (a slot wide enough for a pointer).
    struct FullLinkEntry {
        Id m_oId;
        EngineObject* m_poObject = nullptr;
    };

    static unsigned int AreaToItemsIndex(unsigned int k) { return 2 * k + 1; }
    static unsigned int ElementToItemsIndex(unsigned int k) { return 2 * k + 2; }
    static unsigned int ItemsToAreaIndex(unsigned int i) { return (i - 1) / 2; }
    static unsigned int ItemsToElementIndex(unsigned int i) { return (i - 2) / 2; }

    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;
    // Copies the items as they are (Ids or objects), the last object type and the resolved flag.
    void CopyFrom(const EngineObject* poOther) override;

    void ReserveNbId(unsigned int uiCount) { m_oEntries.reserve(uiCount); }
    void AddId(Id oId);
    void SetId(unsigned int uiItem, Id oId);
    void SetLastObjectType(const BaseObject::ObjectTypeInfo* poType) { m_poLastObjectType = poType; }
    const BaseObject::ObjectTypeInfo* GetLastObjectType() const { return m_poLastObjectType; }
    bool IsResolved() const { return m_bResolved; }

    unsigned int GetObjectCount() const { return static_cast<unsigned int>(m_oEntries.size()); }
    // The item's object; null before resolution, for a missing item and for an item not found.
    EngineObject* GetObject(unsigned int uiItem) const;
    EngineObject* GetLastObject() const { return m_oEntries.empty() ? nullptr : GetObject(GetObjectCount() - 1); }
    // Before resolution the stored Id; after it the Id of the item's object (0 without one).
    Id GetObjectId(unsigned int uiItem) const;

    unsigned int GetAreaCount() const;
    unsigned int GetElementCount() const;
    Area* GetArea(unsigned int k) const;
    Area* GetLastArea() const;
    Element* GetElement(unsigned int k) const;
    Element* GetLastElement() const;
    // The last item as a keyframe (callers check the last object type first).
    Keyframe* GetKeyframe() const;
    bool EndsWithKeyframe() const;

    // Replaces the item's object; for the last item the last object type becomes its class.
    void ModifyObject(unsigned int uiItem, EngineObject* poObject);
    // Sets the items from uiItem to the end to null.
    void ClearFrom(unsigned int uiItem);

private:
    Vector<FullLinkEntry> m_oEntries;
    const BaseObject::ObjectTypeInfo* m_poLastObjectType = nullptr;
    bool m_bResolved = false;
};

}  // namespace sorvo
