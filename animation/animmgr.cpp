#include "animation/animmgr.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "animation/animdb.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"

int CAnimMgr::m_iMotionMemBlock = -1;
CMotionEventHandler CAnimMgr::m_oEventHandler;

namespace {

// An invalidated entry keeps its place with its path's first character replaced by '$'.
struct TLoadedTable {
    char aszPaths[CAnimMgr::MAX_ANIMS][CAnimMgr::PATH_SIZE];
    int aiMemBlocks[CAnimMgr::MAX_ANIMS];
    bool abLoaded[CAnimMgr::MAX_ANIMS];
    int iCount;
};
TLoadedTable s_oAnims;
TLoadedTable s_oMorphs;

// What an animation handle plays.
struct TPlaying {
    bool bPlaying;
    bool bPlayed;  // oInfo holds the record of its last play
    int iActor;
    float fElapsed;
    float fLength;  // seconds; negative: endless
    PBInfo oInfo;
};
TPlaying s_aoPlaying[CAnimMgr::MAX_ANIMS];

struct TMorphPlaying {
    bool bPlaying;
    int iActor;
};
TMorphPlaying s_aoMorphPlaying[CAnimMgr::MAX_ANIMS];

struct TActor {
    PBInfo oInfo;
    int iMainAnim = -1;  // the animation played without mixing
    int iManualMorphs = 0;
    char aszManualMorphs[CAnimMgr::MAX_MANUAL_MORPHS][64];
    float afManualWeights[CAnimMgr::MAX_MANUAL_MORPHS];
};
TActor s_aoActors[CAnimMgr::MAX_ACTORS];
int s_iTarget = -1;

TActor* poTarget() { return s_iTarget >= 0 ? &s_aoActors[s_iTarget] : nullptr; }

// One field of the target actor's playback record.
template <typename T>
void SetOnTarget(T PBInfo::*pField, T value) {
    if (TActor* poActor = poTarget()) poActor->oInfo.*pField = value;
}

// The path with the extension added when its last name has none; false when it does not fit.
bool bWithExtension(const char* szPath, const char* szExtension, char (&szOut)[CAnimMgr::PATH_SIZE]) {
    const char* pcSlash = std::strrchr(szPath, '/');
    const char* pcBack = std::strrchr(szPath, '\\');
    if (pcBack > pcSlash) pcSlash = pcBack;
    const bool bHasExtension = std::strchr(pcSlash ? pcSlash + 1 : szPath, '.') != nullptr;
    const int n = std::snprintf(szOut, sizeof szOut, "%s%s", szPath, bHasExtension ? "" : szExtension);
    return n >= 0 && n < static_cast<int>(sizeof szOut);
}

// bAnyBlock: a loaded entry of the path is reused whatever its block, and only while no motion
// block is set (morphs); otherwise only an entry of the motion block in force.
int iLoad(TLoadedTable& oTable, const char* szPath, const char* szExtension, bool bAnyBlock) {
    char szFull[CAnimMgr::PATH_SIZE];
    if (!szPath || !bWithExtension(szPath, szExtension, szFull)) return -1;
    const int iBlock = CAnimMgr::m_iMotionMemBlock;
    if (!bAnyBlock || iBlock == -1)
        for (int i = 0; i < oTable.iCount; ++i)
            if (oTable.abLoaded[i] && (bAnyBlock || oTable.aiMemBlocks[i] == iBlock) &&
                strcasecmp(oTable.aszPaths[i], szFull) == 0)
                return i;
    if (oTable.iCount >= CAnimMgr::MAX_ANIMS || !CPAKFileMgr::bExists(szFull)) return -1;
    std::memcpy(oTable.aszPaths[oTable.iCount], szFull, sizeof szFull);
    oTable.aiMemBlocks[oTable.iCount] = iBlock;
    oTable.abLoaded[oTable.iCount] = true;
    return oTable.iCount++;
}

// Id in the animation table of the name (any case), looked up as a file name, then as an
// animation name; -1 when neither.
int iFindTableEntry(const char* szName) {
    for (int i = 0; i < CAnimDB::m_iNumAnimData; ++i)
        if (strcasecmp(CAnimDB::m_poAnimationData[i].m_szFilename, szName) == 0) return i;
    return CAnimDB::iGetAnimID(szName);
}

// Length in seconds of one loop of the animation: its table entry found by the file's name
// without folder and extension, or without a "_rev" or "_withBall" ending of that name.
float fOneLoopLength(int iHandle) {
    const char* szPath = s_oAnims.aszPaths[iHandle];
    const char* pcSlash = std::strrchr(szPath, '/');
    char szName[CAnimMgr::PATH_SIZE];
    std::snprintf(szName, sizeof szName, "%s", pcSlash ? pcSlash + 1 : szPath);
    if (char* pcDot = std::strrchr(szName, '.')) *pcDot = '\0';
    int iID = iFindTableEntry(szName);
    for (const char* szEnding : {"_rev", "_withBall"}) {
        const size_t uiName = std::strlen(szName), uiEnding = std::strlen(szEnding);
        if (iID < 0 && uiName > uiEnding && strcasecmp(szName + uiName - uiEnding, szEnding) == 0) {
            szName[uiName - uiEnding] = '\0';
            iID = iFindTableEntry(szName);
        }
    }
    return iID >= 0 ? CAnimDB::fGetAnimDuration(iID) : CAnimMgr::DEFAULT_ANIM_LENGTH;
}

bool bLoadedAnim(int iHandle) { return iHandle >= 0 && iHandle < s_oAnims.iCount && s_oAnims.abLoaded[iHandle]; }
bool bLoadedMorph(int iHandle) { return iHandle >= 0 && iHandle < s_oMorphs.iCount && s_oMorphs.abLoaded[iHandle]; }

void StopPlaying(int iHandle) {
    TPlaying& roPlaying = s_aoPlaying[iHandle];
    roPlaying.bPlaying = false;
    if (roPlaying.iActor >= 0 && s_aoActors[roPlaying.iActor].iMainAnim == iHandle)
        s_aoActors[roPlaying.iActor].iMainAnim = -1;
}

}  // namespace

