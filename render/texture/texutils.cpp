#include "render/texture/texutils.h"

#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/texture/texturedesc.h"

namespace {

typedef unsigned char u8;

// The block that holds the conversions' temporaries.
constexpr int kWorkBlock = 2;

// One band: four linear rows of iWidth pixels <-> one row of tiles.
typedef void (*TBandFn)(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool bOption);

void TileBand8(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool) {
    for (unsigned int tx = 0; tx < uiWidth / 8; ++tx)
        for (unsigned int y = 0; y < 4; ++y) std::memcpy(pucOut + tx * 32 + y * 8, pucIn + y * uiWidth + tx * 8, 8);
}

void UntileBand8(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool) {
    for (unsigned int tx = 0; tx < uiWidth / 8; ++tx)
        for (unsigned int y = 0; y < 4; ++y) std::memcpy(pucOut + y * uiWidth + tx * 8, pucIn + tx * 32 + y * 8, 8);
}

void TileBand32(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool) {
    for (unsigned int tx = 0; tx < uiWidth / 4; ++tx) {
        u8* pucTile = pucOut + tx * 64;
        for (unsigned int i = 0; i < 16; ++i) {
            const u8* p = pucIn + ((i / 4) * uiWidth + tx * 4 + i % 4) * 4;
            pucTile[2 * i] = p[3];
            pucTile[2 * i + 1] = p[0];
            pucTile[32 + 2 * i] = p[1];
            pucTile[33 + 2 * i] = p[2];
        }
    }
}

void UntileBand32(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool) {
    for (unsigned int tx = 0; tx < uiWidth / 4; ++tx) {
        const u8* pucTile = pucIn + tx * 64;
        for (unsigned int i = 0; i < 16; ++i) {
            u8* p = pucOut + ((i / 4) * uiWidth + tx * 4 + i % 4) * 4;
            p[3] = pucTile[2 * i];
            p[0] = pucTile[2 * i + 1];
            p[1] = pucTile[32 + 2 * i];
            p[2] = pucTile[33 + 2 * i];
        }
    }
}

// The linear 16-bit word (fields in bits 10-14, 5-9 and 0-4, top bit 15) in the hardware's
// form: opaque 1-5-5-5 with the outer fields exchanged, or 0-3-4-4-4 with alpha 7 or 0.
unsigned int uiConvert16(unsigned int v, bool bAlpha) {
    const unsigned int a = v & 0x1F, b = (v >> 5) & 0x1F, c = (v >> 10) & 0x1F;
    if (!bAlpha) return 0x8000u | (a << 10) | (b << 5) | c;
    return ((v & 0x8000u) ? 0x7000u : 0u) | ((a >> 1) << 8) | ((b >> 1) << 4) | (c >> 1);
}

void TileBand16(const u8* pucIn, u8* pucOut, unsigned int uiWidth, bool bAlpha) {
    for (unsigned int tx = 0; tx < uiWidth / 4; ++tx) {
        u8* pucTile = pucOut + tx * 32;
        for (unsigned int i = 0; i < 16; ++i) {
            const u8* p = pucIn + ((i / 4) * uiWidth + tx * 4 + i % 4) * 2;
            const unsigned int w = uiConvert16((static_cast<unsigned int>(p[0]) << 8) | p[1], bAlpha);
            pucTile[2 * i] = static_cast<u8>(w >> 8);
            pucTile[2 * i + 1] = static_cast<u8>(w);
        }
    }
}

// Runs fn over every band of the image, each through a band buffer copied back over it: a
// static one for bands up to 320 32-bit pixels wide, else one taken from the work block.
void ConvertBands(u8* pucImage, unsigned int uiWidth, unsigned int uiHeight, unsigned int uiBytesPerPixel,
                  TBandFn fn, bool bOption) {
    static u8 s_aucBand[320 * 4 * 4];
    const size_t uiBand = static_cast<size_t>(uiWidth) * 4 * uiBytesPerPixel;
    u8* pucBand = s_aucBand;
    if (uiBand > sizeof s_aucBand) {
        {
            CMemBlockScope oBlock(kWorkBlock);
            pucBand = static_cast<u8*>(pAllocation(static_cast<int>(uiBand), ERR_FILE, __LINE__));
        }
        if (!pucBand) return;
    }
    for (unsigned int b = 0; b < uiHeight / 4; ++b) {
        u8* pucRows = pucImage + b * uiBand;
        fn(pucRows, pucBand, uiWidth, bOption);
        std::memcpy(pucRows, pucBand, uiBand);
    }
    if (pucBand != s_aucBand) vFreeing(pucBand);
}

// The tile grid the conversions need; anything else would be written outside the image.
bool bWholeTiles(unsigned int uiWidth, unsigned int uiHeight, unsigned int uiTileWidth) {
    if (uiWidth % uiTileWidth == 0 && uiHeight % 4 == 0) return true;
    warning_expanded(ERR_FILE, __LINE__, "Texture of %u x %u is not a whole number of %u x 4 tiles: left as it is",
                     uiWidth, uiHeight, uiTileWidth);
    return false;
}

bool bAnyTopBit(const u8* pucImage, unsigned int uiPixels) {
    for (unsigned int i = 0; i < uiPixels; ++i)
        if (pucImage[2 * i] & 0x80) return true;
    return false;
}

}  // namespace

