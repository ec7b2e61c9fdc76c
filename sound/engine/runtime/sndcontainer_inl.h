// What the container players share inside the runtime: their rows and the element access.
#pragma once

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/runtime/sndcontainer.h"

extern const SND_tdstContainerRow g_stSeqRow;
extern const SND_tdstContainerRow g_stSwitchRow;
extern const SND_tdstContainerRow g_stRandomRow;
extern const SND_tdstContainerRow g_stMultiLayerRow;
extern const SND_tdstContainerRow g_stThemeRow;

// The container's element i in its variable data, null past the count.
inline uint8_t* pucElement(const _tdstBlockResourceMem* r, uint32_t i) {
    if (!r || !r->pucData || i >= r->aulKindWords[SND_C_RESW_COUNT]) return nullptr;
    return r->pucData + r->aulKindWords[SND_C_RESW_TABLE] + i * SND_ulGetResourceElementSize(r->ulKind);
}
inline uint32_t ulElementCount(const _tdstBlockResourceMem* r) { return r ? r->aulKindWords[SND_C_RESW_COUNT] : 0; }
inline int32_t lKindWord(const _tdstBlockResourceMem* r, uint32_t i) { return static_cast<int32_t>(r->aulKindWords[i]); }
inline void vStoreBE32(uint8_t* p, uint32_t ul) {
    p[0] = static_cast<uint8_t>(ul >> 24);
    p[1] = static_cast<uint8_t>(ul >> 16);
    p[2] = static_cast<uint8_t>(ul >> 8);
    p[3] = static_cast<uint8_t>(ul);
}
