#include "render/camera/camera.h"

#include <cmath>

#include "render/display/dc_ngcgx.h"
#include "render/display/displaycontext.h"
#include "sdk/mtx/mtx.h"

namespace {

constexpr float kDegToRad = 0.0174533f;
constexpr double kPi = 3.14159265358979323846;

// 0: x >= 0, y >= 0; 1: x < 0, y >= 0; 2: x < 0, y < 0; 3: x >= 0, y < 0.
int iQuadrant(const MTH_CPoint2& n) {
    if (n.y >= 0.0f) return n.x >= 0.0f ? 0 : 1;
    return n.x < 0.0f ? 2 : 3;
}

float fDot(const MTH_CPoint2& a, const MTH_CPoint2& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

Camera::Camera() {
    const MTH_CPlane oZero = {MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 0.0f), 0.0f};
    for (MTH_CPlane& roPlane : m_aoPlanes) roPlane = oZero;
    m_oEyePlane = oZero;
    for (MTH_CPoint2& roNormal : m_aoWedge) roNormal = MTH_CPoint2::Zero;
    m_oProjection.Identity();
}

void Camera::Perspective(float fFov, float fAspect, float fNear, float fFar) {
    m_fAspect = fAspect;
    m_fFov = fFov;
    m_bFovSet = true;
    m_fNear = fNear;
    m_fFar = fFar;
    m_fHalfHFov = 0.5f * fFov * fAspect;
    const float t = static_cast<float>(std::tan(fFov * kPi / 360.0));
    const float fTop = fNear * t;
    const float fRight = fTop * fAspect;
    Frustum(-fRight, fRight, -fTop, fTop, fNear, fFar);
    DC_NgcGX::ms_fFogNear = fNear;
    DC_NgcGX::ms_fFogFar = fFar;
    if (gDC && gDC->bIsEnabled(E3D_S_FOG)) {
        // Enabling an enabled setting under the force flag applies the fog again.
        const unsigned char bForce = gDC->m_bForce;
        gDC->m_bForce = 1;
        gDC->Enable(E3D_S_FOG);
        gDC->m_bForce = bForce;
    }
    UpdateClipPlanes(fFov, fAspect);
}

void Camera::Frustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
    C_MTXFrustum(reinterpret_cast<Mtx44Ptr>(m_oProjection.m), fTop, fBottom, fLeft, fRight, fNear, fFar);
    m_fLeft = fLeft;
    m_fRight = fRight;
    m_fBottom = fBottom;
    m_fTop = fTop;
    m_fNear = fNear;
    m_fFar = fFar;
}

// Each side plane passes through the eye (the origin) and two far corners of the volume.
void Camera::UpdateClipPlanes(float fFov, float fAspect) {
    const float t = static_cast<float>(std::tan(fFov * 0.5 * kPi / 180.0));
    const float fY = m_fFar * t, fX = fAspect * fY, fZ = m_fFar;
    MTH_CPoint3 aoCorners[4][2] = {
        {{-fX, -fY, fZ}, {-fX, fY, fZ}},  // left
        {{fX, fY, fZ}, {fX, -fY, fZ}},    // right
        {{-fX, fY, fZ}, {fX, fY, fZ}},    // top
        {{fX, -fY, fZ}, {-fX, -fY, fZ}},  // bottom
    };
    MTH_CPoint3 oOrigin(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        m_aoPlanes[i].CreateFromVectors(aoCorners[i][0], aoCorners[i][1], oOrigin);
        m_aoPlanes[i].distance = 0.0f;
    }
    m_oEyePlane.normal = m_oBack;
    m_oEyePlane.point = m_oEye;
    m_oEyePlane.distance = -(m_oBack.x * m_oEye.x + m_oBack.y * m_oEye.y + m_oBack.z * m_oEye.z);
}

