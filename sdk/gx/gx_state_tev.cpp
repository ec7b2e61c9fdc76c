// State calls of the texture environment and the indirect texture stages.
#include <cmath>
#include <cstring>

#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Texture environment -------------------------------------------------------------------------------

void GXSetNumTevStages(u8 nStages) {
    // At least one stage always runs, so 0 becomes 1; counts above 16 become 16.
    RegsW().numTevStages = nStages < 1 ? 1 : (nStages > 16 ? 16 : nStages);
    MarkRasterDirty();
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color) {
    // A stage outside the 16 entries would index past the array, so the call is dropped without
    // marking anything dirty. The other stage setters use the same guard.
    if (!InRange(stage, 16)) return;
    gx::TevStage& t = RegsW().tev[stage];
    t.texCoord = static_cast<u8>(coord);
    t.texMap = static_cast<u8>(map & 0xFF);  // GX_TEX_DISABLE keeps the map number, texturing off
    // With the disable bit set, the number stored just above is replaced by GX_TEXMAP_NULL, so the
    // stage no longer knows which map was named.
    if (map & GX_TEX_DISABLE) t.texMap = GX_TEXMAP_NULL;
    t.channel = static_cast<u8>(color);
    MarkRasterDirty();
}

// The operation macros as the colour and alpha inputs and operations they stand for.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
    if (!InRange(stage, 16)) return;
    // The first stage has no earlier result to build on, so it takes the rasterised colour and
    // alpha where later stages take the previous output.
    const GXTevColorArg cPrev = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    const GXTevAlphaArg aPrev = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    // With GX_TEV_ADD a stage computes d + (1 - c) * a + c * b, and each mode is a choice of those
    // four inputs. Modulate has a = d = 0, leaving texture times previous.
    switch (mode) {
        case GX_MODULATE:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, cPrev, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aPrev, GX_CA_ZERO);
            break;
        case GX_DECAL:
            // Texture alpha is the weight: 0 shows the previous colour, 1 the texture colour. The
            // previous alpha passes through d unchanged.
            GXSetTevColorIn(stage, cPrev, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aPrev);
            break;
        case GX_BLEND:
            // The texture colour is the weight between the previous colour and full white, channel
            // by channel.
            GXSetTevColorIn(stage, cPrev, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aPrev, GX_CA_ZERO);
            break;
        case GX_REPLACE:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
            break;
        case GX_PASSCLR:
        // An unknown mode also ends here, so the stage hands on its input instead of keeping stale
        // settings.
        default:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, cPrev);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aPrev);
            break;
    }
    // The formula above holds only with add, no bias and scale 1. Output goes to GX_TEVPREV
    // because the next stage's CPREV and APREV inputs read it.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

namespace {
// The member pointer picks the colour or alpha half of the stage, so one body serves both. The
// mask differs because colour inputs need four bits and alpha inputs three.
void SetTevIn(GXTevStageID stage, gx::TevCombiner gx::TevStage::*which, int a, int b, int c, int d, int mask) {
    if (!InRange(stage, 16)) return;
    u8* in = (RegsW().tev[stage].*which).in;
    in[0] = static_cast<u8>(a & mask);
    in[1] = static_cast<u8>(b & mask);
    in[2] = static_cast<u8>(c & mask);
    in[3] = static_cast<u8>(d & mask);
    MarkRasterDirty();
}

void SetTevOp(GXTevStageID stage, gx::TevCombiner gx::TevStage::*which, GXTevOp op, GXTevBias bias,
              GXTevScale scale, GXBool clamp, GXTevRegID out) {
    if (!InRange(stage, 16)) return;
    gx::TevCombiner& t = RegsW().tev[stage].*which;
    // Four bits are kept for the operation, so the compare operations, numbered from 8 up, survive
    // the mask.
    t.op = static_cast<u8>(op & 15);
    t.bias = static_cast<u8>(bias & 3);
    t.scale = static_cast<u8>(scale & 3);
    t.clamp = clamp != 0;
    // Two bits select one of the four registers that GXSetTevColor and GXSetTevColorS10 also
    // write, so a stage's output can overwrite a colour set there.
    t.out = static_cast<u8>(out & 3);
    MarkRasterDirty();
}
}  // namespace

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    SetTevIn(stage, &gx::TevStage::color, a, b, c, d, 15);
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    SetTevIn(stage, &gx::TevStage::alpha, a, b, c, d, 7);
}

