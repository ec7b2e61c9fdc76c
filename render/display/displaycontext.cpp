/*
 * Holds the platform-independent part of a display context: a stack of render-state records, the
 * pools that hand out texture and palette descriptors, and matrix calls aimed at a chosen mode.
 * State setters write into the record m_poCurrent points at, and getters read from it. PushContext
 * copies that record one level up, and PopContext steps back and replays the uncovered record
 * through the setters with m_bForce on, so that unchanged values are not skipped. InitTexturePool
 * and InitClutPool have to run before the matching create calls can succeed. Textures and palettes
 * are tagged with the group current at their creation, which allows them to be released together.
 */
#include "render/display/displaycontext.h"

#include <cstring>

#include "foundation/error.h"

// Both pointers start null, so a context has to be assigned before code draws through them.
E3D_CDisplayContext* gDC = nullptr;
DC_NgcGX* gPDDC = nullptr;
E3D_Debug gDebug;
int SCR_WIDTH = 640;
int SCR_HEIGHT = 480;

// ---- Colours -------------------------------------------------------------------------------------------

unsigned char E3D_ucChannel(float f) {
    // Scales 0..1 to 0..255 and drops the fraction: 0.5 gives 127.5, stored as 127. The limits are
    // tested before the cast because converting a float outside the range of unsigned char is
    // undefined.
    const float v = f * 255.0f;
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    return static_cast<unsigned char>(v);
}

