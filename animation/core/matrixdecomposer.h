// KCore::MatrixDecomposer: splits an affine 4 x 4 matrix into translation, rotation, stretch
// rotation, stretch factors and determinant sign by Shoemake's polar decomposition (Newton
// iteration M = Q S, Jacobi sweeps on the stretch S, stretch axes snuggled towards the identity).
//
// Everything is single precision; the input is a row-vector matrix and is transposed first (the
// helpers work on column-vector matrices with the translation in the fourth column). The returned
// scale carries the determinant sign. A near-unit scale is reported as exactly (1, 1, 1), a
// near-uniform one with an identity stretch rotation. A matrix with a non-finite element, or
// whose decomposition leaves single precision, gives the identity parts; the polar iteration
// stops after kMaxPolarRounds rounds.
#pragma once

#include "animation/core/matrix.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

class MatrixDecomposer {
public:
    typedef float HMatrix[4][4];
    static const HMatrix IdentityMatrix;
    static constexpr unsigned int kMaxPolarRounds = 100;

    explicit MatrixDecomposer(const TMatrix<float>& matrix);

    const TQuaternion<float>& GetRotation() const { return mRotation; }
    const TQuaternion<float>& GetScaleRotation() const { return mScaleRotation; }
    const TVector3<float>& GetScale() const { return mScale; }
    const TVector3<float>& GetTranslation() const { return mTranslation; }
    float GetDeterminantSign() const { return mSign; }
    // Rounds the polar iteration took (0 for a rejected matrix).
    unsigned int GetPolarRounds() const { return mPolarRounds; }

    // The published helpers, on column-vector matrices.
    static TQuaternion<float> QuatFromMatrix(const HMatrix m);
    static int FindMaxCol(const HMatrix m);
    static void DoRank1(HMatrix m, HMatrix q);
    static void DoRank2(HMatrix m, HMatrix madjT, HMatrix q);
    // Q and S of M = Q S; returns the determinant of the last iterate (0 on the rank-deficient path).
    float PolarDecomp(const HMatrix m, HMatrix q, HMatrix s);
    // The eigenvalues of the symmetric S (w = 1), the eigenvectors in the columns of U.
    static TVector4<float> SpectralDecomp(const HMatrix s, HMatrix u);
    // The quaternion p for which q p is closest to the identity; permutes k to go with q p.
    static TQuaternion<float> Snuggle(TQuaternion<float> q, TVector4<float>* k);
    void DecompAffine(const HMatrix a);

private:
    void SetIdentityParts();

    TQuaternion<float> mRotation;
    TQuaternion<float> mScaleRotation;
    TVector3<float> mScale;
    TVector3<float> mTranslation;
    float mSign;
    unsigned int mPolarRounds;
};

}  // namespace KCore
