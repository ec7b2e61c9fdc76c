// Decoded pictures in the form the display context's poCreateTexture and poCreateCLUT take, and
// the TGA reader.
//
// TGA file (multi-byte fields little-endian): an 18-byte header (0 identification length, 1
// colour-map type, 2 image type, 3 first map index, 5 map length, 7 map entry bits, 8/10
// origin, 12 width, 14 height, 16 pixel depth, 17 descriptor: bits 4-5 the origin corner), the
// identification field, the colour map (type 1) and the pixels, uncompressed. Supported:
//   type 1, 8-bit indices, 24- or 32-bit map of at most 256 entries -> PAL8 (RGB24/RGBA32 map)
//   type 2, 16 bits -> RGB1A16; 24 bits -> RGB24; 32 bits -> RGBA32
//   type 3, 8 bits -> ALPHA
// IMG_Targa decodes in place: pixels and palette point into the file, whose bytes are put into
// the linear layout once (channel order, 16-bit words, rows top to bottom); the file is then
// marked modified, so a later decoding of the same bytes only takes the pointers.
#pragma once
#include "render/texture/texturedesc.h"

class CMFile;

// The TGA header as the reader took it; its 16-bit fields in host order.
struct TGA_Header {
    unsigned char ucIdLength;
    unsigned char ucMapType;
    unsigned char ucImageType;
    unsigned short usMapFirst;
    unsigned short usMapLength;
    unsigned char ucMapBits;
    unsigned short usXOrigin;
    unsigned short usYOrigin;
    unsigned short usWidth;
    unsigned short usHeight;
    unsigned char ucDepth;
    unsigned char ucDescriptor;
};

class IMG_Clut {
public:
    IMG_Clut() = default;
    // Frees only entries that Init allocated.
    virtual ~IMG_Clut();
    IMG_Clut(const IMG_Clut&) = delete;
    IMG_Clut& operator=(const IMG_Clut&) = delete;

    // A cleared palette of its own: iCount entries of the format's size (2 for the 16-bit
    // formats, 3 for RGB24, 4 for RGBA32; other formats keep the previous size).
    void Init(int iCount, E3D_EPixelFormat eFormat);

    unsigned char* m_pucData = nullptr;
    int m_iCount = 0;
    E3D_EPixelFormat m_eFormat = E3D_PF_RGBA32;
    int m_iEntrySize = 0;

private:
    bool m_bOwned = false;
};

class IMG_Image {
public:
    IMG_Image() = default;
    // Frees the pixel data when there is any.
    virtual ~IMG_Image();
    IMG_Image(const IMG_Image&) = delete;
    IMG_Image& operator=(const IMG_Image&) = delete;

    IMG_Clut* poGetClut() { return &m_oClut; }

    unsigned char* m_pucData = nullptr;
    int m_iHeight = 0;
    int m_iWidth = 0;
    E3D_EPixelFormat m_ePixelFormat = E3D_PF_NONE;
    IMG_Clut m_oClut;
};

class IMG_FileImage : public IMG_Image {};

class IMG_Targa : public IMG_FileImage {
public:
    // The pixels and palette point into the file: nothing is freed.
    ~IMG_Targa() override;
    // Decodes the file from its read position. False (the file's bytes untouched, szError()
    // saying why) for an unsupported or damaged file.
    virtual bool bLoad(CMFile* poFile);
    const char* szError() const { return m_szError; }
    // The header of the last bLoad (zeros before any).
    const TGA_Header& roHeader() const { return m_stHeader; }

private:
    bool Refuse(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    void Convert();
    TGA_Header m_stHeader{};
    const char* m_szError = nullptr;
    char m_szErrorText[96] = "";
};
