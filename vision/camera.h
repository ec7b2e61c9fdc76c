// The camera manager (frame pump): creates the camera device at start-up, prepares the camera
// texture and the frame buffer for each phase, and once a frame pulls the newest camera picture,
// hands it to the motion tracker (workout) or the body scanner (menus), and later uploads it to
// the camera texture CAM_UNIT_NAME that the virtual screens show.
//
// m_frame_buffer holds the last picture taken (vision/cam2d.h: mirrored RGBA, the device's width
// x height, 320 x 240), the input of the tracker and the scanner.
#pragma once

#include "vision/cam2d.h"

class CTex;
class GEOM_MatTexUnitManual;

class C2DCamMgr {
public:
    static constexpr const char* CAM_UNIT_NAME = "(Camera2DConcept1)";
    static constexpr int FRAME_ALIGNMENT = 32;

    // The camera device at 320 x 240, its memory block uiMemBlock (4 at start-up).
    static void Create(unsigned int uiMemBlock);
    static void Destroy();
    // Per phase: the device initialised, the camera texture unit (RGBA32, the device's size, in
    // the texture manager's group; the display context's group is uiTexGroup meanwhile) and the
    // frame buffer, both in uiMemBlock, where they stay until the phase's block ends. Capturing on.
    static void Init(unsigned int uiMemBlock, unsigned int uiTexGroup);
    // Closes the camera.
    static void Finish();
    // Marks the device initialised again after a Finish: the next update reopens the camera.
    static void ReInit();
    // Capturing off, or back on (a toggle).
    static void Pause();
    // While capturing: polls the camera, takes its new frame into m_frame_buffer and runs the
    // tracker (bTracker) and the scanner (bScanner), telling them whether a frame came.
    static void Update(float fDeltaT, bool bTracker, bool bScanner);
    // Asked before Update: false only when the next Update certainly takes no frame (m_bNewFrame
    // false), as a fixed-step run can tell; true while not capturing (a resume may come first).
    static bool bFrameDue();
    // While capturing, a frame taken since the last upload goes into the camera texture.
    static void UpdateImage();
    static void SetAutoMode(bool bMode, int iDelayMs);

    static unsigned int m_uiBlock;
    static unsigned int m_uiTexGroup;
    static bool m_bNewFrame;  // a frame was taken in the last update that ran
    static CTex* m_poCamTex;
    static GEOM_MatTexUnitManual* m_poCamMat;
    static unsigned char* m_frame_buffer;
    static bool m_new_frame;  // a frame was taken and not yet uploaded
    static bool m_bCapturing;
};
