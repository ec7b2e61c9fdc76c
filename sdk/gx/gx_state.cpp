// Registers of the graphics library: defaults, the state calls and synchronisation.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "sdk/gx/gx_internal.h"
#include "sdk/gx/gx_light.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

namespace gx {

namespace {

// Writes an identity into three consecutive rows of four, with a zero last column, so it serves
// any matrix memory addressed by row. It is constexpr because MakeDefaultRegs is, and that
// function has to run at compile time.
constexpr void Identity34(f32 (*rows)[4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = (r == c) ? 1.0f : 0.0f;
}

// Builds the complete power-on state. Regs is value-initialised first, so whatever is not assigned
// below is zero: callbacks are null, no texture map is loaded, and each attribute is absent from
// the vertex description. Being constexpr, it lets g_regs be filled before dynamic initialisers in
// other translation units make state calls.
constexpr Regs MakeDefaultRegs() {
    Regs r{};
    // Format entries hold the component count, the component type and the fraction bits, in that
    // order. All the defaults are full floats or RGBA8, so the fraction is zero.
    for (int f = 0; f < GX_MAX_VTXFMT; ++f) {
        r.vtxFmt[f][GX_VA_POS] = {GX_POS_XYZ, GX_F32, 0};
        r.vtxFmt[f][GX_VA_NRM] = {GX_NRM_XYZ, GX_F32, 0};
        r.vtxFmt[f][GX_VA_CLR0] = {GX_CLR_RGBA, GX_RGBA8, 0};
        r.vtxFmt[f][GX_VA_CLR1] = {GX_CLR_RGBA, GX_RGBA8, 0};
        for (int t = 0; t < 8; ++t) r.vtxFmt[f][GX_VA_TEX0 + t] = {GX_TEX_ST, GX_F32, 0};
    }
    // Matrix ids are row numbers, so matrices start at 0, 3, 6 and so on up to 60. That covers
    // rows 0 to 62 and leaves row 63 zero.
    for (int id = 0; id + 3 <= 63; id += 3) Identity34(&r.xfMtx[id]);
    // Set by name as well, so that GX_IDENTITY is an identity whatever start rows the loop above
    // visits.
    Identity34(&r.xfMtx[GX_IDENTITY]);
    // Normal matrices take three rows of three. The last start that fits in 32 rows is 27, so rows
    // 30 and 31 stay zero.
    for (int id = 0; id + 3 <= 32; id += 3)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.nrmMtx[id + i][j] = (i == j) ? 1.0f : 0.0f;
    for (int id = 0; id + 3 <= 64; id += 3) Identity34(&r.postMtx[id]);
    r.curPosMtx = GX_PNMTX0;
    // Mirrors the matrix field of each texGen entry below; GXSetTexCoordGen2 later writes both
    // together.
    for (int i = 0; i < 8; ++i) r.curTexMtx[i] = GX_IDENTITY;
    r.projType = GX_ORTHOGRAPHIC;
    // Elements 0, 2 and 4 are the diagonal p00, p11 and p22, as GXSetProjection stores them. With
    // the others zero this is an identity orthographic projection.
    r.proj[0] = 1.0f;
    r.proj[2] = 1.0f;
    r.proj[4] = 1.0f;
    // The order is left, top, width, height, near, far: a 640 by 480 viewport at the origin with
    // depth running from 0 to 1.
    r.viewport[2] = 640.0f;
    r.viewport[3] = 480.0f;
    r.viewport[5] = 1.0f;
    r.scissor[2] = 640;
    r.scissor[3] = 480;
    r.cullMode = GX_CULL_BACK;
    r.clipMode = GX_CLIP_ENABLE;
    r.lineWidth = 6;
    r.pointSize = 6;

    r.pixelFmt = GX_PF_RGB8_Z24;
    r.zFmt = GX_ZC_LINEAR;
    r.zEnable = 1;
    r.zFunc = GX_LEQUAL;
    r.zUpdate = 1;
    r.zBeforeTex = 1;
    r.colorUpdate = 1;
    r.alphaUpdate = 1;
    r.blendType = GX_BM_NONE;
    r.blendSrc = GX_BL_SRCALPHA;
    r.blendDst = GX_BL_INVSRCALPHA;
    r.logicOp = GX_LO_CLEAR;
    r.alphaComp0 = GX_ALWAYS;
    r.alphaComp1 = GX_ALWAYS;
    r.alphaOp = GX_AOP_AND;
    r.dither = 1;

    r.clearColor = GXColor{64, 64, 64, 255};
    r.clearZ = kZMax;
    r.dispSrc[2] = 640;
    r.dispSrc[3] = 480;
    r.dispDstWidth = 640;
    r.dispDstHeight = 480;
    r.dispYScale = 1.0f;
    for (int i = 0; i < 12; ++i) r.samplePattern[i][0] = r.samplePattern[i][1] = 6;
    // The copy filter of the default (interlaced NTSC) render mode.
    r.copyVf = 1;
    // The seven weights are symmetric about the middle one and add up to 64.
    const u8 vf[7] = {8, 8, 10, 12, 10, 8, 8};
    for (int i = 0; i < 7; ++i) r.vfilter[i] = vf[i];
    r.gamma = GX_GM_1_0;
    r.texSrc[2] = 640;
    r.texSrc[3] = 480;
    r.texDstWidth = 640;
    r.texDstHeight = 480;
    r.texDstFmt = GX_TF_RGBA8;

    r.numChans = 0;
    // Entries 0 and 1 are the colour channels, 2 and 3 the alpha channels, the same layout
    // GXSetChanCtrl writes. Lighting is off and the material comes from the vertex.
    for (int c = 0; c < 4; ++c) r.chan[c] = {0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE};
    r.ambColor[0] = r.ambColor[1] = GXColor{0, 0, 0, 0};
    r.matColor[0] = r.matColor[1] = GXColor{255, 255, 255, 255};

    r.numTexGens = 1;
    // Coordinate i is generated from input texture coordinate i through the identity matrix, so it
    // passes through unchanged.
    for (int i = 0; i < 8; ++i)
        r.texGen[i] = {GX_TG_MTX2x4, static_cast<u8>(GX_TG_TEX0 + i), GX_IDENTITY, 0, GX_PTIDENTITY};

    r.numTevStages = 1;
    // Stages 0 to 7 use the coordinate and map with their own number. Stages 8 to 15 have no
    // counterpart and get the null ids.
    for (int s = 0; s < 16; ++s) {
        TevStage& t = r.tev[s];
        t.texCoord = s < 8 ? static_cast<u8>(s) : static_cast<u8>(GX_TEXCOORD_NULL);
        t.texMap = s < 8 ? static_cast<u8>(s) : static_cast<u8>(GX_TEXMAP_NULL);
        t.channel = GX_COLOR0A0;
        // GX_REPLACE
        t.color = {{GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC}, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV};
        // A stage computes d + (1 - c) * a + c * b. With a, b and c zero only d is left, so the
        // alpha output is the texture alpha, just as the colour output is the texture colour.
        t.alpha = {{GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA}, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV};
        t.kColorSel = GX_TEV_KCSEL_1;
        t.kAlphaSel = GX_TEV_KASEL_1;
    }
    // Table 0 keeps the channels in order; tables 1, 2 and 3 spread red, green or blue over all
    // three colour channels and keep alpha. The stages' zero rasSwap and texSwap select table 0,
    // so nothing is swapped by default.
    const u8 swaps[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.swapTable[i][j] = swaps[i][j];
    for (int i = 0; i < 4; ++i) r.ind[i] = {0, 0, GX_ITS_1, GX_ITS_1};
    // Each 2 by 3 indirect matrix starts as the identity with no offset, and its scale exponent
    // stays zero.
    for (int m = 0; m < 3; ++m) {
        r.indMtx[m][0][0] = 1.0f;
        r.indMtx[m][1][1] = 1.0f;
    }
    r.fogType = GX_FOG_NONE;
    return r;
}

// Guards both the creation of s_warned and its contents.
std::mutex s_warnMutex;
// Created by the first warning and never deleted. A plain null pointer needs no constructor and
// the set has no destructor at exit, so Warn also works during static initialisation and shutdown.
std::set<std::string>* s_warned = nullptr;

}  // namespace

// Returns a fresh copy of the default state, which GXHostReset assigns over the live registers.
Regs DefaultRegs() { return MakeDefaultRegs(); }
// The one copy of the graphics state, which nearly all the calls below read or write. Values are
// clamped, masked or rejected on the way in. Code that writes it directly has to raise the
// matching dirty mark itself, as GXHostReset does.
Regs g_regs = MakeDefaultRegs();
// Starts true because nothing has been derived from the registers before the first draw. Setters
// of pixel, texture and stage state raise it; setters of the vertex description, matrices,
// viewport, scissor and copy registers do not.
bool g_rasterDirty = true;

void MarkRasterDirty() { g_rasterDirty = true; }

// Prints each distinct message once per process. Messages are compared after formatting, so the
// same format with another value prints again, while texts that agree in their first 255
// characters count as one because the buffer cuts them there.
void Warn(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // Constructed ahead of the lock and the set, so it spans every allocation they make and ends
    // only after the lock has been released.
    HostAllocScope host;
    std::lock_guard<std::mutex> lock(s_warnMutex);
    if (!s_warned) s_warned = new std::set<std::string>;
    // insert reports false when the text is already present, which is what suppresses the repeat.
    if (!s_warned->insert(buf).second) return;
    std::fprintf(stderr, "GX: %s\n", buf);
}

}  // namespace gx

using gx::g_regs;
using gx::MarkRasterDirty;

namespace {
// The single object GXInit returns; calling GXInit again overwrites it, and pointers handed out
// earlier see the new values.
GXFifoObj s_fifo;

template <typename T>
bool InRange(T v, int n) {
    // Widening to a signed 64-bit value makes one test work for enums and unsigned ids alike. A
    // u32 of 0xFFFFFFFF becomes 4294967295 and is rejected instead of turning into -1, and a
    // negative enum value fails the first comparison.
    return static_cast<long long>(v) >= 0 && static_cast<long long>(v) < n;
}
}  // namespace

// ---- Initialisation and synchronisation ---------------------------------------------------------

// The registers keep what was set before (state calls made during static initialisation stay);
// GXInit prepares the frame buffer and the rasteriser.
GXFifoObj* GXInit(void* base, u32 size) {
    // The base and size are only recorded in the returned object; nothing here reads or writes the
    // memory itself.
    s_fifo.base = base;
    s_fifo.size = size;
    // Drawing still pending from earlier calls is completed before the thread option is applied.
    gx::FlushRaster();
    gx::ApplyThreadOption();
    return &s_fifo;
}

// Does no work: pending drawing is completed by the draw-done and draw-sync calls below.
void GXFlush(void) {}

// Completes the drawing, then runs the callback on the calling thread before returning. A callback
// that calls GXDrawDone or GXSetDrawDone again would therefore recurse.
void GXDrawDone(void) {
    gx::FlushRaster();
    if (g_regs.drawDoneCb) g_regs.drawDoneCb();
}

// Drawing completes before the call returns; the callback (the draw-done interrupt) runs then.
void GXSetDrawDone(void) {
    gx::FlushRaster();
    if (g_regs.drawDoneCb) g_regs.drawDoneCb();
}

// Does not run the callback, because GXSetDrawDone has already done so.
void GXWaitDrawDone(void) { gx::FlushRaster(); }

// Returns the previous callback so the caller can chain or restore it. Null switches the
// notification off.
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
    GXDrawDoneCallback old = g_regs.drawDoneCb;
    g_regs.drawDoneCb = cb;
    return old;
}

// The flush comes first, so that once the token can be read, all drawing issued before it is
// complete. The token is stored before the callback runs, so GXReadDrawSync inside the callback
// already returns the new value.
void GXSetDrawSync(u16 token) {
    gx::FlushRaster();
    g_regs.drawSyncToken = token;
    if (g_regs.drawSyncCb) g_regs.drawSyncCb(token);
}

u16 GXReadDrawSync(void) { return g_regs.drawSyncToken; }

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb) {
    GXDrawSyncCallback old = g_regs.drawSyncCb;
    g_regs.drawSyncCb = cb;
    return old;
}

