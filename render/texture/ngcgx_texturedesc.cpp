/*
 * Turns linear images, TPL textures and palettes into GX objects and binds them. Upload records
 * the image, gives it a padded aligned copy where the hardware needs one and sets up the texture
 * object; the conversion into tiles is left to the first bind after a change. That bind may put
 * the work off further, onto a shared list that a GX host hook empties. Functions that hand out,
 * replace or drop the image therefore settle a waiting conversion first. Palettes are packed into
 * 16-bit entries when bound while invalid, and loaded at each bind.
 */
#include "render/texture/ngcgx_texturedesc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/texture/texutils.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

namespace {

// A power of two has one bit set, which v & (v - 1) clears: 64 & 63 is 0, while 96 & 95 leaves 64.
// Zero would pass that test too, so it is ruled out first.
bool bPowerOfTwo(unsigned int v) { return v != 0 && (v & (v - 1)) == 0; }

// A mode without a GX counterpart gives back eKeep, the value in force, so an unknown setting
// leaves the hardware state as it was. The two filter functions below follow the same rule.
GXTexWrapMode eGXWrap(E3D_EWrapMode eMode, GXTexWrapMode eKeep) {
    switch (eMode) {
        case E3D_WM_CLAMP:
        case E3D_WM_CLAMP_TO_EDGE: return GX_CLAMP;
        case E3D_WM_REPEAT: return GX_REPEAT;
        case E3D_WM_MIRROR: return GX_MIRROR;
        default: return eKeep;
    }
}

GXTexFilter eGXMag(E3D_EMagFilter eFilter, GXTexFilter eKeep) {
    switch (eFilter) {
        case E3D_MAGF_NEAREST: return GX_NEAR;
        case E3D_MAGF_LINEAR: return GX_LINEAR;
        default: return eKeep;
    }
}

GXTexFilter eGXMin(E3D_EMinFilter eFilter, GXTexFilter eKeep) {
    switch (eFilter) {
        case E3D_MINF_NEAREST: return GX_NEAR;
        case E3D_MINF_LINEAR: return GX_LINEAR;
        case E3D_MINF_NEAREST_MIPMAP_NEAREST: return GX_NEAR_MIP_NEAR;
        case E3D_MINF_NEAREST_MIPMAP_LINEAR: return GX_NEAR_MIP_LIN;
        case E3D_MINF_LINEAR_MIPMAP_NEAREST: return GX_LIN_MIP_NEAR;
        case E3D_MINF_LINEAR_MIPMAP_LINEAR: return GX_LIN_MIP_LIN;
        default: return eKeep;
    }
}

// These formats look their colours up in a palette and need GXInitTexObjCI, which also names the
// palette slot.
bool bIndexedGXFormat(u32 uiFormat) { return uiFormat == GX_TF_C4 || uiFormat == GX_TF_C8 || uiFormat == GX_TF_C14X2; }

// The descriptors whose conversion waits, in the order of their binds (the host's memory).
std::vector<NGCGX_TextureDesc*>& roWaiting() {
    // The list is allocated once and never destroyed, so a descriptor destroyed while the program
    // exits can still take itself off it.
    static std::vector<NGCGX_TextureDesc*>* s_po = [] {
        HostAllocScope oHost;
        return new std::vector<NGCGX_TextureDesc*>;
    }();
    return *s_po;
}

}  // namespace

// Its memory may be gone already: a waiting conversion is dropped.
NGCGX_TextureDesc::~NGCGX_TextureDesc() { StopWaiting(); }

// Each call takes the front descriptor off the list, which is what ends the loop. This relies on a
// rule: a descriptor is on the list exactly while its m_bConversionWaiting is set. One listed
// without the flag would stay at the front for ever.
void NGCGX_TextureDesc::CompleteWaitingConversions() {
    std::vector<NGCGX_TextureDesc*>& ro = roWaiting();
    while (!ro.empty()) ro.front()->CompleteConversion();
}

