/*
 * Turns the engine's render state, matrices, lights and frame-buffer copies into GX calls. Many
 * setters compare the new value with the record in m_poCurrent and return early when nothing
 * changes, unless m_bForce is set. Where one GX call takes several settings at once, members hold
 * the parts and an Apply method sends them together. Matrix calls work on the top entry of the
 * stack that eMatrixMode() selects, and the Load helpers pass that entry to the hardware. Init has
 * to come before matrix or texture work, because it creates the first stack entries and the pools.
 * The fog values are static, so all contexts share them.
 */
#include "render/display/dc_ngcgx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "platform/console.h"
#include "platform/rvl_system.h"
#include "render/display/drawntexts.h"
#include "render/display/gcndl.h"
#include "sdk/os/os.h"

// GXSetFog takes the type, range, depth range and colour in one call, so these keep the last value
// of each and a change to one resends them all.
GXColor DC_NgcGX::ms_ngcFogColor = {0, 0, 0, 0};
GXFogType DC_NgcGX::ms_ngcFogType = GX_FOG_NONE;
float DC_NgcGX::ms_fFogStart = 0.0f;
float DC_NgcGX::ms_fFogEnd = 0.0f;
float DC_NgcGX::ms_fFogNear = 0.0f;
float DC_NgcGX::ms_fFogFar = 0.0f;
// Scissor passes these to the hardware, so a new offset has no effect before the next Scissor
// call.
int DC_NgcGX::ms_iXOffset = 0;
int DC_NgcGX::ms_iYOffset = 0;

namespace {

// Colours this close in every channel count as unchanged. One step of an 8-bit channel is 1/255,
// about 0.0039, so the tolerance is about a quarter of a step. A skipped colour is not recorded,
// so a slow fade still gets through: with steps of 0.0006 the second one differs from the record
// by 0.0012 and is sent.
constexpr float kColorTolerance = 0.001f;
// The largest 24-bit depth, so a cleared pixel lies at the far end and anything nearer passes a
// less-or-equal test.
constexpr u32 kClearDepth = 0x00FFFFFF;

GXColor oBytes(const E3D_Color& c) {
    return GXColor{E3D_ucChannel(c.r), E3D_ucChannel(c.g), E3D_ucChannel(c.b), E3D_ucChannel(c.a)};
}

bool bSameColor(const E3D_Color& a, const E3D_Color& b) {
    return std::fabs(a.r - b.r) <= kColorTolerance && std::fabs(a.g - b.g) <= kColorTolerance &&
           std::fabs(a.b - b.b) <= kColorTolerance && std::fabs(a.a - b.a) <= kColorTolerance;
}

// A blend factor of the context as the hardware takes it. The hardware keeps only the low three
// bits, so destination alpha (9) acts as one and inverse destination alpha (10) as the colour
// factor: this back end does not blend by destination alpha, and the game's content was tuned on
// that.
GXBlendFactor eGXFactor(E3D_EBlendFactor eFactor, bool bSource) {
    unsigned int v;
    switch (eFactor) {
        case E3D_BF_ZERO: v = GX_BL_ZERO; break;
        case E3D_BF_ONE: v = GX_BL_ONE; break;
        // GX uses one code for both colour factors: as a source factor it reads the destination
        // colour, as a destination factor the source colour. The slot therefore decides the
        // meaning, and the two engine values can share a case.
        case E3D_BF_DST_COLOR:
        case E3D_BF_SRC_COLOR: v = bSource ? GX_BL_DSTCLR : GX_BL_SRCCLR; break;
        case E3D_BF_SRC_ALPHA: v = GX_BL_SRCALPHA; break;
        case E3D_BF_INV_SRC_ALPHA: v = GX_BL_INVSRCALPHA; break;
        default: v = static_cast<unsigned int>(eFactor); break;
    }
    // Worked through for the values that take the default case: 9 & 7 = 1 is GX_BL_ONE, and 10 & 7
    // = 2 is GX_BL_SRCCLR.
    return static_cast<GXBlendFactor>(v & 7u);
}

GXCullMode eGXCull(E3D_ECullFaceMode eMode) {
    switch (eMode) {
        case E3D_CF_FRONT: return GX_CULL_FRONT;
        case E3D_CF_BACK: return GX_CULL_BACK;
        // Modes other than front and back draw both faces.
        default: return GX_CULL_NONE;
    }
}

void Identity44(Mtx44 m) { PSMTX44Identity(m); }

}  // namespace

// ---- Screen ------------------------------------------------------------------------------------------------

void NGCGX_CScreen::Init(void*) {
    // The render mode must be chosen before this call, as its pointer is read without a test. The
    // size is copied, so a later change of mode needs another Init.
    m_iWidth = RVL_RenderMode::s_pgxRMode->fbWidth;
    m_iHeight = RVL_RenderMode::s_pgxRMode->efbHeight;
}

float NGCGX_CScreen::fRealAspectRatio() {
    // Depends on the frame-buffer size alone, not on the console's picture setting: 640 x 480
    // gives 1.333 even for a wide picture. A height of zero gives 0 instead of a division by zero.
    return m_iHeight ? static_cast<float>(m_iWidth) / static_cast<float>(m_iHeight) : 0.0f;
}