int CAnimMgr::iLoadAnimation(const char* szPath) { return iLoad(s_oAnims, szPath, ".xsm", false); }
int CAnimMgr::iLoadMorph(const char* szPath) { return iLoad(s_oMorphs, szPath, ".xpm", true); }

namespace {
// Marks the table's entries of the block as no longer loaded.
template <typename TStop>
void Invalidate(TLoadedTable& oTable, int iMemBlock, TStop Stop) {
    for (int i = 0; i < oTable.iCount; ++i) {
        if (!oTable.abLoaded[i] || (iMemBlock != -1 && oTable.aiMemBlocks[i] != iMemBlock)) continue;
        Stop(i);
        oTable.abLoaded[i] = false;
        oTable.aszPaths[i][0] = '$';
    }
}
}  // namespace

void CAnimMgr::InvalidateAnims(int iMemBlock) { Invalidate(s_oAnims, iMemBlock, StopPlaying); }

void CAnimMgr::InvalidateMorphs(int iMemBlock) {
    Invalidate(s_oMorphs, iMemBlock, [](int i) { s_aoMorphPlaying[i].bPlaying = false; });
}

void CAnimMgr::Finish() {
    s_oAnims.iCount = 0;
    s_oMorphs.iCount = 0;
    for (TPlaying& roPlaying : s_aoPlaying) roPlaying = TPlaying{};
    for (TMorphPlaying& roMorph : s_aoMorphPlaying) roMorph = TMorphPlaying{};
    for (TActor& roActor : s_aoActors) roActor = TActor{};
    s_iTarget = -1;
    m_oEventHandler = CMotionEventHandler{};
}

void CAnimMgr::SetActor(int iActor) { s_iTarget = iActor >= 0 && iActor < MAX_ACTORS ? iActor : -1; }

void CAnimMgr::SetNumLoops(int iLoops) { SetOnTarget(&PBInfo::iNumLoops, iLoops); }
void CAnimMgr::SetBlendInTime(float fSeconds) { SetOnTarget(&PBInfo::fBlendInTime, fSeconds); }
void CAnimMgr::SetBlendOutTime(float fSeconds) { SetOnTarget(&PBInfo::fBlendOutTime, fSeconds); }
void CAnimMgr::SetPlaybackMode(int iMode) { SetOnTarget(&PBInfo::iPlayMode, iMode); }
void CAnimMgr::SetPlaySpeed(float fSpeed) { SetOnTarget(&PBInfo::fPlaySpeed, fSpeed); }
void CAnimMgr::SetWeight(float fWeight) { SetOnTarget(&PBInfo::fWeight, fWeight); }
void CAnimMgr::EnableMixing(bool bMixing) { SetOnTarget(&PBInfo::bMix, bMixing); }
void CAnimMgr::EnableMirroring(bool bMirroring) { SetOnTarget(&PBInfo::bMirror, bMirroring); }
void CAnimMgr::SetPlaybackInfo(const PBInfo& roInfo) {
    if (TActor* poActor = poTarget()) poActor->oInfo = roInfo;
}

