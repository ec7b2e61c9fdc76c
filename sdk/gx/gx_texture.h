// Textures of the software graphics library: decoders from the GX tile layouts to RGBA8, the
// cache of decoded textures, palettes, and the sampler the texture environment reads through.
#pragma once
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sdk/gx/gx_regs.h"

namespace gx {

constexpr int kMaxTexLevels = 11;  // 1024 x 1024 down to 1 x 1

// One level of a decoded texture: texels as R, G, B, A bytes, row by row.
struct TexLevel {
    const u32* texels;
    s32 width, height;
};

struct DecodedTexture {
    std::vector<u32> data;
    TexLevel levels[kMaxTexLevels];
    int numLevels = 0;
};

// Tile width, height (texels) and bytes per tile of a texture or copy format; false for a
// format without a tile layout.
bool TileShape(u32 format, int& tw, int& th, int& bytes);
// Bytes of one level of width x height texels.
u32 LevelSize(u32 format, int width, int height);

// Decodes one level (width x height texels in the format's tile layout) into RGBA8 texels.
// Colour-indexed formats look their indices up in palette (RGBA8, paletteEntries entries);
// indices beyond it give transparent black. False for a format without a decoder.
bool DecodeLevel(u32 format, const u8* src, int width, int height, const u32* palette, u32 paletteEntries, u32* out);
// A palette entry of a lookup table in the given GXTlutFmt (big-endian 16-bit word) as RGBA8.
u32 DecodeTlutEntry(u32 tlutFormat, const u8* entry);

// The host's hook (GXHostSetTextureReadHook), called before texture memory is read or written.
extern GXHostTextureReadHook g_textureReadHook;
inline void ReadingTextures() {
    if (g_textureReadHook) g_textureReadHook();
}

// The decoded texture of a texture object (from the cache, decoded when its contents changed
// since they were last seen); null when it has no image or an unknown format.
std::shared_ptr<const DecodedTexture> AcquireTexture(const GXTexObj& obj);
// What a texture object samples, as a key: the hash of its image bytes (acquired as above) and
// its palette's; 0 when it has nothing to sample.
u64 TextureContentKey(const GXTexObj& obj);
// The palette loaded into a lookup-table slot, copied at load time (RGBA8 entries).
void LoadTlutCopy(u32 slot, const GXTlutObj& tlut);
// Marks every cached texture for a check of its contents at its next use.
void InvalidateTextureCache();
// The hash by which the cache knows a texture's bytes: the hashes of blocks of kHashBlock
// bytes combined, so that a copy can hash its blocks in parallel.
constexpr size_t kHashBlock = 64u << 10;
u64 HashBytes(const u8* p, size_t n);
// Folds v into the hash h (one-to-one in each).
u64 MixHash(u64 h, u64 v);
size_t HashBlockCount(size_t n);
u64 HashOfBlock(const u8* p, size_t n, size_t block);
// HashBytes(p, n) from the hashes of its blocks.
u64 CombineBlockHashes(const u64* blocks, size_t n);

// For a texture copy about to write width x height RGBA8 texels (GX_TF_RGBA8) at image: the
// texels of the cached one-level texture of that image, format and size, which the copy fills
// with what it writes (they are what decoding its bytes gives); null when none is cached.
u32* CopyTargetTexels(const void* image, int width, int height);
// After a texture copy wrote [begin, begin + size), bytes that hash to hash: the cached textures
// whose image overlaps it are decoded afresh at their next use, except the one whose texels
// (filled) the copy wrote and one of that very image whose texels are those bytes decoded
// already (the copy wrote what was there).
void InvalidateTextureRange(const void* begin, u32 size, const u32* filled, u64 hash);
void ResetTextures();

// ---- Sampling ----------------------------------------------------------------------------------------

struct Sampler;
// Samples at normalised coordinates (s, t); lod is the level of detail (log2 of texels per
// pixel) when the sampler needs it. Specialised by filter and wrap modes.
typedef u32 (*SampleFn)(const Sampler& sm, f32 s, f32 t, f32 lod);

// A texture map as a stage samples it: the decoded levels, the wrap modes and filters and the
// scale from normalised coordinates to texels of level 0.
struct Sampler {
    const DecodedTexture* tex;
    SampleFn sample;
    f32 scaleS, scaleT;
    u8 wrapS, wrapT;
    u8 magLinear;   // within-level filter when magnified
    u8 minLinear;   // within-level filter when minified
    u8 mipMode;     // 0 level 0 only, 1 nearest level, 2 blend of two levels
    u8 needsLod;    // the level of detail decides the filter or the level
    u8 wrapKindS, wrapKindT;  // detail::WrapKind of level 0 on each axis
    f32 lodBias, minLod, maxLod;
};

// Chooses the sampler's function from its fields.
void SelectSampleFn(Sampler& sm);

namespace detail {

enum WrapKind { kClamp, kRepeatPow2, kRepeat, kMirror };

// Texel index along one axis after wrapping.
template <int kWrap>
inline s32 WrapT(s32 i, s32 n) {
    if (kWrap == kRepeatPow2) return i & (n - 1);
    if (kWrap == kRepeat) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    if (kWrap == kMirror) {
        const s32 p = 2 * n;
        s32 m = i % p;
        if (m < 0) m += p;
        return m >= n ? p - 1 - m : m;
    }
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// The kind of wrap of a mode on an axis of n texels.
inline int WrapKindOf(u8 mode, s32 n) {
    if (mode == GX_REPEAT) return (n & (n - 1)) == 0 ? kRepeatPow2 : kRepeat;
    return mode == GX_MIRROR ? kMirror : kClamp;
}

inline s32 Wrap(s32 i, s32 n, u8 mode) {
    switch (mode) {
        case GX_REPEAT: return (n & (n - 1)) == 0 ? WrapT<kRepeatPow2>(i, n) : WrapT<kRepeat>(i, n);
        case GX_MIRROR: return WrapT<kMirror>(i, n);
        default: return WrapT<kClamp>(i, n);
    }
}

// A coordinate in texels as 24.8 fixed point, rounded down and kept within range (NaN gives the
// lowest value).
inline s32 ToFixed8(f32 u) {
    f32 v = u * 256.0f;
    v = v > -1073741824.0f ? v : -1073741824.0f;  // also NaN
    v = v < 1073741824.0f ? v : 1073741824.0f;
    const s32 i = static_cast<s32>(v);
    return i - (static_cast<f32>(i) > v ? 1 : 0);
}

// a + (b - a) * f / 256 for the four bytes of packed texels, f in 0..256.
inline u32 LerpTexel(u32 a, u32 b, u32 f) {
    const u32 g = 256 - f;
    const u32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const u32 ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u)) & 0xFF00FF00u;
    return rb | ag;
}

template <bool kLinear, int kWrapS, int kWrapT>
inline u32 SampleLevelT(const TexLevel& l, f32 u, f32 v) {
    if (!kLinear) {
        const s32 x = WrapT<kWrapS>(ToFixed8(u) >> 8, l.width);
        const s32 y = WrapT<kWrapT>(ToFixed8(v) >> 8, l.height);
        return l.texels[static_cast<size_t>(y) * l.width + x];
    }
    const s32 fu = ToFixed8(u - 0.5f), fv = ToFixed8(v - 0.5f);
    const s32 x0 = WrapT<kWrapS>(fu >> 8, l.width), x1 = WrapT<kWrapS>((fu >> 8) + 1, l.width);
    const s32 y0 = WrapT<kWrapT>(fv >> 8, l.height), y1 = WrapT<kWrapT>((fv >> 8) + 1, l.height);
    const u32* r0 = l.texels + static_cast<size_t>(y0) * l.width;
    const u32* r1 = l.texels + static_cast<size_t>(y1) * l.width;
    const u32 fx = static_cast<u32>(fu & 255), fy = static_cast<u32>(fv & 255);
    return LerpTexel(LerpTexel(r0[x0], r0[x1], fx), LerpTexel(r1[x0], r1[x1], fx), fy);
}

// Any filter and wrap modes (levels other than 0 may be of any size).
inline u32 SampleLevel(const TexLevel& l, f32 u, f32 v, bool linear, u8 wrapS, u8 wrapT) {
    if (!linear) {
        const s32 x = Wrap(ToFixed8(u) >> 8, l.width, wrapS);
        const s32 y = Wrap(ToFixed8(v) >> 8, l.height, wrapT);
        return l.texels[static_cast<size_t>(y) * l.width + x];
    }
    const s32 fu = ToFixed8(u - 0.5f), fv = ToFixed8(v - 0.5f);
    const s32 x0 = Wrap(fu >> 8, l.width, wrapS), x1 = Wrap((fu >> 8) + 1, l.width, wrapS);
    const s32 y0 = Wrap(fv >> 8, l.height, wrapT), y1 = Wrap((fv >> 8) + 1, l.height, wrapT);
    const u32* r0 = l.texels + static_cast<size_t>(y0) * l.width;
    const u32* r1 = l.texels + static_cast<size_t>(y1) * l.width;
    const u32 fx = static_cast<u32>(fu & 255), fy = static_cast<u32>(fv & 255);
    return LerpTexel(LerpTexel(r0[x0], r0[x1], fx), LerpTexel(r1[x0], r1[x1], fx), fy);
}

}  // namespace detail

inline u32 Sample(const Sampler& sm, f32 s, f32 t, f32 lod) { return sm.sample(sm, s, t, lod); }

}  // namespace gx