void GXPixModeSync(void) {}
void GXTexModeSync(void) {}
void GXInvalidateVtxCache(void) {}
// Cached textures are checked against their memory again at their next use.
void GXInvalidateTexAll(void) {
    gx::InvalidateTextureCache();
    // No register changes here, so the flag has to be raised explicitly for the next draw to look
    // at its textures again.
    MarkRasterDirty();
}
void GXSetCurrentGXThread(void) {}
void GXResetWriteGatherPipe(void) {}
void __GXSetIndirectMask(u32) {}

// Shrinks the picture by hor pixels at the left and right and ver lines at the top and bottom
// (the EFB and XFB lose the same share of lines).
void GXAdjustForOverscan(const GXRenderModeObj* rmin, GXRenderModeObj* rmout, u16 hor, u16 ver) {
    if (!rmin || !rmout) return;
    // rmin and rmout may be the same object. The copy carries over the fields that are not
    // adjusted, and the steps below are ordered so that they also work in place.
    if (rmin != rmout) *rmout = *rmin;
    const u16 hor2 = static_cast<u16>(hor * 2);
    const u16 ver2 = static_cast<u16>(ver * 2);
    // A margin as large as the field, or larger, gives 0 instead of wrapping round to a huge u16.
    rmout->fbWidth = rmin->fbWidth > hor2 ? static_cast<u16>(rmin->fbWidth - hor2) : 0;
    u16 extLines = ver2;
    // Converts the line margin from EFB to XFB lines and has to run before either height is
    // overwritten, since rmout may be rmin. With an EFB of 240 lines, an XFB of 480 and ver 8,
    // ver2 is 16 and extLines is 32, which gives heights of 224 and 448.
    if (rmin->xfbHeight && rmin->efbHeight != rmin->xfbHeight)
        extLines = static_cast<u16>(ver2 * rmin->xfbHeight / rmin->efbHeight);
    rmout->efbHeight = rmin->efbHeight > ver2 ? static_cast<u16>(rmin->efbHeight - ver2) : 0;
    rmout->xfbHeight = rmin->xfbHeight > extLines ? static_cast<u16>(rmin->xfbHeight - extLines) : 0;
    // The origin moves by hor while the width loses twice that, which keeps the picture centred:
    // origin 40 and width 640 with hor 8 become 48 and 624, both centred on 360.
    rmout->viXOrigin = static_cast<u16>(rmin->viXOrigin + hor);
    rmout->viYOrigin = static_cast<u16>(rmin->viYOrigin + ver);
    rmout->viWidth = rmin->viWidth > hor2 ? static_cast<u16>(rmin->viWidth - hor2) : 0;
    rmout->viHeight = rmin->viHeight > extLines ? static_cast<u16>(rmin->viHeight - extLines) : 0;
}

