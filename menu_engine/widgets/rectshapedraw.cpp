// Drawing of rectangle shapes: shadow, fill and outline bands as untextured quads.
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/rectshape.h"
#include "menu_engine/widgets/widgetdraw.h"

namespace sorvo {

// The colour test comes before the blending and mask calls, so a hidden quad leaves the renderer's
// modes as they were. Both modes are applied ahead of BeginQuad, and without a display stack the
// mask mode falls back to MASKMODE_NOMASK.
void RectShape::RenderRectShape(BlendingMode eMode, float fX1, float fX2, float fY1, float fY2,
                                const ScreenColor* poColors) {
    Render* poRender = Render::S();
    if (!poRender || widgetdraw::IsHidden(poColors)) return;
    const DisplayStack* poDisplay = DisplayStack::S();
    poRender->ApplyBlendingMode(eMode, false);
    poRender->ApplyMaskMode(poDisplay ? poDisplay->GetMaskMode() : MASKMODE_NOMASK);
    poRender->BeginQuad(nullptr);
    widgetdraw::SendQuad(fX1, fX2, fY1, fY2, poColors, nullptr);
    poRender->EndQuad();
}

void RectShape::RenderRectShape(BlendingMode eMode, float fX1, float fX2, float fY1, float fY2,
                                const ScreenColor& roColor) {
    const ScreenColor aoColors[4] = {roColor, roColor, roColor, roColor};
    RenderRectShape(eMode, fX1, fX2, fY1, fY2, aoColors);
}

// The top and bottom bands take the full width, and the right band starts and ends one weight
// inside them, because a translucent colour drawn twice in a corner would show darker there. In a
// 100 by 50 box with weight 4 the top band covers y 0 to 4, the right band x 96 to 100 by y 4 to
// 46, and the bottom band y 46 to 50.
void RectShape::RenderOutline(const ScreenColor& roColor, float fWeight, float fX1, float fX2, float fY1, float fY2) {
    const BlendingMode eMode = GetBlendingMode();
    RenderRectShape(eMode, fX1, fX2, fY1, fY1 + fWeight, roColor);
    RenderRectShape(eMode, fX2 - fWeight, fX2, fY1 + fWeight, fY2 - fWeight, roColor);
    RenderRectShape(eMode, fX1, fX2, fY2 - fWeight, fY2, roColor);
    RenderRectShape(eMode, fX1, fX1 + fWeight, fY2 - fWeight, fY1 + fWeight, roColor);
}

void RectShape::Draw() {
    const RectShapeState* poState = cast<RectShapeState>(GetCurrentState());
    Render* poRender = Render::S();
    // Leaving here, before the transform is pushed, keeps PushRectTransform and PopTransform
    // paired.
    if (!poState || !poRender) return;
    poRender->SetType(RectShape::Type);
    const Rect2D<short>& roBox = poState->GetRect();
    widgetdraw::PushRectTransform(*poState, roBox);
    poRender->SetTransformMatrix();
    const float fX1 = 0.0f, fX2 = roBox.GetWidth(), fY1 = 0.0f, fY2 = roBox.GetHeight();
    // A zero weight without an outline lets the fill reach the box's edges; with weight 4 a box
    // 100 wide is filled from 4 to 96.
    const float fWeight = IsOutlined() ? poState->GetOutlineWeight() : 0.0f;

    const float fOx = poState->GetShadowOffsetX(), fOy = poState->GetShadowOffsetY();
    // An offset on one axis is enough for a shadow, and two zero offsets mean none.
    if ((fOx != 0.0f || fOy != 0.0f) && (IsFilled() || IsOutlined())) {
        const ScreenColor oShadow = widgetdraw::Modulated(poState->GetShadowColor());
        // The filled shadow takes the whole box without the inset, so it also covers the outline's
        // share.
        if (IsFilled())
            RenderRectShape(BLENDING_ONLY_ALPHA, fX1 + fOx, fX2 + fOx, fY1 + fOy, fY2 + fOy, oShadow);
        else
            RenderOutline(oShadow, fWeight, fX1 + fOx, fX2 + fOx, fY1 + fOy, fY2 + fOy);
    }
    if (IsFilled()) {
        ScreenColor aoColors[4];
        for (int i = 0; i < 4; ++i) aoColors[i] = widgetdraw::Modulated(poState->GetFillColor(i));
        RenderRectShape(GetBlendingMode(), fX1 + fWeight, fX2 - fWeight, fY1 + fWeight, fY2 - fWeight, aoColors);
    }
    if (IsOutlined()) RenderOutline(widgetdraw::Modulated(poState->GetOutlineColor()), fWeight, fX1, fX2, fY1, fY2);
    poRender->ResetTransformMatrix();
    widgetdraw::PopTransform();
}

}  // namespace sorvo
