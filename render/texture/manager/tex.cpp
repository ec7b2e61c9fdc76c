/*
 * Computes and checks the layout of a texture block (a header, the levels from the largest down,
 * then a palette for PAL8) and ties such a block to the display context's texture objects. Load
 * takes the block from an open file, Init allocates a cleared one; Upload then creates the image
 * and palette from it, and MakeCurrentTo binds them. LoadFromDesc does without a block and adopts
 * existing objects. The size check, the allocation and the level pointers all add up
 * ulTexLevelSize over halved sides, so a change there moves them together.
 */
#include "render/texture/manager/tex.h"

#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/mfile.h"
#include "render/display/displaycontext.h"
#include "render/texture/texutils.h"

namespace {

constexpr unsigned long kLevelAlign = 32;
// At 4 bytes an address, the 4096-byte header has room for (4096 - 32) / 4 = 1016 levels.
constexpr int kLevelSlots = 32;  // offset of the level addresses in the header

// 33 gives 64, while 32 and 0 stay as they are.
unsigned long ulRoundUp(unsigned long v) { return (v + kLevelAlign - 1) / kLevelAlign * kLevelAlign; }

// Bytes per level: numerator and denominator of bytes per texel.
struct TexelSize {
    // A fraction, because a DXT1 texel takes half a byte and the sizes are computed in integers.
    unsigned long ulNum, ulDen;
};

TexelSize stTexelSize(unsigned int uiFormat) {
    switch (uiFormat) {
        case TEX_PF_GRAY8:
        case TEX_PF_PAL8:
        case TEX_PF_DXT2:
        case TEX_PF_DXT3:
        case TEX_PF_DXT4:
        case TEX_PF_DXT5:
        case TEX_PF_S3TC:
        case TEX_PF_ALPHA: return {1, 1};
        case TEX_PF_RGB16:
        case TEX_PF_RGB1A16: return {2, 1};
        case TEX_PF_RGB24: return {3, 1};
        case TEX_PF_RGBA32:
        case TEX_PF_GRAYF: return {4, 1};
        case TEX_PF_DXT1: return {1, 2};
        // Unknown codes, and the code that holds no level data, count as 0 bytes per texel.
        default: return {0, 1};
    }
}

void Put16(unsigned char* p, unsigned short v) { std::memcpy(p, &v, sizeof v); }
void Put32(unsigned char* p, unsigned int v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

E3D_EPixelFormat eGetPixelFormat(unsigned int uiFormat) {
    switch (uiFormat) {
        case TEX_PF_GRAY8: return E3D_PF_GRAY8;
        case TEX_PF_PAL8:
        case TEX_PF_PAL8_EMPTY: return E3D_PF_PAL8;
        case TEX_PF_RGB16: return E3D_PF_RGB16;
        case TEX_PF_RGB1A16: return E3D_PF_RGB1A16;
        case TEX_PF_RGB24: return E3D_PF_RGB24;
        case TEX_PF_RGBA32: return E3D_PF_RGBA32;
        case TEX_PF_DXT1: return E3D_PF_DXT1;
        case TEX_PF_DXT2: return E3D_PF_DXT2;
        case TEX_PF_DXT3: return E3D_PF_DXT3;
        case TEX_PF_DXT4: return E3D_PF_DXT4;
        case TEX_PF_DXT5: return E3D_PF_DXT5;
        case TEX_PF_S3TC: return E3D_PF_S3TC;
        case TEX_PF_GRAYF: return E3D_PF_GRAYf;
        case TEX_PF_ALPHA: return E3D_PF_ALPHA;
        default: return E3D_PF_RGBA32;
    }
}

// The division comes after the multiplication, so half bytes are not lost: an 8 x 8 DXT1 level is
// 64 * 1 / 2 = 32 bytes, and a 4 x 4 one is 8, rounded up to 32.
unsigned long ulTexLevelSize(unsigned int uiFormat, unsigned int uiWidth, unsigned int uiHeight) {
    const TexelSize t = stTexelSize(uiFormat);
    return ulRoundUp(static_cast<unsigned long>(uiWidth) * uiHeight * t.ulNum / t.ulDen);
}

// Null means the code is accepted. Having a size in stTexelSize is not enough: DXT1 has one and is
// still refused here.
const char* szTexFormatRefusal(unsigned int uiFormat) {
    switch (uiFormat) {
        case TEX_PF_GRAY8:
        case TEX_PF_PAL8:
        case TEX_PF_RGB1A16:
        case TEX_PF_RGBA32:
        case TEX_PF_S3TC:
        case TEX_PF_ALPHA: return nullptr;
        case TEX_PF_PAL8_EMPTY: return "format code 4 holds no level data";
        case TEX_PF_RGB24: return "24-bit textures (format code 8) cannot be drawn";
        case TEX_PF_RGB16:
        case TEX_PF_DXT1:
        case TEX_PF_DXT2:
        case TEX_PF_DXT3:
        case TEX_PF_DXT4:
        case TEX_PF_DXT5:
        case TEX_PF_GRAYF: return "the format code has no graphics-hardware format";
        default: return "unknown format code";
    }
}

// Derives ulEnd and the palette offset from fields the caller has already read, and reports the
// first reason that rules the file out. The size test has to come first: a short file leaves the
// fields at zero and would otherwise be reported as an empty size. ulEnd stays 0 on failure.
bool bCheckDmctLayout(TEX_DmctLayout& roLayout, unsigned long ulSize, const char*& rszReason) {
    rszReason = nullptr;
    roLayout.ulEnd = roLayout.ulPaletteOffset = 0;
    if (ulSize < static_cast<unsigned long>(TEX_HEADER_SIZE))
        rszReason = "shorter than the 4096-byte header";
    else if (kLevelSlots + 4ul * roLayout.usLevels > static_cast<unsigned long>(TEX_HEADER_SIZE))
        rszReason = "more levels than the header holds";
    else if (roLayout.usWidth == 0 || roLayout.usHeight == 0)
        rszReason = "empty size";
    else if (roLayout.usLevels == 0)
        rszReason = "no levels";
    else
        rszReason = szTexFormatRefusal(roLayout.uiFormat);
    if (rszReason) return false;
    unsigned long ulEnd = TEX_HEADER_SIZE;
    unsigned int w = roLayout.usWidth, h = roLayout.usHeight;
    // A 64 x 64 RGBA32 texture of three levels ends at 4096 + 16384 + 4096 + 1024 = 25600.
    for (unsigned int i = 0; i < roLayout.usLevels; ++i, w /= 2, h /= 2) ulEnd += ulTexLevelSize(roLayout.uiFormat, w, h);
    if (ulEnd > ulSize) {
        rszReason = "the levels run past the end of the file";
        return false;
    }
    if (roLayout.uiFormat == TEX_PF_PAL8) {
        roLayout.ulPaletteOffset = ulEnd;
        ulEnd += TEX_PALETTE_SIZE;
        if (ulEnd > ulSize) {
            rszReason = "the palette runs past the end of the file";
            return false;
        }
    }
    roLayout.ulEnd = ulEnd;
    return true;
}

// Takes its fields from the same offsets as CTex::Load, but assembles them from single bytes, low
// byte first, so the host's byte order does not matter and the buffer stays unchanged. A null
// buffer counts as size 0 and gets the reason for a short file.
bool bReadDmctLayout(const unsigned char* pucFile, unsigned long ulSize, TEX_DmctLayout& roLayout,
                     const char*& rszReason) {
    roLayout = TEX_DmctLayout{};
    if (pucFile && ulSize >= static_cast<unsigned long>(TEX_HEADER_SIZE)) {
        auto u16 = [&](int o) { return static_cast<unsigned short>(pucFile[o] | (pucFile[o + 1] << 8)); };
        auto u32 = [&](int o) { return static_cast<unsigned int>(u16(o)) | (static_cast<unsigned int>(u16(o + 2)) << 16); };
        roLayout.usWidth = u16(0);
        roLayout.usHeight = u16(2);
        roLayout.uiFormat = u32(4);
        roLayout.uiOrigin = u32(12);
        roLayout.usLevels = u16(28);
    }
    return bCheckDmctLayout(roLayout, pucFile ? ulSize : 0, rszReason);
}

// Counted from the start of the header: level 1 of a 64 x 64 RGBA32 texture lies at 4096 + 16384 =
// 20480. The caller must keep i within the level count, which is not checked here.
unsigned long ulDmctLevelOffset(const TEX_DmctLayout& roLayout, unsigned int i) {
    unsigned long ulOffset = TEX_HEADER_SIZE;
    unsigned int w = roLayout.usWidth, h = roLayout.usHeight;
    for (unsigned int k = 0; k < i; ++k, w /= 2, h /= 2) ulOffset += ulTexLevelSize(roLayout.uiFormat, w, h);
    return ulOffset;
}

// ---- CTex -----------------------------------------------------------------------------------------------

bool CTex::Load(CMFile* poFile) {
    m_szError = nullptr;
    if (!poFile || !poFile->bIsOpen()) {
        m_szError = "no file";
        return false;
    }
    // Taken before any read moves the position, since this address is the base for the pixels and
    // the palette.
    unsigned char* pucHeader = static_cast<unsigned char*>(poFile->pGetPointer());
    const int iStart = poFile->iGetPos();
    const long lAvail = static_cast<long>(poFile->iSize()) - poFile->iGetPos();
    TEX_DmctLayout stLayout{};
    if (lAvail >= TEX_HEADER_SIZE) {
        // Every field in order, so that all are converted in place at the first reading.
        stLayout.usWidth = static_cast<unsigned short>(poFile->sRead());
        stLayout.usHeight = static_cast<unsigned short>(poFile->sRead());
        stLayout.uiFormat = static_cast<unsigned int>(poFile->iRead());
        poFile->iRead();
        stLayout.uiOrigin = static_cast<unsigned int>(poFile->iRead());
        poFile->iRead();
        poFile->Seek(1, 4);
        poFile->sRead();
        poFile->sRead();
        stLayout.usLevels = static_cast<unsigned short>(poFile->sRead());
        poFile->sRead();
    }
    const char* szReason = nullptr;
    // Only m_szError has changed up to here, so a refused file leaves the texture's earlier
    // contents in place.
    if (!bCheckDmctLayout(stLayout, lAvail > 0 ? static_cast<unsigned long>(lAvail) : 0, szReason)) {
        m_szError = szReason;
        return false;
    }
    unsigned char* pucPixels = pucHeader + TEX_HEADER_SIZE;
    if (stLayout.uiFormat == TEX_PF_RGB1A16) {
        // The 16-bit tile layout cannot be converted back when the texture is let go, so the
        // file's bytes are never converted: the texture takes a copy.
        const unsigned long ulBytes = stLayout.ulEnd - TEX_HEADER_SIZE;
        pucPixels = static_cast<unsigned char*>(pAlignAlloc(128, static_cast<int>(ulBytes)));
        if (!pucPixels) {
            m_szError = "no memory for the texture's pixels";
            return false;
        }
        std::memcpy(pucPixels, pucHeader + TEX_HEADER_SIZE, ulBytes);
    }
    poFile->Seek(0, iStart + TEX_HEADER_SIZE);
    poFile->pcRead(static_cast<int>(stLayout.ulEnd - TEX_HEADER_SIZE), nullptr);

    // From here on the header and palette, and the pixels of formats other than RGB1A16, lie in
    // the file's memory, which must stay valid while the texture uses them.
    m_pucHeader = pucHeader;
    m_usWidth = stLayout.usWidth;
    m_usHeight = stLayout.usHeight;
    m_uiFormat = stLayout.uiFormat;
    m_usLevels = stLayout.usLevels;
    m_pucPixels = pucPixels;
    m_pucPalette = stLayout.ulPaletteOffset ? pucHeader + stLayout.ulPaletteOffset : nullptr;
    // 0 marks a block that lies in a file; Init writes 1 here for a block it allocated. The write
    // changes the file's bytes in memory.
    Put32(m_pucHeader + 12, 0);
    return true;
}

void CTex::Init(unsigned short usWidth, unsigned short usHeight, unsigned int uiFormat, unsigned int uiLevels) {
    TEX_DmctLayout stLayout{usWidth, usHeight, uiFormat, 1, static_cast<unsigned short>(uiLevels), 0, 0};
    unsigned long ulSize = TEX_HEADER_SIZE;
    unsigned int w = usWidth, h = usHeight;
    for (unsigned int i = 0; i < uiLevels; ++i, w /= 2, h /= 2) ulSize += ulTexLevelSize(uiFormat, w, h);
    const bool bPalette = uiFormat == TEX_PF_PAL8;
    if (bPalette) ulSize += TEX_PALETTE_SIZE;
    // Aligned to the header's size, so the pixels, which start one header further on, get the same
    // alignment.
    m_pucHeader = static_cast<unsigned char*>(pAlignAlloc(TEX_HEADER_SIZE, static_cast<int>(ulSize)));
    if (!m_pucHeader) {
        warning_expanded(ERR_FILE, __LINE__, "No memory for a texture of %u x %u", usWidth, usHeight);
        return;
    }
    // Cleared, so that a render target bound before its first drawing shows black.
    std::memset(m_pucHeader, 0, ulSize);
    Put16(m_pucHeader + 0, usWidth);
    Put16(m_pucHeader + 2, usHeight);
    Put32(m_pucHeader + 4, uiFormat);
    Put32(m_pucHeader + 12, 1);
    Put32(m_pucHeader + 16, bPalette ? TEX_PF_RGBA32 : 0);
    Put16(m_pucHeader + 24, bPalette ? TEX_PALETTE_ENTRIES : 0);
    Put16(m_pucHeader + 28, stLayout.usLevels);
    m_usWidth = usWidth;
    m_usHeight = usHeight;
    m_uiFormat = uiFormat;
    m_usLevels = stLayout.usLevels;
    m_pucPixels = m_pucHeader + TEX_HEADER_SIZE;
    // The palette is the last part of the block, so its address is counted back from the end.
    m_pucPalette = bPalette ? m_pucHeader + ulSize - TEX_PALETTE_SIZE : nullptr;
}

// Walks from m_pucPixels and not from the header, because Load keeps RGB1A16 pixels in a separate
// copy. The result is null past the last level and for a texture without pixels, such as after
// LoadFromDesc.
unsigned char* CTex::pucLevel(unsigned int i) const {
    if (!m_pucPixels || i >= m_usLevels) return nullptr;
    unsigned char* p = m_pucPixels;
    unsigned int w = m_usWidth, h = m_usHeight;
    for (unsigned int k = 0; k < i; ++k, w /= 2, h /= 2) p += ulTexLevelSize(m_uiFormat, w, h);
    return p;
}

// Creates the display objects from the block; the null tests keep a later call from creating them
// twice. Filters and wrap modes are set first because the creation takes them.
void CTex::Upload() {
    if (!gDC) return;
    gDC->Enable(E3D_S_TEXTURE);
    m_eMagFilter = E3D_MAGF_LINEAR;
    m_eMinFilter = E3D_MINF_LINEAR;
    m_eSWrapMode = m_eTWrapMode = E3D_WM_CLAMP;
    if (m_pucHeader && !m_poImage) {
        if (m_usLevels > 1) m_eMinFilter = E3D_MINF_LINEAR_MIPMAP_LINEAR;
        m_poImage = gDC->poCreateTexture(m_usWidth, m_usHeight, eGetPixelFormat(m_uiFormat), m_pucPixels, E3D_WM_CLAMP,
                                         E3D_WM_CLAMP, m_eMagFilter, m_eMinFilter, m_usLevels);
    }
    if (m_pucHeader && !m_poPalette && m_uiFormat == TEX_PF_PAL8)
        m_poPalette = gDC->poCreateCLUT(TEX_PALETTE_ENTRIES, E3D_PF_RGBA32, m_pucPalette);
}

void CTex::MakeCurrentTo(int iUnit) {
    if (!gDC) return;
    if (m_poImage) {
        // The filters and wrap modes are applied at each binding, so a change to the members takes
        // effect the next time the texture is made current.
        gDC->CurrentTexture(m_poImage, iUnit);
        m_poImage->MagFilter(m_eMagFilter);
        m_poImage->MinFilter(m_eMinFilter);
        m_poImage->SWrapMode(m_eSWrapMode);
        m_poImage->TWrapMode(m_eTWrapMode);
    }
    if (m_poPalette) gDC->CurrentPalette(m_poPalette, iUnit);
}

// With m_pucHeader null, Upload creates nothing for these objects. A null image leaves the size
// and level count as they were.
void CTex::LoadFromDesc(E3D_TextureDesc* poImage, E3D_TextureDesc* poPalette) {
    m_pucHeader = nullptr;
    m_pucPixels = m_pucPalette = nullptr;
    m_poImage = poImage;
    m_poPalette = poPalette;
    if (poImage) {
        m_usWidth = static_cast<unsigned short>(poImage->uiWidth());
        m_usHeight = static_cast<unsigned short>(poImage->uiHeight());
        m_usLevels = 1;
    }
}

void CTex::Invalidate() {
    if (m_poImage) m_poImage->Invalidate();
    if (m_poPalette) m_poPalette->Invalidate();
}

// RGB1A16 falls to the default: its tile layout cannot be converted back, which is why Load gives
// it a copy. The formats listed here can be, and their pixels may be the file's own bytes.
void CTex::UnSwizzle() {
    if (!m_poImage) return;
    switch (m_poImage->ePixelFormat()) {
        case E3D_PF_RGBA32:
        case E3D_PF_PAL8:
        case E3D_PF_PAL4:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA:
        case E3D_PF_S3TC: CTexUtils::UnSwizzleTexture(m_poImage); break;
        default: break;
    }
}
