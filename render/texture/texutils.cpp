#include "render/texture/texutils.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/texture/texturedesc.h"

namespace {

typedef unsigned char u8;

// The block that holds the conversions' temporaries.
constexpr int kWorkBlock = 2;
constexpr unsigned long kLevelAlign = 32;

// One band: up to four linear rows of uiWidth pixels <-> one row of tiles. Tiling writes every
// byte of the tiles (zero beyond the image); untiling writes the rows only.
typedef void (*TBandFn)(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool bOption);

void TileBand8(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool) {
    for (unsigned int tx = 0; tx < (uiWidth + 7) / 8; ++tx)
        for (unsigned int i = 0; i < 32; ++i) {
            const unsigned int x = tx * 8 + i % 8, y = i / 8;
            pucOut[tx * 32 + i] = x < uiWidth && y < uiRows ? pucIn[y * uiWidth + x] : 0;
        }
}

void UntileBand8(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool) {
    for (unsigned int y = 0; y < uiRows; ++y)
        for (unsigned int x = 0; x < uiWidth; ++x) pucOut[y * uiWidth + x] = pucIn[(x / 8) * 32 + y * 8 + x % 8];
}

// Pixel i of a 32-bit tile from its RGBA bytes: alpha and red in the first half, green and blue
// in the second.
inline void TilePixel32(const u8* p, u8* pucTile, unsigned int i) {
    pucTile[2 * i] = p[3];
    pucTile[2 * i + 1] = p[0];
    pucTile[32 + 2 * i] = p[1];
    pucTile[33 + 2 * i] = p[2];
}

#if defined(__SSE2__)
// The 16-bit words of four pixels' 32-bit lanes, two rows to a vector (low halves kept).
inline __m128i PackWords(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

// A whole tile from four rows of four pixels (row stride in bytes), as TilePixel32 puts them.
inline void TileWhole32(const u8* p, size_t uiStride, u8* pucTile) {
    const __m128i low = _mm_set1_epi32(0xFF), word = _mm_set1_epi32(0xFFFF);
    __m128i ar[4], gb[4];
    for (int y = 0; y < 4; ++y) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + y * uiStride));
        ar[y] = _mm_or_si128(_mm_srli_epi32(px, 24), _mm_slli_epi32(_mm_and_si128(px, low), 8));
        gb[y] = _mm_and_si128(_mm_srli_epi32(px, 8), word);
    }
    // Words A | R << 8 and G | B << 8: in memory A R and G B.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pucTile), PackWords(ar[0], ar[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pucTile + 16), PackWords(ar[2], ar[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pucTile + 32), PackWords(gb[0], gb[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pucTile + 48), PackWords(gb[2], gb[3]));
}
#endif

void TileBand32(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool) {
    for (unsigned int tx = 0; tx < (uiWidth + 3) / 4; ++tx) {
        u8* pucTile = pucOut + tx * 64;
        if (uiRows == 4 && tx * 4 + 4 <= uiWidth) {
            // A whole tile: four pixels of each row.
#if defined(__SSE2__)
            TileWhole32(pucIn + tx * 16, static_cast<size_t>(uiWidth) * 4, pucTile);
#else
            for (unsigned int y = 0; y < 4; ++y) {
                const u8* p = pucIn + (y * uiWidth + tx * 4) * 4;
                for (unsigned int x = 0; x < 4; ++x) TilePixel32(p + 4 * x, pucTile, 4 * y + x);
            }
#endif
            continue;
        }
        for (unsigned int i = 0; i < 16; ++i) {
            const unsigned int x = tx * 4 + i % 4, y = i / 4;
            if (x >= uiWidth || y >= uiRows) {
                pucTile[2 * i] = pucTile[2 * i + 1] = pucTile[32 + 2 * i] = pucTile[33 + 2 * i] = 0;
                continue;
            }
            TilePixel32(pucIn + (y * uiWidth + x) * 4, pucTile, i);
        }
    }
}

void UntileBand32(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool) {
    for (unsigned int y = 0; y < uiRows; ++y)
        for (unsigned int x = 0; x < uiWidth; ++x) {
            const u8* pucTile = pucIn + (x / 4) * 64;
            const unsigned int i = y * 4 + x % 4;
            u8* p = pucOut + (y * uiWidth + x) * 4;
            p[3] = pucTile[2 * i];
            p[0] = pucTile[2 * i + 1];
            p[1] = pucTile[32 + 2 * i];
            p[2] = pucTile[33 + 2 * i];
        }
}

