// Allocation hooks of the animation core library.
//
// Every heap object of KCore and of the animation library gets its memory through three global
// hooks: allocate (size, memory category, alignment, memory block, file, line), reallocate (the
// same after the old pointer) and free. The category only labels the memory for accounting. The
// standard hooks use the C runtime's heap and stop the program with a message when it is
// exhausted, so they never return null; hooks that a caller installs may.
#pragma once

#include <cstddef>

namespace KCore {

typedef void* (*AllocateHook)(unsigned long size, unsigned short category, unsigned short alignment,
                              unsigned short memBlock, const char* file, unsigned int line);
typedef void* (*ReallocHook)(void* memory, unsigned long size, unsigned short category,
                             unsigned short alignment, unsigned short memBlock, const char* file,
                             unsigned int line);
typedef void (*FreeHook)(void* memory);

// The installed hooks; the standard ones until Initializer::Init installs others.
extern AllocateHook AllocateFunction;
extern ReallocHook ReallocFunction;
extern FreeHook FreeFunction;

void* StandardAllocate(unsigned long size, unsigned short category, unsigned short alignment,
                       unsigned short memBlock, const char* file, unsigned int line);
void* StandardRealloc(void* memory, unsigned long size, unsigned short category, unsigned short alignment,
                      unsigned short memBlock, const char* file, unsigned int line);
void StandardFree(void* memory);

// Shorthands for the library's own calls (memory block 0, no file).
inline void* Allocate(size_t size, unsigned short category, unsigned short alignment = 4) {
    return AllocateFunction(size, category, alignment, 0, nullptr, 0);
}
inline void* Realloc(void* memory, size_t size, unsigned short category, unsigned short alignment = 4) {
    return ReallocFunction(memory, size, category, alignment, 0, nullptr, 0);
}
inline void Free(void* memory) { FreeFunction(memory); }

}  // namespace KCore

// Gives a class heap allocation through the hooks with its memory category. A new-expression
// yields null when the hook gives no memory (the constructor is then not run).
#define KCORE_MEMORY_CATEGORY(category)                                                              \
    static void* operator new(size_t size) noexcept { return ::KCore::Allocate(size, (category)); } \
    static void operator delete(void* memory) { ::KCore::Free(memory); }                            \
    static void* operator new(size_t, void* where) noexcept { return where; }                       \
    static void operator delete(void*, void*) {}
