/*
 * Reference maths for the tests, computed by Eigen. Each function converts its plain arguments to
 * Eigen types, lets Eigen do the work and converts the result back, so callers need no Eigen
 * headers. Vectors travel as matrices of one column. The templates are defined here and
 * instantiated at the end, which fixes the types and sizes that can be linked against.
 */
#include "tests/support/maths_ref.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>

namespace mref {
namespace {

// Copies by row and column, so the storage order of either side does not matter.
template <class T, int R, int C>
Eigen::Matrix<T, R, C> E(const Mat<T, R, C>& m) {
    Eigen::Matrix<T, R, C> e;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) e(r, c) = m.a[r][c];
    return e;
}

// Eigen's products and transposes are unevaluated expressions, from which T, R and C cannot be
// deduced. Callers name them, and the conversion to the parameter evaluates the expression while
// its operands still exist.
template <class T, int R, int C>
Mat<T, R, C> M(const Eigen::Matrix<T, R, C>& e) {
    Mat<T, R, C> m;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) m.a[r][c] = e(r, c);
    return m;
}

template <class T>
Eigen::Quaternion<T> E(const Quat<T>& q) {
    // Eigen's constructor takes w first, while Quat lists it last: the identity {0, 0, 0, 1}
    // becomes (1, 0, 0, 0).
    return Eigen::Quaternion<T>(q.w, q.x, q.y, q.z);
}

template <class T>
Quat<T> Q(const Eigen::Quaternion<T>& e) {
    return {e.x(), e.y(), e.z(), e.w()};
}

}  // namespace

template <class T, int R, int K, int C>
Mat<T, R, C> Mul(const Mat<T, R, K>& a, const Mat<T, K, C>& b) {
    return M<T, R, C>(E(a) * E(b));
}
template <class T, int N>
Mat<T, N, N> Transpose(const Mat<T, N, N>& m) {
    return M<T, N, N>(E(m).transpose());
}
// The matrix must be invertible; nothing is checked here.
template <class T, int N>
Mat<T, N, N> Inverse(const Mat<T, N, N>& m) {
    return M<T, N, N>(E(m).inverse());
}
template <class T, int N>
T Determinant(const Mat<T, N, N>& m) {
    return E(m).determinant();
}

template <class T>
Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
    return M<T, 3, 1>(E(a).cross(E(b)));
}
template <class T>
T Dot(const Vec3<T>& a, const Vec3<T>& b) {
    return E(a).dot(E(b));
}
template <class T>
T Norm(const Vec3<T>& v) {
    return E(v).norm();
}
template <class T>
Vec3<T> Normalized(const Vec3<T>& v) {
    return M<T, 3, 1>(E(v).normalized());
}

// The angle is in radians and the axis must have unit length, as Eigen does not normalise it. The
// same holds for AxisAngle.
template <class T>
Mat3<T> AxisAngleMatrix(T angle, const Vec3<T>& axis) {
    return M<T, 3, 3>(Eigen::AngleAxis<T>(angle, E(axis)).toRotationMatrix());
}
template <class T>
Quat<T> AxisAngle(T angle, const Vec3<T>& axis) {
    return Q(Eigen::Quaternion<T>(Eigen::AngleAxis<T>(angle, E(axis))));
}
template <class T>
Mat3<T> RotationMatrix(const Quat<T>& q) {
    return M<T, 3, 3>(E(q).toRotationMatrix());
}
// The product applies b first and then a, in the same order as the matrix product.
template <class T>
Quat<T> Mul(const Quat<T>& a, const Quat<T>& b) {
    return Q<T>(E(a) * E(b));
}
// Expects a unit quaternion, because Eigen's formula leaves out the division by its length.
template <class T>
Vec3<T> Rotate(const Quat<T>& q, const Vec3<T>& v) {
    return M<T, 3, 1>(E(q) * E(v));
}
// Divides the conjugate by the squared length, so the quaternion need not be a unit one.
template <class T>
Quat<T> Inverse(const Quat<T>& q) {
    return Q(E(q).inverse());
}
template <class T>
Quat<T> Normalized(const Quat<T>& q) {
    return Q(E(q).normalized());
}
// t = 0 gives a. Eigen takes the shorter way round, so when the dot product of a and b is
// negative, t = 1 gives -b, which is the same rotation as b.
template <class T>
Quat<T> Slerp(const Quat<T>& a, T t, const Quat<T>& b) {
    return Q(E(a).slerp(t, E(b)));
}
// The rotation that turns the direction of a into that of b; their lengths do not matter.
template <class T>
Quat<T> FromTwoVectors(const Vec3<T>& a, const Vec3<T>& b) {
    return Q(Eigen::Quaternion<T>::FromTwoVectors(E(a), E(b)));
}