// The linear 16-bit word (fields in bits 10-14, 5-9 and 0-4, top bit 15) in the hardware's
// form: opaque 1-5-5-5 with the outer fields exchanged, or 0-3-4-4-4 with alpha 7 or 0.
unsigned int uiConvert16(unsigned int v, bool bAlpha) {
    const unsigned int a = v & 0x1F, b = (v >> 5) & 0x1F, c = (v >> 10) & 0x1F;
    if (!bAlpha) return 0x8000u | (a << 10) | (b << 5) | c;
    return ((v & 0x8000u) ? 0x7000u : 0u) | ((a >> 1) << 8) | ((b >> 1) << 4) | (c >> 1);
}

void TileBand16(const u8* pucIn, u8* pucOut, unsigned int uiWidth, unsigned int uiRows, bool bAlpha) {
    for (unsigned int tx = 0; tx < (uiWidth + 3) / 4; ++tx) {
        u8* pucTile = pucOut + tx * 32;
        for (unsigned int i = 0; i < 16; ++i) {
            const unsigned int x = tx * 4 + i % 4, y = i / 4;
            unsigned int w = 0;
            if (x < uiWidth && y < uiRows) {
                const u8* p = pucIn + (y * uiWidth + x) * 2;
                w = uiConvert16((static_cast<unsigned int>(p[0]) << 8) | p[1], bAlpha);
            }
            pucTile[2 * i] = static_cast<u8>(w >> 8);
            pucTile[2 * i + 1] = static_cast<u8>(w);
        }
    }
}

// A format's tile: width (the height is 4 for every converted format; 8 for the tiled-only
// formats), bytes, and bytes per pixel of its linear rows (0: stored tiled).
struct TTileShape {
    unsigned int uiWidth, uiHeight, uiBytes, uiPixelBytes;
};

bool bTileShape(E3D_EPixelFormat eFormat, TTileShape& roShape) {
    switch (eFormat) {
        case E3D_PF_RGBA32: roShape = {4, 4, 64, 4}; return true;
        case E3D_PF_RGB1A16: roShape = {4, 4, 32, 2}; return true;
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA: roShape = {8, 4, 32, 1}; return true;
        case E3D_PF_PAL4:
        case E3D_PF_S3TC: roShape = {8, 8, 32, 0}; return true;
        default: return false;
    }
}

unsigned long ulRoundUp(unsigned long v) { return (v + kLevelAlign - 1) / kLevelAlign * kLevelAlign; }

// One level's size and its places in both layouts.
struct TLevel {
    unsigned int uiWidth, uiHeight;
    unsigned long ulLinear, ulTiled;  // offsets
    unsigned long ulTiledBytes;
};

// The levels of the chain that hold pixels, with their places; returns their count.
unsigned int uiChainLevels(E3D_EPixelFormat eFormat, const TTileShape& t, unsigned int uiWidth, unsigned int uiHeight,
                           unsigned int uiCount, TLevel* poLevels, unsigned long& rulLinearEnd,
                           unsigned long& rulTiledEnd) {
    unsigned long ulLinear = 0, ulTiled = 0;
    unsigned int n = 0;
    for (unsigned int w = uiWidth, h = uiHeight; n < uiCount && w && h; ++n, w /= 2, h /= 2) {
        const unsigned long ulTiledBytes =
            static_cast<unsigned long>((w + t.uiWidth - 1) / t.uiWidth) * ((h + t.uiHeight - 1) / t.uiHeight) * t.uiBytes;
        if (poLevels) poLevels[n] = {w, h, ulLinear, ulTiled, ulTiledBytes};
        ulLinear += ulRoundUp(static_cast<unsigned long>(lTexFormatSize(eFormat, w, h)));
        ulTiled += ulTiledBytes;
    }
    rulLinearEnd = ulLinear;
    rulTiledEnd = ulTiled;
    return n;
}

constexpr unsigned int kMaxLevels = 16;

// A band buffer of at least uiBytes: a static one for bands up to 320 32-bit pixels wide, else
// one taken from the work block (null when there is none); FreeBand gives it back.
u8* pucBand(size_t uiBytes) {
    static u8 s_aucBand[320 * 4 * 4];
    if (uiBytes <= sizeof s_aucBand) return s_aucBand;
    CMemBlockScope oBlock(kWorkBlock);
    return static_cast<u8*>(pAllocation(static_cast<int>(uiBytes), ERR_FILE, __LINE__));
}

void FreeBand(u8* pucBuffer, size_t uiBytes) {
    if (uiBytes > 320 * 4 * 4) vFreeing(pucBuffer);
}

