// Access to the embedded frame buffer (EFB): colour and depth, clears, uniform rows.
#pragma once
#include "sdk/gx/gx_regs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gx {

// n words become v, four at a time (std::fill stays a loop of single stores).
inline void FillWords(u32* p, int n, u32 v) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
#endif
    for (; i < n; ++i) p[i] = v;
}

// The EFB, after FlushRaster.
u8* EfbColor();   // R, G, B, A bytes per pixel, kEfbWidth pixels per row
u32* EfbDepth();  // 24-bit depth per pixel
// Writes into the EFB the pixels a clear of whole rows left unwritten (EfbColor and EfbDepth do
// it first): called before work shared over threads reads the EFB.
void SettleClears();
// Clears a rectangle (clipped to the EFB) to the copy-clear values.
void ClearEfbRect(int x, int y, int w, int h);
// Writes the colour into a rectangle (clipped to the EFB) as a clear writes its colour, and the
// copy-clear depth where zUpdate is set.
void FillEfbRect(int x, int y, int w, int h, GXColor color, bool zUpdate);
// Whether EFB colour row y holds one colour in every pixel, and which (R, G, B, A bytes).
// Rows become uniform when a clear covers them whole; drawing or poking into a row ends it.
bool EfbRowUniform(int y, u32* rgba);
// Whether pixels [x0, x1) of EFB row y hold what the last clear of the whole row left (nothing
// drawn there since), and its colour (R, G, B, A bytes) and depth.
bool EfbRowClear(int y, int x0, int x1, u32* rgba, u32* depth);
// Columns [x0, x1) of rows [y0, y1) were drawn into: the same clear again writes them.
void MarkEfbDrawn(int x0, int x1, int y0, int y1);
// Forgets every primitive not drawn yet.
void DiscardRaster();
// Forgets every primitive not drawn yet and clears the EFB to zero colour and the farthest depth.
void ResetRaster();
}  // namespace gx
