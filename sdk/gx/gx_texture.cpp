// Texture decoding and the cache of decoded textures.
//
// Texture memory holds the GX tile layouts: the image is cut into tiles (8 x 8, 8 x 4 or 4 x 4
// texels by format) stored one after the other, row by row; 16-bit texels and palette entries
// are big-endian words. The decoders read bytes, so the result is the same on any host.
//
// A decoded texture is kept by image address, format, size, levels and palette, with a hash of
// the image bytes. The hash is checked again at the first use after GXInvalidateTexAll or a
// display copy (once a frame). A texture copy makes the textures it writes into decode afresh
// at their next use (their buffers are kept), and fills an RGBA8 one of its own size directly.
// Palettes are copied when GXLoadTlut loads them, as the hardware copies them into its texture
// memory.
#include "sdk/gx/gx_texture.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "sdk/gx/gx_pool.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

inline u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }

inline u32 Pack(u32 r, u32 g, u32 b, u32 a) {
    u32 v;
    const u8 bytes[4] = {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b), static_cast<u8>(a)};
    std::memcpy(&v, bytes, 4);
    return v;
}

inline u32 Expand5(u32 v) { return (v << 3) | (v >> 2); }
inline u32 Expand6(u32 v) { return (v << 2) | (v >> 4); }
inline u32 Expand4(u32 v) { return v * 17; }
inline u32 Expand3(u32 v) { return (v << 5) | (v << 2) | (v >> 1); }

inline u32 Rgb565(u16 v) { return Pack(Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255); }

