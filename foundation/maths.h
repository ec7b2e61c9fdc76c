// The engine's geometry value types: vectors, quaternions, matrices, planes, rectangles.
//
// MTH_CMat4x4 stores its 16 floats column by column: element (r, c) is m[4c + r]. Points are
// column vectors multiplied on the right (p' = M p), so the translation is m[12..14] and an
// affine matrix has the bottom row m[3], m[7], m[11], m[15] = (0, 0, 0, 1). Read row by row, the
// same memory is the row-vector form (p' = p M, translation in the last row). The graphics
// library stores the same transformation transposed (Mtx, Mtx44): use the four conversions.
//
// Angles of the matrix builders are in degrees (times 0.0174533); quaternion angles are in
// radians.
#pragma once
#include "sdk/mtx/mtx_types.h"

class MTH_CMat4x4;

class MTH_CPoint2 {
public:
    MTH_CPoint2() = default;  // leaves x and y undefined
    constexpr MTH_CPoint2(float fX, float fY) : x(fX), y(fY) {}

    MTH_CPoint2 operator+(const MTH_CPoint2& o) const { return {x + o.x, y + o.y}; }
    MTH_CPoint2 operator-(const MTH_CPoint2& o) const { return {x - o.x, y - o.y}; }
    MTH_CPoint2 operator*(float f) const { return {x * f, y * f}; }

    static const MTH_CPoint2 Zero, One, X, Y;

    float x, y;
};

class MTH_CPoint3 {
public:
    MTH_CPoint3() = default;  // leaves the components undefined
    constexpr MTH_CPoint3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    MTH_CPoint3 operator+(const MTH_CPoint3& o) const;
    MTH_CPoint3 operator-(const MTH_CPoint3& o) const;

    static const MTH_CPoint3& roZero() { return gsoZero; }
    static const MTH_CPoint3& roY() { return gsoY; }
    static const MTH_CPoint3& roZ() { return gsoZ; }

    static const MTH_CPoint3 gsoZero, gsoX, gsoY, gsoZ;

    float x, y, z;
};

class MTH_CPoint4 {
public:
    MTH_CPoint4() = default;  // leaves the components undefined
    constexpr MTH_CPoint4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // Divides the four components by their length (a zero vector gives non-finite values).
    void Unit();
    // This becomes the unit rotation quaternion (x, y, z, w) of the matrix's upper 3x3 part,
    // with w >= 0.
    void FromMatrix(MTH_CMat4x4& m);

    static const MTH_CPoint4 Zero, One, X, Y, Z, W;

    float x, y, z, w;
};

// x, y, z the vector part, w the scalar part.
class MTH_Quaternion : public MTH_CPoint4 {
public:
    constexpr MTH_Quaternion() : MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f) {}
    constexpr MTH_Quaternion(float fX, float fY, float fZ, float fW) : MTH_CPoint4(fX, fY, fZ, fW) {}

    // The Hamilton product this * b: rotates by b first, then by this.
    MTH_Quaternion operator*(const MTH_Quaternion& b) const;
    // v rotated by this (unit) quaternion.
    MTH_CPoint3 operator*(const MTH_CPoint3& v) const;
    // This becomes the shortest rotation turning the direction from into the direction to; up
    // is the axis of the half-turn between opposite directions, when not zero.
    MTH_Quaternion& roGetVectorRotations(MTH_CPoint3& from, MTH_CPoint3& to, MTH_CPoint3 up);

    static const MTH_Quaternion Unitary;  // (0, 0, 0, 1)
};

class MTH_CMat3x3 {
public:
    // Element (r, c) is m[3c + r].
    float& El(int r, int c) { return m[3 * c + r]; }
    float El(int r, int c) const { return m[3 * c + r]; }

    // Rotation about 'X', 'Y' or 'Z' (either case); any other letter leaves the matrix as it is.
    void Rotate(char cAxis, float fDegrees);
    // out = M in.
    void MultVec3(MTH_CPoint3& in, MTH_CPoint3& out);