// The setting is read on each call, here and in the two methods below, so a change shows without
// another Init.
float NGCGX_CScreen::fAspectRatio() { return RVL_Screen::ms_u8AspectRatio ? 16.0f / 9.0f : 4.0f / 3.0f; }
float NGCGX_CScreen::fPixelWidth() { return RVL_Screen::ms_u8AspectRatio ? 0.5625f : 1.0f; }
int NGCGX_CScreen::eMode() { return RVL_Screen::ms_u8AspectRatio ? 3 : 1; }

// ---- Construction --------------------------------------------------------------------------------------

DC_NgcGX::DC_NgcGX() {
    // The array has no initial value in the class and Init sets only entry 0, so the rest get a
    // defined type here.
    for (GXProjectionType& e : m_aeProjectionType) e = GX_PERSPECTIVE;
}

DC_NgcGX::~DC_NgcGX() {
    // The buffers and pools were allocated with this block current, so it is made current again
    // while they are released. The number is -1 until Init has run, and then no block is switched;
    // the pop at the end tests the same condition to keep the pair balanced.
    if (m_iMemBlock >= 0) {
        MemBlockPush();
        MemBlockSet(m_iMemBlock);
    }
    FreeBuffers();
    // The texture stack came from the OS heap and not from a memory block, so it goes back through
    // the OS call. The current heap must still be the one Init used.
    if (m_oTexMtxStack.stackBase) OSFreeToHeap(__OSCurrHeap, m_oTexMtxStack.stackBase);
    delete[] m_poTextures;
    delete[] m_poCluts;
    delete m_poScreen;
    if (m_iMemBlock >= 0) MemBlockPop();
}

void DC_NgcGX::FreeBuffers() {
    // Memory that belongs to no memory block is dropped without being freed. Resetting the buffers
    // afterwards clears pointers, counts and capacities, so a second call finds nothing to free;
    // Init relies on that when it runs again.
    for (void* p : {static_cast<void*>(m_oPositions.data), static_cast<void*>(m_oNormals.data),
                    static_cast<void*>(m_oColors.data), static_cast<void*>(m_oTexCoords.data)})
        if (p && MemGetPointerBlock(p) >= 0) vFreeing(p);
    m_oPositions = {};
    m_oNormals = {};
    m_oColors = {};
    m_oTexCoords = {};
}

void DC_NgcGX::Init(void* pvArg) {
    // The block number travels in the pointer value itself: pvArg is never dereferenced, and a
    // null pointer means block 0.
    m_iMemBlock = static_cast<int>(reinterpret_cast<intptr_t>(pvArg));
    MemBlockPush();
    MemBlockSet(m_iMemBlock);

    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    SCR_WIDTH = poMode->fbWidth;
    SCR_HEIGHT = poMode->efbHeight;

    FreeBuffers();
    // Capacities count single values, not vertices or bytes: 10240 floats take 40960 bytes, while
    // 10240 colour bytes take 10240. The normals get no buffer here and stay at capacity 0.
    m_oPositions.capacity = kInitialPositions;
    m_oColors.capacity = kInitialColors;
    m_oTexCoords.capacity = kInitialTexCoords;
    m_oPositions.data = static_cast<float*>(pAllocation(kInitialPositions * 4, ERR_FILE, __LINE__));
    m_oColors.data = static_cast<unsigned char*>(pAllocation(kInitialColors, ERR_FILE, __LINE__));
    m_oTexCoords.data = static_cast<float*>(pAllocation(kInitialTexCoords * 4, ERR_FILE, __LINE__));

    // Entry 0 of each stack is permanently in use. The pops refuse to go below it, so the top is a
    // valid matrix from here on.
    PSMTXIdentity(m_aModelView[0]);
    m_iModelView = 0;
    Identity44(m_aProjection[0]);
    m_aeProjectionType[0] = GX_PERSPECTIVE;
    m_iProjection = 0;

    // The storage is kept when Init runs again; only the stack's position is reset below.
    if (!m_oTexMtxStack.stackBase)
        m_oTexMtxStack.stackBase =
            static_cast<MtxPtr>(OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(kStackSize * sizeof(Mtx))));
    MTXInitStack(&m_oTexMtxStack, m_oTexMtxStack.stackBase ? kStackSize : 0);
    // A freshly initialised stack is empty and has no top. This identity gives it the one entry
    // that LoadMatrix replaces and PopMatrix refuses to remove.
    Mtx oIdentity;
    PSMTXIdentity(oIdentity);
    MTXPush(&m_oTexMtxStack, oIdentity);

    TextureGroup(0);

    // Both pools are built once and survive a second Init, so descriptors already handed out stay
    // valid.
    if (!m_poTextures) {
        m_poTextures = new NGCGX_TextureDesc[kTextures];
        InitTexturePool(kTextures, m_poTextures, sizeof(NGCGX_TextureDesc));
    }
    if (!m_poCluts) {
        m_poCluts = new NGCGX_ClutDesc[kCluts];
        InitClutPool(kCluts, m_poCluts, sizeof(NGCGX_ClutDesc));
    }

    // Sent straight to GX, bypassing the Viewport method and with it the viewport recorded by the
    // base class.
    GXSetViewport(0.0f, 0.0f, poMode->fbWidth, poMode->efbHeight, 0.0f, 1.0f);

    if (!m_poScreen) m_poScreen = new NGCGX_CScreen;
    m_poScreen->Init(nullptr);

    InitContext();
    MemBlockPop();
}

