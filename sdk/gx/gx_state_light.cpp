// State calls of the colour channels and the light objects.
#include <cmath>
#include <cstring>

#include "sdk/gx/gx_light.h"
#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Colour channels and lights ------------------------------------------------------------------------

void GXSetNumChans(u8 nChans) {
    // Counts above 2 become 2; 0 is kept.
    RegsW().numChans = nChans > 2 ? 2 : nChans;
    MarkRasterDirty();
}

void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
    // Each argument is cut to its field: one bit for a source, two for a function, eight for the
    // lights.
    const gx::ChanCtrl c{static_cast<u8>(enable != 0), static_cast<u8>(ambSrc & 1), static_cast<u8>(matSrc & 1),
                         static_cast<u8>(diffFn & 3), static_cast<u8>(attnFn & 3), {0, 0, 0}, lightMask & 0xFF};
    // Slots 0 and 1 hold the two colour channels, 2 and 3 their alphas. A combined id writes the
    // same control to both of its slots, so later single-channel calls can still split them.
    switch (chan) {
        case GX_COLOR0: RegsW().chan[0] = c; break;
        case GX_COLOR1: RegsW().chan[1] = c; break;
        case GX_ALPHA0: RegsW().chan[2] = c; break;
        case GX_ALPHA1: RegsW().chan[3] = c; break;
        case GX_COLOR0A0: RegsW().chan[0] = RegsW().chan[2] = c; break;
        case GX_COLOR1A1: RegsW().chan[1] = RegsW().chan[3] = c; break;
        default: break;
    }
    gx::MarkLightingDirty();
}

namespace {
// COLOR0/COLOR1 set the colour bytes, ALPHA0/ALPHA1 the alpha byte, COLOR0A0/COLOR1A1 all four.
void SetChanColor(GXColor* regs, GXChannelID chan, GXColor color) {
    switch (chan) {
        case GX_COLOR0:
        case GX_COLOR1: {
            // The comparison serves as the index: false is register 0, true is register 1. Alpha
            // is left alone so that colour and alpha can be set in separate calls.
            GXColor& c = regs[chan == GX_COLOR1];
            c.r = color.r;
            c.g = color.g;
            c.b = color.b;
            break;
        }
        case GX_ALPHA0:
        case GX_ALPHA1: regs[chan == GX_ALPHA1].a = color.a; break;
        case GX_COLOR0A0:
        case GX_COLOR1A1: regs[chan == GX_COLOR1A1] = color; break;
        default: break;
    }
    // Reached for an unknown channel too, where nothing was written.
    gx::MarkLightingDirty();
}
}  // namespace

void GXSetChanAmbColor(GXChannelID chan, GXColor color) { SetChanColor(RegsW().ambColor, chan, color); }
void GXSetChanMatColor(GXChannelID chan, GXColor color) { SetChanColor(RegsW().matColor, chan, color); }

void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) {
    if (!lt) return;
    lt->px = x;
    lt->py = y;
    lt->pz = z;
}
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    if (!lt) return;
    // The direction is stored negated, so code reading nx, ny, nz gets the vector pointing back
    // against the one passed in. GXInitSpecularDir fills the same fields without this final
    // negation.
    lt->nx = -nx;
    lt->ny = -ny;
    lt->nz = -nz;
}
void GXInitLightColor(GXLightObj* lt, GXColor color) {
    if (lt) lt->color = color;
}
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    if (!lt) return;
    GXInitLightAttnA(lt, a0, a1, a2);
    GXInitLightAttnK(lt, k0, k1, k2);
}
void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2) {
    if (!lt) return;
    lt->a0 = a0;
    lt->a1 = a1;
    lt->a2 = a2;
}
void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2) {
    if (!lt) return;
    lt->k0 = k0;
    lt->k1 = k1;
    lt->k2 = k2;
}

