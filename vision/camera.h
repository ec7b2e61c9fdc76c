// Camera device and camera manager.
// Stand-ins until camera vision is built: no camera device ever exists, so the device calls do
// nothing but count the capture pauses; the manager's frame pump hands every frame to the
// tracker stand-in, and its camera texture holds a plain picture.
#pragma once

class GEOM_MatTexUnitManual;

class CStaticCamResource {
public:
    static void InstallFatalErrorCb(void (*pfCallback)());
};

class CAM2D {
public:
    // Capture paused and resumed; pauses nest, the count never goes below 0.
    static void Disable();
    static void Enable();
    static bool bIsEnabled() { return m_iPauses == 0; }
    static void CheckConnection();

    static int m_iPauses;
};

class C2DCamMgr {
public:
    static constexpr int CAM_WIDTH = 320;
    static constexpr int CAM_HEIGHT = 240;
    static constexpr const char* CAM_UNIT_NAME = "(Camera2DConcept1)";

    static void Create(unsigned int uiFrames);
    static void Destroy();
    // The frame pump of a phase, in its memory block, and the camera texture unit CAM_UNIT_NAME
    // (CAM_WIDTH x CAM_HEIGHT, RGBA32, in the current block and texture group; null when no
    // texture can be made).
    static void Init(unsigned int uiMemBlock, unsigned int uiReserved);
    // Forgets the unit (it goes with its block and texture group).
    static void Finish();
    // A camera frame arrives with every update and runs the tracker.
    static void Update(float fDeltaT, bool bTrack, bool bReserved);
    // Uploads the last frame into the camera texture.
    static void UpdateImage();

    static bool m_bNewFrame;  // a frame arrived in this update
    static GEOM_MatTexUnitManual* m_poCamMat;
};
