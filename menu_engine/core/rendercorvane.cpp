/*
 * Turns the engine's drawing calls into display context calls. RenderCorvane compares the
 * requested modes with what the display stack has recorded and passes only changes on to its
 * Renderer, which holds the quad under construction. BeginQuad binds the texture and provides the
 * corner buffer, the setters fill in the corners, and EndQuad submits them once or twice. The
 * display stack's record and the context's real state have to change together, otherwise a needed
 * mode change is skipped. TextureCorvane supplies the texture handle that the binding uses.
 */
#include "menu_engine/core/rendercorvane.h"

#include "foundation/maths.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/memorycorvane.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"
#include "render/display/displaycontext.h"
#include "render/texture/manager/texmgr.h"

namespace sorvo {

namespace {

// Every quad lies at this depth: masks compare against it.
constexpr float kfQuadDepth = 1.0f;

// Blending and its setters applied whatever the display context recorded: the menu's table
// sets factors without the blend mode, so a recorded mode no longer tells what is programmed.
void ForcedBlendMode(E3D_EBlendMode eMode) {
    // The former value goes back afterwards, so other users of the context keep their own setting.
    const unsigned char ucForce = gDC->m_bForce;
    gDC->m_bForce = 1;
    gDC->BlendMode(eMode);
    gDC->m_bForce = ucForce;
}

// Colour and alpha are switched separately because EndQuad can draw them in two passes; masking
// switches both together.
void SetWrites(bool bColor, bool bAlpha) {
    if (bColor) gDC->Enable(E3D_S_COLOR_WRITE);
    else gDC->Disable(E3D_S_COLOR_WRITE);
    if (bAlpha) gDC->Enable(E3D_S_ALPHA_WRITE);
    else gDC->Disable(E3D_S_ALPHA_WRITE);
}

// The blending modes whose quad draws its alpha again in the second pass.
bool bWantsAlphaPass(BlendingMode eMode) {
    // CUSTOM1 to CUSTOM4 must stay contiguous in the enumeration: a mode inserted between them
    // would also get the second pass.
    return eMode == BLENDING_NORMAL || (eMode >= BLENDING_CUSTOM1 && eMode <= BLENDING_CUSTOM4);
}

// The texture wrapping of an addressing mode; Border clamps, as the graphics processor has no
// border colour.
E3D_EWrapMode WrapModeOf(AddressingMode eMode) {
    switch (eMode) {
        case ADDRESSING_WRAP: return E3D_WM_REPEAT;
        case ADDRESSING_MIRROR: return E3D_WM_MIRROR;
        default: return E3D_WM_CLAMP;
    }
}

// The modes whose flag means nothing.
bool bIgnoresFlag(BlendingMode eMode) {
    switch (eMode) {
        case BLENDING_NORMAL:
        case BLENDING_NEGATIVE:
        case BLENDING_PLAIN_ALPHA:
        case BLENDING_SILHOUETTE:
        case BLENDING_ONLY_ALPHA:
        case BLENDING_CUSTOM1:
        case BLENDING_CUSTOM2:
        case BLENDING_CUSTOM3:
        case BLENDING_CUSTOM4: return true;
        default: return false;
    }
}

}  // namespace

// ---- Renderer ----

Renderer::~Renderer() {
    // The memory came from pAllocation, so it is returned with vFreeing and not with delete.
    if (m_poCorners) vFreeing(m_poCorners);
}

void Renderer::Initialize() {
    // The context is reset below, so the first quad of the frame has to bind its texture even when
    // its material is the one drawn last.
    m_bMaterialKnown = false;
    if (!gDC) return;
    gDC->ResetContext();
    // Finalize pops both matrices, so each successful Initialize needs its Finalize.
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->PushMatrix(E3D_MM_PROJECTION);
    gDC->LoadIdentity(E3D_MM_MODELVIEW);
    const DisplayStack* poDisplay = DisplayStack::S();
    const float fWidth = poDisplay ? poDisplay->GetDisplayWidth() : 640.0f;
    const float fHeight = poDisplay ? poDisplay->GetDisplayHeight() : 480.0f;
    gDC->MatrixMode(E3D_MM_PROJECTION);
    // Bottom is the height and top is 0, which makes y grow downwards: at 640 by 480, (0, 0) is
    // the upper left corner and (640, 480) the lower right. The depth range of -10 to 10 leaves
    // room for kfQuadDepth.
    gDC->Ortho(0.0f, fWidth, fHeight, 0.0f, -10.0f, 10.0f);
    gDC->MatrixMode(E3D_MM_MODELVIEW);
}

void Renderer::Finalize() {
    if (!gDC) return;
    gDC->PopMatrix(E3D_MM_MODELVIEW);
    gDC->PopMatrix(E3D_MM_PROJECTION);
}

void Renderer::SetMaterial(Material* poMaterial) {
    // Null is a valid material (untextured), so the pointer alone cannot tell "nothing bound yet"
    // from "untextured"; m_bMaterialKnown does.
    if (m_bMaterialKnown && poMaterial == m_poCurrentMaterial && !m_bModesChanged) return;
    m_bMaterialKnown = true;
    m_bModesChanged = false;
    m_poCurrentMaterial = poMaterial;
    BindTexture(poMaterial);
}

void Renderer::SetAddressingMode(AddressingMode eU, AddressingMode eV) {
    if (eU == m_eAddressingU && eV == m_eAddressingV) return;
    m_eAddressingU = eU;
    m_eAddressingV = eV;
    // The next quad binds its texture with them, the current one too.
    m_bModesChanged = true;
}

void Renderer::BindTexture(Material* poMaterial) {
    if (!gDC) return;
    Texture* poTexture = poMaterial ? poMaterial->GetTexture() : nullptr;
    // Only a TextureCorvane has a handle, so the Cast check must come before the static_cast. Any
    // other texture ends up with a null handle and draws untextured.
    CTex* poHandle = poTexture && poTexture->Cast(TextureCorvane::Type)
                         ? static_cast<TextureCorvane*>(poTexture)->GetHandle()
                         : nullptr;
    // A texture without an image draws untextured rather than with whatever was bound before.
    if (!poHandle || !poHandle->m_poImage) {
        gDC->Disable(E3D_S_TEXTURE);
        return;
    }
    gDC->Enable(E3D_S_TEXTURE);
    poHandle->m_eMagFilter = E3D_MAGF_LINEAR;
    poHandle->m_eMinFilter = E3D_MINF_LINEAR;
    // The binding copies the image's settings: they are set first. The addressing stays the
    // binding's own; the handle keeps its modes for its other users.
    E3D_TextureDesc* poImage = poHandle->m_poImage;
    poImage->MagFilter(E3D_MAGF_LINEAR);
    poImage->MinFilter(E3D_MINF_LINEAR);
    poImage->SWrapMode(WrapModeOf(m_eAddressingU));
    poImage->TWrapMode(WrapModeOf(m_eAddressingV));
    poHandle->MakeCurrent();
}

// Masks work through depth. SETMASK stores the quad's depth, without colour, where its alpha is
// below 1.0. Later quads are submitted at the same depth, so on those pixels the test compares
// equal values: LEQUAL lets them draw and LESS rejects them.
void Renderer::SetMaskMode(MaskMode eMode) {
    struct TMaskRow {
        E3D_EAlphaFunc eAlphaFunc;
        float fAlphaRef;
        bool bWrites;
        E3D_EDepthFunc eDepthFunc;
        bool bDepthWrite;
    };
    TMaskRow row;
    switch (eMode) {
        case MASKMODE_NOMASK:
        case MASKMODE_USEMASK: row = {E3D_AF_ALWAYS, 0.0f, true, E3D_DF_LEQUAL, false}; break;
        case MASKMODE_USEMASK_INVERTED: row = {E3D_AF_ALWAYS, 0.0f, true, E3D_DF_LESS, false}; break;
        case MASKMODE_SETMASK: row = {E3D_AF_LESS, 1.0f, false, E3D_DF_ALWAYS, true}; break;
        default: return;
    }
    if (!gDC) return;
    gDC->Enable(E3D_S_ALPHA_TEST);
    gDC->AlphaFunc(row.eAlphaFunc);
    gDC->AlphaRef(row.fAlphaRef);
    SetWrites(row.bWrites, row.bWrites);
    gDC->Enable(E3D_S_DEPTH_TEST);
    gDC->DepthFunc(row.eDepthFunc);
    // Only SETMASK writes depth; quads tested against a mask leave it intact for the quads after
    // them.
    if (row.bDepthWrite) gDC->Enable(E3D_S_DEPTH_WRITE);
    else gDC->Disable(E3D_S_DEPTH_WRITE);
}

// Neither flag affects the result; the mode alone picks the blending.
void Renderer::SetBlendingMode(BlendingMode eMode, bool, bool) {
    if (!gDC) return;
    switch (eMode) {
        case BLENDING_NORMAL:
        case BLENDING_ONLY_ALPHA:
        case BLENDING_CUSTOM1:
        case BLENDING_CUSTOM2:
        case BLENDING_CUSTOM3:
        case BLENDING_CUSTOM4: ForcedBlendMode(E3D_BM_ALPHA); break;
        case BLENDING_NEGATIVE:
            gDC->BlendEquation(E3D_BE_SUBTRACT);
            gDC->BlendFactors(E3D_BF_SRC_ALPHA, E3D_BF_INV_SRC_ALPHA);
            break;
        case BLENDING_PLAIN_COLOR:
            // Source times one plus destination times zero: the quad replaces what lies beneath
            // it, whatever its alpha.
            gDC->BlendEquation(E3D_BE_ADD);
            gDC->BlendFactors(E3D_BF_ONE, E3D_BF_ZERO);
            break;
        case BLENDING_PLAIN_ALPHA: gDC->BlendFactors(E3D_BF_ONE, E3D_BF_INV_SRC_ALPHA); break;
        // The zero factor removes the quad's own colour, and its alpha sets how much background is
        // kept: alpha 0.25 gives the background a factor of 0.75.
        case BLENDING_SILHOUETTE: gDC->BlendFactors(E3D_BF_ZERO, E3D_BF_INV_SRC_ALPHA); break;
        case BLENDING_MULTIPLY: ForcedBlendMode(E3D_BM_MULT); break;
        default: break;  // the others keep the previous blending
    }
}

void Renderer::SetCurrentMatrix(const void* pvMatrix) {
    if (!gDC) return;
    // The pointer must refer to an MTH_CMat4x4, as its type is lost on the way here. Null selects
    // the identity.
    if (pvMatrix) gDC->LoadMatrix(E3D_MM_MODELVIEW, *static_cast<const MTH_CMat4x4*>(pvMatrix));
    else gDC->LoadIdentity(E3D_MM_MODELVIEW);
}

void Renderer::ResetCurrentMatrix() {
    if (gDC) gDC->LoadIdentity(E3D_MM_MODELVIEW);
}

// Called for every quad, but allocates only until it first succeeds. The allocation is raw memory,
// so the corners are given values here. m_iCorners is set last and marks the buffer as usable;
// without memory it stays 0 and the next quad tries again.
bool Renderer::MakeBuffer() {
    if (HasBuffer()) return true;
    m_poCorners = static_cast<TCorner*>(pAllocation(static_cast<int>(sizeof(TCorner) * kiCorners), "Renderer", 0));
    if (!m_poCorners) return false;
    for (int i = 0; i < kiCorners; ++i) m_poCorners[i] = TCorner{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}};
    m_iCorners = kiCorners;
    return true;
}

