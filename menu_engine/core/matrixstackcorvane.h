// The console's stack of drawing transforms: up to 25 matrices in the platform's 4 x 4 float
// layout, one identity at the start. A push onto a full stack keeps the count at 25 and copies
// nothing, but is counted: the pops that answer refused pushes remove no matrix, and the last of
// them gives the top back as it was before the first refused push (what deeper levels drew with
// accumulates on the top meanwhile). A pop of the last matrix empties the stack, which then reads
// as the identity.
#pragma once
#include "foundation/maths.h"
#include "menu_engine/core/matrixstack.h"

namespace sorvo {

class MatrixStackCorvane : public MatrixStack {
public:
    static constexpr int kiCapacity = 25;

    MatrixStackCorvane();
    // The top matrix (an MTH_CMat4x4); the identity when the stack is empty.
    void GetCurrentMatrix(void*& rpvMatrix) override;
    void Push() override;
    void Pop() override;
    // Each multiplies the top on the right: top = top x transform.
    void Translate(float fX, float fY, float fZ) override;
    void Scale(float fX, float fY, float fZ) override;
    void Rotate(float fX, float fY, float fZ, float fAngle) override;
    int GetCount() const { return m_iCount; }
    // Pushes refused on the full stack and not yet popped.
    int GetRefusedCount() const { return m_iRefused; }

private:
    void Concat(const MTH_CMat4x4& oRight);

    MTH_CMat4x4 m_aoMatrices[kiCapacity];
    int m_iCount = 0;
    int m_iRefused = 0;
    MTH_CMat4x4 m_oBeforeRefused;
    MTH_CMat4x4 m_oIdentity;
};

}  // namespace sorvo