// One level between its linear place and its tiled place in the image, through a band buffer.
// Tiling goes from the last band to the first, untiling from the first to the last: a tiled
// band never lies before its linear band, so every band is read before it is written over.
void ConvertLevel(u8* pucImage, const TLevel& l, const TTileShape& t, bool bTile, TBandFn fn, bool bOption) {
    const size_t uiRow = static_cast<size_t>(l.uiWidth) * t.uiPixelBytes;
    const size_t uiTiledBand = static_cast<size_t>((l.uiWidth + t.uiWidth - 1) / t.uiWidth) * t.uiBytes;
    const size_t uiBytes = uiTiledBand > uiRow * 4 ? uiTiledBand : uiRow * 4;
    u8* pucBuffer = pucBand(uiBytes);
    if (!pucBuffer) return;
    const unsigned int uiBands = (l.uiHeight + 3) / 4;
    for (unsigned int k = 0; k < uiBands; ++k) {
        const unsigned int b = bTile ? uiBands - 1 - k : k;
        const unsigned int uiRows = l.uiHeight - 4 * b < 4 ? l.uiHeight - 4 * b : 4;
        u8* pucLinear = pucImage + l.ulLinear + b * uiRow * 4;
        u8* pucTiled = pucImage + l.ulTiled + b * uiTiledBand;
        if (bTile) {
            std::memcpy(pucBuffer, pucLinear, uiRow * uiRows);
            fn(pucBuffer, pucTiled, l.uiWidth, uiRows, bOption);
        } else {
            std::memcpy(pucBuffer, pucTiled, uiTiledBand);
            fn(pucBuffer, pucLinear, l.uiWidth, uiRows, bOption);
        }
    }
    FreeBand(pucBuffer, uiBytes);
}

// Converts every level of the descriptor's image with fn (tiled formats: moves them).
void ConvertChain(E3D_TextureDesc* poDesc, bool bTile, TBandFn fn, bool bOption) {
    u8* pucImage = poDesc->pucImage();
    TTileShape t;
    if (!pucImage || !bTileShape(poDesc->ePixelFormat(), t)) return;
    TLevel aoLevels[kMaxLevels];
    unsigned long ulLinearEnd, ulTiledEnd;
    const unsigned int uiCount = poDesc->uiNumLODs() ? poDesc->uiNumLODs() : 1;
    const unsigned int n = uiChainLevels(poDesc->ePixelFormat(), t, poDesc->uiWidth(), poDesc->uiHeight(),
                                         uiCount < kMaxLevels ? uiCount : kMaxLevels, aoLevels, ulLinearEnd, ulTiledEnd);
    // Converted levels grow in the tiled layout: tiled from the last, untiled from the first.
    // Levels tiled already are never larger there: they move the other way round.
    const bool bBackward = t.uiPixelBytes ? bTile : !bTile;
    for (unsigned int k = 0; k < n; ++k) {
        const TLevel& l = aoLevels[bBackward ? n - 1 - k : k];
        if (t.uiPixelBytes)
            ConvertLevel(pucImage, l, t, bTile, fn, bOption);
        else if (l.ulLinear != l.ulTiled)
            std::memmove(pucImage + (bTile ? l.ulTiled : l.ulLinear), pucImage + (bTile ? l.ulLinear : l.ulTiled),
                         l.ulTiledBytes);
    }
}

bool bAnyTopBit(const u8* pucImage, unsigned int uiPixels) {
    for (unsigned int i = 0; i < uiPixels; ++i)
        if (pucImage[2 * i] & 0x80) return true;
    return false;
}

}  // namespace

bool bTexChainBytes(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight, unsigned int uiLevels,
                    unsigned int& ruiUsedLevels, unsigned long& rulLinear, unsigned long& rulTiled) {
    TTileShape t;
    if (!bTileShape(eFormat, t)) return false;
    ruiUsedLevels = uiChainLevels(eFormat, t, uiWidth, uiHeight, uiLevels < kMaxLevels ? uiLevels : kMaxLevels,
                                  nullptr, rulLinear, rulTiled);
    return true;
}

void CTexUtils::SwizzleTexture(E3D_TextureDesc* poDesc) {
    if (!poDesc) return;
    switch (poDesc->ePixelFormat()) {
        case E3D_PF_RGBA32: ConvertChain(poDesc, true, TileBand32, false); break;
        case E3D_PF_RGB24:
            error_expanded(ERR_FILE, __LINE__, "Unsupported texture format: 24 bit\n");
            break;
        case E3D_PF_RGB1A16: {
            const u8* pucImage = poDesc->pucImage();
            const bool bAlpha = pucImage && bAnyTopBit(pucImage, poDesc->uiWidth() * poDesc->uiHeight());
            ConvertChain(poDesc, true, TileBand16, bAlpha);
            break;
        }
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA: ConvertChain(poDesc, true, TileBand8, false); break;
        case E3D_PF_PAL4:
        case E3D_PF_S3TC: ConvertChain(poDesc, true, nullptr, false); break;
        default:
            error_expanded(ERR_FILE, __LINE__, "ERROR: Swizzle");
            break;
    }
}