void DC_NgcGX::ResetContext() {
    // The base class goes first, so that the GX values set below are the ones that remain.
    E3D_CDisplayContext::ResetContext();
    GXSetDither(GX_FALSE);
    GXSetZCompLoc(GX_FALSE);
    // This format holds 24-bit colour and 24-bit depth but no alpha, so the frame buffer has no
    // destination alpha to blend with or to copy out.
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetNumChans(1);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    // With lighting off, a channel passes its material colour on unchanged, and that is taken from
    // the vertex. The lit flag below must agree, because DisableLight uses it to decide whether to
    // touch the channel.
    for (GXChannelID eChannel : {GX_COLOR0, GX_ALPHA0, GX_COLOR1, GX_ALPHA1})
        GXSetChanCtrl(eChannel, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    m_bChannelLit = 0;
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_1);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
    GXSetNumTevStages(1);
    GXSetNumTexGens(1);
    GXSetNumIndStages(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    // GX_IDENTITY passes texture coordinates through unchanged. The top of the texture stack is
    // loaded into GX_TEXMTX0 and acts only on a coordinate generator that names that matrix.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    // The hardware now modulates by texture map 0: the record says so, so that a following
    // Disable(E3D_S_TEXTURE) takes effect.
    m_poCurrent->m_aucSettings[E3D_S_TEXTURE] = 1;
    TextureGroup(0);
    GCNDL::m_bForceClearVtxFmt = true;
}

// ---- Settings ------------------------------------------------------------------------------------------

void DC_NgcGX::ApplyZMode() {
    // Test, function and write flag share one GX call, so a change to one resends all three. On
    // this hardware switching the test off also stops depth writes, whatever the write flag says.
    GXSetZMode(m_bDepthTest ? GX_TRUE : GX_FALSE, m_eDepthCompare, m_bDepthWrite ? GX_TRUE : GX_FALSE);
}

void DC_NgcGX::ApplyAlphaCompare() {
    // With the test off the first comparison becomes GX_ALWAYS, while m_eAlphaCompare keeps its
    // function for the next time the test is enabled. The second comparison passes everything, so
    // under AND the first alone decides.
    GXSetAlphaCompare(m_bAlphaTestOn ? m_eAlphaCompare : GX_ALWAYS, m_ucAlphaRef, GX_AOP_AND, GX_ALWAYS, 0);
}

void DC_NgcGX::ApplyFog() {
    GXSetFog(ms_ngcFogType, ms_fFogStart, ms_fFogEnd, ms_fFogNear, ms_fFogFar, ms_ngcFogColor);
}

// Colour channel 0 lit by the lights of the mask.
void DC_NgcGX::ApplyLightMask() {
    // Ambient and material both come from the registers that GlobalAmbientColor and
    // GlobalDiffuseColor write, so vertex colours play no part while lit. Colour gets diffuse
    // light clamped at zero without attenuation; alpha uses the specular attenuation, which leaves
    // a highlight term in it.
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, m_uiLightMask, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, m_uiLightMask, GX_DF_SIGN, GX_AF_SPEC);
    m_bChannelLit = 1;
    // From now on every model-view change loads the normal matrix too; the model-view loaded
    // before this first use gets its normal matrix here.
    if (!m_bLightingUsed) {
        // Has to be set before the call, because LoadModelView skips the normal matrix while this
        // is 0.
        m_bLightingUsed = 1;
        LoadModelView(true);
    }
}

void DC_NgcGX::Enable(E3D_ESetting eSetting) {
    if (eSetting < 0 || eSetting >= E3D_SETTING_COUNT) return;
    // A setting already on costs no GX call. m_bForce sends it regardless, for times when the
    // record cannot be taken as the hardware's state.
    if (!m_bForce && m_poCurrent->m_aucSettings[eSetting]) return;
    m_poCurrent->m_aucSettings[eSetting] = 1;
    switch (eSetting) {
        case E3D_S_TEXTURE:
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
            GXSetNumTevStages(1);
            GXSetNumTexGens(1);
            break;
        case E3D_S_CULL_FACE: {
            // CullFaceMode returns early when the mode equals the record, and here it is the
            // record itself. Forcing gets it past that test, and the old flag is put back so that
            // an outer forced run goes on.
            const unsigned char bForce = m_bForce;
            m_bForce = 1;
            CullFaceMode(m_poCurrent->m_eCullFaceMode);
            m_bForce = bForce;
            break;
        }
        // Nothing reaches the hardware yet: blending starts with the next BlendFactors call.
        case E3D_S_BLEND: m_bBlendOn = 1; break;
        case E3D_S_LIGHTING: ApplyLightMask(); break;
        case E3D_S_FOG: ApplyFog(); break;
        case E3D_S_DEPTH_TEST:
            m_bDepthTest = 1;
            ApplyZMode();
            break;
        case E3D_S_DEPTH_WRITE:
            m_bDepthWrite = 1;
            ApplyZMode();
            break;
        case E3D_S_COLOR_WRITE: GXSetColorUpdate(GX_TRUE); break;
        case E3D_S_ALPHA_WRITE: GXSetAlphaUpdate(GX_TRUE); break;
        case E3D_S_ALPHA_TEST:
            m_bAlphaTestOn = 1;
            ApplyAlphaCompare();
            // Depth is now compared after texturing, so that a pixel rejected by its alpha does
            // not leave its depth behind and hide what is drawn later.
            GXSetZCompLoc(GX_FALSE);
            break;
        default: break;
    }
}

