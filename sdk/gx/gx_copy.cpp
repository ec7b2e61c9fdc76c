// Copies out of the EFB: to the displayed frame buffer (YUYV 4:2:2) and into textures in the
// GX tile layouts, with the copy clear; EFB peeks and pokes.
//
// Both copies pass the EFB through the vertical copy filter (GXSetCopyFilter): seven
// coefficients in 64ths, taps 0-1 applied to the line above, 2-4 to the line itself and 5-6 to
// the line below, the lines clamped to the copied rectangle. The display copy then applies its
// gamma and the vertical scale. A clear resets the copied rectangle to the copy-clear colour
// (where colour and alpha updates are on) and depth (where depth updates are on).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/gx/gx_efb.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/host/display.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

struct Rect {
    int x, y, w, h;
};

Rect ClipToEfb(int x, int y, int w, int h) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(kEfbWidth, x + w), y1 = std::min(kEfbHeight, y + h);
    return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The display copy tells the host which part of the frame is the game's picture: the scissor
// box the frame was finished under (a letterbox band, or the whole frame), in the frame buffer's
// pixels.
void SetPicture(void* dest, const Rect& r) {
    const Regs& g = g_regs;
    s32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    if (!ScissorBox(g, x0, y0, x1, y1)) x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    x0 = std::max(x0, r.x), y0 = std::max(y0, r.y);
    x1 = std::min(x1, r.x + r.w - 1), y1 = std::min(y1, r.y + r.h - 1);
    if (x0 > x1 || y0 > y1) x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const int width = std::min<int>(r.w, g.dispDstWidth);
    const int lines = std::min<int>(GXGetNumXfbLines(static_cast<u16>(r.h), g.dispYScale), g.dispDstHeight);
    const double scale = static_cast<double>(lines) / r.h;
    const int top = static_cast<int>(std::lround((y0 - r.y) * scale));
    const int bottom = static_cast<int>(std::lround((y1 + 1 - r.y) * scale));
    const int left = std::min(x0 - r.x, width), right = std::min(x1 + 1 - r.x, width);
    HostDisplaySetPicture(dest, left, top, std::max(right - left, 0), std::max(std::min(bottom, lines) - top, 0));
}

// One filtered line of the rectangle (RGBA), line index relative to the rectangle.
// A copied line whose source rows (the line and its filter neighbours, clamped to the
// rectangle) each hold one colour filters to one colour: computed once, then repeated.
bool UniformLine(const Rect& r, int line, u8* out) {
    const Regs& g = g_regs;
    u32 c[3];
    for (int k = 0; k < 3; ++k) {
        const int l = std::max(0, std::min(r.h - 1, line - 1 + k));
        if (!EfbRowUniform(r.y + l, &c[k])) return false;
    }
    u8 px[4];
    const u8* a = reinterpret_cast<const u8*>(&c[0]);
    const u8* m = reinterpret_cast<const u8*>(&c[1]);
    const u8* b = reinterpret_cast<const u8*>(&c[2]);
    if (!g.copyVf) {
        std::memcpy(px, m, 4);
    } else {
        const u32 k0 = g.vfilter[0] + g.vfilter[1];
        const u32 k1 = g.vfilter[2] + g.vfilter[3] + g.vfilter[4];
        const u32 k2 = g.vfilter[5] + g.vfilter[6];
        for (int i = 0; i < 4; ++i) px[i] = static_cast<u8>(std::min<u32>((a[i] * k0 + m[i] * k1 + b[i] * k2 + 32) >> 6, 255));
    }
    const size_t bytes = static_cast<size_t>(r.w) * 4;
    std::memcpy(out, px, 4);
    for (size_t done = 4; done < bytes; done *= 2) std::memcpy(out + done, out, std::min(done, bytes - done));
    return true;
}

// Filters one line of the rectangle into out (RGBA bytes); true when the line is one colour.
bool FilteredLine(const Rect& r, int line, u8* out) {
    const u8* efb = EfbColor();
    auto row = [&](int l) {
        l = std::max(0, std::min(r.h - 1, l));
        return efb + (static_cast<size_t>(r.y + l) * kEfbWidth + r.x) * 4;
    };
    const Regs& g = g_regs;
    if (!g.copyVf) {
        std::memcpy(out, row(line), static_cast<size_t>(r.w) * 4);
        return false;
    }
    const u32 k0 = g.vfilter[0] + g.vfilter[1];
    const u32 k1 = g.vfilter[2] + g.vfilter[3] + g.vfilter[4];
    const u32 k2 = g.vfilter[5] + g.vfilter[6];
    if (UniformLine(r, line, out)) return true;
    const u8* above = row(line - 1);
    const u8* mid = row(line);
    const u8* below = row(line + 1);
    const int n = r.w * 4;
    int i = 0;
#if defined(__SSE2__)
    if (k0 + k1 + k2 <= 256) {
        // The sums stay below 2^16: sixteen bytes at a time in 16-bit lanes.
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(32);
        const __m128i c0 = _mm_set1_epi16(static_cast<short>(k0)), c1 = _mm_set1_epi16(static_cast<short>(k1)),
                      c2 = _mm_set1_epi16(static_cast<short>(k2));
        auto filter = [&](__m128i a, __m128i m, __m128i b) {
            const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, c0), _mm_mullo_epi16(m, c1)),
                                            _mm_add_epi16(_mm_mullo_epi16(b, c2), half));
            return _mm_srli_epi16(s, 6);
        };
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mid + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
            const __m128i lo = filter(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i hi = filter(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(b, zero));
            // Values up to 1023 saturate to 255.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < n; ++i) {
        const u32 v = (above[i] * k0 + mid[i] * k1 + below[i] * k2 + 32) >> 6;
        out[i] = static_cast<u8>(std::min<u32>(v, 255));
    }
    return false;
}