// Red sits in the lowest byte and alpha in the highest: 0x80FF0000 gives r = 0, g = 0, b = 1 and a
// = 128/255, about 0.502.
void E3D_Color::RGBA(unsigned int uiPacked) {
    r = static_cast<float>(uiPacked & 0xFF) / 255.0f;
    g = static_cast<float>((uiPacked >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>((uiPacked >> 16) & 0xFF) / 255.0f;
    a = static_cast<float>((uiPacked >> 24) & 0xFF) / 255.0f;
}

// Packs in the byte order RGBA reads, clamping each channel to 0..1 first: opaque red (1, 0, 0, 1)
// becomes 0xFF0000FF. The channels are widened to unsigned before shifting, since 255 << 24 does
// not fit a signed int.
unsigned int E3D_Color::uiRGBA() const {
    return static_cast<unsigned int>(E3D_ucChannel(r)) | (static_cast<unsigned int>(E3D_ucChannel(g)) << 8) |
           (static_cast<unsigned int>(E3D_ucChannel(b)) << 16) | (static_cast<unsigned int>(E3D_ucChannel(a)) << 24);
}

// ---- Construction and records ----------------------------------------------------------------------------

E3D_CDisplayContext::E3D_CDisplayContext() : m_poCurrent(&m_aoStack[0]) {
    // Settings start off and numeric values at zero; the working defaults are set later by
    // InitContext.
    std::memset(static_cast<void*>(m_aoStack), 0, sizeof m_aoStack);
}

// The context owns the entry arrays. The descriptors were passed in by the caller of the Init
// functions, and DestroyTexture is not called on them here.
E3D_CDisplayContext::~E3D_CDisplayContext() {
    delete[] m_poTexturePool;
    delete[] m_poClutPool;
}

namespace {

// Builds one free entry per descriptor of an array supplied by the caller, which must outlive the
// pool. The stride is in bytes, so the array elements may be larger than E3D_TextureDesc: with a
// stride of 48, entry 2 points 96 bytes past poFirst.
E3D_TexturePoolEntry* poMakePool(unsigned int uiCount, E3D_TextureDesc* poFirst, int iStride) {
    E3D_TexturePoolEntry* poPool = new E3D_TexturePoolEntry[uiCount];
    unsigned char* pucFirst = reinterpret_cast<unsigned char*>(poFirst);
    for (unsigned int i = 0; i < uiCount; ++i) {
        poPool[i].m_bFree = 1;
        poPool[i].m_iGroup = 0;
        poPool[i].m_poDesc = reinterpret_cast<E3D_TextureDesc*>(pucFirst + static_cast<long>(iStride) * i);
    }
    return poPool;
}

}  // namespace

// Replaces any earlier pool without destroying its textures. The new entries are all free, so
// DestroyTexture no longer finds descriptors handed out before; release those first.
void E3D_CDisplayContext::InitTexturePool(unsigned int uiCount, E3D_TextureDesc* poFirst, int iStride) {
    delete[] m_poTexturePool;
    m_uiNbTextures = uiCount;
    m_poTexturePool = poMakePool(uiCount, poFirst, iStride);
}

void E3D_CDisplayContext::InitClutPool(unsigned int uiCount, E3D_TextureDesc* poFirst, int iStride) {
    delete[] m_poClutPool;
    m_uiNbCluts = uiCount;
    m_poClutPool = poMakePool(uiCount, poFirst, iStride);
}

// Forces the defaults through, because a setter such as BlendMode returns early when the record
// already holds the requested value. Forcing is off afterwards, whatever it was before.
void E3D_CDisplayContext::InitContext() {
    m_bForce = 1;
    ResetContext();
    m_bForce = 0;
}

// Touches the current record only, through the setters. Called without m_bForce, BlendMode leaves
// factors and equation alone if the mode is already E3D_BM_NONE. Viewport, scissor, matrix mode,
// fog values, cull mode and depth bias keep their values.
void E3D_CDisplayContext::ResetContext() {
    Enable(E3D_S_DEPTH_TEST);
    DepthFunc(E3D_DF_LEQUAL);
    Enable(E3D_S_DEPTH_WRITE);
    BlendMode(E3D_BM_NONE);
    Disable(E3D_S_ALPHA_TEST);
    AlphaFunc(E3D_AF_ALWAYS);
    AlphaRef(0.0f);
    Disable(E3D_S_CULL_FACE);
    Disable(E3D_S_FOG);
    Disable(E3D_S_LIGHTING);
    for (int i = 0; i < 8; ++i) DisableLight(i);
    ClearColor(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    Enable(E3D_S_COLOR_WRITE);
    Enable(E3D_S_ALPHA_WRITE);
}

// The new top is an exact copy, so no setter needs to run. One record is the base, which leaves
// kStackSize - 1 pushes; a push beyond that is reported and changes nothing, so pushes and pops
// must balance within this depth.
void E3D_CDisplayContext::PushContext() {
    if (m_iCurrent + 1 >= kStackSize) {
        error_expanded(ERR_FILE, __LINE__, "E3D Context Stack overflow. Increase size of E3D Context Stack");
        return;
    }
    m_aoStack[m_iCurrent + 1] = m_aoStack[m_iCurrent];
    ++m_iCurrent;
    m_poCurrent = &m_aoStack[m_iCurrent];
}

// The base record is never popped. m_poCurrent has to move before ApplyRecord runs, because the
// setters write through it.
void E3D_CDisplayContext::PopContext() {
    if (m_iCurrent == 0) return;
    --m_iCurrent;
    m_poCurrent = &m_aoStack[m_iCurrent];
    ApplyRecord(m_aoStack[m_iCurrent]);
}

// The popped record applied again through the setters, forced (the record already holds these
// values, which unforced setters would skip).
void E3D_CDisplayContext::ApplyRecord(const E3D_RenderState& roRecord) {
    // A copy is needed because roRecord is the current record itself, and the setters change it
    // while it is being replayed: BlendMode, for instance, also writes E3D_S_BLEND, the factors
    // and the equation.
    const E3D_RenderState r = roRecord;
    // The previous value is put back at the end, so a caller that already had forcing on keeps it.
    const unsigned char bForce = m_bForce;
    m_bForce = 1;
    for (int s = 0; s < E3D_SETTING_COUNT; ++s) {
        if (r.m_aucSettings[s])
            Enable(static_cast<E3D_ESetting>(s));
        else
            Disable(static_cast<E3D_ESetting>(s));
    }
    MatrixMode(r.m_eMatrixMode);
    // Comes before BlendMode, which replaces the equation for modes that have a row in its table;
    // for the other modes the value set here stays.
    BlendEquation(r.m_eBlendEquation);
    BlendMode(r.m_eBlendMode);
    ConstantColor(r.m_oConstantColor);
    FogColor(r.m_oFogColor);
    FogDensity(r.m_afFogDensity[0], r.m_afFogDensity[1], r.m_afFogDensity[2]);
    FogMode(r.m_eFogMode);
    ClearColor(r.m_oClearColor);
    CullFaceMode(r.m_eCullFaceMode);
    AlphaFunc(r.m_eAlphaFunc);
    AlphaRef(r.m_fAlphaRef);
    Scissor(r.m_oScissor);
    Viewport(r.m_oViewport);
    TexEnvf(r.m_eTexEnvMode);
    DepthBiasLevel(r.m_fDepthBiasLevel);
    DepthBiasUnits(r.m_fDepthBiasUnits);
    DepthFunc(r.m_eDepthFunc);
    m_bForce = bForce;
}

// ---- Settings and state ------------------------------------------------------------------------------

namespace {
// Guards the index into m_aucSettings. Out-of-range settings are ignored by Enable and Disable,
// and bIsEnabled reports them as off.
bool bSettingInRange(int s) { return s >= 0 && s < E3D_SETTING_COUNT; }
}  // namespace

void E3D_CDisplayContext::Enable(E3D_ESetting eSetting) {
    if (bSettingInRange(eSetting)) m_poCurrent->m_aucSettings[eSetting] = 1;
}

void E3D_CDisplayContext::Disable(E3D_ESetting eSetting) {
    if (bSettingInRange(eSetting)) m_poCurrent->m_aucSettings[eSetting] = 0;
}

bool E3D_CDisplayContext::bIsEnabled(E3D_ESetting eSetting) {
    return bSettingInRange(eSetting) && m_poCurrent->m_aucSettings[eSetting] != 0;
}

// Does not change the recorded blend mode. A later unforced BlendMode call with that same mode
// returns early and leaves these factors in place.
void E3D_CDisplayContext::BlendFactors(E3D_EBlendFactor eSrc, E3D_EBlendFactor eDst) {
    m_poCurrent->m_eSrcFactor = eSrc;
    m_poCurrent->m_eDstFactor = eDst;
}

void E3D_CDisplayContext::GetBlendFactors(E3D_EBlendFactor& eSrc, E3D_EBlendFactor& eDst) {
    eSrc = m_poCurrent->m_eSrcFactor;
    eDst = m_poCurrent->m_eDstFactor;
}

void E3D_CDisplayContext::BlendEquation(E3D_EBlendEquation eEquation) { m_poCurrent->m_eBlendEquation = eEquation; }

// One mode stands for three pieces of state: the blend switch, the two factors and the equation.
// Blending is switched on for everything except E3D_BM_NONE, even E3D_BM_COPY, whose factors ONE
// and ZERO yield the source unchanged.
void E3D_CDisplayContext::BlendMode(E3D_EBlendMode eMode) {
    if (!m_bForce && eMode == m_poCurrent->m_eBlendMode) return;
    m_poCurrent->m_eBlendMode = eMode;
    if (eMode == E3D_BM_NONE)
        Disable(E3D_S_BLEND);
    else
        Enable(E3D_S_BLEND);

    struct Row {
        E3D_EBlendFactor eSrc, eDst;
        E3D_EBlendEquation eEquation;
    };
    // Has no initial value, so each case must either fill it or return before it is read below.
    Row r;
    switch (eMode) {
        case E3D_BM_NONE:
        case E3D_BM_COPY: r = {E3D_BF_ONE, E3D_BF_ZERO, E3D_BE_ADD}; break;
        case E3D_BM_COPYDATM: r = {E3D_BF_DST_ALPHA, E3D_BF_ZERO, E3D_BE_ADD}; break;
        case E3D_BM_MULT: r = {E3D_BF_DST_COLOR, E3D_BF_ZERO, E3D_BE_ADD}; break;
        // Source times destination is counted twice, giving 2 * src * dst: a source of 0.5 leaves
        // the destination as it was, and brighter values lighten it.
        case E3D_BM_MULT2X: r = {E3D_BF_DST_COLOR, E3D_BF_SRC_COLOR, E3D_BE_ADD}; break;
        case E3D_BM_SUBSTR: r = {E3D_BF_ONE, E3D_BF_ONE, E3D_BE_SUBTRACT}; break;
        case E3D_BM_SUBSTRDATM: r = {E3D_BF_DST_ALPHA, E3D_BF_ONE, E3D_BE_SUBTRACT}; break;
        case E3D_BM_ADD: r = {E3D_BF_ONE, E3D_BF_ONE, E3D_BE_ADD}; break;
        case E3D_BM_ADDDATM:
        case E3D_BM_DALPHAADD: r = {E3D_BF_DST_ALPHA, E3D_BF_ONE, E3D_BE_ADD}; break;
        // The usual mix by source alpha: source 0.8 over destination 0.4 with alpha 0.25 gives 0.2
        // + 0.3 = 0.5. E3D_BM_INVALPHA swaps the two weights.
        case E3D_BM_ALPHA: r = {E3D_BF_SRC_ALPHA, E3D_BF_INV_SRC_ALPHA, E3D_BE_ADD}; break;
        case E3D_BM_ALPHAADD: r = {E3D_BF_SRC_ALPHA, E3D_BF_ONE, E3D_BE_ADD}; break;
        case E3D_BM_INVALPHA: r = {E3D_BF_INV_SRC_ALPHA, E3D_BF_SRC_ALPHA, E3D_BE_ADD}; break;
        case E3D_BM_DALPHA: r = {E3D_BF_DST_ALPHA, E3D_BF_INV_DST_ALPHA, E3D_BE_ADD}; break;
        case E3D_BM_DINVALPHA: r = {E3D_BF_INV_DST_ALPHA, E3D_BF_DST_ALPHA, E3D_BE_ADD}; break;
        case E3D_BM_ALPHASUBST: r = {E3D_BF_SRC_ALPHA, E3D_BF_ONE, E3D_BE_SUBTRACT}; break;
        default: return;  // MULTDATM, MULT2XDATM, ADDALPHA, CALPHA: blending on, factors as they were
    }
    BlendFactors(r.eSrc, r.eDst);
    BlendEquation(r.eEquation);
}

E3D_EBlendMode E3D_CDisplayContext::eBlendMode() { return m_poCurrent->m_eBlendMode; }
void E3D_CDisplayContext::ConstantColor(const E3D_Color& c) { m_poCurrent->m_oConstantColor = c; }
void E3D_CDisplayContext::MatrixMode(E3D_EMatrixMode eMode) { m_poCurrent->m_eMatrixMode = eMode; }
E3D_EMatrixMode E3D_CDisplayContext::eMatrixMode() { return m_poCurrent->m_eMatrixMode; }
void E3D_CDisplayContext::TexEnvf(E3D_ETextureEnvMode eMode) { m_poCurrent->m_eTexEnvMode = eMode; }
void E3D_CDisplayContext::FogColor(const E3D_Color& c) { m_poCurrent->m_oFogColor = c; }
// The reference leads into the record that was current at the call. It does not follow a push or
// pop, and later setters change what it shows, so copy the colour to keep it. The same holds for
// roClearColor, roScissor and roViewport.
const E3D_Color& E3D_CDisplayContext::roFogColor() { return m_poCurrent->m_oFogColor; }

void E3D_CDisplayContext::FogDensity(float fA, float fB, float fC) {
    m_poCurrent->m_afFogDensity[0] = fA;
    m_poCurrent->m_afFogDensity[1] = fB;
    m_poCurrent->m_afFogDensity[2] = fC;
}

void E3D_CDisplayContext::GetFogDensity(float& fA, float& fB, float& fC) {
    fA = m_poCurrent->m_afFogDensity[0];
    fB = m_poCurrent->m_afFogDensity[1];
    fC = m_poCurrent->m_afFogDensity[2];
}

void E3D_CDisplayContext::FogMode(E3D_EFogMode eMode) { m_poCurrent->m_eFogMode = eMode; }
E3D_EFogMode E3D_CDisplayContext::eFogMode() { return m_poCurrent->m_eFogMode; }
void E3D_CDisplayContext::ClearColor(const E3D_Color& c) { m_poCurrent->m_oClearColor = c; }
const E3D_Color& E3D_CDisplayContext::roClearColor() { return m_poCurrent->m_oClearColor; }
void E3D_CDisplayContext::CullFaceMode(E3D_ECullFaceMode eMode) { m_poCurrent->m_eCullFaceMode = eMode; }
E3D_ECullFaceMode E3D_CDisplayContext::eCullFaceMode() { return m_poCurrent->m_eCullFaceMode; }
void E3D_CDisplayContext::AlphaFunc(E3D_EAlphaFunc eFunc) { m_poCurrent->m_eAlphaFunc = eFunc; }
E3D_EAlphaFunc E3D_CDisplayContext::eAlphaFunc() { return m_poCurrent->m_eAlphaFunc; }
void E3D_CDisplayContext::AlphaRef(float fRef) { m_poCurrent->m_fAlphaRef = fRef; }
float E3D_CDisplayContext::fAlphaRef() { return m_poCurrent->m_fAlphaRef; }
void E3D_CDisplayContext::Scissor(int iX, int iY, int iWidth, int iHeight) {
    m_poCurrent->m_oScissor.Set(iX, iY, iWidth, iHeight);
}
// Rectangles hold edges while the four-number form takes sizes: edges 10, 20, 110, 70 become
// position 10, 20 with width 100 and height 50. Viewport converts the same way.
void E3D_CDisplayContext::Scissor(const E3D_CRect& r) { Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top); }
const E3D_CRect& E3D_CDisplayContext::roScissor() { return m_poCurrent->m_oScissor; }
void E3D_CDisplayContext::Viewport(int iX, int iY, int iWidth, int iHeight) {
    m_poCurrent->m_oViewport.Set(iX, iY, iWidth, iHeight);
}
void E3D_CDisplayContext::Viewport(const E3D_CRect& r) { Viewport(r.left, r.top, r.right - r.left, r.bottom - r.top); }
const E3D_CRect& E3D_CDisplayContext::roViewport() { return m_poCurrent->m_oViewport; }
void E3D_CDisplayContext::DepthBiasLevel(float f) { m_poCurrent->m_fDepthBiasLevel = f; }
float E3D_CDisplayContext::fDepthBiasLevel() { return m_poCurrent->m_fDepthBiasLevel; }
void E3D_CDisplayContext::DepthBiasUnits(float f) { m_poCurrent->m_fDepthBiasUnits = f; }
float E3D_CDisplayContext::fDepthBiasUnits() { return m_poCurrent->m_fDepthBiasUnits; }
void E3D_CDisplayContext::DepthFunc(E3D_EDepthFunc eFunc) { m_poCurrent->m_eDepthFunc = eFunc; }
E3D_EDepthFunc E3D_CDisplayContext::eDepthFunc() { return m_poCurrent->m_eDepthFunc; }

// ---- Texture and palette pools --------------------------------------------------------------------------

namespace {

// Takes the lowest free entry, so released slots near the start are reused first. Returns null
// when the pool is full or its count is zero.
E3D_TexturePoolEntry* poFirstFree(E3D_TexturePoolEntry* poPool, unsigned int uiCount) {
    for (unsigned int i = 0; i < uiCount; ++i)
        if (poPool[i].m_bFree) return &poPool[i];
    return nullptr;
}

// Matches by address and skips free entries, so destroying the same descriptor twice, or one from
// outside the pool, has no effect.
E3D_TexturePoolEntry* poUsedEntryOf(E3D_TexturePoolEntry* poPool, unsigned int uiCount, const E3D_TextureDesc* poDesc) {
    for (unsigned int i = 0; i < uiCount; ++i)
        if (!poPool[i].m_bFree && poPool[i].m_poDesc == poDesc) return &poPool[i];
    return nullptr;
}

}  // namespace

// Returns null when no entry is free, so callers must check. The descriptor remains part of the
// pool's array and is given back with DestroyTexture, not deleted. Note the parameter order: the T
// wrap mode comes before S.
E3D_TextureDesc* E3D_CDisplayContext::poCreateTexture(int iWidth, int iHeight, E3D_EPixelFormat eFormat,
                                                      unsigned char* pucData, E3D_EWrapMode eWrapT,
                                                      E3D_EWrapMode eWrapS, E3D_EMagFilter eMag, E3D_EMinFilter eMin,
                                                      int iLods) {
    E3D_TexturePoolEntry* poEntry = poFirstFree(m_poTexturePool, m_uiNbTextures);
    if (!poEntry) return nullptr;
    E3D_TextureDesc* poDesc = poEntry->m_poDesc;
    poDesc->Upload(eFormat, static_cast<unsigned int>(iWidth), static_cast<unsigned int>(iHeight), pucData,
                   static_cast<unsigned int>(iLods));
    poDesc->MagFilter(eMag);
    poDesc->MinFilter(eMin);
    poDesc->SWrapMode(eWrapS);
    poDesc->TWrapMode(eWrapT);
    // The group is fixed at creation; changing m_iTextureGroup later affects only textures and
    // palettes created from then on.
    poEntry->m_iGroup = m_iTextureGroup;
    poEntry->m_bFree = 0;
    return poDesc;
}

// A palette is uploaded as an image one row high with a single level, so 256 colours become 256 by
// 1. It takes its entry from the palette pool but shares the group number with textures.
E3D_TextureDesc* E3D_CDisplayContext::poCreateCLUT(int iCount, E3D_EPixelFormat eFormat, unsigned char* pucData) {
    E3D_TexturePoolEntry* poEntry = poFirstFree(m_poClutPool, m_uiNbCluts);
    if (!poEntry) return nullptr;
    poEntry->m_poDesc->Upload(eFormat, static_cast<unsigned int>(iCount), 1, pucData, 1);
    poEntry->m_iGroup = m_iTextureGroup;
    poEntry->m_bFree = 0;
    return poEntry->m_poDesc;
}

// A null descriptor does not unbind anything: the call is skipped and no new binding is made on
// the unit.
void E3D_CDisplayContext::CurrentTexture(E3D_TextureDesc* poDesc, int iUnit) {
    if (poDesc) poDesc->BindTextureTo(iUnit);
}

void E3D_CDisplayContext::CurrentPalette(E3D_TextureDesc* poDesc, int iUnit) {
    if (poDesc) poDesc->BindTextureTo(iUnit);
}

// Expects an entry in use. The entry keeps its descriptor pointer for the next creation, so a
// pointer kept by a caller after this may come to stand for a different texture.
void E3D_CDisplayContext::FreeEntry(E3D_TexturePoolEntry& roEntry) {
    roEntry.m_poDesc->DestroyTexture();
    roEntry.m_bFree = 1;
    roEntry.m_iGroup = 0;
}

void E3D_CDisplayContext::DestroyTexture(E3D_TextureDesc* poDesc) {
    if (E3D_TexturePoolEntry* poEntry = poUsedEntryOf(m_poTexturePool, m_uiNbTextures, poDesc)) FreeEntry(*poEntry);
}

// Searches the palette pool only; textures have to go through DestroyTexture, which searches the
// other one.
void E3D_CDisplayContext::DestroyClut(E3D_TextureDesc* poDesc) {
    if (E3D_TexturePoolEntry* poEntry = poUsedEntryOf(m_poClutPool, m_uiNbCluts, poDesc)) FreeEntry(*poEntry);
}

void E3D_CDisplayContext::DestroyAllTextures() {
    for (unsigned int i = 0; i < m_uiNbTextures; ++i)
        if (!m_poTexturePool[i].m_bFree) FreeEntry(m_poTexturePool[i]);
}

void E3D_CDisplayContext::DestroyAllCluts() {
    for (unsigned int i = 0; i < m_uiNbCluts; ++i)
        if (!m_poClutPool[i].m_bFree) FreeEntry(m_poClutPool[i]);
}

// Covers both pools. The test for free entries matters for group 0, because free entries carry
// that number too and would otherwise be destroyed again.
void E3D_CDisplayContext::DestroyTextureGroup(int iGroup) {
    for (unsigned int i = 0; i < m_uiNbTextures; ++i)
        if (!m_poTexturePool[i].m_bFree && m_poTexturePool[i].m_iGroup == iGroup) FreeEntry(m_poTexturePool[i]);
    for (unsigned int i = 0; i < m_uiNbCluts; ++i)
        if (!m_poClutPool[i].m_bFree && m_poClutPool[i].m_iGroup == iGroup) FreeEntry(m_poClutPool[i]);
}

// Indexes pool slots, not live textures: the descriptor of a free slot is returned as well. Null
// means the index is outside the pool.
E3D_TextureDesc* E3D_CDisplayContext::poGetTextureDesc(int i) {
    if (i < 0 || static_cast<unsigned int>(i) >= m_uiNbTextures) return nullptr;
    return m_poTexturePool[i].m_poDesc;
}

// ---- Matrices of a given mode ---------------------------------------------------------------------------

namespace {

// Runs fn with eMode as the matrix mode, then restores the mode.
template <typename F>
void InMatrixMode(E3D_CDisplayContext* poDC, E3D_EMatrixMode eMode, F fn) {
    // The mode is changed through MatrixMode rather than in the record directly, so the call
    // inside fn sees it as an ordinary mode change. fn must return normally for the saved mode to
    // be restored.
    const E3D_EMatrixMode eSaved = poDC->eMatrixMode();
    poDC->MatrixMode(eMode);
    fn();
    poDC->MatrixMode(eSaved);
}

}  // namespace

// The inner call picks the overload without a mode, which works on the current matrix mode, so
// this does not call itself. The functions below follow the same pattern.
void E3D_CDisplayContext::LoadMatrix(E3D_EMatrixMode eMode, const MTH_CMat4x4& m) {
    InMatrixMode(this, eMode, [&] { LoadMatrix(m); });
}
void E3D_CDisplayContext::PushMatrix(E3D_EMatrixMode eMode) {
    InMatrixMode(this, eMode, [&] { PushMatrix(); });
}
void E3D_CDisplayContext::PopMatrix(E3D_EMatrixMode eMode) {
    InMatrixMode(this, eMode, [&] { PopMatrix(); });
}
void E3D_CDisplayContext::MultMatrix(E3D_EMatrixMode eMode, const MTH_CMat4x4& m) {
    InMatrixMode(this, eMode, [&] { MultMatrix(m); });
}
void E3D_CDisplayContext::LoadIdentity(E3D_EMatrixMode eMode) {
    InMatrixMode(this, eMode, [&] { LoadIdentity(); });
}
// The result reaches the caller through m, which the lambda captures by reference; the mode is
// already restored on return.
void E3D_CDisplayContext::GetMatrix(E3D_EMatrixMode eMode, MTH_CMat4x4& m) {
    InMatrixMode(this, eMode, [&] { GetMatrix(m); });
}
