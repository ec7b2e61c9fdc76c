#include "platform/rvl_nandbanner.h"

#include "foundation/error.h"

TPLPalette* LoadBannerTextures() { return nullptr; }

int FillBannerTextures(NANDBanner*, TPLPalette* poTextures) {
    if (!poTextures) scr_printf("NAND: no banner textures; the banner is written without pictures\n");
    return 0;
}
