// The sound table of contents: 256 buckets of 44-byte entries, copied from the active project
// and kept (nothing in this system reads the entries).
#pragma once

#include <cstdint>

// → 1; clears the buckets once (nothing when already set up).
int32_t SND_fn_bInitSndToc();
// Copies the ulSize bytes of the project's table (a count, then the entries, per bucket), only
// when the table is set up and within those bytes; the table is marked loaded unless an
// allocation failed (the copy stops there).
void SND_fn_vSetSndToc(const uint8_t* pucToc, uint32_t ulSize);
void SND_fn_vUnSetSndToc();
void SND_fn_vDesInitSndToc();
bool SND_fn_bIsSndTocLoaded();
// The entry count of a bucket (0 outside 0..255).
uint32_t SND_fn_ulGetSndTocBucketCount(uint32_t ulBucket);
// Whether the bucket counts of the ulSize bytes at pucToc stay within them.
bool SND_fn_bIsSndTocInside(const uint8_t* pucToc, uint32_t ulSize);
