// The effect-frame variables: the camera matrices, frame time and projection factors that the
// particles, the billboard users and the particle-systems manager share, captured once a frame
// between SFXBegin and SFXEnd.
#pragma once
#include "foundation/maths.h"

extern MTH_CMat4x4 oSFXViewMat;   // model-view of the display context (the camera's view)
extern MTH_CMat4x4 oSFXProjMat;   // projection
extern MTH_CMat4x4 oSFXVPMat;     // projection x view
extern MTH_CMat4x4 oSFXIViewMat;  // inverse of the view
extern float fSFXDeltaT;          // frame time, seconds
extern float fSFXTime;            // accumulated effect time
extern int iSFXFrame;             // effect frame counter
// 1 until the first SFXBegin.
extern float fSFXProjFact;
extern float fSFXInvProjFact;

// The projection factor from the projection of the previous frame: (0, 100, 100) through
// oSFXProjMat (MultVec3) gives (x', y', z'); q = y' / z', or 1.37237 when z' is 0;
// fSFXProjFact = 0.728665 |q|, fSFXInvProjFact its inverse.
void SFXBegin();
void SFXEnd();

// The capture of one frame, after the scene camera is set up: SFXBegin; the display context's
// projection (matrix mode 1) and model-view (mode 0) into oSFXProjMat and oSFXViewMat (kept as
// they were without a display context), the inverse view and projection x view; the frame
// time, frame count and time; SFXEnd.
void SFXCaptureFrame(float fDeltaT);
