#include "vision/camera.h"

#include "render/material/mattexunit.h"
#include "render/texture/manager/tex.h"
#include "vision/tracker.h"

bool C2DCamMgr::m_bNewFrame = false;
GEOM_MatTexUnitManual* C2DCamMgr::m_poCamMat = nullptr;

namespace {

// The plain picture: a soft vertical gradient, written as rows of red, green, blue, alpha bytes;
// the texture swizzles them into its tiles when next bound.
void PaintPlainPicture(CTex* poTex) {
    unsigned char* puc = poTex ? poTex->pucLevel(0) : nullptr;
    if (!puc) return;
    const int iWidth = poTex->usWidth(), iHeight = poTex->usHeight() ? poTex->usHeight() : 1;
    for (int y = 0; y < poTex->usHeight(); ++y)
        for (int x = 0; x < iWidth; ++x, puc += 4) {
            const int iShade = 150 - 60 * y / iHeight;
            puc[0] = static_cast<unsigned char>(iShade - 20);
            puc[1] = static_cast<unsigned char>(iShade);
            puc[2] = static_cast<unsigned char>(iShade + 30);
            puc[3] = 255;
        }
    poTex->Invalidate();
}

}  // namespace

void CStaticCamResource::InstallFatalErrorCb(void (*)()) {}
int CAM2D::m_iPauses = 0;

void CAM2D::Disable() { ++m_iPauses; }
void CAM2D::Enable() {
    if (m_iPauses > 0) --m_iPauses;
}
void CAM2D::CheckConnection() {}
void C2DCamMgr::Create(unsigned int) {}
void C2DCamMgr::Destroy() {}

void C2DCamMgr::Init(unsigned int, unsigned int) {
    m_bNewFrame = false;
    m_poCamMat = new GEOM_MatTexUnitManual;
    if (m_poCamMat && !m_poCamMat->bInit(CAM_UNIT_NAME, CAM_WIDTH, CAM_HEIGHT, TEX_PF_RGBA32, 1)) m_poCamMat = nullptr;
    if (!m_poCamMat) return;
    m_poCamMat->SetName(CAM_UNIT_NAME);
    PaintPlainPicture(m_poCamMat->m_poTexture);
}

void C2DCamMgr::Finish() {
    m_bNewFrame = false;
    m_poCamMat = nullptr;
}

void C2DCamMgr::UpdateImage() {}

void C2DCamMgr::Update(float fDeltaT, bool bTrack, bool) {
    m_bNewFrame = true;
    if (bTrack) CTracker::Update(fDeltaT);
}
