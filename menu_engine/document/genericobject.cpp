#include "menu_engine/document/genericobject.h"

#include <algorithm>

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(GenericObject, NamedObject);
SORVO_DEFINE_TYPE(EngineObjectGroup, NamedObject);

SORVO_DEFINE_CENSUS_POOL(GenericObject);

const TypedProperty<GenericObject> GenericObject::ms_propertiesArray[] = {
    {genericproperty::NONE},
};
MapPropertySet GenericObject::ms_propertiesSet(GenericObject::ms_propertiesArray,
                                               SORVO_COUNT_OF(GenericObject::ms_propertiesArray),
                                               &GenericObject::GetTarget);

EngineObject* GenericObject::GetTarget(const EngineObject* poObject) {
    const GenericObject* poGeneric = cast<GenericObject>(poObject);
    return poGeneric ? poGeneric->m_oLink.GetLastObject() : nullptr;
}

void GenericObject::Accept(Visitor& roVisitor) { roVisitor.VisitGenericObject(*this); }

void GenericObject::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitGenericObject(*this); }

void GenericObjectTable::Accept(Visitor& roVisitor) { roVisitor.VisitGenericObjectTable(*this); }

void GenericObjectTable::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitGenericObjectTable(*this); }

void GenericObjectTable::DeleteContent() {
    for (GenericObject* poObject : m_oObjects) delete poObject;
    PointerVector<GenericObject*>().swap(m_oObjects);
}

GenericObject* GenericObjectTable::GetGenericObject(unsigned int uiIndex) const {
    return uiIndex < m_oObjects.size() ? m_oObjects[uiIndex] : nullptr;
}

void GenericObjectServer::UnRegisterGenericObjectTable(GenericObjectTable* poTable) {
    const auto it = std::find(m_oTables.begin(), m_oTables.end(), poTable);
    if (it != m_oTables.end()) m_oTables.erase(it);
}

GenericObject* GenericObjectServer::FindGenericObject(const Id& oId) const {
    for (const GenericObjectTable* poTable : m_oTables)
        if (GenericObject* poObject = poTable ? poTable->GetGenericObject(oId) : nullptr) return poObject;
    return nullptr;
}

}  // namespace sorvo
