// Conversion of texture images between the linear layout (rows top to bottom; 32-bit pixels as
// R, G, B, A bytes, 16-bit pixels as big-endian words, 8-bit pixels as bytes) and the graphics
// hardware's tile layouts, in place; and the flips and channel swap of the image readers.
//
// Tiles follow each other row by row across a level; a tile the level does not fill is padded
// with zero texels:
//   8-bit (PAL8, GRAY8, ALPHA): 8 x 4 pixels, 32 bytes, byte (y % 4) * 8 + x % 8;
//   16-bit (RGB1A16): 4 x 4 pixels, 32 bytes of big-endian RGB5A3 words;
//   32-bit (RGBA32): 4 x 4 pixels, 64 bytes: pixel i = (y % 4) * 4 + x % 4 has A, R at bytes
//   2i, 2i + 1 and G, B at bytes 32 + 2i, 33 + 2i.
// A texture's levels (level 0 first, each half the one before, rounded down) lie one after the
// other: linear, each padded to 32 bytes, as texture files and run-time textures store them;
// tiled, each in whole tiles, as the hardware reads them. A level with no pixel ends the chain.
// S3TC and PAL4 images are tiled already: their levels only move to their tiled places. The
// conversions work a band of four rows at a time, so that no band is written over before it is
// read: the image must hold the tiled chain (TexChainBytes).
#pragma once

#include "render/texture/texturedesc.h"

// The levels of a chain that hold pixels (at most uiLevels), and the bytes of the chain in each
// layout. False for a format without a tile layout.
bool bTexChainBytes(E3D_EPixelFormat eFormat, unsigned int uiWidth, unsigned int uiHeight, unsigned int uiLevels,
                    unsigned int& ruiUsedLevels, unsigned long& rulLinear, unsigned long& rulTiled);

class CTexUtils {
public:
    // Linear to tiled, in place, every level of the descriptor.
    static void SwizzleTexture(E3D_TextureDesc* poDesc);
    // Tiled to linear, in place (16-bit images cannot be converted back).
    static void UnSwizzleTexture(E3D_TextureDesc* poDesc);
    static void FlipVertical(unsigned char* pucData, unsigned int uiWidth, unsigned int uiHeight,
                             unsigned int uiBytesPerPixel);
    static void FlipHorizontal(unsigned char* pucData, unsigned int uiWidth, unsigned int uiHeight,
                               unsigned int uiBytesPerPixel);
    static void SwapRBChannels(unsigned char* pucData, unsigned int uiCount, unsigned int uiBytesPerPixel);
};

// A linear 32-bit image into the 32-bit tile layout at pucDestination (the camera picture's
// path into its texture). Returns pucDestination, or null when the size is not a whole number of
// tiles.
unsigned char* pucReorderTexture32b_Int320_DCache(int iWidth, int iHeight, unsigned char* pucSource,
                                                  unsigned char* pucDestination);
