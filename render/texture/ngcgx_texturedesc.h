// The graphics library's texture and palette descriptors. A texture's image, every level of it,
// is converted in place into the tile layout the first time it is bound (and again after
// Invalidate); a palette's entries are converted into the 16-bit form the hardware reads.
#pragma once
#include "render/texture/texturedesc.h"
#include "sdk/gx/gx.h"
#include "sdk/tpl/tpl.h"

class NGCGX_TextureDesc : public E3D_TextureDesc {
public:
    NGCGX_TextureDesc() = default;
    ~NGCGX_TextureDesc() override;
    NGCGX_TextureDesc(const NGCGX_TextureDesc&) = delete;
    NGCGX_TextureDesc& operator=(const NGCGX_TextureDesc&) = delete;

    void Invalidate() override;
    void Validate() override;
    void TWrapMode(E3D_EWrapMode eMode) override;
    void SWrapMode(E3D_EWrapMode eMode) override;
    void MagFilter(E3D_EMagFilter eFilter) override;
    void MinFilter(E3D_EMinFilter eFilter) override;
    // Records the image and builds the texture object of its levels (a chain of more than one
    // is sampled as the minification filter asks). An image that does not lie on a 128-byte
    // boundary, or whose levels would not fit in whole tiles in its own bytes, is copied into an
    // aligned buffer of the descriptor's own; the caller's pixels stay the source that each
    // conversion after Invalidate reads.
    void Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight, unsigned char* pucData,
                unsigned int uiLevels) override;
    void DestroyTexture() override;
    // Another image, used in place.
    void Image(unsigned char* pucImage) override;
    // The image, converted if its conversion was waiting.
    unsigned char* pucImage() override;
    unsigned char* pucImageToReplace(unsigned long ulBytes) override;
    bool bHasImage() override;
    // Bound while pixel work is off, the image waits for its conversion until the graphics
    // library reads or writes texture memory, or someone asks for the image: a frame that draws
    // nothing seldom samples it. Validate converts at once.
    void BindTextureTo(int iUnit) override;
    // A texture already in the tile layout, described by a TPL file: valid at once.
    virtual void Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight,
                        TPLDescriptor* poTPL);

    // A frame-buffer copy has just written the tile layout into the image: valid as it is. The
    // copy tells the graphics library's texture cache what it wrote; the other textures stay as
    // they were checked.
    void CopiedInto() {
        m_bSwizzlePending = 0;
        m_bValid = 1;
    }
    bool bSwizzlePending() const { return m_bSwizzlePending != 0; }
    const GXTexObj& roTexObj() const { return m_oTexObj; }
    // False for the formats this back end has no texture format for.
    static bool bGXFormat(E3D_EPixelFormat eFormat, u32& uiFormat, bool& bIndexed);
    // Every waiting conversion, done now in the order of the binds (the graphics library's
    // texture hook).
    static void CompleteWaitingConversions();

protected:
    // Into the tile layout: a copy takes the source's pixels again first.
    void Convert();
    // bMayWait: the conversion may wait (see BindTextureTo).
    void ValidateTiles(bool bMayWait);
    void Wait();
    void StopWaiting();
    void CompleteConversion();
    unsigned char* pucImageAsIs();

    GXTexObj m_oTexObj{};
    TPLDescriptor* m_poTPL = nullptr;
    GXTexWrapMode m_eGXWrapS = GX_CLAMP;
    GXTexWrapMode m_eGXWrapT = GX_CLAMP;
    GXTexFilter m_eGXMagFilter = GX_LINEAR;
    GXTexFilter m_eGXMinFilter = GX_LINEAR;
    unsigned char m_bSwizzlePending = 1;
    unsigned char m_bConversionWaiting = 0;
    // A display context holds some 1,500 descriptors in its block: sizes in 32 bits.
    unsigned char* m_pucSource = nullptr;  // the caller's pixels when the image is a copy of them
    unsigned int m_ulSourceBytes = 0;
    unsigned int m_ulImageBytes = 0;       // bytes of the image in the tile layout
};

class NGCGX_ClutDesc : public NGCGX_TextureDesc {
public:
    static constexpr unsigned int kMaxEntries = 256;

    NGCGX_ClutDesc();
    ~NGCGX_ClutDesc() override;
    NGCGX_ClutDesc(const NGCGX_ClutDesc&) = delete;
    NGCGX_ClutDesc& operator=(const NGCGX_ClutDesc&) = delete;

    using NGCGX_TextureDesc::Upload;

    // A palette of uiCount entries (at most 256) in E3D_PF_RGB24 or E3D_PF_RGBA32.
    void Upload(E3D_EPixelFormat eFormat, unsigned int uiCount, unsigned int uiHeight, unsigned char* pucData,
                unsigned int uiLevels) override;
    void DestroyTexture() override;
    unsigned char* pucImage() override;
    // Converts the entries when they changed and loads the palette into palette slot 0.
    void BindTextureTo(int iUnit) override;

    // The converted entries (big-endian 16-bit words).
    const unsigned char* pucBuffer() const { return m_pucBuffer; }

protected:
    GXTlutObj m_oTlut{};
    u32 m_uiSlot = 0;
    unsigned char* m_pucBuffer = nullptr;  // 512 bytes, 32-byte aligned
};
