// Building the texture environment's program from the registers.
#include <algorithm>
#include <cmath>

#include "sdk/gx/gx_tev.h"

namespace gx {
namespace {

// A slot is a row of four values in the order r, g, b, a, so slot 6 has indices 24 to 27.
// BuildTevProgram relies on the low two bits being the channel.
inline u16 Index(int slot, int channel) { return static_cast<u16>(slot * 4 + channel); }

// The constant colour (rgb) or alpha a selection picks: fractions 8/8 .. 1/8, the constant
// colours, or one channel of a constant colour.
s32 KonstChannel(u8 sel, int channel) {
    const GXColor* k = g_regs.kColor;
    // Fractions are scaled to 256 except the full one, which is 255 to stay in a byte: selection 4
    // gives (8 - 4) * 32 = 128.
    if (sel <= GX_TEV_KCSEL_1_8) return sel == 0 ? 255 : (8 - sel) * 32;
    if (sel >= GX_TEV_KCSEL_K0 && sel <= GX_TEV_KCSEL_K3) {
        const GXColor& c = k[sel - GX_TEV_KCSEL_K0];
        const u8 v[4] = {c.r, c.g, c.b, c.a};
        return v[channel];
    }
    // These selections run through the four constants for red, then for green, blue and alpha. An
    // offset of 6 has low bits 2 and upper bits 1, so it picks green of constant 2.
    if (sel >= GX_TEV_KCSEL_K0_R) {
        const GXColor& c = k[(sel - GX_TEV_KCSEL_K0_R) & 3];
        const u8 v[4] = {c.r, c.g, c.b, c.a};
        return v[(sel - GX_TEV_KCSEL_K0_R) >> 2];
    }
    return 0;
}

bool IsIdentitySwap(const u8* t) { return t[0] == 0 && t[1] == 1 && t[2] == 2 && t[3] == 3; }

// The slot and whether alpha is broadcast for a colour input; texSlot and rasSlot are the
// stage's texel and raster colour.
void ColorInput(u8 arg, int stage, int texSlot, int rasSlot, u16* idx) {
    // GX_CC_ZERO and values not listed fall through to the zero slot.
    int slot = kSlotZero;
    bool alpha = false;
    switch (arg) {
        case GX_CC_CPREV: slot = kSlotPrev; break;
        case GX_CC_APREV: slot = kSlotPrev, alpha = true; break;
        case GX_CC_C0: slot = kSlotPrev + 1; break;
        case GX_CC_A0: slot = kSlotPrev + 1, alpha = true; break;
        case GX_CC_C1: slot = kSlotPrev + 2; break;
        case GX_CC_A1: slot = kSlotPrev + 2, alpha = true; break;
        case GX_CC_C2: slot = kSlotPrev + 3; break;
        case GX_CC_A2: slot = kSlotPrev + 3, alpha = true; break;
        case GX_CC_TEXC: slot = texSlot; break;
        case GX_CC_TEXA: slot = texSlot, alpha = true; break;
        case GX_CC_RASC: slot = rasSlot; break;
        case GX_CC_RASA: slot = rasSlot, alpha = true; break;
        case GX_CC_ONE: slot = kSlotOne; break;
        case GX_CC_HALF: slot = kSlotHalf; break;
        // Each stage has its own constant slot, which BuildTevProgram fills from the stage's two
        // selections.
        case GX_CC_KONST: slot = kSlotKonst + stage; break;
        default: break;
    }
    // A broadcast input points three times at alpha: slot 6 gives 27, 27, 27 instead of 24, 25,
    // 26.
    for (int c = 0; c < 3; ++c) idx[c] = Index(slot, alpha ? 3 : c);
}

u16 AlphaInput(u8 arg, int stage, int texSlot, int rasSlot) {
    switch (arg) {
        case GX_CA_APREV: return Index(kSlotPrev, 3);
        case GX_CA_A0: return Index(kSlotPrev + 1, 3);
        case GX_CA_A1: return Index(kSlotPrev + 2, 3);
        case GX_CA_A2: return Index(kSlotPrev + 3, 3);
        case GX_CA_TEXA: return Index(texSlot, 3);
        case GX_CA_RASA: return Index(rasSlot, 3);
        case GX_CA_KONST: return Index(kSlotKonst + stage, 3);
        default: return Index(kSlotZero, 3);
    }
}

TevOpProg OpProg(const TevCombiner& c) { return tev::MakeOp(c.op, c.bias, c.scale, c.clamp, c.out); }

// The sampler of a loaded texture map for a texture coordinate.
Sampler MakeSampler(const GXTexObj& obj, const DecodedTexture* tex, int coord) {
    Sampler sm{};
    sm.tex = tex;
    sm.scaleS = static_cast<f32>(obj.width);
    sm.scaleT = static_cast<f32>(obj.height);
    // A coord of 0xFF means no coordinate; the range test keeps it from indexing the scale table.
    if (coord < 8 && g_regs.texCoordScale[coord].manual) {
        sm.scaleS = g_regs.texCoordScale[coord].s;
        sm.scaleT = g_regs.texCoordScale[coord].t;
    }
    sm.wrapS = obj.wrapS <= GX_MIRROR ? obj.wrapS : static_cast<u8>(GX_CLAMP);
    sm.wrapT = obj.wrapT <= GX_MIRROR ? obj.wrapT : static_cast<u8>(GX_CLAMP);
    sm.magLinear = obj.magFilter == GX_LINEAR;
    const u8 mf = obj.minFilter;
    sm.minLinear = mf == GX_LINEAR || mf == GX_LIN_MIP_NEAR || mf == GX_LIN_MIP_LIN;
    // Mode 0 uses no mipmaps, 1 the nearest level, 2 a blend of two levels.
    sm.mipMode = (mf == GX_NEAR_MIP_NEAR || mf == GX_LIN_MIP_NEAR) ? 1 : ((mf == GX_NEAR_MIP_LIN || mf == GX_LIN_MIP_LIN) ? 2 : 0);
    if (tex->numLevels < 2) sm.mipMode = 0;
    sm.lodBias = obj.lodBias;
    sm.minLod = std::max(0.0f, obj.minLod);
    // The last level limits the range: a maxLod of 6 on a texture with 4 levels becomes 3.
    sm.maxLod = std::min(obj.maxLod, static_cast<f32>(tex->numLevels - 1));
    // Written as a negation so that a NaN limit is caught too. An empty range collapses to minLod.
    if (!(sm.maxLod >= sm.minLod)) sm.maxLod = sm.minLod;
    // Level of detail also decides between magnification and minification, so it matters without
    // mipmaps when the two filters differ.
    sm.needsLod = sm.mipMode != 0 || sm.magLinear != sm.minLinear;
    // Kept last, so that the function is chosen with the fields above filled in.
    SelectSampleFn(sm);
    return sm;
}

bool ReadsTexel(const TevStage& t) {
    // Both combiners are searched. A stage that names a map but reads no texel gets no lookup, and
    // its texture is not acquired.
    for (int i = 0; i < 4; ++i)
        if (t.color.in[i] == GX_CC_TEXC || t.color.in[i] == GX_CC_TEXA || t.alpha.in[i] == GX_CA_TEXA) return true;
    return false;
}

bool ReadsRaster(const TevStage& t) {
    for (int i = 0; i < 4; ++i)
        if (t.color.in[i] == GX_CC_RASC || t.color.in[i] == GX_CC_RASA || t.alpha.in[i] == GX_CA_RASA) return true;
    return false;
}

// The stage changes its texture coordinate through the indirect unit.
bool IndirectActive(const TevStage& t) {
    const bool mtx = (t.indMtx >= GX_ITM_0 && t.indMtx <= GX_ITM_2) || (t.indMtx >= GX_ITM_S0 && t.indMtx <= GX_ITM_S2) ||
                     (t.indMtx >= GX_ITM_T0 && t.indMtx <= GX_ITM_T2);
    // Format, bias and indirect stage number do not count here: on their own they leave the stage
    // direct.
    return mtx || t.indWrapS != GX_ITW_OFF || t.indWrapT != GX_ITW_OFF || t.indAddPrev || t.indAlpha != GX_ITBA_OFF;
}

// Texels per unit of a stage's coordinate: the size of the stage's texture map (or the manual
// scale of the coordinate); 1 without either.
void StageScale(const TevStage& t, int coord, f32& s, f32& tt) {
    s = tt = 1.0f;
    if (t.texMap < 8 && g_regs.texMapLoaded[t.texMap]) {
        s = g_regs.texMap[t.texMap].width;
        tt = g_regs.texMap[t.texMap].height;
    }
    // A manual scale comes second so that it overrides the map's size.
    if (coord < 8 && g_regs.texCoordScale[coord].manual) {
        s = g_regs.texCoordScale[coord].s;
        tt = g_regs.texCoordScale[coord].t;
    }
    // BuildIndStage divides by these values, so a zero size becomes 1.
    if (!(s > 0.0f)) s = 1.0f;
    if (!(tt > 0.0f)) tt = 1.0f;
}

f32 WrapSize(u8 wrap) {
    // Two results are marks, not sizes: -1 stands for GX_ITW_0, and 0 for GX_ITW_OFF or a value
    // not listed.
    switch (wrap) {
        case GX_ITW_256: return 256.0f;
        case GX_ITW_128: return 128.0f;
        case GX_ITW_64: return 64.0f;
        case GX_ITW_32: return 32.0f;
        case GX_ITW_16: return 16.0f;
        case GX_ITW_0: return -1.0f;
        default: return 0.0f;
    }
}

// The indirect part of stage s; indirect lookups are added to the program as stages read them.
void BuildIndStage(TevProgram& p, int s, int coord, int* indLookupOf) {
    const Regs& r = g_regs;
    const TevStage& t = r.tev[s];
    TevIndStage& d = p.ind[s];
    // Resets the entry so that nothing from an earlier build survives in a stage that is now
    // inactive or has no matrix.
    d = TevIndStage{};
    d.coord = static_cast<u8>(coord);
    // Scales and the missing-lookup mark are set before the early return, so inactive stages of an
    // indirect program have them too.
    StageScale(t, coord, d.scaleS, d.scaleT);
    d.invS = 1.0f / d.scaleS;
    d.invT = 1.0f / d.scaleT;
    d.ind = -1;
    d.active = IndirectActive(t);
    if (!d.active) return;
    static const u8 kFmtMask[4] = {0xFF, 0x1F, 0x0F, 0x07};
    static const u8 kAlphaMask[4] = {0xF8, 0xE0, 0xF0, 0xF8};
    d.fmtMask = kFmtMask[t.indFormat & 3];
    d.alphaMask = kAlphaMask[t.indFormat & 3];
    const s32 bias = (t.indFormat & 3) == GX_ITF_8 ? -128 : 1;
    // Bits 0 to 2 of indBias switch the bias for one component each: a value of 5 biases the first
    // and third.
    for (int i = 0; i < 3; ++i) d.bias[i] = (t.indBias & (1u << i)) ? bias : 0;
    d.alphaSel = t.indAlpha & 3;
    d.addPrev = t.indAddPrev;
    d.wrap[0] = WrapSize(t.indWrapS);
    d.wrap[1] = WrapSize(t.indWrapT);
    // The low two bits number the matrix within its group, so ids 2, 6 and 10 share matrix 2. Zero
    // means no matrix, and the fields below keep their reset values.
    const int m = t.indMtx & 3;
    if (m >= 1 && m <= 3) {
        // The exponent is held to -17 .. 46 before it becomes a factor: an exponent of 2 gives a
        // scale of 4 and a dyn of 4 / 256.
        const int e = std::max(-17, std::min<int>(46, r.indMtxScale[m - 1]));
        const f32 scale = std::ldexp(1.0f, e);
        d.mtx = static_cast<u8>(1 + (t.indMtx >> 2));  // ids 1-3 static, 5-7 from s, 9-11 from t
        d.dyn = scale / 256.0f;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) {
                // Elements are rounded to steps of 1/1024 and held to -1 .. 1023/1024 before
                // scaling. So 0.5 becomes 512 and stays exact, while 1.0 becomes 1023/1024.
                const f32 q = std::round(r.indMtx[m - 1][row][col] * 1024.0f);
                d.m[row][col] = std::max(-1024.0f, std::min(1023.0f, q)) / 1024.0f * scale;
            }
    }
    const int is = t.indStage & 3;
    // The stage stays active but keeps ind at -1, as it names an indirect stage beyond the count
    // in use.
    if (is >= r.numIndStages) return;
    // The first stage that reads an indirect stage makes its lookup and later ones share it.
    // Storing -1 before trying means that a failure is neither repeated nor warned about twice in
    // one build.
    if (indLookupOf[is] == -2) {
        indLookupOf[is] = -1;
        const IndStage& st = r.ind[is];
        std::shared_ptr<const DecodedTexture> tex;
        if (st.texMap < 8 && r.texMapLoaded[st.texMap]) tex = AcquireTexture(r.texMap[st.texMap]);
        else Warn("indirect stage %d samples texture map %d, which was never loaded", is, st.texMap);
        if (tex) {
            const int k = p.numIndLookups++;
            IndLookup& l = p.indLookups[k];
            l.coord = st.texCoord < r.numTexGens ? st.texCoord : 0xFF;
            // The scale is a power of two given by its exponent: a scaleS of 2 gives a factor of
            // 0.25.
            l.divS = std::ldexp(1.0f, -std::min<int>(st.scaleS, GX_ITS_256));
            l.divT = std::ldexp(1.0f, -std::min<int>(st.scaleT, GX_ITS_256));
            l.sampler = MakeSampler(r.texMap[st.texMap], tex.get(), l.coord);
            // The sampler holds a plain pointer, and this reference keeps its texture alive.
            // Entries 0 to 15 belong to the stages' own lookups, hence the offset of 16.
            p.textures[16 + k] = tex;
            if (l.coord != 0xFF) {
                p.coordUsed |= static_cast<u8>(1u << l.coord);
                if (l.sampler.needsLod) p.lodCoords |= static_cast<u8>(1u << l.coord);
            }
            indLookupOf[is] = k;
        }
    }
    d.ind = static_cast<s8>(indLookupOf[is]);
}

}  // namespace

