/*
 * Grows a box in place to take in another, settling the empty and infinite cases first because
 * their corners mean nothing.
 */
#include "render/scene/bv_axisaligned.h"

#include <algorithm>

void BV_AxisAligned::Merge(const BV_AxisAligned& b) {
    if (b.bIsNull() || bIsInfinite()) return;
    if (b.bIsInfinite()) {
        SetInfinite();
        return;
    }
    // Copied, not compared: the default zero corners would stretch a box from 2 to 5 into one from
    // 0 to 5.
    if (bIsNull()) {
        m_oMax = b.m_oMax;
        m_oMin = b.m_oMin;
        m_iExtent = EXTENT_FINITE;
        return;
    }
    m_oMax = MTH_CPoint3(std::max(m_oMax.x, b.m_oMax.x), std::max(m_oMax.y, b.m_oMax.y), std::max(m_oMax.z, b.m_oMax.z));
    m_oMin = MTH_CPoint3(std::min(m_oMin.x, b.m_oMin.x), std::min(m_oMin.y, b.m_oMin.y), std::min(m_oMin.z, b.m_oMin.z));
}
