/*
 * Manages the record's ownership of its marker name. Construction, copying and assignment all go
 * through SetName, which frees the old name and stores a fresh heap copy, so two records do not
 * share a name; the user pointer is copied as it is.
 */
#include "sound/engine/data/sndwavemarker.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

_SND_tdstWaveMarkerOccurence::_SND_tdstWaveMarkerOccurence(void* pUser, const char* szMarkerName)
    : pUserPointer(pUser) {
    if (szMarkerName) SetName(szMarkerName);
}

_SND_tdstWaveMarkerOccurence::_SND_tdstWaveMarkerOccurence(const _SND_tdstWaveMarkerOccurence& oOther)
    : pUserPointer(oOther.pUserPointer) {
    // Relies on szName starting null, since SetName frees the old name first.
    SetName(oOther.szName);
}

_SND_tdstWaveMarkerOccurence& _SND_tdstWaveMarkerOccurence::operator=(const _SND_tdstWaveMarkerOccurence& oOther) {
    if (this != &oOther) {
        pUserPointer = oOther.pUserPointer;
        SetName(oOther.szName);
    }
    return *this;
}

_SND_tdstWaveMarkerOccurence::~_SND_tdstWaveMarkerOccurence() { ZorvExt::Memory::Free(szName); }

int32_t _SND_tdstWaveMarkerOccurence::SetName(const char* szNew) {
    // Setting the record's own name again must stop here: freeing it first would destroy the text
    // to copy.
    if (szNew && szNew == szName) return 1;
    ZorvExt::Memory::Free(szName);
    // Cleared before the allocation so that a failure leaves no pointer to the freed name.
    szName = nullptr;
    if (!szNew) return 1;
    const uint32_t ulSize = static_cast<uint32_t>(std::strlen(szNew)) + 1;
    szName = static_cast<char*>(ZorvExt::Memory::Alloc(ulSize));
    if (!szName) {
        char szDetail[256];
        std::snprintf(szDetail, sizeof szDetail, "Wave Marker Element Name %s : Memory Allocation Failed", szNew);
        SND_fn_vDisplayError(0, szDetail);
        return 0;
    }
    std::memcpy(szName, szNew, ulSize);
    return 1;
}
