// Full links: the path of Ids that names one object of a menu document, from its package through
// areas and elements (item 0 the package, item 2k+1 the k-th area, item 2k+2 the k-th element),
// possibly ending in a keyframe of the last element. The package reader stores the Ids; once the
// package's areas exist the link is resolved and each item holds the object found; from the first
// item not found on, the items keep their Ids, so that a broken link still names what it sought.
// Area k+1 is an area that the widget of element k shows. The link owns nothing.
//
// An item is a tagged 64-bit slot: an Id before resolution, the object after.
#pragma once
#include <cstdint>

#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class Area;
class Element;
class Keyframe;
class Package;

class FullLink : public EngineObject {
    SORVO_OBJECT(FullLink, EngineObject)
    SORVO_POOLED(FullLink)
public:
    // One item in a 64-bit slot: an Id while the link is unresolved, an object (or null) once it
    // is resolved. An Id is kept in the high half with the low bit set, which no object address
    // has, so the slot tells which it holds.
    class FullLinkEntry {
    public:
        FullLinkEntry() = default;
        explicit FullLinkEntry(Id oId) : m_ullSlot((static_cast<uint64_t>(oId.GetValue()) << 32) | ID_TAG) {}
        explicit FullLinkEntry(EngineObject* poObject) : m_ullSlot(reinterpret_cast<uintptr_t>(poObject)) {}
        bool HoldsId() const { return (m_ullSlot & ID_TAG) != 0; }
        // Id 0 for an object.
        Id GetId() const { return Id(HoldsId() ? static_cast<unsigned int>(m_ullSlot >> 32) : 0u); }
        // Null for an Id.
        EngineObject* GetObject() const {
            return HoldsId() ? nullptr : reinterpret_cast<EngineObject*>(static_cast<uintptr_t>(m_ullSlot));
        }

    private:
        static constexpr uint64_t ID_TAG = 1;
        uint64_t m_ullSlot = 0;
    };
    static_assert(alignof(EngineObject) > 1, "an object address never has the Id tag");

    FullLink() = default;
    ~FullLink() override = default;

    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;
    // The items as they are (Ids or objects), the last object type and the resolved flag of
    // another link; nothing from an object that is no link.
    void CopyFrom(const EngineObject* poOther) override;

    // Building, as the package reader does.
    void ReserveNbId(unsigned int uiCount) { m_oEntries.reserve(uiCount); }
    void AddId(Id oId) { m_oEntries.push_back(FullLinkEntry(oId)); }
    // Nothing for an item past the end.
    void SetId(unsigned int uiItem, Id oId);
    void SetLastObjectType(const BaseObject::ObjectTypeInfo* poType) { m_poLastObjectType = poType; }
    const BaseObject::ObjectTypeInfo* GetLastObjectType() const { return m_poLastObjectType; }

    // Finds the objects of the Ids against the package (the package item names the context or
    // another loaded package). True when every item was found. The link is resolved afterwards
    // either way: the items from the first one missing on have no object and keep their Ids (a
    // later call looks for them again).
    bool Resolve(Package* poContext);
    bool IsResolved() const { return m_bResolved; }

    unsigned int GetObjectCount() const { return static_cast<unsigned int>(m_oEntries.size()); }
    // The item's object; null before resolution and past the end.
    EngineObject* GetObject(unsigned int uiItem) const;
    // The last item's object: the target (null for an empty or unresolved link).
    EngineObject* GetLastObject() const;
    // The item's Id: the stored one before resolution and for an item not found, the object's
    // after (0 for a null object).
    Id GetObjectId(unsigned int uiItem) const;

    unsigned int GetAreaCount() const;
    unsigned int GetElementCount() const;
    Area* GetArea(unsigned int uiArea) const;
    Element* GetElement(unsigned int uiElement) const;
    // Null when the link has no area (no element).
    Area* GetLastArea() const;
    Element* GetLastElement() const;
    // The last item as a keyframe: meaningful only when the last object type is a keyframe's.
    Keyframe* GetKeyframe() const;
    bool EndsWithKeyframe() const;

    // Replaces the item's object; for the last item the last object type becomes the object's.
    void ModifyObject(unsigned int uiItem, EngineObject* poObject);
    // The items from this one to the end become null.
    void ClearFrom(unsigned int uiItem);

    static unsigned int AreaToItemsIndex(unsigned int uiArea) { return 2 * uiArea + 1; }
    static unsigned int ElementToItemsIndex(unsigned int uiElement) { return 2 * uiElement + 2; }
    static unsigned int ItemsToAreaIndex(unsigned int uiItem) { return (uiItem - 1) / 2; }
    static unsigned int ItemsToElementIndex(unsigned int uiItem) { return (uiItem - 2) / 2; }

private:
    // The steps of Resolve, each with the Ids the link held; each puts the Ids back from the item
    // it cannot find to the end.
    bool ResolveElement(const Vector<Id>& roIds, unsigned int uiElement, unsigned int uiAreas);
    bool ResolveArea(const Vector<Id>& roIds, unsigned int uiArea, unsigned int uiElements);
    bool ResolveKeyframe(const Vector<Id>& roIds);
    void KeepIdsFrom(const Vector<Id>& roIds, unsigned int uiItem);

    Vector<FullLinkEntry> m_oEntries;
    const BaseObject::ObjectTypeInfo* m_poLastObjectType = nullptr;
    bool m_bResolved = false;
};

}  // namespace sorvo