void ClearRect(const Rect& r) { ClearEfbRect(r.x, r.y, r.w, r.h); }

// Y, U and V of n RGBA pixels, each as HostRgbToYuv gives it.
void LineToYuv(const u8* px, int n, u8* ys, u8* us, u8* vs) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels in 32-bit lanes: red and blue as one pair of 16-bit values, green and alpha
    // as another, weighed by _mm_madd_epi16. Green's luma weight 33039 does not fit 16 bits: it
    // is 65536 - 32497.
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF), round = _mm_set1_epi32(32768);
    const __m128i yRb = _mm_set1_epi32((6416 << 16) | 16829), yG = _mm_set1_epi32(-32497 & 0xFFFF);
    const __m128i uRb = _mm_set1_epi32((28784 << 16) | (-9714 & 0xFFFF)), uG = _mm_set1_epi32(-19071 & 0xFFFF);
    const __m128i vRb = _mm_set1_epi32((-4681 * 65536) | 28784), vG = _mm_set1_epi32(-24103 & 0xFFFF);
    const __m128i y16 = _mm_set1_epi32(16), c128 = _mm_set1_epi32(128);
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + static_cast<size_t>(x) * 4));
        const __m128i rb = _mm_and_si128(p, lowBytes);
        const __m128i ga = _mm_and_si128(_mm_srli_epi32(p, 8), lowBytes);
        const __m128i g16 = _mm_slli_epi32(_mm_and_si128(ga, _mm_set1_epi32(0xFF)), 16);
        const __m128i y = _mm_add_epi32(
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rb, yRb), _mm_madd_epi16(ga, yG)),
                                         _mm_add_epi32(g16, round)),
                           16),
            y16);
        const __m128i u = _mm_add_epi32(
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rb, uRb), _mm_madd_epi16(ga, uG)), round), 16),
            c128);
        const __m128i v = _mm_add_epi32(
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rb, vRb), _mm_madd_epi16(ga, vG)), round), 16),
            c128);
        // Saturating packs: the clamp to 0..255.
        const __m128i yu = _mm_packus_epi16(_mm_packs_epi32(y, u), _mm_setzero_si128());
        const __m128i vv = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
        u8 b[8];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(b), yu);
        std::memcpy(ys + x, b, 4);
        std::memcpy(us + x, b + 4, 4);
        const int vw = _mm_cvtsi128_si32(vv);
        std::memcpy(vs + x, &vw, 4);
    }
#endif
    for (; x < n; ++x) {
        const u8* p = px + static_cast<size_t>(x) * 4;
        int y, u, v;
        HostRgbToYuv(p[0], p[1], p[2], y, u, v);
        ys[x] = static_cast<u8>(y), us[x] = static_cast<u8>(u), vs[x] = static_cast<u8>(v);
    }
}

// ---- Texture copy formats ------------------------------------------------------------------------------

bool CopyTileShape(u32 fmt, int& tw, int& th, int& tileBytes) {
    switch (fmt) {
        case GX_TF_I4: case GX_CTF_R4:
            tw = 8; th = 8; tileBytes = 32; return true;
        case GX_TF_I8: case GX_TF_IA4: case GX_CTF_RA4: case GX_CTF_A8: case GX_CTF_R8: case GX_CTF_G8:
        case GX_CTF_B8:
            tw = 8; th = 4; tileBytes = 32; return true;
        case GX_TF_IA8: case GX_TF_RGB565: case GX_TF_RGB5A3: case GX_CTF_RA8: case GX_CTF_RG8: case GX_CTF_GB8:
            tw = 4; th = 4; tileBytes = 32; return true;
        case GX_TF_RGBA8:
            tw = 4; th = 4; tileBytes = 64; return true;
        default: return false;
    }
}

// Intensity of a colour: a texture copy takes the luma of the display copy's colour conversion
// (16 to 235); a picture encoded on the host keeps the full range.
inline u8 Intensity(const u8* p, bool copy) {
    if (!copy) return static_cast<u8>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
    int y, u, v;
    HostRgbToYuv(p[0], p[1], p[2], y, u, v);
    return static_cast<u8>(y);
}