// ---- Vertex description ---------------------------------------------------------------------------

void GXClearVtxDesc(void) {
    // GX_NONE is zero, so clearing the bytes removes every attribute. The nbt flag qualifies the
    // normal's entry and has to be cleared with it.
    std::memset(g_regs.vtxDesc, 0, sizeof g_regs.vtxDesc);
    g_regs.nbt = 0;
}

// Types outside GX_NONE to GX_INDEX16 and unknown attributes are ignored. GX_VA_NBT has no entry
// of its own: it shares the one of GX_VA_NRM, and g_regs.nbt tells which of the two is meant.
void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    if (type < GX_NONE || type > GX_INDEX16) return;
    if (attr == GX_VA_NBT) {
        g_regs.vtxDesc[GX_VA_NRM] = static_cast<u8>(type);
        // Describing NBT as GX_NONE removes the normal as well, because both use the same entry.
        g_regs.nbt = type != GX_NONE;
        return;
    }
    if (!InRange(attr, gx::kNumAttrs)) return;
    // Matrix indices are always sent directly.
    if (attr < GX_VA_POS && type != GX_NONE) type = GX_DIRECT;
    g_regs.vtxDesc[attr] = static_cast<u8>(type);
    // Any description of the plain normal, GX_NONE included, replaces an earlier NBT description.
    if (attr == GX_VA_NRM) g_regs.nbt = 0;
}

void GXSetVtxDescv(const GXVtxDescList* list) {
    if (!list) return;
    // The bound ends the walk over a list that has no GX_VA_NULL terminator. Entries are applied
    // in order, so a later one for the same attribute wins.
    for (int i = 0; i < GX_MAX_VTXDESCLIST_SZ * 2 && list[i].attr != GX_VA_NULL; ++i)
        GXSetVtxDesc(list[i].attr, list[i].type);
}

void GXGetVtxDesc(GXAttr attr, GXAttrType* type) {
    if (!type) return;
    // The shared normal entry is reported under one name only: with nbt set, GX_VA_NBT gives the
    // type and GX_VA_NRM gives GX_NONE; otherwise it is the other way round.
    if (attr == GX_VA_NBT)
        *type = g_regs.nbt ? static_cast<GXAttrType>(g_regs.vtxDesc[GX_VA_NRM]) : GX_NONE;
    else if (InRange(attr, gx::kNumAttrs))
        *type = (attr == GX_VA_NRM && g_regs.nbt) ? GX_NONE : static_cast<GXAttrType>(g_regs.vtxDesc[attr]);
    else
        *type = GX_NONE;
}

// Writes every attribute (GX_VA_PNMTXIDX .. GX_VA_TEX7, then GX_VA_NBT) and the terminator:
// 23 entries, within GX_MAX_VTXDESCLIST_SZ.
void GXGetVtxDescv(GXVtxDescList* list) {
    if (!list) return;
    int n = 0;
    for (int a = 0; a < gx::kNumAttrs; ++a) {
        list[n].attr = static_cast<GXAttr>(a);
        GXGetVtxDesc(list[n].attr, &list[n].type);
        ++n;
    }
    list[n].attr = GX_VA_NBT;
    GXGetVtxDesc(GX_VA_NBT, &list[n].type);
    ++n;
    list[n].attr = GX_VA_NULL;
    list[n].type = GX_NONE;
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
    if (!InRange(fmt, GX_MAX_VTXFMT)) return;
    // NBT formats also live in the normal's entry. That entry always gets the count GX_NRM_NBT,
    // and the count the caller asked for goes to nbtFmt.
    if (attr == GX_VA_NBT) {
        g_regs.vtxFmt[fmt][GX_VA_NRM] = {static_cast<u8>(GX_NRM_NBT), static_cast<u8>(type), frac};
        g_regs.nbtFmt[fmt] = static_cast<u8>(cnt);
        return;
    }
    // Attributes below GX_VA_POS are matrix indices, which have no format to set.
    if (!InRange(attr, gx::kNumAttrs) || attr < GX_VA_POS) return;
    g_regs.vtxFmt[fmt][attr] = {static_cast<u8>(cnt), static_cast<u8>(type), static_cast<u8>(frac & 31)};
    // A format set through GX_VA_NRM with one of the NBT counts is recorded here too, so that a
    // query for GX_VA_NBT reports that count.
    if (attr == GX_VA_NRM && cnt != GX_NRM_XYZ) g_regs.nbtFmt[fmt] = static_cast<u8>(cnt);
}

void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list) {
    if (!list) return;
    for (int i = 0; i < GX_MAX_VTXATTRFMTLIST_SZ * 2 && list[i].attr != GX_VA_NULL; ++i)
        GXSetVtxAttrFmt(fmt, list[i].attr, list[i].cnt, list[i].type, list[i].frac);
}

void GXGetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt* cnt, GXCompType* type, u8* frac) {
    // An unknown format or attribute leaves these zeros in place, so the outputs are always
    // written. Each output pointer may be null on its own.
    gx::AttrFmt f{0, 0, 0};
    if (InRange(fmt, GX_MAX_VTXFMT)) {
        if (attr == GX_VA_NBT) {
            f = g_regs.vtxFmt[fmt][GX_VA_NRM];
            f.cnt = g_regs.nbtFmt[fmt];
        } else if (InRange(attr, gx::kNumAttrs) && attr >= GX_VA_POS) {
            f = g_regs.vtxFmt[fmt][attr];
        }
    }
    if (cnt) *cnt = static_cast<GXCompCnt>(f.cnt);
    if (type) *type = static_cast<GXCompType>(f.type);
    if (frac) *frac = f.frac;
}

// The list needs room for kNumAttrs - GX_VA_POS entries and a terminator. Only attr is written in
// the terminator.
void GXGetVtxAttrFmtv(GXVtxFmt fmt, GXVtxAttrFmtList* list) {
    if (!list) return;
    int n = 0;
    for (int a = GX_VA_POS; a < gx::kNumAttrs; ++a, ++n) {
        list[n].attr = static_cast<GXAttr>(a);
        GXGetVtxAttrFmt(fmt, list[n].attr, &list[n].cnt, &list[n].type, &list[n].frac);
    }
    list[n].attr = GX_VA_NULL;
}

// This call has no length to pass on, so the size is given as 0.
void GXSetArray(GXAttr attr, const void* base, u8 stride) { GXHostSetArray(attr, base, stride, 0); }

// Stores the pointer and not the data, so the array has to stay valid for the draws that read it.
// NBT data uses the normal's array. Attributes below GX_VA_POS or from kNumArrays on are ignored.
void GXHostSetArray(GXAttr attr, const void* base, u8 stride, u32 sizeBytes) {
    if (attr == GX_VA_NBT) attr = GX_VA_NRM;
    if (!InRange(attr, gx::kNumArrays) || attr < GX_VA_POS) return;
    g_regs.arrays[attr] = {static_cast<const u8*>(base), stride, sizeBytes};
}

// ---- Transform ---------------------------------------------------------------------------------------

