// The texture manager: loads textures by name from the disc's files (".dmct", or a ".tga"
// picture first where a phase asks for it), shares one CTex per name, tags each with the
// texture group of the phase that loaded it, makes render targets, and lets go of a phase's
// textures when it ends (Invalidate, then the display context's DestroyTextureGroup).
#pragma once
#include "foundation/dynarray.h"
#include "render/texture/manager/tex.h"

class CTexMgr {
public:
    static constexpr int NAME_SIZE = 259;  // names of up to 258 characters

    struct ECTexTag {
        CTex* m_poTex;
        int m_iGroup;
        bool m_bUsed;
        char m_szName[NAME_SIZE];
    };

    // The texture of that name (its ".tga" or ".dmct" file, the extension of szName aside), or
    // null when neither file gives one. With sharing on, a name already loaded (any case) gives
    // the same texture, and a name that gave null is tried again at the next call. A file that
    // is there but cannot be read is named in a notice (once a name); a texture the game needs
    // (bNeeded) is named too when neither file is on the disc.
    static CTex* poLoad(const char* szName, bool bNeeded = false);
    // A texture made in memory (a render target), registered under szName with sharing on.
    static CTex* poCreate(const char* szName, unsigned short usWidth, unsigned short usHeight, unsigned int uiFormat,
                          unsigned int uiLevels);
    static void AddTexture(CTex* poTex, const char* szName);
    // The texture registered under the name (any case), null when none is; no file is read.
    static CTex* poFindShared(const char* szName);
    // Lets go of the textures of a group (-1: every group): their images go back to the linear
    // layout and their entries are removed. Nothing unless sharing is on.
    static void Invalidate(int iGroup);
    static void SetGroup(int iGroup) { m_iTextureGroup = iGroup; }
    static void TryTGAFirst(bool bTry) { m_bTryTGAFirst = bTry; }

    static MEM_DynamicArray<ECTexTag> m_aLoadedTextures;
    static bool m_bTextureSharing;
    static int m_iTextureGroup;
    static bool m_bTryTGAFirst;

private:
    static ECTexTag* poFindEntry(const char* szName, bool bWithTexture);
    static CTex* poLoadTGA(const char* szBase);
    static CTex* poLoadDMCT(const char* szBase);
};