// Writes texel i (0 .. tw*th-1, row-major in the tile) of one tile.
void PutTexel(u32 fmt, u8* tile, int i, const u8* p, bool copy) {
    switch (fmt) {
        case GX_TF_RGBA8:
            tile[2 * i] = p[3];
            tile[2 * i + 1] = p[0];
            tile[32 + 2 * i] = p[1];
            tile[32 + 2 * i + 1] = p[2];
            break;
        case GX_CTF_R8: tile[i] = p[0]; break;
        case GX_CTF_G8: tile[i] = p[1]; break;
        case GX_CTF_B8: tile[i] = p[2]; break;
        case GX_CTF_A8: tile[i] = p[3]; break;
        case GX_TF_I8: tile[i] = Intensity(p, copy); break;
        case GX_TF_IA4:
        case GX_CTF_RA4: {
            const u8 c = fmt == GX_TF_IA4 ? Intensity(p, copy) : p[0];
            tile[i] = static_cast<u8>((p[3] & 0xF0) | (c >> 4));
            break;
        }
        case GX_TF_I4:
        case GX_CTF_R4: {
            const u8 c = (fmt == GX_TF_I4 ? Intensity(p, copy) : p[0]) >> 4;
            u8& b = tile[i / 2];
            b = (i & 1) ? static_cast<u8>((b & 0xF0) | c) : static_cast<u8>((b & 0x0F) | (c << 4));
            break;
        }
        case GX_TF_IA8:
            tile[2 * i] = p[3];
            tile[2 * i + 1] = Intensity(p, copy);
            break;
        case GX_CTF_RA8:
            tile[2 * i] = p[3];
            tile[2 * i + 1] = p[0];
            break;
        case GX_CTF_RG8:
            tile[2 * i] = p[1];
            tile[2 * i + 1] = p[0];
            break;
        case GX_CTF_GB8:
            tile[2 * i] = p[2];
            tile[2 * i + 1] = p[1];
            break;
        case GX_TF_RGB565: {
            const u16 v = static_cast<u16>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            tile[2 * i] = static_cast<u8>(v >> 8);
            tile[2 * i + 1] = static_cast<u8>(v);
            break;
        }
        case GX_TF_RGB5A3: {
            u16 v;
            if (p[3] >= 0xE0) v = static_cast<u16>(0x8000 | ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
            else v = static_cast<u16>(((p[3] >> 5) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
            tile[2 * i] = static_cast<u8>(v >> 8);
            tile[2 * i + 1] = static_cast<u8>(v);
            break;
        }
        default: break;
    }
}

// Writes one row of tilesX tiles; rows[j] is RGBA line j of the tiles (at least tilesX * tw
// pixels each). The number of bytes written.
u32 EncodeTileRow(const u8* const* rows, int tilesX, u32 fmt, bool copy, u8* out) {
    int tw, th, tileBytes;
    if (!CopyTileShape(fmt, tw, th, tileBytes)) return 0;
    u8* const start = out;
    switch (fmt) {
        case GX_TF_RGBA8:
            // Alpha and red pairs in the first 32 bytes, green and blue pairs in the second.
            for (int tx = 0; tx < tilesX; ++tx, out += 64)
                for (int y = 0; y < 4; ++y) {
                    const u8* p = rows[y] + static_cast<size_t>(tx) * 16;
                    u8* ar = out + 8 * y;
                    u8* gb = out + 32 + 8 * y;
#if defined(__SSE2__)
                    // Pixel words R | G << 8 | B << 16 | A << 24 give A | R << 8 and G | B << 8,
                    // sign-extended so that the saturating pack keeps their bits.
                    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    const __m128i a_r = _mm_or_si128(_mm_srli_epi32(w, 24), _mm_slli_epi32(w, 8));
                    const __m128i pairs = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a_r, 16), 16),
                                                          _mm_srai_epi32(_mm_slli_epi32(w, 8), 16));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(ar), pairs);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(gb), _mm_unpackhi_epi64(pairs, pairs));
#else
                    for (int x = 0; x < 4; ++x, p += 4) {
                        ar[2 * x] = p[3];
                        ar[2 * x + 1] = p[0];
                        gb[2 * x] = p[1];
                        gb[2 * x + 1] = p[2];
                    }
#endif
                }
            break;
        case GX_CTF_R8:
        case GX_CTF_G8:
        case GX_CTF_B8:
        case GX_CTF_A8: {
            const int c = fmt == GX_CTF_R8 ? 0 : fmt == GX_CTF_G8 ? 1 : fmt == GX_CTF_B8 ? 2 : 3;
            for (int tx = 0; tx < tilesX; ++tx, out += 32)
                for (int y = 0; y < 4; ++y) {
                    const u8* p = rows[y] + static_cast<size_t>(tx) * 32 + c;
                    for (int x = 0; x < 8; ++x) out[8 * y + x] = p[4 * x];
                }
            break;
        }
        default:
            for (int tx = 0; tx < tilesX; ++tx, out += tileBytes) {
                std::memset(out, 0, static_cast<size_t>(tileBytes));
                for (int i = 0; i < tw * th; ++i)
                    PutTexel(fmt, out, i, rows[i / tw] + static_cast<size_t>(tx * tw + i % tw) * 4, copy);
            }
            break;
    }
    return static_cast<u32>(out - start);
}

// Buffers of the texture copy, kept from copy to copy (grown only, never cleared: every byte
// read is written first).
struct CopyBuffers {
    std::vector<u8> lines;    // the filtered source lines, padded to the copied width
    std::vector<u8> reduced;  // the box-filtered lines of a half-size copy
    std::vector<u64> hashes;  // of the blocks written
};
CopyBuffers* s_copyBuffers = nullptr;

CopyBuffers& Buffers() {
    if (!s_copyBuffers) {
        HostAllocScope host;
        s_copyBuffers = new CopyBuffers;
    }
    return *s_copyBuffers;
}

void Grow(std::vector<u8>& v, size_t n) {
    if (v.size() < n) {
        HostAllocScope host;
        v.resize(n);
    }
}

