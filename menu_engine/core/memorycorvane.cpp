/*
 * Connects the engine's allocation hooks to the game's memory blocks; until InitializeSorvoMemory
 * runs, the engine gets no memory.
 */
#include "menu_engine/core/memorycorvane.h"

#include "foundation/memblock.h"
#include "menu_engine/core/memory.h"

namespace sorvo {

unsigned int guiSorvoMemBlock = 0;

void InitializeSorvoMemory(unsigned int uiBlock) {
    guiSorvoMemBlock = uiBlock;
    g_pfnSorvoAlloc = CallBackSorvoMalloc;
    g_pfnSorvoFree = CallBackSorvoFree;
}

void* CallBackSorvoMalloc(unsigned int uiSize, const char*) {
    // pAllocation is given a signed int, so a size above 0x7FFFFFFF would turn negative in the
    // cast.
    if (uiSize == 0 || uiSize > 0x7FFFFFFFu) return nullptr;
    const int iSelected = MemBlockGet();
    MemBlockSet(static_cast<int>(guiSorvoMemBlock));
    void* pv = pAllocation(static_cast<int>(uiSize), "MemoryCorvane", 32);
    MemBlockSet(iSelected);
    return pv;
}

void CallBackSorvoFree(void* pv) { vFreeing(pv); }

}  // namespace sorvo