// The angle attenuation of a spot light: cutoff in degrees (0 < cutoff <= 90).
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn spotFn) {
    if (!lt) return;
    // An unusable cutoff selects the constant 1, 0, 0, which means no angle falloff. A cutoff of 0
    // would also make 1 - cr zero, the divisor of most cases below.
    if (cutoff <= 0.0f || cutoff > 90.0f) spotFn = GX_SP_OFF;
    const f32 cr = std::cos(cutoff * 3.14159265f / 180.0f);
    f32 a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    // The coefficients form a0 + a1 * c + a2 * c * c, with c the cosine of the angle to the
    // light's axis. For a cutoff of 60 degrees cr is 0.5, and GX_SP_COS gives -1 + 2c: 0 at the
    // edge, 1 on the axis. GX_SP_FLAT gives -500 + 1000c, a steep step that relies on later
    // clamping to look flat.
    switch (spotFn) {
        case GX_SP_FLAT: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0.0f; break;
        case GX_SP_COS: a0 = -cr / (1.0f - cr); a1 = 1.0f / (1.0f - cr); a2 = 0.0f; break;
        case GX_SP_COS2: a0 = 0.0f; a1 = -cr / (1.0f - cr); a2 = 1.0f / (1.0f - cr); break;
        case GX_SP_SHARP: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // With cr = 0.5 this is -3 + 8c - 4c * c: again 0 at the edge and 1 on the axis, but
            // levelling out towards the axis.
            a0 = cr * (cr - 2.0f) / d; a1 = 2.0f / d; a2 = -1.0f / d;
            break;
        }
        case GX_SP_RING1: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // With cr = 0.5 this is -8 + 24c - 16c * c, which is 0 both at the edge and on the
            // axis and peaks at 1 halfway, at c = 0.75.
            a0 = -4.0f * cr / d; a1 = 4.0f * (1.0f + cr) / d; a2 = -4.0f / d;
            break;
        }
        case GX_SP_RING2: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // With cr = 0.5 this is -1 + 8c - 8c * c: 1 at the edge, dropping to -1 on the axis.
            a0 = 1.0f - 2.0f * cr * cr / d; a1 = 4.0f * cr / d; a2 = -2.0f / d;
            break;
        }
        default: break;
    }
    // Only the angle terms are replaced; the distance terms k0 to k2 keep their values.
    GXInitLightAttnA(lt, a0, a1, a2);
}

void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn distFn) {
    if (!lt) return;
    // Brightness must lie strictly between 0 and 1. A value outside that, or a negative distance,
    // selects the constant 1, 0, 0: no distance falloff.
    if (refDistance < 0.0f || refBrightness <= 0.0f || refBrightness >= 1.0f) distFn = GX_DA_OFF;
    f32 k0 = 1.0f, k1 = 0.0f, k2 = 0.0f;
    // The light is divided by k0 + k1 * d + k2 * d * d, and the terms are solved so that the
    // result at refDistance is refBrightness. For distance 100 and brightness 0.5, gentle gives k1
    // = 0.01 and steep k2 = 0.0001; medium takes half of each. All three divisors are then 2 at d
    // = 100.
    switch (distFn) {
        case GX_DA_GENTLE: k1 = (1.0f - refBrightness) / (refBrightness * refDistance); break;
        case GX_DA_MEDIUM:
            k1 = 0.5f * (1.0f - refBrightness) / (refBrightness * refDistance);
            k2 = 0.5f * (1.0f - refBrightness) / (refBrightness * refDistance * refDistance);
            break;
        case GX_DA_STEEP: k2 = (1.0f - refBrightness) / (refBrightness * refDistance * refDistance); break;
        default: break;
    }
    GXInitLightAttnK(lt, k0, k1, k2);
}

// A specular light: 10^18 away against the direction (so that the vector to it is the same
// from every vertex), its half-angle vector with the viewing direction (0, 0, 1) stored as the
// direction.
void GXInitSpecularDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    if (!lt) return;
    f32 hx = -nx, hy = -ny, hz = -nz + 1.0f;
    const f32 mag = std::sqrt(hx * hx + hy * hy + hz * hz);
    // A direction of (0, 0, 1) cancels against the viewing vector and has no half-angle; the zero
    // vector is then stored undivided.
    if (mag > 0.0f) {
        hx /= mag;
        hy /= mag;
        hz /= mag;
    }
    lt->px = -nx * 1.0e18f;
    lt->py = -ny * 1.0e18f;
    lt->pz = -nz * 1.0e18f;
    lt->nx = hx;
    lt->ny = hy;
    lt->nz = hz;
}

// An id other than GX_LIGHT0 .. GX_LIGHT7 (a slot from 8 on, or several bits) loads nothing.
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
    if (!lt) return;
    // Light ids are single bits, so bit i selects slot i. The object is copied on loading, so
    // later GXInitLight calls on it have no effect on the slot until it is loaded again.
    for (int i = 0; i < 8; ++i)
        if (light == (1 << i)) RegsW().lights[i] = *lt;
    gx::MarkLightingDirty();
}