void DC_NgcGX::Disable(E3D_ESetting eSetting) {
    if (eSetting < 0 || eSetting >= E3D_SETTING_COUNT) return;
    if (!m_bForce && !m_poCurrent->m_aucSettings[eSetting]) return;
    m_poCurrent->m_aucSettings[eSetting] = 0;
    switch (eSetting) {
        case E3D_S_TEXTURE:
            // Without a texture the stage takes no coordinates and passes the channel colour
            // through. The number of coordinate generators drops to 0 to match.
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
            GXSetNumTevStages(1);
            GXSetNumTexGens(0);
            break;
        case E3D_S_CULL_FACE: GXSetCullMode(GX_CULL_NONE); break;
        case E3D_S_BLEND:
            // Unlike switching blending on, this takes effect at once.
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
            m_bBlendOn = 0;
            break;
        case E3D_S_LIGHTING:
            GXSetNumChans(1);
            // The channel goes back to passing vertex colours, as in ResetContext. The light mask
            // is kept, so Enable(E3D_S_LIGHTING) brings back the same lights.
            GXSetChanCtrl(GX_COLOR0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
            GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
            m_bChannelLit = 0;
            break;
        case E3D_S_FOG:
            // GX_FOG_NONE is sent without storing it in ms_ngcFogType, so Enable(E3D_S_FOG)
            // restores the earlier type and range.
            GXSetFog(GX_FOG_NONE, ms_fFogStart, ms_fFogEnd, ms_fFogNear, ms_fFogFar, ms_ngcFogColor);
            break;
        case E3D_S_DEPTH_TEST:
            m_bDepthTest = 0;
            ApplyZMode();
            break;
        case E3D_S_DEPTH_WRITE:
            m_bDepthWrite = 0;
            ApplyZMode();
            break;
        case E3D_S_COLOR_WRITE: GXSetColorUpdate(GX_FALSE); break;
        case E3D_S_ALPHA_WRITE: GXSetAlphaUpdate(GX_FALSE); break;
        case E3D_S_ALPHA_TEST:
            m_bAlphaTestOn = 0;
            ApplyAlphaCompare();
            // With no pixel discarded by alpha, depth can be compared before texturing, which
            // spares the texture work for hidden pixels.
            GXSetZCompLoc(GX_TRUE);
            break;
        default: break;
    }
}

// The factors are not recorded. The blend equation is recorded only: subtracting modes blend by
// addition on this back end, as the content was made to look.
void DC_NgcGX::BlendFactors(E3D_EBlendFactor eSrc, E3D_EBlendFactor eDst) {
    // Factors given while blending is off are dropped, not kept for later, so Enable(E3D_S_BLEND)
    // must come first.
    if (!m_bBlendOn) return;
    GXSetBlendMode(GX_BM_BLEND, eGXFactor(eSrc, true), eGXFactor(eDst, false), GX_LO_NOOP);
}

void DC_NgcGX::FogColor(const E3D_Color& c) {
    if (!m_bForce && bSameColor(c, m_poCurrent->m_oFogColor)) return;
    m_poCurrent->m_oFogColor = c;
    ms_ngcFogColor = oBytes(c);
    ApplyFog();
}

void DC_NgcGX::FogDensity(float fA, float fB, float) {
    // The first two values are the start and end of the fog range. Near and far go back to 1 and
    // 25000 on each call, so values written to them from elsewhere must follow this one. Nothing
    // is compared with a record, so every call reaches the hardware.
    ms_fFogStart = fA;
    ms_fFogEnd = fB;
    ms_fFogNear = 1.0f;
    ms_fFogFar = 25000.0f;
    ApplyFog();
}

void DC_NgcGX::FogMode(E3D_EFogMode eMode) {
    if (!m_bForce && eMode == m_poCurrent->m_eFogMode) return;
    m_poCurrent->m_eFogMode = eMode;
    switch (eMode) {
        case E3D_FM_LINEAR: ms_ngcFogType = GX_FOG_PERSP_LIN; break;
        case E3D_FM_EXP: ms_ngcFogType = GX_FOG_PERSP_EXP; break;
        case E3D_FM_EXP2: ms_ngcFogType = GX_FOG_PERSP_EXP2; break;
        // Other modes are recorded but leave the GX fog type as it was.
        default: break;
    }
    ApplyFog();
}

void DC_NgcGX::ClearColor(const E3D_Color& c) {
    if (!m_bForce && bSameColor(c, m_poCurrent->m_oClearColor)) return;
    m_poCurrent->m_oClearColor = c;
    // The colour is used when a copy next clears the frame buffer; nothing is cleared here.
    GXSetCopyClear(oBytes(c), kClearDepth);
}

void DC_NgcGX::CullFaceMode(E3D_ECullFaceMode eMode) {
    if (!m_bForce && eMode == m_poCurrent->m_eCullFaceMode) return;
    m_poCurrent->m_eCullFaceMode = eMode;
    // While culling is off the mode is only recorded, and Enable(E3D_S_CULL_FACE) sends it later.
    if (m_poCurrent->m_aucSettings[E3D_S_CULL_FACE]) GXSetCullMode(eGXCull(eMode));
}

void DC_NgcGX::AlphaFunc(E3D_EAlphaFunc eFunc) {
    if (!m_bForce && eFunc == m_poCurrent->m_eAlphaFunc) return;
    m_poCurrent->m_eAlphaFunc = eFunc;
    // The low three bits are taken as the GX comparison, so the engine's values must follow the GX
    // order: 0 is GX_NEVER, 3 is GX_LEQUAL, 7 is GX_ALWAYS.
    m_eAlphaCompare = static_cast<GXCompare>(eFunc & 7);
    ApplyAlphaCompare();
    GXSetZCompLoc(GX_FALSE);
}

// A new reference reaches the hardware at once, whatever the order in which a pass sets the
// function and the reference.
void DC_NgcGX::AlphaRef(float fRef) {
    if (!m_bForce && fRef == m_poCurrent->m_fAlphaRef) return;
    m_poCurrent->m_fAlphaRef = fRef;
    m_ucAlphaRef = E3D_ucChannel(fRef);
    ApplyAlphaCompare();
}

void DC_NgcGX::DepthFunc(E3D_EDepthFunc eFunc) {
    if (!m_bForce && eFunc == m_poCurrent->m_eDepthFunc) return;
    m_poCurrent->m_eDepthFunc = eFunc;
    // Same numbering rule as in AlphaFunc. The function is stored even while the depth test is
    // off, and takes effect once it is on.
    m_eDepthCompare = static_cast<GXCompare>(eFunc & 7);
    ApplyZMode();
}

void DC_NgcGX::Viewport(int iX, int iY, int iWidth, int iHeight) {
    E3D_CDisplayContext::Viewport(iX, iY, iWidth, iHeight);
    GXSetViewport(static_cast<f32>(iX), static_cast<f32>(iY), static_cast<f32>(iWidth), static_cast<f32>(iHeight),
                  0.0f, 1.0f);
}

void DC_NgcGX::Scissor(int iX, int iY, int iWidth, int iHeight) {
    E3D_CDisplayContext::Scissor(iX, iY, iWidth, iHeight);
    // The hardware takes unsigned values: a rectangle reaching left of or above the frame starts
    // at its edge.
    const int iLeft = std::max(iX, 0), iTop = std::max(iY, 0);
    // The right and bottom edges come from the unclipped position, so the visible part keeps its
    // place: x = -20 with width 100 gives left 0, right 80, width 80. A rectangle wholly outside,
    // such as x = -50 with width 20, gives right = left = 0 and width 0, not a negative width
    // turned into a huge unsigned one.
    const int iRight = std::max(iX + iWidth, iLeft), iBottom = std::max(iY + iHeight, iTop);
    GXSetScissor(static_cast<u32>(iLeft), static_cast<u32>(iTop), static_cast<u32>(iRight - iLeft),
                 static_cast<u32>(iBottom - iTop));
    GXSetScissorBoxOffset(ms_iXOffset, ms_iYOffset);
}

// ---- Matrices ------------------------------------------------------------------------------------------

void DC_NgcGX::LoadModelView(bool bNormal) {
    GXLoadPosMtxImm(m_aModelView[m_iModelView], GX_PNMTX0);
    if (bNormal && m_bLightingUsed) {
        Mtx oInverse, oNormal;
        // Normals need the inverse transpose of the model-view matrix to stay perpendicular to
        // surfaces under uneven scaling. A matrix without an inverse, such as one with a zero
        // scale, leaves the normal matrix loaded before.
        if (PSMTXInverse(m_aModelView[m_iModelView], oInverse)) {
            PSMTXTranspose(oInverse, oNormal);
            GXLoadNrmMtxImm(oNormal, GX_PNMTX0);
        }
    }
}

void DC_NgcGX::LoadProjection() {
    // GX reads different elements of the matrix for the two projection types, so the type must
    // belong to this very entry.
    GXSetProjection(m_aProjection[m_iProjection], m_aeProjectionType[m_iProjection]);
}

void DC_NgcGX::LoadTextureMatrix() {
    if (MtxPtr pTop = MTXGetStackPtr(&m_oTexMtxStack)) GXLoadTexMtxImm(pTop, GX_TEXMTX0, GX_MTX3x4);
}

void DC_NgcGX::LoadMatrix(const MTH_CMat4x4& m) {
    MTH_CMat4x4 oCopy = m;
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW:
            Mth44ToMtx(oCopy, m_aModelView[m_iModelView]);
            LoadModelView(true);
            break;
        case E3D_MM_PROJECTION:
            Mth44ToMtx44(oCopy, m_aProjection[m_iProjection]);
            // A matrix loaded this way is treated as perspective; an orthographic projection has
            // to be set through Ortho.
            m_aeProjectionType[m_iProjection] = GX_PERSPECTIVE;
            LoadProjection();
            break;
        case E3D_MM_TEXTURE: {
            Mtx oTexture;
            Mth44ToMtx(oCopy, oTexture);
            // Popping and then pushing replaces the top, so the depth of the stack stays the same.
            // This also holds with a single entry: the pop empties the stack and the push fills
            // its first place again.
            MTXPop(&m_oTexMtxStack);
            MTXPush(&m_oTexMtxStack, oTexture);
            LoadTextureMatrix();
            break;
        }
    }
}