void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out) {
    SetTevOp(stage, &gx::TevStage::color, op, bias, scale, clamp, out);
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out) {
    SetTevOp(stage, &gx::TevStage::alpha, op, bias, scale, clamp, out);
}

void GXSetTevColor(GXTevRegID id, GXColor color) {
    if (!InRange(id, 4)) return;
    // Eight-bit components widen to the signed type unchanged, in the range 0 to 255.
    // GXSetTevColorS10 writes the same register and can also store negative values or values above
    // 255; the last call wins.
    RegsW().tevReg[id] = GXColorS10{color.r, color.g, color.b, color.a};
    MarkRasterDirty();
}

void GXSetTevColorS10(GXTevRegID id, GXColorS10 color) {
    if (!InRange(id, 4)) return;
    RegsW().tevReg[id] = color;
    MarkRasterDirty();
}

void GXSetTevKColor(GXTevKColorID id, GXColor color) {
    if (!InRange(id, 4)) return;
    // The constant colours are a separate bank from tevReg, so stage outputs never overwrite them.
    // A stage picks from them through kColorSel and kAlphaSel.
    RegsW().kColor[id] = color;
    MarkRasterDirty();
}

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
    if (!InRange(stage, 16)) return;
    RegsW().tev[stage].kColorSel = static_cast<u8>(sel & 31);
    MarkRasterDirty();
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
    if (!InRange(stage, 16)) return;
    RegsW().tev[stage].kAlphaSel = static_cast<u8>(sel & 31);
    MarkRasterDirty();
}

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
    if (!InRange(stage, 16)) return;
    // Both values are table numbers, not channels: they name entries filled by
    // GXSetTevSwapModeTable. Changing a table therefore affects each stage that refers to it.
    RegsW().tev[stage].rasSwap = static_cast<u8>(rasSel & 3);
    RegsW().tev[stage].texSwap = static_cast<u8>(texSel & 3);
    MarkRasterDirty();
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
    if (!InRange(table, 4)) return;
    u8* t = RegsW().swapTable[table];
    // Entry i names the source channel that feeds output i, in the order red, green, blue, alpha.
    // Passing red, red, red, alpha spreads the red channel over all three colours.
    t[0] = static_cast<u8>(red & 3);
    t[1] = static_cast<u8>(green & 3);
    t[2] = static_cast<u8>(blue & 3);
    t[3] = static_cast<u8>(alpha & 3);
    MarkRasterDirty();
}

// ---- Indirect texturing --------------------------------------------------------------------------------

void GXSetNumIndStages(u8 nStages) {
    // Unlike the ordinary stages, 0 is allowed here and means no indirect lookups.
    RegsW().numIndStages = nStages > 4 ? 4 : nStages;
    MarkRasterDirty();
}

void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map) {
    if (!InRange(stage, 4)) return;
    RegsW().ind[stage].texCoord = static_cast<u8>(coord);
    RegsW().ind[stage].texMap = static_cast<u8>(map);
    MarkRasterDirty();
}

void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT) {
    if (!InRange(stage, 4)) return;
    RegsW().ind[stage].scaleS = static_cast<u8>(scaleS);
    RegsW().ind[stage].scaleT = static_cast<u8>(scaleT);
    MarkRasterDirty();
}

void GXSetIndTexMtx(GXIndTexMtxID id, const f32 offset[2][3], s8 scaleExp) {
    int m = -1;
    // Only GX_ITM_0 to GX_ITM_2 name a stored matrix. The other ids, such as GX_ITM_OFF, are valid
    // for GXSetTevIndirect but have no slot, so m stays -1 and the call is dropped.
    if (id >= GX_ITM_0 && id <= GX_ITM_2) m = id - GX_ITM_0;
    if (m < 0 || !offset) return;
    std::memcpy(RegsW().indMtx[m], offset, sizeof(f32) * 6);
    // The exponent is kept apart from the six values; the matrix in effect is offset times 2 to
    // the power scaleExp.
    RegsW().indMtxScale[m] = scaleExp;
    MarkRasterDirty();
}