// A texture copy split into parts for the workers: filtering lines, reducing them, encoding
// rows of tiles.
struct TexCopyJob {
    Rect src;
    u32 fmt;
    int tw, th, tileBytes;
    int tilesX, tilesY;
    int scale;
    int width;           // pixels of a padded line: the copied width times the scale
    size_t stride;       // bytes from one filtered line to the next
    int lines;           // filtered lines kept (the rest repeat the last)
    u8* filtered;
    u8* reduced;         // width / 2 pixels a line, tilesY * th lines
    u8* dest;
    u32* texels;         // the cached decoded texture the copy fills, or null
    int texWidth, texHeight;
    size_t bytes;        // written
    u64* blockHashes;    // of the bytes written, when the copy fills a texture
};

constexpr int kCopyLinesPerTask = 32;
constexpr int kCopyTileRowsPerTask = 8;

// The source line (relative to the rectangle) of padded line y.
inline const u8* PaddedLine(const TexCopyJob& jb, int y) {
    return jb.filtered + static_cast<size_t>(std::min(y, jb.lines - 1)) * jb.stride;
}

void FilterLines(void* ctx, int task) {
    const TexCopyJob& jb = *static_cast<const TexCopyJob*>(ctx);
    const int end = std::min(jb.lines, (task + 1) * kCopyLinesPerTask);
    for (int y = task * kCopyLinesPerTask; y < end; ++y) {
        u8* line = jb.filtered + static_cast<size_t>(y) * jb.stride;
        FilteredLine(jb.src, y, line);
        // Texels beyond the rectangle repeat its last column.
        for (int x = jb.src.w; x < jb.width; ++x) std::memcpy(line + static_cast<size_t>(x) * 4, line + (jb.src.w - 1) * 4, 4);
    }
}

// 2 x 2 box filter of the padded lines.
void ReduceLines(void* ctx, int task) {
    const TexCopyJob& jb = *static_cast<const TexCopyJob*>(ctx);
    const int w = jb.width / 2;
    const int end = std::min(jb.tilesY * jb.th, (task + 1) * kCopyLinesPerTask);
    for (int y = task * kCopyLinesPerTask; y < end; ++y) {
        const u8* a = PaddedLine(jb, 2 * y);
        const u8* b = PaddedLine(jb, 2 * y + 1);
        u8* o = jb.reduced + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = static_cast<size_t>(2 * x) * 4 + c;
                const u32 sum = a[i] + a[i + 4] + b[i] + b[i + 4];
                o[static_cast<size_t>(x) * 4 + c] = static_cast<u8>((sum + 2) / 4);
            }
    }
}

void HashBlocks(void* ctx, int block) {
    const TexCopyJob& jb = *static_cast<const TexCopyJob*>(ctx);
    jb.blockHashes[block] = HashOfBlock(jb.dest, jb.bytes, static_cast<size_t>(block));
}

void EncodeRows(void* ctx, int task) {
    const TexCopyJob& jb = *static_cast<const TexCopyJob*>(ctx);
    const int end = std::min(jb.tilesY, (task + 1) * kCopyTileRowsPerTask);
    const size_t rowBytes = static_cast<size_t>(jb.tilesX) * jb.tileBytes;
    for (int ty = task * kCopyTileRowsPerTask; ty < end; ++ty) {
        const u8* rows[8];
        for (int j = 0; j < jb.th; ++j) {
            const int y = ty * jb.th + j;
            rows[j] = jb.scale == 2 ? jb.reduced + static_cast<size_t>(y) * (jb.width / 2) * 4 : PaddedLine(jb, y);
        }
        EncodeTileRow(rows, jb.tilesX, jb.fmt, true, jb.dest + static_cast<size_t>(ty) * rowBytes);
        if (!jb.texels) continue;
        // RGBA8 texels decode to the pixels they were made of.
        for (int j = 0; j < jb.th && ty * jb.th + j < jb.texHeight; ++j)
            std::memcpy(jb.texels + static_cast<size_t>(ty * jb.th + j) * jb.texWidth, rows[j],
                        static_cast<size_t>(jb.texWidth) * 4);
    }
}

bool s_pixelWork = true;

// ---- Reused texture copies -------------------------------------------------------------------------------

// The bytes written by copies whose kept primitives were drawn, by key; the least recently used
// go first beyond kReuseBytes.
struct ReusedCopy {
    std::vector<u8> packed;  // see Pack
    std::vector<u32> segments;  // where each segment starts in packed
    size_t size;
    u64 hash;  // of the bytes, as the texture cache hashes them
    u32 bad;  // fetches outside their arrays while drawing
    u64 lastUse;
};
struct CopyReuse {
    std::unordered_map<u64, ReusedCopy> copies;
    size_t bytes = 0;
    u64 clock = 0;
    u32 reused = 0;
};
constexpr size_t kReuseBytes = size_t{64} << 20;
CopyReuse* s_reuse = nullptr;

