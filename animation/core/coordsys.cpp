/*
 * Converts arrays of positions, rotations and scales in place to another axis convention. Setup
 * ends by deriving two flags from the matrix: identity makes the converters return at once, mirror
 * flips the sign of a rotation's w. Scales use an index permutation instead of the matrix, so the
 * two must be set to agree.
 */
#include "animation/core/coordsys.h"

#include <cmath>

#include "animation/core/kmath.h"

namespace KCore {

CoordinateSystem::CoordinateSystem() : mScaleIndices{0, 1, 2}, mIsIdentity(true), mIsMirrored(false) {
    DeriveFlags();
}

void CoordinateSystem::InitSwapYZ() {
    TMatrix<float> m;
    m(1, 1) = 0.0f;
    m(1, 2) = 1.0f;
    m(2, 1) = 1.0f;
    m(2, 2) = 0.0f;
    Init(m, 0, 2, 1);
}

void CoordinateSystem::Init(const TMatrix<float>& conversion, unsigned int sx, unsigned int sy, unsigned int sz) {
    mConversionMatrix = conversion;
    // Only a copy so far; DeriveFlags inverts it in place, and leaves it as is for an identity.
    mInverseConversionMatrix = conversion;
    mScaleIndices[0] = sx < 3 ? sx : 0;
    mScaleIndices[1] = sy < 3 ? sy : 1;
    mScaleIndices[2] = sz < 3 ? sz : 2;
    DeriveFlags();
}

void CoordinateSystem::DeriveFlags() {
    // Swapping Y and Z gives determinant -1, so it counts as mirrored.
    mIsMirrored = mConversionMatrix.Determinant3x3() <= 0.0f;
    mIsIdentity = true;
    for (int i = 0; i < 16 && mIsIdentity; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal.
        const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
        if (!(std::fabs(mConversionMatrix.m[i] - expected) <= Math::epsilon)) mIsIdentity = false;
    }
    if (!mIsIdentity) mInverseConversionMatrix.Inverse();
}

void CoordinateSystem::ConvertVector3(TVector3<float>* vectors, unsigned int count) const {
    if (mIsIdentity) return;
    for (unsigned int i = 0; i < count; ++i) vectors[i] = mConversionMatrix.Mul(vectors[i]);
}

void CoordinateSystem::ConvertQuaternion(TQuaternion<float>* quaternions, unsigned int count) const {
    if (mIsIdentity) return;
    for (unsigned int i = 0; i < count; ++i) {
        TQuaternion<float>& q = quaternions[i];
        const TVector3<float> v = mConversionMatrix.Mul(TVector3<float>(q.x, q.y, q.z));
        q.x = v.x;
        q.y = v.y;
        q.z = v.z;
        if (mIsMirrored) q.w = -q.w;
    }
}

void CoordinateSystem::ConvertScale(TVector3<float>* scales, unsigned int count) const {
    if (mIsIdentity) return;
    for (unsigned int i = 0; i < count; ++i) {
        // Copied first, since the permutation would otherwise read overwritten components: with
        // indices 0, 2, 1, (1, 2, 3) becomes (1, 3, 2).
        const float s[3] = {scales[i].x, scales[i].y, scales[i].z};
        scales[i] = TVector3<float>(s[mScaleIndices[0]], s[mScaleIndices[1]], s[mScaleIndices[2]]);
    }
}

}  // namespace KCore
