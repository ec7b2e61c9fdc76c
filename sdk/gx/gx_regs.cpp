// The registers of the graphics library: their defaults, initialisation and synchronisation,
// warnings, and the host's reset.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "sdk/gx/gx_decode.h"
#include "sdk/gx/gx_efb.h"
#include "sdk/gx/gx_light.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster.h"
#include "sdk/gx/gx_regs.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/os/alloc_scope.h"

namespace gx {

namespace {

// Writes exactly three rows of four from the pointer given, so a caller passes the address of a
// matrix's first row. The fourth column, the translation, ends as zero.
constexpr void Identity34(f32 (*rows)[4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = (r == c) ? 1.0f : 0.0f;
}

// Starts from Regs r{}, so whatever is not set below is zero or null, the callbacks included.
// Being constexpr, it lets g_regs be initialised before any constructor of a static object runs,
// so state calls made from such constructors are not overwritten later.
constexpr Regs MakeDefaultRegs() {
    Regs r{};
    for (int f = 0; f < GX_MAX_VTXFMT; ++f) {
        r.vtxFmt[f][GX_VA_POS] = {GX_POS_XYZ, GX_F32, 0};
        r.vtxFmt[f][GX_VA_NRM] = {GX_NRM_XYZ, GX_F32, 0};
        r.vtxFmt[f][GX_VA_CLR0] = {GX_CLR_RGBA, GX_RGBA8, 0};
        r.vtxFmt[f][GX_VA_CLR1] = {GX_CLR_RGBA, GX_RGBA8, 0};
        for (int t = 0; t < 8; ++t) r.vtxFmt[f][GX_VA_TEX0 + t] = {GX_TEX_ST, GX_F32, 0};
    }
    for (int id = 0; id + 3 <= 63; id += 3) Identity34(&r.xfMtx[id]);
    Identity34(&r.xfMtx[GX_IDENTITY]);
    // Normal matrices have three columns and no translation. The last start that passes the test
    // is 27, so rows 0 to 29 are filled.
    for (int id = 0; id + 3 <= 32; id += 3)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.nrmMtx[id + i][j] = (i == j) ? 1.0f : 0.0f;
    for (int id = 0; id + 3 <= 64; id += 3) Identity34(&r.postMtx[id]);
    r.curPosMtx = GX_PNMTX0;
    for (int i = 0; i < 8; ++i) r.curTexMtx[i] = GX_IDENTITY;
    r.projType = GX_ORTHOGRAPHIC;
    r.proj[0] = 1.0f;
    r.proj[2] = 1.0f;
    r.proj[4] = 1.0f;
    // Entries 0, 1 and 4 keep the zero from r{}, as do scissor entries 0 and 1.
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
    // Both comparisons pass and are joined by AND, so no pixel is rejected whatever the reference
    // values are.
    r.alphaComp0 = GX_ALWAYS;
    r.alphaComp1 = GX_ALWAYS;
    r.alphaOp = GX_AOP_AND;
    r.dither = 1;

    r.clearColor = GXColor{64, 64, 64, 255};
    // The farthest depth: under the default GX_LEQUAL test, the first pixel drawn after a clear
    // passes.
    r.clearZ = kZMax;
    r.dispSrc[2] = 640;
    r.dispSrc[3] = 480;
    r.dispDstWidth = 640;
    r.dispDstHeight = 480;
    r.dispYScale = 1.0f;
    for (int i = 0; i < 12; ++i) r.samplePattern[i][0] = r.samplePattern[i][1] = 6;
    // The copy filter of the default (interlaced NTSC) render mode.
    r.copyVf = 1;
    // Symmetric weights that add up to 64.
    const u8 vf[7] = {8, 8, 10, 12, 10, 8, 8};
    for (int i = 0; i < 7; ++i) r.vfilter[i] = vf[i];
    r.gamma = GX_GM_1_0;
    r.texSrc[2] = 640;
    r.texSrc[3] = 480;
    r.texDstWidth = 640;
    r.texDstHeight = 480;
    r.texDstFmt = GX_TF_RGBA8;

    r.numChans = 0;
    for (int c = 0; c < 4; ++c) r.chan[c] = {0, GX_SRC_REG, GX_SRC_VTX, GX_DF_NONE, GX_AF_NONE, {0, 0, 0}, 0};
    r.ambColor[0] = r.ambColor[1] = GXColor{0, 0, 0, 0};
    r.matColor[0] = r.matColor[1] = GXColor{255, 255, 255, 255};

    // One coordinate makes VaryingCount 8 + 3 * 1 = 11. Each generator passes its own input
    // coordinate through the identity matrix.
    r.numTexGens = 1;
    for (int i = 0; i < 8; ++i)
        r.texGen[i] = {GX_TG_MTX2x4, static_cast<u8>(GX_TG_TEX0 + i), 0, 0, GX_IDENTITY, GX_PTIDENTITY};

    r.numTevStages = 1;
    for (int s = 0; s < 16; ++s) {
        TevStage& t = r.tev[s];
        // There are eight coordinates and eight maps, so stages 8 to 15 get the null values and
        // need both set before they can sample.
        t.texCoord = s < 8 ? static_cast<u8>(s) : static_cast<u8>(GX_TEXCOORD_NULL);
        t.texMap = s < 8 ? static_cast<u8>(s) : static_cast<u8>(GX_TEXMAP_NULL);
        t.channel = GX_COLOR0A0;
        // GX_REPLACE
        t.color = {{GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC}, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV};
        // With a, b and c zero, the add leaves d alone: the stage hands the texture's alpha on to
        // GX_TEVPREV, as the colour line does with the texture's colour.
        t.alpha = {{GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA}, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV};
        t.kColorSel = GX_TEV_KCSEL_1;
        t.kAlphaSel = GX_TEV_KASEL_1;
    }
    // Table 0 keeps the channel order; tables 1, 2 and 3 spread red, green or blue over all three
    // colours and keep alpha.
    const u8 swaps[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.swapTable[i][j] = swaps[i][j];
    for (int i = 0; i < 4; ++i) r.ind[i] = {0, 0, GX_ITS_1, GX_ITS_1};
    for (int m = 0; m < 3; ++m) {
        r.indMtx[m][0][0] = 1.0f;
        r.indMtx[m][1][1] = 1.0f;
    }
    r.fogType = GX_FOG_NONE;
    return r;
}

std::mutex s_warnMutex;
// Guarded by s_warnMutex. Made at the first warning and not freed here, so a warning raised during
// static construction or destruction still finds it usable.
std::set<std::string>* s_warned = nullptr;

}  // namespace

Regs DefaultRegs() { return MakeDefaultRegs(); }
Regs g_regs = MakeDefaultRegs();
u64 g_regsWrites = 0;
// Starts true because no raster state has been taken yet.
bool g_rasterDirty = true;

// Queued primitives keep the raster state (and its textures) taken when they were drawn.
void MarkRasterDirty() { g_rasterDirty = true; }

// Prints each distinct text once. The key is the formatted message, so the same format with other
// values prints again, while texts that differ only after the first 255 characters count as one.
void Warn(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    HostAllocScope host;
    std::lock_guard<std::mutex> lock(s_warnMutex);
    if (!s_warned) s_warned = new std::set<std::string>;
    if (!s_warned->insert(buf).second) return;
    std::fprintf(stderr, "GX: %s\n", buf);
}

}  // namespace gx

using gx::g_regs;
using gx::MarkRasterDirty;

namespace {
GXFifoObj s_fifo;
}  // namespace

// ---- Initialisation and synchronisation ---------------------------------------------------------

// The registers keep what was set before (state calls made during static initialisation stay);
// GXInit prepares the frame buffer and the rasteriser.
GXFifoObj* GXInit(void* base, u32 size) {
    s_fifo.base = base;
    s_fifo.size = size;
    // Everything submitted is drawn before the thread option is applied.
    gx::FlushRaster();
    gx::ApplyThreadOption();
    return &s_fifo;
}

void GXFlush(void) {}

// Without pixel work the drawing waits for the next copy, which may drop it.
static void FlushForSync() {
    // With pixel work off, callers still run their callbacks and store their tokens, so these then
    // do not mean that the EFB holds the drawing.
    if (GXHostGetPixelWork()) gx::FlushRaster();
}

void GXDrawDone(void) {
    FlushForSync();
    if (g_regs.drawDoneCb) g_regs.drawDoneCb();
}

// Drawing completes before the call returns; the callback (the draw-done interrupt) runs then.
void GXSetDrawDone(void) {
    FlushForSync();
    if (g_regs.drawDoneCb) g_regs.drawDoneCb();
}

// Runs no callback: GXSetDrawDone has already called it.
void GXWaitDrawDone(void) { FlushForSync(); }

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
    GXDrawDoneCallback old = g_regs.drawDoneCb;
    gx::RegsW().drawDoneCb = cb;
    return old;
}

void GXSetDrawSync(u16 token) {
    FlushForSync();
    // Stored before the callback runs, so that GXReadDrawSync called from inside it returns this
    // token.
    gx::RegsW().drawSyncToken = token;
    if (g_regs.drawSyncCb) g_regs.drawSyncCb(token);
}

u16 GXReadDrawSync(void) { return g_regs.drawSyncToken; }

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb) {
    GXDrawSyncCallback old = g_regs.drawSyncCb;
    gx::RegsW().drawSyncCb = cb;
    return old;
}

