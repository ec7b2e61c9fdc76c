/*
 * Backs the three global hooks with the C runtime heap; they are initialised with function
 * addresses, constants that are in place before any constructor of a static object can allocate.
 */
#include "animation/core/memory.h"

#include <cstdlib>

#include "foundation/error.h"

namespace KCore {

AllocateHook AllocateFunction = StandardAllocate;
ReallocHook ReallocFunction = StandardRealloc;
FreeHook FreeFunction = StandardFree;

void* StandardAllocate(unsigned long size, unsigned short category, unsigned short, unsigned short,
                       const char*, unsigned int) {
    // A size of 0 becomes 1, since malloc(0) may return null, which the check below would take for
    // exhaustion.
    void* memory = std::malloc(size ? size : 1);
    if (!memory)
        error_expanded(ERR_FILE, __LINE__, "KCore: out of memory allocating %lu bytes (category %u)", size,
                       static_cast<unsigned int>(category));
    return memory;
}

void* StandardRealloc(void* memory, unsigned long size, unsigned short category, unsigned short,
                      unsigned short, const char*, unsigned int) {
    void* grown = std::realloc(memory, size ? size : 1);
    if (!grown)
        error_expanded(ERR_FILE, __LINE__, "KCore: out of memory reallocating %lu bytes (category %u)", size,
                       static_cast<unsigned int>(category));
    return grown;
}

void StandardFree(void* memory) { std::free(memory); }

}  // namespace KCore
