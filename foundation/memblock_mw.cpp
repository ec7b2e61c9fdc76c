/*
 * Starts and stops the memory checker around the LIFO block's own Init and End, and passes
 * allocation, release and size queries to it.
 */
#include "foundation/memblock_mw.h"

#include "foundation/error.h"
#include "sdk/memwatch/memwatch.h"

void MEM_Block_MW__outfunc(int c) { scr_printf("%c", c); }

int MEM_Block_MW::Init(void* pvBuffer, unsigned int uiSize, const char* szName) {
    mwInit();
    mwSetOutFunc(MEM_Block_MW__outfunc);
    const int iResult = MEM_Block_LIFO::Init(pvBuffer, uiSize, szName);
    // A failed Init leaves no watching block behind, so the checker started above is stopped here.
    if (!iResult) mwTerm();
    return iResult;
}

void MEM_Block_MW::End() {
    // Read before the base End runs, since m_pucBuffer is what tells whether the checker was
    // started.
    const bool bWatching = m_pucBuffer != nullptr;
    MEM_Block_LIFO::End();
    if (bWatching) mwTerm();
}

void* MEM_Block_MW::pAllocate(unsigned int uiSize, unsigned int) { return mwMalloc(uiSize, "MEM_Block_MW", 119); }

void* MEM_Block_MW::pReallocate(void* p, unsigned int uiSize, unsigned int) {
    return mwRealloc(p, uiSize, "MEM_Block_MW", 124);
}

void MEM_Block_MW::Free(void* p) { mwFree(p, "MEM_Block_MW", 129); }

bool MEM_Block_MW::bBelongs(const void* p) const {
    return m_pucBuffer && mwTestBuffer("MEM_Block_MW", 134, const_cast<void*>(p)) == 0;
}

unsigned int MEM_Block_MW::uiAllocationSize(const void* p) const {
    return bBelongs(p) ? static_cast<unsigned int>(mwHostSize(p)) : 0;
}
