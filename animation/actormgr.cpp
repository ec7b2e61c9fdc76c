/*
 * Keeps loaded actors in a fixed table in which a handle is simply the index of the slot.
 * iLoadActor fills the next free slot and raises m_iActorsLoaded, and that count is what the
 * handle checks compare against. Update then moves each counted slot's model and fade forward.
 * Finish walks the counted slots, so it has to run before Init sets the count back to zero.
 */
#include "animation/actormgr.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"

CActorMgr::ActorSlot CActorMgr::m_aoActors[CActorMgr::MAX_ACTORS];
int CActorMgr::m_iActorsLoaded = 0;
SceneGraphManager* CActorMgr::m_poSceneGraph = nullptr;

namespace {

constexpr eShaderParamIndex kFadeParameter = SHADER_PARAM_CUSTOM2;

// The limit is the loaded count, not MAX_ACTORS: with 3 actors loaded, handles 0 to 2 pass and 3
// fails.
bool bLoaded(int iHandle) { return iHandle >= 0 && iHandle < CActorMgr::m_iActorsLoaded; }

// A bad handle is reported by the operation's name.
bool bChecked(int iHandle, const char* szOperation) {
    const bool bValid = bLoaded(iHandle);
    check_expanded(bValid, "CActorMgr", __LINE__, "%s: Invalid handler %d", szOperation, iHandle);
    return bValid;
}

// The load values; the mirror flag keeps what the slot's previous user left.
void ResetPlayback(PBInfo& roInfo) {
    const bool bMirror = roInfo.bMirror;
    roInfo = PBInfo();
    roInfo.bMirror = bMirror;
}

void StartFade(int iHandle, float fTime, int iState) {
    if (!bLoaded(iHandle)) return;
    CActorMgr::ActorSlot& roSlot = CActorMgr::m_aoActors[iHandle];
    roSlot.m_fFadeTime = fTime;
    roSlot.m_fFadeDuration = fTime;
    roSlot.m_iFadeState = iState;
}

}  // namespace

// The slots keep their old contents; iLoadActor sets them again when it hands them out.
void CActorMgr::Init() { m_iActorsLoaded = 0; }

void CActorMgr::Finish() {
    for (int i = 0; i < m_iActorsLoaded; ++i) {
        ActorSlot& roSlot = m_aoActors[i];
        ResetPlayback(roSlot.m_oPBInfo);
        roSlot.m_bEnabled = false;
        roSlot.m_oModel.Reset();
    }
}

int CActorMgr::iLoadActor(const char* szPath, SceneNode* poParentNode, bool bReuse) {
    if (!szPath) return -1;
    if (bReuse)
        for (int i = 0; i < m_iActorsLoaded; ++i)
            if (strcasecmp(m_aoActors[i].m_szPath, szPath) == 0) return i;
    // The array needs room for the closing zero, so 255 characters is the longest path taken. A
    // longer one would be stored cut, and a later bReuse search could not match it.
    if (std::strlen(szPath) >= PATH_SIZE) {
        ERR_Notice("%.64s...: the actor's path is too long (%zu characters): not loaded", szPath, std::strlen(szPath));
        return -1;
    }
    if (m_iActorsLoaded >= MAX_ACTORS) {
        ERR_Notice("%s: the actor table is full (%d actors): not loaded", szPath, MAX_ACTORS);
        return -1;
    }
    // With no scene graph either, the parent stays null and the model refuses to load.
    if (!poParentNode && m_poSceneGraph) poParentNode = m_poSceneGraph->GetRootSceneNode();
    ActorSlot& roSlot = m_aoActors[m_iActorsLoaded];
    // On failure the count has not moved, so the next load takes this same slot.
    if (!roSlot.m_oModel.bLoadActorFromDVD(szPath, poParentNode)) return -1;
    ResetPlayback(roSlot.m_oPBInfo);
    roSlot.m_fFadeTime = 0.0f;
    roSlot.m_fFadeDuration = 0.0f;
    roSlot.m_iFadeState = FADE_NONE;
    roSlot.m_bEnabled = true;
    std::snprintf(roSlot.m_szPath, sizeof roSlot.m_szPath, "%s", szPath);
    // The count rises after the slot is complete, and the value returned is the one before the
    // rise: the index just filled.
    return m_iActorsLoaded++;
}

