#include "render/scene/movableobject.h"

#include <cmath>
#include <cstdio>

#include "render/scene/node.h"

void MovableObject::SetName(const char* szName) { std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : ""); }

MTH_CMat4x4 MovableObject::roGetNodeWorldTransform() {
    if (m_poParentNode) return m_poParentNode->oGetDerivedMatrix();
    MTH_CMat4x4 oIdentity;
    oIdentity.Identity();
    return oIdentity;
}

void MovableObject::SetCustomRenderGroup(int iGroup) {
    if (iGroup > 1) {
        m_bCustomGroup = true;
        m_iCustomGroup = iGroup;
    } else {
        m_bCustomGroup = false;
    }
}

// The box's centre goes through the matrix as a point and its half extents through the absolute
// values of the matrix's 3 x 3 part: one point transform instead of eight corners.
BV_AxisAligned MovableObject::oGetWorldAABB(bool bUpdate) {
    if (!bUpdate) return m_oWorldAABB;
    MTH_CMat4x4 w = roGetNodeWorldTransform();
    const BV_AxisAligned oBox = oGetAABB();
    m_oWorldAABB.m_iExtent = oBox.m_iExtent;
    if (!oBox.bIsFinite()) return m_oWorldAABB;
    m_oWorldAABB.m_oMax = oBox.m_oMax;
    m_oWorldAABB.m_oMin = oBox.m_oMin;
    if (w.m[3] != 0.0f || w.m[7] != 0.0f || w.m[11] != 0.0f || w.m[15] != 1.0f) return m_oWorldAABB;
    const float c[3] = {(oBox.m_oMax.x + oBox.m_oMin.x) / 2.0f, (oBox.m_oMax.y + oBox.m_oMin.y) / 2.0f,
                        (oBox.m_oMax.z + oBox.m_oMin.z) / 2.0f};
    const float h[3] = {(oBox.m_oMax.x - oBox.m_oMin.x) / 2.0f, (oBox.m_oMax.y - oBox.m_oMin.y) / 2.0f,
                        (oBox.m_oMax.z - oBox.m_oMin.z) / 2.0f};
    MTH_CPoint3 oCentre(c[0], c[1], c[2]);
    w.MultAffineVec3t(oCentre, oCentre);
    float hw[3];
    // Row i of the row-vector form is m[4i .. 4i + 2].
    for (int j = 0; j < 3; ++j)
        hw[j] = h[0] * std::fabs(w.m[j]) + h[1] * std::fabs(w.m[4 + j]) + h[2] * std::fabs(w.m[8 + j]);
    m_oWorldAABB.m_oMax = MTH_CPoint3(oCentre.x + hw[0], oCentre.y + hw[1], oCentre.z + hw[2]);
    m_oWorldAABB.m_oMin = MTH_CPoint3(oCentre.x - hw[0], oCentre.y - hw[1], oCentre.z - hw[2]);
    return m_oWorldAABB;
}
