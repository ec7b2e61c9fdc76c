// Texture-palette (TPL) files of the console's texture library. A TPL file is big-endian:
//   0  u32 version (TPL_VERSION), 4 u32 descriptor count, 8 u32 offset of the descriptors;
//   descriptor: u32 texture header offset, u32 palette header offset (0: none);
//   texture header (36 bytes): u16 height, u16 width, u32 format, u32 texel offset, u32 wrapS,
//     u32 wrapT, u32 minFilter, u32 magFilter, f32 LOD bias, u8 edge LOD, u8 min LOD,
//     u8 max LOD, u8 prepared;
//   palette header (12 bytes): u16 entries, u8 prepared, u8 pad, u32 format, u32 data offset.
// Offsets count from the start of the file. On the host the file image is never rewritten: a
// bound palette is a set of records that point into it.
#pragma once
#include "sdk/gx/gx.h"

constexpr u32 TPL_VERSION = 0x0020AF30;
constexpr u32 TPL_TEXTURE_HEADER_SIZE = 36;
constexpr u32 TPL_PALETTE_HEADER_SIZE = 12;

struct TPLHeader {
    u16 height;
    u16 width;
    u32 format;  // GXTexFmt or GXCITexFmt
    u8* data;    // texels in the format's tile layout
    u32 wrapS;   // GXTexWrapMode
    u32 wrapT;
    u32 minFilter;  // GXTexFilter
    u32 magFilter;
    f32 LODBias;
    u8 edgeLODEnable;
    u8 minLOD;
    u8 maxLOD;
    u8 unpacked;
};

struct TPLClutHeader {
    u16 numEntries;
    u8 unpacked;
    u8 pad8;
    u32 format;  // GXTlutFmt
    u8* data;    // big-endian 16-bit entries
};

struct TPLDescriptor {
    TPLHeader* textureHeader;
    TPLClutHeader* CLUTHeader;  // null unless the format is colour-indexed
};

// A TPL file in memory: its version and descriptor count as the file gives them, and, once
// bound, its descriptors (null before).
struct TPLPalette {
    u32 versionNumber;
    u32 numDescriptors;
    TPLDescriptor* descriptorArray;
    u8* image;  // the file image (host)
    u32 imageSize;
};

// Binds a palette whose image is set: builds the descriptor and header records (one
// allocation from the current operating-system heap), each header once however many
// descriptors share it. A file of another version, or whose counts, offsets, formats or texel
// and palette data do not lie inside the image, is left unbound (descriptorArray null).
void TPLBind(TPLPalette* pal);
// The descriptor of texture id, or null when the palette is unbound or has no such texture.
TPLDescriptor* TPLGet(TPLPalette* pal, u32 id);
// A texture object for texture id, with the header's wraps, filters and levels; a
// colour-indexed texture uses palette GX_TLUT0, which the caller loads. Leaves obj untouched
// when there is no such texture.
void TPLGetGXTexObjFromPalette(TPLPalette* pal, GXTexObj* obj, u32 id);

// ---- Host side -------------------------------------------------------------------------------
// A palette record over a file image: version and count read from its first bytes (0 when the
// image is shorter), not bound.
void TPLHostInitPalette(TPLPalette* pal, u8* image, u32 size);
// The bytes of a texture's texel data (all its levels), 0 for an unknown format.
u32 TPLHostTextureBytes(const TPLHeader* header);
// A short name of a texture format ("rgba8", "c8", ...), "?" for an unknown one.
const char* TPLHostFormatName(u32 format);
