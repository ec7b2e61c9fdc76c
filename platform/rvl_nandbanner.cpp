/*
 * Finds the banner textures for the current message language and fills a banner record's pictures
 * from them. LoadBannerTextures keeps one palette for each language in a static array, and
 * FillBannerTextures takes the palette it returns, copying texture by texture through a check of
 * size and format. Missing or unfit textures cost pictures only: both functions carry on, so a
 * save can still get its banner.
 */
#include "platform/rvl_nandbanner.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "platform/console.h"
#include "platform/rvl_tpl.h"

namespace {

constexpr int kLanguages = 9;

// Loaded once a language and kept, as every palette is.
RVL_Tpl s_aoTextures[kLanguages];

void BannerPath(char (&szPath)[64], int iLanguage) {
    std::snprintf(szPath, sizeof szPath, "data/system/nanddata/nand_%d.tpl", iLanguage);
}

// The file a palette was read from, for messages.
void PaletteName(char (&szName)[64], const TPLPalette* poTextures) {
    // This general name stays when the palette is not one of the cached ones.
    std::snprintf(szName, sizeof szName, "The banner textures");
    for (int i = 0; i < kLanguages; ++i)
        if (s_aoTextures[i].m_poPalette == poTextures) BannerPath(szName, i);
}

// Copies a texture into a picture of the banner when it has the picture's size and the banner's
// texel format.
bool bCopyTexture(TPLPalette* poTextures, u32 uiId, u8* pucDest, u16 usWidth, u16 usHeight, u32 uiSize) {
    const TPLDescriptor* poDesc = TPLGet(poTextures, uiId);
    if (!poDesc || !poDesc->textureHeader) return false;
    const TPLHeader& oHeader = *poDesc->textureHeader;
    // The byte count is tested as well as the header, because the copy below reads uiSize bytes
    // whatever the texture holds.
    if (oHeader.width != usWidth || oHeader.height != usHeight || oHeader.format != GX_TF_RGB5A3 ||
        TPLHostTextureBytes(&oHeader) < uiSize) {
        char szName[64];
        PaletteName(szName, poTextures);
        ERR_Notice("%s: banner texture %u is not %ux%u RGB5A3; its picture stays blank", szName, uiId, usWidth,
                   usHeight);
        return false;
    }
    std::memcpy(pucDest, oHeader.data, uiSize);
    return true;
}

}  // namespace

TPLPalette* LoadBannerTextures() {
    const int iLanguage = RVL_Messages::eGetLanguage();
    // The language indexes the array, so a value outside 0 to 8 gives no palette.
    if (iLanguage < 0 || iLanguage >= kLanguages) return nullptr;
    RVL_Tpl& oTpl = s_aoTextures[iLanguage];
    if (!oTpl.m_bLoaded) {
        char szPath[64];
        BannerPath(szPath, iLanguage);
        oTpl.Init(szPath);
        if (!oTpl.m_poPalette)
            ERR_Notice("%s: the banner textures are missing or damaged; saves get a banner without pictures", szPath);
    }
    return oTpl.m_poPalette;
}

int FillBannerTextures(NANDBanner* poBanner, TPLPalette* poTextures) {
    if (!poTextures) {
        scr_printf("NAND: no banner textures; the banner is written without pictures\n");
        return 0;
    }
    bCopyTexture(poTextures, 0, poBanner->bannerTexture, 192, 64, NAND_BANNER_TEXTURE_SIZE);
    int iIcons = 0;
    // Texture 0 is the banner picture, so icon n comes from texture n + 1. The first absent
    // texture ends the loop: with textures 0 to 4 present, icons 0 to 3 are filled and 4 is
    // returned. An icon that fails the copy check still gets its speed and still counts.
    while (iIcons < NAND_BANNER_ICON_MAX && TPLGet(poTextures, static_cast<u32>(iIcons + 1))) {
        bCopyTexture(poTextures, static_cast<u32>(iIcons + 1), poBanner->iconTexture[iIcons], 48, 48,
                     NAND_BANNER_ICON_SIZE);
        NANDSetIconSpeed(poBanner, iIcons, 2);
        ++iIcons;
    }
    return iIcons;
}