    float m[9];
};

class MTH_CMat4x4 {
public:
    MTH_CMat4x4() = default;  // leaves the elements undefined

    // Element (r, c) is m[4c + r].
    float& El(int r, int c) { return m[4 * c + r]; }
    float El(int r, int c) const { return m[4 * c + r]; }

    // Builders: each overwrites all sixteen elements.
    void Identity();
    void Translate(const MTH_CPoint3& t);
    void Scale(const MTH_CPoint3& s);
    void RotateZ(float fDegrees);
    // Rotation about an axis of unit length (not normalised here).
    void Rotate(MTH_CPoint3& axis, float fDegrees);
    void Quaternion(float x, float y, float z, float w);
    // Perspective projection: vertical field of view in degrees; the eye looks down -Z, near
    // maps to depth -1 and far to depth 0 after the division by w.
    void Frustum(float fFovDegrees, float fNear, float fFar, float fAspect);

    // The product this * b: applied to a point it transforms by b first.
    MTH_CMat4x4 operator*(const MTH_CMat4x4& b) const;
    // this = this * b (b may be this matrix).
    void Concat(const MTH_CMat4x4& b);
    void Transpose();
    void Transpose(MTH_CMat4x4& src);
    // out = the inverse, by cofactors. No test of the determinant: a singular matrix gives
    // non-finite elements.
    void Inverse(MTH_CMat4x4& out);
    // (-1)^(i+j) times the determinant of the 3x3 matrix left without row i and column j.
    float fCofactor(int i, int j);

    // out = upper 3x3 * p + translation (bottom row ignored); p and out may be the same.
    void MultVec3(const MTH_CPoint3& p, MTH_CPoint3& out);
    // As MultVec3 when the bottom row is exactly (0, 0, 0, 1); otherwise out is left as it is.
    void MultAffineVec3t(const MTH_CPoint3& p, MTH_CPoint3& out);
    // out = (upper 3x3)^T * v.
    void Mult3x3Vec3t(const MTH_CPoint3& v, MTH_CPoint3& out);
    // out = M p with all four rows.
    void MultVec4(MTH_CPoint4& p, MTH_CPoint4& out);
    // out = the translation, m[12..14].
    void GetCol3(MTH_CPoint3* out) const;

    float m[16];
};

// The plane of the points q with normal . q + distance = 0.
class MTH_CPlane {
public:
    // a and b are directions lying in the plane; point is a point of it. normal = a x b,
    // normalised unless it is exactly zero; distance = -normal . point.
    void CreateFromVectors(MTH_CPoint3& a, MTH_CPoint3& b, MTH_CPoint3& point);

    MTH_CPoint3 point;
    MTH_CPoint3 normal;
    float distance;
};

// Screen pixels; right and bottom lie one past the last column and row.
class E3D_CRect {
public:
    void Set(int x, int y, int width, int height) {
        left = x;
        top = y;
        right = x + width;
        bottom = y + height;
    }

    int left, top, right, bottom;
};

// Conversions to and from the graphics library's row-major matrices (3x4 drops the bottom
// row; from 3x4 the bottom row becomes (0, 0, 0, 1)).
void Mth44ToMtx(MTH_CMat4x4& m, Mtx out);
void Mth44ToMtx44(MTH_CMat4x4& m, Mtx44 out);
void MtxToMth44(Mtx in, MTH_CMat4x4& m);
void Mtx44ToMth44(Mtx44 in, MTH_CMat4x4& m);

// A time-weighted running average over a window of seconds.
class MTH_CAverager {
public:
    void Init(float fValue, float fWindow);
    // Adds a sample taken fDt seconds after the previous one; returns the new average.
    float fAverager(float fDt, float fValue, float fWindow);

    float m_fLastSample = 0.0f;
    float m_fWeightedSum = 0.0f;
    float m_fWindow = 1.0f;
};