inline u32 Rgb5a3(u16 v) {
    if (v & 0x8000) return Pack(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
    return Pack(Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
}

inline u32 Ia8(u16 v) {  // alpha in the high byte, intensity in the low
    const u32 i = v & 255;
    return Pack(i, i, i, v >> 8);
}

inline u32 Intensity(u32 i) { return Pack(i, i, i, i); }

// One 4 x 4 block of the compressed format: two RGB565 colours, then a byte of 2-bit indices
// per row, the leftmost texel in the top bits.
void DecodeCmprBlock(const u8* b, u32* out, int stride, int maxX, int maxY) {
    const u16 c0 = Be16(b), c1 = Be16(b + 2);
    u32 r[4], g[4], bl[4], a[4];
    r[0] = Expand5(c0 >> 11), g[0] = Expand6((c0 >> 5) & 63), bl[0] = Expand5(c0 & 31);
    r[1] = Expand5(c1 >> 11), g[1] = Expand6((c1 >> 5) & 63), bl[1] = Expand5(c1 & 31);
    a[0] = a[1] = a[2] = 255;
    if (c0 > c1) {
        r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, bl[2] = (2 * bl[0] + bl[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, bl[3] = (bl[0] + 2 * bl[1]) / 3;
        a[3] = 255;
    } else {
        r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, bl[2] = (bl[0] + bl[1]) / 2;
        r[3] = g[3] = bl[3] = a[3] = 0;
    }
    u32 colour[4];
    for (int i = 0; i < 4; ++i) colour[i] = Pack(r[i], g[i], bl[i], a[i]);
    for (int y = 0; y < 4 && y < maxY; ++y) {
        const u8 row = b[4 + y];
        for (int x = 0; x < 4 && x < maxX; ++x) out[y * stride + x] = colour[(row >> (6 - 2 * x)) & 3];
    }
}

}  // namespace

bool TileShape(u32 format, int& tw, int& th, int& bytes) {
    switch (format) {
        case GX_TF_I4: case GX_TF_C4: case GX_CTF_R4: case GX_CTF_Z4:
            tw = 8; th = 8; bytes = 32; return true;
        case GX_TF_I8: case GX_TF_IA4: case GX_TF_C8: case GX_CTF_RA4: case GX_CTF_A8: case GX_CTF_R8:
        case GX_CTF_G8: case GX_CTF_B8: case GX_TF_Z8: case GX_CTF_Z8M: case GX_CTF_Z8L:
            tw = 8; th = 4; bytes = 32; return true;
        case GX_TF_IA8: case GX_TF_RGB565: case GX_TF_RGB5A3: case GX_TF_C14X2: case GX_CTF_RA8:
        case GX_CTF_RG8: case GX_CTF_GB8: case GX_TF_Z16: case GX_CTF_Z16L: case GX_CTF_YUVA8:
            tw = 4; th = 4; bytes = 32; return true;
        case GX_TF_RGBA8: case GX_TF_Z24X8:
            tw = 4; th = 4; bytes = 64; return true;
        case GX_TF_CMPR:
            tw = 8; th = 8; bytes = 32; return true;
        default: return false;
    }
}

u32 LevelSize(u32 format, int width, int height) {
    int tw, th, bytes;
    if (!TileShape(format, tw, th, bytes) || width <= 0 || height <= 0) return 0;
    return static_cast<u32>((width + tw - 1) / tw) * static_cast<u32>((height + th - 1) / th) * static_cast<u32>(bytes);
}

u32 DecodeTlutEntry(u32 tlutFormat, const u8* entry) {
    const u16 v = Be16(entry);
    switch (tlutFormat) {
        case GX_TL_RGB565: return Rgb565(v);
        case GX_TL_RGB5A3: return Rgb5a3(v);
        default: return Ia8(v);
    }
}

namespace {

// A level being decoded: tile rows are decoded apart from each other, on the pool when it is big.
struct DecodeJob {
    u32 format;
    const u8* src;
    int width, height;
    int tw, th, tileBytes, tilesX, tilesY;
    int rowsPerPart;  // tile rows a part of the pool's job decodes
    const u32* palette;
    u32 paletteEntries;
    u32* out;
};

// Calls tile(src, dst, maxX, maxY) for each tile of tile rows [ty0, ty1): its bytes, its first
// texel in the level and the texels of it that lie within the level.
template <typename Tile>
void ForEachTile(const DecodeJob& j, int ty0, int ty1, Tile tile) {
    const u8* src = j.src + static_cast<size_t>(ty0) * j.tilesX * j.tileBytes;
    for (int ty = ty0; ty < ty1; ++ty) {
        for (int tx = 0; tx < j.tilesX; ++tx, src += j.tileBytes) {
            const int x0 = tx * j.tw, y0 = ty * j.th;
            tile(src, j.out + static_cast<size_t>(y0) * j.width + x0, std::min(j.tw, j.width - x0),
                 std::min(j.th, j.height - y0));
        }
    }
}

// Tile rows [ty0, ty1) of the level, each texel being texel(tile, i) for i its place in the tile.
template <typename Texel>
void DecodeTiles(const DecodeJob& j, int ty0, int ty1, Texel texel) {
    ForEachTile(j, ty0, ty1, [&](const u8* src, u32* dst, int maxX, int maxY) {
        for (int y = 0; y < maxY; ++y, dst += j.width)
            for (int x = 0; x < maxX; ++x) dst[x] = texel(src, y * j.tw + x);
    });
}

// The format is looked at once for all the rows, not once a texel.
void DecodeTileRows(const DecodeJob& j, int ty0, int ty1) {
    const u32* palette = j.palette;
    const u32 entries = j.paletteEntries;
    auto lookup = [palette, entries](u32 index) { return index < entries ? palette[index] : 0u; };
    switch (j.format) {
        case GX_TF_CMPR:  // four 4 x 4 blocks a tile
            return ForEachTile(j, ty0, ty1, [&](const u8* src, u32* dst, int maxX, int maxY) {
                for (int b = 0; b < 4; ++b) {
                    const int bx = (b & 1) * 4, by = (b >> 1) * 4;
                    if (bx < maxX && by < maxY)
                        DecodeCmprBlock(src + b * 8, dst + by * j.width + bx, j.width, maxX - bx, maxY - by);
                }
            });
        case GX_TF_I4: case GX_CTF_R4: case GX_CTF_Z4:
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) {
                return Intensity(Expand4((s[i / 2] >> ((i & 1) ? 0 : 4)) & 15));
            });
        case GX_TF_C4:
            return DecodeTiles(j, ty0, ty1, [&](const u8* s, int i) { return lookup((s[i / 2] >> ((i & 1) ? 0 : 4)) & 15); });
        case GX_TF_IA4: case GX_CTF_RA4:
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) {
                const u32 in = Expand4(s[i] & 15);
                return Pack(in, in, in, Expand4(s[i] >> 4));
            });
        case GX_TF_C8: return DecodeTiles(j, ty0, ty1, [&](const u8* s, int i) { return lookup(s[i]); });
        case GX_TF_IA8: case GX_CTF_RA8:
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Ia8(Be16(s + 2 * i)); });
        case GX_TF_RGB565: return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Rgb565(Be16(s + 2 * i)); });
        case GX_TF_RGB5A3: return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Rgb5a3(Be16(s + 2 * i)); });
        case GX_TF_C14X2:
            return DecodeTiles(j, ty0, ty1, [&](const u8* s, int i) { return lookup(Be16(s + 2 * i) & 0x3FFF); });
        case GX_TF_RGBA8: case GX_TF_Z24X8:  // AR words in the tile's first 32 bytes, GB words in the next
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) {
                return Pack(s[2 * i + 1], s[32 + 2 * i], s[32 + 2 * i + 1], s[2 * i]);
            });
        case GX_CTF_RG8: return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Pack(s[2 * i + 1], s[2 * i], 0, 255); });
        case GX_CTF_GB8: return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Pack(0, s[2 * i + 1], s[2 * i], 255); });
        case GX_TF_Z16: case GX_CTF_Z16L: case GX_CTF_YUVA8:
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Intensity(s[2 * i]); });
        default:  // 8-bit single-channel formats
            return DecodeTiles(j, ty0, ty1, [](const u8* s, int i) { return Intensity(s[i]); });
    }
}

