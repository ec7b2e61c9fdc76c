// Textures as the game uses them: the pixels of a ".dmct" texture file, of a decoded TGA picture
// or of a texture made at run time, with the display context's descriptors and the sampling
// settings applied when it is bound.
//
// ".dmct" file (multi-byte fields little-endian, converted in place at the first read):
//   0 u16 width, 2 u16 height of the top level; 4 u32 format code; 8 unused; 12 u32 origin flag
//   (0 read from a file, 1 made at run time); 16 u32 palette entry format; 20 u32 palette
//   address; 24 u16 palette entry count; 26 unused; 28 u16 level count; 30 unused; 32 level
//   addresses (4 x levels); the header ends at 4096. The levels follow, largest first, each
//   padded to a multiple of 32 bytes, each halving the previous width and height; code 3 has a
//   1024-byte palette (256 entries R, G, B, A) after them. Pixels are in the linear layout
//   (render/texture/texutils.h) except code 16, which is stored in the tile layout.
// Addresses are not stored in the file's 32-bit slots: the texture keeps them itself.
#pragma once
#include "render/texture/texturedesc.h"

class CMFile;

enum TEX_PixelFormat {
    TEX_PF_GRAY8 = 1,
    TEX_PF_PAL8 = 3,
    TEX_PF_PAL8_EMPTY = 4,  // no level data
    TEX_PF_RGB16 = 5,
    TEX_PF_RGB1A16 = 6,
    TEX_PF_RGB24 = 8,
    TEX_PF_RGBA32 = 9,
    TEX_PF_DXT1 = 11,
    TEX_PF_DXT2 = 12,
    TEX_PF_DXT3 = 13,
    TEX_PF_DXT4 = 14,
    TEX_PF_DXT5 = 15,
    TEX_PF_S3TC = 16,
    TEX_PF_GRAYF = 17,
    TEX_PF_ALPHA = 18,
};

constexpr int TEX_HEADER_SIZE = 4096;
constexpr int TEX_PALETTE_SIZE = 1024;
constexpr int TEX_PALETTE_ENTRIES = 256;

// The image descriptor's format of a format code (RGBA32 for unknown codes).
E3D_EPixelFormat eGetPixelFormat(unsigned int uiFormat);
// Bytes of one level of the code at that size, rounded up to 32 (0 for codes without level data).
unsigned long ulTexLevelSize(unsigned int uiFormat, unsigned int uiWidth, unsigned int uiHeight);
// Why textures of the code cannot be drawn here, or null when they can (1, 3, 6, 9, 16, 18).
const char* szTexFormatRefusal(unsigned int uiFormat);

// The header fields of a ".dmct" file that the reader uses, and where its parts lie.
struct TEX_DmctLayout {
    unsigned short usWidth;
    unsigned short usHeight;
    unsigned int uiFormat;
    unsigned int uiOrigin;
    unsigned short usLevels;
    unsigned long ulEnd;            // offset just past the levels (and palette)
    unsigned long ulPaletteOffset;  // 0 unless code 3
};
// Checks the fields against a file of ulSize bytes and fills in the offsets. False with the
// reason when the file is refused: shorter than its header, levels not fitting the header, an
// empty size, no levels, an unusable code, or a level or the palette past the end.
bool bCheckDmctLayout(TEX_DmctLayout& roLayout, unsigned long ulSize, const char*& rszReason);
// The same from the file's bytes as stored (little-endian).
bool bReadDmctLayout(const unsigned char* pucFile, unsigned long ulSize, TEX_DmctLayout& roLayout,
                     const char*& rszReason);
// Offset of level i (i below the level count) of a checked layout.
unsigned long ulDmctLevelOffset(const TEX_DmctLayout& roLayout, unsigned int i);

class CTex {
public:
    CTex() = default;

    // Sets the texture up from a ".dmct" file at its read position (pixels stay in the file).
    // False for a refused file (szError() says why); the texture then stays empty.
    bool Load(CMFile* poFile);
    // An empty texture in memory of the current block, cleared to zero.
    void Init(unsigned short usWidth, unsigned short usHeight, unsigned int uiFormat, unsigned int uiLevels);
    // Creates the descriptors in the display context (nothing for a texture without header).
    void Upload();
    void MakeCurrent() { MakeCurrentTo(0); }
    void MakeCurrentTo(int iUnit);
    // A texture from descriptors made elsewhere (no header).
    void LoadFromDesc(E3D_TextureDesc* poImage, E3D_TextureDesc* poPalette);
    // The pixels changed.
    void Invalidate();
    // The image back into the linear layout (16-bit images cannot be converted back and stay).
    void UnSwizzle();
    void Compile() {}

    const char* szError() const { return m_szError; }
    unsigned short usWidth() const { return m_usWidth; }
    unsigned short usHeight() const { return m_usHeight; }
    unsigned int uiFormat() const { return m_uiFormat; }
    unsigned int uiLevels() const { return m_usLevels; }
    // Level i's pixels (null beyond the levels or without header) and the code-3 palette.
    unsigned char* pucLevel(unsigned int i) const;
    unsigned char* pucPalette() const { return m_pucPalette; }

    unsigned char* m_pucHeader = nullptr;
    E3D_EWrapMode m_eSWrapMode = E3D_WM_CLAMP;
    E3D_EWrapMode m_eTWrapMode = E3D_WM_CLAMP;
    E3D_EMinFilter m_eMinFilter = E3D_MINF_LINEAR;
    E3D_EMagFilter m_eMagFilter = E3D_MAGF_LINEAR;
    E3D_TextureDesc* m_poImage = nullptr;
    E3D_TextureDesc* m_poPalette = nullptr;

private:
    // The header's fields and the addresses the console kept in its 32-bit slots.
    unsigned short m_usWidth = 0;
    unsigned short m_usHeight = 0;
    unsigned int m_uiFormat = 0;
    unsigned short m_usLevels = 0;
    unsigned char* m_pucPixels = nullptr;  // level 0; the others follow, each padded to 32 bytes
    unsigned char* m_pucPalette = nullptr;
    const char* m_szError = nullptr;
};
