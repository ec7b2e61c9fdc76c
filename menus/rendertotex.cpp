#include "menus/rendertotex.h"

#include "render/display/displaycontext.h"
#include "vision/tracker.h"

CRenderToTexMgr::TRenderFunc CRenderToTexMgr::m_apfFuncs[CRenderToTexMgr::MAX_FUNCS] = {};
int CRenderToTexMgr::m_iNbFuncs = 0;
CRenderToTexMgr::TRenderFunc CRenderToTexMgr::m_pfSceneOffscreen = nullptr;

void CRenderToTexMgr::Init() {
    for (TRenderFunc& rpfFunc : m_apfFuncs) rpfFunc = nullptr;
    m_iNbFuncs = 0;
}

void CRenderToTexMgr::Finish() { Init(); }

void CRenderToTexMgr::Render() {
    if (gDC) gDC->ResetContext();
    CTracker::RenderOffscreen();
    if (m_pfSceneOffscreen) {
        if (gDC) gDC->ResetContext();
        m_pfSceneOffscreen();
    }
    for (int i = 0; i < m_iNbFuncs; ++i) {
        if (gDC) gDC->ResetContext();
        m_apfFuncs[i]();
    }
}

void CRenderToTexMgr::AddRenderToTexFunc(TRenderFunc pfFunc) {
    if (!pfFunc || m_iNbFuncs >= MAX_FUNCS) return;
    m_apfFuncs[m_iNbFuncs++] = pfFunc;
}
