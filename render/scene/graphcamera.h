// The scene graph's camera: a movable object keeping copies of the engine camera's view and
// projection matrices and its position. The frustum part derives six clip planes from the two
// matrices; its box test reports every box visible, so the graph culls nothing by frustum.
#pragma once
#include "foundation/maths.h"
#include "render/scene/movableobject.h"

class Camera;

class GraphFrustum : public MovableObject {
public:
    enum { NB_PLANES = 6 };

    GraphFrustum();

    // Every box is visible.
    virtual bool bIsVisible(BV_AxisAligned& roBox) { return true; }
    // Recomputes the planes when a matrix changed since the last time.
    virtual void UpdateFrustum();
    // The six planes of view · projection, with ri column i of the product: r3 - r2, r3 + r2,
    // r3 + r0, r3 - r0, r3 - r1, r3 + r1, each normalised unless its normal is zero.
    virtual void UpdateClippingPlanes();
    virtual void SetProjectionMatrix(const MTH_CMat4x4& m);
    virtual void SetViewMatrix(const MTH_CMat4x4& m);
    virtual MTH_CMat4x4& roGetViewMatrix() { return m_oView; }

    MTH_CMat4x4& roGetProjectionMatrix() { return m_oProjection; }
    const MTH_CPlane& roGetPlane(int i) const { return m_aoPlanes[i]; }
    bool bIsFrustumDirty() const { return m_bFrustumDirty; }

protected:
    bool m_bFrustumDirty = true;
    MTH_CPlane m_aoPlanes[NB_PLANES];
    MTH_CMat4x4 m_oView;
    MTH_CMat4x4 m_oProjection;
};

class GraphCamera : public GraphFrustum {
public:
    GraphCamera() = default;

    // A camera has no extent: its own box stays empty.
    BV_AxisAligned oGetAABB() override { return m_oWorldAABB; }
    void UpdateRenderGroup() override {}
    // Copies the engine camera's projection, and its view frame's matrix and position (the
    // identity and the origin when it has no frame). The planes are not recomputed here.
    virtual void UpdateFromCorvaneCamera(Camera* poCamera);

    const MTH_CPoint3& roGetPosition() const { return m_oPosition; }

protected:
    MTH_CPoint3 m_oPosition{0.0f, 0.0f, 0.0f};
};