void Renderer::SetVertex(int i, float fX, float fY, float fZ) {
    if (!HasBuffer() || i < 0 || i >= kiCorners) return;
    m_poCorners[i].afPosition[0] = fX;
    m_poCorners[i].afPosition[1] = fY;
    // Kept but not drawn with: RenderQuad submits kfQuadDepth instead, so that masks can compare
    // equal depths.
    m_poCorners[i].afPosition[2] = fZ;
}

void Renderer::SetColor(int i, const ScreenColor& color) {
    // The colours are a member array outside the allocated buffer, so they need no HasBuffer
    // check.
    if (i >= 0 && i < kiCorners) m_aoColors[i] = color;
}

void Renderer::SetUV(int i, float fU, float fV) {
    if (!HasBuffer() || i < 0 || i >= kiCorners) return;
    m_poCorners[i].afUV[0] = fU;
    m_poCorners[i].afUV[1] = fV;
}

void Renderer::RenderQuad() {
    if (!gDC || !HasBuffer()) return;
    gDC->BeginQuad();
    // Corners are only read here, which lets EndQuad submit the same quad twice. A value not set
    // for this quad is still the one from an earlier quad.
    for (int i = 0; i < kiCorners; ++i) {
        const ScreenColor& c = m_aoColors[i];
        // Bytes become fractions: 255 gives 1.0 and 128 about 0.502.
        gDC->Color(E3D_Color(c.GetRed() / 255.0f, c.GetGreen() / 255.0f, c.GetBlue() / 255.0f, c.GetAlpha() / 255.0f));
        gDC->TexCoord(m_poCorners[i].afUV[0], m_poCorners[i].afUV[1]);
        gDC->Vertex(m_poCorners[i].afPosition[0], m_poCorners[i].afPosition[1], kfQuadDepth);
    }
    gDC->EndQuad();
}