void GXLoadPosMtxImm(const Mtx mtx, u32 id) {
    // id is a row number and the matrix takes rows id to id + 2, so 61 is the last start that fits
    // in the 64 rows. Ids that are not multiples of three are accepted and overlap their
    // neighbours.
    if (!mtx || id > 61) return;
    std::memcpy(&g_regs.xfMtx[id][0], &mtx[0][0], sizeof(f32) * 12);
}

void GXLoadNrmMtxImm(const Mtx mtx, u32 id) {
    // The last start is 29, which ends at row 31 of 32. The fourth column of mtx, the translation,
    // is dropped because normals are only rotated and scaled.
    if (!mtx || id > 29) return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g_regs.nrmMtx[id + r][c] = mtx[r][c];
}

void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id) {
    if (!mtx || id > 29) return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g_regs.nrmMtx[id + r][c] = mtx[r][c];
}

void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type) {
    if (!mtx) return;
    // mtx has to supply this many rows: a 2x4 matrix is read for two rows only.
    const int rows = type == GX_MTX2x4 ? 2 : 3;
    // Ids from GX_PTTEXMTX0 on address the separate post-transform memory, whose rows count from
    // that id.
    if (id >= GX_PTTEXMTX0) {
        const u32 row = id - GX_PTTEXMTX0;
        // Room for three rows is required even for a 2x4 matrix, because the third row is written
        // as well.
        if (row + 3 > 64) return;
        std::memcpy(&g_regs.postMtx[row][0], &mtx[0][0], sizeof(f32) * 4 * rows);
        // Clears what an earlier 3x4 matrix may have left in the third row.
        if (rows == 2) g_regs.postMtx[row + 2][0] = g_regs.postMtx[row + 2][1] = g_regs.postMtx[row + 2][2] =
                           g_regs.postMtx[row + 2][3] = 0.0f;
    } else {
        // Here the third row of a 2x4 matrix is left alone, so such a matrix may start as late as
        // row 62.
        if (id + rows > 64) return;
        std::memcpy(&g_regs.xfMtx[id][0], &mtx[0][0], sizeof(f32) * 4 * rows);
    }
}

// Selects the start row of the position matrix; ids whose three rows would run past row 63 are
// ignored.
void GXSetCurrentMtx(u32 id) {
    if (id <= 61) g_regs.curPosMtx = id;
}

// The hardware keeps six elements of the projection: for a perspective projection
// p00, p02, p11, p12, p22, p23 (clip w = -z in eye space); for an orthographic one
// p00, p03, p11, p13, p22, p23 (clip w = 1).
void GXSetProjection(const Mtx44 mtx, GXProjectionType type) {
    if (!mtx) return;
    g_regs.projType = type == GX_ORTHOGRAPHIC ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    // The off-centre term is multiplied by z in a perspective projection, so it sits in column 2.
    // In an orthographic one it is a constant added to the result, so it sits in column 3.
    const int col = type == GX_ORTHOGRAPHIC ? 3 : 2;
    g_regs.proj[0] = mtx[0][0];
    g_regs.proj[1] = mtx[0][col];
    g_regs.proj[2] = mtx[1][1];
    g_regs.proj[3] = mtx[1][col];
    g_regs.proj[4] = mtx[2][2];
    g_regs.proj[5] = mtx[2][3];
}

// ptr[0] is the projection type, ptr[1..6] the six elements.
void GXSetProjectionv(const f32* ptr) {
    if (!ptr) return;
    g_regs.projType = ptr[0] != 0.0f ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    for (int i = 0; i < 6; ++i) g_regs.proj[i] = ptr[i + 1];
}

// Writes seven floats in the layout GXSetProjectionv reads, so a saved projection can be restored.
// The type survives the trip through f32 because the setter only tests it against zero.
void GXGetProjectionv(f32* ptr) {
    if (!ptr) return;
    ptr[0] = static_cast<f32>(g_regs.projType);
    for (int i = 0; i < 6; ++i) ptr[i + 1] = g_regs.proj[i];
}

void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
    const f32 v[6] = {left, top, wd, ht, nearz, farz};
    std::memcpy(g_regs.viewport, v, sizeof v);
}

// For field 0 the viewport moves up by half a line (the even field's sample positions).
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
    GXSetViewport(left, field == 0 ? top - 0.5f : top, wd, ht, nearz, farz);
}

void GXGetViewportv(f32* viewport) {
    if (viewport) std::memcpy(viewport, g_regs.viewport, sizeof g_regs.viewport);
}

void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
    g_regs.scissor[0] = left;
    g_regs.scissor[1] = top;
    g_regs.scissor[2] = wd;
    g_regs.scissor[3] = ht;
}

void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht) {
    if (left) *left = g_regs.scissor[0];
    if (top) *top = g_regs.scissor[1];
    if (wd) *wd = g_regs.scissor[2];
    if (ht) *ht = g_regs.scissor[3];
}

// Kept apart from the scissor rectangle, so this call and GXSetScissor can be made in either
// order.
void GXSetScissorBoxOffset(s32 xoffset, s32 yoffset) {
    g_regs.scissorOffset[0] = xoffset;
    g_regs.scissorOffset[1] = yoffset;
}

void GXSetClipMode(GXClipMode mode) { g_regs.clipMode = mode == GX_CLIP_DISABLE ? GX_CLIP_DISABLE : GX_CLIP_ENABLE; }
void GXSetCullMode(GXCullMode mode) { g_regs.cullMode = static_cast<u8>(mode & 3); }
void GXGetCullMode(GXCullMode* mode) {
    if (mode) *mode = static_cast<GXCullMode>(g_regs.cullMode);
}
void GXSetCoPlanar(GXBool) {}
// The second argument, the texture offset, is not used here or in GXSetPointSize.
void GXSetLineWidth(u8 width, u32) { g_regs.lineWidth = width; }
void GXSetPointSize(u8 size, u32) { g_regs.pointSize = size; }

// ---- Pixel engine ------------------------------------------------------------------------------------

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    // Masking keeps only the width of the field: a value that is too large loses its upper bits
    // and is not rejected.
    g_regs.pixelFmt = static_cast<u8>(pixFmt & 7);
    g_regs.zFmt = static_cast<u8>(zFmt & 3);
    MarkRasterDirty();
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    // GXBool arguments are reduced to exactly 0 or 1 here and in the other setters, so code
    // reading the registers can rely on those two values.
    g_regs.zEnable = compareEnable != 0;
    g_regs.zFunc = static_cast<u8>(func & 7);
    g_regs.zUpdate = updateEnable != 0;
    MarkRasterDirty();
}

void GXSetZCompLoc(GXBool beforeTex) {
    g_regs.zBeforeTex = beforeTex != 0;
    MarkRasterDirty();
}

void GXSetColorUpdate(GXBool update) {
    g_regs.colorUpdate = update != 0;
    MarkRasterDirty();
}

void GXSetAlphaUpdate(GXBool update) {
    g_regs.alphaUpdate = update != 0;
    MarkRasterDirty();
}

// The alpha value is stored even when enable is false, but it is not kept for later: the next call
// replaces both.
void GXSetDstAlpha(GXBool enable, u8 alpha) {
    g_regs.dstAlphaEnable = enable != 0;
    g_regs.dstAlpha = alpha;
    MarkRasterDirty();
}

