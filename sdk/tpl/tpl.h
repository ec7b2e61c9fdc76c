// Texture-palette (TPL) descriptors of the console's texture library: what a bound TPL file
// gives for one texture (its header, and its palette header for colour-indexed formats).
#pragma once
#include "sdk/gx/gx_types.h"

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
