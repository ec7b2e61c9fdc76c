/*
 * Turns stored shader settings into graphics-library calls and moves their texture animations
 * forward. Update changes the animation values with elapsed time; SetAsCurrent then sends
 * generators, constant colours, indirect stages and combiner stages for a draw. Values that depend
 * on the object being drawn are fetched during SetAsCurrent from the shader manager's static
 * parameters and shadow colour, so these must be set before it runs. Matrices come from the global
 * display context, with identity standing in when there is none.
 */
#include "render/shader/tevsettings.h"

#include <algorithm>
#include <cmath>

#include "foundation/fastmath.h"
#include "render/shader/shadermgr.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {

constexpr float kDegreesToRadians = 0.0174533f;

// Component c (0 .. 3: x .. w) of shader-parameter vector iVector of the object being drawn; 0
// when no parameters are set.
float fShaderParameter(int iVector, int c) {
    const MTH_CPoint4* poParams = GEOM_MatShaderMgr::m_poRenderableShaderParams;
    if (!poParams) return 0.0f;
    const MTH_CPoint4& v = poParams[iVector];
    const float af[4] = {v.x, v.y, v.z, v.w};
    // The mask keeps the index within the four components whatever c is.
    return af[c & 3];
}

// The current matrix of a display-context mode as the graphics library's 3x4 form (its upper
// three rows); identity without a display context.
void GetContextMatrix(E3D_EMatrixMode eMode, Mtx out) {
    // Filling in identity first gives the callers a usable matrix on the early return.
    PSMTXIdentity(out);
    if (!gDC) return;
    MTH_CMat4x4 m;
    gDC->GetMatrix(eMode, m);
    Mth44ToMtx(m, out);
}

// T(tx, ty, tz) * S(sx, sy, sz).
void TranslateScale(Mtx out, float tx, float ty, float tz, float sx, float sy, float sz) {
    Mtx t, s;
    PSMTXTrans(t, tx, ty, tz);
    PSMTXScale(s, sx, sy, sz);
    // The right-hand matrix acts first, so a coordinate x becomes sx * x + tx and the translation
    // is not scaled.
    PSMTXConcat(t, s, out);
}

