#include "vision/camera.h"

#include "vision/tracker.h"

bool C2DCamMgr::m_bNewFrame = false;

void CStaticCamResource::InstallFatalErrorCb(void (*)()) {}
int CAM2D::m_iPauses = 0;

void CAM2D::Disable() { ++m_iPauses; }
void CAM2D::Enable() {
    if (m_iPauses > 0) --m_iPauses;
}
void CAM2D::CheckConnection() {}
void C2DCamMgr::Create(unsigned int) {}
void C2DCamMgr::Destroy() {}
void C2DCamMgr::Init(unsigned int, unsigned int) { m_bNewFrame = false; }
void C2DCamMgr::Finish() { m_bNewFrame = false; }
void C2DCamMgr::UpdateImage() {}

void C2DCamMgr::Update(float fDeltaT, bool bTrack, bool) {
    m_bNewFrame = true;
    if (bTrack) CTracker::Update(fDeltaT);
}
