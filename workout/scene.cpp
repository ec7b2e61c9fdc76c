#include "workout/scene.h"

#include <strings.h>

CScene CSceneMgr::m_oScene;
bool CSceneMgr::m_bFreeCam = false;

namespace {
CAnimCamera s_oAutoCamera;
}  // namespace
CAnimCamera* CSceneMgr::m_poAutoCamera = &s_oAutoCamera;

bool CScene::bLoad(const char*) {
    m_poCameraCache = new MEM_DynamicArray<CCamSequence>(0, 10);
    return m_poCameraCache != nullptr;
}

void CScene::Finish() { m_poCameraCache = nullptr; }

int CScene::iFindCamera(const char* szName) {
    if (!m_poCameraCache || !szName) return -1;
    for (int i = 0; i < m_poCameraCache->iGetNbElem(); ++i)
        if (strcasecmp(m_poCameraCache->poGetAt(i)->m_szName, szName) == 0) return i;
    return -1;
}

void CScene::SetAllObjectsShaderParameter(int iIndex, const MTH_CPoint4& roValue) {
    m_iLastShaderParameter = iIndex;
    m_oLastShaderValue = roValue;
}
