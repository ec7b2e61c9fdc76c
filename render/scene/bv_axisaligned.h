// The axis-aligned bounding box shared by movable objects, scene nodes and geometry: empty,
// finite (its two corners) or infinite.
#pragma once
#include "foundation/maths.h"

class BV_AxisAligned {
public:
    enum EExtent { EXTENT_NULL = 0, EXTENT_FINITE = 1, EXTENT_INFINITE = 2 };

    BV_AxisAligned() = default;
    BV_AxisAligned(const MTH_CPoint3& oMax, const MTH_CPoint3& oMin) : m_oMax(oMax), m_oMin(oMin), m_iExtent(EXTENT_FINITE) {}

    bool bIsNull() const { return m_iExtent == EXTENT_NULL; }
    bool bIsFinite() const { return m_iExtent == EXTENT_FINITE; }
    bool bIsInfinite() const { return m_iExtent == EXTENT_INFINITE; }
    void SetNull() { m_iExtent = EXTENT_NULL; }
    void SetInfinite() { m_iExtent = EXTENT_INFINITE; }

    // The union with b: an empty b changes nothing, an infinite box stays infinite, an infinite b
    // makes this box infinite; two finite boxes give the box around both.
    void Merge(const BV_AxisAligned& b);

    MTH_CPoint3 m_oMax{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oMin{0.0f, 0.0f, 0.0f};
    int m_iExtent = EXTENT_NULL;  // EExtent; only a finite box uses its corners
};
