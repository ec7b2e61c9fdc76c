// Host implementation of the console's speaker encoder: the project's own 4-bit adaptive ADPCM,
// two samples a byte (the first in the low nibble).
//
// The decoder predicts each sample from the two before it with two coefficients that it adapts
// as it goes (sign-sign steps towards a smaller error). A code holds a sign (bit 3) and a
// magnitude m (0 to 7): the sample is the prediction moved by a fraction of the step that grows
// with m, clamped to 16 bits; then the step is scaled by a factor of m (below 1 for small m,
// above for large) within [96, 24576]. The encoder runs the same decoder and picks the code
// whose sample lies nearest the input, so both stay in step.
#pragma once
#include "sdk/os/types.h"

// The encoder's state between calls.
struct WENCInfo {
    u8 data[32];
};
enum { WENC_FLAG_FIRST = 0, WENC_FLAG_CONT = 1 };

// Encodes `samples` 16-bit samples into samples / 2 bytes (an odd last sample fills a low
// nibble); WENC_FLAG_FIRST starts from the initial state. Returns the bytes written.
s32 WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcm, s32 samples, u8* out);

// ---- Host side -------------------------------------------------------------------------------
struct WENCHostDecoder {
    s32 y1 = 0, y2 = 0;  // the last two samples
    s32 a1 = 0, a2 = 0;  // predictor coefficients, 4096 = 1
    s32 step = 0;        // 0: not started
};
// Decodes `bytes` bytes into 2 * bytes samples.
void WENCHostDecode(WENCHostDecoder* decoder, const u8* data, s32 bytes, s16* out);
