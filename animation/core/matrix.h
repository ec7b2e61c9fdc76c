// 4 x 4 matrix for row vectors: a point p maps to p * M, the translation is the fourth row
// (elements 12, 13, 14) and A * B applies A first. Element (row r, column c) is m[4r + c].
#pragma once

#include <cmath>

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace KCore {

template <typename T>
struct TMatrix {
    T m[16];

    TMatrix() { Identity(); }

    T& operator()(int r, int c) { return m[4 * r + c]; }
    const T& operator()(int r, int c) const { return m[4 * r + c]; }

    void Identity() {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? T(1) : T(0);
    }
    void Zero() {
        for (int i = 0; i < 16; ++i) m[i] = T(0);
    }

    TMatrix operator*(const TMatrix& o) const {
        TMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[4 * i + j] = m[4 * i] * o.m[j] + m[4 * i + 1] * o.m[4 + j] + m[4 * i + 2] * o.m[8 + j] +
                                 m[4 * i + 3] * o.m[12 + j];
        return r;
    }
    // The product is complete before it is assigned, so multiplying a matrix by itself works.
    TMatrix& operator*=(const TMatrix& o) { return *this = *this * o; }

    // A point (translation applied) and a direction (upper 3 x 3 only) through the matrix.
    TVector3<T> Mul(const TVector3<T>& v) const {
        // Each component is v dotted with one column; the fourth row enters with weight 1.
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    }
    TVector3<T> Mul3x3(const TVector3<T>& v) const {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                v.x * m[2] + v.y * m[6] + v.z * m[10]};
    }

    TVector3<T> GetTranslation() const { return {m[12], m[13], m[14]}; }
    void SetTranslation(const TVector3<T>& t) {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    void SetRotationMatrix(const TQuaternion<T>& q) { *this = q.ToMatrix(); }
    void SetRotationTranslationMatrix(const TQuaternion<T>& q, const TVector3<T>& t) {
        *this = q.ToMatrix();
        // Has to come second, because assigning the rotation also resets the fourth row.
        SetTranslation(t);
    }
    void SetScaleMatrix(const TVector3<T>& s) {
        Identity();
        m[0] = s.x;
        m[5] = s.y;
        m[10] = s.z;
    }
    void SetTranslationMatrix(const TVector3<T>& t) {
        Identity();
        SetTranslation(t);
    }
    void SetRotationMatrixX(T angle) {
        const T c = std::cos(angle), s = std::sin(angle);
        Identity();
        // A positive angle turns y towards z: at 90 degrees the point (0, 1, 0) maps to row 1,
        // which is then (0, 0, 1).
        m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
    }
    void SetRotationMatrixY(T angle) {
        const T c = std::cos(angle), s = std::sin(angle);
        Identity();
        // A positive angle turns z towards x, which is why the minus sign is in the upper row here
        // and in the lower one for X and Z.
        m[0] = c; m[2] = -s; m[8] = s; m[10] = c;
    }
    void SetRotationMatrixZ(T angle) {
        const T c = std::cos(angle), s = std::sin(angle);
        Identity();
        m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
    }

    // Rotation by `angle` about `axis` (normalised here); the identity for an axis of length 0.
    void SetRotationMatrixAxisAngle(const TVector3<T>& axis, T angle) {
        Identity();
        const T length = axis.Length();
        if (length == T(0)) return;
        const T x = axis.x / length, y = axis.y / length, z = axis.z / length;
        const T c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        // For the axis (0, 0, 1), m[10] becomes c + t = 1 and the rest reduces to c, s and -s, the
        // same matrix as SetRotationMatrixZ.
        m[0] = c + t * x * x;     m[1] = t * x * y + z * s; m[2] = t * x * z - y * s;
        m[4] = t * x * y - z * s; m[5] = c + t * y * y;     m[6] = t * y * z + x * s;
        m[8] = t * x * z + y * s; m[9] = t * y * z - x * s; m[10] = c + t * z * z;
    }

    void Transpose() {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c) {
                // c starts right of the diagonal so that each pair is swapped once; running over
                // the whole square would swap them back.
                const T t = m[4 * r + c];
                m[4 * r + c] = m[4 * c + r];
                m[4 * c + r] = t;
            }
    }

    // Determinant of the upper-left 3 x 3 part.
    T Determinant3x3() const {
        // Expansion along the third row: a scale of 2, 3 and 4 gives 4 * (2 * 3) = 24. A mirroring
        // matrix gives a negative value.
        return m[8] * (m[1] * m[6] - m[2] * m[5]) + m[9] * (m[2] * m[4] - m[0] * m[6]) +
               m[10] * (m[0] * m[5] - m[1] * m[4]);
    }

    // Inverts the whole 4 x 4 matrix in place (cofactors over the determinant).
    void Inverse() {
        // a is another name for m, so the cofactors are collected in inv and m is not written
        // until the determinant is known.
        const T* a = m;
        T inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // inv already holds the cofactors transposed, so row 0 of a pairs with column 0 of inv.
        // The matrix has to be invertible: a determinant of 0 leaves infinities or NaNs in the
        // result.
        const T det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        const T k = T(1) / det;
        for (int i = 0; i < 16; ++i) m[i] = inv[i] * k;
    }
};

