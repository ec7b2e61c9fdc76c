// Generic objects: the named entry points a package publishes for the game. Each names, through a
// full link, an object of its package (typically a page or an area); the game finds it by name
// (GenericObjectServer::FindGenericObject) without knowing the package's structure. A package
// holds one table of them; the engine registers the table of every loaded package with the server
// and unregisters it when the package goes.
// Also here: object groups, several engine objects edited as one. Reading a property of a group
// gives the value all its members that have the property share (null when they differ or none
// has it); overriding or restoring acts on each member that has it; the override type is the one
// all members report, 3 (mixed) when they differ, 0 for an empty group. The group refers to its
// members without owning them, and carries user data of its own.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttypecollection.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

// Publishes no property of its own: a property read or written through a generic object acts on
// the object its link points to.
class GenericObject : public NamedObject {
    SORVO_OBJECT(GenericObject, NamedObject)
    SORVO_POOLED(GenericObject)
    SORVO_PROPERTIES(GenericObject)
    SORVO_ACCEPTS
public:
    FullLink& GetLink() { return m_oLink; }
    const FullLink& GetLink() const { return m_oLink; }

private:
    // The indirect object of the property set: the link's last object.
    static EngineObject* GetTarget(const EngineObject* poObject);

    FullLink m_oLink;
};

// The generic objects of one package in load order; the table owns them.
class GenericObjectTable : public NamedObject {
    SORVO_ACCEPTS
public:
    GenericObjectTable() = default;
    ~GenericObjectTable() override { DeleteContent(); }

    void AddToTable(GenericObject* poObject) { m_oObjects.push_back(poObject); }
    // Deletes every object (each goes back to its pool) and empties the table.
    void DeleteContent();
    unsigned int GetNbGenericObjects() const { return static_cast<unsigned int>(m_oObjects.size()); }
    // Null past the end.
    GenericObject* GetGenericObject(unsigned int uiIndex) const;
    // The first object in table order of the Id; null when none.
    GenericObject* GetGenericObject(const Id& oId) const { return FindNamed(m_oObjects, oId); }

private:
    PointerVector<GenericObject*> m_oObjects;
};

// The tables of the loaded packages in registration order (not owned). The first registered
// table that holds a name answers for it.
class GenericObjectServer : public Singleton<GenericObjectServer> {
    SORVO_HEAP_ALLOCATED
public:
    // Appends the table (a table registered twice is listed twice).
    void RegisterGenericObjectTable(GenericObjectTable* poTable) { m_oTables.push_back(poTable); }
    // Removes the first entry of the table; nothing when it is not listed.
    void UnRegisterGenericObjectTable(GenericObjectTable* poTable);
    // Null when no registered table holds the name.
    GenericObject* FindGenericObject(const Id& oId) const;
    GenericObject* FindGenericObject(const char* szName) const { return FindGenericObject(Id::Hash(szName)); }
    int GetNbGenericObjectTable() const { return static_cast<int>(m_oTables.size()); }

private:
    PointerVector<GenericObjectTable*> m_oTables;
};

class EngineObjectGroup : public UserData {
    SORVO_OBJECT(EngineObjectGroup, UserData)
    SORVO_PROPERTIES(EngineObjectGroup)
public:
    EngineObjectGroup() = default;

    // UserData's copy, then the other group's members, own property set and census.
    void CopyFrom(const EngineObject* poOther) override;
    // True when a member took the value (OverrideMembers counts them).
    bool OverrideProperty(const DetailedProperty& roProperty, const AnonymousType& roValue,
                          StateOverride::Type eType) override;
    RefPtr<AnonymousType> GetProperty(const DetailedProperty& roProperty) const override;
    StateOverride::Type GetOverrideType(const DetailedProperty& roProperty) const override;
    // True when a member restored it (RestoreMembers counts them).
    bool RestoreProperty(const DetailedProperty& roProperty) override;

    // The members, in list order, that have the property and took the value.
    unsigned int OverrideMembers(const DetailedProperty& roProperty, const AnonymousType& roValue,
                                 StateOverride::Type eType);
    // The members whose override type of the property is OVERRIDDEN and that restored it.
    unsigned int RestoreMembers(const DetailedProperty& roProperty);

    // Appends the member (not owned) and counts its class in the census; null is ignored.
    void AddMember(EngineObject* poMember);
    unsigned int GetNbMembers() const { return static_cast<unsigned int>(m_oMembers.size()); }
    EngineObject* GetMember(unsigned int uiIndex) const;
    // The group's own set of properties (empty when made), apart from its class's.
    MapPropertySet& GetGroupPropertySet() { return m_oPropertySet; }
    const MapPropertySet& GetGroupPropertySet() const { return m_oPropertySet; }
    const ObjectTypeCollection& GetCensus() const { return m_oCensus; }

private:
    PointerVector<EngineObject*> m_oMembers;
    MapPropertySet m_oPropertySet;
    ObjectTypeCollection m_oCensus;
};

}  // namespace sorvo
