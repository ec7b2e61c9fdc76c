// Drawing of windows: the guides of the frame, corners, edges and fill, stretched or tiled.
#include <algorithm>
#include <utility>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/material.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widgetdraw.h"
#include "menu_engine/widgets/window.h"

namespace sorvo {

namespace {

// Compared with the state's colour to decide whether RenderMaterial modulates a second time.
constexpr unsigned int kuiOpaqueWhite = 0xFFFFFFFFu;

// In RenderMaterial the flips act before the turn, so they are mirrorings in the material's own
// axes.
struct TFlips {
    bool bHorizontal, bVertical, bRotated;
};

// Forced flags of the single corner (by corner) and the single edge (by edge) materials.
constexpr TFlips kaoCornerFlips[4] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}};
// Entry 0 (top) turns the material a quarter clockwise, which brings its left side to the top.
// Entry 3 (bottom) mirrors it first, so the same side ends up at the bottom.
constexpr TFlips kaoEdgeFlips[4] = {{false, false, true}, {false, false, false}, {true, false, false}, {true, false, true}};

// A section that has no stretch mode counts as stretched.
StretchMode::Type StretchOf(const WindowSection& roSection) {
    const StretchableWindowSection* poStretchable = cast<StretchableWindowSection>(&roSection);
    return poStretchable ? poStretchable->GetStretchMode() : StretchMode::STRETCH;
}

}  // namespace

// Writes only the flags and leaves the guides alone, so Draw can reuse one ItemDrawInfo for all
// sections. It must run before GetMaterialSize, which depends on bRotated.
void Window::ComputeFlags(const WindowSection& roSection, ItemDrawInfo& roInfo) const {
    TFlips oFlips = {roSection.IsFlippedHorizontally(), roSection.IsFlippedVertically(), roSection.IsRotated()};
    const int iType = roSection.GetSectionType();
    if (m_bSingleCorner && roSection.IsCorner()) oFlips = kaoCornerFlips[iType - WindowSection::TOP_LEFT_CORNER];
    else if (m_bSingleEdge && roSection.IsEdge()) oFlips = kaoEdgeFlips[iType - WindowSection::TOP_EDGE];
    roInfo.bFlipHorizontally = oFlips.bHorizontal;
    roInfo.bFlipVertically = oFlips.bVertical;
    roInfo.bRotated = oFlips.bRotated;
}

// The flags in roInfo must belong to this section, as they decide the exchange: a turned 8 by 32
// material counts as 32 by 8.
Vector2D<short> Window::GetMaterialSize(const WindowSection& roSection, const ItemDrawInfo& roInfo) const {
    const Material* poMaterial = roSection.GetMaterial();
    if (!poMaterial) return Vector2D<short>(0, 0);
    const Vector2D<short> oSize = poMaterial->GetMaterialSize();
    return roInfo.bRotated ? Vector2D<short>(oSize.y, oSize.x) : oSize;
}

// Each guide is the largest extent among the two corners and the edge on its side; a missing
// material adds 0. With left corners 16 wide and a left edge 20 wide, the left guide is 20. The
// fill has no share.
void Window::ComputeGuides(ItemDrawInfo& roInfo) const {
    const WindowSection::SectionType aeOrder[8] = {
        WindowSection::TOP_LEFT_CORNER, WindowSection::BOTTOM_LEFT_CORNER, WindowSection::TOP_RIGHT_CORNER,
        WindowSection::BOTTOM_RIGHT_CORNER, WindowSection::LEFT_EDGE, WindowSection::RIGHT_EDGE,
        WindowSection::TOP_EDGE, WindowSection::BOTTOM_EDGE};
    // Indexed by section type, so the type values must stay below 9.
    Vector2D<short> aoSizes[9];
    for (WindowSection::SectionType eType : aeOrder) {
        // The flags are overwritten for each section and end up as those of the last one, so the
        // caller has to compute them again before drawing.
        ComputeFlags(*GetWindowSection(eType), roInfo);
        aoSizes[eType] = GetMaterialSize(*GetWindowSection(eType), roInfo);
    }
    roInfo.asGuides[0] = std::max({aoSizes[WindowSection::TOP_LEFT_CORNER].x, aoSizes[WindowSection::BOTTOM_LEFT_CORNER].x,
                                   aoSizes[WindowSection::LEFT_EDGE].x});
    roInfo.asGuides[1] = std::max({aoSizes[WindowSection::TOP_RIGHT_CORNER].x,
                                   aoSizes[WindowSection::BOTTOM_RIGHT_CORNER].x, aoSizes[WindowSection::RIGHT_EDGE].x});
    roInfo.asGuides[2] = std::max({aoSizes[WindowSection::TOP_LEFT_CORNER].y, aoSizes[WindowSection::TOP_RIGHT_CORNER].y,
                                   aoSizes[WindowSection::TOP_EDGE].y});
    roInfo.asGuides[3] = std::max({aoSizes[WindowSection::BOTTOM_LEFT_CORNER].y,
                                   aoSizes[WindowSection::BOTTOM_RIGHT_CORNER].y, aoSizes[WindowSection::BOTTOM_EDGE].y});
}