// Puts the descriptor at the end of the list. It must not be waiting already; ValidateTiles makes
// sure of that by completing an older conversion first.
void NGCGX_TextureDesc::Wait() {
    {
        // The list may grow here, and its storage must come from the host's memory like the list
        // itself.
        HostAllocScope oHost;
        roWaiting().push_back(this);
    }
    m_bConversionWaiting = 1;
    GXHostSetTextureReadHook(&CompleteWaitingConversions);
}

// Takes the descriptor off the list without converting, so the image stays linear unless the
// caller converts it next.
void NGCGX_TextureDesc::StopWaiting() {
    if (!m_bConversionWaiting) return;
    m_bConversionWaiting = 0;
    std::vector<NGCGX_TextureDesc*>& ro = roWaiting();
    ro.erase(std::remove(ro.begin(), ro.end(), this), ro.end());
}

// With a separate source, the linear pixels are copied in afresh before each conversion: the copy
// may still hold the tiles of the last one, and changes the caller made to the source are picked
// up. Without one the image is converted where it lies.
void NGCGX_TextureDesc::Convert() {
    if (m_pucSource && m_pucImage) std::memcpy(m_pucImage, m_pucSource, m_ulSourceBytes);
    CTexUtils::SwizzleTexture(this);
}

// Does a put-off conversion now, or nothing when none waits. The flag is cleared before
// converting, so a call to pucImage() during the conversion does not come back in here.
void NGCGX_TextureDesc::CompleteConversion() {
    if (!m_bConversionWaiting) return;
    StopWaiting();
    Convert();
    // The flush in ValidateTiles ran before these tiles were written, so they need one of their
    // own to reach the memory the hardware reads.
    if (m_pucImage) DCFlushRange(m_pucImage, m_ulImageBytes);
}

// The image without settling a waiting conversion, so the pixels may still be linear. A TPL's
// texels take precedence over m_pucImage.
unsigned char* NGCGX_TextureDesc::pucImageAsIs() {
    if (m_poTPL && m_poTPL->textureHeader) return m_poTPL->textureHeader->data;
    return m_pucImage;
}

// Gives the hardware format, and whether it needs a palette. On false uiFormat is left untouched,
// so callers must test the result before using it.
bool NGCGX_TextureDesc::bGXFormat(E3D_EPixelFormat eFormat, u32& uiFormat, bool& bIndexed) {
    bIndexed = false;
    switch (eFormat) {
        case E3D_PF_RGBA32: uiFormat = GX_TF_RGBA8; return true;
        case E3D_PF_RGB1A16: uiFormat = GX_TF_RGB5A3; return true;
        case E3D_PF_PAL8: uiFormat = GX_TF_C8; bIndexed = true; return true;
        case E3D_PF_PAL4: uiFormat = GX_TF_C4; bIndexed = true; return true;
        case E3D_PF_S3TC: uiFormat = GX_TF_CMPR; return true;
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA: uiFormat = GX_TF_I8; return true;
        default: return false;
    }
}

