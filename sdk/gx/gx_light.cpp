// The lighting stage (see gx_light.h).
#include "sdk/gx/gx_light.h"

#include <algorithm>
#include <cmath>

namespace gx {
namespace {

LightingProg s_prog;
bool s_dirty = true;

void Build(LightingProg& p) {
    const Regs& r = g_regs;
    p.anyLit = 0;
    p.usedLights = 0;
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
        for (int i = 0; i < 8; ++i)
            if (cc.lightMask & (1u << i)) ch.lights[ch.numLights++] = static_cast<u8>(i);
        const GXColor& a = r.ambColor[ci];
        const GXColor& m = r.matColor[ci];
        const u8 av[4] = {a.r, a.g, a.b, a.a}, mv[4] = {m.r, m.g, m.b, m.a};
        for (int k = 0; k < 4; ++k) {
            ch.amb[k] = av[k] / 255.0f;
            ch.mat[k] = mv[k];
        }
        if (ch.lit) {
            p.anyLit = 1;
            p.usedLights |= static_cast<u8>(cc.lightMask);
        }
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

LightGeom Geometry(const LightProg& l, const f32* eye, const f32* n) {
    f32 v[3] = {l.pos[0] - eye[0], l.pos[1] - eye[1], l.pos[2] - eye[2]};
    LightGeom g{0.0f, 0.0f, 0.0f, 0.0f};
    f32 d2 = Dot(v, v);
    f32 scale = 1.0f;
    if (!(d2 < 1.0e37f)) {
        // Far away (or not finite): scaled down before squaring.
        const f32 big = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
        if (!std::isfinite(big)) return g;
        scale = big;
        v[0] /= big, v[1] /= big, v[2] /= big;
        d2 = Dot(v, v);
    }
    if (!(d2 > 0.0f)) return g;
    const f32 il = 1.0f / std::sqrt(d2);
    g.dist = d2 * il * scale;
    v[0] *= il, v[1] *= il, v[2] *= il;
    g.nl = Dot(n, v);
    g.spot = std::max(0.0f, Dot(v, l.dir));
    g.specular = g.nl > 0.0f ? std::max(0.0f, Dot(n, l.dir)) : 0.0f;
    return g;
}

// Colour times diffuse times attenuation of one light: the factor the light's colour is scaled
// by.
inline f32 LightFactor(const ChanProg& ch, const LightProg& l, const LightGeom& g) {
    f32 diff = 1.0f;
    if (ch.diffFn == GX_DF_SIGN) diff = g.nl;
    else if (ch.diffFn == GX_DF_CLAMP) diff = std::max(0.0f, g.nl);
    if (ch.attnFn == GX_AF_SPOT || ch.attnFn == GX_AF_SPEC) {
        const f32 c = ch.attnFn == GX_AF_SPOT ? g.spot : g.specular;
        const f32 x = ch.attnFn == GX_AF_SPOT ? g.dist : g.specular;
        const f32 num = std::max(0.0f, l.a[0] + l.a[1] * c + l.a[2] * c * c);
        const f32 den = l.k[0] + l.k[1] * x + l.k[2] * x * x;
        if (!(den > 0.0f)) return 0.0f;
        diff *= num / den;
    }
    return diff;
}

inline f32 Round8(f32 v) { return std::floor(v + 0.5f); }

}  // namespace

void MarkLightingDirty() { s_dirty = true; }

const LightingProg& CurrentLighting() {
    if (s_dirty) {
        Build(s_prog);
        s_dirty = false;
    }
    return s_prog;
}

void ShadeChannels(const LightingProg& lp, const f32* eye, const f32* nrm, const f32 (*nrmMtx)[3],
                   const u8 (*clr)[4], const u8* hasClr, f32* out) {
    static const u8 kWhite[4] = {255, 255, 255, 255};
    f32 n[3] = {0.0f, 0.0f, 0.0f};
    LightGeom geom[8];
    if (lp.anyLit) {
        for (int r = 0; r < 3; ++r) n[r] = nrmMtx[r][0] * nrm[0] + nrmMtx[r][1] * nrm[1] + nrmMtx[r][2] * nrm[2];
        const f32 len = std::sqrt(Dot(n, n));
        if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
        for (int i = 0; i < 8; ++i)
            if (lp.usedLights & (1u << i)) geom[i] = Geometry(lp.lights[i], eye, n);
    }
    for (int c = 0; c < 4; ++c) {
        const ChanProg& ch = lp.chan[c];
        const int ci = c & 1;
        const u8* vc = hasClr[ci] ? clr[ci] : kWhite;
        const int k0 = c < 2 ? 0 : 3, k1 = c < 2 ? 3 : 4;  // components: colour r, g, b or alpha
        f32* o = out + 4 * ci;
        if (!ch.lit) {
            for (int k = k0; k < k1; ++k) o[k] = ch.matVtx ? vc[k] : ch.mat[k];
            continue;
        }
        f32 acc[4];
        for (int k = k0; k < k1; ++k) acc[k] = ch.ambVtx ? vc[k] / 255.0f : ch.amb[k];
        for (int j = 0; j < ch.numLights; ++j) {
            const LightProg& l = lp.lights[ch.lights[j]];
            const f32 f = LightFactor(ch, l, geom[ch.lights[j]]);
            for (int k = k0; k < k1; ++k) acc[k] += l.color[k] * f;
        }
        for (int k = k0; k < k1; ++k) {
            const f32 a = acc[k] >= 0.0f ? (acc[k] <= 1.0f ? acc[k] : 1.0f) : 0.0f;  // NaN gives 0
            o[k] = Round8((ch.matVtx ? vc[k] : ch.mat[k]) * a);
        }
    }
}

}  // namespace gx
