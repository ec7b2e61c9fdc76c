#include "menu_engine/document/genericobject.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_ACCEPT(GenericObject)
SORVO_DEFINE_ACCEPT(GenericObjectTable)

GenericObjectTable::~GenericObjectTable() {
    for (GenericObject* poObject : m_oObjects) delete poObject;
}

void GenericObjectTable::AddToTable(GenericObject* poObject) {
    if (poObject) m_oObjects.push_back(poObject);
}

SORVO_DEFINE_TYPE(GenericObject, NamedObject);
SORVO_DEFINE_TYPE(GenericObjectTable, NamedObject);
SORVO_DEFINE_TYPE(EngineObjectGroup, NamedObject);

SORVO_DEFINE_CENSUS_POOL(GenericObject);

}  // namespace sorvo
