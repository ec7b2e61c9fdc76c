/*
 * Flies a Camera by bound commands, from a heading and a tilt kept between frames. Init sets the
 * projection and the first view, Update works out the new eye, target, up and view direction, and
 * SetAsCurrent hands eye, target and up to m_oCamera and loads the matrices. Update starts from
 * the eye that m_oCamera recorded at its last LookAt, not from m_oEye, so SetAsCurrent must run
 * between two updates for the movement to add up. RadialCamera sets the eye from m_oTarget instead
 * and also waits for SetAsCurrent.
 */
#include "render/camera/debugcam.h"

#include <cmath>

#include "foundation/deltatime.h"
#include "foundation/fastmath.h"
#include "foundation/peripheral.h"
#include "render/display/displaycontext.h"
#include "render/shader/shadermgr.h"

float CCamera::s_fXZStepFact = 200.0f;
float CCamera::s_fYStepFact = 200.0f;
float CCamera::s_fAStepFact = 40.0f;
float CCamera::s_fBStepFact = 40.0f;

namespace {

constexpr float kWindow = 0.25f;

MTH_CPoint3 Scaled(const MTH_CPoint3& v, float f) { return MTH_CPoint3(v.x * f, v.y * f, v.z * f); }

MTH_CPoint3 Cross(const MTH_CPoint3& a, const MTH_CPoint3& b) {
    return MTH_CPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The vector of unit length, or the vector itself when it is zero.
MTH_CPoint3 Unit(const MTH_CPoint3& v) {
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return fLength != 0.0f ? Scaled(v, 1.0f / fLength) : v;
}

MTH_CPoint3 Rotated(MTH_CPoint3 oAxis, float fDegrees, const MTH_CPoint3& v) {
    MTH_CMat4x4 oRotation;
    oRotation.Rotate(oAxis, fDegrees);
    MTH_CPoint3 oOut;
    oRotation.MultVec3(v, oOut);
    return oOut;
}

}  // namespace

CCamera::CCamera(const char* szBindings) {
    if (szBindings) m_oBindings.Init(szBindings, 0);
    for (MTH_CAverager& roAverager : m_aoAveragers) roAverager.Init(0.0f, kWindow);
}

void CCamera::Init(MTH_CPoint3& roPosition, MTH_CPoint3& roTarget, float fFov, float fAspect) {
    m_iPort = 0;
    m_fFov = fFov;
    m_oFrame.Identity();
    // LookAt returns at once without a view frame, so this has to come before it.
    m_oCamera.SetViewFrame(&m_oFrame);
    if (fAspect <= 0.0f) {
        const E3D_CScreen* poScreen = gDC ? gDC->poScreen() : nullptr;
        const bool bSized = poScreen && poScreen->m_iWidth > 0 && poScreen->m_iHeight > 0;
        fAspect = bSized ? static_cast<float>(poScreen->m_iWidth) / static_cast<float>(poScreen->m_iHeight)
                         : 640.0f / 480.0f;
    }
    m_oCamera.Perspective(fFov, fAspect, 25.0f, 20000000.0f);
    m_oUp = MTH_CPoint3(0.0f, 0.0f, 1.0f);
    m_oCamera.LookAt(roPosition, roTarget, m_oUp, fFov);
    m_oEye = roPosition;
    m_oTarget = roTarget;
    m_oHeading = Unit(roTarget - roPosition);
    m_oViewDir = m_oHeading;
    m_fTilt = 0.0f;
}

void CCamera::Update(float fDeltaT) {
    // Read before the early return, or a second press could not release the hold.
    if (m_oBindings.bJustPressed("Hold")) m_bHold = !m_bHold;
    if (m_bHold) return;

    MTH_CPoint3 oEye = m_oCamera.roGetEye();
    MTH_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    MTH_CPoint3 oHeading = Unit(m_oHeading);
    // Points right: heading (0, 1, 0) and up (0, 0, 1) give (1, 0, 0). Swapping the operands would
    // reverse Left and Right.
    MTH_CPoint3 oSide = Cross(oHeading, oUp);

    float fXZ = s_fXZStepFact, fY = s_fYStepFact, fA = s_fAStepFact, fB = s_fBStepFact;
    const bool bSlow = m_iPort >= 0 && m_iPort < IPT_PeripheralControllerNGC::NB_SLOTS &&
                       gaInput[m_iPort].m_aucDown[SLOW_INPUT] != 0;
    if (bSlow) {
        fXZ *= 1.0f / 3.0f;
        fA *= 1.0f / 3.0f;
    }
    // From speed to distance: 200 units per second over a frame of 0.02 s makes 4. The fDeltaT
    // argument goes only to CheckNewPos.
    fXZ *= gfDeltaT;
    fY *= gfDeltaT;
    fA *= gfDeltaT;
    fB *= gfDeltaT;
    // How far a held command goes with the step.
    auto Amount = [this](const char* szCommand, float fStep) {
        return m_oBindings.bCommand(szCommand) ? fStep * m_oBindings.fCommand(szCommand) * m_oBindings.fFact(szCommand)
                                               : 0.0f;
    };

    const float fTurn = Amount("pitchleft", fA) - Amount("pitchright", fA);
    if (m_oBindings.bCommand("pitchleft") || m_oBindings.bCommand("pitchright")) {
        oHeading = Rotated(oUp, fTurn, oHeading);
        oSide = Rotated(oUp, fTurn, oSide);
        oUp = Cross(oSide, oHeading);
    }
    m_fTilt += Amount("yawup", fB) - Amount("yawdown", fB);
    // Stored before the tilt is applied: m_fTilt already holds the sum of all tilting, and a
    // tilted heading would add it again at the next update.
    m_oHeading = oHeading;

    const MTH_CPoint3 oView = Rotated(oSide, m_fTilt, oHeading);
    const MTH_CPoint3 oTiltedUp = Cross(oSide, oView);
    oEye = oEye + Scaled(oView, Amount("Forward", fXZ) - Amount("Backward", fXZ));
    oEye = oEye + Scaled(oSide, Amount("Right", fXZ) - Amount("Left", fXZ));
    oEye = oEye + Scaled(oTiltedUp, Amount("Up", fY) - Amount("Down", fY));
    m_oEye = oEye;
    m_oTarget = oEye + oView;
    m_oUp = oTiltedUp;
    m_oViewDir = oView;

    // Called once the new eye is stored and before the shader manager gets it, so an override can
    // still correct m_oEye.
    CheckNewPos(fDeltaT);
    GEOM_MatShaderMgr::SetEyePositionDirection(m_oEye, m_oViewDir);
}

void CCamera::SetAsCurrent() {
    m_oCamera.LookAt(m_oEye, m_oTarget, m_oUp, m_fFov);
    if (gDC) m_oCamera.PrepareDC(gDC);
}

void CCamera::RadialCamera(float fDeltaT, float fHeight, float fDistance, float fB, float fA) {
    const float a = m_aoAveragers[0].fAverager(fDeltaT, fA, kWindow);
    const float b = m_aoAveragers[1].fAverager(fDeltaT, fB, kWindow);
    const float d = m_aoAveragers[2].fAverager(fDeltaT, fDistance, kWindow);
    // Runs from the eye to the target: with both angles 0 and d 10 it is (-10, 0, 0), which puts
    // the eye 10 along +x before fHeight is added to y.
    const MTH_CPoint3 oOffset(-d * fCos(b) * fCos(a), -d * fSin(a), -d * fSin(b) * fCos(a));
    m_oEye = m_oTarget - oOffset;
    m_oEye.y += fHeight;
    m_oUp = MTH_CPoint3(0.0f, 0.0f, 1.0f);
}
