// The lighting stage: the colours of channels 0 and 1 of a vertex, each lit by the light objects
// of its mask or taken from its material colour.
//
// A lit component (the colour or the alpha of a channel) is
//   material x clamp(ambient + sum over its lights of colour x diffuse x attenuation, 0, 1),
// computed in eye space from the transformed position and the transformed, renormalised normal,
// with L the unit vector from the vertex to the light and d its distance:
// - diffuse: 1 (GX_DF_NONE), N.L (GX_DF_SIGN) or max(N.L, 0) (GX_DF_CLAMP);
// - attenuation: 1 (GX_AF_NONE); for GX_AF_SPOT, with c = max(L.D, 0) for the light's
//   direction D, max(a0 + a1 c + a2 c^2, 0) / (k0 + k1 d + k2 d^2); for GX_AF_SPEC, with
//   c = max(N.H, 0) for the light's half-angle vector H when N.L > 0 (else c = 0),
//   max(a0 + a1 c + a2 c^2, 0) / (k0 + k1 c + k2 c^2).
// Choices where the hardware is not described: the transformed normal is renormalised; the
// spot cosine is clamped at 0 (no light behind a spot); a light whose distance term is not
// positive adds nothing; a lit value is rounded to a whole 8-bit step per vertex, as the
// rasteriser receives 8-bit colours.
#pragma once
#include "sdk/gx/gx_regs.h"

namespace gx {

// A loaded light as the lighting stage reads it.
struct LightProg {
    f32 color[4];  // 0..1
    f32 pos[3];
    f32 dir[3];  // direction (spot) or half-angle vector (specular)
    f32 a[3], k[3];
};

// A channel component: COLOR0, COLOR1 (red, green, blue) or ALPHA0, ALPHA1 (alpha).
struct ChanProg {
    u8 lit;
    u8 ambVtx, matVtx;  // ambient / material colour from the vertex
    u8 diffFn, attnFn;
    u8 numLights;
    u8 lights[8];
    f32 amb[4];  // ambient register, 0..1
    f32 mat[4];  // material register, 0..255
};

struct LightingProg {
    ChanProg chan[4];  // COLOR0, COLOR1, ALPHA0, ALPHA1
    LightProg lights[8];
    u8 anyLit;
    u8 usedLights;  // bit i: light i is in the mask of a lit component
    u8 spotLights;  // bit i: a lit component attenuates light i as a spot
    u8 specLights;  // bit i: a lit component attenuates light i as a specular light
    u8 alphaShares[2];  // ALPHA0/ALPHA1 lit with the lights and functions of COLOR0/COLOR1
};

// Rebuilt from the registers when a channel or light register changed.
const LightingProg& CurrentLighting();
void MarkLightingDirty();

// Channel colours 0 and 1 (r, g, b, a in 0..255) of a vertex into out[0..7]: eye is the
// position in eye space, nrm the normal as fetched and nrmMtx the normal matrix's rows; clr
// and hasClr the vertex colours 0 and 1.
void ShadeChannels(const LightingProg& lp, const f32* eye, const f32* nrm, const f32 (*nrmMtx)[3],
                   const u8 (*clr)[4], const u8* hasClr, f32* out);

}  // namespace gx
