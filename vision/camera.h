// Camera device and camera manager.
// Stand-ins until camera vision is built: no camera device ever exists, so every call does
// nothing.
#pragma once

class CStaticCamResource {
public:
    static void InstallFatalErrorCb(void (*pfCallback)());
};

class CAM2D {
public:
    static void Disable();
    static void Enable();
    static void CheckConnection();
};

class C2DCamMgr {
public:
    static void Create(unsigned int uiFrames);
    static void Destroy();
};
