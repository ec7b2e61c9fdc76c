// Drawing of images: the shadow and the image as textured quads, their sizes and boxes.
#include <cmath>
#include <utility>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/material.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/image.h"
#include "menu_engine/widgets/widgetdraw.h"

namespace sorvo {

namespace {

constexpr float kfDegreesToRadians = 0.017453292f;

}  // namespace

// The shadow goes first so that the image covers it. Both passes share aoColors, so the array is
// refilled with the corner colours after the shadow has used it.
void Image::Draw() {
    const ImageState* poState = cast<ImageState>(GetCurrentState());
    if (!poState) return;
    const DisplayStack* poDisplay = DisplayStack::S();
    Material* poMaterial = poDisplay && poDisplay->GetMaterial() ? poDisplay->GetMaterial() : m_poMaterial;
    if (!poMaterial) return;
    ScreenColor aoColors[4];
    const Rect2D<short>& roBox = poState->GetRect();
    const float fOffsetX = poState->GetShadowOffsetX(), fOffsetY = poState->GetShadowOffsetY();
    if (poState->GetShadowOffsetX() != 0 || poState->GetShadowOffsetY() != 0) {
        for (ScreenColor& roColor : aoColors) roColor = widgetdraw::Modulated(poState->GetShadowColor());
        const float fAngle = poState->GetRotation() * kfDegreesToRadians;
        // RenderMaterial turns the quad but not the direction in which its box is moved, so the
        // offset is turned here. At 90 degrees an offset of (4, 0) becomes (0, 4). Without this
        // the shadow would not turn with the image.
        const short sDx = SaturateToShort(std::cos(fAngle) * fOffsetX - std::sin(fAngle) * fOffsetY);
        const short sDy = SaturateToShort(std::sin(fAngle) * fOffsetX + std::cos(fAngle) * fOffsetY);
        const Rect2D<short> oMoved(static_cast<short>(roBox.left + sDx), static_cast<short>(roBox.right + sDx),
                                   static_cast<short>(roBox.top + sDy), static_cast<short>(roBox.bottom + sDy));
        RenderMaterial(*poState, poMaterial, BLENDING_ONLY_ALPHA, false, oMoved, aoColors);
    }
    for (int i = 0; i < 4; ++i) aoColors[i] = widgetdraw::Modulated(poState->GetColor(i));
    RenderMaterial(*poState, poMaterial, GetBlendingMode(), m_bAlphaBlendFirst, roBox, aoColors);
}

// The checks come before any render state is touched, so a skipped quad needs no cleanup. After
// them, the rectangle transform has to be pushed before SetTransformMatrix, and the reset and pop
// at the end undo the two in reverse order.
void Image::RenderMaterial(const ImageState& roState, Material* poMaterial, BlendingMode eMode, bool bAlphaFirst,
                           const Rect2D<short>& roBox, const ScreenColor* poColors) {
    Render* poRender = Render::S();
    if (!poRender || !poMaterial || !poMaterial->GetTexture() || widgetdraw::IsHidden(poColors)) return;
    const DisplayStack* poDisplay = DisplayStack::S();
    poRender->SetType(Image::Type);
    poRender->ApplyBlendingMode(eMode, bAlphaFirst);
    poRender->ApplyAddressingMode(GetAddressingModeU(), GetAddressingModeV());
    poRender->ApplyMaskMode(poDisplay ? poDisplay->GetMaskMode() : MASKMODE_NOMASK);
    widgetdraw::PushRectTransform(roState, roBox);
    poRender->SetTransformMatrix();

    const Region& roRegion = poMaterial->GetRegion();
    float fWidth = roBox.GetWidth(), fHeight = roBox.GetHeight();
    // Actual size changes only the quad's extent: a texture 256 wide with a region tiling of 0.25
    // gives 64 pixels. The transform still comes from roBox.
    if (roState.IsActualSize()) {
        fWidth = poMaterial->GetTextureWidth() * roRegion.fTilingX;
        fHeight = poMaterial->GetTextureHeight() * roRegion.fTilingY;
    }
    // State offset and tiling are fractions of the material's region, so they are scaled by its
    // tiling. A region at 0.5 with tiling 0.25 and a state offset and tiling of 0.5 give S from
    // 0.625 to 0.75.
    float fS1 = roRegion.fOffsetX + roState.GetOffsetX() * roRegion.fTilingX;
    float fT1 = roRegion.fOffsetY + roState.GetOffsetY() * roRegion.fTilingY;
    float fS2 = fS1 + roState.GetTilingX() * roRegion.fTilingX;
    float fT2 = fT1 + roState.GetTilingY() * roRegion.fTilingY;
    // Flipping swaps texture coordinates and leaves the vertices in place, so position and corner
    // colours stay unmirrored.
    if (roState.IsFlippedHorizontally()) std::swap(fS1, fS2);
    if (roState.IsFlippedVertically()) std::swap(fT1, fT2);
    const float afUV[4][2] = {{fS1, fT1}, {fS2, fT1}, {fS2, fT2}, {fS1, fT2}};

    poRender->BeginQuad(poMaterial);
    widgetdraw::SendQuad(0.0f, fWidth, 0.0f, fHeight, poColors, afUV);
    poRender->EndQuad();
    poRender->ResetTransformMatrix();
    widgetdraw::PopTransform();
}

// Measures the image's own material; a material override on the display stack doesn't count here.
Rect2D<short>* Image::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    *poRect = Rect2D<short>();
    if (!m_poMaterial) return poRect;
    const Region& roRegion = m_poMaterial->GetRegion();
    // Saturation keeps a large tiling from wrapping the product into a negative size.
    poRect->right = SaturateToShort(roRegion.fTilingX * static_cast<short>(m_poMaterial->GetTextureWidth()));
    poRect->bottom = SaturateToShort(roRegion.fTilingY * static_cast<short>(m_poMaterial->GetTextureHeight()));
    return poRect;
}

