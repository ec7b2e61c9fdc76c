/*
 * Passes camera calls from the static facade through one heap-allocated device to the global
 * staticCam. Create has to come first; Destroy removes the device and allows another Create.
 * Without a device, the life-cycle calls and the connection check are silently skipped, while the
 * picture, size and parameter calls report it through poDevice and have no effect.
 */
#include "vision/cam2d.h"

#include "foundation/error.h"
#include "vision/camresource.h"

Cam2DDevice* CAM2D::m_poCam2DDevice = nullptr;

// ---- The console's device --------------------------------------------------------------------

int Cam2DDeviceConsole::Create(unsigned int uiMemBlock, int iDevice, int iWidth, int iHeight) {
    // The facade drops this result, so the device object stays in place whatever Create returned.
    return iDevice == 0 ? staticCam.Create(uiMemBlock, iWidth, iHeight) : 0;
}
void Cam2DDeviceConsole::Destroy() { staticCam.Destroy(); }
void Cam2DDeviceConsole::Init() { staticCam.Init(); }
void Cam2DDeviceConsole::Finish() { staticCam.Finish(); }
bool Cam2DDeviceConsole::bHasNewFrame(int iDevice) { return iDevice == 0 && staticCam.bHasNewFrame(); }
void Cam2DDeviceConsole::GetImage(int iDevice, unsigned char* pucRGBA) {
    if (iDevice == 0) staticCam.GetImage(pucRGBA);
}
// A size of 1 marks an index without a camera; the facade's own 0 marks a missing device.
int Cam2DDeviceConsole::iGetWidth(int iDevice) { return iDevice == 0 ? staticCam.m_iWidth : 1; }
int Cam2DDeviceConsole::iGetHeight(int iDevice) { return iDevice == 0 ? staticCam.m_iHeight : 1; }
void Cam2DDeviceConsole::Update(int iDevice, float) {
    if (iDevice == 0) staticCam.Update();
}
// False is exact for another index: Update does nothing there, so no frame can arrive.
bool Cam2DDeviceConsole::bFrameDue(int iDevice) { return iDevice == 0 && staticCam.bFrameDue(); }
void Cam2DDeviceConsole::SetParam(int, _eCam2DParam eParam, int iValue) { staticCam.SetParam(eParam, iValue); }
void Cam2DDeviceConsole::GetParamValidRange(int, _eCam2DParam eParam, int* piMin, int* piMax) {
    staticCam.GetParamValidRange(eParam, piMin, piMax);
}
void Cam2DDeviceConsole::SetAutoMode(int, int iMode, int iDelayMs) { staticCam.SetAutoMode(iMode, iDelayMs); }
void Cam2DDeviceConsole::Enable() { staticCam.Enable(); }
void Cam2DDeviceConsole::Disable() { staticCam.Disable(); }
int Cam2DDeviceConsole::GetAutomaticValue(int iIndex) { return staticCam.GetAutomaticValue(iIndex); }
void Cam2DDeviceConsole::CheckConnection() { staticCam.CheckConnection(); }

// ---- The facade --------------------------------------------------------------------------------

namespace {

// The device, after a check that there is one.
Cam2DDevice* poDevice(int iLine) {
    // The caller's line is passed in so that a failure points at the facade method, not at this
    // helper. Callers still test the returned pointer in case the check returns.
    check_expanded(CAM2D::m_poCam2DDevice != nullptr, ERR_FILE, iLine, "No camera device");
    return CAM2D::m_poCam2DDevice;
}

}  // namespace

void CAM2D::Create(unsigned int uiMemBlock, int iDevice, int iWidth, int iHeight) {
    // An existing device stays as it is even when other sizes are asked for; changing them takes a
    // Destroy first.
    if (m_poCam2DDevice) return;
    m_poCam2DDevice = new Cam2DDeviceConsole;
    if (m_poCam2DDevice) m_poCam2DDevice->Create(uiMemBlock, iDevice, iWidth, iHeight);
}

void CAM2D::Destroy() {
    if (!m_poCam2DDevice) return;
    // staticCam is global and outlives the device object, so it has to be shut down here; the
    // delete alone would not touch it.
    m_poCam2DDevice->Destroy();
    delete m_poCam2DDevice;
    m_poCam2DDevice = nullptr;
}

void CAM2D::Init() {
    if (m_poCam2DDevice) m_poCam2DDevice->Init();
}
void CAM2D::Finish() {
    if (m_poCam2DDevice) m_poCam2DDevice->Finish();
}
void CAM2D::Enable() {
    if (m_poCam2DDevice) m_poCam2DDevice->Enable();
}
void CAM2D::Disable() {
    if (m_poCam2DDevice) m_poCam2DDevice->Disable();
}
// This can hold the caller: after more than MAX_FAILURES failed probes in a row, the resource runs
// its modal message loop until the camera is back.
void CAM2D::CheckConnection() {
    if (m_poCam2DDevice) m_poCam2DDevice->CheckConnection();
}

bool CAM2D::bIsNewFrame(int iDevice) {
    Cam2DDevice* poCam = poDevice(__LINE__);
    return poCam && poCam->bHasNewFrame(iDevice);
}

void CAM2D::GetImage(int iDevice, unsigned char* pucRGBA) {
    Cam2DDevice* poCam = poDevice(__LINE__);
    check_expanded(pucRGBA != nullptr, ERR_FILE, __LINE__, "No buffer for the camera picture");
    // The buffer must hold width x height x 4 bytes, for example 1,228,800 for 640 x 480.
    if (poCam && pucRGBA) poCam->GetImage(iDevice, pucRGBA);
}

int CAM2D::iGetWidth(int iDevice) {
    Cam2DDevice* poCam = poDevice(__LINE__);
    return poCam ? poCam->iGetWidth(iDevice) : 0;
}

int CAM2D::iGetHeight(int iDevice) {
    Cam2DDevice* poCam = poDevice(__LINE__);
    return poCam ? poCam->iGetHeight(iDevice) : 0;
}

void CAM2D::Update(int iDevice, float fDeltaT) {
    if (Cam2DDevice* poCam = poDevice(__LINE__)) poCam->Update(iDevice, fDeltaT);
}

// Without a device the answer is true, so a caller that skips on false still goes on to Update,
// where the missing device is reported.
bool CAM2D::bIsFrameDue(int iDevice) { return !m_poCam2DDevice || m_poCam2DDevice->bFrameDue(iDevice); }

void CAM2D::SetParam(int iDevice, _eCam2DParam eParam, int iValue) {
    // The value goes on unclamped; the valid ranges are known to the device, and this facade has
    // no call for them.
    if (Cam2DDevice* poCam = poDevice(__LINE__)) poCam->SetParam(iDevice, eParam, iValue);
}

void CAM2D::SetAutoMode(int iDevice, int iMode, int iDelayMs) {
    if (Cam2DDevice* poCam = poDevice(__LINE__)) poCam->SetAutoMode(iDevice, iMode, iDelayMs);
}