// Factors keep their low three bits, as the hardware register does.
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    g_regs.blendType = static_cast<u8>(type & 3);
    g_regs.blendSrc = static_cast<u8>(src & 7);
    g_regs.blendDst = static_cast<u8>(dst & 7);
    g_regs.logicOp = static_cast<u8>(op & 15);
    MarkRasterDirty();
}

// Describes the test (alpha comp0 ref0) op (alpha comp1 ref1). The defaults, GX_ALWAYS on both
// sides joined by AND, let every pixel pass.
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    g_regs.alphaComp0 = static_cast<u8>(comp0 & 7);
    g_regs.alphaRef0 = ref0;
    g_regs.alphaOp = static_cast<u8>(op & 3);
    g_regs.alphaComp1 = static_cast<u8>(comp1 & 7);
    g_regs.alphaRef1 = ref1;
    MarkRasterDirty();
}

// Dithering is never applied (the picture is always drawn undithered).
void GXSetDither(GXBool dither) { g_regs.dither = dither != 0; }

// ---- Copy registers ------------------------------------------------------------------------------------

void GXSetCopyClear(GXColor clearColor, u32 clearZ) {
    g_regs.clearColor = clearColor;
    // Bits above the depth range are dropped. The copy registers set in this section do not raise
    // the raster flag.
    g_regs.clearZ = clearZ & gx::kZMax;
}

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    g_regs.dispSrc[0] = left;
    g_regs.dispSrc[1] = top;
    g_regs.dispSrc[2] = wd;
    g_regs.dispSrc[3] = ht;
}

void GXSetDispCopyDst(u16 wd, u16 ht) {
    g_regs.dispDstWidth = wd;
    g_regs.dispDstHeight = ht;
}

namespace {
// The scale register: 256 / scale in 1/256 steps, 9 bits.
u32 YScaleReg(f32 vscale) {
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // scales; all of them give 256, which is a scale of 1.
    if (!(vscale > 0.0f)) return 256;
    // The division truncates: a scale of 2 gives 128 and 1.1 gives 232. A scale of 0.5 would need
    // 512 and is held at 511 below.
    long reg = static_cast<long>(256.0f / vscale);
    // A scale above 256 truncates to 0 here, and GXGetNumXfbLines divides by this value.
    if (reg < 1) reg = 1;
    if (reg > 0x1FF) reg = 0x1FF;
    return static_cast<u32>(reg);
}
}  // namespace

u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale) {
    if (efbHeight == 0) return 0;
    const u32 reg = YScaleReg(yScale);
    // Scales the gaps between lines and then adds the first line: 240 lines at scale 2 give 239 *
    // 256 / 128 + 1 = 479, not 480.
    const u32 lines = ((static_cast<u32>(efbHeight) - 1) * 256u) / reg + 1u;
    // The result never exceeds 1024 lines, whatever the scale.
    return static_cast<u16>(lines > 1024 ? 1024 : lines);
}

// The largest scale whose line count (through the 9-bit register) is the wanted height.
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
    if (efbHeight == 0 || xfbHeight == 0) return 1.0f;
    f32 f = static_cast<f32>(xfbHeight) / static_cast<f32>(efbHeight);
    // The plain ratio can fall short because the line count scales gaps and not lines, as 240 to
    // 480 shows with 479. This loop raises f until the count is at least xfbHeight, in at most 512
    // steps of about 1e-4.
    for (int i = 0; i < 512 && GXGetNumXfbLines(efbHeight, f) < xfbHeight; ++i) f = std::nextafter(f, 8.0f) + 1e-4f;
    // Steps back down while the count is above the wanted height. Many neighbouring scales share
    // one register value, so the count changes in jumps and not with each step.
    for (int i = 0; i < 512 && GXGetNumXfbLines(efbHeight, f) > xfbHeight; ++i) f -= 1e-4f;
    return f;
}

u32 GXSetDispCopyYScale(f32 vscale) {
    // Stores the scale the 9-bit register can express instead of the one asked for: 1.1 becomes
    // 256 / 232, about 1.1034.
    g_regs.dispYScale = 256.0f / static_cast<f32>(YScaleReg(vscale));
    // The count uses the current source height, so GXSetDispCopySrc has to come first for the
    // result to match the copy.
    return GXGetNumXfbLines(g_regs.dispSrc[3], vscale);
}

void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]) {
    g_regs.copyAA = aa != 0;
    // A null pattern leaves the previous sample positions in place.
    if (samplePattern) std::memcpy(g_regs.samplePattern, samplePattern, sizeof g_regs.samplePattern);
    // The vertical filter is enabled only when coefficients come with it. A null vfilter switches
    // it off and leaves the old weights stored.
    g_regs.copyVf = vf != 0 && vfilter != nullptr;
    if (vfilter) std::memcpy(g_regs.vfilter, vfilter, sizeof g_regs.vfilter);
}

// Values beyond GX_GM_2_2 fall back to a gamma of 1.0.
void GXSetDispCopyGamma(GXGamma gamma) { g_regs.gamma = static_cast<u8>(gamma <= GX_GM_2_2 ? gamma : GX_GM_1_0); }
void GXSetDispCopyFrame2Field(u32) {}

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    g_regs.texSrc[0] = left;
    g_regs.texSrc[1] = top;
    g_regs.texSrc[2] = wd;
    g_regs.texSrc[3] = ht;
}

void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap) {
    g_regs.texDstWidth = wd;
    g_regs.texDstHeight = ht;
    g_regs.texDstFmt = fmt;
    g_regs.texDstMip = mipmap != 0;
}

void GXClearBoundingBox(void) {}

// ---- Colour channels and lights ------------------------------------------------------------------------

void GXSetNumChans(u8 nChans) {
    g_regs.numChans = nChans > 2 ? 2 : nChans;
    MarkRasterDirty();
}

void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
    // All fields are cut to their widths before the channel is chosen, and lightMask keeps one bit
    // for each of the eight lights. The combined ids write the same setting to a colour entry and
    // to the alpha entry two places after it.
    const gx::ChanCtrl c{static_cast<u8>(enable != 0), static_cast<u8>(ambSrc & 1), static_cast<u8>(matSrc & 1),
                         lightMask & 0xFF, static_cast<u8>(diffFn & 3), static_cast<u8>(attnFn & 3)};
    switch (chan) {
        case GX_COLOR0: g_regs.chan[0] = c; break;
        case GX_COLOR1: g_regs.chan[1] = c; break;
        case GX_ALPHA0: g_regs.chan[2] = c; break;
        case GX_ALPHA1: g_regs.chan[3] = c; break;
        case GX_COLOR0A0: g_regs.chan[0] = g_regs.chan[2] = c; break;
        case GX_COLOR1A1: g_regs.chan[1] = g_regs.chan[3] = c; break;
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
            // The comparison yields 0 or 1 and so serves as the index of the channel's register.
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
    gx::MarkLightingDirty();
}
}  // namespace

void GXSetChanAmbColor(GXChannelID chan, GXColor color) { SetChanColor(g_regs.ambColor, chan, color); }
void GXSetChanMatColor(GXChannelID chan, GXColor color) { SetChanColor(g_regs.matColor, chan, color); }