// ---- RenderCorvane ----

bool RenderCorvane::s_secondPassAlpha = false;

RenderCorvane::RenderCorvane() : m_poLastType(Widget::Type) {}

void RenderCorvane::ApplyMaskMode(MaskMode eMode) {
    DisplayStack* poDisplay = DisplayStack::S();
    // The dirty flag decides, not a comparison of modes: a different mode passed while the flag is
    // clear has no effect.
    if (!poDisplay || !poDisplay->IsMaskModeDirty()) return;
    m_oRenderer.SetMaskMode(eMode);
    poDisplay->SetMaskModeDirty(false);
}

void RenderCorvane::ApplyBlendingMode(BlendingMode eMode, bool bFlag) {
    // Comes before the early returns, so blending is on even when the mode has not changed.
    if (gDC) gDC->Enable(E3D_S_BLEND);
    // With the flag normalised, two requests that differ only in a meaningless flag match the
    // record and cost nothing.
    if (bIgnoresFlag(eMode)) bFlag = false;
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poDisplay) return;
    if (eMode == poDisplay->GetLastBlendingMode() && bFlag == poDisplay->GetLastBlendingFlag()) return;
    m_oRenderer.SetBlendingMode(eMode, bFlag);
    poDisplay->SetLastBlendingMode(eMode, bFlag);
}

