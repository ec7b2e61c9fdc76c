/*
 * Works out how many bytes a texture image takes and keeps the base descriptor's record of one.
 * Upload stores format, size, level count and a pointer to the caller's pixels; Download later
 * copies the top level out through the virtual pucImage, so a back end can prepare the image
 * first. The descriptor neither allocates nor frees pixels.
 */
#include "render/texture/texturedesc.h"

#include <algorithm>
#include <cstring>

const char* szGetTexFormat(E3D_EPixelFormat eFormat) {
    static const char* const s_aszNames[] = {
        "E3D_PF_RGBA32", "E3D_PF_RGB24", "E3D_PF_RGB16", "E3D_PF_RGBA16", "E3D_PF_RGB1A16", "E3D_PF_PAL8",
        "E3D_PF_PAL4",   "E3D_PF_S3TC",  "E3D_PF_DXT1",  "E3D_PF_DXT2",   "E3D_PF_DXT3",    "E3D_PF_DXT4",
        "E3D_PF_DXT5",   "E3D_PF_GRAYf", "E3D_PF_GRAY8", "E3D_PF_ALPHA",
    };
    if (eFormat < E3D_PF_RGBA32 || eFormat > E3D_PF_ALPHA) return nullptr;
    // Formats start at 1, so the table must keep the enum's order: E3D_PF_PAL8, 6, reads entry 5.
    return s_aszNames[eFormat - 1];
}

long lTexFormatSize(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight) {
    const long w = uiWidth, h = uiHeight;
    switch (eFormat) {
        case E3D_PF_RGBA32:
        case E3D_PF_GRAYf: return w * h * 4;
        case E3D_PF_RGB24: return w * h * 3;
        case E3D_PF_RGB16:
        case E3D_PF_RGBA16:
        case E3D_PF_RGB1A16: return w * h * 2;
        case E3D_PF_PAL4: return (w / 2) * h;
        case E3D_PF_DXT1: return (w * h) / 2;
        case E3D_PF_PAL8:
        case E3D_PF_S3TC:
        case E3D_PF_DXT2:
        case E3D_PF_DXT3:
        case E3D_PF_DXT4:
        case E3D_PF_DXT5:
        case E3D_PF_GRAY8:
        case E3D_PF_ALPHA: return w * h;
        default: return 0;
    }
}

long lTexFormatBytes(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight) {
    // A 64 x 64 S3TC image counts as 4096 bytes in lTexFormatSize but holds 2048.
    if (eFormat == E3D_PF_S3TC) return (static_cast<long>(uiWidth) * uiHeight) / 2;
    return lTexFormatSize(eFormat, uiWidth, uiHeight);
}

void E3D_TextureDesc::Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight,
                             unsigned char* pucData, unsigned int uiLevels) {
    m_ePixelFormat = eFormat;
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    m_uiNumLODs = uiLevels;
    m_pucImage = pucData;
}

void E3D_TextureDesc::Download(unsigned char* pucDestination, unsigned long ulMaximum) {
    unsigned char* pucSource = pucImage();
    if (!pucSource || !pucDestination) return;
    // The smaller size wins, so an S3TC copy stops at the bytes really held.
    const long lBytes = std::min(lGetSize(), lTexFormatBytes(m_ePixelFormat, m_uiWidth, m_uiHeight));
    if (lBytes <= 0) return;
    std::memcpy(pucDestination, pucSource, std::min(static_cast<unsigned long>(lBytes), ulMaximum));
}

void E3D_TextureDesc::DestroyTexture() {
    // With no format lGetSize gives 0; wrap and filter modes survive.
    m_ePixelFormat = E3D_PF_NONE;
    m_pucImage = nullptr;
    m_uiWidth = 0;
    m_uiHeight = 0;
    m_uiNumLODs = 0;
}

void E3D_TextureDesc::Image(unsigned char* pucImage) {
    m_pucImage = pucImage;
    // Format and size stay, so the new image must match them; the virtual call reaches a back
    // end's own Invalidate.
    Invalidate();
}
