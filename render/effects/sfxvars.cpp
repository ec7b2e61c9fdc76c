/*
 * Holds the camera matrices, timing and projection factors shared by the effects code;
 * SFXCaptureFrame refreshes them, and until then the matrices are identity and the factors 1.
 */
#include "render/effects/sfxvars.h"

#include <cmath>

#include "render/display/displaycontext.h"

namespace {

MTH_CMat4x4 Identity() {
    MTH_CMat4x4 m;
    m.Identity();
    return m;
}

}  // namespace

MTH_CMat4x4 oSFXViewMat = Identity();
MTH_CMat4x4 oSFXProjMat = Identity();
MTH_CMat4x4 oSFXVPMat = Identity();
MTH_CMat4x4 oSFXIViewMat = Identity();
float fSFXDeltaT = 0.0f;
float fSFXTime = 0.0f;
int iSFXFrame = 0;
float fSFXProjFact = 1.0f;
float fSFXInvProjFact = 1.0f;

void SFXBegin() {
    MTH_CPoint3 oProjected;
    oSFXProjMat.MultVec3(MTH_CPoint3(0.0f, 100.0f, 100.0f), oProjected);
    // An identity projection gives q = 1 and a factor of 0.728665. The fallback avoids dividing by
    // zero and brings the factor to about 1.
    const float q = oProjected.z != 0.0f ? oProjected.y / oProjected.z : 1.37237f;
    fSFXProjFact = 0.728665f * std::fabs(q);
    fSFXInvProjFact = 1.0f / fSFXProjFact;
}

void SFXEnd() {}

void SFXCaptureFrame(float fDeltaT) {
    SFXBegin();
    if (gDC) {
        gDC->GetMatrix(E3D_MM_PROJECTION, oSFXProjMat);
        gDC->GetMatrix(E3D_MM_MODELVIEW, oSFXViewMat);
    }
    oSFXViewMat.Inverse(oSFXIViewMat);
    oSFXVPMat = oSFXProjMat;
    oSFXVPMat.Concat(oSFXViewMat);
    fSFXDeltaT = fDeltaT;
    ++iSFXFrame;
    fSFXTime += fDeltaT;
    SFXEnd();
}
