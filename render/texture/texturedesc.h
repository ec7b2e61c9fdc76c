// A texture or palette as the graphics hardware sees it: pixel format, size, image memory, wrap
// and filter modes and whether the hardware copy is up to date. The display context hands
// descriptors out of its pools; the image memory belongs to whoever uploaded it.
#pragma once

enum E3D_EPixelFormat {
    E3D_PF_NONE = 0,
    E3D_PF_RGBA32 = 1,
    E3D_PF_RGB24 = 2,
    E3D_PF_RGB16 = 3,
    E3D_PF_RGBA16 = 4,
    E3D_PF_RGB1A16 = 5,
    E3D_PF_PAL8 = 6,
    E3D_PF_PAL4 = 7,
    E3D_PF_S3TC = 8,
    E3D_PF_DXT1 = 9,
    E3D_PF_DXT2 = 10,
    E3D_PF_DXT3 = 11,
    E3D_PF_DXT4 = 12,
    E3D_PF_DXT5 = 13,
    E3D_PF_GRAYf = 14,
    E3D_PF_GRAY8 = 15,
    E3D_PF_ALPHA = 16,
};

enum E3D_EWrapMode {
    E3D_WM_CLAMP = 0,
    E3D_WM_CLAMP_TO_EDGE = 1,
    E3D_WM_REPEAT = 2,
    E3D_WM_MIRROR = 3,
};

enum E3D_EMagFilter {
    E3D_MAGF_NEAREST = 0,
    E3D_MAGF_LINEAR = 1,
};

enum E3D_EMinFilter {
    E3D_MINF_NEAREST = 0,
    E3D_MINF_LINEAR = 1,
    E3D_MINF_NEAREST_MIPMAP_NEAREST = 2,
    E3D_MINF_NEAREST_MIPMAP_LINEAR = 3,
    E3D_MINF_LINEAR_MIPMAP_NEAREST = 4,
    E3D_MINF_LINEAR_MIPMAP_LINEAR = 5,
};

// "E3D_PF_RGBA32" ... "E3D_PF_ALPHA" for formats 1-16, null for anything else.
const char* szGetTexFormat(E3D_EPixelFormat eFormat);

// Bytes of the top level as the format counts them (E3D_TextureDesc::lGetSize).
long lTexFormatSize(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight);
// Bytes an image of the format really holds: as lTexFormatSize, except compressed S3TC images,
// which hold 4 bits a texel. Every copy or flush of image memory is bounded by this.
long lTexFormatBytes(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight);

class E3D_TextureDesc {
public:
    E3D_TextureDesc() = default;
    virtual ~E3D_TextureDesc() = default;

    virtual void Invalidate() { m_bValid = 0; }
    virtual void Validate() { m_bValid = 1; }
    virtual bool bIsValid() { return m_bValid != 0; }
    virtual unsigned int uiWidth() { return m_uiWidth; }
    virtual unsigned int uiHeight() { return m_uiHeight; }
    virtual E3D_EPixelFormat ePixelFormat() { return m_ePixelFormat; }
    virtual void PixelFormat(E3D_EPixelFormat eFormat) { m_ePixelFormat = eFormat; }
    virtual long lGetSize() { return lTexFormatSize(m_ePixelFormat, m_uiWidth, m_uiHeight); }
    virtual unsigned int uiNumLODs() { return m_uiNumLODs; }
    virtual void TWrapMode(E3D_EWrapMode eMode) { m_eTWrapMode = eMode; }
    virtual E3D_EWrapMode eTWrapMode() { return m_eTWrapMode; }
    virtual void SWrapMode(E3D_EWrapMode eMode) { m_eSWrapMode = eMode; }
    virtual E3D_EWrapMode eSWrapMode() { return m_eSWrapMode; }
    virtual void MagFilter(E3D_EMagFilter eFilter) { m_eMagFilter = eFilter; }
    virtual E3D_EMagFilter eMagFilter() { return m_eMagFilter; }
    virtual void MinFilter(E3D_EMinFilter eFilter) { m_eMinFilter = eFilter; }
    virtual E3D_EMinFilter eMinFilter() { return m_eMinFilter; }
    virtual void Upload(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight, unsigned char* pucData,
                        unsigned int uiLevels);
    // Copies the image, at most ulMaximum bytes, into pucDestination.
    virtual void Download(unsigned char* pucDestination, unsigned long ulMaximum);
    virtual void DestroyTexture();
    virtual unsigned char* pucImage() { return m_pucImage; }
    // The image for a caller that writes its first ulBytes bytes whole before anything reads them:
    // a back end may leave undone what it would have written there.
    virtual unsigned char* pucImageToReplace(unsigned long) { return pucImage(); }
    // Whether there is an image, without touching it.
    virtual bool bHasImage() { return pucImage() != nullptr; }
    virtual void Image(unsigned char* pucImage);
    virtual void BindTexture() { BindTextureTo(0); }
    // Makes the texture (or palette) current on a texture unit; every back end provides it.
    virtual void BindTextureTo(int iUnit) = 0;

protected:
    E3D_EPixelFormat m_ePixelFormat = E3D_PF_NONE;
    unsigned char* m_pucImage = nullptr;
    unsigned int m_uiWidth = 0;
    unsigned int m_uiHeight = 0;
    unsigned int m_uiNumLODs = 0;
    E3D_EWrapMode m_eSWrapMode = E3D_WM_CLAMP;
    E3D_EWrapMode m_eTWrapMode = E3D_WM_CLAMP;
    E3D_EMagFilter m_eMagFilter = E3D_MAGF_NEAREST;
    E3D_EMinFilter m_eMinFilter = E3D_MINF_NEAREST;
    unsigned char m_bValid = 0;
};