// Expects a unit quaternion, since a length L multiplies the 3 x 3 part by L squared: (0, 0, 0, 2)
// puts 4 on the diagonal. The fourth row and column stay those of the identity that r starts as.
template <typename T>
TMatrix<T> TQuaternion<T>::ToMatrix() const {
    TMatrix<T> r;
    const T xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    r.m[0] = ww + xx - yy - zz;
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = ww - xx + yy - zz;
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = ww - xx - yy + zz;
    return r;
}

// Reverses ToMatrix for a 3 x 3 part that is a pure rotation; any scale has to be removed
// beforehand. Each branch takes one component from the diagonal and divides sums or differences of
// mirrored elements by it. The result may be the negated quaternion, which is the same rotation.
template <typename T>
void TQuaternion<T>::ConvertFromMatrix(const TMatrix<T>& mat) {
    const T* m = mat.m;
    *this = TQuaternion();
    const T trace = m[0] + m[5] + m[10];
    // For a rotation, trace + 1 is 4 * w * w, so this branch needs w away from 0; s is then 1 / (4
    // * w).
    if (trace + 1 > T(0.00001)) {
        const T s = T(0.5) / std::sqrt(trace + 1);
        w = T(0.25) / s;
        x = (m[6] - m[9]) * s;
        y = (m[8] - m[2]) * s;
        z = (m[1] - m[4]) * s;
    } else if (m[0] >= m[5] && m[0] >= m[10]) {
        // s is four times the largest component. A half turn about x has the diagonal 1, -1, -1,
        // so trace + 1 is 0, s is 2 * sqrt(4) = 4 and x becomes 1.
        const T s = 2 * std::sqrt(1 + m[0] - m[5] - m[10]);
        x = T(0.25) * s;
        y = (m[1] + m[4]) / s;
        z = (m[2] + m[8]) / s;
        w = (m[6] - m[9]) / s;
    } else if (m[5] >= m[10]) {
        const T s = 2 * std::sqrt(1 + m[5] - m[0] - m[10]);
        x = (m[1] + m[4]) / s;
        y = T(0.25) * s;
        z = (m[6] + m[9]) / s;
        w = (m[8] - m[2]) / s;
    } else {
        const T s = 2 * std::sqrt(1 + m[10] - m[0] - m[5]);
        x = (m[2] + m[8]) / s;
        y = (m[6] + m[9]) / s;
        z = T(0.25) * s;
        w = (m[1] - m[4]) / s;
    }
}

}  // namespace KCore
