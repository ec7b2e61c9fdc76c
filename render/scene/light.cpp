/*
 * Answers where a light is and which way it points from its parent node at every call, storing
 * neither, and derives the shininess coefficients.
 */
#include "render/scene/light.h"

#include "render/scene/node.h"

Light::Light() { SetShininess(40.0f); }

MTH_CPoint3 Light::oGetPosition() {
    if (!m_poParentNode) return MTH_CPoint3(0.0f, 0.0f, 0.0f);
    return m_poParentNode->oGetWorldPosition();
}

MTH_CPoint3 Light::oGetDirection(MTH_CPoint3 d) {
    if (!m_poParentNode) return d;
    return m_poParentNode->oGetWorldOrientation() * d;
}

void Light::SetShininess(float fShininess) {
    m_fShininess = fShininess;
    m_afShininess[0] = 0.0f;
    // For the default 40 the coefficients are 0, 20, 0, -19; the second and last add up to 1.
    m_afShininess[1] = fShininess / 2.0f;
    m_afShininess[2] = 0.0f;
    m_afShininess[3] = 1.0f - fShininess / 2.0f;
}