// A copy's bytes as runs of blocks of 64: a count of blocks held as they are, their bytes, then
// a count of blocks each equal to the block before it (a picture's background), held by the
// count alone. The last block may be short; it is always held as it is. Segments of
// kPackSegment bytes are packed each on its own (their first block held), so that a reused copy
// is written back segment by segment on the pool.
constexpr size_t kPackBlock = 64;
constexpr size_t kPackSegment = size_t{64} << 10;
void PackSegment(const u8* p, size_t n, std::vector<u8>& out) {
    const auto put = [&out](u32 v) { out.insert(out.end(), reinterpret_cast<const u8*>(&v), reinterpret_cast<const u8*>(&v) + 4); };
    const auto repeats = [p, n](size_t at) {
        return at > 0 && n - at >= kPackBlock && std::memcmp(p + at, p + at - kPackBlock, kPackBlock) == 0;
    };
    for (size_t at = 0; at < n;) {
        size_t end = at;
        while (end < n && !repeats(end)) end = std::min(end + kPackBlock, n);
        put(static_cast<u32>((end - at + kPackBlock - 1) / kPackBlock));
        out.insert(out.end(), p + at, p + end);
        at = end;
        while (end < n && repeats(end)) end += kPackBlock;
        put(static_cast<u32>((end - at) / kPackBlock));
        at = end;
    }
}

void Pack(const u8* p, size_t n, std::vector<u8>& out, std::vector<u32>& segments) {
    out.clear();
    segments.clear();
    for (size_t at = 0; at < n; at += kPackSegment) {
        segments.push_back(static_cast<u32>(out.size()));
        PackSegment(p + at, std::min(kPackSegment, n - at), out);
    }
}

void UnpackSegment(const u8* k, u8* p, size_t n) {
    const auto get = [&k] {
        u32 v;
        std::memcpy(&v, k, 4);
        k += 4;
        return static_cast<size_t>(v);
    };
    for (size_t at = 0; at < n;) {
        const size_t held = std::min(get() * kPackBlock, n - at);
        std::memcpy(p + at, k, held);
        k += held;
        at += held;
        // Repeats of the block before: copies of what is already written, doubling.
        const size_t same = get() * kPackBlock;
        for (size_t done = 0; done < same;) {
            const size_t step = std::min(same - done, done + kPackBlock);
            std::memcpy(p + at + done, p + at - kPackBlock, step);
            done += step;
        }
        at += same;
    }
}

struct UnpackJob {
    const ReusedCopy* copy;
    u8* dest;
};

void UnpackSegments(void* ctx, int segment) {
    const UnpackJob& jb = *static_cast<const UnpackJob*>(ctx);
    const ReusedCopy& c = *jb.copy;
    const size_t at = static_cast<size_t>(segment) * kPackSegment;
    UnpackSegment(c.packed.data() + c.segments[static_cast<size_t>(segment)], jb.dest + at,
                  std::min(kPackSegment, c.size - at));
}

CopyReuse& Reuse() {
    if (!s_reuse) {
        HostAllocScope host;
        s_reuse = new CopyReuse;
    }
    return *s_reuse;
}

// The rows of a copy's rectangle that its key hashes, on the workers: of each, the hashes of
// its colour and its depth bytes.
struct KeyRowsJob {
    const u8* color;
    const u32* depth;
    int x, w;
    const u16* rows;  // EFB rows
    int n;
    u64* hashes;  // two a row
};

constexpr int kKeyRowsPerTask = 16;

void HashKeyRows(void* ctx, int task) {
    const KeyRowsJob& jb = *static_cast<const KeyRowsJob*>(ctx);
    const size_t bytes = static_cast<size_t>(jb.w) * 4;
    for (int i = task * kKeyRowsPerTask; i < std::min(jb.n, (task + 1) * kKeyRowsPerTask); ++i) {
        const size_t at = static_cast<size_t>(jb.rows[i]) * kEfbWidth + jb.x;
        jb.hashes[2 * i] = HashBytes(jb.color + at * 4, bytes);
        jb.hashes[2 * i + 1] = HashBytes(reinterpret_cast<const u8*>(jb.depth + at), bytes);
    }
}

// The key of a clearing texture copy of src to dest drawing the kept primitives: theirs, the
// rectangle's colour and depth before them and the registers the copy reads. False when the
// copy cannot be reused (see KeptPrimitivesKey).
bool CopyKey(const Rect& src, const void* dest, u64& key) {
    if (!KeptPrimitivesKey(src.x, src.y, src.x + src.w - 1, src.y + src.h - 1, key)) return false;
    // The rectangle with what was drawn before the kept primitives, and not them.
    const u8* color = Unsettled([] {
        FlushRaster();
        return EfbColor();
    });
    const u32* depth = Unsettled([] { return EfbDepth(); });
    // A row as a clear of the whole row left it is known by that clear's colour and depth; the
    // others are hashed, in parallel.
    u32 clearColor[kEfbHeight], clearDepth[kEfbHeight];
    bool cleared[kEfbHeight];
    u16 rows[kEfbHeight];
    u64 hashes[2 * kEfbHeight];
    int n = 0;
    Unsettled([&] {
        for (int y = src.y; y < src.y + src.h; ++y) {
            cleared[y] = EfbRowClear(y, src.x, src.x + src.w, &clearColor[y], &clearDepth[y]);
            if (!cleared[y]) rows[n++] = static_cast<u16>(y);
        }
        return 0;
    });
    KeyRowsJob job{color, depth, src.x, src.w, rows, n, hashes};
    RunParallelOver(static_cast<s64>(n) * src.w, (n + kKeyRowsPerTask - 1) / kKeyRowsPerTask, HashKeyRows, &job);
    for (int y = src.y, i = 0; y < src.y + src.h; ++y) {
        if (cleared[y]) {
            key = MixHash(MixHash(MixHash(key, 1), clearColor[y]), clearDepth[y]);
            continue;
        }
        key = MixHash(MixHash(MixHash(key, 2), hashes[2 * i]), hashes[2 * i + 1]);
        ++i;
    }
    key = MixHash(key, HashBytes(reinterpret_cast<const u8*>(&g_regs), offsetof(Regs, drawDoneCb)));
    key = MixHash(key, reinterpret_cast<uintptr_t>(dest));
    return true;
}