void RenderCorvane::ApplyAddressingMode(AddressingMode eU, AddressingMode eV) {
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poDisplay) return;
    // The renderer compares again with its own modes, so once the display stack's record is
    // cleared, asking for the modes the renderer still holds forces no new binding.
    if (eU == poDisplay->GetLastAddressingModeU() && eV == poDisplay->GetLastAddressingModeV()) return;
    m_oRenderer.SetAddressingMode(eU, eV);
    poDisplay->SetLastAddressingMode(eU, eV);
}

void RenderCorvane::SetTransformMatrix() {
    void* pvMatrix = nullptr;
    if (MatrixStack* poStack = MatrixStack::S()) poStack->GetCurrentMatrix(pvMatrix);
    m_oRenderer.SetCurrentMatrix(pvMatrix);
}

void RenderCorvane::ResetTransformMatrix() { m_oRenderer.ResetCurrentMatrix(); }

void RenderCorvane::BeginRendering(bool) { m_oRenderer.Initialize(); }

void RenderCorvane::EndRendering() { m_oRenderer.Finalize(); }

void RenderCorvane::BeginPageRendering() {
    // Gives the page its own matrix stack level, which EndPageRendering pops; the two calls must
    // pair.
    if (MatrixStack* poStack = MatrixStack::S()) poStack->Push();
}

