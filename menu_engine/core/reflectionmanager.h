// Completes the property sets of the registered classes at the engine's first start: each class's
// set then also answers for what its base classes publish.
#pragma once

namespace sorvo {

namespace reflectionmanager {

// Builds the generic property table (at every call). The first call in the program's run also
// walks the registered classes from EngineObject, bases before derived classes, and merges into
// each class's own set (one that is not its base's) the properties of its base's set that it does
// not hold; each function of the base's set replaces the class's. False when the table cannot be
// built (out of memory).
bool InitializeProperties();
// Destroys the generic property table; the merged sets stay as they are.
void UnInitializeProperties();

}  // namespace reflectionmanager

}  // namespace sorvo