void NGCGX_TextureDesc::Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight,
                               unsigned char* pucData, unsigned int uiLevels) {
    // The old image must be finished while its pointers and sizes are still in place; the lines
    // below replace them.
    CompleteConversion();
    E3D_TextureDesc::Upload(eFormat, uiWidth, uiHeight, pucData, uiLevels);
    m_poTPL = nullptr;

    u32 uiGXFormat = 0;
    bool bIndexed = false;
    const bool bKnown = bGXFormat(eFormat, uiGXFormat, bIndexed);
    switch (eFormat) {
        case E3D_PF_RGBA32:
            if (uiWidth % 4) warning_expanded(ERR_FILE, __LINE__, "Texture width not multiple of 4");
            break;
        case E3D_PF_PAL8:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA:
            if (uiWidth % 8) warning_expanded(ERR_FILE, __LINE__, "WARNING: Texture width not multiple of 8");
            break;
        case E3D_PF_RGB24:
            error_expanded(ERR_FILE, __LINE__, "Unsupported texture format: 24 bit");
            break;
        default:
            break;
    }

    // The hardware reads whole tiles of every level, the levels one after the other: an image
    // whose levels would not fit so in its own bytes, or that does not lie on a 128-byte
    // boundary, gets a padded aligned copy of its own; the caller's pixels stay its source.
    const long lBytes = lTexFormatBytes(eFormat, uiWidth, uiHeight);
    unsigned int uiUsedLevels = 1;
    unsigned long ulLinear = 0, ulTiled = 0;
    if (!bKnown || !bTexChainBytes(eFormat, uiWidth, uiHeight, uiLevels ? uiLevels : 1, uiUsedLevels, ulLinear, ulTiled) ||
        uiUsedLevels == 0) {
        // A format without a hardware counterpart, or a chain whose sizes cannot be worked out, is
        // treated as one level with no tile padding. A negative byte count becomes zero.
        uiUsedLevels = 1;
        ulLinear = ulTiled = static_cast<unsigned long>(std::max(lBytes, 0L));
    }
    // A single level holds its pixels only; a chain holds each level padded, as files store them.
    const unsigned long ulSource = uiUsedLevels == 1 ? static_cast<unsigned long>(std::max(lBytes, 0L)) : ulLinear;
    m_pucSource = nullptr;
    m_ulSourceBytes = 0;
    // The larger of the two sizes, as the image holds first the linear pixels and then the tiles.
    // Cache flushes and pucImageToReplace go by this figure.
    m_ulImageBytes = static_cast<unsigned int>(std::max(ulSource, ulTiled));
    const bool bUnaligned = reinterpret_cast<uintptr_t>(pucData) % 128 != 0;
    // An 8-bit image of 20 x 4 shows why size matters: it has 80 bytes of pixels, but GX tiles of
    // 8 x 4 round it up to 24 x 4, 96 bytes, so its tiles do not fit in its own memory.
    if (pucData && ulSource > 0 && (bUnaligned || ulTiled > ulSource)) {
        // Never less than m_ulImageBytes, which is itself at least ulSource, so the length of the
        // clearing below cannot go negative.
        const long lSize = std::max(lGetSize(), static_cast<long>(m_ulImageBytes));
        warning_expanded(ERR_FILE, __LINE__, "Non aligned texture will create an aligned buffer of %d bytes (%d,%d,%s)",
                         static_cast<int>(lSize), static_cast<int>(uiWidth), static_cast<int>(uiHeight),
                         szGetTexFormat(eFormat));
        unsigned char* pucCopy = static_cast<unsigned char*>(pAlignAlloc(128, static_cast<int>(lSize)));
        if (pucCopy) {
            std::memcpy(pucCopy, pucData, ulSource);
            // The padding after the pixels is cleared so that no leftover memory ends up in the
            // tiles.
            std::memset(pucCopy + ulSource, 0, static_cast<size_t>(lSize) - ulSource);
            m_pucImage = pucCopy;
            // The caller's pixels are read again at each conversion, so they must stay in memory
            // as long as this descriptor can be converted.
            m_pucSource = pucData;
            m_ulSourceBytes = static_cast<unsigned int>(ulSource);
            m_ulImageBytes = static_cast<unsigned int>(lSize);
        } else if (ulTiled > ulSource) {
            // Converted in place, the tiles would be written past the pixels.
            warning_expanded(ERR_FILE, __LINE__, "No memory for the tiles of a %u x %u texture: it is not drawn",
                             uiWidth, uiHeight);
            m_pucImage = nullptr;
        }
    }

    // GX repeats and mirrors only sizes that are powers of two. A mode kept from an earlier image
    // may not suit the new size: a width of 96 falls back to clamping. This comes before the
    // texture object is set up, which takes the resulting wrap modes.
    if (!bPowerOfTwo(uiWidth)) SWrapMode(E3D_WM_CLAMP);
    if (!bPowerOfTwo(uiHeight)) TWrapMode(E3D_WM_CLAMP);

    if (bKnown) {
        const GXBool bMipmap = uiUsedLevels > 1 ? GX_TRUE : GX_FALSE;
        if (bIndexed)
            GXInitTexObjCI(&m_oTexObj, m_pucImage, static_cast<u16>(uiWidth), static_cast<u16>(uiHeight),
                           static_cast<GXCITexFmt>(uiGXFormat), m_eGXWrapS, m_eGXWrapT, bMipmap, GX_TLUT0);
        else
            GXInitTexObj(&m_oTexObj, m_pucImage, static_cast<u16>(uiWidth), static_cast<u16>(uiHeight),
                         static_cast<GXTexFmt>(uiGXFormat), m_eGXWrapS, m_eGXWrapT, bMipmap);
        // The highest level of detail is the index of the last level: four levels give a range of
        // 0 to 3, a single one 0 to 0.
        GXInitTexObjLOD(&m_oTexObj, m_eGXMinFilter, m_eGXMagFilter, 0.0f, static_cast<f32>(uiUsedLevels - 1), 0.0f,
                        GX_FALSE, GX_FALSE, GX_ANISO_1);
    } else {
        // A blank object replaces the previous image's; BindTextureTo returns before it would load
        // this one.
        m_oTexObj = GXTexObj{};
    }
    // The texture cache may still hold texels of an earlier image at the same address.
    GXInvalidateTexAll();
    m_bSwizzlePending = 1;
    // Leaves the conversion to the first bind, which finds the descriptor invalid.
    Invalidate();
}

