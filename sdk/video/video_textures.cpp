// The video kit's texture set: the decoded linear picture tiled into an RGB565 GX texture and drawn
// as one quad.
#include <cstring>

#include "sdk/gx/gx.h"
#include "sdk/video/video.h"
#include "sdk/video/video_alloc.h"

namespace {

// GX stores RGB565 in 4 x 4 tiles, so both texture sides must be multiples of 4: 638 becomes 640,
// and 640 stays.
u16 RoundUp4(u32 v) { return static_cast<u16>((v + 3u) & ~3u); }

}  // namespace

// Width and Height must be set beforehand. A set already created goes through Free_Vid_textures
// first, since its pointers are overwritten here. Returns 1 once both buffers exist, else 0.
s32 Create_Vid_textures(VIDTEXTURESET* set) {
    if (!set) return 0;
    VIDFRAMEBUFFERS& b = set->vid_buffers;
    set->image = nullptr;
    set->SyncedFrame = 0;
    if (b.Width == 0 || b.Height == 0 || b.Width > VID_MAX_TEXTURE_SIDE || b.Height > VID_MAX_TEXTURE_SIDE) return 0;
    // A texel takes 2 bytes. A stride too short for a row becomes the row's bytes rounded up to
    // 32: width 100 gives 200, then 224.
    if (b.Stride < b.Width * 2) b.Stride = (b.Width * 2 + 31u) & ~31u;
    set->TexWidth = RoundUp4(b.Width);
    set->TexHeight = RoundUp4(b.Height);
    const u32 linearBytes = b.Stride * b.Height;
    const u32 textureBytes = GXGetTexBufferSize(set->TexWidth, set->TexHeight, GX_TF_RGB565, GX_FALSE, 0);
    b.Linear = static_cast<u8*>(VidHostAlloc(linearBytes));
    set->image = static_cast<u8*>(VidHostAlloc(textureBytes));
    if (!b.Linear || !set->image) {
        Free_Vid_textures(set);
        return 0;
    }
    std::memset(b.Linear, 0, linearBytes);
    std::memset(set->image, 0, textureBytes);
    // Frame 0 stands for no picture yet: Sync_Vid_textures leaves the zeroed, black texture alone
    // until it changes.
    b.Frame = 0;
    GXInitTexObj(&set->tex, set->image, set->TexWidth, set->TexHeight, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&set->tex, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    return 1;
}

// With the pointers nulled, later syncs and draws do nothing; the size stays, so the set can be
// created again.
void Free_Vid_textures(VIDTEXTURESET* set) {
    if (!set) return;
    VidHostFree(set->vid_buffers.Linear);
    VidHostFree(set->image);
    set->vid_buffers.Linear = nullptr;
    set->vid_buffers.Frame = 0;
    set->image = nullptr;
    set->SyncedFrame = 0;
}

void Sync_Vid_textures(VIDTEXTURESET* set) {
    if (!set || !set->image || !set->vid_buffers.Linear) return;
    const VIDFRAMEBUFFERS& b = set->vid_buffers;
    if (b.Frame == 0 || b.Frame == set->SyncedFrame) return;
    // 4 x 4 tiles of 32 bytes, row by row; texels past the picture repeat its edge.
    u8* out = set->image;
    for (u32 ty = 0; ty < set->TexHeight; ty += 4) {
        for (u32 tx = 0; tx < set->TexWidth; tx += 4) {
            for (u32 y = ty; y < ty + 4; ++y) {
                const u8* row = b.Linear + (y < b.Height ? y : b.Height - 1) * b.Stride;
                for (u32 x = tx; x < tx + 4; ++x) {
                    // With Width 6 and TexWidth 8, x = 6 and 7 both read texel 5, so linear
                    // filtering at the edge blends in no foreign colour.
                    const u8* texel = row + 2 * (x < b.Width ? x : b.Width - 1);
                    *out++ = texel[0];
                    *out++ = texel[1];
                }
            }
        }
    }
    set->SyncedFrame = b.Frame;
    // The texels changed at an unchanged address, so the texture cache could still hold the old
    // ones.
    GXInvalidateTexAll();
}

// Draws what was last tiled, so a new frame needs Sync_Vid_textures first. The GX state set here
// stays set afterwards.
void Draw_Vid_Tex_InScene(VIDTEXTURESET* set, f32 x0, f32 x1, f32 y0, f32 y1, f32 z, f32 yScale, f32 alpha) {
    if (!set || !set->image) return;
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    // Ends the coordinates at the picture's edge, leaving the padding out: 638 of 640 texels gives
    // 0.996875.
    const f32 s1 = static_cast<f32>(set->vid_buffers.Width) / set->TexWidth;
    const f32 t1 = static_cast<f32>(set->vid_buffers.Height) / set->TexHeight;
    const u8 a = static_cast<u8>(alpha * 255.0f + 0.5f);

    GXLoadTexObj(&set->tex, GX_TEXMAP0);
    GXSetNumChans(1);
    // With lighting off the vertex colour passes through unchanged: its white keeps the picture's
    // colours, and its alpha alone sets the opacity, as RGB565 has none.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    if (a < 255)
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    else
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);

    const f32 top = y0 * yScale, bottom = y1 * yScale;
    const f32 corners[4][4] = {{x0, top, 0.0f, 0.0f}, {x1, top, s1, 0.0f}, {x1, bottom, s1, t1}, {x0, bottom, 0.0f, t1}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // Each vertex sends position, colour, then texture coordinates, the order GX expects for these
    // attributes.
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], z);
        GXColor4u8(255, 255, 255, a);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
}