// Guides are computed once, then each section gets its flags and is drawn in type order, with the
// fill first so that the frame comes on top of it.
void Window::Draw() {
    const RectState* poState = cast<RectState>(GetCurrentState());
    Render* poRender = Render::S();
    // Leaving here, before anything is pushed, keeps the matrix and colour stacks balanced.
    if (!poState || !poRender) return;
    DisplayStack* poDisplay = DisplayStack::S();
    widgetdraw::PushRectTransform(*poState, poState->GetRect());
    if (poDisplay) {
        poDisplay->PushColor();
        poDisplay->ModulateColor(poState->GetColor());
    }
    poRender->SetType(Window::Type);
    ItemDrawInfo oInfo;
    ComputeGuides(oInfo);
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i) {
        WindowSection& roSection = *GetWindowSection(static_cast<WindowSection::SectionType>(i));
        ComputeFlags(roSection, oInfo);
        if (roSection.IsCorner()) RenderCorner(roSection, *poState, oInfo);
        else if (roSection.IsEdge()) RenderEdge(roSection, *poState, oInfo);
        else RenderFill(roSection, *poState, oInfo);
    }
    if (poDisplay) poDisplay->PopColor();
    widgetdraw::PopTransform();
}

// A corner is placed by its own material size, flush with the box's outer corner, not by the
// guides. In a box 200 wide, a right corner 16 wide starts at 184. Without a material the size is
// (0, 0) and RenderMaterial draws nothing.
void Window::RenderCorner(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo) {
    const short sW = roState.GetRect().GetWidth(), sH = roState.GetRect().GetHeight();
    const Vector2D<short> oSize = GetMaterialSize(roSection, roInfo);
    const int iType = roSection.GetSectionType();
    const bool bRight = iType == WindowSection::TOP_RIGHT_CORNER || iType == WindowSection::BOTTOM_RIGHT_CORNER;
    const bool bBottom = iType == WindowSection::BOTTOM_LEFT_CORNER || iType == WindowSection::BOTTOM_RIGHT_CORNER;
    const short sLeft = bRight ? static_cast<short>(sW - oSize.x) : 0;
    const short sTop = bBottom ? static_cast<short>(sH - oSize.y) : 0;
    RenderMaterial(roSection, Rect2D<short>(sLeft, static_cast<short>(sLeft + oSize.x), sTop, static_cast<short>(sTop + oSize.y)),
                   false, roInfo);
}

// An edge runs between the guides, while its thickness is its own material's size. With a box 200
// wide and guides of 20 and 16, the top edge spans 20 to 184. If the material is thinner than the
// guide, the edge stays at the outer side of the box.
void Window::RenderEdge(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo) {
    const short sW = roState.GetRect().GetWidth(), sH = roState.GetRect().GetHeight();
    const Vector2D<short> oSize = GetMaterialSize(roSection, roInfo);
    Rect2D<short> oRect(0, sW, 0, sH);
    switch (roSection.GetSectionType()) {
        case WindowSection::TOP_EDGE:
            oRect = Rect2D<short>(roInfo.GetLeft(), static_cast<short>(sW - roInfo.GetRight()), 0, oSize.y);
            break;
        case WindowSection::LEFT_EDGE:
            oRect = Rect2D<short>(0, oSize.x, roInfo.GetTop(), static_cast<short>(sH - roInfo.GetBottom()));
            break;
        case WindowSection::RIGHT_EDGE:
            oRect = Rect2D<short>(static_cast<short>(sW - oSize.x), sW, roInfo.GetTop(),
                                  static_cast<short>(sH - roInfo.GetBottom()));
            break;
        default:
            oRect = Rect2D<short>(roInfo.GetLeft(), static_cast<short>(sW - roInfo.GetRight()),
                                  static_cast<short>(sH - oSize.y), sH);
            break;
    }
    if (StretchOf(roSection) == StretchMode::STRETCH) RenderMaterial(roSection, oRect, true, roInfo);
    else RenderTiledMaterial(roSection, oRect, roInfo);
}

