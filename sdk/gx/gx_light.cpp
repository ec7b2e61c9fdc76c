// The lighting stage (see gx_light.h).
#include "sdk/gx/gx_light.h"

#include <algorithm>
#include <cmath>

namespace gx {
namespace {

// The one lighting program, derived from the registers. CurrentLighting hands out a reference to
// it, so a later rebuild changes what earlier callers hold.
LightingProg s_prog;
// Starts true so that the first CurrentLighting call builds the program before it is read.
bool s_dirty = true;

// Flattens the registers into the form ShadeChannels reads. Components 0 and 1 are the colours of
// the two channels, 2 and 3 their alphas, so c & 1 finds the shared ambient and material
// registers: component 3 uses those of channel 1.
void Build(LightingProg& p) {
    const Regs& r = g_regs;
    p.anyLit = 0;
    p.usedLights = 0;
    p.spotLights = 0;
    p.specLights = 0;
    for (int c = 0; c < 4; ++c) {
        const ChanCtrl& cc = r.chan[c];
        ChanProg& ch = p.chan[c];
        const int ci = c & 1;  // channel 0 or 1
        ch.lit = cc.enable;
        ch.ambVtx = cc.ambSrc == GX_SRC_VTX;
        ch.matVtx = cc.matSrc == GX_SRC_VTX;
        ch.diffFn = cc.diffFn;
        ch.attnFn = cc.attnFn;
        ch.numLights = 0;
        // Packs the mask into a list in ascending order: 0x05 gives lights {0, 2} and numLights 2.
        // Equal masks thus give equal lists, which the alphaShares comparison relies on.
        for (int i = 0; i < 8; ++i)
            if (cc.lightMask & (1u << i)) ch.lights[ch.numLights++] = static_cast<u8>(i);
        const GXColor& a = r.ambColor[ci];
        const GXColor& m = r.matColor[ci];
        const u8 av[4] = {a.r, a.g, a.b, a.a}, mv[4] = {m.r, m.g, m.b, m.a};
        // Ambient is scaled to 0..1 like the light colours it is summed with, while material stays
        // in 0..255, so their product is already an output value.
        for (int k = 0; k < 4; ++k) {
            ch.amb[k] = av[k] / 255.0f;
            ch.mat[k] = mv[k];
        }
        // Unlit components add no lights to the masks, so no geometry is worked out on their
        // account.
        if (ch.lit) {
            p.anyLit = 1;
            p.usedLights |= static_cast<u8>(cc.lightMask);
            if (ch.attnFn == GX_AF_SPOT) p.spotLights |= static_cast<u8>(cc.lightMask);
            if (ch.attnFn == GX_AF_SPEC) p.specLights |= static_cast<u8>(cc.lightMask);
        }
    }
    for (int ci = 0; ci < 2; ++ci) {
        const ChanProg& c = p.chan[ci];
        const ChanProg& a = p.chan[2 + ci];
        // The colour must be lit too, since ShadeChannels computes the factors that alpha would
        // reuse only in the lit colour branch.
        p.alphaShares[ci] = c.lit && a.lit && c.diffFn == a.diffFn && c.attnFn == a.attnFn &&
                            c.numLights == a.numLights && std::equal(c.lights, c.lights + c.numLights, a.lights);
    }
    for (int i = 0; i < 8; ++i) {
        const GXLightObj& o = r.lights[i];
        LightProg& l = p.lights[i];
        const u8 cv[4] = {o.color.r, o.color.g, o.color.b, o.color.a};
        for (int k = 0; k < 4; ++k) l.color[k] = cv[k] / 255.0f;
        l.pos[0] = o.px, l.pos[1] = o.py, l.pos[2] = o.pz;
        l.dir[0] = o.nx, l.dir[1] = o.ny, l.dir[2] = o.nz;
        l.a[0] = o.a0, l.a[1] = o.a1, l.a[2] = o.a2;
        l.k[0] = o.k0, l.k[1] = o.k1, l.k[2] = o.k2;
    }
}

// What a light's attenuation and diffuse functions read at a vertex.
struct LightGeom {
    f32 nl;    // N.L
    f32 dist;  // distance to the light
    f32 spot;  // max(L.D, 0)
    f32 specular;  // max(N.H, 0) when N.L > 0, else 0
};

inline f32 Dot(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Only what the lit components read of the light: the spot cosine and the distance for a spot,
// the specular cosine for a specular light.
template <bool kSpot, bool kSpec>
LightGeom Geometry(const LightProg& l, const f32* eye, const f32* n) {
    f32 v[3] = {l.pos[0] - eye[0], l.pos[1] - eye[1], l.pos[2] - eye[2]};
    LightGeom g{0.0f, 0.0f, 0.0f, 0.0f};
    f32 d2 = Dot(v, v);
    f32 scale = 1.0f;
    // Written as a negation so that a NaN or an infinite square also takes this path.
    if (!(d2 < 1.0e37f)) {
        // Far away (or not finite): scaled down before squaring.
        const f32 big = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
        if (!std::isfinite(big)) return g;
        // With v = (3e19, 0, 0) the square overflows; dividing by 3e19 gives a unit vector, and
        // scale restores the distance below.
        scale = big;
        v[0] /= big, v[1] /= big, v[2] /= big;
        d2 = Dot(v, v);
    }
    // Catches a vertex exactly at the light, where there is no direction, and a NaN the
    // largest-component test let through. All terms stay 0.
    if (!(d2 > 0.0f)) return g;
    const f32 il = 1.0f / std::sqrt(d2);
    v[0] *= il, v[1] *= il, v[2] *= il;
    g.nl = Dot(n, v);
    if (kSpot) {
        // d2 * il is the square root of d2, so the length comes without a second root.
        g.dist = d2 * il * scale;
        g.spot = std::max(0.0f, Dot(v, l.dir));
    }
    if (kSpec) g.specular = g.nl > 0.0f ? std::max(0.0f, Dot(n, l.dir)) : 0.0f;
    return g;
}

// Colour times diffuse times attenuation of one light: the factor the light's colour is scaled
// by.
template <u8 kDiff, u8 kAttn>
inline f32 LightFactor(const LightProg& l, const LightGeom& g) {
    f32 diff = 1.0f;
    // The signed function keeps negative values, so a light behind the surface subtracts from the
    // sum.
    if (kDiff == GX_DF_SIGN) diff = g.nl;
    else if (kDiff == GX_DF_CLAMP) diff = std::max(0.0f, g.nl);
    if (kAttn == GX_AF_SPOT || kAttn == GX_AF_SPEC) {
        const f32 c = kAttn == GX_AF_SPOT ? g.spot : g.specular;
        const f32 x = kAttn == GX_AF_SPOT ? g.dist : g.specular;
        // A ratio of two quadratics, the numerator never negative. For a spot with a = {0, 1, 0},
        // k = {1, 0.5, 0}, cosine 0.5 and distance 2, it is 0.5 / 2 = 0.25.
        const f32 num = std::max(0.0f, l.a[0] + l.a[1] * c + l.a[2] * c * c);
        const f32 den = l.k[0] + l.k[1] * x + l.k[2] * x * x;
        // A zero, negative or NaN denominator turns the light off instead of dividing.
        if (!(den > 0.0f)) return 0.0f;
        diff *= num / den;
    }
    return diff;
}

template <u8 kDiff, u8 kAttn>
void FactorsT(const ChanProg& ch, const LightingProg& lp, const LightGeom* geom, f32* f) {
    // geom is indexed by light number but f by position in the component's list; readers of f must
    // walk the same list.
    for (int j = 0; j < ch.numLights; ++j) f[j] = LightFactor<kDiff, kAttn>(lp.lights[ch.lights[j]], geom[ch.lights[j]]);
}

template <u8 kDiff>
void FactorsA(const ChanProg& ch, const LightingProg& lp, const LightGeom* geom, f32* f) {
    // With Factors, turns the two run-time functions into template arguments once per component,
    // keeping those choices out of the light loop.
    switch (ch.attnFn) {
        case GX_AF_SPOT: FactorsT<kDiff, GX_AF_SPOT>(ch, lp, geom, f); break;
        case GX_AF_SPEC: FactorsT<kDiff, GX_AF_SPEC>(ch, lp, geom, f); break;
        default: FactorsT<kDiff, GX_AF_NONE>(ch, lp, geom, f); break;
    }
}

// The factor of each light of a lit component, in the order of its lights.
void Factors(const ChanProg& ch, const LightingProg& lp, const LightGeom* geom, f32* f) {
    switch (ch.diffFn) {
        case GX_DF_SIGN: FactorsA<GX_DF_SIGN>(ch, lp, geom, f); break;
        case GX_DF_CLAMP: FactorsA<GX_DF_CLAMP>(ch, lp, geom, f); break;
        default: FactorsA<GX_DF_NONE>(ch, lp, geom, f); break;
    }
}

// v is in [0, 255]: rounding down v + 0.5 is truncating it.
inline f32 Round8(f32 v) { return static_cast<f32>(static_cast<s32>(v + 0.5f)); }

inline f32 Clamp01(f32 v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }  // NaN gives 0

}  // namespace

// Needed after a change to any channel, ambient, material or light register that Build reads;
// until then CurrentLighting returns the old program.
void MarkLightingDirty() { s_dirty = true; }

const LightingProg& CurrentLighting() {
    if (s_dirty) {
        Build(s_prog);
        s_dirty = false;
    }
    return s_prog;
}

// Writes eight values to out, R, G, B, A of channel 0 and then of channel 1, each in 0..255. eye
// must be in the space of the light positions, and a channel without a vertex colour uses white.
void ShadeChannels(const LightingProg& lp, const f32* eye, const f32* nrm, const f32 (*nrmMtx)[3],
                   const u8 (*clr)[4], const u8* hasClr, f32* out) {
    static const u8 kWhite[4] = {255, 255, 255, 255};
    // Entries of lights outside usedLights stay unset. Only lit components read geom, and Build
    // put all their lights in that mask.
    LightGeom geom[8];
    if (lp.anyLit) {
        // Each component in a register of its own (not read back from memory as a pair).
        f32 n0 = nrmMtx[0][0] * nrm[0] + nrmMtx[0][1] * nrm[1] + nrmMtx[0][2] * nrm[2];
        f32 n1 = nrmMtx[1][0] * nrm[0] + nrmMtx[1][1] * nrm[1] + nrmMtx[1][2] * nrm[2];
        f32 n2 = nrmMtx[2][0] * nrm[0] + nrmMtx[2][1] * nrm[1] + nrmMtx[2][2] * nrm[2];
        const f32 len = std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
        // A zero normal stays zero, giving N.L = 0, rather than becoming NaN.
        if (len > 0.0f) n0 /= len, n1 /= len, n2 /= len;
        const f32 n[3] = {n0, n1, n2};
        for (int i = 0; i < 8; ++i) {
            if (!(lp.usedLights & (1u << i))) continue;
            const bool spot = lp.spotLights & (1u << i), specular = lp.specLights & (1u << i);
            if (spot) geom[i] = specular ? Geometry<true, true>(lp.lights[i], eye, n) : Geometry<true, false>(lp.lights[i], eye, n);
            else geom[i] = specular ? Geometry<false, true>(lp.lights[i], eye, n) : Geometry<false, false>(lp.lights[i], eye, n);
        }
    }
    for (int ci = 0; ci < 2; ++ci) {
        const u8* vc = hasClr[ci] ? clr[ci] : kWhite;
        f32* o = out + 4 * ci;
        f32 f[8];
        // Colour: red, green and blue.
        const ChanProg& cc = lp.chan[ci];
        if (!cc.lit) {
            for (int k = 0; k < 3; ++k) o[k] = cc.matVtx ? vc[k] : cc.mat[k];
        } else {
            f32 r, g, b;
            if (cc.ambVtx) r = vc[0] / 255.0f, g = vc[1] / 255.0f, b = vc[2] / 255.0f;
            else r = cc.amb[0], g = cc.amb[1], b = cc.amb[2];
            Factors(cc, lp, geom, f);
            // The sum is clamped only after the last light, so negative contributions can cancel
            // positive ones.
            for (int j = 0; j < cc.numLights; ++j) {
                const f32* lc = lp.lights[cc.lights[j]].color;
                r += lc[0] * f[j];
                g += lc[1] * f[j];
                b += lc[2] * f[j];
            }
            const f32* m = cc.mat;
            f32 mv[3];
            if (cc.matVtx) mv[0] = vc[0], mv[1] = vc[1], mv[2] = vc[2], m = mv;
            // Clamping first keeps the product within Round8's range: material 200 with a sum of
            // 1.3 gives 200, with 0.25 gives 50.
            o[0] = Round8(m[0] * Clamp01(r));
            o[1] = Round8(m[1] * Clamp01(g));
            o[2] = Round8(m[2] * Clamp01(b));
        }
        // Alpha, with the colour's light factors when it has the same lights and functions.
        const ChanProg& ac = lp.chan[2 + ci];
        if (!ac.lit) {
            o[3] = ac.matVtx ? vc[3] : ac.mat[3];
        } else {
            f32 a = ac.ambVtx ? vc[3] / 255.0f : ac.amb[3];
            // When shared, f still holds the factors from the colour branch above, so colour has
            // to be shaded before alpha.
            if (!lp.alphaShares[ci]) Factors(ac, lp, geom, f);
            for (int j = 0; j < ac.numLights; ++j) a += lp.lights[ac.lights[j]].color[3] * f[j];
            o[3] = Round8((ac.matVtx ? vc[3] : ac.mat[3]) * Clamp01(a));
        }
    }
}

}  // namespace gx
