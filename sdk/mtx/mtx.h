// The console's matrix, vector and quaternion helpers, in plain single-precision C++.
//
// Conventions (those of the graphics library):
// - Mtx m is 3x4, row-major; a point is a column vector multiplied on the right:
//   p' = m * (p, 1), so the translation is column 3 (m[0][3], m[1][3], m[2][3]) and the
//   implicit bottom row is (0, 0, 0, 1). Concat(a, b, ab) gives ab = a * b: b applies first.
// - Mtx44 is 4x4, row-major, column vectors as well.
// - Projections follow the graphics library's clip space: the eye looks down -Z and, after
//   the division by w, the near plane maps to z = -1 and the far plane to z = 0.
// - Every output may be the same object as an input.
#pragma once
#include "sdk/mtx/mtx_types.h"

// ---- 3x4 matrices ---------------------------------------------------------------------------
void PSMTXIdentity(Mtx m);
void PSMTXCopy(const Mtx src, Mtx dst);
// ab = a * b.
void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab);
// Transposes the 3x3 part; the translation column of the result is 0.
void PSMTXTranspose(const Mtx src, Mtx xPose);
// Inverse of an affine matrix. Returns 0 and leaves inv unchanged when the 3x3 part is
// singular (determinant exactly 0), 1 otherwise.
unsigned int PSMTXInverse(const Mtx src, Mtx inv);
// m = translation by (x, y, z).
void PSMTXTrans(Mtx m, float x, float y, float z);
// m = scale by (x, y, z).
void PSMTXScale(Mtx m, float x, float y, float z);
// dst = m * (src, 1).
void PSMTXMultVec(const Mtx m, const Vec* src, Vec* dst);
// dst = the 3x3 part of m times src (no translation).
void PSMTXMultVecSR(const Mtx m, const Vec* src, Vec* dst);

// View matrix looking from camPos towards target, with camUp giving the upward direction:
// rows 0, 1, 2 are the right, up and back axes (back = normalise(camPos - target)), and the
// translation moves camPos to the origin.
void C_MTXLookAt(Mtx m, const Point3d* camPos, const Vec* camUp, const Point3d* target);

// ---- 4x4 matrices ---------------------------------------------------------------------------
void PSMTX44Identity(Mtx44 m);
void PSMTX44Copy(const Mtx44 src, Mtx44 dst);
void C_MTX44Copy(const Mtx44 src, Mtx44 dst);
// ab = a * b.
void PSMTX44Concat(const Mtx44 a, const Mtx44 b, Mtx44 ab);
void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose);

// Perspective projection of the frustum whose near rectangle spans l..r and b..t at distance n:
// m[0][0] = 2n/(r-l), m[0][2] = (r+l)/(r-l), m[1][1] = 2n/(t-b), m[1][2] = (t+b)/(t-b),
// m[2][2] = -n/(f-n), m[2][3] = -fn/(f-n), m[3][2] = -1, zeros elsewhere.
void C_MTXFrustum(Mtx44 m, float t, float b, float l, float r, float n, float f);
// Symmetric perspective projection: fovY is the vertical field of view in degrees;
// with c = 1/tan(fovY/2): m[0][0] = c/aspect, m[1][1] = c, depth terms as C_MTXFrustum.
void C_MTXPerspective(Mtx44 m, float fovY, float aspect, float n, float f);
// Orthographic projection: m[0][0] = 2/(r-l), m[0][3] = -(r+l)/(r-l), m[1][1] = 2/(t-b),
// m[1][3] = -(t+b)/(t-b), m[2][2] = -1/(f-n), m[2][3] = -f/(f-n), m[3][3] = 1, zeros elsewhere
// (z = -n maps to -1, z = -f to 0).
void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f);

// ---- Matrix stack ---------------------------------------------------------------------------
// Makes an empty stack of numMtx entries; sPtr->stackBase must already point at the storage.
void MTXInitStack(MtxStack* sPtr, unsigned int numMtx);
// Copies m onto a new top and returns the new top. A full stack is left as it is and the
// result is null.
MtxPtr MTXPush(MtxStack* sPtr, const Mtx m);
// Drops the top; returns the new top, or null once the stack is empty.
MtxPtr MTXPop(MtxStack* sPtr);
// The top entry, or null when the stack is empty.
MtxPtr MTXGetStackPtr(const MtxStack* sPtr);

// ---- Vectors --------------------------------------------------------------------------------
void PSVECAdd(const Vec* a, const Vec* b, Vec* ab);
void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_b);
void PSVECScale(const Vec* src, Vec* dst, float scale);
// unit = src / |src|; a zero vector gives non-finite components.
void PSVECNormalize(const Vec* src, Vec* unit);
float PSVECMag(const Vec* v);
float PSVECDotProduct(const Vec* a, const Vec* b);
void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* axb);

// ---- Quaternions (x, y, z vector part, w scalar part) ---------------------------------------
// unit = src / |src|; a quaternion shorter than 0.00001 gives (0, 0, 0, 0).
void PSQUATNormalize(const Quaternion* src, Quaternion* unit);
float PSQUATDotProduct(const Quaternion* p, const Quaternion* q);
// r = rotation by rad radians about axis (normalised here): (sin(rad/2)·axis, cos(rad/2)).
void C_QUATRotAxisRad(Quaternion* r, const Vec* axis, float rad);

// ---- Short names ----------------------------------------------------------------------------
inline constexpr auto& MTXIdentity = PSMTXIdentity;
inline constexpr auto& MTXCopy = PSMTXCopy;
inline constexpr auto& MTXConcat = PSMTXConcat;
inline constexpr auto& MTXTranspose = PSMTXTranspose;
inline constexpr auto& MTXInverse = PSMTXInverse;
inline constexpr auto& MTXTrans = PSMTXTrans;
inline constexpr auto& MTXScale = PSMTXScale;
inline constexpr auto& MTXMultVec = PSMTXMultVec;
inline constexpr auto& MTXMultVecSR = PSMTXMultVecSR;
inline constexpr auto& MTXLookAt = C_MTXLookAt;
inline constexpr auto& MTX44Identity = PSMTX44Identity;
inline constexpr auto& MTX44Copy = PSMTX44Copy;
inline constexpr auto& MTX44Concat = PSMTX44Concat;
inline constexpr auto& MTX44Transpose = PSMTX44Transpose;
inline constexpr auto& MTXFrustum = C_MTXFrustum;
inline constexpr auto& MTXPerspective = C_MTXPerspective;
inline constexpr auto& MTXOrtho = C_MTXOrtho;
inline constexpr auto& VECAdd = PSVECAdd;
inline constexpr auto& VECSubtract = PSVECSubtract;
inline constexpr auto& VECScale = PSVECScale;
inline constexpr auto& VECNormalize = PSVECNormalize;
inline constexpr auto& VECMag = PSVECMag;
inline constexpr auto& VECDotProduct = PSVECDotProduct;
inline constexpr auto& VECCrossProduct = PSVECCrossProduct;
inline constexpr auto& QUATNormalize = PSQUATNormalize;
inline constexpr auto& QUATDotProduct = PSQUATDotProduct;
inline constexpr auto& QUATRotAxisRad = C_QUATRotAxisRad;