// Writes the bytes of an earlier copy of the key to dest, as that copy wrote them; false when
// none is kept.
bool ReuseCopy(u64 key, void* dest) {
    CopyReuse& r = Reuse();
    const auto it = r.copies.find(key);
    if (it == r.copies.end()) return false;
    ReusedCopy& c = it->second;
    c.lastUse = ++r.clock;
    UnpackJob job{&c, static_cast<u8*>(dest)};
    // Shared by the bytes' size: four a pixel.
    RunParallelOver(static_cast<s64>(c.size / 4), static_cast<int>(c.segments.size()), UnpackSegments, &job);
    InvalidateTextureRange(dest, static_cast<u32>(c.size), nullptr, c.hash);
    if (c.bad) AddBadFetches(c.bad);
    ++r.reused;
    return true;
}

void KeepCopy(u64 key, const void* dest, size_t bytes, u64 hash, u32 bad) {
    CopyReuse& r = Reuse();
    HostAllocScope host;
    static std::vector<u8>* s_packed = new std::vector<u8>;
    static std::vector<u32>* s_segments = new std::vector<u32>;
    Pack(static_cast<const u8*>(dest), bytes, *s_packed, *s_segments);
    const size_t packed = s_packed->size();
    if (packed > kReuseBytes) return;
    while (!r.copies.empty() && r.bytes + packed > kReuseBytes) {
        auto oldest = r.copies.begin();
        for (auto it = r.copies.begin(); it != r.copies.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        r.bytes -= oldest->second.packed.size();
        r.copies.erase(oldest);
    }
    ReusedCopy& c = r.copies[key];
    r.bytes += packed - c.packed.size();
    c.packed.assign(s_packed->begin(), s_packed->end());
    c.packed.shrink_to_fit();
    c.segments.assign(s_segments->begin(), s_segments->end());
    c.size = bytes;
    c.hash = hash;
    c.bad = bad;
    c.lastUse = ++r.clock;
}

}  // namespace
}  // namespace gx

using namespace gx;

void GXHostSetPixelWork(GXBool on) { s_pixelWork = on != GX_FALSE; }

void GXHostSetCopyReuse(GXBool on) {
    // Kept with pixel work and not copied: drawn as they would have been.
    if (g_copyReuse && !on && s_pixelWork) SettleVertices();
    g_copyReuse = on != GX_FALSE;
}

u32 GXHostReusedCopyCount(void) { return s_reuse ? s_reuse->reused : 0; }

void GXHostForgetReusedCopies(void) {
    if (!s_reuse) return;
    HostAllocScope host;
    s_reuse->copies.clear();
    s_reuse->bytes = 0;
    s_reuse->reused = 0;
}
GXBool GXHostGetPixelWork(void) { return s_pixelWork ? GX_TRUE : GX_FALSE; }

void GXCopyDisp(void* dest, GXBool clear) {
    // Without pixel work a clearing copy needs nothing of what was drawn.
    const bool draw = s_pixelWork || !clear;
    if (draw) FlushRaster();
    else DiscardRaster();
    if (draw && dest) SettleClears();  // the copy's lines are read on several threads
    if (g_submitTap) g_submitTap->copy(g_submitTap->ctx, clear != 0);
    const Regs& g = g_regs;
    const Rect r = ClipToEfb(g.dispSrc[0], g.dispSrc[1], g.dispSrc[2], g.dispSrc[3]);
    if (dest && r.w > 0 && r.h > 0) SetPicture(dest, r);
    if (draw && dest && r.w > 0 && r.h > 0) {
        HostAllocScope host;
        const int width = std::min<int>(r.w, g.dispDstWidth);
        const u16 lines = GXGetNumXfbLines(static_cast<u16>(r.h), g.dispYScale);
        const int height = std::min<int>(lines, g.dispDstHeight);
        const u32 step = static_cast<u32>(std::lround(256.0f / g.dispYScale));
        u8 gammaTable[256];
        const f64 gamma = g.gamma == GX_GM_1_7 ? 1.7 : (g.gamma == GX_GM_2_2 ? 2.2 : 1.0);
        for (int i = 0; i < 256; ++i)
            gammaTable[i] = static_cast<u8>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / gamma)));
        // Lines in parallel, each on its own.
        struct Job {
            Rect r;
            int width, height;
            u32 step;
            const u8* gamma;
            u8* out;
            u16 stride;
            bool identity;  // the gamma table changes nothing
        } job{r, width, height, step, gammaTable, static_cast<u8*>(dest), g.dispDstWidth, true};
        for (int i = 0; i < 256; ++i) job.identity = job.identity && gammaTable[i] == i;
        constexpr int kLinesPerTask = 16;
        // Shared by its own size: the scissor box may still be a small target's.
        RunParallelOver(static_cast<s64>(width) * height, (height + kLinesPerTask - 1) / kLinesPerTask, [](void* ctx, int task) {
            const Job& jb = *static_cast<const Job*>(ctx);
            u8 line[kEfbWidth * 4];
            const u8* gm = jb.gamma;
            for (int j = task * kLinesPerTask; j < std::min(jb.height, (task + 1) * kLinesPerTask); ++j) {
                const int src = std::min<int>(jb.r.h - 1, static_cast<int>((static_cast<u32>(j) * jb.step) >> 8));
                const bool uniform = FilteredLine(jb.r, src, line);
                u8* o = jb.out + static_cast<size_t>(j) * jb.stride * 2;
                if (uniform) {
                    // One colour: one conversion, then the Y U Y V pattern repeated.
                    int y, u, v;
                    HostRgbToYuv(gm[line[0]], gm[line[1]], gm[line[2]], y, u, v);
                    const u8 pattern[4] = {static_cast<u8>(y), static_cast<u8>(u), static_cast<u8>(y), static_cast<u8>(v)};
                    const size_t bytes = static_cast<size_t>(jb.width) * 2;
                    std::memcpy(o, pattern, std::min<size_t>(4, bytes));
                    for (size_t done = 4; done < bytes; done *= 2) std::memcpy(o + done, o, std::min(done, bytes - done));
                    continue;
                }
                if (!jb.identity)
                    for (int i = 0; i < jb.width * 4; ++i) line[i] = gm[line[i]];
                u8 ys[kEfbWidth], us[kEfbWidth], vs[kEfbWidth];
                LineToYuv(line, jb.width, ys, us, vs);
                int x = 0;
#if defined(__SSE2__)
                // Sixteen pixels at a time: U and V of each pair the rounded mean of its two.
                const __m128i low = _mm_set1_epi16(0xFF);
                for (; x + 16 <= jb.width; x += 16) {
                    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x));
                    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(us + x));
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vs + x));
                    const __m128i um = _mm_avg_epu16(_mm_and_si128(u, low), _mm_srli_epi16(u, 8));
                    const __m128i vm = _mm_avg_epu16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
                    const __m128i uv = _mm_or_si128(um, _mm_slli_epi16(vm, 8));  // U V of each pair
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * x), _mm_unpacklo_epi8(y, uv));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * x + 16), _mm_unpackhi_epi8(y, uv));
                }