// Nothing to wait for: a primitive carries a copy of the raster state it was drawn with.
void GXPixModeSync(void) {}
void GXTexModeSync(void) {}
void GXInvalidateVtxCache(void) {}
// Cached textures are checked against their memory again at their next use.
void GXInvalidateTexAll(void) {
    gx::InvalidateTextureCache();
    // Without this, the next primitive could reuse the raster state already taken, with its
    // textures, and skip the check.
    MarkRasterDirty();
}
void GXSetCurrentGXThread(void) {}
void GXResetWriteGatherPipe(void) {}
void __GXSetIndirectMask(u32) {}

// Shrinks the picture by hor pixels at the left and right and ver lines at the top and bottom
// (the EFB and XFB lose the same share of lines).
void GXAdjustForOverscan(const GXRenderModeObj* rmin, GXRenderModeObj* rmout, u16 hor, u16 ver) {
    if (!rmin || !rmout) return;
    // The whole mode is copied first so that fields not adjusted below carry over. Both pointers
    // may name the same object.
    if (rmin != rmout) *rmout = *rmin;
    const u16 hor2 = static_cast<u16>(hor * 2);
    const u16 ver2 = static_cast<u16>(ver * 2);
    rmout->fbWidth = rmin->fbWidth > hor2 ? static_cast<u16>(rmin->fbWidth - hor2) : 0;
    u16 extLines = ver2;
    // Scales the lines removed to the XFB's height: with ver 8, an EFB of 240 and an XFB of 480,
    // 16 * 480 / 240 = 32 lines go, leaving 224 and 448. It must come before efbHeight is written,
    // or an in-place call would divide by the reduced height.
    if (rmin->xfbHeight && rmin->efbHeight != rmin->xfbHeight)
        extLines = static_cast<u16>(ver2 * rmin->xfbHeight / rmin->efbHeight);
    rmout->efbHeight = rmin->efbHeight > ver2 ? static_cast<u16>(rmin->efbHeight - ver2) : 0;
    rmout->xfbHeight = rmin->xfbHeight > extLines ? static_cast<u16>(rmin->xfbHeight - extLines) : 0;
    // The origin moves by hor and the width drops by twice that, keeping the picture centred:
    // origin 40 and width 640 with hor 16 become 56 and 608.
    rmout->viXOrigin = static_cast<u16>(rmin->viXOrigin + hor);
    rmout->viYOrigin = static_cast<u16>(rmin->viYOrigin + ver);
    rmout->viWidth = rmin->viWidth > hor2 ? static_cast<u16>(rmin->viWidth - hor2) : 0;
    rmout->viHeight = rmin->viHeight > extLines ? static_cast<u16>(rmin->viHeight - extLines) : 0;
}

// ---- Host side -----------------------------------------------------------------------------------------

void GXHostReset(void) {
    gx::ResetVertexPipe();
    gx::ResetRaster();
    gx::ResetTextures();
    // Replaces every register, so the draw-done and draw-sync callbacks become null and the token
    // zero. The set of warnings already printed is kept, so those are not repeated after a reset.
    gx::RegsW() = gx::DefaultRegs();
    gx::MarkRasterDirty();
    gx::MarkLightingDirty();
    GXHostSetPixelWork(GX_TRUE);
    // A global outside the registers, which the assignment above does not reach.
    gx::g_copyReuse = false;
    GXHostForgetReusedCopies();
}
