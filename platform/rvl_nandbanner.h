// The pictures of the save banner, from a texture palette.
#pragma once
#include "sdk/nand/nand.h"

struct TPLPalette;

// The banner textures of the message language, "data/system/nanddata/nand_%d.tpl", or null.
TPLPalette* LoadBannerTextures();

// Copies texture 0 of the palette into the banner picture and textures 1 to 8 into the icons,
// and gives each icon present the animation speed 2. A texture that is not of its picture's size
// in RGB5A3 leaves the picture blank; a null palette leaves them all blank. Returns the number
// of icons.
int FillBannerTextures(NANDBanner* poBanner, TPLPalette* poTextures);