template <class T>
Mat4<T> Affine(const Vec3<T>& translation, const Quat<T>& rotation, T scale) {
    // Read from right to left: a point is scaled, then rotated, then moved. With scale 2, no
    // rotation and translation (1, 0, 0), the point (1, 0, 0) goes to (3, 0, 0).
    const Eigen::Transform<T, 3, Eigen::Affine> a =
        Eigen::Translation<T, 3>(E(translation)) * E(rotation) * Eigen::Scaling(scale);
    return M<T, 4, 4>(a.matrix());
}
// Inverts the upper 3 x 3 part and derives the translation from it, taking the last row to be 0 0
// 0 1. Scale is allowed, as the 3 x 3 part is inverted in general form.
template <class T>
Mat4<T> AffineInverse(const Mat4<T>& m) {
    return M<T, 4, 4>(Eigen::Transform<T, 3, Eigen::Affine>(E(m)).inverse().matrix());
}

// rows holds n * n values, row after row. The results are complex because a real matrix can have
// complex eigenvalues: {0, -1, 1, 0} with n = 2 gives i and -i. Compare them without relying on
// their order.
std::vector<std::complex<double>> Eigenvalues(const std::vector<double>& rows, int n) {
    Eigen::MatrixXd m(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m(r, c) = rows[r * n + c];
    const Eigen::VectorXcd values = m.eigenvalues();
    return std::vector<std::complex<double>>(values.data(), values.data() + n);
}

// With m = U S V^T, the orthogonal factor is U V^T, and the stretch S is left out. Eigen sorts the
// singular values from largest to smallest, so they do not follow the axes: diag(2, 3, 1) gives 3,
// 2, 1 and the identity. The determinant of the result has the sign of that of m.
Mat3<double> PolarRotation(const Mat3<double>& m, double singularValues[3]) {
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(E(m), Eigen::ComputeFullU | Eigen::ComputeFullV);
    for (int i = 0; i < 3; ++i) singularValues[i] = svd.singularValues()(i);
    return M<double, 3, 3>(svd.matrixU() * svd.matrixV().transpose());
}

// Only what the tests use is instantiated: each instantiation costs compile time (the rotation
// between two vectors alone a few seconds per scalar type).
#define MREF_BOTH(T)                                                                         \
    template Mat<T, 4, 4> Mul(const Mat<T, 4, 4>&, const Mat<T, 4, 4>&);                     \
    template Mat<T, 3, 3> Mul(const Mat<T, 3, 3>&, const Mat<T, 3, 3>&);                     \
    template Mat<T, 3, 1> Mul(const Mat<T, 3, 3>&, const Mat<T, 3, 1>&);                     \
    template Mat<T, 4, 4> Inverse(const Mat<T, 4, 4>&);                                      \
    template Vec3<T> Normalized(const Vec3<T>&);                                             \
    template Mat3<T> AxisAngleMatrix(T, const Vec3<T>&);                                     \
    template Quat<T> AxisAngle(T, const Vec3<T>&);                                           \
    template Mat3<T> RotationMatrix(const Quat<T>&);                                         \
    template Quat<T> Mul(const Quat<T>&, const Quat<T>&);                                    \
    template Vec3<T> Rotate(const Quat<T>&, const Vec3<T>&);                                 \
    template Quat<T> Normalized(const Quat<T>&);                                             \
    template Mat4<T> Affine(const Vec3<T>&, const Quat<T>&, T);
// A test that needs another size or scalar type must have its instantiation added here, or it will
// not link.
MREF_BOTH(float)
MREF_BOTH(double)
#undef MREF_BOTH

template float Determinant(const Mat<float, 4, 4>&);
template Quat<float> Inverse(const Quat<float>&);
template Quat<float> Slerp(const Quat<float>&, float, const Quat<float>&);

template Mat<double, 4, 1> Mul(const Mat<double, 4, 4>&, const Mat<double, 4, 1>&);
template Mat<double, 3, 3> Transpose(const Mat<double, 3, 3>&);
template Mat<double, 4, 4> Transpose(const Mat<double, 4, 4>&);
template double Determinant(const Mat<double, 3, 3>&);
template Vec3<double> Cross(const Vec3<double>&, const Vec3<double>&);
template double Dot(const Vec3<double>&, const Vec3<double>&);
template double Norm(const Vec3<double>&);
template Quat<double> FromTwoVectors(const Vec3<double>&, const Vec3<double>&);
template Mat4<double> AffineInverse(const Mat4<double>&);

}  // namespace mref
