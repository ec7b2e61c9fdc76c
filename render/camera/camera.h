// The engine camera: a perspective projection, a look-at view written into its user's frame, the
// side planes of the view volume and a visibility wedge on the ground plane (x, z).
//
// The projection is kept in the graphics library's layout, as C_MTXFrustum writes it (read as
// MTH_CMat4x4 storage, that is the transpose of the engine layout). PrepareDC loads it through
// the display context without converting it, so the graphics library receives its transpose;
// for the symmetric frusta that Perspective makes, the library's perspective element selection
// gives the same x and y either way (only depth is distributed differently).
#pragma once
#include "foundation/maths.h"
#include "render/display/geom_frame.h"

class E3D_CDisplayContext;

class Camera {
public:
    enum { PLANE_LEFT = 0, PLANE_RIGHT = 1, PLANE_TOP = 2, PLANE_BOTTOM = 3 };
    enum { WEDGE_FORWARD = 0, WEDGE_LEFT = 1, WEDGE_RIGHT = 2 };

    Camera();
    virtual ~Camera() = default;
    // Loads the projection (unconverted) and, when the camera has a view frame, the view.
    virtual void PrepareDC(E3D_CDisplayContext* poDC);

    // fFov: vertical field of view in degrees. Also sets the display context's fog distances.
    void Perspective(float fFov, float fAspect, float fNear, float fFar);
    void Frustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
    // Writes the view into the view frame (nothing without one); a field of view (degrees)
    // other than the recorded one runs Perspective again with the recorded aspect, near and far.
    void LookAt(MTH_CPoint3 oEye, MTH_CPoint3 oTarget, MTH_CPoint3 oUp, float fFov);
    // A copy of the stored projection, in the graphics library's layout.
    void GetProjectionMatrix(MTH_CMat4x4& m) const { m = m_oProjection; }
    void UpdateClipPlanes(float fFov, float fAspect);
    void UpdateClippingPlanes();
    // Ground-plane test of the square of half side fWidth centred at (fX, fZ) against the wedge.
    // The corner offsets are cached across calls (and cameras) until the width changes.
    bool bIsVisible2DCentred(float fX, float fZ, float fWidth);

    // The frame LookAt writes into: owned by the camera's user, null until set.
    void SetViewFrame(GEOM_Frame* poFrame) { m_poViewFrame = poFrame; }
    GEOM_Frame* poGetViewFrame() const { return m_poViewFrame; }
    GEOM_Frame& roGetOwnFrame() { return m_oFrame; }
    void SetWedgeMargin(float fDegrees) { m_fWedgeMargin = fDegrees; }
    // The planes and aspect ratio that the next Perspective of LookAt takes; the projection
    // stays as it is until then.
    void SetNearFar(float fNear, float fFar) {
        m_fNear = fNear;
        m_fFar = fFar;
    }
    void SetAspect(float fAspect) { m_fAspect = fAspect; }

    float fGetNear() const { return m_fNear; }
    float fGetFar() const { return m_fFar; }
    float fGetLeft() const { return m_fLeft; }
    float fGetRight() const { return m_fRight; }
    float fGetBottom() const { return m_fBottom; }
    float fGetTop() const { return m_fTop; }
    float fGetAspect() const { return m_fAspect; }
    float fGetFov() const { return m_fFov; }
    float fGetHalfHorizontalFov() const { return m_fHalfHFov; }
    const MTH_CPlane& roGetPlane(int i) const { return m_aoPlanes[i]; }
    const MTH_CPlane& roGetEyePlane() const { return m_oEyePlane; }
    const MTH_CPoint2& roGetWedgeNormal(int i) const { return m_aoWedge[i]; }
    int iGetQuadrant(int i) const { return m_aiQuadrant[i]; }
    const MTH_CPoint3& roGetEye() const { return m_oEye; }
    const MTH_CPoint3& roGetTarget() const { return m_oTarget; }
    const MTH_CPoint3& roGetBackAxis() const { return m_oBack; }
    const MTH_CPoint3& roGetRightAxis() const { return m_oRight; }
    const MTH_CPoint3& roGetUpAxis() const { return m_oUp; }

private:
    float m_fNear = 1.0f;
    float m_fFar = 1000.0f;
    float m_fLeft = -1.0f;
    float m_fRight = 1.0f;
    float m_fBottom = -1.0f;
    float m_fTop = 1.0f;
    MTH_CPlane m_aoPlanes[4];  // left, right, top, bottom
    MTH_CPlane m_oEyePlane;
    float m_fWedgeMargin = 0.0f;
    GEOM_Frame* m_poViewFrame = nullptr;
    GEOM_Frame m_oFrame;
    float m_fHalfHFov = 0.0f;
    MTH_CPoint2 m_aoWedge[3];  // forward, left edge, right edge
    int m_aiQuadrant[3] = {0, 0, 0};
    MTH_CPoint3 m_oEye{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oTarget{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oBack{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oRight{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oUp{0.0f, 0.0f, 0.0f};
    float m_fAspect = 16.0f / 9.0f;
    float m_fFov = 0.0f;
    bool m_bFovSet = false;  // the vertical field of view is unset until the first Perspective
    MTH_CMat4x4 m_oProjection;
};