void DC_NgcGX::MultMatrix(const MTH_CMat4x4& m) {
    MTH_CMat4x4 oCopy = m;
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW: {
            Mtx oFactor;
            Mth44ToMtx(oCopy, oFactor);
            // The factor goes on the right, so it acts on vertices before the transforms already
            // there: a translation followed by a rotation turns an object about its own origin and
            // then moves it. The library allows the result to overwrite an operand.
            PSMTXConcat(m_aModelView[m_iModelView], oFactor, m_aModelView[m_iModelView]);
            LoadModelView(true);
            break;
        }
        case E3D_MM_PROJECTION: {
            Mtx44 oFactor;
            Mth44ToMtx44(oCopy, oFactor);
            PSMTX44Concat(m_aProjection[m_iProjection], oFactor, m_aProjection[m_iProjection]);
            m_aeProjectionType[m_iProjection] = GX_PERSPECTIVE;
            LoadProjection();
            break;
        }
        case E3D_MM_TEXTURE:
            if (MtxPtr pTop = MTXGetStackPtr(&m_oTexMtxStack)) {
                Mtx oFactor;
                Mth44ToMtx(oCopy, oFactor);
                // Multiplies in place on the stack, without a pop and push.
                PSMTXConcat(pTop, oFactor, pTop);
                LoadTextureMatrix();
            }
            break;
    }
}