// Takes size, format, wrapping, filters and level range for the texture object from the TPL's own
// header. The TPL is kept by pointer, so it must outlive its use here. Without a TPL or a texture
// header the object is left blank and no image is available.
void NGCGX_TextureDesc::Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight,
                               TPLDescriptor* poTPL) {
    CompleteConversion();
    E3D_TextureDesc::Upload(eFormat, uiWidth, uiHeight, nullptr, 1);
    m_poTPL = poTPL;
    const TPLHeader* poHeader = poTPL ? poTPL->textureHeader : nullptr;
    if (!poHeader) {
        m_oTexObj = GXTexObj{};
        return;
    }
    m_eGXWrapS = static_cast<GXTexWrapMode>(poHeader->wrapS);
    m_eGXWrapT = static_cast<GXTexWrapMode>(poHeader->wrapT);
    m_eGXMinFilter = static_cast<GXTexFilter>(poHeader->minFilter);
    m_eGXMagFilter = static_cast<GXTexFilter>(poHeader->magFilter);
    // Equal limits mean a single level, so mipmapping is off.
    const GXBool bMipmap = poHeader->minLOD != poHeader->maxLOD;
    if (bIndexedGXFormat(poHeader->format))
        GXInitTexObjCI(&m_oTexObj, poHeader->data, poHeader->width, poHeader->height,
                       static_cast<GXCITexFmt>(poHeader->format), m_eGXWrapS, m_eGXWrapT, bMipmap, GX_TLUT0);
    else
        GXInitTexObj(&m_oTexObj, poHeader->data, poHeader->width, poHeader->height,
                     static_cast<GXTexFmt>(poHeader->format), m_eGXWrapS, m_eGXWrapT, bMipmap);
    GXInitTexObjLOD(&m_oTexObj, m_eGXMinFilter, m_eGXMagFilter, poHeader->minLOD, poHeader->maxLOD,
                    poHeader->LODBias, GX_FALSE, poHeader->edgeLODEnable, GX_ANISO_1);
    GXInvalidateTexAll();
    // TPL texels are in the tile layout already.
    m_bSwizzlePending = 0;
    // With nothing to convert, the descriptor is ready at once and its first bind skips
    // ValidateTiles.
    m_bValid = 1;
}