// The fill takes what the four guides leave. It therefore begins at the widest part of each side,
// even where a corner or edge is narrower than that.
void Window::RenderFill(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo) {
    const short sW = roState.GetRect().GetWidth(), sH = roState.GetRect().GetHeight();
    const Rect2D<short> oRect(roInfo.GetLeft(), static_cast<short>(sW - roInfo.GetRight()), roInfo.GetTop(),
                              static_cast<short>(sH - roInfo.GetBottom()));
    if (StretchOf(roSection) == StretchMode::STRETCH) RenderMaterial(roSection, oRect, true, roInfo);
    else RenderTiledMaterial(roSection, oRect, roInfo);
}

// Goes column by column. An area 100 wide with a material 32 wide gives tiles at 0, 32, 64 and 96,
// the last one 4 wide. An area whose right is not beyond its left, or bottom not beyond its top,
// gets no tile.
void Window::RenderTiledMaterial(WindowSection& roSection, const Rect2D<short>& roArea, const ItemDrawInfo& roInfo) {
    const Vector2D<short> oSize = GetMaterialSize(roSection, roInfo);
    // A material of no size (a texture that failed, a region of tiling 0) would never advance.
    if (!roSection.GetMaterial() || oSize.x <= 0 || oSize.y <= 0) return;
    // Positions are counted in int, because a step past the area's end could exceed the range of
    // short. The casts back fit, since each tile end is limited to the area.
    const int iAreaRight = roArea.right, iAreaBottom = roArea.bottom;
    for (int iLeft = roArea.left; iLeft < iAreaRight; iLeft += oSize.x) {
        for (int iTop = roArea.top; iTop < iAreaBottom; iTop += oSize.y) {
            const Rect2D<short> oTile(static_cast<short>(iLeft), static_cast<short>(std::min(iLeft + oSize.x, iAreaRight)),
                                      static_cast<short>(iTop), static_cast<short>(std::min(iTop + oSize.y, iAreaBottom)));
            RenderMaterial(roSection, oTile, false, roInfo);
        }
    }
}