// The stacks hold 32 entries: a push on a full stack and a pop of the last entry are refused.
void DC_NgcGX::PushMatrix() {
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW:
            // Index 31 is the last entry, so with 32 in use 31 + 1 >= 32 refuses the push. A
            // refused push is not counted, so a pop meant to match it takes away an older entry.
            if (m_iModelView + 1 >= kStackSize) {
                warning_expanded(ERR_FILE, __LINE__, "Model-view matrix stack full: push refused");
                return;
            }
            // The new top equals the old one, so the hardware already has the right matrix and
            // needs no load. The same goes for the other two stacks.
            PSMTXCopy(m_aModelView[m_iModelView], m_aModelView[m_iModelView + 1]);
            ++m_iModelView;
            break;
        case E3D_MM_PROJECTION:
            if (m_iProjection + 1 >= kStackSize) {
                warning_expanded(ERR_FILE, __LINE__, "Projection matrix stack full: push refused");
                return;
            }
            PSMTX44Copy(m_aProjection[m_iProjection], m_aProjection[m_iProjection + 1]);
            m_aeProjectionType[m_iProjection + 1] = m_aeProjectionType[m_iProjection];
            ++m_iProjection;
            break;
        case E3D_MM_TEXTURE:
            if (MtxPtr pTop = MTXGetStackPtr(&m_oTexMtxStack)) {
                Mtx oTop;
                PSMTXCopy(pTop, oTop);
                if (!MTXPush(&m_oTexMtxStack, oTop))
                    warning_expanded(ERR_FILE, __LINE__, "Texture matrix stack full: push refused");
            }
            break;
    }
}

void DC_NgcGX::PopMatrix() {
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW:
            if (m_iModelView == 0) {
                warning_expanded(ERR_FILE, __LINE__, "Model-view matrix stack empty: pop refused");
                return;
            }
            --m_iModelView;
            LoadModelView(false);
            break;
        case E3D_MM_PROJECTION:
            if (m_iProjection == 0) {
                warning_expanded(ERR_FILE, __LINE__, "Projection matrix stack empty: pop refused");
                return;
            }
            --m_iProjection;
            // Sends the type saved with the entry as well, so popping back from an orthographic
            // overlay restores the perspective projection.
            LoadProjection();
            break;
        case E3D_MM_TEXTURE:
            // A top equal to the base means one entry is left. Popping it would empty the stack
            // and leave the texture calls without a matrix to work on.
            if (MTXGetStackPtr(&m_oTexMtxStack) == m_oTexMtxStack.stackBase) {
                warning_expanded(ERR_FILE, __LINE__, "Texture matrix stack empty: pop refused");
                return;
            }
            MTXPop(&m_oTexMtxStack);
            LoadTextureMatrix();
            break;
    }
}

void DC_NgcGX::LoadIdentity() {
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW:
            PSMTXIdentity(m_aModelView[m_iModelView]);
            GXLoadPosMtxImm(m_aModelView[m_iModelView], GX_PNMTX0);
            // The inverse transpose of the identity is the identity, so the same matrix serves for
            // normals without the work in LoadModelView.
            if (m_bLightingUsed) GXLoadNrmMtxImm(m_aModelView[m_iModelView], GX_PNMTX0);
            break;
        case E3D_MM_PROJECTION:
            Identity44(m_aProjection[m_iProjection]);
            m_aeProjectionType[m_iProjection] = GX_PERSPECTIVE;
            LoadProjection();
            break;
        case E3D_MM_TEXTURE: break;
    }
}

