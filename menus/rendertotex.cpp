/*
 * Draws the off-screen pictures of a frame in a fixed sequence of stages over static state, and
 * moves the menu host on in Update. The display context is reset between stages (RenderTT does it
 * for itself), so no stage draws with what the one before left set.
 */
#include "menus/rendertotex.h"

#include "menus/sorvomanager.h"
#include "render/display/displaycontext.h"
#include "vision/tracker.h"

bool CRenderToTexMgr::m_bUpdateSorvo = true;
CRenderToTexMgr::TRenderFunc CRenderToTexMgr::m_apfnRenderToTexFuncs[CRenderToTexMgr::MAX_FUNCS] = {};
int CRenderToTexMgr::m_iNbRenderToTexFuncs = 0;
CRenderToTexMgr::TRenderFunc CRenderToTexMgr::m_pfSceneOffscreen = nullptr;

void CRenderToTexMgr::Init() {
    for (TRenderFunc& rpfFunc : m_apfnRenderToTexFuncs) rpfFunc = nullptr;
    m_iNbRenderToTexFuncs = 0;
}

void CRenderToTexMgr::Finish() { Init(); }

void CRenderToTexMgr::Update(float fDeltaTime) {
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    if (!m_bUpdateSorvo || !poHost) return;
    // The panels go first: a push or pop they make is on the stack when the host ticks it, and
    // once their queue empties the host can handle pending packages in the same frame.
    poHost->Get3DController().Update(fDeltaTime);
    poHost->Update(uiFrameMs(fDeltaTime));
}

void CRenderToTexMgr::Render() {
    if (gDC) gDC->ResetContext();
    CTracker::RenderOffscreen();
    if (SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton())
        poHost->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    if (m_pfSceneOffscreen) {
        if (gDC) gDC->ResetContext();
        m_pfSceneOffscreen();
    }
    for (int i = 0; i < m_iNbRenderToTexFuncs; ++i) {
        if (!m_apfnRenderToTexFuncs[i]) continue;
        if (gDC) gDC->ResetContext();
        m_apfnRenderToTexFuncs[i]();
    }
}

void CRenderToTexMgr::AddRenderToTexFunc(TRenderFunc pfFunc) {
    if (m_iNbRenderToTexFuncs >= MAX_FUNCS) return;
    m_apfnRenderToTexFuncs[m_iNbRenderToTexFuncs++] = pfFunc;
}