void DecodePart(void* ctx, int part) {
    const DecodeJob& j = *static_cast<const DecodeJob*>(ctx);
    const int ty0 = part * j.rowsPerPart;
    DecodeTileRows(j, ty0, std::min(j.tilesY, ty0 + j.rowsPerPart));
}

// A level of at least this many texels is decoded on the pool (a camera picture is; icons are not).
constexpr int kSharedDecodeTexels = 256 * 256;

}  // namespace

bool DecodeLevel(u32 format, const u8* src, int width, int height, const u32* palette, u32 paletteEntries, u32* out) {
    DecodeJob j{format, src, width, height, 0, 0, 0, 0, 0, 0, palette, paletteEntries, out};
    if (!TileShape(format, j.tw, j.th, j.tileBytes)) return false;
    j.tilesX = (width + j.tw - 1) / j.tw;
    j.tilesY = (height + j.th - 1) / j.th;
    if (width * height < kSharedDecodeTexels || !PoolIsParallel()) {
        DecodeTileRows(j, 0, j.tilesY);
        return true;
    }
    const int parts = std::min(j.tilesY, 4 * PoolThreads());
    j.rowsPerPart = (j.tilesY + parts - 1) / parts;
    RunParallel((j.tilesY + j.rowsPerPart - 1) / j.rowsPerPart, &DecodePart, &j);
    return true;
}