void RenderCorvane::EndPageRendering() {
    if (MatrixStack* poStack = MatrixStack::S()) poStack->Pop();
}

void RenderCorvane::BeginQuad(Material* poMaterial) {
    m_oRenderer.SetMaterial(poMaterial);
    // A failure needs no handling here: without the buffer, SetVertex, SetUV and RenderQuad return
    // without doing anything.
    m_oRenderer.MakeBuffer();
}

void RenderCorvane::EndQuad() {
    const DisplayStack* poDisplay = DisplayStack::S();
    // The single pass draws with the colour and alpha writes as the mask mode set them.
    if (!s_secondPassAlpha || !gDC || !poDisplay) {
        m_oRenderer.RenderQuad();
        return;
    }
    const BlendingMode eMode = poDisplay->GetLastBlendingMode();
    const bool bFlag = poDisplay->GetLastBlendingFlag();
    // First pass: colour only, in the quad's own blending.
    SetWrites(true, false);
    m_oRenderer.RenderQuad();
    if (!bWantsAlphaPass(eMode)) return;
    SetWrites(false, true);
    // Second pass: the same corners again with additive blending, reaching only the target's
    // alpha.
    ForcedBlendMode(E3D_BM_ADD);
    m_oRenderer.RenderQuad();
    // The display stack still records eMode, so the next quad of that mode would skip programming
    // it and be drawn additively if the blending were not put back here.
    m_oRenderer.SetBlendingMode(eMode, bFlag);
}

void RenderCorvane::SetType(const Widget::ObjectTypeInfo* poType) {
    if (poType == m_poLastType) return;
    // Recording BLENDING_COUNT makes the next request for another mode differ from the record, so
    // a new widget type programs its blending afresh. SetType therefore has to come before
    // ApplyBlendingMode.
    if (DisplayStack* poDisplay = DisplayStack::S()) poDisplay->SetLastBlendingMode(BLENDING_COUNT, false);
    m_poLastType = poType;
}

void RenderCorvane::SetVertex(int iIndex, float fX, float fY, float fZ) { m_oRenderer.SetVertex(iIndex, fX, fY, fZ); }

void RenderCorvane::SetColor(int iIndex, const ScreenColor& color) { m_oRenderer.SetColor(iIndex, color); }

void RenderCorvane::SetUV(int iIndex, float fU, float fV) { m_oRenderer.SetUV(iIndex, fU, fV); }

// ---- TextureCorvane ----

SORVO_DEFINE_TYPE(TextureCorvane, Texture);
SORVO_DEFINE_CENSUS_POOL(TextureCorvane);

void TextureCorvane::Load(const FileName* poName, unsigned int) {
    if (!poName) return;
    // Both scopes last until the function returns, so they must stand before the load: they direct
    // the pak file manager and the general allocations to the engine's block.
    CSettingScope oLoadBlock(CPAKFileMgr::m_iMemBlock, static_cast<int>(guiSorvoMemBlock));
    CMemBlockScope oBlock(static_cast<int>(guiSorvoMemBlock));
    // A null result makes IsValid false and both sizes 0.
    m_poHandle = CTexMgr::poLoad(poName->GetIdentifier().c_str());
}

short TextureCorvane::GetWidth() const { return m_poHandle ? static_cast<short>(m_poHandle->usWidth()) : 0; }

short TextureCorvane::GetHeight() const { return m_poHandle ? static_cast<short>(m_poHandle->usHeight()) : 0; }

}  // namespace sorvo
