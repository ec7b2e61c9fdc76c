// Stand-in until the actor layer is built.
#include "animation/actormgr.h"

#include <strings.h>

#include <cstdio>

#include "animation/animmgr.h"

int CActorMgr::m_iNumActors = 0;

namespace {
constexpr int kPathSize = 128;
char s_aszPaths[CActorMgr::MAX_ACTORS][kPathSize];
bool s_abShown[CActorMgr::MAX_ACTORS];

bool bValid(int iActor) { return iActor >= 0 && iActor < CActorMgr::m_iNumActors; }
}  // namespace

void CActorMgr::Init() {
    m_iNumActors = 0;
    for (bool& b : s_abShown) b = false;
}

int CActorMgr::iLoadActor(const char* szPath, void*, bool bReuse) {
    if (!szPath) return -1;
    if (bReuse)
        for (int i = 0; i < m_iNumActors; ++i)
            if (strcasecmp(s_aszPaths[i], szPath) == 0) return i;
    if (m_iNumActors >= MAX_ACTORS) return -1;
    std::snprintf(s_aszPaths[m_iNumActors], kPathSize, "%s", szPath);
    s_abShown[m_iNumActors] = false;
    return m_iNumActors++;
}

void CActorMgr::FadeInActor(int iActor, float) {
    if (bValid(iActor)) s_abShown[iActor] = true;
}

void CActorMgr::FadeOutActor(int iActor, float) {
    if (bValid(iActor)) s_abShown[iActor] = false;
}

bool CActorMgr::bIsShown(int iActor) { return bValid(iActor) && s_abShown[iActor]; }

void CActorMgr::Update(float fDeltaT) { CAnimMgr::UpdatePlayback(fDeltaT); }