namespace {

// ---- Samplers ----------------------------------------------------------------------------------------

// Level 0 only, one filter: the common case.
template <bool kLinear, int kWrapS, int kWrapT>
u32 SampleBase(const Sampler& sm, f32 s, f32 t, f32) {
    return detail::SampleLevelT<kLinear, kWrapS, kWrapT>(sm.tex->levels[0], s * sm.scaleS, t * sm.scaleT);
}

// With the level of detail: magnification or minification filter, mipmap levels.
u32 SampleLod(const Sampler& sm, f32 s, f32 t, f32 lod) {
    const DecodedTexture& tex = *sm.tex;
    const f32 u = s * sm.scaleS, v = t * sm.scaleT;
    lod += sm.lodBias;
    if (!(lod > 0.0f)) return detail::SampleLevel(tex.levels[0], u, v, sm.magLinear != 0, sm.wrapS, sm.wrapT);
    lod = std::min(std::max(lod, sm.minLod), sm.maxLod);
    const bool linear = sm.minLinear != 0;
    if (sm.mipMode == 0 || tex.numLevels == 1) return detail::SampleLevel(tex.levels[0], u, v, linear, sm.wrapS, sm.wrapT);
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

template <bool kLinear, int kWrapS>
SampleFn PickWrapT(int wrapT) {
    switch (wrapT) {
        case detail::kRepeatPow2: return SampleBase<kLinear, kWrapS, detail::kRepeatPow2>;
        case detail::kRepeat: return SampleBase<kLinear, kWrapS, detail::kRepeat>;
        case detail::kMirror: return SampleBase<kLinear, kWrapS, detail::kMirror>;
        default: return SampleBase<kLinear, kWrapS, detail::kClamp>;
    }
}

template <bool kLinear>
SampleFn PickWrapS(int wrapS, int wrapT) {
    switch (wrapS) {
        case detail::kRepeatPow2: return PickWrapT<kLinear, detail::kRepeatPow2>(wrapT);
        case detail::kRepeat: return PickWrapT<kLinear, detail::kRepeat>(wrapT);
        case detail::kMirror: return PickWrapT<kLinear, detail::kMirror>(wrapT);
        default: return PickWrapT<kLinear, detail::kClamp>(wrapT);
    }
}

int WrapKindOf(u8 mode, s32 n) {
    if (mode == GX_REPEAT) return (n & (n - 1)) == 0 ? detail::kRepeatPow2 : detail::kRepeat;
    return mode == GX_MIRROR ? detail::kMirror : detail::kClamp;
}

// ---- Palettes ----------------------------------------------------------------------------------------

struct TlutCopy {
    std::vector<u32> entries;  // RGBA8
    u64 hash = 0;
};

// ---- Content hash -----------------------------------------------------------------------------------

inline u64 Mix(u64 h, u64 v) {
    h ^= v * 0x9E3779B97F4A7C15ull;
    h = (h << 29) | (h >> 35);
    return h * 0xBF58476D1CE4E5B9ull;
}

// A 64-bit hash of up to kHashBlock bytes, eight lanes of words at a time. Each step of a lane
// (xor a word, multiply by an odd constant, rotate) is one-to-one in the lane and in the word,
// as Mix is in each argument: bytes that differ in one word always hash differently.
inline u64 Lane(u64 h, u64 w) {
    const u64 x = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return (x << 31) | (x >> 33);
}

u64 HashBlock(const u8* p, size_t n) {
    // Eight lanes in registers of their own.
    u64 h0 = 0x243F6A8885A308D3ull, h1 = 0x13198A2E03707344ull, h2 = 0xA4093822299F31D0ull,
        h3 = 0x082EFA98EC4E6C89ull, h4 = 0x452821E638D01377ull, h5 = 0xBE5466CF34E90C6Cull,
        h6 = 0xC0AC29B7C97C50DDull, h7 = 0x3F84D5B5B5470917ull;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        u64 w[8];
        std::memcpy(w, p + i, 64);
        h0 = Lane(h0, w[0]), h1 = Lane(h1, w[1]), h2 = Lane(h2, w[2]), h3 = Lane(h3, w[3]);
        h4 = Lane(h4, w[4]), h5 = Lane(h5, w[5]), h6 = Lane(h6, w[6]), h7 = Lane(h7, w[7]);
    }
    u64 r = Mix(Mix(Mix(h0, h1), Mix(h2, h3)), Mix(Mix(h4, h5), Mix(h6, h7)));
    for (; i + 8 <= n; i += 8) {
        u64 w;
        std::memcpy(&w, p + i, 8);
        r = Mix(r, w);
    }
    for (; i < n; ++i) r = Mix(r, p[i]);
    return Mix(r, n);
}

}  // namespace

