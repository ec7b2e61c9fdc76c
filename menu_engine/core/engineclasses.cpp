#include "menu_engine/core/engineclasses.h"

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

void RegisterEngineTypes(ObjectTypeRegistry& roRegistry) {
    // Slot 0 is BaseObject's in every registry; the others follow in this order.
    const BaseObject::ObjectTypeInfo* const apoTypes[] = {
        BaseObject::Type,
        Acceptor::Type,
        EngineObject::Type,
        NamedObject::Type,
    };
    for (const BaseObject::ObjectTypeInfo* poType : apoTypes) roRegistry.Register(poType);
}

void RegisterEnginePools(MemoryPoolList& roPools) {
    // No engine class has a pool yet: the classes that do add their pool (&Class::ms_pool) here.
    MemoryPoolImpl* const apoPools[] = {nullptr};
    for (MemoryPoolImpl* poPool : apoPools) roPools.Add(poPool);
}

}  // namespace sorvo
