/*
 * Keeps the transforms in a fixed array whose top is element m_iCount - 1, and changes that top in
 * place through Concat. Pushes are refused only at full count, so while m_iRefused is above 0 the
 * count stays 25.
 */
#include "menu_engine/core/matrixstackcorvane.h"

namespace sorvo {

MatrixStackCorvane::MatrixStackCorvane() {
    m_oIdentity.Identity();
    m_aoMatrices[0] = m_oIdentity;
    m_iCount = 1;
}

void MatrixStackCorvane::GetCurrentMatrix(void*& rpvMatrix) {
    rpvMatrix = m_iCount > 0 ? &m_aoMatrices[m_iCount - 1] : &m_oIdentity;
}

void MatrixStackCorvane::Push() {
    if (m_iCount >= kiCapacity) {
        if (m_iRefused++ == 0) m_oBeforeRefused = m_aoMatrices[m_iCount - 1];
        return;
    }
    m_aoMatrices[m_iCount] = m_iCount > 0 ? m_aoMatrices[m_iCount - 1] : m_oIdentity;
    ++m_iCount;
}

void MatrixStackCorvane::Pop() {
    if (m_iRefused > 0) {
        // After two refused pushes the first pop lowers m_iRefused from 2 to 1, and the second
        // restores the saved top.
        if (--m_iRefused == 0) m_aoMatrices[m_iCount - 1] = m_oBeforeRefused;
        return;
    }
    if (m_iCount > 0) --m_iCount;
}

void MatrixStackCorvane::Concat(const MTH_CMat4x4& oRight) {
    // An empty stack has no top to change: the transform starts a new one.
    if (m_iCount == 0) Push();
    m_aoMatrices[m_iCount - 1].Concat(oRight);
}

void MatrixStackCorvane::Translate(float fX, float fY, float fZ) {
    MTH_CMat4x4 o;
    o.Translate(MTH_CPoint3(fX, fY, fZ));
    Concat(o);
}

void MatrixStackCorvane::Scale(float fX, float fY, float fZ) {
    MTH_CMat4x4 o;
    o.Scale(MTH_CPoint3(fX, fY, fZ));
    Concat(o);
}

void MatrixStackCorvane::Rotate(float fX, float fY, float fZ, float fAngle) {
    // The top becomes top x T(p) x Rz x T(-p), which keeps the point p in place.
    Translate(fX, fY, fZ);
    MTH_CMat4x4 o;
    o.RotateZ(fAngle);
    Concat(o);
    Translate(-fX, -fY, -fZ);
}

}  // namespace sorvo