void Camera::LookAt(MTH_CPoint3 oEye, MTH_CPoint3 oTarget, MTH_CPoint3 oUp, float fFov) {
    if (!m_poViewFrame) return;
    Mtx oView;
    const Point3d oEyeVec = {oEye.x, oEye.y, oEye.z}, oTargetVec = {oTarget.x, oTarget.y, oTarget.z};
    const Vec oUpVec = {oUp.x, oUp.y, oUp.z};
    C_MTXLookAt(oView, &oEyeVec, &oUpVec, &oTargetVec);
    MtxToMth44(oView, m_poViewFrame->m_oMatrix);
    // Perspective (and the eye plane it builds) runs before the new eye and axes are recorded.
    if (!m_bFovSet || fFov != m_fFov) Perspective(fFov, m_fAspect, m_fNear, m_fFar);
    m_oEye = oEye;
    m_oTarget = oTarget;
    m_oRight = MTH_CPoint3(oView[0][0], oView[0][1], oView[0][2]);
    m_oUp = MTH_CPoint3(oView[1][0], oView[1][1], oView[1][2]);
    m_oBack = MTH_CPoint3(oView[2][0], oView[2][1], oView[2][2]);
    UpdateClippingPlanes();
}

// The wedge: the forward normal and the two edge normals of the horizontal field of view (plus
// the margin), from the back axis laid onto the ground plane.
void Camera::UpdateClippingPlanes() {
    float vx = m_oBack.x, vz = m_oBack.z;
    const float fLength = std::sqrt(vx * vx + vz * vz);
    if (fLength != 0.0f) {
        vx /= fLength;
        vz /= fLength;
    }
    const float fAngle = (m_fHalfHFov + m_fWedgeMargin) * kDegToRad;
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    m_aoWedge[WEDGE_FORWARD] = MTH_CPoint2(-vx, -vz);
    m_aoWedge[WEDGE_LEFT] = MTH_CPoint2(vz * c - vx * s, -(vx * c + vz * s));
    m_aoWedge[WEDGE_RIGHT] = MTH_CPoint2(-(vx * s + vz * c), vx * c - vz * s);
    for (int i = 0; i < 3; ++i) m_aiQuadrant[i] = iQuadrant(m_aoWedge[i]);
    bIsVisible2DCentred(0.0f, 0.0f, -1.0f);
}

// The corner tested against a normal is the square's corner furthest along it, so a square is
// refused only when it lies wholly behind one of the three lines.
bool Camera::bIsVisible2DCentred(float fX, float fZ, float fWidth) {
    static float s_fLastWidth = -1.0f;
    static float a4XOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static float a4YOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static MTH_CPoint2 s_aoCorner[3] = {MTH_CPoint2::Zero, MTH_CPoint2::Zero, MTH_CPoint2::Zero};
    static bool s_abCornerDone[3] = {false, false, false};
    auto oCorner = [this](int iNormal) {
        if (!s_abCornerDone[iNormal]) {
            const int q = m_aiQuadrant[iNormal];
            s_aoCorner[iNormal] = MTH_CPoint2(a4XOffset[q], a4YOffset[q]);
            s_abCornerDone[iNormal] = true;
        }
        return s_aoCorner[iNormal];
    };
    if (fWidth != s_fLastWidth) {
        const float w = fWidth;
        const float aX[4] = {w, -w, -w, w}, aY[4] = {w, w, -w, -w};
        for (int i = 0; i < 4; ++i) {
            a4XOffset[i] = aX[i];
            a4YOffset[i] = aY[i];
        }
        s_fLastWidth = fWidth;
        for (bool& rbDone : s_abCornerDone) rbDone = false;
        oCorner(WEDGE_LEFT);
    }
    const MTH_CPoint2 d(fX - m_oEye.x, fZ - m_oEye.z);
    if (fDot(m_aoWedge[WEDGE_LEFT], d + oCorner(WEDGE_LEFT)) < 0.0f) return false;
    if (fDot(m_aoWedge[WEDGE_RIGHT], d + oCorner(WEDGE_RIGHT)) < 0.0f) return false;
    const float f = fDot(m_aoWedge[WEDGE_FORWARD], d + oCorner(WEDGE_FORWARD));
    if (f < 0.0f) return false;
    return f <= m_fFar;
}

void Camera::PrepareDC(E3D_CDisplayContext* poDC) {
    poDC->MatrixMode(E3D_MM_PROJECTION);
    poDC->LoadMatrix(m_oProjection);
    if (m_poViewFrame) {
        poDC->MatrixMode(E3D_MM_MODELVIEW);
        poDC->LoadMatrix(m_poViewFrame->m_oMatrix);
    }
}