TevOpProg tev::MakeOp(u8 op, u8 bias, u8 scale, u8 clamp, u8 out) {
    TevOpProg k{};
    k.op = op;
    k.clamp = clamp != 0;
    k.out = out & 3;
    // Operations past GX_TEV_SUB are the comparisons, which are evaluated apart from add and
    // subtract.
    k.compare = op > GX_TEV_SUB;
    k.sign = op == GX_TEV_SUB ? -1 : 1;
    // The bias is in units of 1/256, matching the shift of 8 that removes them: half is 128 * 256.
    k.bias = bias == GX_TB_ADDHALF ? 128 * 256 : (bias == GX_TB_SUBHALF ? -128 * 256 : 0);
    switch (scale) {
        case GX_CS_SCALE_2: k.mul = 2, k.round = 128, k.shift = 8; break;
        case GX_CS_SCALE_4: k.mul = 4, k.round = 128, k.shift = 8; break;
        // Halving is done by one more bit of shift, and round grows with it, staying half of 1 <<
        // shift: 256 for 9, 128 for 8.
        case GX_CS_DIVIDE_2: k.mul = 1, k.round = 256, k.shift = 9; break;
        default: k.mul = 1, k.round = 128, k.shift = 8; break;
    }
    // Without clamping, results keep the signed range -1024 .. 1023.
    k.lo = clamp ? 0 : -1024;
    k.hi = clamp ? 255 : 1023;
    return k;
}