// Places the quad with the matrix stack, sets the render modes, works out one colour and four
// texture coordinates, then sends the quad. Texture coordinates are flipped, then turned, then
// cut; the cut relies on their final places at the quad's corners.
void Window::RenderMaterial(WindowSection& roSection, const Rect2D<short>& roRect, bool bStretch,
                            const ItemDrawInfo& roInfo) {
    Render* poRender = Render::S();
    Material* poMaterial = roSection.GetMaterial();
    if (!poRender || !poMaterial) return;
    const Vector2D<short> oSize = GetMaterialSize(roSection, roInfo);
    MatrixStack* poMatrix = MatrixStack::S();
    // The translation lets the quad be sent from (0, 0). It is pushed on top of the transform from
    // Draw and must be in place before SetTransformMatrix.
    if (poMatrix) {
        poMatrix->Push();
        poMatrix->Translate(roRect.left, roRect.top, 0.0f);
    }
    poRender->SetTransformMatrix();
    DisplayStack* poDisplay = DisplayStack::S();
    poRender->ApplyBlendingMode(roSection.GetBlendingMode(), roSection.IsAlphaBlendFirst());
    // Repetition comes from separate quads in RenderTiledMaterial, so the addressing mode itself
    // does not need to wrap.
    poRender->ApplyAddressingMode(ADDRESSING_CLAMP, ADDRESSING_CLAMP);
    poRender->ApplyMaskMode(poDisplay ? poDisplay->GetMaskMode() : MASKMODE_NOMASK);

    // The state's colour is applied a second time, unless it is opaque white.
    const State* poState = GetCurrentState();
    // Draw has already modulated the display stack with this colour, so the level pushed below
    // multiplies it in once more. It is popped right after reading, so the next quad starts from
    // the same colour.
    const bool bModulateAgain = poDisplay && poState && poState->GetColor().GetValue() != kuiOpaqueWhite;
    ScreenColor oColor(kuiOpaqueWhite);
    if (poDisplay) {
        if (bModulateAgain) {
            poDisplay->PushColor();
            poDisplay->ModulateColor(poState->GetColor());
        }
        oColor = poDisplay->GetColor();
        if (bModulateAgain) poDisplay->PopColor();
    }
    const ScreenColor aoColors[4] = {oColor, oColor, oColor, oColor};

    const Region& roRegion = poMaterial->GetRegion();
    const float fRx = roRegion.fOffsetX, fRy = roRegion.fOffsetY, fRw = roRegion.fTilingX, fRh = roRegion.fTilingY;
    // Corners in SendQuad's order: top left, top right, bottom right, bottom left. The region's
    // offset is the first corner and its tiling the extent.
    float p[4][2] = {{fRx, fRy}, {fRx + fRw, fRy}, {fRx + fRw, fRy + fRh}, {fRx, fRy + fRh}};
    auto exchange = [&p](int a, int b) {
        std::swap(p[a][0], p[b][0]);
        std::swap(p[a][1], p[b][1]);
    };
    // A horizontal flip exchanges the left and right corners of each row, a vertical one the top
    // and bottom corners of each column. Both together amount to a half turn.
    if (roInfo.bFlipHorizontally) exchange(0, 1), exchange(2, 3);
    if (roInfo.bFlipVertically) exchange(0, 3), exchange(1, 2);
    // Each corner takes the coordinates of the one before it, so the texture's top left lands at
    // the quad's top right: a quarter turn clockwise. The copy in q is needed because each entry
    // is still read after its own place has been assigned.
    if (roInfo.bRotated) {
        float q[4][2];
        for (int i = 0; i < 4; ++i) q[i][0] = p[(i + 3) % 4][0], q[i][1] = p[(i + 3) % 4][1];
        std::copy(&q[0][0], &q[0][0] + 8, &p[0][0]);
    }
    const float fW = roRect.GetWidth(), fH = roRect.GetHeight();
    // A stretched quad keeps the whole region whatever its size, so only the other quads are cut.
    if (!bStretch) {
        // Component 0 runs along the quad's width unless the material is turned.
        const int iAcross = roInfo.bRotated ? 1 : 0, iDown = 1 - iAcross;
        const float fSizeAcross = roInfo.bRotated ? oSize.y : oSize.x;
        const float fSizeDown = roInfo.bRotated ? oSize.x : oSize.y;
        // The right corners move towards the left ones, which stay fixed. For an unturned material
        // 32 wide on a tile 4 wide, t is 0.125: coordinates from 0 to 1 end at 0.125, and flipped
        // ones from 1 to 0 end at 0.875.
        if (fSizeAcross > fW) {
            const float t = fW / fSizeAcross;
            p[1][iAcross] = p[0][iAcross] + t * (p[1][iAcross] - p[0][iAcross]);
            p[2][iAcross] = p[3][iAcross] + t * (p[2][iAcross] - p[3][iAcross]);
        }
        // The same cut for the height, with the top corners fixed. It changes the other component,
        // so the two cuts do not disturb each other.
        if (fSizeDown > fH) {
            const float t = fH / fSizeDown;
            p[2][iDown] = p[1][iDown] + t * (p[2][iDown] - p[1][iDown]);
            p[3][iDown] = p[0][iDown] + t * (p[3][iDown] - p[0][iDown]);
        }
    }
    poRender->BeginQuad(poMaterial);
    widgetdraw::SendQuad(0.0f, fW, 0.0f, fH, aoColors, p);
    poRender->EndQuad();
    // Undoes SetTransformMatrix before the level pushed above is popped, leaving the matrix stack
    // as Draw had set it for the next section.
    poRender->ResetTransformMatrix();
    if (poMatrix) poMatrix->Pop();
}

}  // namespace sorvo