size_t HashBlockCount(size_t n) { return n <= kHashBlock ? 1 : (n + kHashBlock - 1) / kHashBlock; }

u64 HashOfBlock(const u8* p, size_t n, size_t block) {
    const size_t at = block * kHashBlock;
    return HashBlock(p + at, std::min(kHashBlock, n - at));
}

u64 CombineBlockHashes(const u64* blocks, size_t n) {
    const size_t count = HashBlockCount(n);
    if (count == 1) return blocks[0];
    u64 r = 0x452821E638D01377ull;
    for (size_t i = 0; i < count; ++i) r = Mix(r, blocks[i]);
    return Mix(r, n);
}

u64 MixHash(u64 h, u64 v) { return Mix(h, v); }

u64 HashBytes(const u8* p, size_t n) {
    if (n <= kHashBlock) return HashBlock(p, n);
    u64 r = 0x452821E638D01377ull;
    for (size_t at = 0; at < n; at += kHashBlock) r = Mix(r, HashBlock(p + at, std::min(kHashBlock, n - at)));
    return Mix(r, n);
}

namespace {

// ---- Cache -------------------------------------------------------------------------------------------

struct Key {
    const void* image;
    u32 format;
    u16 width, height;
    u8 levels;
    u64 tlutHash;
    bool operator==(const Key& o) const {
        return image == o.image && format == o.format && width == o.width && height == o.height &&
               levels == o.levels && tlutHash == o.tlutHash;
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        u64 h = Mix(reinterpret_cast<uintptr_t>(k.image), k.format);
        h = Mix(h, (static_cast<u64>(k.width) << 24) | (static_cast<u64>(k.height) << 8) | k.levels);
        return static_cast<size_t>(Mix(h, k.tlutHash));
    }
};

struct Entry {
    u64 contentHash = 0;
    u32 size = 0;          // bytes of image read
    u64 checkedGen = 0;    // generation at which the contents were last checked
    u64 lastUse = 0;
    bool stale = false;      // a texture copy wrote over the image since it was decoded
    std::shared_ptr<DecodedTexture> tex;
};

constexpr size_t kCacheLimit = 256u << 20;  // decoded bytes kept

struct TextureState {
    std::unordered_map<Key, Entry, KeyHash> cache;
    size_t cachedBytes = 0;
    u64 generation = 1;
    u64 useClock = 0;
    u32 decodes = 0;
    TlutCopy tluts[20];
};

TextureState* s_tex = nullptr;

TextureState& Tex() {
    if (!s_tex) {
        HostAllocScope host;
        s_tex = new TextureState;
    }
    return *s_tex;
}

int LevelCount(const GXTexObj& obj) {
    if (!obj.mipmap) return 1;
    int n = 1;
    int w = obj.width, h = obj.height;
    const int maxLevel = static_cast<int>(std::max(0.0f, std::min(obj.maxLod, 10.0f)) + 0.999f);
    while (n <= maxLevel && n < kMaxTexLevels && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

// A texture of the given levels; the one given when nothing else holds it (its texels are
// overwritten), else a new one. Its texels are not cleared: decoding writes every one.
std::shared_ptr<DecodedTexture> Reuse(std::shared_ptr<DecodedTexture> tex, int width, int height, int levels) {
    if (!tex || tex.use_count() > 1) tex = std::make_shared<DecodedTexture>();
    size_t total = 0;
    int w = width, h = height;
    for (int l = 0; l < levels; ++l) {
        total += static_cast<size_t>(w) * h;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    tex->data.resize(total);
    size_t offset = 0;
    w = width;
    h = height;
    for (int l = 0; l < levels; ++l) {
        tex->levels[l] = TexLevel{tex->data.data() + offset, w, h};
        offset += static_cast<size_t>(w) * h;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    tex->numLevels = levels;
    return tex;
}

std::shared_ptr<DecodedTexture> Decode(const GXTexObj& obj, int levels, const TlutCopy* tlut,
                                       std::shared_ptr<DecodedTexture> old) {
    std::shared_ptr<DecodedTexture> tex = Reuse(std::move(old), obj.width, obj.height, levels);
    const u8* src = static_cast<const u8*>(obj.image);
    const u32* palette = tlut ? tlut->entries.data() : nullptr;
    const u32 entries = tlut ? static_cast<u32>(tlut->entries.size()) : 0;
    for (int l = 0; l < levels; ++l) {
        const TexLevel& lv = tex->levels[l];
        if (!DecodeLevel(obj.format, src, lv.width, lv.height, palette, entries, const_cast<u32*>(lv.texels)))
            return nullptr;
        ++Tex().decodes;
        src += LevelSize(obj.format, lv.width, lv.height);
    }
    return tex;
}

void Evict(TextureState& st) {
    while (st.cachedBytes > kCacheLimit && !st.cache.empty()) {
        auto oldest = st.cache.begin();
        for (auto it = st.cache.begin(); it != st.cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        st.cachedBytes -= oldest->second.tex ? oldest->second.tex->data.size() * 4 : 0;
        st.cache.erase(oldest);
    }
}

}  // namespace

void SelectSampleFn(Sampler& sm) {
    if (sm.needsLod) {
        sm.sample = SampleLod;
        return;
    }
    const TexLevel& l = sm.tex->levels[0];
    const int ws = WrapKindOf(sm.wrapS, l.width), wt = WrapKindOf(sm.wrapT, l.height);
    sm.wrapKindS = static_cast<u8>(ws);
    sm.wrapKindT = static_cast<u8>(wt);
    sm.sample = sm.magLinear ? PickWrapS<true>(ws, wt) : PickWrapS<false>(ws, wt);
}

void LoadTlutCopy(u32 slot, const GXTlutObj& tlut) {
    TextureState& st = Tex();
    if (slot >= 20) return;
    HostAllocScope host;
    TlutCopy& copy = st.tluts[slot];
    const u32 n = tlut.lut ? std::min<u32>(tlut.entries, 16384) : 0;
    copy.entries.resize(n);
    const u8* src = static_cast<const u8*>(tlut.lut);
    for (u32 i = 0; i < n; ++i) copy.entries[i] = DecodeTlutEntry(tlut.format, src + 2 * i);
    copy.hash = Mix(HashBytes(reinterpret_cast<const u8*>(copy.entries.data()), copy.entries.size() * 4), slot + 1);
}

namespace {

struct HashJob {
    const u8* p;
    size_t n;
    u64* blocks;
};

void HashTextureBlock(void* ctx, int block) {
    const HashJob& job = *static_cast<const HashJob*>(ctx);
    job.blocks[block] = HashOfBlock(job.p, job.n, static_cast<size_t>(block));
}

// HashBytes, the blocks of a large texture hashed on the pool.
u64 HashTexture(const u8* p, size_t n) {
    const size_t blocks = HashBlockCount(n);
    if (blocks < 4 || !PoolIsParallel()) return HashBytes(p, n);
    static std::vector<u64>* s_blocks = new std::vector<u64>;
    if (s_blocks->size() < blocks) s_blocks->resize(blocks);
    HashJob job{p, n, s_blocks->data()};
    RunParallel(static_cast<int>(blocks), &HashTextureBlock, &job);
    return CombineBlockHashes(job.blocks, n);
}

}  // namespace

GXHostTextureReadHook g_textureReadHook = nullptr;

std::shared_ptr<const DecodedTexture> AcquireTexture(const GXTexObj& obj) {
    if (!obj.image || obj.width == 0 || obj.height == 0) return nullptr;
    ReadingTextures();
    if (obj.width > 1024 || obj.height > 1024) {
        Warn("texture of %u x %u is larger than 1024 x 1024", static_cast<unsigned>(obj.width),
             static_cast<unsigned>(obj.height));
        return nullptr;
    }
    int tw, th, bytes;
    if (!TileShape(obj.format, tw, th, bytes)) {
        Warn("texture format 0x%X is not supported", static_cast<unsigned>(obj.format));
        return nullptr;
    }
    TextureState& st = Tex();
    HostAllocScope host;
    const TlutCopy* tlut = nullptr;
    if (obj.ci) {
        if (obj.tlut >= 20) {
            Warn("texture palette %u does not exist", static_cast<unsigned>(obj.tlut));
            return nullptr;
        }
        tlut = &st.tluts[obj.tlut];
    }
    const int levels = LevelCount(obj);
    Key key{obj.image, obj.format, obj.width, obj.height, static_cast<u8>(levels), tlut ? tlut->hash : 0};
    Entry& e = st.cache[key];
    e.lastUse = ++st.useClock;
    const bool fresh = !e.tex;
    if (!fresh && !e.stale && e.checkedGen == st.generation) return e.tex;
    u32 size = 0;
    int w = obj.width, h = obj.height;
    for (int l = 0; l < levels; ++l) {
        size += LevelSize(obj.format, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    e.checkedGen = st.generation;
    const u64 hash = HashTexture(static_cast<const u8*>(obj.image), size);
    // Written over by a texture copy: decoded again whatever the hash.
    if (!fresh && !e.stale && e.contentHash == hash) return e.tex;
    if (e.tex) st.cachedBytes -= e.tex->data.size() * 4;
    e.tex = Decode(obj, levels, tlut, std::move(e.tex));
    e.contentHash = hash;
    e.stale = false;
    e.size = size;
    std::shared_ptr<const DecodedTexture> result = e.tex;
    if (result) st.cachedBytes += result->data.size() * 4;
    Evict(st);
    return result;
}

u64 TextureContentKey(const GXTexObj& obj) {
    if (!AcquireTexture(obj)) return 0;
    TextureState& st = Tex();
    const u64 tlut = obj.ci && obj.tlut < 20 ? st.tluts[obj.tlut].hash : 0;
    const Key key{obj.image, obj.format, obj.width, obj.height, static_cast<u8>(LevelCount(obj)), tlut};
    const auto it = st.cache.find(key);
    return it == st.cache.end() ? 0 : Mix(it->second.contentHash, tlut);
}

void InvalidateTextureCache() { ++Tex().generation; }

u32* CopyTargetTexels(const void* image, int width, int height) {
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
    TextureState& st = Tex();
    const Key key{image, GX_TF_RGBA8, static_cast<u16>(width), static_cast<u16>(height), 1, 0};
    auto it = st.cache.find(key);
    if (it == st.cache.end() || !it->second.tex) return nullptr;
    HostAllocScope host;
    Entry& e = it->second;
    e.tex = Reuse(std::move(e.tex), width, height, 1);
    return e.tex->data.data();
}

void InvalidateTextureRange(const void* begin, u32 size, const u32* filled, u64 hash) {
    TextureState& st = Tex();
    const u8* b = static_cast<const u8*>(begin);
    const u8* e = b + size;
    for (auto& kv : st.cache) {
        const u8* ib = static_cast<const u8*>(kv.first.image);
        Entry& en = kv.second;
        if (!(ib < e && b < ib + en.size)) continue;
        if (filled && en.tex && en.tex->data.data() == filled && en.size == size) {
            // Holds what decoding the copy's bytes gives.
            en.stale = false;
            en.contentHash = hash;
            en.checkedGen = st.generation;
        } else {
            en.stale = true;
        }
    }
}

void ResetTextures() {
    TextureState& st = Tex();
    HostAllocScope host;
    st.cache.clear();
    st.cachedBytes = 0;
    ++st.generation;
    st.decodes = 0;
    for (TlutCopy& t : st.tluts) {
        t.entries.clear();
        t.hash = 0;
    }
}

}  // namespace gx

u32 GXHostTextureDecodeCount(void) { return gx::Tex().decodes; }

void GXHostSetTextureReadHook(GXHostTextureReadHook hook) { gx::g_textureReadHook = hook; }