u32 SampledTextureMaps(const Regs& r) {
    u32 maps = 0;
    const int stages = std::max(1, std::min<int>(r.numTevStages, 16));
    for (int s = 0; s < stages; ++s) {
        const TevStage& t = r.tev[s];
        // The tests here and for the indirect map match those by which BuildTevProgram and
        // BuildIndStage acquire textures. Change them together, or the mask no longer names the
        // maps a program samples.
        if (ReadsTexel(t) && t.texMap < 8) maps |= 1u << t.texMap;
        if (IndirectActive(t) && (t.indStage & 3) < r.numIndStages && r.ind[t.indStage & 3].texMap < 8)
            maps |= 1u << r.ind[t.indStage & 3].texMap;
    }
    for (int m = 0; m < 8; ++m)
        if (!r.texMapLoaded[m]) maps &= ~(1u << m);
    return maps;
}

void BuildTevProgram(TevProgram& p) {
    const Regs& r = g_regs;
    p.numStages = static_cast<u8>(std::max(1, std::min<int>(r.numTevStages, 16)));
    p.numLookups = 0;
    p.numIndLookups = 0;
    p.indirect = 0;
    // Needs a pass of its own: whether lookups may be shared depends on this flag from the first
    // stage on, even if only a later stage is indirect.
    for (int s = 0; s < p.numStages; ++s)
        if (IndirectActive(r.tev[s])) p.indirect = 1;
    int indLookupOf[4] = {-2, -2, -2, -2};  // -2: not made yet, -1: none
    p.usesRas0 = p.usesRas1 = 0;
    p.regWritten = 0;
    p.coordUsed = 0;
    p.lodCoords = 0;
    // Releases the textures of the previous build. Old lookups may then hold dangling pointers, so
    // entries at or past numLookups and numIndLookups must not be read.
    for (auto& t : p.textures) t.reset();
    // Clearing the whole table also gives kSlotZero its value.
    std::fill(p.init, p.init + kNumSlots * 4, 0);
    for (int reg = 0; reg < 4; ++reg) {
        const GXColorS10& c = r.tevReg[reg];
        const s16 v[4] = {c.r, c.g, c.b, c.a};
        for (int ch = 0; ch < 4; ++ch) p.init[Index(kSlotPrev + reg, ch)] = tev::Clamp(v[ch], false);
    }
    for (int ch = 0; ch < 4; ++ch) {
        p.init[Index(kSlotOne, ch)] = 255;
        p.init[Index(kSlotHalf, ch)] = 128;
    }

    // Texture lookups, one per distinct (coordinate, map) pair that a stage samples.
    u16 lookupKey[16];
    for (int s = 0; s < p.numStages; ++s) {
        const TevStage& t = r.tev[s];
        TevStageProg& st = p.stages[s];
        for (int ch = 0; ch < 3; ++ch) p.init[Index(kSlotKonst + s, ch)] = KonstChannel(t.kColorSel, ch);
        p.init[Index(kSlotKonst + s, 3)] = KonstChannel(t.kAlphaSel, 3);

        // Without a texture map the texel is zero; a map without a readable texture (never
        // loaded, unknown format, too large) reads opaque white, so that modulation leaves the
        // colour as it is.
        st.lookup = 0xFF;
        int texSlot = kSlotZero;
        if (ReadsTexel(t) && t.texMap < 8) {
            texSlot = kSlotOne;
            const int map = t.texMap;
            const int coord = t.texCoord < r.numTexGens ? t.texCoord : 0xFF;
            // Coordinate 2 with map 3 gives 0x0203. A missing coordinate, 0xFF, fits as well, so
            // such stages can share a lookup too.
            const u16 key = static_cast<u16>((coord << 8) | map);
            // Indirect programs give every stage its own lookup (its coordinate is its own).
            int k = p.indirect ? p.numLookups : 0;
            while (k < p.numLookups && lookupKey[k] != key) ++k;
            // Reached with no match, or directly in an indirect program, where the search starts
            // at the end. A stage adds at most one lookup, so 16 keys are enough.
            if (k == p.numLookups) {
                std::shared_ptr<const DecodedTexture> tex;
                if (r.texMapLoaded[map]) tex = AcquireTexture(r.texMap[map]);
                else Warn("a stage samples texture map %d, which was never loaded", map);
                if (tex) {
                    lookupKey[k] = key;
                    TevLookup& l = p.lookups[k];
                    l.coord = static_cast<u8>(coord);
                    l.sampler = MakeSampler(r.texMap[map], tex.get(), coord);
                    p.textures[k] = tex;
                    ++p.numLookups;
                    if (coord != 0xFF) {
                        p.coordUsed |= static_cast<u8>(1u << coord);
                        if (l.sampler.needsLod) p.lodCoords |= static_cast<u8>(1u << coord);
                    }
                } else {
                    // The texel stays at kSlotOne. No key is stored, so a later stage with the
                    // same pair tries again.
                    k = -1;
                }
            }
            if (k >= 0) {
                st.lookup = static_cast<u8>(k);
                // Lookup k delivers into its own texel slot, which the stages sharing the lookup
                // read.
                texSlot = kSlotTexel + k;
            }
        }
        int rasSlot = kSlotZero;
        // Combinations not accepted below read zero: channel 1 when fewer than two channels are
        // on, or bump alpha in a program without indirect stages.
        if (ReadsRaster(t)) {
            const u8 ch = t.channel;
            if (ch == GX_COLOR0 || ch == GX_ALPHA0 || ch == GX_COLOR0A0) {
                rasSlot = kSlotRas0;
                p.usesRas0 = 1;
            } else if ((ch == GX_COLOR1 || ch == GX_ALPHA1 || ch == GX_COLOR1A1) && r.numChans >= 2) {
                rasSlot = kSlotRas1;
                p.usesRas1 = 1;
            } else if ((ch == GX_ALPHA_BUMP || ch == GX_ALPHA_BUMPN) && p.indirect) {
                rasSlot = kSlotBump + s;
            }
        }
        if (p.indirect) {
            const int coord = t.texCoord < r.numTexGens ? t.texCoord : 0xFF;
            BuildIndStage(p, s, coord, indLookupOf);
            TevIndStage& d = p.ind[s];
            // An active indirect stage needs its coordinate even when it samples no texture of its
            // own.
            if (coord != 0xFF && (d.active || st.lookup != 0xFF)) p.coordUsed |= static_cast<u8>(1u << coord);
            d.bumpRas = rasSlot == kSlotBump + s ? (t.channel == GX_ALPHA_BUMPN ? 2 : 1) : 0;
        }
        const u8* texTable = r.swapTable[t.texSwap & 3];
        const u8* rasTable = r.swapTable[t.rasSwap & 3];
        // An identity table needs no swap, and neither does the zero slot, where reordering
        // changes nothing.
        st.swapTex = texSlot != kSlotZero && !IsIdentitySwap(texTable);
        st.swapRas = rasSlot != kSlotZero && !IsIdentitySwap(rasTable);
        for (int i = 0; i < 4; ++i) {
            st.texSwz[i] = texTable[i] & 3;
            st.rasSwz[i] = rasTable[i] & 3;
        }
        // The source slots are recorded before texSlot and rasSlot are redirected: the swap reads
        // from the source, the combiner inputs from the swapped copy. The swap slots are shared by
        // the stages, so a copy belongs to one stage at a time.
        st.texSrc = static_cast<u8>(texSlot);
        st.rasSrc = static_cast<u8>(rasSlot);
        if (st.swapTex) texSlot = kSlotTexSwap;
        if (st.swapRas) rasSlot = kSlotRasSwap;
        for (int i = 0; i < 4; ++i) {
            ColorInput(t.color.in[i], s, texSlot, rasSlot, st.in[i]);
            st.in[i][3] = AlphaInput(t.alpha.in[i], s, texSlot, rasSlot);
        }
        st.color = OpProg(t.color);
        st.alpha = OpProg(t.alpha);
        // The output registers are not compared, so colour and alpha may still write to different
        // ones.
        st.sameOps = !st.color.compare && !st.alpha.compare && t.color.op == t.alpha.op &&
                     t.color.bias == t.alpha.bias && t.color.scale == t.alpha.scale && t.color.clamp == t.alpha.clamp;
        st.colBcast = 0;
        for (int i = 0; i < 4; ++i) {
            // Rows drop the channel bits: a broadcast input at 27 becomes row 24, and its bit in
            // colBcast records that alpha is meant. An ordinary colour input starts at channel 0,
            // so the low bits tell the two apart.
            st.colRow[i] = static_cast<u16>(st.in[i][0] & ~3);
            st.alphaRow[i] = static_cast<u16>(st.in[i][3] & ~3);
            if ((st.in[i][0] & 3) == 3) st.colBcast |= static_cast<u8>(1u << i);
        }
        // One bit per output register, set if either combiner of some stage writes it.
        p.regWritten |= static_cast<u8>((1u << st.color.out) | (1u << st.alpha.out));
    }

    // One stage passing channel colour 0 (the state of untextured drawing).
    const TevStage& t0 = r.tev[0];
    const TevStageProg& s0 = p.stages[0];
    auto plain = [](const TevCombiner& c) {
        return c.op == GX_TEV_ADD && c.bias == GX_TB_ZERO && c.scale == GX_CS_SCALE_1 && c.out == GX_TEVPREV;
    };
    auto inputs = [&](u8 a, u8 b, u8 c, u8 d, u8 aa, u8 ab, u8 ac, u8 ad) {
        return t0.color.in[0] == a && t0.color.in[1] == b && t0.color.in[2] == c && t0.color.in[3] == d &&
               t0.alpha.in[0] == aa && t0.alpha.in[1] == ab && t0.alpha.in[2] == ac && t0.alpha.in[3] == ad;
    };
    // The shortcuts need one direct stage that adds without bias or scale and writes GX_TEVPREV.
    const bool single = p.numStages == 1 && !p.indirect && plain(t0.color) && plain(t0.alpha);
    // With a, b and c zero, the stage's result is its d input, here the raster colour and alpha.
    p.passColor0 = single && inputs(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA) &&
                   s0.rasSrc == kSlotRas0 && !s0.swapRas;
    // The lookup test has to come before the sampler is read: without a texture, lookup is 0xFF
    // and entry 0 was not filled by this build.
    const bool texel = single && s0.lookup == 0 && !s0.swapTex && !p.lookups[0].sampler.needsLod;
    p.shortcut = kTevGeneral;
    // With a and d zero, the blend from a to b by c leaves the product of texel and raster colour.
    if (texel && inputs(GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO) &&
        s0.rasSrc == kSlotRas0 && !s0.swapRas)
        p.shortcut = kTevModulate;
    // The raster colour plays no part here, so its slot and swap are not tested. The inputs differ
    // from those of modulation, so at most one of the two shortcuts applies.
    if (texel && inputs(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA))
        p.shortcut = kTevReplace;
}

}  // namespace gx
