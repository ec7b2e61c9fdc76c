// The tool factories' shared body (sndtool.h).
#pragma once

#include "sound/engine/data/sndmem.h"

// The output is cleared first and set only after the format is accepted, so a caller that gets -1
// holds null.
template <typename T, typename TBase>
int32_t SND_fn_lCreateTool(TBase** ppOut, const _SND_tdstToolFormat& stFormat) {
    *ppOut = nullptr;
    T* pTool = ZorvExt::Memory::New<T>();
    if (!pTool) return -1;
    if (!pTool->SetOutputFormat(stFormat)) {
        ZorvExt::Memory::Delete(pTool);
        return -1;
    }
    *ppOut = pTool;
    return 0;
}

// Clearing the pointer makes a repeated call do nothing.
template <typename T>
void SND_fn_vDestroyTool(T** ppTool) {
    if (!ppTool || !*ppTool) return;
    ZorvExt::Memory::Delete(*ppTool);
    *ppTool = nullptr;
}
