/*
 * Drawing helpers that work on the shared display stack, matrix stack and renderer, each coping
 * with the absence of the one it asks for. PushRectTransform and PopTransform must be called in
 * pairs, and SendQuad belongs between the renderer's BeginQuad and EndQuad.
 */
#include "menu_engine/widgets/widgetdraw.h"

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/states/state.h"

namespace sorvo {
namespace widgetdraw {

ScreenColor Modulated(const ScreenColor& roColor) {
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poDisplay) return roColor;
    poDisplay->PushColor();
    poDisplay->ModulateColor(roColor);
    const ScreenColor oResult = poDisplay->GetColor();
    poDisplay->PopColor();
    return oResult;
}

// Reads exactly four colours. Without a display stack, four zero alphas count as hidden.
bool IsHidden(const ScreenColor* poColors) {
    for (int i = 0; i < 4; ++i)
        if (poColors[i].GetAlpha() != 0) return false;
    const DisplayStack* poDisplay = DisplayStack::S();
    return !(poDisplay && poDisplay->IsTransparentObjectRenderingEnable());
}

// The translation comes first, so the rotation origin is measured from the box's corner. The state
// supplies only the rotation and its origin.
void PushRectTransform(const RectState& roState, const Rect2D<short>& roBox) {
    MatrixStack* poMatrix = MatrixStack::S();
    if (!poMatrix) return;
    poMatrix->Push();
    poMatrix->Translate(roBox.left, roBox.top, 0.0f);
    if (IsTurned(roState.GetRotation()))
        poMatrix->Rotate(roState.GetOriginX(), roState.GetOriginY(), 0.0f, roState.GetRotation());
}

void PopTransform() {
    if (MatrixStack* poMatrix = MatrixStack::S()) poMatrix->Pop();
}

// Corners go around the quad, and pafUV must follow the same order. Depth is 1 without a display
// stack.
void SendQuad(float fX1, float fX2, float fY1, float fY2, const ScreenColor* poColors, const float (*pafUV)[2]) {
    Render* poRender = Render::S();
    if (!poRender) return;
    const DisplayStack* poDisplay = DisplayStack::S();
    const float fZ = poDisplay ? poDisplay->GetZ() : 1.0f;
    const float afX[4] = {fX1, fX2, fX2, fX1};
    const float afY[4] = {fY1, fY1, fY2, fY2};
    for (int i = 0; i < 4; ++i) {
        poRender->SetVertex(i, afX[i], afY[i], fZ);
        poRender->SetColor(i, poColors[i]);
        if (pafUV) poRender->SetUV(i, pafUV[i][0], pafUV[i][1]);
    }
}

}  // namespace widgetdraw
}  // namespace sorvo
