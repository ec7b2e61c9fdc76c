// Generic objects (named entry points a package publishes), their tables, and object groups.
// Stand-in until they are built: the type records, the generic object's pool and link, and the
// table's list (which owns its objects).
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class GenericObject : public NamedObject {
    SORVO_OBJECT(GenericObject, NamedObject)
    SORVO_POOLED(GenericObject)
    SORVO_ACCEPTS
public:
    FullLink& GetLink() { return m_oLink; }

private:
    FullLink m_oLink;
};

class GenericObjectTable : public NamedObject {
    SORVO_OBJECT(GenericObjectTable, NamedObject)
    SORVO_ACCEPTS
public:
    ~GenericObjectTable() override;
    void AddToTable(GenericObject* poObject);
    unsigned int GetNbGenericObjects() const { return static_cast<unsigned int>(m_oObjects.size()); }
    GenericObject* GetGenericObject(unsigned int i) const { return i < GetNbGenericObjects() ? m_oObjects[i] : nullptr; }

private:
    PointerVector<GenericObject*> m_oObjects;
};

class EngineObjectGroup : public NamedObject {
    SORVO_OBJECT(EngineObjectGroup, NamedObject)
};

}  // namespace sorvo