void Image::GetUntransformedBoundingBox(Rect2D<short>& roRect) const {
    const ImageState* poState = cast<ImageState>(GetCurrentState());
    if (poState && poState->IsActualSize()) {
        GetAreaBoundingBox(&roRect);
        return;
    }
    Widget::GetUntransformedBoundingBox(roRect);
}

// Swaps real boxes into the actual-size states, lets the base class interpolate, then restores
// them. The states are changed through const_cast for the length of the call, so an exit between
// the loops would leave them altered.
void Image::Interpolate(State::TInterpolationInstruction* poInstruction) {
    ImageState* apoStates[2] = {const_cast<ImageState*>(cast<ImageState>(poInstruction->poStartState)),
                                const_cast<ImageState*>(cast<ImageState>(poInstruction->poEndState))};
    Rect2D<short> aoBoxes[2];
    bool abActual[2] = {false, false};
    Rect2D<short> oSize;
    GetAreaBoundingBox(&oSize);
    for (int i = 0; i < 2; ++i) {
        // If start and end are the same state, the second pass finds the flag already cleared and
        // skips it, so the saved box is the original and not the replaced one.
        if (!apoStates[i] || !apoStates[i]->IsActualSize()) continue;
        abActual[i] = true;
        aoBoxes[i] = apoStates[i]->GetRect();
        apoStates[i]->SetActualSize(false);
        // Only the right and bottom edges change: a box from 10 to 20 with a material 64 wide
        // becomes 10 to 74, keeping its position.
        apoStates[i]->SetRect(Rect2D<short>(aoBoxes[i].left, static_cast<short>(aoBoxes[i].left + oSize.right),
                                            aoBoxes[i].top, static_cast<short>(aoBoxes[i].top + oSize.bottom)));
    }
    Widget::Interpolate(poInstruction);
    for (int i = 0; i < 2; ++i) {
        if (!abActual[i]) continue;
        apoStates[i]->SetActualSize(true);
        apoStates[i]->SetRect(aoBoxes[i]);
    }
}

}  // namespace sorvo
