#include "animation/animmgr.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/pakfile.h"

int CAnimMgr::m_iMotionMemBlock = -1;

namespace {

struct TLoadedTable {
    char aszPaths[CAnimMgr::MAX_ANIMS][CAnimMgr::PATH_SIZE];
    int iCount;
};
TLoadedTable s_oAnims;
TLoadedTable s_oMorphs;

// The path with the extension added when its last name has none; false when it does not fit.
bool bWithExtension(const char* szPath, const char* szExtension, char (&szOut)[CAnimMgr::PATH_SIZE]) {
    const char* pcSlash = std::strrchr(szPath, '/');
    const char* pcBack = std::strrchr(szPath, '\\');
    if (pcBack > pcSlash) pcSlash = pcBack;
    const bool bHasExtension = std::strchr(pcSlash ? pcSlash + 1 : szPath, '.') != nullptr;
    const int n = std::snprintf(szOut, sizeof szOut, "%s%s", szPath, bHasExtension ? "" : szExtension);
    return n >= 0 && n < static_cast<int>(sizeof szOut);
}

int iLoad(TLoadedTable& oTable, const char* szPath, const char* szExtension) {
    char szFull[CAnimMgr::PATH_SIZE];
    if (!szPath || !bWithExtension(szPath, szExtension, szFull)) return -1;
    for (int i = 0; i < oTable.iCount; ++i)
        if (strcasecmp(oTable.aszPaths[i], szFull) == 0) return i;
    if (oTable.iCount >= CAnimMgr::MAX_ANIMS || !CPAKFileMgr::bExists(szFull)) return -1;
    std::memcpy(oTable.aszPaths[oTable.iCount], szFull, sizeof szFull);
    return oTable.iCount++;
}

}  // namespace

int CAnimMgr::iLoadAnimation(const char* szPath) { return iLoad(s_oAnims, szPath, ".xsm"); }
int CAnimMgr::iLoadMorph(const char* szPath) { return iLoad(s_oMorphs, szPath, ".xpm"); }

void CAnimMgr::Finish() {
    s_oAnims.iCount = 0;
    s_oMorphs.iCount = 0;
}