void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indStage, GXIndTexFormat format, GXIndTexBiasSel biasSel,
                      GXIndTexMtxID mtxSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT, GXBool addPrev, GXBool utcLod,
                      GXIndTexAlphaSel alphaSel) {
    if (!InRange(stage, 16)) return;
    // All indirect fields of the stage are replaced together, so nothing from an earlier setup
    // remains. The helpers below rely on this and pass each value explicitly.
    gx::TevStage& t = RegsW().tev[stage];
    t.indStage = static_cast<u8>(indStage & 3);
    t.indFormat = static_cast<u8>(format & 3);
    t.indBias = static_cast<u8>(biasSel & 7);
    t.indMtx = static_cast<u8>(mtxSel & 15);
    t.indWrapS = static_cast<u8>(wrapS & 7);
    t.indWrapT = static_cast<u8>(wrapT & 7);
    t.indAddPrev = addPrev != 0;
    t.indUtcLod = utcLod != 0;
    t.indAlpha = static_cast<u8>(alphaSel & 3);
    MarkRasterDirty();
}

void GXSetTevDirect(GXTevStageID stage) {
    // With matrix, bias, wrap and previous-add all off, the stage uses its regular texture
    // coordinate unmodified.
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
}

void GXSetTevIndRepeat(GXTevStageID stage) {
    // GX_ITW_0 reduces the stage's own coordinate to zero and addPrev adds the one from the stage
    // before, so the lookup repeats the previous position.
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_0, GX_ITW_0, GX_TRUE,
                     GX_FALSE, GX_ITBA_OFF);
}

void GXSetTevIndWarp(GXTevStageID stage, GXIndTexStageID indStage, GXBool signedOffsets, GXBool replaceMode,
                     GXIndTexMtxID mtxSel) {
    // In replace mode the regular coordinate is wrapped to zero, so the indirect offset alone is
    // the position; otherwise the offset is added to it.
    const GXIndTexWrap wrap = replaceMode ? GX_ITW_0 : GX_ITW_OFF;
    // The STU bias shifts the 8-bit offsets so that they centre on zero and can move the lookup
    // both ways.
    GXSetTevIndirect(stage, indStage, GX_ITF_8, signedOffsets ? GX_ITB_STU : GX_ITB_NONE, mtxSel, wrap, wrap, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
}

namespace {
GXIndTexWrap TileWrap(u16 size) {
    // Only these five sizes have a wrap mode. Another size, such as 48, gets no wrapping at all,
    // not the nearest mode.
    switch (size) {
        case 256: return GX_ITW_256;
        case 128: return GX_ITW_128;
        case 64: return GX_ITW_64;
        case 32: return GX_ITW_32;
        case 16: return GX_ITW_16;
        default: return GX_ITW_OFF;
    }
}
}  // namespace

// The matrix scales the offsets by the spacing: spacing / 1024 times 2^10.
void GXSetTevIndTile(GXTevStageID stage, GXIndTexStageID indStage, u16 tileSizeS, u16 tileSizeT, u16 tileSpacingS,
                     u16 tileSpacingT, GXIndTexFormat format, GXIndTexMtxID mtxSel, GXIndTexBiasSel biasSel,
                     GXIndTexAlphaSel alphaSel) {
    // Dividing by 1024 keeps the entries below 1 for spacings under 1024, and the exponent 10
    // multiplies it back. A spacing of 64 is stored as 0.0625 and moves 64 texels per index step.
    const f32 mtx[2][3] = {{tileSpacingS / 1024.0f, 0.0f, 0.0f}, {0.0f, tileSpacingT / 1024.0f, 0.0f}};
    // This overwrites the matrix slot that mtxSel names, so other stages using the same slot
    // change with it.
    GXSetIndTexMtx(mtxSel, mtx, 10);
    // The tile size wraps the regular coordinate within one tile, while the scaled offset picks
    // which tile. The LOD is taken from the unmodified coordinate, since the modified one jumps at
    // tile borders.
    GXSetTevIndirect(stage, indStage, format, biasSel, mtxSel, TileWrap(tileSizeS), TileWrap(tileSizeT), GX_FALSE,
                     GX_TRUE, alphaSel);
}
