// A light: a movable object hung on a scene node, whose position and direction come from the
// node's world transform, with a diffuse colour, a shininess and the two graphics-library light
// objects that LightMgr::BindLight loads.
#pragma once
#include "render/display/displaycontext.h"
#include "render/scene/movableobject.h"
#include "sdk/gx/gx.h"

class Light : public MovableObject {
public:
    enum ELightType {
        LIGHTTYPE_WORLD = 0,     // the primary object at the world position
        LIGHTTYPE_SPECULAR = 1,  // the primary object in view space, with a specular direction
        LIGHTTYPE_PAIR = 2,      // the primary in view space and a black specular secondary next
    };

    Light();

    // A light has no extent and puts nothing into the render groups.
    BV_AxisAligned oGetAABB() override { return m_oWorldAABB; }
    void UpdateRenderGroup() override {}

    E3D_Color oGetDiffuseColor() const { return m_oDiffuse; }
    // The node's world position; the origin on no node.
    MTH_CPoint3 oGetPosition();
    // d turned by the node's world orientation; d itself on no node.
    MTH_CPoint3 oGetDirection(MTH_CPoint3 d);
    // The coefficients become 0, s/2, 0, 1 - s/2.
    void SetShininess(float fShininess);
    float fGetShininess() const { return m_fShininess; }
    const float* pfGetShininessCoefficients() const { return m_afShininess; }
    int iGetType() const { return m_eType; }
    GXLightObj* poGetPrimaryLightObject() { return &m_oPrimary; }
    GXLightObj* poGetSecondaryLightObject() { return &m_oSecondary; }

protected:
    E3D_Color m_oDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    float m_afShininess[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fShininess = 0.0f;
    GXLightObj m_oPrimary{};
    GXLightObj m_oSecondary{};
    int m_eType = LIGHTTYPE_PAIR;
};
