// The menu engine's classes in one fixed order: the type records in the order of their registry
// slots, the pools in the order of the pool manager's list. The engine's registry and pool
// manager take them in on their first use, so indices are the same in every program whatever
// order the linker gives static constructors.
//
// A new class joins by one line in each list it belongs to (engineclasses.cpp), after its base
// and after the classes already there: appending keeps every existing index. How the class
// declares its record and its pool is said in objecttype.h and memorypool.h.
#pragma once

namespace sorvo {

class MemoryPoolList;
class ObjectTypeRegistry;

void RegisterEngineTypes(ObjectTypeRegistry& roRegistry);
void RegisterEnginePools(MemoryPoolList& roPools);

}  // namespace sorvo
