// The stack of drawing transforms, implemented by the platform's back end; the base does nothing.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class MatrixStack : public Singleton<MatrixStack> {
    SORVO_HEAP_ALLOCATED
public:
    ~MatrixStack() override = default;
    void Initialize() override {}
    // The current matrix in the platform's own layout.
    virtual void GetCurrentMatrix(void*& rpvMatrix) { (void)rpvMatrix; }
    // Duplicates the current matrix.
    virtual void Push() {}
    virtual void Pop() {}
    virtual void Translate(float fX, float fY, float fZ) {
        (void)fX;
        (void)fY;
        (void)fZ;
    }
    virtual void Scale(float fX, float fY, float fZ) {
        (void)fX;
        (void)fY;
        (void)fZ;
    }
    // A rotation about the z axis around the point (x, y, z).
    virtual void Rotate(float fX, float fY, float fZ, float fAngle) {
        (void)fX;
        (void)fY;
        (void)fZ;
        (void)fAngle;
    }
};

}  // namespace sorvo
