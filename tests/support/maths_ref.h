// Reference linear algebra for the maths cross-checks, computed by an independent library (Eigen).
// Its templates are instantiated once, in maths_ref.cpp, rather than in every test unit that checks
// against them. Matrices are indexed (row, column) and multiply column vectors.
#pragma once
#include <complex>
#include <vector>

namespace mref {

template <class T, int R, int C = 1>
struct Mat {
    T a[R][C];
    T& operator()(int r, int c = 0) { return a[r][c]; }
    const T& operator()(int r, int c = 0) const { return a[r][c]; }
};
template <class T> using Vec3 = Mat<T, 3>;
template <class T> using Vec4 = Mat<T, 4>;
template <class T> using Mat3 = Mat<T, 3, 3>;
template <class T> using Mat4 = Mat<T, 4, 4>;

template <class T>
struct Quat {
    T x, y, z, w;
};

template <class T, int N>
Mat<T, N, N> Identity() {
    Mat<T, N, N> m{};
    for (int i = 0; i < N; ++i) m.a[i][i] = 1;
    return m;
}

// Matrices (and vectors, as one column).
template <class T, int R, int K, int C> Mat<T, R, C> Mul(const Mat<T, R, K>& a, const Mat<T, K, C>& b);
template <class T, int N> Mat<T, N, N> Transpose(const Mat<T, N, N>& m);
template <class T, int N> Mat<T, N, N> Inverse(const Mat<T, N, N>& m);
template <class T, int N> T Determinant(const Mat<T, N, N>& m);

// 3-vectors.
template <class T> Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b);
template <class T> T Dot(const Vec3<T>& a, const Vec3<T>& b);
template <class T> T Norm(const Vec3<T>& v);
template <class T> Vec3<T> Normalized(const Vec3<T>& v);

// Rotations. The axis is taken as given (not normalised).
template <class T> Mat3<T> AxisAngleMatrix(T angle, const Vec3<T>& axis);
template <class T> Quat<T> AxisAngle(T angle, const Vec3<T>& axis);
template <class T> Mat3<T> RotationMatrix(const Quat<T>& q);
template <class T> Quat<T> Mul(const Quat<T>& a, const Quat<T>& b);
template <class T> Vec3<T> Rotate(const Quat<T>& q, const Vec3<T>& v);
template <class T> Quat<T> Inverse(const Quat<T>& q);
template <class T> Quat<T> Normalized(const Quat<T>& q);
template <class T> Quat<T> Slerp(const Quat<T>& a, T t, const Quat<T>& b);
// The shortest rotation taking direction a to direction b.
template <class T> Quat<T> FromTwoVectors(const Vec3<T>& a, const Vec3<T>& b);

// Affine maps as 4x4 matrices (last row 0 0 0 1): translation * rotation * uniform scale, and the
// inverse of an affine map.
template <class T> Mat4<T> Affine(const Vec3<T>& translation, const Quat<T>& rotation, T scale = 1);
template <class T> Mat4<T> AffineInverse(const Mat4<T>& m);

// The eigenvalues of an n x n matrix given row by row.
std::vector<std::complex<double>> Eigenvalues(const std::vector<double>& rows, int n);
// The singular value decomposition m = U S V^T: returns U V^T (the orthogonal polar factor) and
// writes the singular values S.
Mat3<double> PolarRotation(const Mat3<double>& m, double singularValues[3]);

}  // namespace mref
