// Watched allocation policy: every request goes to the memory checker (sdk/memwatch), which takes
// its memory from the host and guards each allocation. The block's own buffer is not used; its
// counters stay as Reset leaves them.
#pragma once
#include "foundation/memblock_lifo.h"

class MEM_Block_MW : public MEM_Block_LIFO {
public:
    int Init(void* pvBuffer, unsigned int uiSize, const char* szName) override;
    void End() override;
    void* pAllocate(unsigned int uiSize, unsigned int uiAlignment) override;
    void* pReallocate(void* p, unsigned int uiSize, unsigned int uiAlignment) override;
    void Free(void* p) override;
    bool bBelongs(const void* p) const override;
    unsigned int uiAllocationSize(const void* p) const override;
};

// The checker's output: one character through the debug text.
void MEM_Block_MW__outfunc(int c);