void DC_NgcGX::GetMatrix(MTH_CMat4x4& m) {
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW: MtxToMth44(m_aModelView[m_iModelView], m); break;
        case E3D_MM_PROJECTION: Mtx44ToMth44(m_aProjection[m_iProjection], m); break;
        case E3D_MM_TEXTURE: break;
    }
}

void DC_NgcGX::Translate(float fX, float fY, float fZ) {
    Mtx oTranslation;
    PSMTXTrans(oTranslation, fX, fY, fZ);
    switch (eMatrixMode()) {
        case E3D_MM_MODELVIEW:
            PSMTXConcat(m_aModelView[m_iModelView], oTranslation, m_aModelView[m_iModelView]);
            // A translation leaves the upper 3 x 3 part alone and normals do not use the rest, so
            // the normal matrix loaded before stays right and is not sent again.
            GXLoadPosMtxImm(m_aModelView[m_iModelView], GX_PNMTX0);
            GXSetCurrentMtx(GX_PNMTX0);
            break;
        case E3D_MM_PROJECTION: {
            Mtx44 oTranslation44;
            PSMTX44Identity(oTranslation44);
            oTranslation44[0][3] = fX;
            oTranslation44[1][3] = fY;
            oTranslation44[2][3] = fZ;
            PSMTX44Concat(m_aProjection[m_iProjection], oTranslation44, m_aProjection[m_iProjection]);
            break;
        }
        case E3D_MM_TEXTURE:
            if (MtxPtr pTop = MTXGetStackPtr(&m_oTexMtxStack)) PSMTXConcat(pTop, oTranslation, pTop);
            break;
    }
}

// Rotation (degrees, about the axis) and scaling multiply the current matrix like MultMatrix.
void DC_NgcGX::Rotate(float fAngle, float fX, float fY, float fZ) {
    const float fLength = std::sqrt(fX * fX + fY * fY + fZ * fZ);
    // An axis of length zero has no direction, so the matrix stays as it is. Written as a negated
    // comparison, the test also turns away a length that is not a number. Otherwise the axis is
    // brought to length 1: (0, 0, 2) becomes (0, 0, 1).
    if (!(fLength > 0.0f)) return;
    MTH_CPoint3 oAxis(fX / fLength, fY / fLength, fZ / fLength);
    MTH_CMat4x4 oRotation;
    oRotation.Rotate(oAxis, fAngle);
    MultMatrix(oRotation);
}

void DC_NgcGX::Scale(float fX, float fY, float fZ) {
    MTH_CMat4x4 oScale;
    oScale.Scale(MTH_CPoint3(fX, fY, fZ));
    // Going through MultMatrix also rebuilds the normal matrix of the model-view, which uneven
    // scaling changes.
    MultMatrix(oScale);
}

void DC_NgcGX::Frustum(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
    // The library wants top and bottom before left and right, so the arguments change order here
    // and in Ortho.
    C_MTXFrustum(m_aProjection[m_iProjection], fTop, fBottom, fLeft, fRight, fNear, fFar);
    m_aeProjectionType[m_iProjection] = GX_PERSPECTIVE;
    LoadProjection();
}

// Stored only: the hardware gets it with the next load of the projection.
void DC_NgcGX::Frustum(float fFov, float fNear, float fFar, float fAspect) {
    MTH_CMat4x4 oProjection;
    oProjection.Frustum(fFov, fNear, fFar, fAspect);
    Mth44ToMtx44(oProjection, m_aProjection[m_iProjection]);
    m_aeProjectionType[m_iProjection] = GX_PERSPECTIVE;
}

void DC_NgcGX::Ortho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
    C_MTXOrtho(m_aProjection[m_iProjection], fTop, fBottom, fLeft, fRight, fNear, fFar);
    // Stored with the entry, so later loads of this projection stay orthographic until another
    // projection call replaces it.
    m_aeProjectionType[m_iProjection] = GX_ORTHOGRAPHIC;
    LoadProjection();
}

// ---- Frame ---------------------------------------------------------------------------------------------

void DC_NgcGX::Flush() { GXFlush(); }

void DC_NgcGX::SwapBuffers() {
    // A copy that clears the frame buffer resets depth only while depth writes are on, so the
    // context's own depth mode is set aside here and put back by ApplyZMode at the end.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    DRAWNTEXT_Presented();
    // Text has to be drawn before the buffers are swapped to be part of this picture.
    RVL_Screen::ShowAllText();
    RVL_Screen::SwapBuffers(1, 1, 0);
    ApplyZMode();
}

// ---- Lights --------------------------------------------------------------------------------------------

void DC_NgcGX::EnableLight(int iLight) {
    // Light n is bit n, so light 3 adds 0x8. Numbers outside 0 to 31 leave the mask alone, since
    // shifting a 32-bit value that far is undefined.
    if (iLight >= 0 && iLight < 32) m_uiLightMask |= 1u << iLight;
    ApplyLightMask();
}

// While the channel is lit the new mask goes to the hardware at once, so that a light switched
// off after others were switched on does not light what follows.
void DC_NgcGX::DisableLight(int iLight) {
    if (iLight < 0 || iLight >= 32 || !(m_uiLightMask & (1u << iLight))) return;
    // With lights 0, 1 and 3 on, the mask 0xB becomes 0x9 when light 1 goes off.
    m_uiLightMask &= ~(1u << iLight);
    if (m_bChannelLit) ApplyLightMask();
}

