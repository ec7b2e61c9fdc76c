#include "vision/camera.h"

void CStaticCamResource::InstallFatalErrorCb(void (*)()) {}
void CAM2D::Disable() {}
void CAM2D::Enable() {}
void CAM2D::CheckConnection() {}
void C2DCamMgr::Create(unsigned int) {}
void C2DCamMgr::Destroy() {}