void CTexUtils::SwizzleTexture(E3D_TextureDesc* poDesc) {
    if (!poDesc) return;
    u8* pucImage = poDesc->pucImage();
    const unsigned int w = poDesc->uiWidth(), h = poDesc->uiHeight();
    switch (poDesc->ePixelFormat()) {
        case E3D_PF_RGBA32:
            if (pucImage && bWholeTiles(w, h, 4)) ConvertBands(pucImage, w, h, 4, TileBand32, false);
            break;
        case E3D_PF_RGB24:
            error_expanded(ERR_FILE, __LINE__, "Unsupported texture format: 24 bit\n");
            break;
        case E3D_PF_RGB1A16:
            if (pucImage && bWholeTiles(w, h, 4))
                ConvertBands(pucImage, w, h, 2, TileBand16, bAnyTopBit(pucImage, w * h));
            break;
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA:
            if (pucImage && bWholeTiles(w, h, 8)) ConvertBands(pucImage, w, h, 1, TileBand8, false);
            break;
        case E3D_PF_PAL4:
        case E3D_PF_S3TC:
            break;
        default:
            error_expanded(ERR_FILE, __LINE__, "ERROR: Swizzle");
            break;
    }
}

void CTexUtils::UnSwizzleTexture(E3D_TextureDesc* poDesc) {
    if (!poDesc) return;
    u8* pucImage = poDesc->pucImage();
    const unsigned int w = poDesc->uiWidth(), h = poDesc->uiHeight();
    switch (poDesc->ePixelFormat()) {
        case E3D_PF_RGBA32:
            if (pucImage && bWholeTiles(w, h, 4)) ConvertBands(pucImage, w, h, 4, UntileBand32, false);
            break;
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA:
            if (pucImage && bWholeTiles(w, h, 8)) ConvertBands(pucImage, w, h, 1, UntileBand8, false);
            break;
        case E3D_PF_PAL4:
        case E3D_PF_S3TC:
            break;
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
    if (!bWholeTiles(w, h, 4)) return nullptr;
    const size_t uiBand = static_cast<size_t>(w) * 16;
    if (pucSource == pucDestination) {
        ConvertBands(pucDestination, w, h, 4, TileBand32, false);
    } else {
        for (unsigned int b = 0; b < h / 4; ++b) TileBand32(pucSource + b * uiBand, pucDestination + b * uiBand, w, false);
    }
    return pucDestination;
}