#endif
                for (; x < jb.width; x += 2) {
                    const int x1 = x + 1 < jb.width ? x + 1 : x;
                    o[x * 2 + 0] = ys[x];
                    o[x * 2 + 1] = static_cast<u8>((us[x] + us[x1] + 1) >> 1);
                    if (x + 1 < jb.width) {
                        o[x * 2 + 2] = ys[x1];
                        o[x * 2 + 3] = static_cast<u8>((vs[x] + vs[x1] + 1) >> 1);
                    }
                }
            }
        }, &job);
    }
    if (clear) ClearRect(r);
    // Once a frame, textures are checked against their memory at their next use.
    InvalidateTextureCache();
    MarkRasterDirty();
}

// Writes the destination size's whole tiles (GXGetTexBufferSize bytes). With mipmap set the
// source is reduced by a 2 x 2 box filter first.
void GXCopyTex(void* dest, GXBool clear) {
    // Without pixel work nothing is drawn and the texture keeps what it held: the passes whose
    // picture is wanted bake their textures again.
    if (!s_pixelWork) {
        DiscardRaster();
        if (g_submitTap) g_submitTap->copy(g_submitTap->ctx, clear != 0);
        MarkRasterDirty();
        return;
    }
    ReadingTextures();  // the copy writes texture memory
    const Regs& g = g_regs;
    const Rect src = ClipToEfb(g.texSrc[0], g.texSrc[1], g.texSrc[2], g.texSrc[3]);
    u64 key = 0;
    const bool keyed = clear && g_copyReuse && dest && src.w > 0 && src.h > 0 && !g_submitTap && CopyKey(src, dest, key);
    if (keyed && ReuseCopy(key, dest)) {
        ForgetKeptPrimitives();
        MarkRasterDirty();
        ClearRect(src);
        return;
    }
    const u32 badBefore = GXHostBadFetchCount();
    FlushRaster();
    SettleClears();  // the copy's lines are read on several threads
    if (g_submitTap) g_submitTap->copy(g_submitTap->ctx, clear != 0);
    int tw, th, tileBytes;
    if (!CopyTileShape(g.texDstFmt, tw, th, tileBytes)) {
        Warn("texture copy to unsupported format 0x%X", static_cast<unsigned>(g.texDstFmt));
    } else if (dest && src.w > 0 && src.h > 0) {
        const int scale = g.texDstMip ? 2 : 1;
        const int dw = g.texDstWidth, dh = g.texDstHeight;
        TexCopyJob job{};
        job.src = src;
        job.fmt = g.texDstFmt;
        job.tw = tw, job.th = th, job.tileBytes = tileBytes;
        job.tilesX = (dw + tw - 1) / tw, job.tilesY = (dh + th - 1) / th;
        job.scale = scale;
        // The filtered rectangle; texels beyond it repeat its last column and line.
        job.width = job.tilesX * tw * scale;
        job.stride = static_cast<size_t>(std::max(job.width, src.w)) * 4;
        job.lines = std::min(src.h, job.tilesY * th * scale);
        CopyBuffers& buf = Buffers();
        Grow(buf.lines, job.stride * job.lines);
        job.filtered = buf.lines.data();
        job.dest = static_cast<u8*>(dest);
        const s64 pixels = static_cast<s64>(src.w) * src.h;
        RunParallelOver(pixels, (job.lines + kCopyLinesPerTask - 1) / kCopyLinesPerTask, FilterLines, &job);
        if (scale == 2) {
            const int lines = job.tilesY * th;
            Grow(buf.reduced, static_cast<size_t>(job.width / 2) * lines * 4);
            job.reduced = buf.reduced.data();
            RunParallelOver(pixels, (lines + kCopyLinesPerTask - 1) / kCopyLinesPerTask, ReduceLines, &job);
        }
        if (job.fmt == GX_TF_RGBA8) {
            job.texels = CopyTargetTexels(dest, dw, dh);
            job.texWidth = dw, job.texHeight = dh;
        }
        RunParallelOver(pixels, (job.tilesY + kCopyTileRowsPerTask - 1) / kCopyTileRowsPerTask, EncodeRows, &job);
        job.bytes = static_cast<size_t>(job.tilesX) * job.tilesY * tileBytes;
        const u32 bytes = static_cast<u32>(job.bytes);
        // The textures know the bytes without reading them again at their next check: the filled
        // one, and one that holds them already.
        const size_t blocks = HashBlockCount(job.bytes);
        if (buf.hashes.size() < blocks) {
            HostAllocScope host;
            buf.hashes.resize(blocks);
        }
        job.blockHashes = buf.hashes.data();
        RunParallelOver(pixels, static_cast<int>(blocks), HashBlocks, &job);
        const u64 hash = CombineBlockHashes(job.blockHashes, job.bytes);
        InvalidateTextureRange(dest, bytes, job.texels, hash);
        MarkRasterDirty();
        if (keyed) KeepCopy(key, dest, job.bytes, hash, GXHostBadFetchCount() - badBefore);
    }
    if (clear) ClearRect(src);
}