// Colour channel 0 here is the colour and alpha pair (COLOR0A0).
void DC_NgcGX::GlobalAmbientColor(const E3D_Color& c) { GXSetChanAmbColor(GX_COLOR0A0, oBytes(c)); }
void DC_NgcGX::GlobalDiffuseColor(const E3D_Color& c) { GXSetChanMatColor(GX_COLOR0A0, oBytes(c)); }

// ---- Copy into a texture -------------------------------------------------------------------------------

void DC_NgcGX::TransferRect(int iSrcLeft, int iSrcTop, int iSrcRight, int iSrcBottom, int iDstLeft, int iDstTop,
                            int iDstRight, int iDstBottom, E3D_TextureDesc* poTarget, bool bClear,
                            E3D_TransferRectSource) {
    if (!poTarget || !poTarget->pucImage()) return;
    GXTexFmt eFormat;
    unsigned int uiTileWidth;
    switch (poTarget->ePixelFormat()) {
        case E3D_PF_RGBA32:
            eFormat = GX_TF_RGBA8;
            // GX stores textures in tiles: 4 x 4 texels for RGBA8, 8 x 4 for 8-bit formats. The
            // tile height is 4 in both cases, which is why only the width is kept.
            uiTileWidth = 4;
            break;
        case E3D_PF_GRAY8:
            eFormat = GX_CTF_R8;  // the red channel becomes an 8-bit intensity texture
            uiTileWidth = 8;
            break;
        default:
            warning_expanded(ERR_FILE, __LINE__, "Frame-buffer copy into a %s texture refused",
                             szGetTexFormat(poTarget->ePixelFormat()));
            return;
    }

    // The source within the frame buffer; the copy within the target's image. A target whose size
    // is not a whole number of tiles takes whole tiles only.
    const int iFrameWidth = RVL_RenderMode::s_pgxRMode->fbWidth, iFrameHeight = RVL_RenderMode::s_pgxRMode->efbHeight;
    const int iLeft = std::max(iSrcLeft, 0), iTop = std::max(iSrcTop, 0);
    // The source is cut to the frame: with a 640-wide frame, edges -10 and 700 give left 0 and
    // width 640. A rectangle wholly outside comes out zero or negative and is caught below.
    const int iWidth = std::min(iSrcRight, iFrameWidth) - iLeft, iHeight = std::min(iSrcBottom, iFrameHeight) - iTop;
    const unsigned int uiTargetWidth = poTarget->uiWidth(), uiTargetHeight = poTarget->uiHeight();
    // Only the size of the destination rectangle counts, and reversed edges give 0. A 300-wide
    // rectangle into a 256-wide target is cut to 256.
    unsigned int uiCopyWidth = static_cast<unsigned int>(std::max(iDstRight - iDstLeft, 0));
    unsigned int uiCopyHeight = static_cast<unsigned int>(std::max(iDstBottom - iDstTop, 0));
    uiCopyWidth = std::min(uiCopyWidth, uiTargetWidth);
    uiCopyHeight = std::min(uiCopyHeight, uiTargetHeight);
    // The copy writes whole tiles, and a part tile at the edge could run past the image. For a
    // GRAY8 target of 100 x 50 the size becomes 96 x 48. A target made of whole tiles has room for
    // a rounded-up copy, so its size is not trimmed.
    if (uiTargetWidth % uiTileWidth || uiTargetHeight % 4) {
        uiCopyWidth -= uiCopyWidth % uiTileWidth;
        uiCopyHeight -= uiCopyHeight % 4;
    }
    if (iWidth <= 0 || iHeight <= 0 || uiCopyWidth == 0 || uiCopyHeight == 0) return;

    // The graphics chip writes main memory behind the processor's cache. Dropping the cached lines
    // first keeps old data from being written back over the copy and makes later reads fetch the
    // new texels.
    DCInvalidateRange(poTarget->pucImage(), static_cast<u32>(poTarget->lGetSize()));
    GXSetTexCopySrc(static_cast<u16>(iLeft), static_cast<u16>(iTop), static_cast<u16>(iWidth), static_cast<u16>(iHeight));
    // GX_FALSE keeps the copy at full size instead of filtering it down to half.
    GXSetTexCopyDst(static_cast<u16>(uiCopyWidth), static_cast<u16>(uiCopyHeight), eFormat, GX_FALSE);
    if (bClear) {
        // As in SwapBuffers, the clear reaches the depth buffer only with depth writes on, so the
        // mode is opened for the copy and restored straight after.
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        GXCopyTex(poTarget->pucImage(), GX_TRUE);
        ApplyZMode();
        DRAWNTEXT_CopiedAway();
    } else {
        GXCopyTex(poTarget->pucImage(), GX_FALSE);
    }
    // Makes drawing that follows wait until the copy has finished, so that a primitive using this
    // texture does not read a half-written image.
    GXPixModeSync();
    // The copy wrote the tile layout: nothing to convert, and no other texture changed.
    static_cast<NGCGX_TextureDesc*>(poTarget)->CopiedInto();
}
