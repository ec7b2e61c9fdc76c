/*
 * Keeps the scene graph's copy of the engine camera and derives clip planes from it on demand.
 * Setting either matrix marks the planes stale; UpdateFrustum rebuilds them if so. After
 * UpdateFromCorvaneCamera, UpdateFrustum must therefore run before the planes are read.
 */
#include "render/scene/graphcamera.h"

#include <cmath>

#include "render/camera/camera.h"

GraphFrustum::GraphFrustum() {
    const MTH_CPlane oZero = {MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 0.0f), 0.0f};
    for (MTH_CPlane& roPlane : m_aoPlanes) roPlane = oZero;
    m_oView.Identity();
    m_oProjection.Identity();
}

void GraphFrustum::SetProjectionMatrix(const MTH_CMat4x4& m) {
    m_oProjection = m;
    m_bFrustumDirty = true;
}

void GraphFrustum::SetViewMatrix(const MTH_CMat4x4& m) {
    m_oView = m;
    m_bFrustumDirty = true;
}

void GraphFrustum::UpdateFrustum() {
    if (m_bFrustumDirty) UpdateClippingPlanes();
}

void GraphFrustum::UpdateClippingPlanes() {
    // view · projection in the row-vector form; the maths library's a * b applies b first.
    const MTH_CMat4x4 v = m_oProjection * m_oView;
    // Column i of the row-vector form: m[i], m[4 + i], m[8 + i], m[12 + i].
    auto r = [&v](int i, float fSign, float* out) {
        for (int k = 0; k < 4; ++k) out[k] = fSign * v.m[4 * k + i];
    };
    // Read in pairs by plane: plane 0 takes column 2 with sign -1, giving r3 - r2, and plane 1 the
    // same column with +1.
    const int aiColumn[NB_PLANES] = {2, 2, 0, 0, 1, 1};
    const float afSign[NB_PLANES] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    for (int p = 0; p < NB_PLANES; ++p) {
        float r3[4], ri[4];
        r(3, 1.0f, r3);
        r(aiColumn[p], afSign[p], ri);
        float a = r3[0] + ri[0], b = r3[1] + ri[1], c = r3[2] + ri[2], d = r3[3] + ri[3];
        const float fLength = std::sqrt(a * a + b * b + c * c);
        // A zero normal, as from an all-zero matrix, would divide by zero; such a plane is stored
        // unscaled.
        if (fLength != 0.0f) {
            a /= fLength;
            b /= fLength;
            c /= fLength;
            d /= fLength;
        }
        MTH_CPlane& roPlane = m_aoPlanes[p];
        roPlane.normal = MTH_CPoint3(a, b, c);
        roPlane.distance = d;
        // The point of the plane nearest the origin: normal (0, 0, 1) with distance 5 gives (0, 0,
        // -5), where normal · point + distance is 0.
        roPlane.point = MTH_CPoint3(-d * a, -d * b, -d * c);
    }
    m_bFrustumDirty = false;
}

void GraphCamera::UpdateFromCorvaneCamera(Camera* poCamera) {
    MTH_CMat4x4 oProjection;
    poCamera->GetProjectionMatrix(oProjection);
    SetProjectionMatrix(oProjection);
    if (GEOM_Frame* poFrame = poCamera->poGetViewFrame()) {
        SetViewMatrix(poFrame->m_oMatrix);
        poFrame->GetPosition(&m_oPosition.x, &m_oPosition.y, &m_oPosition.z);
    } else {
        MTH_CMat4x4 oIdentity;
        oIdentity.Identity();
        SetViewMatrix(oIdentity);
        m_oPosition = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    }
}