void CActorMgr::Update(float fDeltaT) {
    for (int i = 0; i < m_iActorsLoaded; ++i) {
        ActorSlot& roSlot = m_aoActors[i];
        roSlot.m_oModel.Update(fDeltaT);
        // Taken before the end of the fade clears the slot's state, because the last step must
        // still know its direction.
        const int iState = roSlot.m_iFadeState;
        if (iState != FADE_IN && iState != FADE_OUT) continue;
        roSlot.m_fFadeTime -= fDeltaT;
        // A fade of no duration ends at once.
        const bool bEnded = roSlot.m_fFadeTime <= 0.0f || roSlot.m_fFadeDuration <= 0.0f;
        if (bEnded) {
            roSlot.m_fFadeTime = 0.0f;
            roSlot.m_iFadeState = FADE_NONE;
        }
        // The time left runs down to 0. With a duration of 2 and 1.5 left, a fade in gives 1 - 1.5
        // / 2 = 0.25 and a fade out 0.75. The ended case avoids dividing by a duration of 0.
        float fAlpha;
        if (iState == FADE_IN) {
            fAlpha = bEnded ? 1.0f : 1.0f - roSlot.m_fFadeTime / roSlot.m_fFadeDuration;
        } else {
            fAlpha = bEnded ? 0.0f : roSlot.m_fFadeTime / roSlot.m_fFadeDuration;
            if (bEnded)
                if (SceneNode* poNode = roSlot.m_oModel.poGetSceneNode()) poNode->Hide();
        }
        roSlot.m_oModel.SetShaderParameter(kFadeParameter, MTH_CPoint4(1.0f, 1.0f, 1.0f, fAlpha));
    }
}

// StartFade passes over a bad handle silently; the node accessor then reports it and gives null,
// so nothing is shown.
void CActorMgr::FadeInActor(int iHandle, float fTime) {
    StartFade(iHandle, fTime, FADE_IN);
    if (SceneNode* poNode = poGetActorSceneNode(iHandle)) poNode->Show();
}

void CActorMgr::FadeOutActor(int iHandle, float fTime) { StartFade(iHandle, fTime, FADE_OUT); }

CAnimatedModel* CActorMgr::poGetActorModel(int iHandle) {
    return bChecked(iHandle, "poGetActorModel") ? &m_aoActors[iHandle].m_oModel : nullptr;
}

SceneNode* CActorMgr::poGetActorSceneNode(int iHandle) {
    return bChecked(iHandle, "poGetActorSceneNode") ? m_aoActors[iHandle].m_oModel.poGetSceneNode() : nullptr;
}

PBInfo* CActorMgr::poGetPBInfo(int iHandle) {
    return bChecked(iHandle, "poGetPBInfo") ? &m_aoActors[iHandle].m_oPBInfo : nullptr;
}

void CActorMgr::SetPBInfo(int iHandle, const PBInfo& roInfo) {
    if (bChecked(iHandle, "SetPBInfo")) m_aoActors[iHandle].m_oPBInfo = roInfo;
}

void CActorMgr::Enable(int iHandle, bool bEnable) {
    if (bChecked(iHandle, "Enable")) m_aoActors[iHandle].m_bEnabled = bEnable;
}

// A bad handle counts as not enabled and is not reported. Update does not look at this flag.
bool CActorMgr::bIsEnabled(int iHandle) { return bLoaded(iHandle) && m_aoActors[iHandle].m_bEnabled; }

CActorMgr::ActorSlot* CActorMgr::poGetSlot(int iHandle) { return bLoaded(iHandle) ? &m_aoActors[iHandle] : nullptr; }
