// Host implementation of the console's graphics library: a software pipeline that draws into an
// embedded frame buffer (EFB, up to 640 x 528, colour and 24-bit depth) and copies it to the
// displayed frame buffer (YUYV 4:2:2) or into textures in the GX tile layouts.
//
// State calls may be made at any time, also before GXInit (during static initialisation):
// the state starts with the library's defaults. Drawing is recorded and rasterised in tiles on
// a pool of worker threads when the picture is needed (copies, draw-done, peeks); the result
// does not depend on the number of threads.
#pragma once
#include "sdk/gx/gx_enum.h"
#include "sdk/gx/gx_types.h"
#include "sdk/mtx/mtx_types.h"
#include "sdk/vi/vi.h"

// ---- Objects ------------------------------------------------------------------------------
struct GXFifoObj {
    void* base;
    u32 size;
    u8 pad[120];
};

struct GXTexObj {
    void* image;
    u16 width, height;
    u32 format;       // GXTexFmt or GXCITexFmt
    u8 wrapS, wrapT;  // GXTexWrapMode
    u8 minFilter, magFilter;
    u8 mipmap;
    u8 edgeLod, biasClamp, maxAniso;
    f32 minLod, maxLod, lodBias;
    u32 tlut;         // GXTlut, for colour-indexed formats
    void* userData;
    u8 ci;            // 1 for colour-indexed formats
    u8 unused[7];     // no padding: loaded objects are compared byte by byte
};

struct GXTlutObj {
    void* lut;
    u32 format;  // GXTlutFmt
    u16 entries;
    u16 unused;
};

struct GXLightObj {
    GXColor color;
    f32 a0, a1, a2;  // angle attenuation
    f32 k0, k1, k2;  // distance attenuation
    f32 px, py, pz;  // position
    f32 nx, ny, nz;  // direction (or half-angle for specular)
};

typedef void (*GXDrawDoneCallback)(void);
typedef void (*GXDrawSyncCallback)(u16 token);

// ---- Initialisation and synchronisation ---------------------------------------------------------
GXFifoObj* GXInit(void* base, u32 size);
void GXFlush(void);
void GXDrawDone(void);
void GXSetDrawDone(void);
void GXWaitDrawDone(void);
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb);
void GXSetDrawSync(u16 token);
u16 GXReadDrawSync(void);
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb);
void GXPixModeSync(void);
void GXTexModeSync(void);
void GXInvalidateVtxCache(void);
void GXInvalidateTexAll(void);
void GXSetCurrentGXThread(void);
void GXResetWriteGatherPipe(void);
void __GXSetIndirectMask(u32 mask);
void GXAdjustForOverscan(const GXRenderModeObj* rmin, GXRenderModeObj* rmout, u16 hor, u16 ver);

// ---- Vertex description ---------------------------------------------------------------------------
void GXClearVtxDesc(void);
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxDescv(const GXVtxDescList* list);
void GXGetVtxDesc(GXAttr attr, GXAttrType* type);
void GXGetVtxDescv(GXVtxDescList* list);
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list);
void GXGetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt* cnt, GXCompType* type, u8* frac);
void GXGetVtxAttrFmtv(GXVtxFmt fmt, GXVtxAttrFmtList* list);
void GXSetArray(GXAttr attr, const void* base, u8 stride);

// ---- Primitives and vertex data ----------------------------------------------------------------------
void GXBegin(GXPrimitive type, GXVtxFmt fmt, u16 nverts);
void GXEnd(void);

void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition2s16(s16 x, s16 y);
void GXPosition3u16(u16 x, u16 y, u16 z);
void GXPosition2u16(u16 x, u16 y);
void GXPosition3s8(s8 x, s8 y, s8 z);
void GXPosition2s8(s8 x, s8 y);
void GXPosition3u8(u8 x, u8 y, u8 z);
void GXPosition2u8(u8 x, u8 y);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x16(u16 index);
void GXNormal1x8(u8 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba);
void GXColor1u16(u16 packed);
void GXColor1x16(u16 index);
void GXColor1x8(u8 index);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord1f32(f32 s);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord2s8(s8 s, s8 t);
void GXTexCoord2u8(u8 s, u8 t);
void GXTexCoord1x16(u16 index);
void GXTexCoord1x8(u8 index);
void GXMatrixIndex1u8(u8 index);

// ---- Display lists -----------------------------------------------------------------------------------
void GXBeginDisplayList(void* list, u32 size);
u32 GXEndDisplayList(void);  // bytes recorded (a multiple of 32), 0 when the list overflowed
void GXCallDisplayList(const void* list, u32 nbytes);

// ---- Transform ---------------------------------------------------------------------------------------
void GXLoadPosMtxImm(const Mtx mtx, u32 id);
void GXLoadNrmMtxImm(const Mtx mtx, u32 id);
void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id);
void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type);
void GXSetCurrentMtx(u32 id);
void GXSetProjection(const Mtx44 mtx, GXProjectionType type);
void GXSetProjectionv(const f32* ptr);
void GXGetProjectionv(f32* ptr);
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz);
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field);
void GXGetViewportv(f32* viewport);
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht);
void GXSetScissorBoxOffset(s32 xoffset, s32 yoffset);
void GXSetClipMode(GXClipMode mode);
void GXSetCullMode(GXCullMode mode);
void GXGetCullMode(GXCullMode* mode);
void GXSetCoPlanar(GXBool enable);
void GXSetLineWidth(u8 width, u32 texOffsets);
void GXSetPointSize(u8 size, u32 texOffsets);