// The GXInitLight calls change only the caller's object. Nothing reaches the registers until
// GXLoadLightObjImm copies it, so a change to a light that is already loaded needs another load.
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) {
    if (!lt) return;
    lt->px = x;
    lt->py = y;
    lt->pz = z;
}
// The direction is stored negated: (0, 0, -1) becomes (0, 0, 1). Its dot product with a unit
// vector from the vertex to the light is then the cosine of the angle from the beam's axis.
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
    if (!lt) return;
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
// Coefficients of a0 + a1 * c + a2 * c * c, where c is the cosine of the angle from the light's
// axis.
void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2) {
    if (!lt) return;
    lt->a0 = a0;
    lt->a1 = a1;
    lt->a2 = a2;
}
// Coefficients of the divisor k0 + k1 * d + k2 * d * d, where d is the distance to the light.
void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2) {
    if (!lt) return;
    lt->k0 = k0;
    lt->k1 = k1;
    lt->k2 = k2;
}

// The angle attenuation of a spot light: cutoff in degrees (0 < cutoff <= 90).
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn spotFn) {
    if (!lt) return;
    // A cutoff outside the range gives the constants 1, 0, 0, meaning no angle attenuation. A
    // cutoff of 0 would make cr 1 and divide by zero in several of the cases below.
    if (cutoff <= 0.0f || cutoff > 90.0f) spotFn = GX_SP_OFF;
    const f32 cr = std::cos(cutoff * 3.14159265f / 180.0f);
    f32 a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    switch (spotFn) {
        // This is 1000 * (c - cr): zero at the cutoff and already 1 when the cosine is 0.001
        // larger, which makes a nearly hard edge.
        case GX_SP_FLAT: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0.0f; break;
        // This is (c - cr) / (1 - cr), rising from 0 at the cutoff to 1 on the axis. For 60
        // degrees cr is 0.5, so a0 is -1 and a1 is 2.
        case GX_SP_COS: a0 = -cr / (1.0f - cr); a1 = 1.0f / (1.0f - cr); a2 = 0.0f; break;
        // The GX_SP_COS curve multiplied by c, still 0 at the cutoff and 1 on the axis but falling
        // off faster in between.
        case GX_SP_COS2: a0 = 0.0f; a1 = -cr / (1.0f - cr); a2 = 1.0f / (1.0f - cr); break;
        case GX_SP_SHARP: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // Equal to 1 - (1 - c)^2 / (1 - cr)^2, which stays near 1 around the axis and drops
            // towards the edge. With cr 0.5 the coefficients are -3, 8 and -4, giving 1 at c = 1
            // and 0 at c = 0.5.
            a0 = cr * (cr - 2.0f) / d; a1 = 2.0f / d; a2 = -1.0f / d;
            break;
        }
        case GX_SP_RING1: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // Equal to 4 * (c - cr) * (1 - c) / d: zero on the axis and at the cutoff, with a peak
            // of 1 halfway between, at c = 0.75 for cr 0.5.
            a0 = -4.0f * cr / d; a1 = 4.0f * (1.0f + cr) / d; a2 = -4.0f / d;
            break;
        }
        case GX_SP_RING2: {
            const f32 d = (1.0f - cr) * (1.0f - cr);
            // Equal to 1 - 2 * (c - cr)^2 / d, which is 1 at the cutoff and falls to -1 on the
            // axis.
            a0 = 1.0f - 2.0f * cr * cr / d; a1 = 4.0f * cr / d; a2 = -2.0f / d;
            break;
        }
        default: break;
    }
    GXInitLightAttnA(lt, a0, a1, a2);
}

void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn distFn) {
    if (!lt) return;
    // A brightness of 0 or less, or of 1 or more, has no usable falloff, so these inputs select
    // the constants 1, 0, 0 and distance has no effect.
    if (refDistance < 0.0f || refBrightness <= 0.0f || refBrightness >= 1.0f) distFn = GX_DA_OFF;
    f32 k0 = 1.0f, k1 = 0.0f, k2 = 0.0f;
    switch (distFn) {
        // Each curve is solved so that 1 / (k0 + k1 * d + k2 * d * d) equals refBrightness at
        // refDistance. For 0.5 at distance 100, k1 is 0.01 and the divisor there is 1 + 1 = 2.
        case GX_DA_GENTLE: k1 = (1.0f - refBrightness) / (refBrightness * refDistance); break;
        case GX_DA_MEDIUM:
            // Splits the same total evenly between the linear and the square term: for 0.5 at 100
            // they are 0.005 and 0.00005, each adding 0.5 at that distance.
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
    // Adds the viewing direction to the direction towards the light; normalising the sum gives the
    // half-angle vector. For (0, 0, -1) the sum is (0, 0, 2), which becomes (0, 0, 1).
    f32 hx = -nx, hy = -ny, hz = -nz + 1.0f;
    const f32 mag = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The sum is zero when the light points straight along (0, 0, 1). The zero vector is then
    // stored as it is, which avoids the division.
    if (mag > 0.0f) {
        hx /= mag;
        hy /= mag;
        hz /= mag;
    }
    lt->px = -nx * 1.0e18f;
    lt->py = -ny * 1.0e18f;
    lt->pz = -nz * 1.0e18f;
    // Stored without the negation GXInitLightDir applies. Calling that function afterwards would
    // overwrite the half-angle vector. Colour and attenuation are not touched here and have to be
    // set separately.
    lt->nx = hx;
    lt->ny = hy;
    lt->nz = hz;
}

// An id other than GX_LIGHT0 .. GX_LIGHT7 (a slot from 8 on, or several bits) loads nothing.
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
    if (!lt) return;
    // The id is a single bit, so bit i selects slot i. The object is copied, and the caller may
    // reuse it afterwards.
    for (int i = 0; i < 8; ++i)
        if (light == (1 << i)) g_regs.lights[i] = *lt;
    gx::MarkLightingDirty();
}

// ---- Texture coordinate generation ---------------------------------------------------------------------

void GXSetNumTexGens(u8 nTexGens) {
    g_regs.numTexGens = nTexGens > 8 ? 8 : nTexGens;
    MarkRasterDirty();
}

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool normalize,
                       u32 postMtx) {
    if (!InRange(dst, 8)) return;
    g_regs.texGen[dst] = {static_cast<u8>(func), static_cast<u8>(src), mtx, static_cast<u8>(normalize != 0), postMtx};
    // Keeps the current matrix of this coordinate in step with its generator; changing one without
    // the other would leave two different answers.
    g_regs.curTexMtx[dst] = mtx;
}

void GXSetTexCoordScaleManually(GXTexCoordID coord, GXBool enable, u16 ss, u16 ts) {
    if (!InRange(coord, 8)) return;
    g_regs.texCoordScale[coord] = {static_cast<u8>(enable != 0), ss, ts};
    MarkRasterDirty();
}

// ---- Textures and palettes -----------------------------------------------------------------------------

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
    if (!obj) return;
    // Clears everything first, including the user data, the palette and the LOD settings. Calls
    // that set those have to come after this one.
    std::memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = static_cast<u8>(wrapS);
    obj->wrapT = static_cast<u8>(wrapT);
    obj->mipmap = mipmap != 0;
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    // With mipmaps, every level down to 1 x 1.
    int levels = 0;
    // Counts the halvings of the longer side: 64 by 32 gives 6, for the sizes 32, 16, 8, 4, 2 and
    // 1. Without mipmaps the loop does not run and maxLod stays 0.
    for (u32 size = width > height ? width : height; mipmap && size > 1; size >>= 1) ++levels;
    obj->maxLod = static_cast<f32>(levels > 10 ? 10 : levels);
    obj->edgeLod = 0;
}

