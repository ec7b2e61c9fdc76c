/*
 * Loads, makes and shares the game's textures by name. A load looks in the table first, then opens
 * the display context's texture group, tries the ".tga" picture if that is switched on and then
 * the ".dmct" file, and records the outcome, even a failed one, in the table. Texture objects and
 * copied pixels are placed in the current memory block, while the table keeps to a block of its
 * own. The group in force during a load or creation is stored with the entry, and Invalidate later
 * uses it to pick the entries to remove.
 */
#include "render/texture/manager/texmgr.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "foundation/stringutils.h"
#include "render/display/displaycontext.h"
#include "render/texture/image.h"

namespace {

constexpr int kTableBlock = 1;       // the table outlives every phase
constexpr int kLooseFileBlock = 2;   // a loose picture is read into the work block and dropped
constexpr int kTableStep = 256;
// One character of NAME_SIZE is kept for the terminator: a name of 258 characters passes bNameFits
// and one of 259 is refused. The file name buffers of NAME_SIZE + 8 then hold 258 + 5 for ".dmct"
// + 1 = 264 of their 267 bytes, so no name is cut short.
constexpr int kMaxName = CTexMgr::NAME_SIZE - 1;

// The display context's texture group, set for the scope and restored after.
class GroupScope {
public:
    // Without a display context nothing is saved or set. poLoad and poCreate keep the scope open
    // until their entry is recorded, because the entry's group is read back from the context.
    explicit GroupScope(int iGroup) : m_iSaved(gDC ? gDC->iTextureGroup() : 0) {
        if (gDC) gDC->TextureGroup(iGroup);
    }
    ~GroupScope() {
        if (gDC) gDC->TextureGroup(m_iSaved);
    }

private:
    int m_iSaved;
};

// szName must not be null; the callers test that first. The message prints at most 40 characters
// of the refused name.
bool bNameFits(const char* szName) {
    if (std::strlen(szName) <= static_cast<size_t>(kMaxName)) return true;
    scr_printf("Texture name refused (longer than %d characters): %.40s...\n", kMaxName, szName);
    return false;
}

// A texture object in the current memory block: it goes with the block, never deleted on its own.
CTex* poNewTex() {
    void* p = pAllocation(static_cast<int>(sizeof(CTex)), ERR_FILE, __LINE__);
    // The constructor runs in memory already obtained, and not at all when there was none.
    return p ? new (p) CTex : nullptr;
}

// Undoes poNewTex for a texture whose file was refused. The object was built by placement new, so
// its destructor is called by hand and the memory goes back to the allocator, not through delete.
void DeleteTex(CTex* poTex) {
    if (!poTex) return;
    poTex->~CTex();
    vFreeing(poTex);
}

// ulBytes in memory of the current block on a 128-byte boundary; null when there is none.
unsigned char* pucOwned(unsigned long ulBytes) {
    // NGCGX_TextureDesc::Upload copies pixels that are not on a 128-byte boundary, so this
    // alignment spares a second copy. A request for zero bytes asks for one.
    return static_cast<unsigned char*>(pAlignAlloc(128, static_cast<int>(ulBytes ? ulBytes : 1)));
}

unsigned char* pucOwnedCopy(const unsigned char* pucData, unsigned long ulBytes) {
    unsigned char* p = pucOwned(ulBytes);
    if (p && pucData) std::memcpy(p, pucData, ulBytes);
    return p;
}

// RGB24 pixels as RGBA32 (alpha 255) in memory of the current block.
unsigned char* pucExpandRGB24(const unsigned char* pucData, unsigned long ulPixels) {
    unsigned char* p = pucOwned(ulPixels * 4);
    if (!p) return nullptr;
    for (unsigned long i = 0; i < ulPixels; ++i) {
        // The three colour bytes keep their order: pixel 2 moves from bytes 6 to 8 to bytes 8 to
        // 10, and byte 11 gets the alpha.
        std::memcpy(p + 4 * i, pucData + 3 * i, 3);
        p[4 * i + 3] = 255;
    }
    return p;
}

// Descriptors for a decoded picture: pixels the texture owns where the file's bytes cannot
// serve (a loose file that is dropped, 24-bit pixels, 16-bit pixels whose tile layout cannot be
// converted back), else the file's own.
CTex* poTextureOfImage(IMG_Image& roImage, bool bLoose, const char* szName) {
    const unsigned long ulPixels = static_cast<unsigned long>(roImage.m_iWidth) * roImage.m_iHeight;
    E3D_EPixelFormat eFormat = roImage.m_ePixelFormat;
    unsigned char* pucPixels = roImage.m_pucData;
    // The expansion already gives the texture pixels of its own, so a loose 24-bit picture needs
    // no further copy.
    if (eFormat == E3D_PF_RGB24) {
        pucPixels = pucExpandRGB24(pucPixels, ulPixels);
        eFormat = E3D_PF_RGBA32;
    } else if (bLoose || eFormat == E3D_PF_RGB1A16) {
        pucPixels = pucOwnedCopy(pucPixels, static_cast<unsigned long>(lTexFormatBytes(eFormat, roImage.m_iWidth,
                                                                                       roImage.m_iHeight)));
    }
    IMG_Clut* poClut = roImage.poGetClut();
    unsigned char* pucPalette = poClut->m_pucData;
    if (eFormat == E3D_PF_PAL8 && bLoose)
        pucPalette = pucOwnedCopy(pucPalette, static_cast<unsigned long>(poClut->m_iCount) * poClut->m_iEntrySize);
    // A palette counts as missing only for a paletted picture that has entries; with a count of
    // zero a null pointer is accepted.
    if (!pucPixels || (eFormat == E3D_PF_PAL8 && poClut->m_iCount > 0 && !pucPalette)) {
        scr_printf("Texture %s refused: no memory for its pixels\n", szName);
        return nullptr;
    }
    E3D_TextureDesc* poImageDesc = nullptr;
    E3D_TextureDesc* poPaletteDesc = nullptr;
    if (gDC) {
        poImageDesc = gDC->poCreateTexture(roImage.m_iWidth, roImage.m_iHeight, eFormat, pucPixels, E3D_WM_REPEAT,
                                           E3D_WM_REPEAT, E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
        if (eFormat == E3D_PF_PAL8) poPaletteDesc = gDC->poCreateCLUT(poClut->m_iCount, poClut->m_eFormat, pucPalette);
    }
    // Without a display context the texture is still made, with null descriptors.
    CTex* poTex = poNewTex();
    if (poTex) poTex->LoadFromDesc(poImageDesc, poPaletteDesc);
    return poTex;
}

}  // namespace

// An entry with m_bUsed false is a free slot; a used entry with a null m_poTex records a name that
// gave no texture.
MEM_DynamicArray<CTexMgr::ECTexTag> CTexMgr::m_aLoadedTextures(0, kTableStep);
bool CTexMgr::m_bTextureSharing = true;
int CTexMgr::m_iTextureGroup = 1;
bool CTexMgr::m_bTryTGAFirst = true;

// Searches in table order, ignoring case, and gives the first match. bWithTexture chooses between
// entries that hold a texture and those kept for a failed name. The name is compared as it was
// given, extension included.
CTexMgr::ECTexTag* CTexMgr::poFindEntry(const char* szName, bool bWithTexture) {
    for (int i = 0; i < m_aLoadedTextures.iGetNbElem(); ++i) {
        ECTexTag* poTag = m_aLoadedTextures.poGetAt(i);
        if (poTag->m_bUsed && (poTag->m_poTex != nullptr) == bWithTexture && !strcasecmp(poTag->m_szName, szName))
            return poTag;
    }
    return nullptr;
}

CTex* CTexMgr::poFindShared(const char* szName) {
    const ECTexTag* poTag = szName ? poFindEntry(szName, true) : nullptr;
    return poTag ? poTag->m_poTex : nullptr;
}

CTex* CTexMgr::poLoadTGA(const char* szBase) {
    char szName[NAME_SIZE + 8];
    std::snprintf(szName, sizeof szName, "%s.tga", szBase);
    const bool bLoose = CPAKFileMgr::bIsDiskFile(szName);
    // For a loose file the files' memory block is switched until the function returns, so the
    // removal below also runs under that setting.
    CSettingScope oBlock(CPAKFileMgr::m_iMemBlock, bLoose ? kLooseFileBlock : CPAKFileMgr::m_iMemBlock);
    CTex* poTex = nullptr;
    if (CMFile* poFile = CPAKFileMgr::poLoad(szName)) {
        IMG_Targa oImage;
        if (oImage.bLoad(poFile))
            poTex = poTextureOfImage(oImage, bLoose, szName);
        else
            ERR_NoticeOnce("%s: the texture cannot be read (%s): it is not drawn", szName, oImage.szError());
        // The pixels may be the file's own bytes, which the tile conversion rewrites in place.
        poFile->MarkModified();
        poFile->Close();
    }
    // Comes after the texture has taken its own copies of pixels and palette, since the picture's
    // bytes are gone from here on.
    if (bLoose) CPAKFileMgr::DeleteFile(szName);
    return poTex;
}

CTex* CTexMgr::poLoadDMCT(const char* szBase) {
    char szName[NAME_SIZE + 8];
    std::snprintf(szName, sizeof szName, "%s.dmct", szBase);
    CMFile* poFile = CPAKFileMgr::poLoad(szName);
    if (!poFile) return nullptr;
    CTex* poTex = poNewTex();
    // Load only sets the texture up over the file's bytes; Upload then makes the descriptors from
    // what Load found, so the order is fixed.
    if (poTex && poTex->Load(poFile)) {
        poTex->Upload();
    } else {
        ERR_NoticeOnce("%s: the texture cannot be read (%s): it is not drawn", szName,
                       poTex ? poTex->szError() : "no memory");
        // Deleted only after the notice, which reads the reason from the texture.
        DeleteTex(poTex);
        poTex = nullptr;
    }
    poFile->MarkModified();
    poFile->Close();
    return poTex;
}

CTex* CTexMgr::poLoad(const char* szName, bool bNeeded) {
    if (!szName || !bNameFits(szName)) return nullptr;
    // Only entries with a texture end the search here; a name that failed before goes on to the
    // files again.
    if (m_bTextureSharing)
        if (ECTexTag* poTag = poFindEntry(szName, true)) return poTag->m_poTex;
    GroupScope oGroup(m_iTextureGroup);
    char szBase[NAME_SIZE];
    std::snprintf(szBase, sizeof szBase, "%s", szName);
    TakeOutExtension(szBase);
    CTex* poTex = m_bTryTGAFirst ? poLoadTGA(szBase) : nullptr;
    if (!poTex) poTex = poLoadDMCT(szBase);
    // When one of the files exists, its loader has already reported why it could not be read, so
    // this notice is kept for names with neither file.
    if (!poTex && bNeeded) {
        char szTGA[NAME_SIZE + 8], szDMCT[NAME_SIZE + 8];
        std::snprintf(szTGA, sizeof szTGA, "%s.tga", szBase);
        std::snprintf(szDMCT, sizeof szDMCT, "%s.dmct", szBase);
        if (!CPAKFileMgr::bExists(szTGA) && !CPAKFileMgr::bExists(szDMCT))
            ERR_NoticeOnce("%s: the texture is not on the disc: it is not drawn", szName);
    }
    if (m_bTextureSharing) {
        // A name that gave nothing keeps one entry, filled in when the file turns up.
        if (ECTexTag* poTag = poFindEntry(szName, false)) {
            poTag->m_poTex = poTex;
            poTag->m_iGroup = gDC ? gDC->iTextureGroup() : m_iTextureGroup;
        } else {
            AddTexture(poTex, szName);
        }
    }
    return poTex;
}

CTex* CTexMgr::poCreate(const char* szName, unsigned short usWidth, unsigned short usHeight, unsigned int uiFormat,
                        unsigned int uiLevels) {
    GroupScope oGroup(m_iTextureGroup);
    CTex* poTex = poNewTex();
    if (!poTex) return nullptr;
    // Init makes the header and pixels that Upload needs.
    poTex->Init(usWidth, usHeight, uiFormat, uiLevels);
    poTex->Upload();
    if (m_bTextureSharing && szName) AddTexture(poTex, szName);
    return poTex;
}

// Takes the first free slot before the table grows. poTex may be null: that is how poLoad records
// a failed name.
void CTexMgr::AddTexture(CTex* poTex, const char* szName) {
    if (!szName || !bNameFits(szName)) return;
    ECTexTag stTag{};
    stTag.m_poTex = poTex;
    stTag.m_iGroup = gDC ? gDC->iTextureGroup() : m_iTextureGroup;
    stTag.m_bUsed = true;
    std::snprintf(stTag.m_szName, sizeof stTag.m_szName, "%s", szName);
    for (int i = 0; i < m_aLoadedTextures.iGetNbElem(); ++i) {
        ECTexTag* poTag = m_aLoadedTextures.poGetAt(i);
        if (!poTag->m_bUsed) {
            *poTag = stTag;
            return;
        }
    }
    // The table lives in the persistent block whatever block the caller uses.
    CMemBlockScope oBlock(m_aLoadedTextures.iGetCapacity() ? m_aLoadedTextures.iGetBlock() : kTableBlock);
    // Growing may move the entries, so a pointer from poFindEntry must not be kept across this
    // call.
    m_aLoadedTextures.iAdd(stTag);
}

void CTexMgr::Invalidate(int iGroup) {
    if (!m_bTextureSharing) return;
    for (int i = 0; i < m_aLoadedTextures.iGetNbElem();) {
        ECTexTag* poTag = m_aLoadedTextures.poGetAt(i);
        if (!poTag->m_bUsed || (iGroup != -1 && poTag->m_iGroup != iGroup)) {
            // The index advances only past entries that stay; after a removal the same position is
            // looked at again.
            ++i;
            continue;
        }
        CTex* poTex = poTag->m_poTex;
        // An image that is not valid has not been converted since its last change and is still
        // linear; converting it back would scramble it.
        if (poTex && poTex->m_poImage && poTex->m_poImage->bIsValid()) poTex->UnSwizzle();
        poTag->m_poTex = nullptr;
        poTag->m_iGroup = -1;
        poTag->m_bUsed = false;
        m_aLoadedTextures.RemoveAt(i);
    }
}