// Rotation about the texture centre (0.5, 0.5) by the angle in degrees.
void CentredRotation(Mtx out, float fDegrees) {
    const float fRadians = fDegrees * kDegreesToRadians;
    const float c = std::cos(fRadians), s = std::sin(fRadians);
    Mtx r = {{c, -s, 0.0f, 0.0f}, {s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    Mtx toCentre, fromCentre;
    PSMTXTrans(toCentre, 0.5f, 0.5f, 0.0f);
    PSMTXTrans(fromCentre, -0.5f, -0.5f, 0.0f);
    // Read from right to left, the product moves the centre to the origin, rotates, and moves it
    // back. At 90 degrees (1, 0.5) becomes (0.5, 0), then (0, 0.5), and ends at (0.5, 1). The
    // second concatenation may write over its own input, which PSMTXConcat allows.
    PSMTXConcat(toCentre, r, out);
    PSMTXConcat(out, fromCentre, out);
}

uint8_t ucLow8(uint32_t ui) { return static_cast<uint8_t>(ui & 0xFF); }

}  // namespace

// ---- Texture-coordinate generators -------------------------------------------------------------------

void TexGenSettings::BuildMatrix(int iIndex) {
    // Without animations the built-in identity matrix is selected and no matrix memory is loaded.
    if (m_uiUVAnimCount == 0) {
        m_uiMatrix = GX_IDENTITY;
        return;
    }
    Mtx oAccumulated;
    PSMTXIdentity(oAccumulated);
    const uint32_t uiCount = std::min<uint32_t>(m_uiUVAnimCount, TEV_MAX_UVANIMS);
    for (uint32_t k = 0; k < uiCount; ++k) {
        UVAnimation& a = m_aoUVAnims[k];
        // These functions read the parameters of the current object, so they are evaluated here at
        // each application and not in Update. The result replaces whatever Update left in
        // m_fValue.
        if (a.m_uiFunction >= UVA_CUSTOM1_X && a.m_uiFunction <= UVA_CUSTOM2_W) {
            // Function 9, for example, picks vector 3 and component (9 - 4) % 4 = 1, which is y.
            const int iVector = a.m_uiFunction < 8 ? 2 : 3;
            a.m_fValue = a.m_fFactor * fShaderParameter(iVector, static_cast<int>(a.m_uiFunction - 4) % 4);
        }
        Mtx m;
        switch (a.m_uiKind) {
            case UVA_KIND_TRANSLATE_U: PSMTXTrans(m, a.m_fValue, 0.0f, 0.0f); break;
            case UVA_KIND_TRANSLATE_V: PSMTXTrans(m, 0.0f, a.m_fValue, 0.0f); break;
            case UVA_KIND_ROTATE: CentredRotation(m, a.m_fValue); break;
            case UVA_KIND_SCALE_U: PSMTXScale(m, a.m_fValue, 1.0f, 1.0f); break;
            case UVA_KIND_SCALE_V: PSMTXScale(m, 1.0f, a.m_fValue, 1.0f); break;
            default: PSMTXIdentity(m); break;
        }
        // Each new matrix goes on the right, so the last animation in the list acts first on the
        // coordinate. A U translation of 0.5 followed in the list by a U scale of 2 gives 2u +
        // 0.5, not 2(u + 0.5); reordering the animations changes the picture.
        PSMTXConcat(oAccumulated, m, oAccumulated);
    }
    // A 3x4 matrix takes three rows of matrix memory, hence the step of 3: generator 2 uses 36.
    // Loading must use this same number, since SetAsCurrent passes m_uiMatrix on as the matrix to
    // apply.
    m_uiMatrix = TEV_TEXMTX_BASE + 3 * static_cast<uint32_t>(iIndex);
    GXLoadTexMtxImm(oAccumulated, m_uiMatrix, GX_MTX3x4);
}

void TexGenSettings::SetAsCurrent(int iIndex) {
    const GXTexCoordID eCoord = static_cast<GXTexCoordID>(iIndex);
    if (m_uiProjectionFlags == 0) {
        // This has to come before the generator is programmed, because it sets the m_uiMatrix used
        // below.
        BuildMatrix(iIndex);
        // Coordinates made from a lit colour channel need the SRTG generator type, which takes no
        // texture matrix. UV animations therefore have no effect on such a generator, and its
        // stored type, normalise flag and post matrix are not used.
        if (m_uiSource == GX_TG_COLOR0 || m_uiSource == GX_TG_COLOR1)
            GXSetTexCoordGen2(eCoord, GX_TG_SRTG, static_cast<GXTexGenSrc>(m_uiSource), GX_IDENTITY, GX_TRUE,
                              GX_PTIDENTITY);
        else
            GXSetTexCoordGen2(eCoord, static_cast<GXTexGenType>(m_uiType), static_cast<GXTexGenSrc>(m_uiSource),
                              m_uiMatrix, m_bNormalize, m_uiPostMatrix);
        return;
    }
    // Each projected generator has matrices of its own, so that it never takes over the
    // animation matrix of generator 0.
    const uint32_t uiTexMtx = TEV_TEXMTX_BASE + 3 * static_cast<uint32_t>(iIndex);
    const uint32_t uiPostMtx = TEV_POSTMTX_BASE + 3 * static_cast<uint32_t>(iIndex);
    Mtx oView, oProjection, oTex, oPost;
    GetContextMatrix(E3D_MM_MODELVIEW, oView);
    // The flags are tested one after another and share the same matrix slots and generator. If
    // several are set, the last matching block overwrites the earlier ones.
    if (m_uiProjectionFlags & TEV_FLAG_REFLECT_NORMAL) {
        Mtx oInverse;
        // The identity gives oInverse a defined value in case the model-view matrix cannot be
        // inverted.
        PSMTXIdentity(oInverse);
        PSMTXInverse(oView, oInverse);
        // Normals need the inverse transpose so that they stay perpendicular to the surface under
        // uneven scaling.
        PSMTXTranspose(oInverse, oTex);
        // After normalisation a component lies in -1 to 1, and 0.5 * x + 0.5 brings it to 0 to 1.
        // The z scale of 0 with translation 1 makes the third coordinate a constant 1, so the
        // division by it changes nothing.
        TranslateScale(oPost, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f);
        GXLoadTexMtxImm(oTex, uiTexMtx, GX_MTX3x4);
        GXLoadTexMtxImm(oPost, uiPostMtx, GX_MTX3x4);
        GXSetTexCoordGen2(eCoord, GX_TG_MTX3x4, GX_TG_NRM, uiTexMtx, GX_TRUE, uiPostMtx);
    }
    if (m_uiProjectionFlags & TEV_FLAG_POSITION_PROJECT) {
        GetContextMatrix(E3D_MM_PROJECTION, oProjection);
        Mtx oShift;
        TranslateScale(oShift, -0.19f, -0.125f, 0.0f, -0.5f, 0.5f, 0.0f);
        // The post matrix applies oShift to the normalised view-space position first and the
        // projection after it.
        PSMTXConcat(oProjection, oShift, oPost);
        GXLoadTexMtxImm(oView, uiTexMtx, GX_MTX3x4);
        GXLoadTexMtxImm(oPost, uiPostMtx, GX_MTX3x4);
        GXSetTexCoordGen2(eCoord, GX_TG_MTX3x4, GX_TG_POS, uiTexMtx, GX_TRUE, uiPostMtx);
    }
    if (m_uiProjectionFlags & TEV_FLAG_POSITION_PROJECT_Z) {
        GetContextMatrix(E3D_MM_PROJECTION, oProjection);
        // Projection and model-view are combined in the first matrix here, so normalisation acts
        // on the projected position. The post matrix then gives 3.5x + 0.5 and 1.5y + 0.5, again
        // with a constant 1 as third coordinate.
        PSMTXConcat(oProjection, oView, oTex);
        TranslateScale(oPost, 0.5f, 0.5f, 1.0f, 3.5f, 1.5f, 0.0f);
        GXLoadTexMtxImm(oTex, uiTexMtx, GX_MTX3x4);
        GXLoadTexMtxImm(oPost, uiPostMtx, GX_MTX3x4);
        GXSetTexCoordGen2(eCoord, GX_TG_MTX3x4, GX_TG_POS, uiTexMtx, GX_TRUE, uiPostMtx);
    }
}

// ---- Constant colours ---------------------------------------------------------------------------------------

void TEVStageSettings::KColorSettings::UpdateColors() {
    // The pointers let the loop pair each source with its own colour channel, so one colour can
    // mix sources freely.
    float* apfChannels[4] = {&m_oColor.r, &m_oColor.g, &m_oColor.b, &m_oColor.a};
    const E3D_Color& roShadow = GEOM_MatShaderMgr::ms_oShadowColor;
    const float afShadow[4] = {roShadow.r, roShadow.g, roShadow.b, roShadow.a};
    for (int c = 0; c < 4; ++c) {
        const uint32_t s = m_auiSources[c];
        // Sources outside the tested ranges fall through and keep the stored channel, which also
        // covers TEV_KSOURCE_NONE. Source 13 reads afShadow[1], the shadow's green; source 18
        // reads component 2, z, of parameter vector 2.
        if (s >= 4 && s <= 7) *apfChannels[c] = 0.0f;
        else if (s >= 12 && s <= 15) *apfChannels[c] = afShadow[s - 12];
        else if (s >= 16 && s <= 19) *apfChannels[c] = fShaderParameter(2, static_cast<int>(s - 16));
        else if (s >= 20 && s <= 23) *apfChannels[c] = fShaderParameter(3, static_cast<int>(s - 20));
    }
}

// ---- The whole shader ---------------------------------------------------------------------------------------

void TEVStageSettings::SetAsCurrent(TEVStageSettings*, bool) {
    GXSetNumTevStages(ucLow8(m_uiNumTevStages));
    GXSetNumTexGens(ucLow8(m_uiNumTexGens));
    GXSetNumIndStages(ucLow8(m_uiNumIndStages));

    // The limit is the size of m_aoTexGens, so a larger count cannot index past it.
    for (uint32_t g = 0; g < std::min<uint32_t>(m_uiNumTexGens, 8); ++g) m_aoTexGens[g].SetAsCurrent(static_cast<int>(g));

    // Channels are clamped to 0 .. 255 before truncating: an over-bright value saturates.
    for (int k = 0; k < 4; ++k) {
        KColorSettings& roK = m_aoKColors[k];
        // The colour must be refreshed before it is read below, since its parameters can differ
        // from one object to the next.
        roK.UpdateColors();
        const E3D_Color& c = roK.m_oColor;
        GXSetTevKColor(static_cast<GXTevKColorID>(k),
                       GXColor{E3D_ucChannel(c.r), E3D_ucChannel(c.g), E3D_ucChannel(c.b), E3D_ucChannel(c.a)});
    }

    for (uint32_t i = 0; i < std::min<uint32_t>(m_uiNumIndStages, 4); ++i) {
        const IndStage& roInd = m_aoIndStages[i];
        GXSetIndTexOrder(static_cast<GXIndTexStageID>(i), static_cast<GXTexCoordID>(roInd.m_uiTexCoord),
                         static_cast<GXTexMapID>(roInd.m_uiTexMap));
        GXSetIndTexCoordScale(static_cast<GXIndTexStageID>(i), static_cast<GXIndTexScale>(roInd.m_uiScaleS),
                              static_cast<GXIndTexScale>(roInd.m_uiScaleT));
    }

    // The exponent 1 passed along with this matrix doubles its entries, so 0.04 acts as 0.08.
    static const f32 kafIndMatrix[2][3] = {{0.04f, 0.0f, 0.0f}, {0.0f, 0.05f, -0.05f}};
    for (uint32_t s = 0; s < std::min<uint32_t>(m_uiNumTevStages, 16); ++s) {
        const GXTevStageID eStage = static_cast<GXTevStageID>(s);
        StageOrder& o = m_aoStageOrders[s];
        if (o.m_bIndirect) {
            if (o.m_bIndRepeat) GXSetTevIndRepeat(eStage);
            GXSetIndTexMtx(GX_ITM_0, kafIndMatrix, 1);
            GXSetTevIndirect(eStage, static_cast<GXIndTexStageID>(o.m_uiIndStage),
                             static_cast<GXIndTexFormat>(o.m_uiIndFormat), static_cast<GXIndTexBiasSel>(o.m_uiIndBias),
                             static_cast<GXIndTexMtxID>(o.m_uiIndMatrix), static_cast<GXIndTexWrap>(o.m_uiIndWrapS),
                             static_cast<GXIndTexWrap>(o.m_uiIndWrapT), o.m_bIndAddPrev, o.m_bIndUseLOD,
                             static_cast<GXIndTexAlphaSel>(o.m_uiIndAlphaSel));
        } else {
            // Indirect state persists in the graphics library, so a direct stage has to clear what
            // an earlier shader may have left there.
            GXSetTevDirect(eStage);
        }
        // The all-ones form of "none" is rewritten in the settings themselves, so later
        // applications already find 255.
        if (o.m_uiRasterChannel == 0xFFFFFFFFu) o.m_uiRasterChannel = TEV_NONE;
        GXSetTevOrder(eStage, static_cast<GXTexCoordID>(o.m_uiTexCoord), o.m_uiTexMap,
                      static_cast<GXChannelID>(o.m_uiRasterChannel));
        // When the selection is to be left, no call is made and the stage keeps the one programmed
        // before this shader.
        if (o.m_iKColorSel != TEV_KSEL_LEAVE) GXSetTevKColorSel(eStage, static_cast<GXTevKColorSel>(o.m_iKColorSel));
        if (o.m_iKAlphaSel != TEV_KSEL_LEAVE) GXSetTevKAlphaSel(eStage, static_cast<GXTevKAlphaSel>(o.m_iKAlphaSel));
        // Colour and alpha stages differ only in their default inputs, so both are read through
        // the common base. Each result is d plus or minus the blend of a and b by c, then biased
        // and scaled; the clamp cuts the blank layer's 1 + 1 back to 1.
        const Combiner& c = m_aoColorStages[s];
        const Combiner& a = m_aoAlphaStages[s];
        GXSetTevColorOp(eStage, static_cast<GXTevOp>(c.m_uiOperation), static_cast<GXTevBias>(c.m_uiBias),
                        static_cast<GXTevScale>(c.m_uiScale), c.m_bClamp, static_cast<GXTevRegID>(c.m_uiOutput));
        GXSetTevColorIn(eStage, static_cast<GXTevColorArg>(c.m_uiA), static_cast<GXTevColorArg>(c.m_uiB),
                        static_cast<GXTevColorArg>(c.m_uiC), static_cast<GXTevColorArg>(c.m_uiD));
        GXSetTevAlphaOp(eStage, static_cast<GXTevOp>(a.m_uiOperation), static_cast<GXTevBias>(a.m_uiBias),
                        static_cast<GXTevScale>(a.m_uiScale), a.m_bClamp, static_cast<GXTevRegID>(a.m_uiOutput));
        GXSetTevAlphaIn(eStage, static_cast<GXTevAlphaArg>(a.m_uiA), static_cast<GXTevAlphaArg>(a.m_uiB),
                        static_cast<GXTevAlphaArg>(a.m_uiC), static_cast<GXTevAlphaArg>(a.m_uiD));
    }
}

// Time is added up here, so a second call in the same frame would make the animations run faster.
// It touches the settings alone; the new values reach the hardware at the next SetAsCurrent.
void TEVStageSettings::Update(float fDeltaTime) {
    for (uint32_t g = 0; g < std::min<uint32_t>(m_uiNumTexGens, 8); ++g) {
        TexGenSettings& roGen = m_aoTexGens[g];
        for (uint32_t k = 0; k < std::min<uint32_t>(roGen.m_uiUVAnimCount, TEV_MAX_UVANIMS); ++k) {
            TexGenSettings::UVAnimation& a = roGen.m_aoUVAnims[k];
            switch (a.m_uiFunction) {
                // The factor is a speed per unit of time: with factor 90 and steps of 0.02 a
                // rotation gains 1.8 degrees per call. The value accumulates, so changing the
                // factor later causes no jump.
                case UVA_TIME: a.m_fValue += fDeltaTime * a.m_fFactor; break;
                case UVA_SIN_TIME:
                    // The elapsed time is kept apart from the value, which is recomputed from it
                    // on each call; the factor is the amplitude.
                    a.m_fTime += fDeltaTime;
                    a.m_fValue = a.m_fFactor * fSin(a.m_fTime);
                    break;
                case UVA_COS_TIME:
                    a.m_fTime += fDeltaTime;
                    a.m_fValue = a.m_fFactor * fCos(a.m_fTime);
                    break;
                // Parameter-driven functions also land here, but BuildMatrix overwrites their
                // value before using it.
                default: a.m_fValue = a.m_fFactor; break;
            }
        }
    }
}