// ---- Pixel engine ------------------------------------------------------------------------------------
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTex);
void GXSetColorUpdate(GXBool update);
void GXSetAlphaUpdate(GXBool update);
void GXSetDstAlpha(GXBool enable, u8 alpha);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);
void GXSetDither(GXBool dither);
void GXPeekARGB(u16 x, u16 y, u32* color);
void GXPokeARGB(u16 x, u16 y, u32 color);
void GXPeekZ(u16 x, u16 y, u32* z);
void GXPokeZ(u16 x, u16 y, u32 z);

// ---- Copies ------------------------------------------------------------------------------------------
void GXSetCopyClear(GXColor clearColor, u32 clearZ);
void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u32 GXSetDispCopyYScale(f32 vscale);
u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale);
void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetDispCopyFrame2Field(u32 mode);
// A null dest writes no picture: the copy draws what is pending and, with clear, clears.
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);
void GXClearBoundingBox(void);

// ---- Colour channels and lights (evaluated by the lighting stage) ------------------------------------------
void GXSetNumChans(u8 nChans);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitLightColor(GXLightObj* lt, GXColor color);
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2);
void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2);
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn spotFn);
void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn distFn);
void GXInitSpecularDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);

// ---- Texture coordinate generation ---------------------------------------------------------------------
void GXSetNumTexGens(u8 nTexGens);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool normalize,
                       u32 postMtx);
inline void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx) {
    GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}
// With enable set, the coordinate is scaled by ss and ts (texels per unit) instead of by the
// size of the texture it samples.
void GXSetTexCoordScaleManually(GXTexCoordID coord, GXBool enable, u16 ss, u16 ts);

// ---- Textures and palettes -----------------------------------------------------------------------------
void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, GXCITexFmt format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, u32 tlut);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod,
                     f32 lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t);
void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt);
void GXInitTexObjData(GXTexObj* obj, void* image);
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut);
void GXInitTexObjUserData(GXTexObj* obj, void* userData);
void* GXGetTexObjUserData(const GXTexObj* obj);
void* GXGetTexObjData(const GXTexObj* obj);
u16 GXGetTexObjWidth(const GXTexObj* obj);
u16 GXGetTexObjHeight(const GXTexObj* obj);
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod);
void GXInitTlutObj(GXTlutObj* tlut, void* lut, GXTlutFmt fmt, u16 nEntries);
void GXLoadTlut(const GXTlutObj* tlut, u32 tlutName);

// ---- Texture environment -------------------------------------------------------------------------------
void GXSetNumTevStages(u8 nStages);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out);
void GXSetTevColor(GXTevRegID id, GXColor color);
void GXSetTevColorS10(GXTevRegID id, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha);

// ---- Fog -------------------------------------------------------------------------------------------------
// Mixed into the colour after the texture environment, from the pixel's depth (gx_raster.h,
// FogProg); nearz and farz are those of the projection.
void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color);

// ---- Indirect texturing --------------------------------------------------------------------------------
void GXSetNumIndStages(u8 nStages);
void GXSetIndTexOrder(GXIndTexStageID stage, GXTexCoordID coord, GXTexMapID map);
void GXSetIndTexCoordScale(GXIndTexStageID stage, GXIndTexScale scaleS, GXIndTexScale scaleT);
void GXSetIndTexMtx(GXIndTexMtxID id, const f32 offset[2][3], s8 scaleExp);
void GXSetTevIndirect(GXTevStageID stage, GXIndTexStageID indStage, GXIndTexFormat format,
                      GXIndTexBiasSel biasSel, GXIndTexMtxID mtxSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT,
                      GXBool addPrev, GXBool utcLod, GXIndTexAlphaSel alphaSel);
void GXSetTevDirect(GXTevStageID stage);
// The stage's coordinate is the previous stage's.
void GXSetTevIndRepeat(GXTevStageID stage);
// 8-bit offsets (signed: biased by -128) through the matrix, added to the coordinate or, with
// replaceMode, replacing it.
void GXSetTevIndWarp(GXTevStageID stage, GXIndTexStageID indStage, GXBool signedOffsets, GXBool replaceMode,
                     GXIndTexMtxID mtxSel);
// Tiles of tileSizeS x tileSizeT texels (16 .. 256) placed by the indirect texel: the coordinate
// wraps to the tile and moves by the offsets times the tile spacing; loads the matrix.
void GXSetTevIndTile(GXTevStageID stage, GXIndTexStageID indStage, u16 tileSizeS, u16 tileSizeT, u16 tileSpacingS,
                     u16 tileSpacingT, GXIndTexFormat format, GXIndTexMtxID mtxSel, GXIndTexBiasSel biasSel,
                     GXIndTexAlphaSel alphaSel);