void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlut) {
    if (!obj) return;
    // Has to run before the palette fields are set, because it zeroes the whole object.
    GXInitTexObj(obj, image, width, height, static_cast<GXTexFmt>(format), wrapS, wrapT, mipmap);
    obj->ci = 1;
    obj->tlut = tlut;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso) {
    // Replaces the filters and the LOD range that GXInitTexObj chose, so it has to follow that
    // call. The values are stored as given, without a range check.
    if (!obj) return;
    obj->minFilter = static_cast<u8>(minFilt);
    obj->magFilter = static_cast<u8>(magFilt);
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp != 0;
    obj->edgeLod = doEdgeLod != 0;
    obj->maxAniso = static_cast<u8>(maxAniso);
}

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t) {
    if (!obj) return;
    obj->wrapS = static_cast<u8>(s);
    obj->wrapT = static_cast<u8>(t);
}

void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt) {
    if (!obj) return;
    obj->minFilter = static_cast<u8>(minFilt);
    obj->magFilter = static_cast<u8>(magFilt);
}

void GXInitTexObjData(GXTexObj* obj, void* image) {
    if (obj) obj->image = image;
}
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut) {
    if (obj) obj->tlut = tlut;
}
void GXInitTexObjUserData(GXTexObj* obj, void* userData) {
    if (obj) obj->userData = userData;
}
void* GXGetTexObjUserData(const GXTexObj* obj) { return obj ? obj->userData : nullptr; }
void* GXGetTexObjData(const GXTexObj* obj) { return obj ? obj->image : nullptr; }
u16 GXGetTexObjWidth(const GXTexObj* obj) { return obj ? obj->width : 0; }
u16 GXGetTexObjHeight(const GXTexObj* obj) { return obj ? obj->height : 0; }
// A null object reports GX_TF_I4, which cannot be told apart from a real I4 texture.
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj) { return obj ? static_cast<GXTexFmt>(obj->format) : GX_TF_I4; }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    if (!obj || !InRange(id, 8)) return;
    // The object is copied, so later changes to it need another load. The image itself is still
    // referenced by pointer.
    g_regs.texMap[id] = *obj;
    g_regs.texMapLoaded[id] = 1;
    MarkRasterDirty();
}

u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod) {
    int tw, th, bytes;
    // Textures are stored in whole tiles, and TileShape supplies the tile's size and its bytes. A
    // format it does not know gives a size of 0.
    if (!gx::TileShape(format, tw, th, bytes)) return 0;
    u32 total = 0;
    u32 w = width, h = height;
    // maxLod acts as a number of levels here, at most 11. The l == 0 test below still counts the
    // base level when it is 0.
    const int levels = mipmap ? (maxLod > 11 ? 11 : maxLod) : 1;
    for (int l = 0; l < levels || l == 0; ++l) {
        // Both sides are rounded up to whole tiles. With 4 by 4 tiles of 32 bytes, a 10 by 10
        // image takes 3 * 3 * 32 = 288 bytes; with three levels the 5 by 5 and 2 by 2 images add 4
        // tiles and 1 tile, for 448 in all.
        total += ((w + tw - 1) / tw) * ((h + th - 1) / th) * static_cast<u32>(bytes);
        if (w == 1 && h == 1) break;
        // Each side stops at 1 on its own, so 8 by 2 continues as 4 by 1, 2 by 1 and 1 by 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (!mipmap) break;
    }
    return total;
}

void GXInitTlutObj(GXTlutObj* tlut, void* lut, GXTlutFmt fmt, u16 nEntries) {
    if (!tlut) return;
    tlut->lut = lut;
    tlut->format = fmt;
    tlut->entries = nEntries;
}

void GXLoadTlut(const GXTlutObj* tlut, u32 tlutName) {
    if (!tlut || !InRange(tlutName, 20)) return;
    g_regs.tlut[tlutName] = *tlut;
    // The descriptor is kept in the registers and also handed to the texture code under the same
    // name, so the two have to be updated together.
    gx::LoadTlutCopy(tlutName, *tlut);
    MarkRasterDirty();
}

// ---- Texture environment -------------------------------------------------------------------------------

void GXSetNumTevStages(u8 nStages) {
    // At least one stage always runs, so a count of 0 is raised to 1.
    g_regs.numTevStages = nStages < 1 ? 1 : (nStages > 16 ? 16 : nStages);
    MarkRasterDirty();
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color) {
    if (!InRange(stage, 16)) return;
    gx::TevStage& t = g_regs.tev[stage];
    t.texCoord = static_cast<u8>(coord);
    t.texMap = static_cast<u8>(map & 0xFF);  // GX_TEX_DISABLE keeps the map number, texturing off
    // The flag lies above the byte kept by the line before, so it is tested on map itself. A
    // flagged map leaves the stage with no texture at all.
    if (map & GX_TEX_DISABLE) t.texMap = GX_TEXMAP_NULL;
    t.channel = static_cast<u8>(color);
    MarkRasterDirty();
}

// The operation macros as the colour and alpha inputs and operations they stand for.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
    if (!InRange(stage, 16)) return;
    // The first stage has no previous result, so it starts from the rasterised colour and alpha
    // instead.
    const GXTevColorArg cPrev = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    const GXTevAlphaArg aPrev = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode) {
        case GX_MODULATE:
            // With a and d zero the stage gives c * b, the texture times the incoming colour.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, cPrev, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aPrev, GX_CA_ZERO);
            break;
        case GX_DECAL:
            // Blends from the incoming colour to the texture by the texture's alpha, and passes
            // the incoming alpha on unchanged.
            GXSetTevColorIn(stage, cPrev, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aPrev);
            break;
        case GX_BLEND:
            // Blends from the incoming colour to one, using the texture colour as the weight: 0.5
            // with a texture of 0.5 gives 0.25 + 0.5 = 0.75. The alphas are multiplied.
            GXSetTevColorIn(stage, cPrev, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aPrev, GX_CA_ZERO);
            break;
        case GX_REPLACE:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
            break;
        case GX_PASSCLR:
        // Unknown modes behave like GX_PASSCLR, so the stage still ends up with a complete setup.
        default:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, cPrev);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aPrev);
            break;
    }
    // All modes share the same plain add, clamped and written to GX_TEVPREV, which is where the
    // next stage's cPrev and aPrev read it. Any operation set earlier for this stage is replaced.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

