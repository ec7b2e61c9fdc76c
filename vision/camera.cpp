#include "vision/camera.h"

#include "vision/tracker.h"

bool C2DCamMgr::m_bNewFrame = false;

void CStaticCamResource::InstallFatalErrorCb(void (*)()) {}
void CAM2D::Disable() {}
void CAM2D::Enable() {}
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
