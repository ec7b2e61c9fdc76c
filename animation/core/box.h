// Axis-aligned and oriented boxes.
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/vector.h"

namespace KCore {

// Empty until a point is taken in: minimum +3.40282e38 and maximum -3.40282e38 on every axis.
template <typename T>
struct TAABB {
    TVector3<T> mMin, mMax;

    TAABB() { Init(); }
    void Init() {
        mMin = TVector3<T>(T(3.40282e+38), T(3.40282e+38), T(3.40282e+38));
        mMax = TVector3<T>(T(-3.40282e+38), T(-3.40282e+38), T(-3.40282e+38));
    }
    void Encapsulate(const TVector3<T>& p) {
        if (p.x < mMin.x) mMin.x = p.x;
        if (p.y < mMin.y) mMin.y = p.y;
        if (p.z < mMin.z) mMin.z = p.z;
        if (p.x > mMax.x) mMax.x = p.x;
        if (p.y > mMax.y) mMax.y = p.y;
        if (p.z > mMax.z) mMax.z = p.z;
    }
    const TVector3<T>& GetMin() const { return mMin; }
    const TVector3<T>& GetMax() const { return mMax; }
};

// Oriented box: its transformation, then its extents and its centre.
template <typename T>
struct TOBB {
    TMatrix<T> mTransformation;
    TVector3<T> mExtents;
    TVector3<T> mCenter;

    TOBB() : mExtents(T(-3.40282e+38), T(-3.40282e+38), T(-3.40282e+38)) {}
};

}  // namespace KCore