// The size rule is applied before the comparison, so the record holds the mode really in force:
// asking for repeat on a width of 96 stores clamp, and asking again changes nothing. TWrapMode
// does the same with the height.
void NGCGX_TextureDesc::SWrapMode(E3D_EWrapMode eMode) {
    if (!bPowerOfTwo(m_uiWidth)) eMode = E3D_WM_CLAMP;
    if (eMode == m_eSWrapMode) return;
    m_eSWrapMode = eMode;
    m_eGXWrapS = eGXWrap(eMode, m_eGXWrapS);
    GXInitTexObjWrapMode(&m_oTexObj, m_eGXWrapS, m_eGXWrapT);
}

void NGCGX_TextureDesc::TWrapMode(E3D_EWrapMode eMode) {
    if (!bPowerOfTwo(m_uiHeight)) eMode = E3D_WM_CLAMP;
    if (eMode == m_eTWrapMode) return;
    m_eTWrapMode = eMode;
    m_eGXWrapT = eGXWrap(eMode, m_eGXWrapT);
    GXInitTexObjWrapMode(&m_oTexObj, m_eGXWrapS, m_eGXWrapT);
}

// The filters start as nearest in the record but linear on the hardware: a setter applies its
// value when either differs, so asking for nearest on a fresh descriptor takes effect.
void NGCGX_TextureDesc::MagFilter(E3D_EMagFilter eFilter) {
    const GXTexFilter eGX = eGXMag(eFilter, m_eGXMagFilter);
    if (eFilter == m_eMagFilter && eGX == m_eGXMagFilter) return;
    m_eMagFilter = eFilter;
    m_eGXMagFilter = eGX;
    GXInitTexObjFilter(&m_oTexObj, m_eGXMinFilter, m_eGXMagFilter);
}

void NGCGX_TextureDesc::MinFilter(E3D_EMinFilter eFilter) {
    const GXTexFilter eGX = eGXMin(eFilter, m_eGXMinFilter);
    if (eFilter == m_eMinFilter && eGX == m_eGXMinFilter) return;
    m_eMinFilter = eFilter;
    m_eGXMinFilter = eGX;
    GXInitTexObjFilter(&m_oTexObj, m_eGXMinFilter, m_eGXMagFilter);
}

// From here on the image is taken to hold linear pixels. For an image converted in place, calling
// this without writing such pixels first makes the next bind convert its tiles a second time.
void NGCGX_TextureDesc::Invalidate() {
    m_bSwizzlePending = 1;
    m_bValid = 0;
}

// Converts at once and never puts the work off, unlike a bind.
void NGCGX_TextureDesc::Validate() { ValidateTiles(false); }

// Makes the image ready for the hardware. With bMayWait the conversion is only listed, yet the
// descriptor already counts as valid; m_bConversionWaiting is then the one sign that the tiles are
// still to be made.
void NGCGX_TextureDesc::ValidateTiles(bool bMayWait) {
    u32 uiGXFormat = 0;
    bool bIndexed = false;
    if (m_bSwizzlePending && bGXFormat(m_ePixelFormat, uiGXFormat, bIndexed)) {
        // One still waiting comes first: the conversions follow each other as before.
        CompleteConversion();
        if (bMayWait && !m_poTPL) Wait();
        else Convert();
    }
    m_bSwizzlePending = 0;
    // Covers the padding as well as the pixels. For a conversion that was put off,
    // CompleteConversion flushes again once the tiles exist.
    if (unsigned char* pucData = pucImageAsIs())
        DCFlushRange(pucData, static_cast<u32>(m_poTPL ? lTexFormatBytes(m_ePixelFormat, m_uiWidth, m_uiHeight)
                                                       : static_cast<long>(m_ulImageBytes)));
    GXInvalidateTexAll();
    m_bValid = 1;
}

