// The registers of the software graphics library: what every state call sets and every stage
// reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sdk/gx/gx.h"

namespace gx {

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 528;
constexpr u32 kZMax = 0xFFFFFF;
constexpr int kNumAttrs = 21;  // GX_VA_PNMTXIDX .. GX_VA_TEX7
constexpr int kNumArrays = 25; // vertex attributes plus the matrix and light arrays (up to GX_LIGHT_ARRAY)

struct AttrFmt {
    u8 cnt;
    u8 type;
    u8 frac;
};

struct Array {
    const u8* base;
    u32 stride;
    u32 size;  // bytes; 0 when unknown
};

// The registers are compared and hashed byte by byte (kept primitives, reused copies): their
// records have no padding, whose bytes a copy may or may not carry over.
struct ChanCtrl {
    u8 enable;
    u8 ambSrc;
    u8 matSrc;
    u8 diffFn;
    u8 attnFn;
    u8 unused[3];
    u32 lightMask;
};

struct TexGen {
    u8 func;
    u8 src;
    u8 normalize;
    u8 unused;
    u32 mtx;
    u32 postMtx;
};

// One of a stage's two combiners (colour or alpha): inputs a, b, c, d and the operation.
struct TevCombiner {
    u8 in[4];
    u8 op, bias, scale, clamp, out;
};

struct TevStage {
    u8 texCoord, texMap, channel;
    TevCombiner color, alpha;
    u8 kColorSel, kAlphaSel;
    u8 rasSwap, texSwap;
    // indirect
    u8 indStage, indFormat, indBias, indMtx, indWrapS, indWrapT, indAddPrev, indUtcLod, indAlpha;
};

struct IndStage {
    u8 texCoord, texMap, scaleS, scaleT;
};

// GXSetTexCoordScaleManually: texels per unit of a texture coordinate instead of the size of
// the texture it samples.
struct TexCoordScale {
    u8 manual;
    u8 unused;
    u16 s, t;
};

static_assert(std::has_unique_object_representations_v<ChanCtrl> && std::has_unique_object_representations_v<TexGen> &&
                  std::has_unique_object_representations_v<TexCoordScale> &&
                  std::has_unique_object_representations_v<GXTlutObj> && std::has_unique_object_representations_v<Array>,
              "register records without padding");
// Floats have no unique representation: its members' sizes add up to the object's.
static_assert(sizeof(GXTexObj) == 2 * sizeof(void*) + 2 * sizeof(u16) + 2 * sizeof(u32) + 9 * sizeof(u8) + 3 * sizeof(f32) + 7,
              "texture object without padding");

// Every register of the library. Constant-initialised (see DefaultRegs), so state calls made
// during static initialisation find it ready.
struct Regs {
    // Vertex description.
    u8 vtxDesc[kNumAttrs];
    u8 nbt;  // the normal attribute carries normal, binormal and tangent
    AttrFmt vtxFmt[GX_MAX_VTXFMT][kNumAttrs];
    u8 nbtFmt[GX_MAX_VTXFMT];  // GXCompCnt of the normal when NBT
    Array arrays[kNumArrays];

    // Transform.
    f32 xfMtx[64][4];   // position and texture matrices, addressed by row (GX_PNMTX0.., GX_TEXMTX0..)
    f32 nrmMtx[32][3];  // normal matrices, addressed by row (same id as the position matrix)
    f32 postMtx[64][4]; // post-transform texture matrices, row = id - GX_PTTEXMTX0
    u32 curPosMtx;
    u32 curTexMtx[8];
    u32 projType;
    f32 proj[6];
    f32 viewport[6];  // left, top, width, height, near, far
    u32 scissor[4];   // left, top, width, height
    s32 scissorOffset[2];
    u8 cullMode;
    u8 clipMode;
    u8 lineWidth;  // sixths of a pixel
    u8 pointSize;

    // Pixel engine.
    u8 pixelFmt, zFmt;
    u8 zEnable, zFunc, zUpdate, zBeforeTex;
    u8 colorUpdate, alphaUpdate;
    u8 dstAlphaEnable, dstAlpha;
    u8 blendType, blendSrc, blendDst, logicOp;
    u8 alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
    u8 dither;

    // Copies.
    GXColor clearColor;
    u32 clearZ;
    u16 dispSrc[4];
    u16 dispDstWidth, dispDstHeight;
    f32 dispYScale;
    u8 copyAA;
    u8 samplePattern[12][2];
    u8 copyVf;
    u8 vfilter[7];
    u8 gamma;
    u16 texSrc[4];
    u16 texDstWidth, texDstHeight;
    u32 texDstFmt;
    u8 texDstMip;

    // Colour channels and lights.
    u8 numChans;
    ChanCtrl chan[4];  // COLOR0, COLOR1, ALPHA0, ALPHA1
    GXColor ambColor[2], matColor[2];
    GXLightObj lights[8];

    // Texture coordinates and textures.
    u8 numTexGens;
    TexGen texGen[8];
    TexCoordScale texCoordScale[8];
    GXTexObj texMap[8];
    u8 texMapLoaded[8];
    GXTlutObj tlut[20];

    // Texture environment.
    u8 numTevStages;
    TevStage tev[16];
    GXColorS10 tevReg[4];
    GXColor kColor[4];
    u8 swapTable[4][4];
    u8 numIndStages;
    IndStage ind[4];
    f32 indMtx[3][2][3];
    s8 indMtxScale[3];

    // Fog.
    u8 fogType;
    f32 fogStart, fogEnd, fogNear, fogFar;
    GXColor fogColor;

    // Synchronisation.
    GXDrawDoneCallback drawDoneCb;
    GXDrawSyncCallback drawSyncCb;
    u16 drawSyncToken;
};

Regs DefaultRegs();
extern Regs g_regs;

// Counts the uses of the registers that may write them: the state calls reach them through RegsW,
// other writers count their writes themselves. An unchanged count means unchanged registers.
extern u64 g_regsWrites;
inline Regs& RegsW() {
    ++g_regsWrites;
    return g_regs;
}

// Set by every call that changes a register the raster state copies.
extern bool g_rasterDirty;
void MarkRasterDirty();


template <typename T>
bool InRange(T v, int n) {
    return static_cast<long long>(v) >= 0 && static_cast<long long>(v) < n;
}

// Report once per kind.
void Warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gx
