// Generic objects (named entry points a package publishes), their tables, and object groups.
// Stand-in until they are built: the type records and the generic object's pool.
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class GenericObject : public NamedObject {
    SORVO_OBJECT(GenericObject, NamedObject)
    SORVO_POOLED(GenericObject)
};

class GenericObjectTable : public NamedObject {
    SORVO_OBJECT(GenericObjectTable, NamedObject)
};

class EngineObjectGroup : public NamedObject {
    SORVO_OBJECT(EngineObjectGroup, NamedObject)
};

}  // namespace sorvo