void CAnimMgr::PlayAnimation(int iHandle) {
    if (!bLoadedAnim(iHandle)) {
        scr_printf("Invalid animation asked to be played\n");
        return;
    }
    TActor* poActor = poTarget();
    if (!poActor) return;
    const PBInfo& roInfo = poActor->oInfo;
    if (!roInfo.bMix) {
        if (poActor->iMainAnim >= 0 && poActor->iMainAnim != iHandle) StopPlaying(poActor->iMainAnim);
        poActor->iMainAnim = iHandle;
    }
    TPlaying& roPlaying = s_aoPlaying[iHandle];
    roPlaying.bPlaying = true;
    roPlaying.bPlayed = true;
    roPlaying.iActor = s_iTarget;
    roPlaying.fElapsed = 0.0f;
    roPlaying.oInfo = roInfo;
    const float fSpeed = roInfo.fPlaySpeed > 0.0f ? roInfo.fPlaySpeed : 1.0f;
    roPlaying.fLength = roInfo.iNumLoops < 0 ? -1.0f : fOneLoopLength(iHandle) * roInfo.iNumLoops / fSpeed;
}

void CAnimMgr::StopAnimation(int iHandle) {
    const TActor* poActor = poTarget();
    if (!poActor) return;
    if (iHandle == -1) iHandle = poActor->iMainAnim;
    if (bLoadedAnim(iHandle) && s_aoPlaying[iHandle].iActor == s_iTarget) StopPlaying(iHandle);
}

bool CAnimMgr::bIsPlayingAnimation(int iHandle) { return bLoadedAnim(iHandle) && s_aoPlaying[iHandle].bPlaying; }

void CAnimMgr::PlayMorph(int iHandle, bool) {
    if (bLoadedMorph(iHandle) && s_iTarget >= 0) s_aoMorphPlaying[iHandle] = TMorphPlaying{true, s_iTarget};
}

void CAnimMgr::StopMorph(int iHandle) {
    if (bLoadedMorph(iHandle)) s_aoMorphPlaying[iHandle].bPlaying = false;
}

bool CAnimMgr::bIsPlayingMorph(int iHandle) { return bLoadedMorph(iHandle) && s_aoMorphPlaying[iHandle].bPlaying; }

int CAnimMgr::iRegisterManualMorph(const char* szName) {
    TActor* poActor = poTarget();
    if (!poActor || !szName || poActor->iManualMorphs >= MAX_MANUAL_MORPHS) return -1;
    const int iIndex = poActor->iManualMorphs++;
    std::snprintf(poActor->aszManualMorphs[iIndex], sizeof poActor->aszManualMorphs[iIndex], "%s", szName);
    poActor->afManualWeights[iIndex] = 0.0f;
    return iIndex;
}

namespace {
int iFindManualMorph(const TActor* poActor, const char* szName) {
    for (int i = 0; poActor && szName && i < poActor->iManualMorphs; ++i)
        if (strcasecmp(poActor->aszManualMorphs[i], szName) == 0) return i;
    return -1;
}
}  // namespace

bool CAnimMgr::bSetManualMorph(const char* szName, float fWeight, float) {
    TActor* poActor = poTarget();
    const int iIndex = iFindManualMorph(poActor, szName);
    if (iIndex < 0) return false;
    poActor->afManualWeights[iIndex] = fWeight;
    return true;
}

float CAnimMgr::fGetManualMorph(const char* szName) {
    const TActor* poActor = poTarget();
    const int iIndex = iFindManualMorph(poActor, szName);
    return iIndex < 0 ? -1.0f : poActor->afManualWeights[iIndex];
}

const PBInfo* CAnimMgr::poGetPlayedInfo(int iHandle) {
    return bLoadedAnim(iHandle) && s_aoPlaying[iHandle].bPlayed ? &s_aoPlaying[iHandle].oInfo : nullptr;
}

void CAnimMgr::UpdatePlayback(float fDeltaT) {
    for (int i = 0; i < s_oAnims.iCount; ++i) {
        TPlaying& roPlaying = s_aoPlaying[i];
        if (!roPlaying.bPlaying) continue;
        roPlaying.fElapsed += fDeltaT;
        if (roPlaying.fLength >= 0.0f && roPlaying.fElapsed >= roPlaying.fLength) StopPlaying(i);
    }
}
