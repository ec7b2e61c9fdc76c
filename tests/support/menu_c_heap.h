// The menu engine's allocation hooks over the C heap for a whole test program, from its start: a
// program whose code makes engine strings outside a menu host (the workout's end publishes its
// results under an engine-string name) includes this header in one of its test files. Tests that
// count the engine's memory still install a MenuTestHeap (menu_heap.h) over it.
#pragma once
#include <cstdlib>

#include "menu_engine/core/memory.h"

namespace menutest {

inline void* CHeapAlloc(unsigned int size, const char*) { return std::malloc(size ? size : 1); }
inline void CHeapFree(void* p) { std::free(p); }

inline const bool kMenuEngineOnCHeap = (sorvo::g_pfnSorvoAlloc = CHeapAlloc, sorvo::g_pfnSorvoFree = CHeapFree, true);

}  // namespace menutest