void CTexUtils::UnSwizzleTexture(E3D_TextureDesc* poDesc) {
    if (!poDesc) return;
    switch (poDesc->ePixelFormat()) {
        case E3D_PF_RGBA32: ConvertChain(poDesc, false, UntileBand32, false); break;
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA: ConvertChain(poDesc, false, UntileBand8, false); break;
        case E3D_PF_PAL4:
        case E3D_PF_S3TC: ConvertChain(poDesc, false, nullptr, false); break;
        case E3D_PF_RGB24:
            error_expanded(ERR_FILE, __LINE__, "Unsupported texture format: 24 bit\n");
            break;
        case E3D_PF_RGB1A16:
            error_expanded(ERR_FILE, __LINE__, "Unsupported texture format: 16 bit\n");
            break;
        default:
            error_expanded(ERR_FILE, __LINE__, "ERROR: Unswizzle");
            break;
    }
}

void CTexUtils::FlipVertical(unsigned char* pucData, unsigned int uiWidth, unsigned int uiHeight,
                             unsigned int uiBytesPerPixel) {
    const size_t uiRow = static_cast<size_t>(uiWidth) * uiBytesPerPixel;
    if (!pucData || uiRow == 0 || uiHeight < 2) return;
    u8* pucTemp = static_cast<u8*>(pAllocation(static_cast<int>(uiRow), ERR_FILE, __LINE__));
    if (!pucTemp) return;
    for (unsigned int i = 0; i < uiHeight / 2; ++i) {
        u8* pucTop = pucData + i * uiRow;
        u8* pucBottom = pucData + (uiHeight - 1 - i) * uiRow;
        std::memcpy(pucTemp, pucTop, uiRow);
        std::memcpy(pucTop, pucBottom, uiRow);
        std::memcpy(pucBottom, pucTemp, uiRow);
    }
    vFreeing(pucTemp);
}

void CTexUtils::FlipHorizontal(unsigned char* pucData, unsigned int uiWidth, unsigned int uiHeight,
                               unsigned int uiBytesPerPixel) {
    if (!pucData) return;
    const size_t uiRow = static_cast<size_t>(uiWidth) * uiBytesPerPixel;
    for (unsigned int y = 0; y < uiHeight; ++y) {
        u8* pucRow = pucData + y * uiRow;
        for (unsigned int j = 0; j < uiWidth / 2; ++j) {
            u8* a = pucRow + j * uiBytesPerPixel;
            u8* b = pucRow + (uiWidth - 1 - j) * uiBytesPerPixel;
            for (unsigned int k = 0; k < uiBytesPerPixel; ++k) {
                const u8 t = a[k];
                a[k] = b[k];
                b[k] = t;
            }
        }
    }
}

void CTexUtils::SwapRBChannels(unsigned char* pucData, unsigned int uiCount, unsigned int uiBytesPerPixel) {
    if (!pucData || uiBytesPerPixel < 3) return;
    for (unsigned int i = 0; i < uiCount; ++i) {
        u8* p = pucData + static_cast<size_t>(i) * uiBytesPerPixel;
        const u8 t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

unsigned char* pucReorderTexture32b_Int320_DCache(int iWidth, int iHeight, unsigned char* pucSource,
                                                  unsigned char* pucDestination) {
    if (!pucSource || !pucDestination || iWidth <= 0 || iHeight <= 0) return nullptr;
    const unsigned int w = static_cast<unsigned int>(iWidth), h = static_cast<unsigned int>(iHeight);
    if (w % 4 || h % 4) {
        warning_expanded(ERR_FILE, __LINE__, "Texture of %u x %u is not a whole number of 4 x 4 tiles: left as it is",
                         w, h);
        return nullptr;
    }
    const size_t uiBand = static_cast<size_t>(w) * 16;
    if (pucSource == pucDestination) {
        const TLevel oLevel = {w, h, 0, 0, uiBand * (h / 4)};
        ConvertLevel(pucDestination, oLevel, TTileShape{4, 4, 64, 4}, true, TileBand32, false);
    } else {
        for (unsigned int b = 0; b < h / 4; ++b)
            TileBand32(pucSource + b * uiBand, pucDestination + b * uiBand, w, 4, false);
    }
    return pucDestination;
}