void NGCGX_TextureDesc::BindTextureTo(int iUnit) {
    u32 uiGXFormat = 0;
    bool bIndexed = false;
    // No texture object exists for the formats without a hardware format: nothing to bind.
    if (!m_poTPL && !bGXFormat(m_ePixelFormat, uiGXFormat, bIndexed)) return;
    // The conversion may be put off only when the GX host reports no pixel work.
    if (!bIsValid()) ValidateTiles(!GXHostGetPixelWork());

    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    if (m_ePixelFormat == E3D_PF_GRAY8 || m_ePixelFormat == E3D_PF_ALPHA) {
        // The intensity is the alpha; the colour is the rasterised one.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        // GX mixes its four inputs as d + (1 - c) * a + c * b. With a and d zero this leaves
        // texture alpha times rasterised alpha: 0.5 and 0.5 give 0.25. The colour inputs above are
        // zero but for d, which passes the rasterised colour through.
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    } else {
        // The same formula with the texture colour as b and the rasterised colour as c: the two
        // are multiplied.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    // A unit outside the hardware's range loads no texture, though the stage above has been set
    // up.
    if (iUnit >= 0 && iUnit < GX_MAX_TEXMAP) GXLoadTexObj(&m_oTexObj, static_cast<GXTexMapID>(iUnit));
}

// Whoever asks for the pixels may read or write them, so a waiting conversion is done first;
// otherwise it would run later over whatever the caller had written.
unsigned char* NGCGX_TextureDesc::pucImage() {
    CompleteConversion();
    return pucImageAsIs();
}

// For a caller that will overwrite the first ulBytes of the image. With an image of 96 bytes, 96
// or more drops the waiting conversion as wasted work, while 80 would leave old bytes at the end,
// so it is completed first. After writing linear pixels the caller must call Invalidate, since the
// descriptor may still count as valid.
unsigned char* NGCGX_TextureDesc::pucImageToReplace(unsigned long ulBytes) {
    // Every byte the conversion would write is written again.
    if (ulBytes >= m_ulImageBytes && !m_poTPL) StopWaiting();
    return pucImage();
}

// Asks only whether there is an image, so it does not force a waiting conversion.
bool NGCGX_TextureDesc::bHasImage() { return pucImageAsIs() != nullptr; }

void NGCGX_TextureDesc::DestroyTexture() {
    // The image's memory may live on after the descriptor lets go of it, so it is left in the tile
    // layout that m_bValid already stands for. The destructor cannot do this and drops the
    // conversion instead.
    CompleteConversion();
    E3D_TextureDesc::DestroyTexture();
    m_poTPL = nullptr;
    m_pucSource = nullptr;
    m_ulSourceBytes = m_ulImageBytes = 0;
}

// The old image gets its tiles before it is let go. The source is forgotten, or the next
// conversion would copy the former pixels over the new image. Image and source sizes from the last
// Upload are not worked out again: m_ulImageBytes stays.
void NGCGX_TextureDesc::Image(unsigned char* pucImage) {
    CompleteConversion();
    m_pucSource = nullptr;
    m_ulSourceBytes = 0;
    E3D_TextureDesc::Image(pucImage);
}

// ---- Palettes ------------------------------------------------------------------------------------------

NGCGX_ClutDesc::NGCGX_ClutDesc() {
    // Two bytes for each packed entry, on the 32-byte boundary GX requires of palettes.
    m_pucBuffer = static_cast<unsigned char*>(pAlignAlloc(32, kMaxEntries * 2));
    if (m_pucBuffer) std::memset(m_pucBuffer, 0, kMaxEntries * 2);
}

NGCGX_ClutDesc::~NGCGX_ClutDesc() {
    // The buffer may have gone with its memory block already; it is freed only while the memory
    // manager still places it in one.
    if (m_pucBuffer && MemGetPointerBlock(m_pucBuffer) >= 0) vFreeing(m_pucBuffer);
}

// Records a palette as an image one entry high and prepares the GX palette object over
// m_pucBuffer. The entries themselves are packed at the next bind.
void NGCGX_ClutDesc::Upload(E3D_EPixelFormat eFormat, unsigned int uiCount, unsigned int, unsigned char* pucData,
                            unsigned int uiLevels) {
    if (uiCount > kMaxEntries) {
        warning_expanded(ERR_FILE, __LINE__, "Palette of %u entries: only the first %u are used", uiCount, kMaxEntries);
        uiCount = kMaxEntries;
    }
    E3D_TextureDesc::Upload(eFormat, uiCount, 1, pucData, uiLevels);
    m_poTPL = nullptr;
    // Slot 0 matches the GX_TLUT0 that indexed textures name in their texture objects.
    m_uiSlot = 0;
    DCStoreRange(m_pucBuffer, kMaxEntries * 2);
    GXInitTlutObj(&m_oTlut, m_pucBuffer, eFormat == E3D_PF_RGB24 ? GX_TL_RGB565 : GX_TL_RGB5A3,
                  static_cast<u16>(uiCount));
    Invalidate();
}

// The unit plays no part: a palette goes to its slot. Source formats other than RGB24 and RGBA32
// leave the buffer unchanged.
void NGCGX_ClutDesc::BindTextureTo(int) {
    if (!bIsValid()) {
        const unsigned char* pucSource = pucImage();
        const unsigned int uiCount = std::min(m_uiWidth, kMaxEntries);
        if (pucSource && m_pucBuffer && (m_ePixelFormat == E3D_PF_RGB24 || m_ePixelFormat == E3D_PF_RGBA32)) {
            const unsigned int uiStride = m_ePixelFormat == E3D_PF_RGB24 ? 3 : 4;
            for (unsigned int i = 0; i < uiCount; ++i) {
                const unsigned char* p = pucSource + i * uiStride;
                // RGB24 becomes 5, 6 and 5 bits: 255, 128, 0 gives 31 << 11 | 32 << 5 | 0 =
                // 0xFC00. RGBA32 becomes 3 bits of alpha and 4 of each colour, the top bit left
                // clear to mark that form: the same colour with alpha 255 gives 0x7F80.
                unsigned int w;
                if (uiStride == 3)
                    w = ((p[0] >> 3u) << 11) | ((p[1] >> 2u) << 5) | (p[2] >> 3u);
                else
                    w = ((p[3] >> 5u) << 12) | ((p[0] >> 4u) << 8) | ((p[1] >> 4u) << 4) | (p[2] >> 4u);
                // The high byte goes first, as GX reads palette entries big-endian, whatever the
                // byte order of the machine.
                m_pucBuffer[2 * i] = static_cast<unsigned char>(w >> 8);
                m_pucBuffer[2 * i + 1] = static_cast<unsigned char>(w);
            }
            // The packed entries must reach memory before GXLoadTlut has the hardware read them.
            DCStoreRange(m_pucBuffer, uiCount * 2);
        }
        m_bValid = 1;
    }
    // Loaded at each bind, even when nothing was repacked, because another palette may have used
    // the slot since.
    GXLoadTlut(&m_oTlut, m_uiSlot);
}

// Gives the TPL's palette data, where the texture version would give its texels. No conversion
// ever has to be settled here, as palettes are packed into a separate buffer.
unsigned char* NGCGX_ClutDesc::pucImage() {
    if (m_poTPL && m_poTPL->CLUTHeader) return m_poTPL->CLUTHeader->data;
    return m_pucImage;
}

void NGCGX_ClutDesc::DestroyTexture() {
    NGCGX_TextureDesc::DestroyTexture();
    // The packed entries no longer stand for a palette, so a later bind must not take them as
    // valid.
    Invalidate();
}
