#include "workout/scene.h"

#include <strings.h>

#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "render/scene/scenegraphmgr.h"
#include "sdk/os/alloc_scope.h"
#include "animation/actormgr.h"

unsigned int CSceneMgr::m_uiMemBlock = 0;
CScene CSceneMgr::m_oScene;
SceneGraphManager* CSceneMgr::m_poSceneGraph = nullptr;
bool CSceneMgr::m_bFreeCam = false;

namespace {
CAutoAnimCamera s_oAutoCamera;
}  // namespace
CAutoAnimCamera* CSceneMgr::m_poAutoCamera = &s_oAutoCamera;

void CSceneMgr::Init(int iMemBlock, int) {
    m_uiMemBlock = static_cast<unsigned int>(iMemBlock);
    m_bFreeCam = false;
    MTH_CPoint3 oPosition(4.0f, 1.0f, 1.65f), oTarget(4.0f, 9.0f, 1.0f);
    m_poAutoCamera->ReleaseSequences();
    m_poAutoCamera->Init();
    m_poAutoCamera->m_oEye = oPosition;
    m_poAutoCamera->m_oTarget = oTarget;
    m_poAutoCamera->Initialize(oPosition, oTarget, nullptr);
    // The phase's graph (host memory, released by Finish): the actors hang under its root; the
    // nodes they make go with their blocks.
    HostAllocScope oHost;
    delete m_poSceneGraph;
    m_poSceneGraph = new SceneGraphManager("CSceneMgr");
    CActorMgr::m_poSceneGraph = m_poSceneGraph;
}

void CSceneMgr::InitAutoCameraMode(int iMode) {
    if (iMode != 0 && iMode != 1) return;
    CMemBlockScope oBlock(static_cast<int>(m_uiMemBlock));
    CSettingScope<int> oArchiveBlock(CPAKFileMgr::m_iMemBlock, static_cast<int>(m_uiMemBlock));
    m_poAutoCamera->LoadSequences(iMode == 0 ? 1 : 0);
    m_poAutoCamera->SetAutoCameraMode(iMode == 0 ? 11 : 17);
}

void CSceneMgr::Finish() {
    m_oScene.Finish();
    m_poAutoCamera->ReleaseSequences();
    if (CActorMgr::m_poSceneGraph == m_poSceneGraph) CActorMgr::m_poSceneGraph = nullptr;
    HostAllocScope oHost;
    delete m_poSceneGraph;
    m_poSceneGraph = nullptr;
}

bool CScene::bLoad(const char*) {
    m_poCameraCache = new MEM_DynamicArray<CCamSequence>(0, 10);
    return m_poCameraCache != nullptr;
}

void CScene::Finish() {
    if (m_poCameraCache)
        for (int i = 0; i < m_poCameraCache->iGetNbElem(); ++i) m_poCameraCache->poGetAt(i)->Clear();
    m_poCameraCache = nullptr;
}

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
