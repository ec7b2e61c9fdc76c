// Textures of the software graphics library: decoders from the GX tile layouts to RGBA8, the
// cache of decoded textures, palettes, and the sampler the texture environment reads through.
#pragma once
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sdk/gx/gx_internal.h"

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

// The decoded texture of a texture object (from the cache, decoded when its contents changed
// since they were last seen); null when it has no image or an unknown format.
std::shared_ptr<const DecodedTexture> AcquireTexture(const GXTexObj& obj);
// The palette loaded into a lookup-table slot, copied at load time (RGBA8 entries).
void LoadTlutCopy(u32 slot, const GXTlutObj& tlut);
// Marks every cached texture for a check of its contents at its next use.
void InvalidateTextureCache();
// Drops the cached textures whose image overlaps [begin, begin + size) (after a texture copy).
void InvalidateTextureRange(const void* begin, u32 size);
void ResetTextures();

// ---- Sampling ----------------------------------------------------------------------------------------

// A texture map as a stage samples it: the decoded levels, the wrap modes and filters and the
// scale from normalised coordinates to texels of level 0.
struct Sampler {
    const DecodedTexture* tex;
    f32 scaleS, scaleT;
    u8 wrapS, wrapT;
    u8 magLinear;   // within-level filter when magnified
    u8 minLinear;   // within-level filter when minified
    u8 mipMode;     // 0 level 0 only, 1 nearest level, 2 blend of two levels
    u8 needsLod;    // the level of detail decides the filter or the level
    f32 lodBias, minLod, maxLod;
};

namespace detail {

// Texel index along one axis after wrapping.
inline s32 Wrap(s32 i, s32 n, u8 mode) {
    switch (mode) {
        case GX_REPEAT:
            if ((n & (n - 1)) == 0) return i & (n - 1);
            i %= n;
            return i < 0 ? i + n : i;
        case GX_MIRROR: {
            const s32 p = 2 * n;
            s32 m = (n & (n - 1)) == 0 ? (i & (p - 1)) : ((i % p) + p) % p;
            return m >= n ? p - 1 - m : m;
        }
        default:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
    }
}

// A coordinate in texels as 24.8 fixed point, kept within range (NaN gives 0).
inline s32 ToFixed8(f32 u) {
    if (!(u > -4194304.0f)) return u < 0.0f ? -1073741824 : 0;
    if (u > 4194304.0f) return 1073741824;
    return static_cast<s32>(std::floor(u * 256.0f));
}

// a + (b - a) * f / 256 for the four bytes of packed texels, f in 0..256.
inline u32 LerpTexel(u32 a, u32 b, u32 f) {
    const u32 g = 256 - f;
    const u32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const u32 ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u)) & 0xFF00FF00u;
    return rb | ag;
}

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

// The texel at normalised coordinates (s, t); lod is the level of detail (log2 of texels per
// pixel) when the sampler needs it.
inline u32 Sample(const Sampler& sm, f32 s, f32 t, f32 lod) {
    const DecodedTexture& tex = *sm.tex;
    const f32 u = s * sm.scaleS, v = t * sm.scaleT;
    if (!sm.needsLod) return detail::SampleLevel(tex.levels[0], u, v, sm.magLinear != 0, sm.wrapS, sm.wrapT);
    lod += sm.lodBias;
    if (lod <= 0.0f || !(lod == lod))
        return detail::SampleLevel(tex.levels[0], u, v, sm.magLinear != 0, sm.wrapS, sm.wrapT);
    lod = std::min(std::max(lod, sm.minLod), sm.maxLod);
    const bool linear = sm.minLinear != 0;
    if (sm.mipMode == 0 || tex.numLevels == 1)
        return detail::SampleLevel(tex.levels[0], u, v, linear, sm.wrapS, sm.wrapT);
    const int last = tex.numLevels - 1;
    if (sm.mipMode == 1) {
        const int level = std::min(last, static_cast<int>(lod + 0.5f));
        const f32 k = 1.0f / static_cast<f32>(1 << level);
        return detail::SampleLevel(tex.levels[level], u * k, v * k, linear, sm.wrapS, sm.wrapT);
    }
    const int l0 = std::min(last, static_cast<int>(lod));
    const int l1 = std::min(last, l0 + 1);
    const f32 k0 = 1.0f / static_cast<f32>(1 << l0), k1 = 1.0f / static_cast<f32>(1 << l1);
    const u32 a = detail::SampleLevel(tex.levels[l0], u * k0, v * k0, linear, sm.wrapS, sm.wrapT);
    const u32 b = detail::SampleLevel(tex.levels[l1], u * k1, v * k1, linear, sm.wrapS, sm.wrapT);
    const u32 f = static_cast<u32>((lod - static_cast<f32>(l0)) * 256.0f);
    return detail::LerpTexel(a, b, std::min<u32>(f, 256));
}

}  // namespace gx
