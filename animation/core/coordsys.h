// The axis conversion applied to every imported position, rotation and scale.
//
// A conversion matrix for row vectors with its inverse, a scale permutation, and two derived
// flags: identity (every entry within KCore::Math::epsilon of the identity's) and mirror (the
// upper-left 3 x 3 determinant is 0 or negative).
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

class CoordinateSystem {
public:
    KCORE_MEMORY_CATEGORY(17)

    CoordinateSystem();
    // Y and Z swapped: (x, y, z) -> (x, z, y), (x, y, z, w) -> (x, z, y, -w), scales likewise.
    void InitSwapYZ();
    // Any conversion matrix; the inverse and the flags follow from it.
    void Init(const TMatrix<float>& conversion, unsigned int sx, unsigned int sy, unsigned int sz);

    bool IsIdentityConversion() const { return mIsIdentity; }
    bool IsMirrored() const { return mIsMirrored; }
    const TMatrix<float>& GetConversionMatrix() const { return mConversionMatrix; }
    const TMatrix<float>& GetInverseConversionMatrix() const { return mInverseConversionMatrix; }

    void ConvertVector3(TVector3<float>* vectors, unsigned int count) const;
    void ConvertQuaternion(TQuaternion<float>* quaternions, unsigned int count) const;
    void ConvertScale(TVector3<float>* scales, unsigned int count) const;

private:
    void DeriveFlags();

    TMatrix<float> mConversionMatrix;
    TMatrix<float> mInverseConversionMatrix;
    unsigned int mScaleIndices[3];
    bool mIsIdentity;
    bool mIsMirrored;
};

}  // namespace KCore
