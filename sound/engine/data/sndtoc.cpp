/*
 * Keeps a private heap copy of a project's table of contents, one block per non-empty bucket. The
 * same walk over the packed bytes serves twice: a dry run that checks the bounds, then the run
 * that copies. Set-up has to come before a table is set; unsetting or ending the module gives the
 * blocks back.
 */
#include "sound/engine/data/sndtoc.h"

#include <cstring>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"

namespace {

struct Bucket {
    uint32_t ulCount;
    uint8_t* pucEntries;
};

Bucket s_astBuckets[SND_C_TOC_BUCKETS];
bool s_bSetUp = false;
// False after a failed allocation too, although the buckets copied before it keep their entries
// until the unset.
bool s_bLoaded = false;

// Calls fn(bucket, count, entries) per bucket while it answers true; false when the counts
// overrun the bytes or fn stops.
template <typename F>
bool bWalk(const uint8_t* pucToc, uint32_t ulSize, F fn) {
    uint32_t ulAt = 0;
    for (uint32_t i = 0; i < SND_C_TOC_BUCKETS; ++i) {
        if (!SND_bTableFits(ulAt, 1, 4, ulSize)) return false;
        const uint32_t ulCount = SND_ulReadBE32(pucToc + ulAt);
        ulAt += 4;
        // Checked before the entries are handed out or skipped, so ulAt stays within ulSize. A
        // count of 2 needs 88 bytes after its own 4, which puts the next count 92 bytes further
        // on.
        if (!SND_bTableFits(ulAt, ulCount, SND_C_TOC_ENTRY_SIZE, ulSize)) return false;
        if (!fn(i, ulCount, pucToc + ulAt)) return false;
        ulAt += ulCount * SND_C_TOC_ENTRY_SIZE;
    }
    return true;
}

}  // namespace

int32_t SND_fn_bInitSndToc() {
    if (!s_bSetUp) {
        std::memset(s_astBuckets, 0, sizeof s_astBuckets);
        s_bSetUp = true;
        s_bLoaded = false;
    }
    return 1;
}

bool SND_fn_bIsSndTocInside(const uint8_t* pucToc, uint32_t ulSize) {
    return pucToc && bWalk(pucToc, ulSize, [](uint32_t, uint32_t, const uint8_t*) { return true; });
}

void SND_fn_vSetSndToc(const uint8_t* pucToc, uint32_t ulSize) {
    // The whole table is checked first, so a malformed one leaves the buckets and the loaded flag
    // as they were.
    if (!s_bSetUp || !SND_fn_bIsSndTocInside(pucToc, ulSize)) return;
    s_bLoaded = bWalk(pucToc, ulSize, [](uint32_t i, uint32_t ulCount, const uint8_t* pucEntries) {
        if (!ulCount) return true;
        void* pv = ZorvExt::Memory::Alloc(ulCount * SND_C_TOC_ENTRY_SIZE);
        if (!pv) return false;
        std::memcpy(pv, pucEntries, ulCount * SND_C_TOC_ENTRY_SIZE);
        // The old block goes only after the new one exists, so a failed allocation leaves this
        // bucket intact.
        ZorvExt::Memory::Free(s_astBuckets[i].pucEntries);
        s_astBuckets[i] = Bucket{ulCount, static_cast<uint8_t*>(pv)};
        return true;
    });
}

void SND_fn_vUnSetSndToc() {
    for (Bucket& o : s_astBuckets) {
        ZorvExt::Memory::Free(o.pucEntries);
        o = Bucket{0, nullptr};
    }
    s_bLoaded = false;
}

void SND_fn_vDesInitSndToc() {
    SND_fn_vUnSetSndToc();
    s_bSetUp = false;
}

bool SND_fn_bIsSndTocLoaded() { return s_bLoaded; }

uint32_t SND_fn_ulGetSndTocBucketCount(uint32_t ulBucket) {
    return ulBucket < SND_C_TOC_BUCKETS ? s_astBuckets[ulBucket].ulCount : 0;
}