namespace {
// The member pointer chooses the colour or the alpha combiner, so one function serves both. The
// mask differs because colour inputs have four selector bits and alpha inputs three.
void SetTevIn(GXTevStageID stage, gx::TevCombiner gx::TevStage::*which, int a, int b, int c, int d, int mask) {
    if (!InRange(stage, 16)) return;
    u8* in = (g_regs.tev[stage].*which).in;
    in[0] = static_cast<u8>(a & mask);
    in[1] = static_cast<u8>(b & mask);
    in[2] = static_cast<u8>(c & mask);
    in[3] = static_cast<u8>(d & mask);
    MarkRasterDirty();
}

// The counterpart of SetTevIn for the operation half of a combiner. The two write separate fields,
// so they can be called in either order.
void SetTevOp(GXTevStageID stage, gx::TevCombiner gx::TevStage::*which, GXTevOp op, GXTevBias bias,
              GXTevScale scale, GXBool clamp, GXTevRegID out) {
    if (!InRange(stage, 16)) return;
    gx::TevCombiner& t = g_regs.tev[stage].*which;
    t.op = static_cast<u8>(op & 15);
    t.bias = static_cast<u8>(bias & 3);
    t.scale = static_cast<u8>(scale & 3);
    t.clamp = clamp != 0;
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
    // The 8-bit channels are widened to the register's signed 16-bit ones, so this call can only
    // set 0 to 255. Negative or larger values need GXSetTevColorS10.
    g_regs.tevReg[id] = GXColorS10{color.r, color.g, color.b, color.a};
    MarkRasterDirty();
}

void GXSetTevColorS10(GXTevRegID id, GXColorS10 color) {
    if (!InRange(id, 4)) return;
    g_regs.tevReg[id] = color;
    MarkRasterDirty();
}

void GXSetTevKColor(GXTevKColorID id, GXColor color) {
    if (!InRange(id, 4)) return;
    g_regs.kColor[id] = color;
    MarkRasterDirty();
}

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
    if (!InRange(stage, 16)) return;
    g_regs.tev[stage].kColorSel = static_cast<u8>(sel & 31);
    MarkRasterDirty();
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
    if (!InRange(stage, 16)) return;
    g_regs.tev[stage].kAlphaSel = static_cast<u8>(sel & 31);
    MarkRasterDirty();
}

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
    if (!InRange(stage, 16)) return;
    // Both values are indices into swapTable, so a later GXSetTevSwapModeTable also changes the
    // stages that already use that table.
    g_regs.tev[stage].rasSwap = static_cast<u8>(rasSel & 3);
    g_regs.tev[stage].texSwap = static_cast<u8>(texSel & 3);
    MarkRasterDirty();
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
    if (!InRange(table, 4)) return;
    // Entry i names the source channel that supplies output channel i. Red, red, red, alpha gives
    // 0, 0, 0, 3, which is the default table 1.
    u8* t = g_regs.swapTable[table];
    t[0] = static_cast<u8>(red & 3);
    t[1] = static_cast<u8>(green & 3);
    t[2] = static_cast<u8>(blue & 3);
    t[3] = static_cast<u8>(alpha & 3);
    MarkRasterDirty();
}

// ---- Fog ---------------------------------------------------------------------------------------------

void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    g_regs.fogType = static_cast<u8>(type & 15);
    // The distances are stored as given and nothing is derived from them here.
    g_regs.fogStart = startz;
    g_regs.fogEnd = endz;
    g_regs.fogNear = nearz;
    g_regs.fogFar = farz;
    g_regs.fogColor = color;
    MarkRasterDirty();
}

// ---- Indirect texturing --------------------------------------------------------------------------------

void GXSetNumIndStages(u8 nStages) {
    g_regs.numIndStages = nStages > 4 ? 4 : nStages;
    MarkRasterDirty();
}

void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map) {
    if (!InRange(stage, 4)) return;
    g_regs.ind[stage].texCoord = static_cast<u8>(coord);
    g_regs.ind[stage].texMap = static_cast<u8>(map);
    MarkRasterDirty();
}

void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT) {
    if (!InRange(stage, 4)) return;
    g_regs.ind[stage].scaleS = static_cast<u8>(scaleS);
    g_regs.ind[stage].scaleT = static_cast<u8>(scaleT);
    MarkRasterDirty();
}

void GXSetIndTexMtx(GXIndTexMtxID id, const f32 offset[2][3], s8 scaleExp) {
    int m = -1;
    // Only the three loadable matrices are accepted. GX_ITM_OFF and the ids outside this range
    // leave m at -1, and the call does nothing.
    if (id >= GX_ITM_0 && id <= GX_ITM_2) m = id - GX_ITM_0;
    if (m < 0 || !offset) return;
    std::memcpy(g_regs.indMtx[m], offset, sizeof(f32) * 6);
    // The exponent multiplies the whole matrix by a power of two, which lets small elements stand
    // for large offsets.
    g_regs.indMtxScale[m] = scaleExp;
    MarkRasterDirty();
}

void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indStage, GXIndTexFormat format, GXIndTexBiasSel biasSel,
                      GXIndTexMtxID mtxSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT, GXBool addPrev, GXBool utcLod,
                      GXIndTexAlphaSel alphaSel) {
    if (!InRange(stage, 16)) return;
    // Every indirect field of the stage is rewritten, so nothing from an earlier setup survives.
    // The helpers below rely on this and are fixed argument sets for this call.
    gx::TevStage& t = g_regs.tev[stage];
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
    // With the matrix off, no wrapping and no adding of the previous stage, the regular coordinate
    // is used unchanged.
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
}

void GXSetTevIndRepeat(GXTevStageID stage) {
    // Wrapping to 0 removes the stage's own coordinate and GX_TRUE adds the previous stage's, so
    // the stage samples where the previous one did.
    GXSetTevIndirect(stage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_0, GX_ITW_0, GX_TRUE,
                     GX_FALSE, GX_ITBA_OFF);
}

void GXSetTevIndWarp(GXTevStageID stage, GXIndTexStageID indStage, GXBool signedOffsets, GXBool replaceMode,
                     GXIndTexMtxID mtxSel) {
    // In replace mode the regular coordinate is wrapped to 0 and the offset alone is the result;
    // otherwise the offset is added to the coordinate.
    const GXIndTexWrap wrap = replaceMode ? GX_ITW_0 : GX_ITW_OFF;
    GXSetTevIndirect(stage, indStage, GX_ITF_8, signedOffsets ? GX_ITB_STU : GX_ITB_NONE, mtxSel, wrap, wrap, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
}

namespace {
// Only these five sizes have a wrap mode. Any other tile size switches wrapping off, without a
// warning.
GXIndTexWrap TileWrap(u16 size) {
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
    // A spacing of 32 is stored as 0.03125 and multiplied by 2^10 again through the exponent, so
    // one step in the indirect map moves the lookup by 32 texels.
    const f32 mtx[2][3] = {{tileSpacingS / 1024.0f, 0.0f, 0.0f}, {0.0f, tileSpacingT / 1024.0f, 0.0f}};
    // Overwrites the shared matrix mtxSel, which also affects other stages that select it. An id
    // other than GX_ITM_0 to GX_ITM_2 loads nothing.
    GXSetIndTexMtx(mtxSel, mtx, 10);
    // The regular coordinate wraps within one tile and the offset picks the tile. GX_TRUE requests
    // the level of detail from the unmodified coordinate, since the offset jumps from tile to
    // tile.
    GXSetTevIndirect(stage, indStage, format, biasSel, mtxSel, TileWrap(tileSizeS), TileWrap(tileSizeT), GX_FALSE,
                     GX_TRUE, alphaSel);
}

// ---- Host side -----------------------------------------------------------------------------------------

void GXHostReset(void) {
    gx::ResetVertexPipe();
    gx::ResetRaster();
    gx::ResetTextures();
    // Unlike GXInit, this discards all state set so far, including the draw-done and draw-sync
    // callbacks, which become null.
    g_regs = gx::DefaultRegs();
    // The assignment bypasses the setters, so both marks have to be raised by hand, and only after
    // the new values are in place.
    gx::MarkRasterDirty();
    gx::MarkLightingDirty();
}