// ---- Host side -----------------------------------------------------------------------------------------
// GXSetArray with the array's size in bytes: indexed fetches beyond it read zeros. Arrays set
// with GXSetArray alone are bounded by what a 16-bit index can reach.
void GXHostSetArray(GXAttr attr, const void* base, u8 stride, u32 sizeBytes);
// Worker threads of the rasteriser (0: one per core the process may use, see HostUsableCores).
// Takes effect at once.
void GXHostSetThreads(int threads);
int GXHostGetThreads(void);
// The pixel kernels' instruction set: 1 SSE2, 2 AVX2, 3 AVX-512 (the best below where the
// processor lacks it), 0 the best it has. Returns the set in use (1, 2 or 3). Pictures are the
// same with any.
int GXHostSetSimd(int level);
// The EFB's colour (RGBA8, alpha as the pixel format stores it) and depth of the rectangle,
// after all drawing so far.
void GXHostReadEfb(int x, int y, int w, int h, u8* rgba, u32* depth);
// Fills a rectangle of the EFB (clipped to it) with the colour as a copy's clear writes it
// (under the pixel format and the colour and alpha update masks), its depth left as it is: a
// flat rectangle without drawing one. What was drawn before comes first (without pixel work it
// is dropped, as a clearing display copy drops it). A submit tap does not see it.
void GXHostFillEfb(u16 left, u16 top, u16 width, u16 height, GXColor color);
// Writes an RGBA8 image (4 bytes a pixel, rows top first) in a texture format's tile layout
// (the formats a texture copy writes; intensities in the full range 0 to 255):
// GXGetTexBufferSize(width, height, format, GX_FALSE, 0)
// bytes, texels beyond the image repeating its last column and line. 0 for another format.
u32 GXHostEncodeTexture(const u8* rgba, u16 width, u16 height, u32 format, u8* dest);
// Pixel work of copies to the display (on at start; a headless run keeps it on only for the
// frames it writes to files). Off, primitives are kept with their registers but not transformed
// or set up, draw-done and draw-sync leave the drawing to the next copy, and a display copy with
// clear set drops the primitives drawn since the last copy, leaves its destination as it was and
// still clears; a copy into a texture drops them too and leaves the texture as it was. Display
// copies without clear and peeks draw everything, on the calling thread alone (arrays and
// textures read then).
void GXHostSetPixelWork(GXBool on);
GXBool GXHostGetPixelWork(void);
// Reuse of texture copies (off at start). On, primitives are kept (as without pixel work) until
// a texture copy with clear, which draws them and keeps the bytes it wrote by a key of everything
// that drawing read: the primitives' registers, command bytes, arrays (those given with their
// size) and sampled textures, the EFB rectangle before them and the copy's registers. A later
// copy of the same key writes those bytes and clears without drawing. Primitives that may draw
// outside the copied rectangle or fetch from an array of unknown size are drawn as usual, as they
// are by any other use of the device. Switching it off with pixel work draws what is kept.
void GXHostSetCopyReuse(GXBool on);
// Texture copies written from kept bytes since the kept ones were last forgotten.
u32 GXHostReusedCopyCount(void);
// Forgets every kept copy (tests; a reset does it too).
void GXHostForgetReusedCopies(void);
// Number of primitives dropped without being transformed since the last reset.
u32 GXHostDroppedPrimitiveCount(void);
// Called on the drawing thread just before vertex arrays are read: a primitive transformed or
// queued now, kept or queued primitives drawn. Whoever fills arrays late (skinning done only for
// the frames that draw) completes them there. It must not call GX. Null: none. A reset keeps it.
typedef void (*GXHostArrayReadHook)(void);
void GXHostSetArrayReadHook(GXHostArrayReadHook hook);
// Called on the drawing thread just before texture memory is read (a texture sampled, or keyed
// for a copy) or written by a texture copy. Whoever converts textures late (only for the frames
// that draw) completes them there. It must not call GX. Null: none. A reset keeps it.
typedef void (*GXHostTextureReadHook)(void);
void GXHostSetTextureReadHook(GXHostTextureReadHook hook);
// Puts every register back to its initial value and clears the EFB (tests only).
void GXHostReset(void);
// Number of vertex fetches that were outside their array since the last reset.
u32 GXHostBadFetchCount(void);
// Number of texture levels decoded from texture memory since the last reset (unchanged
// textures are decoded once and kept).
u32 GXHostTextureDecodeCount(void);
// A vertex as the decoder fetched it, before any transform: position, colour 0 (zeros when
// the vertex has none) and texture coordinate 0 (zeros when it has none).
typedef struct {
    f32 pos[3];
    u8 clr0[4];
    u8 hasClr0;
    f32 tex0[2];
} GXHostVertex;
typedef void (*GXHostVertexObserver)(void* ctx, GXPrimitive primitive, const GXHostVertex* verts, int count);
// Tests: the observer sees every primitive's vertices as they are decoded (null: none). A reset
// keeps it.
void GXHostSetVertexObserver(GXHostVertexObserver observer, void* ctx);