void GXHostFillEfb(u16 left, u16 top, u16 width, u16 height, GXColor color) {
    // In order after what was drawn before; without pixel work that is dropped, as a clearing
    // display copy drops it.
    if (s_pixelWork) FlushRaster();
    else DiscardRaster();
    FillEfbRect(left, top, width, height, color, false);
}

void GXPeekARGB(u16 x, u16 y, u32* color) {
    if (!color) return;
    *color = 0;
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    const u8* p = EfbColor() + (static_cast<size_t>(y) * kEfbWidth + x) * 4;
    *color = (static_cast<u32>(p[3]) << 24) | (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
}

void GXPokeARGB(u16 x, u16 y, u32 color) {
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    u8* p = EfbColor() + (static_cast<size_t>(y) * kEfbWidth + x) * 4;
    p[0] = static_cast<u8>(color >> 16);
    p[1] = static_cast<u8>(color >> 8);
    p[2] = static_cast<u8>(color);
    p[3] = g_regs.pixelFmt == GX_PF_RGBA6_Z24 ? static_cast<u8>(color >> 24) : 255;
    MarkEfbDrawn(x, x + 1, y, y + 1);
}

void GXPeekZ(u16 x, u16 y, u32* z) {
    if (!z) return;
    *z = 0;
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    *z = EfbDepth()[static_cast<size_t>(y) * kEfbWidth + x];
}

void GXPokeZ(u16 x, u16 y, u32 z) {
    if (x >= kEfbWidth || y >= kEfbHeight) return;
    FlushRaster();
    EfbDepth()[static_cast<size_t>(y) * kEfbWidth + x] = z & kZMax;
    MarkEfbDrawn(x, x + 1, y, y + 1);
}

void GXHostReadEfb(int x, int y, int w, int h, u8* rgba, u32* depth) {
    FlushRaster();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j;
            const bool in = sx >= 0 && sy >= 0 && sx < kEfbWidth && sy < kEfbHeight;
            const size_t o = static_cast<size_t>(j) * w + i;
            const size_t e = in ? static_cast<size_t>(sy) * kEfbWidth + sx : 0;
            if (rgba) {
                if (in) std::memcpy(rgba + o * 4, EfbColor() + e * 4, 4);
                else std::memset(rgba + o * 4, 0, 4);
            }
            if (depth) depth[o] = in ? EfbDepth()[e] : 0;
        }
    }
}

u32 GXHostEncodeTexture(const u8* rgba, u16 width, u16 height, u32 format, u8* dest) {
    int tw, th, tileBytes;
    if (!rgba || !dest || width == 0 || height == 0 || !CopyTileShape(format, tw, th, tileBytes)) return 0;
    HostAllocScope host;
    const int tilesX = (width + tw - 1) / tw, tilesY = (height + th - 1) / th;
    const int pw = tilesX * tw, ph = tilesY * th;
    // Texels beyond the image repeat its last column and line.
    std::vector<u8> pixels(static_cast<size_t>(pw) * ph * 4);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            std::memcpy(&pixels[(static_cast<size_t>(y) * pw + x) * 4],
                        &rgba[(static_cast<size_t>(std::min<int>(y, height - 1)) * width + std::min<int>(x, width - 1)) * 4], 4);
    u32 bytes = 0;
    for (int ty = 0; ty < tilesY; ++ty) {
        const u8* rows[8];
        for (int j = 0; j < th; ++j) rows[j] = &pixels[static_cast<size_t>(ty * th + j) * pw * 4];
        bytes += EncodeTileRow(rows, tilesX, format, false, dest + bytes);
    }
    return bytes;
}
