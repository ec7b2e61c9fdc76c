// The renderer that the engine draws through, implemented by the platform's back end. The base
// draws nothing: Initialize has no body and every other operation does nothing.
//
// Calling order. The page stack brackets a frame with BeginRendering(true) and EndRendering() and
// each page with BeginPageRendering() and EndPageRendering(), after clearing the display stack's
// masks and last modes. A widget draws by SetType, then ApplyBlendingMode, ApplyAddressingMode
// (textured widgets) and ApplyMaskMode, pushes the matrix stack with its translation and rotation
// and calls SetTransformMatrix; for every quad BeginQuad, the four corners' SetVertex (z from the
// display stack's GetZ), SetColor and, when textured, SetUV, then EndQuad; finally
// ResetTransformMatrix and a pop of the matrix stack.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

class Material;

class Render : public Singleton<Render> {
    SORVO_HEAP_ALLOCATED
public:
    ~Render() override = default;
    void Initialize() override {}
    // Programs the masking for the mode when the display stack's mask state is dirty.
    virtual void ApplyMaskMode(MaskMode eMode) { (void)eMode; }
    virtual void ApplyBlendingMode(BlendingMode eMode, bool bFlag) {
        (void)eMode;
        (void)bFlag;
    }
    virtual void ApplyAddressingMode(AddressingMode eU, AddressingMode eV) {
        (void)eU;
        (void)eV;
    }
    // The matrix stack's current matrix, or the identity, as the drawing transform.
    virtual void SetTransformMatrix() {}
    virtual void ResetTransformMatrix() {}
    virtual void BeginRendering(bool bClear) { (void)bClear; }
    virtual void EndRendering() {}
    virtual void BeginPageRendering() {}
    virtual void EndPageRendering() {}
    // A quad with the material's texture (null: untextured), drawn by EndQuad.
    virtual void BeginQuad(Material* poMaterial) { (void)poMaterial; }
    virtual void EndQuad() {}
    // The type of the widget about to draw.
    virtual void SetType(const Widget::ObjectTypeInfo* poType) { (void)poType; }
    // Corner 0 to 3 of the quad.
    virtual void SetVertex(int iIndex, float fX, float fY, float fZ) {
        (void)iIndex;
        (void)fX;
        (void)fY;
        (void)fZ;
    }
    virtual void SetColor(int iIndex, const ScreenColor& color) {
        (void)iIndex;
        (void)color;
    }
    virtual void SetUV(int iIndex, float fU, float fV) {
        (void)iIndex;
        (void)fU;
        (void)fV;
    }
};

}  // namespace sorvo
