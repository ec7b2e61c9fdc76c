// Textures of the software graphics library: texel decoding of every format, sampling (wraps,
// filters, levels of detail), texture coordinate generation and the cache of decoded textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_span.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"
#include "tests/gx/gx_textures.h"

using namespace gxtest;

namespace {

using GxTexture = GxFixture;

Rgba Unpack(uint32_t texel) {
    uint8_t b[4];
    std::memcpy(b, &texel, 4);
    return Rgba{b[0], b[1], b[2], b[3]};
}

// ---- Decoding ------------------------------------------------------------------------------------------

struct Probe {
    int x, y;
    Rgba want;
};

struct DecodeCase {
    const char* name;
    u32 format;
    int w, h;
    std::vector<std::pair<int, uint8_t>> bytes;  // non-zero bytes of the texture
    size_t size;
    u32 tlutFormat;
    std::vector<uint16_t> palette;  // entries, as the words the palette holds
    std::vector<Probe> probes;
};

TEST(GxTextureDecode, EveryFormatGivesItsHandComputedTexels) {
    std::vector<uint16_t> pal256(256, 0);
    pal256[0x80] = 0x3F80;
    pal256[0xFF] = 0xFC00;
    std::vector<uint16_t> pal16(16, 0);
    pal16[1] = 0xF800;
    pal16[2] = 0x001F;
    pal16[15] = 0xFFFF;
    const DecodeCase cases[] = {
        {"I4", GX_TF_I4, 8, 8, {{0, 0x3C}, {5, 0xF0}}, 32, 0, {},
         {{0, 0, {51, 51, 51, 51}}, {1, 0, {204, 204, 204, 204}}, {2, 1, {255, 255, 255, 255}}, {3, 1, {0, 0, 0, 0}}}},
        {"I8", GX_TF_I8, 8, 4, {{9, 0x80}, {31, 0xFF}}, 32, 0, {},
         {{1, 1, {128, 128, 128, 128}}, {7, 3, {255, 255, 255, 255}}, {0, 0, {0, 0, 0, 0}}}},
        {"IA4", GX_TF_IA4, 8, 4, {{3, 0x5A}}, 32, 0, {}, {{3, 0, {170, 170, 170, 85}}}},
        {"IA8", GX_TF_IA8, 4, 4, {{2, 0x40}, {3, 0xC0}}, 32, 0, {}, {{1, 0, {192, 192, 192, 64}}}},
        {"RGB565", GX_TF_RGB565, 4, 4, {{0, 0x84}, {1, 0x10}, {12, 0xF8}, {13, 0x1F}, {30, 0x07}, {31, 0xE0}}, 32, 0, {},
         {{0, 0, {132, 130, 132, 255}}, {2, 1, {255, 0, 255, 255}}, {3, 3, {0, 255, 0, 255}}}},
        {"RGB5A3 opaque", GX_TF_RGB5A3, 4, 4, {{2, 0xFC}, {3, 0x00}, {4, 0x84}, {5, 0x21}}, 32, 0, {},
         {{1, 0, {255, 0, 0, 255}}, {2, 0, {8, 8, 8, 255}}}},
        {"RGB5A3 with alpha", GX_TF_RGB5A3, 4, 4, {{8, 0x3F}, {9, 0x80}, {14, 0x70}}, 32, 0, {},
         {{0, 1, {255, 136, 0, 109}}, {1, 1, {0, 0, 0, 0}}, {3, 1, {0, 0, 0, 255}}}},
        {"RGBA8", GX_TF_RGBA8, 4, 4, {{2, 40}, {3, 10}, {34, 20}, {35, 30}, {30, 255}, {31, 1}, {62, 2}, {63, 3}}, 64, 0, {},
         {{1, 0, {10, 20, 30, 40}}, {3, 3, {1, 2, 3, 255}}}},
        {"C4 with an RGB565 palette", GX_TF_C4, 8, 8, {{0, 0x12}, {31, 0x0F}}, 32, GX_TL_RGB565, pal16,
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 255}}, {6, 7, {0, 0, 0, 255}}, {7, 7, {255, 255, 255, 255}}}},
        {"C8 with an RGB5A3 palette", GX_TF_C8, 8, 4, {{0, 0x80}, {9, 0xFF}}, 32, GX_TL_RGB5A3, pal256,
         {{0, 0, {255, 136, 0, 109}}, {1, 1, {255, 0, 0, 255}}}},
        {"C14X2 with an IA8 palette", GX_TF_C14X2, 4, 4, {{0, 0xC0}, {1, 0x02}, {3, 0x10}}, 32, GX_TL_IA8,
         {0, 0, 0x80C0, 0},
         {{0, 0, {192, 192, 192, 128}}, {1, 0, {0, 0, 0, 0}}}},
        {"CMPR", GX_TF_CMPR, 8, 8,
         {{0, 0xF8}, {1, 0x00}, {2, 0x00}, {3, 0x1F}, {4, 0x1B},      // block 0: four colours
          {8, 0x00}, {9, 0x1F}, {10, 0xF8}, {11, 0x00}, {13, 0xE4},   // block 1: three and transparent
          {24, 0xFF}, {25, 0xFF}},                                    // block 3: white, black
         32, 0, {},
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 255}}, {2, 0, {170, 0, 85, 255}}, {3, 0, {85, 0, 170, 255}},
          {4, 1, {0, 0, 0, 0}}, {5, 1, {127, 0, 127, 255}}, {6, 1, {255, 0, 0, 255}}, {7, 1, {0, 0, 255, 255}},
          {0, 4, {0, 0, 0, 255}}, {7, 7, {255, 255, 255, 255}}}},
        // Tiles run row by row across the image: texel (9, 5) of a 16 x 8 image is byte
        // (1 x 2 + 1) x 32 + 1 x 8 + 1.
        {"I8 across tiles", GX_TF_I8, 16, 8, {{105, 0x77}}, 128, 0, {}, {{9, 5, {119, 119, 119, 119}}}},
        // A size that is not a multiple of the tile: the tile grid is rounded up.
        {"RGB565 of 6 x 6", GX_TF_RGB565, 6, 6, {{106, 0xFF}, {107, 0xFF}}, 128, 0, {}, {{5, 5, {255, 255, 255, 255}}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(c.size, 0);
        for (const auto& b : c.bytes) data[b.first] = b.second;
        ASSERT_EQ(gx::LevelSize(c.format, c.w, c.h), c.size);
        std::vector<uint32_t> palette;
        for (uint16_t e : c.palette) {
            const uint8_t be[2] = {static_cast<uint8_t>(e >> 8), static_cast<uint8_t>(e)};
            palette.push_back(gx::DecodeTlutEntry(c.tlutFormat, be));
        }
        std::vector<uint32_t> out(static_cast<size_t>(c.w) * c.h, 0xDEADBEEF);
        ASSERT_TRUE(gx::DecodeLevel(c.format, data.data(), c.w, c.h, palette.data(),
                                    static_cast<u32>(palette.size()), out.data()));
        for (const Probe& p : c.probes)
            EXPECT_EQ(Unpack(out[static_cast<size_t>(p.y) * c.w + p.x]), p.want) << "texel " << p.x << "," << p.y;
    }
}

// An independent DXT1 decoder: standard blocks (little-endian colours, the first texel in the
// lowest index bits).
void ReferenceDxt1(const uint8_t block[8], uint8_t out[16][4]) {
    const unsigned c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    int pal[4][4];
    auto expand = [](unsigned c, int* p) {  // bit replication to 8 bits
        const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        p[0] = r * 8 + r / 4;
        p[1] = g * 4 + g / 16;
        p[2] = b * 8 + b / 4;
        p[3] = 255;
    };
    expand(c0, pal[0]);
    expand(c1, pal[1]);
    for (int ch = 0; ch < 3; ++ch) {
        if (c0 > c1) {
            pal[2][ch] = (2 * pal[0][ch] + pal[1][ch]) / 3;
            pal[3][ch] = (pal[0][ch] + 2 * pal[1][ch]) / 3;
        } else {
            pal[2][ch] = (pal[0][ch] + pal[1][ch]) / 2;
            pal[3][ch] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = c0 > c1 ? 255 : 0;
    const uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 4; ++ch) out[i][ch] = static_cast<uint8_t>(pal[(bits >> (2 * i)) & 3][ch]);
}

TEST(GxTextureDecode, CompressedTexelsMatchAStandardDxt1DecodeOfTheDetiledBlocks) {
    const int w = 32, h = 24;
    std::mt19937 rng(7);
    std::vector<uint8_t> data(gx::LevelSize(GX_TF_CMPR, w, h));
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    // Some blocks with equal colours (the three-colour form) and ordered pairs.
    data[0] = data[2] = 0x12, data[1] = data[3] = 0x34;
    std::vector<uint32_t> got(static_cast<size_t>(w) * h);
    ASSERT_TRUE(gx::DecodeLevel(GX_TF_CMPR, data.data(), w, h, nullptr, 0, got.data()));
    int blocks = 0;
    for (int ty = 0; ty < h / 8; ++ty)
        for (int tx = 0; tx < w / 8; ++tx)
            for (int b = 0; b < 4; ++b) {
                const uint8_t* src = &data[((ty * (w / 8) + tx) * 4 + b) * 8];
                // To the standard form: colours little-endian, index bits reversed per row.
                uint8_t std8[8] = {src[1], src[0], src[3], src[2], 0, 0, 0, 0};
                for (int row = 0; row < 4; ++row) {
                    uint8_t v = 0;
                    for (int x = 0; x < 4; ++x) v |= static_cast<uint8_t>(((src[4 + row] >> (6 - 2 * x)) & 3) << (2 * x));
                    std8[4 + row] = v;
                }
                uint8_t want[16][4];
                ReferenceDxt1(std8, want);
                const int x0 = tx * 8 + (b & 1) * 4, y0 = ty * 8 + (b >> 1) * 4;
                for (int i = 0; i < 16; ++i) {
                    const Rgba g = Unpack(got[static_cast<size_t>(y0 + i / 4) * w + x0 + i % 4]);
                    const Rgba e{want[i][0], want[i][1], want[i][2], want[i][3]};
                    ASSERT_EQ(g, e) << "block " << blocks << " texel " << i;
                }
                ++blocks;
            }
    EXPECT_EQ(blocks, 48);
}

TEST_F(GxTexture, DrawnTexturesShowTheDecodedColourAndAlpha) {
    // An RGB5A3 texture with alpha drawn texel for texel: once its colour, once its alpha.
    const int w = 8, h = 8;
    std::vector<uint16_t> words(w * h);
    for (int i = 0; i < w * h; ++i) words[i] = static_cast<uint16_t>((i & 1) ? 0x8000 | (i * 997) : (i * 1231) & 0x7FFF);
    std::vector<uint8_t> data = Tile16(words, w, h);
    std::vector<uint32_t> decoded(w * h);
    ASSERT_TRUE(gx::DecodeLevel(GX_TF_RGB5A3, data.data(), w, h, nullptr, 0, decoded.data()));
    GXTexObj obj;
    LoadTexture(obj, data.data(), w, h, GX_TF_RGB5A3);
    OneTextureStage(GX_REPLACE);
    TexRect(0, 0, 8, 8, 0, 0, 1, 1);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXA);
    TexRect(16, 0, 24, 8, 0, 0, 1, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba want = Unpack(decoded[y * w + x]);
            EXPECT_EQ(PixelRgba(x, y), (Rgba{want.r, want.g, want.b, 255})) << x << "," << y;
            EXPECT_EQ(PixelRgba(16 + x, y), (Rgba{want.a, want.a, want.a, 255})) << x << "," << y;
        }
}

TEST_F(GxTexture, ColourIndexedTexturesReadThePaletteLoadedWithGXLoadTlut) {
    // The palette is copied at load: changing its memory afterwards changes nothing.
    std::vector<uint8_t> lut = {0xF8, 0x00, 0x07, 0xE0};  // RGB565 red, green
    std::vector<uint8_t> indices(32, 0);
    indices[1] = 1;
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, lut.data(), GX_TL_RGB565, 2);
    GXLoadTlut(&tlut, GX_TLUT3);
    lut[0] = 0;
    GXTexObj obj;
    GXInitTexObjCI(&obj, indices.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT3);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    OneTextureStage(GX_REPLACE);
    TexRect(0, 0, 8, 4, 0, 0, 1, 1);
    EXPECT_EQ(PixelRgba(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelRgba(1, 0), (Rgba{0, 255, 0, 255}));
}

TEST_F(GxTexture, TexturesThatCannotBeReadSampleAsOpaqueWhite) {
    // Larger than the hardware's 1024 x 1024, a format without a layout, a map never loaded:
    // no decode, no crash, the stage reads white (modulation keeps the colour); without a map
    // the texel is zero.
    std::vector<uint8_t> data(64, 0xFF);
    struct Case {
        const char* name;
        u16 w, h;
        u32 format;
        bool load;
    };
    const Case cases[] = {{"too wide", 2048, 4, GX_TF_I8, true},
                          {"unknown format", 8, 4, 0x7, true},
                          {"never loaded", 8, 4, GX_TF_I8, false}};
    for (const Case& c : cases) {
        GXHostReset();
        BaseState();
        OneTextureStage(GX_REPLACE);
        if (c.load) {
            GXTexObj obj;
            GXInitTexObj(&obj, data.data(), c.w, c.h, static_cast<GXTexFmt>(c.format), GX_CLAMP, GX_CLAMP, GX_FALSE);
            GXLoadTexObj(&obj, GX_TEXMAP0);
        }
        Clear(GXColor{90, 90, 90, 255});
        TexRect(0, 0, 8, 4, 0, 0, 1, 1);
        EXPECT_EQ(PixelRgba(2, 2), (Rgba{255, 255, 255, 255})) << c.name;
        OneTextureStage(GX_MODULATE);
        TexRect(0, 0, 8, 4, 0, 0, 1, 1, GXColor{10, 20, 30, 255});
        EXPECT_EQ(PixelRgba(2, 2), (Rgba{10, 20, 30, 255})) << c.name;
        EXPECT_EQ(GXHostTextureDecodeCount(), 0u) << c.name;
    }
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    TexRect(0, 0, 8, 4, 0, 0, 1, 1);
    EXPECT_EQ(PixelRgba(2, 2), (Rgba{0, 0, 0, 255}));
}

// ---- Sampling ------------------------------------------------------------------------------------------

char WrapDigit(int value, int base, int step) { return static_cast<char>('0' + (value - base) / step); }

TEST_F(GxTexture, WrapModesOnATextureOfFiveByThreeTexels) {
    // Texel (i, j) holds 10 + 40 i + 10 j. A 19 x 19 quad shows texels -7 .. 11 on both axes,
    // one a pixel; the digits are the texel indices each mode reads.
    const int w = 5, h = 3;
    std::vector<uint8_t> px(w * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) px[j * w + i] = static_cast<uint8_t>(10 + 40 * i + 10 * j);
    std::vector<uint8_t> data = Tile8(px, w, h);
    struct Case {
        GXTexWrapMode s, t;
        const char* wantS;
        const char* wantT;
    };
    const char* clampS = "0000000012344444444";
    const char* repeatS = "3401234012340123401";
    const char* mirrorS = "3443210012344321001";
    const char* clampT = "0000000012222222222";
    const char* repeatT = "2012012012012012012";
    const char* mirrorT = "0012210012210012210";
    const Case cases[] = {{GX_CLAMP, GX_REPEAT, clampS, repeatT},
                          {GX_REPEAT, GX_MIRROR, repeatS, mirrorT},
                          {GX_MIRROR, GX_CLAMP, mirrorS, clampT}};
    OneTextureStage(GX_REPLACE);
    for (const Case& c : cases) {
        GXTexObj obj;
        LoadTexture(obj, data.data(), w, h, GX_TF_I8, GX_TEXMAP0, c.s, c.t, GX_NEAR);
        TexRect(100, 100, 119, 119, -7.0f / w, -7.0f / h, 12.0f / w, 12.0f / h);
        std::string gotS, gotT;
        for (int k = 0; k < 19; ++k) {
            gotS += WrapDigit(PixelRgba(100 + k, 107).r - 10 * (c.wantT[7] - '0'), 10, 40);
            gotT += WrapDigit(PixelRgba(107, 100 + k).r - 40 * (c.wantS[7] - '0'), 10, 10);
        }
        EXPECT_EQ(gotS, c.wantS) << "wrap s " << c.s;
        EXPECT_EQ(gotT, c.wantT) << "wrap t " << c.t;
    }
}

TEST_F(GxTexture, BilinearFilteringBlendsAcrossTheWrap) {
    // Two texels, 0 and 200; pixel centres fall half way between texels -1|0, 0|1, 1|2, 2|3.
    std::vector<uint8_t> data = Tile8({0, 200}, 2, 1);
    struct Case {
        GXTexWrapMode mode;
        int want[4];
    };
    const Case cases[] = {{GX_CLAMP, {0, 100, 200, 200}}, {GX_REPEAT, {100, 100, 100, 100}}, {GX_MIRROR, {0, 100, 200, 100}}};
    OneTextureStage(GX_REPLACE);
    for (const Case& c : cases) {
        GXTexObj obj;
        LoadTexture(obj, data.data(), 2, 1, GX_TF_I8, GX_TEXMAP0, c.mode, GX_CLAMP, GX_LINEAR);
        TexRect(0, 0, 4, 1, -0.25f, 0.5f, 1.75f, 0.5f);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelRgba(x, 0).r, c.want[x]) << "mode " << c.mode << " pixel " << x;
    }
}

// Levels 8 x 8 red, 4 x 4 green, 2 x 2 blue, 1 x 1 white, one after the other.
std::vector<uint8_t> MipmappedTexture() {
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> data;
    for (int l = 0, size = 8; l < 4; ++l, size /= 2) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < size * size; ++i) rgba.insert(rgba.end(), colours[l], colours[l] + 4);
        const std::vector<uint8_t> tiled = TileRgba8(rgba, size, size);
        data.insert(data.end(), tiled.begin(), tiled.end());
    }
    return data;
}

TEST_F(GxTexture, LevelOfDetailPicksTheMipmapLevel) {
    std::vector<uint8_t> data = MipmappedTexture();
    ASSERT_EQ(data.size(), GXGetTexBufferSize(8, 8, GX_TF_RGBA8, GX_TRUE, 4));
    struct Case {
        GXTexFilter minFilter;
        float bias;
        float size;  // pixels the 8-texel texture covers
        Rgba want;
    };
    const Case cases[] = {
        {GX_NEAR_MIP_NEAR, 0, 16, {255, 0, 0, 255}},  // magnified: level 0
        {GX_NEAR_MIP_NEAR, 0, 4, {0, 255, 0, 255}},   // two texels a pixel: level 1
        {GX_NEAR_MIP_NEAR, 0, 2, {0, 0, 255, 255}},   // level 2
        {GX_NEAR_MIP_LIN, 0.5f, 4, {0, 128, 128, 255}},  // level 1.5: green and blue blended
        {GX_LINEAR, 0, 2, {255, 0, 0, 255}},          // no mipmap filter: level 0
    };
    OneTextureStage(GX_REPLACE);
    for (const Case& c : cases) {
        Clear(GXColor{0, 0, 0, 255});
        GXTexObj obj;
        GXInitTexObj(&obj, data.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_TRUE);
        GXInitTexObjLOD(&obj, c.minFilter, GX_NEAR, 0, 3, c.bias, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        TexRect(0, 0, c.size, c.size, 0, 0, 1, 1);
        EXPECT_EQ(PixelRgba(0, 0), c.want) << "filter " << c.minFilter << " size " << c.size;
    }
}

TEST(GxTextureKernels, EveryInstructionSetSamplesAsTheScalarSampler) {
    // An 8 x 8 texture of distinct texels sampled by each kernel set at coordinates that end on
    // and beside texel edges, below zero, past the texture, at its fixed-point limits and not
    // numbers at all: every texel must be the scalar sampler's.
    using namespace gx;
    std::vector<u32> texels(64);
    for (u32 i = 0; i < 64; ++i) texels[i] = 0xFF000000u | (i * 4u) | ((255u - i * 3u) << 8) | ((i * 37u % 251u) << 16);
    DecodedTexture tex;
    tex.levels[0] = TexLevel{texels.data(), 8, 8};
    tex.numLevels = 1;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {0.0f,     -0.0f,      0.0625f,  0.0625f - 1e-7f, 0.5f,  0.999f,  1.0f,  1.5f,   -0.01f,
                            -0.0625f, -1.0f,      -1.5f,    3.3f,            -7.9f, 1e5f,    -1e5f, 4.2e6f, -4.2e6f,
                            8.4e6f,   1e9f,       -1e9f,    inf,             -inf,  nan,     0.3f,  0.71f,  0.125f};
    const int n = static_cast<int>(sizeof coords / sizeof coords[0]);
    alignas(32) float s[kBatchPad] = {}, t[kBatchPad] = {};
    for (int i = 0; i < n; ++i) s[i] = coords[i], t[i] = coords[(i * 7 + 3) % n];
    const SpanKernels* sets[3];
    const int nsets = RunnableSpanKernels(sets);
    for (int j = 0; j < nsets; ++j) {
        const SpanKernels* k = sets[j];
        for (const u8 wrap : {GX_CLAMP, GX_REPEAT, GX_MIRROR})
            for (const bool linear : {false, true}) {
                Sampler sm{};
                sm.tex = &tex;
                sm.scaleS = sm.scaleT = 8.0f;
                sm.wrapS = sm.wrapT = wrap;
                sm.wrapKindS = sm.wrapKindT = static_cast<u8>(detail::WrapKindOf(wrap, 8));
                sm.magLinear = sm.minLinear = linear ? 1 : 0;
                alignas(32) u32 got[kBatchPad] = {};
                k->sample(sm, s, t, n, got);
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(got[i], detail::SampleLevel(tex.levels[0], s[i] * 8.0f, t[i] * 8.0f, linear, wrap, wrap))
                        << k->name << " wrap " << int(wrap) << (linear ? " linear" : " nearest") << " at " << s[i]
                        << ", " << t[i];
            }
    }
}

// ---- Texture coordinate generation ----------------------------------------------------------------------

// A 256 x 256 texture whose texel (u, v) is (u, v, 0): the colour shows the coordinate read.
std::vector<uint8_t> CoordinateTexture() {
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            uint8_t* p = &rgba[(v * 256 + u) * 4];
            p[0] = static_cast<uint8_t>(u), p[1] = static_cast<uint8_t>(v), p[2] = 0, p[3] = 255;
        }
    return TileRgba8(rgba, 256, 256);
}

struct GenVertex {
    float x, y;
    float nx, ny, nz;
    uint8_t r, g;
    float s, t;
};

// A 16 x 16 quad at the origin with position, normal, colour and texture coordinate 0 (and
// texture matrix index 0 when mtxIndex is not negative), through generator 0.
void DrawGenQuad(const GenVertex& c, int mtxIndex = -1) {
    GXClearVtxDesc();
    if (mtxIndex >= 0) GXSetVtxDesc(GX_VA_TEX0MTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    const float corners[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    GXBegin(GX_QUADS, GX_VTXFMT4, 4);
    for (const auto& p : corners) {
        if (mtxIndex >= 0) GXMatrixIndex1u8(static_cast<u8>(mtxIndex));
        GXPosition3f32(p[0], p[1], -10);
        GXNormal3f32(c.nx, c.ny, c.nz);
        GXColor4u8(c.r, c.g, 0, 255);
        GXTexCoord2f32(c.s, c.t);
    }
    GXEnd();
}

TEST_F(GxTexture, CoordinateGeneratorsTransformTheirSources) {
    std::vector<uint8_t> data = CoordinateTexture();
    GXTexObj obj;
    LoadTexture(obj, data.data(), 256, 256, GX_TF_RGBA8);
    OneTextureStage(GX_REPLACE);
    GXSetNumTexGens(1);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        GenVertex vertex;
        int mtxIndex;
        int u, v;  // texel read at pixel (8, 8)
    };
    const GenVertex plain{0, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f};
    const Case cases[] = {
        {"2x4 texture matrix", [] {
             const f32 m[2][4] = {{0.5f, 0, 0, 0.25f}, {0, 0.25f, 0, 0.5f}};
             GXLoadTexMtxImm(m, GX_TEXMTX3, GX_MTX2x4);
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX3);
         }, plain, -1, 128, 160},
        {"post-transform matrix", [] {
             const f32 m[3][4] = {{0.5f, 0, 0, 0.1f}, {0, 0.5f, 0, 0.2f}, {0, 0, 1, 0}};
             GXLoadTexMtxImm(m, GX_PTTEXMTX2, GX_MTX3x4);
             GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTTEXMTX2);
         }, plain, -1, 89, 115},
        {"normalised normal through a post-transform (reflection form)", [] {
             const f32 m[3][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}};
             GXLoadTexMtxImm(m, GX_PTTEXMTX0, GX_MTX3x4);
             GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_IDENTITY, GX_TRUE, GX_PTTEXMTX0);
         }, {0, 0, 0, 3, 4, 0, 0, 0, 0}, -1, 128, 204},
        {"colour source", [] { GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY); },
         {0, 0, 0, 0, 1, 64, 192, 0, 0}, -1, 64, 192},
        {"matrix index with the vertex", [] {
             const f32 swap[2][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}};
             GXLoadTexMtxImm(swap, GX_TEXMTX1, GX_MTX2x4);
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
         }, {0, 0, 0, 0, 1, 0, 0, 0.25f, 0.75f}, GX_TEXMTX1, 192, 64},
        {"position source", [] {
             const f32 m[2][4] = {{1.0f / 16, 0, 0, 0}, {0, 1.0f / 32, 0, 0}};
             GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX0);
         }, plain, -1, 136, 68},
        {"3x4 matrix divides by q", [] {
             const f32 m[3][4] = {{1.0f / 16, 0, 0, 0}, {0, 1.0f / 16, 0, 0}, {0, 0, 0, 2}};
             GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
         }, plain, -1, 68, 68},
        {"manual coordinate scale", [] {
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
             GXSetTexCoordScaleManually(GX_TEXCOORD0, GX_TRUE, 1, 1);
         }, {0, 0, 0, 0, 1, 0, 0, 100.5f, 30.5f}, -1, 100, 30},
    };
    for (const Case& c : cases) {
        GXSetTexCoordScaleManually(GX_TEXCOORD0, GX_FALSE, 0, 0);
        c.setUp();
        DrawGenQuad(c.vertex, c.mtxIndex);
        const Rgba got = PixelRgba(8, 8);
        EXPECT_EQ(got.r, c.u) << c.name;
        EXPECT_EQ(got.g, c.v) << c.name;
    }
}

TEST_F(GxTexture, ProjectedGeneratorIsPerspectiveCorrect) {
    // A floor receding from the eye under a perspective projection. Generator 0 projects the
    // positions from the eye (s = x/2 - z/2, t = y/2 - z/2, q = -z), so that s/q and t/q are
    // linear on the screen: any error of the interpolation shows as a bent coordinate.
    std::vector<uint8_t> data = CoordinateTexture();
    GXTexObj obj;
    LoadTexture(obj, data.data(), 256, 256, GX_TF_RGBA8);
    OneTextureStage(GX_REPLACE);
    Mtx44 proj;
    const float top = 0.375f, right = 0.5f;
    C_MTXFrustum(proj, top, -top, -right, right, 1.0f, 100.0f);
    GXSetProjection(proj, GX_PERSPECTIVE);
    const f32 m[3][4] = {{0.5f, 0, -0.5f, 0}, {0, 0.5f, -0.5f, 0}, {0, 0, -1, 0}};
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(-4, -1, -2);
    GXPosition3f32(4, -1, -2);
    GXPosition3f32(4, -1, -20);
    GXPosition3f32(-4, -1, -20);
    GXEnd();
    int checked = 0;
    for (int py = 300; py < 480; py += 7)
        for (int px = 200; px < 440; px += 9) {
            // s/q = (x/-z + 1)/2 with x/-z = xn * right; t/q likewise with y up.
            const double xn = 2.0 * (px + 0.5) / 640.0 - 1.0, yn = 1.0 - 2.0 * (py + 0.5) / 480.0;
            const double u = 256.0 * (xn * right + 1.0) / 2.0, v = 256.0 * (yn * top + 1.0) / 2.0;
            const Rgba got = PixelRgba(px, py);
            EXPECT_NEAR(got.r, std::floor(u), 1.0) << px << "," << py;
            EXPECT_NEAR(got.g, std::floor(v), 1.0) << px << "," << py;
            ++checked;
        }
    EXPECT_GT(checked, 500);
}

TEST_F(GxTexture, RunsWithAndWithoutQInOneBatchEachDivideByTheirOwn) {
    // Two 8 x 8 quads side by side in one tile under one state, generator 0 from the positions:
    // the matrix's q row gives q = 1 on one quad and q = 2 on the other. Their runs are drawn
    // together, so the quad without q must read as divided by 1 in either order of drawing.
    std::vector<uint8_t> data = CoordinateTexture();
    GXTexObj obj;
    LoadTexture(obj, data.data(), 256, 256, GX_TF_RGBA8);
    OneTextureStage(GX_REPLACE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
    auto quad = [](float x0, float q) {
        const f32 m[3][4] = {{1.0f / 16, 0, 0, 0}, {0, 1.0f / 16, 0, 0}, {0, 0, 0, q}};
        GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x0, 0, -10);
        GXPosition3f32(x0 + 8, 0, -10);
        GXPosition3f32(x0 + 8, 8, -10);
        GXPosition3f32(x0, 8, -10);
        GXEnd();
    };
    for (const bool projectiveFirst : {false, true}) {
        Clear(GXColor{0, 0, 0, 255});
        if (projectiveFirst) quad(8, 2), quad(0, 1);
        else quad(0, 1), quad(8, 2);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                // (x + 0.5) / 16 / q texture widths: a whole texel, 16 x + 8 or 8 x + 4.
                const int q = x < 8 ? 1 : 2;
                const Rgba got = PixelRgba(x, y);
                EXPECT_EQ(got.r, (16 * x + 8) / q) << x << "," << y << (projectiveFirst ? " q = 2 first" : " q = 1 first");
                EXPECT_EQ(got.g, (16 * y + 8) / q) << x << "," << y << (projectiveFirst ? " q = 2 first" : " q = 1 first");
            }
    }
}

// ---- The cache of decoded textures -----------------------------------------------------------------------

TEST_F(GxTexture, UnchangedTexturesAreDecodedOnceAndChangedOnesAfresh) {
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 3] = 255;
    std::vector<uint8_t> data = TileRgba8(rgba, 16, 16);
    GXTexObj obj;
    OneTextureStage(GX_REPLACE);
    const u32 before = GXHostTextureDecodeCount();
    for (int i = 0; i < 5; ++i) {
        LoadTexture(obj, data.data(), 16, 16, GX_TF_RGBA8);
        TexRect(0, 0, 16, 16, 0, 0, 1, 1);
    }
    EXPECT_EQ(PixelRgba(4, 4).r, 200);
    EXPECT_EQ(GXHostTextureDecodeCount() - before, 1u);
    // Invalidated but unchanged: the contents are checked, not decoded again.
    GXInvalidateTexAll();
    TexRect(0, 0, 16, 16, 0, 0, 1, 1);
    EXPECT_EQ(GXHostTextureDecodeCount() - before, 1u);
    // Changed and invalidated: decoded again.
    data[1] = 50;  // red of texel (0, 0)
    GXInvalidateTexAll();
    TexRect(0, 0, 16, 16, 0, 0, 1, 1);
    EXPECT_EQ(PixelRgba(0, 0).r, 50);
    EXPECT_EQ(PixelRgba(4, 4).r, 200);
    EXPECT_EQ(GXHostTextureDecodeCount() - before, 2u);
}

// Decoded textures are kept by address, as the hardware keeps what it loaded: a new texture
// written where one was decoded shows the old texels, load after load, until GXInvalidateTexAll;
// then the new ones, decoded once.
TEST_F(GxTexture, ANewTextureAtADecodedAddressShowsOnceTheCacheIsInvalidated) {
    std::vector<uint8_t> data = Tile8(std::vector<uint8_t>(8 * 4, 60), 8, 4);
    const std::vector<uint8_t> next = Tile8(std::vector<uint8_t>(8 * 4, 180), 8, 4);
    OneTextureStage(GX_REPLACE);
    const u32 before = GXHostTextureDecodeCount();
    // Loads a texture object on the buffer and draws it: the intensity shown and the decodes so far.
    auto draw = [&] {
        GXTexObj obj;
        LoadTexture(obj, data.data(), 8, 4, GX_TF_I8);
        TexRect(0, 0, 8, 4, 0, 0, 1, 1);
        return std::make_pair(PixelRgba(2, 2).r, GXHostTextureDecodeCount() - before);
    };
    EXPECT_EQ(draw(), std::make_pair(60, 1u));
    std::copy(next.begin(), next.end(), data.begin());
    EXPECT_EQ(draw(), std::make_pair(60, 1u));
    EXPECT_EQ(draw(), std::make_pair(60, 1u));
    GXInvalidateTexAll();
    EXPECT_EQ(draw(), std::make_pair(180, 2u));
    EXPECT_EQ(draw(), std::make_pair(180, 2u));
}

TEST_F(GxTexture, TextureCopiedIntoIsSeenFresh) {
    // The texture is drawn once, then a texture copy writes a blue picture into its memory.
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    std::vector<uint8_t> data = TileRgba8(rgba, 16, 16);
    GXTexObj obj;
    LoadTexture(obj, data.data(), 16, 16, GX_TF_RGBA8);
    OneTextureStage(GX_REPLACE);
    TexRect(100, 100, 116, 116, 0, 0, 1, 1);
    EXPECT_EQ(PixelRgba(108, 108), (Rgba{255, 255, 255, 255}));
    BaseState();
    Rect(0, 0, 16, 16, -10, 0, 0, 255);
    GXSetTexCopySrc(0, 0, 16, 16);
    GXSetTexCopyDst(16, 16, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(data.data(), GX_FALSE);
    OneTextureStage(GX_REPLACE);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TexRect(100, 100, 116, 116, 0, 0, 1, 1);
    EXPECT_EQ(PixelRgba(108, 108), (Rgba{0, 0, 255, 255}));
}

// A texture copy into the memory of a cached texture: the texture then shows what decoding the
// copied bytes gives (the same texture on a copy of the bytes shows it), whether the copy filled
// the cached texels itself (an RGBA8 texture of the copy's size) or the texture is decoded
// afresh; later checks find the bytes unchanged, or changed by the processor. Every buffer a
// texture is loaded from lives to the end: the cache is keyed by address, and a buffer freed and
// handed out again would rightly show the texels decoded there before.
TEST_F(GxTexture, TexturesCopiedIntoShowTheCopiedBytes) {
    struct Case {
        const char* name;
        GXTexFmt copyFmt;
        GXBool mip;
        int srcW, srcH, dstW, dstH;
        GXTexFmt texFmt;
        int texW, texH;
        bool filled;  // the copy fills the cached texels: no decode
    };
    const Case cases[] = {
        {"RGBA8 of the copy's size", GX_TF_RGBA8, GX_FALSE, 16, 16, 16, 16, GX_TF_RGBA8, 16, 16, true},
        {"RGBA8 at half size", GX_TF_RGBA8, GX_TRUE, 32, 32, 16, 16, GX_TF_RGBA8, 16, 16, true},
        {"RGBA8 beyond a smaller source", GX_TF_RGBA8, GX_FALSE, 13, 11, 16, 16, GX_TF_RGBA8, 16, 16, true},
        {"RGBA8 over several hash blocks", GX_TF_RGBA8, GX_FALSE, 200, 256, 200, 256, GX_TF_RGBA8, 200, 256, true},
        {"RGBA8 read at another size", GX_TF_RGBA8, GX_FALSE, 16, 16, 16, 16, GX_TF_RGBA8, 8, 16, false},
        {"red read as intensity", GX_CTF_R8, GX_FALSE, 16, 16, 16, 16, GX_TF_I8, 16, 16, false},
    };
    std::list<std::vector<uint8_t>> buffers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t size = std::max(GXGetTexBufferSize(static_cast<u16>(c.texW), static_cast<u16>(c.texH), c.texFmt, GX_FALSE, 0),
                                     GXGetTexBufferSize(static_cast<u16>(c.dstW), static_cast<u16>(c.dstH), c.copyFmt, GX_FALSE, 0));
        std::vector<uint8_t>& data = buffers.emplace_back(size, 0x5A);
        GXTexObj obj, other;
        // Draws the texture on data at (100, 100) and on a copy of its bytes at (320, 100); both
        // must show the same.
        auto showsItsBytes = [&]() -> ::testing::AssertionResult {
            std::vector<uint8_t>& bytes = buffers.emplace_back(data);
            OneTextureStage(GX_REPLACE);
            LoadTexture(obj, data.data(), c.texW, c.texH, c.texFmt);
            TexRect(100, 100, 100.0f + c.texW, 100.0f + c.texH, 0, 0, 1, 1);
            LoadTexture(other, bytes.data(), c.texW, c.texH, c.texFmt);
            TexRect(320, 100, 320.0f + c.texW, 100.0f + c.texH, 0, 0, 1, 1);
            std::vector<uint8_t> a(static_cast<size_t>(c.texW) * c.texH * 4), b(a.size());
            GXHostReadEfb(100, 100, c.texW, c.texH, a.data(), nullptr);
            GXHostReadEfb(320, 100, c.texW, c.texH, b.data(), nullptr);
            if (a != b) return ::testing::AssertionFailure() << "the texture does not show its bytes";
            return ::testing::AssertionSuccess();
        };
        Clear(GXColor{0, 0, 0, 255});
        EXPECT_TRUE(showsItsBytes());  // cached
        BaseState();
        Rect(0, 0, 256, 256, -20, 90, 30, 200);
        Rect(3, 2, 9, 14, -10, 250, 120, 10);
        Rect(10, 5, 190, 8, -10, 20, 240, 60);
        Rect(5, 20, 25, 250, -10, 255, 255, 255);
        GXSetTexCopySrc(0, 0, static_cast<u16>(c.srcW), static_cast<u16>(c.srcH));
        GXSetTexCopyDst(static_cast<u16>(c.dstW), static_cast<u16>(c.dstH), c.copyFmt, c.mip);
        GXCopyTex(data.data(), GX_FALSE);
        ASSERT_NE(std::count(data.begin(), data.end(), 0x5A), static_cast<long>(data.size()));
        u32 before = GXHostTextureDecodeCount();
        EXPECT_TRUE(showsItsBytes());
        EXPECT_EQ(GXHostTextureDecodeCount() - before, c.filled ? 1u : 2u);  // the copy of the bytes, and ...
        // Unchanged: checked, not decoded again.
        GXInvalidateTexAll();
        before = GXHostTextureDecodeCount();
        EXPECT_TRUE(showsItsBytes());
        EXPECT_EQ(GXHostTextureDecodeCount() - before, 1u);
        // Rewritten by the processor: decoded afresh.
        data[0] ^= 0xFF;
        data[1] ^= 0xFF;
        GXInvalidateTexAll();
        before = GXHostTextureDecodeCount();
        EXPECT_TRUE(showsItsBytes());
        EXPECT_EQ(GXHostTextureDecodeCount() - before, 2u);
    }
}

// Leaves a byte pattern in the stack below the caller, where the next calls' locals lie.
__attribute__((noinline)) void FillStack(uint8_t value) {
    volatile uint8_t bytes[4096];
    for (volatile uint8_t& b : bytes) b = value;
}

// A texture copy that writes the bytes a cached texture was decoded from (a picture baked as
// before, drawn again or written from a reused copy) leaves its texels: it is not decoded again.
// Other bytes are decoded afresh, or filled by the copy (an RGBA8 texture of its size).
TEST_F(GxTexture, ACopyOfTheBytesATextureHoldsLeavesItsTexels) {
    struct Case {
        const char* name;
        GXTexFmt copyFmt, texFmt;
        bool reuse;
        u32 decodes[5];  // at each show: the same picture, again, another, the first, the first again
    };
    const Case cases[] = {
        {"RGBA8 copied again", GX_TF_RGBA8, GX_TF_RGBA8, true, {0, 0, 0, 1, 0}},
        {"RGBA8 drawn again", GX_TF_RGBA8, GX_TF_RGBA8, false, {0, 0, 0, 0, 0}},
        {"red read as intensity, copied again", GX_CTF_R8, GX_TF_I8, true, {1, 0, 1, 1, 0}},
        {"red read as intensity, drawn again", GX_CTF_R8, GX_TF_I8, false, {1, 0, 1, 1, 0}},
    };
    std::list<std::vector<uint8_t>> buffers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXHostForgetReusedCopies();
        std::vector<uint8_t>& data = buffers.emplace_back(GXGetTexBufferSize(32, 32, GX_TF_RGBA8, GX_FALSE, 0), 0);
        auto bake = [&](uint8_t red, uint8_t stack) {
            GXHostSetCopyReuse(c.reuse ? GX_TRUE : GX_FALSE);
            FillStack(stack);  // the same registers whatever the stack held
            BaseState();
            GXSetScissor(0, 0, 32, 32);  // as a bake draws: within the copied rectangle
            Rect(0, 0, 32, 32, -10, red, 0, 255);
            GXSetTexCopySrc(0, 0, 32, 32);
            GXSetTexCopyDst(32, 32, c.copyFmt, GX_FALSE);
            GXCopyTex(data.data(), GX_TRUE);
            GXHostSetCopyReuse(GX_FALSE);
        };
        // The red shown and the decodes it took.
        auto show = [&] {
            const u32 before = GXHostTextureDecodeCount();
            GXTexObj obj;
            GXSetScissor(0, 0, 640, 480);
            OneTextureStage(GX_REPLACE);
            LoadTexture(obj, data.data(), 32, 32, c.texFmt);
            TexRect(100, 100, 132, 132, 0, 0, 1, 1);
            return std::make_pair(static_cast<int>(PixelRgba(116, 116).r), GXHostTextureDecodeCount() - before);
        };
        GXSetTexCopySrc(0, 0, 32, 32);
        GXSetTexCopyDst(32, 32, c.copyFmt, GX_FALSE);
        GXCopyTex(data.data(), GX_TRUE);  // the rectangle as every bake below finds it
        show();                           // and the registers
        const uint8_t reds[5] = {200, 200, 40, 200, 200};
        for (int i = 0; i < 5; ++i) {
            bake(reds[i], static_cast<uint8_t>(0x11 * (i + 1)));
            EXPECT_EQ(show(), std::make_pair(static_cast<int>(reds[i]), c.decodes[i])) << "show " << i;
        }
        EXPECT_EQ(GXHostReusedCopyCount(), c.reuse ? 3u : 0u);
    }
}

// Texture copies hash the bytes they write in blocks on the workers: the blocks' hashes combine
// to the hash of the whole.
TEST(GxTextureHash, BlockHashesCombineToTheWholeHash) {
    std::vector<uint8_t> bytes(3 * gx::kHashBlock + 77);
    std::mt19937 rng(7);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const size_t sizes[] = {0, 1, 31, 100, gx::kHashBlock - 1, gx::kHashBlock, gx::kHashBlock + 1,
                            2 * gx::kHashBlock, bytes.size()};
    for (size_t n : sizes) {
        std::vector<u64> blocks(gx::HashBlockCount(n));
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = gx::HashOfBlock(bytes.data(), n, i);
        EXPECT_EQ(gx::CombineBlockHashes(blocks.data(), n), gx::HashBytes(bytes.data(), n)) << n << " bytes";
    }
    // One byte changed anywhere changes the hash.
    const u64 whole = gx::HashBytes(bytes.data(), bytes.size());
    for (size_t at : {size_t{0}, gx::kHashBlock - 1, gx::kHashBlock, bytes.size() - 1}) {
        bytes[at] ^= 1;
        EXPECT_NE(gx::HashBytes(bytes.data(), bytes.size()), whole) << "byte " << at;
        bytes[at] ^= 1;
    }
}

// A big level is decoded on the pool by bands of tile rows: the texels are those of a decode on
// one thread, whatever the format, with tiles cut by the right and bottom edges.
TEST_F(GxTexture, BigLevelsDecodeTheSameOnAnyNumberOfThreads) {
    const u32 formats[] = {GX_TF_RGBA8, GX_TF_CMPR, GX_TF_I4, GX_TF_C8, GX_TF_RGB5A3, GX_TF_IA8};
    std::mt19937 rng(11);
    std::vector<uint32_t> palette(256);
    for (uint32_t& p : palette) p = rng();
    for (const u32 format : formats) {
        for (const auto& size : {std::pair<int, int>{517, 301}, std::pair<int, int>{1024, 1024}}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.first << " x " << size.second);
            std::vector<uint8_t> data(gx::LevelSize(format, size.first, size.second));
            for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
            std::vector<uint32_t> one(static_cast<size_t>(size.first) * size.second, 0xdeadbeef), many = one;
            GXHostSetThreads(1);
            ASSERT_TRUE(gx::DecodeLevel(format, data.data(), size.first, size.second, palette.data(), 256, one.data()));
            GXHostSetThreads(8);
            ASSERT_TRUE(gx::DecodeLevel(format, data.data(), size.first, size.second, palette.data(), 256, many.data()));
            EXPECT_TRUE(one == many);
        }
    }
}

TEST_F(GxTexture, TexturedPictureDoesNotDependOnThreadCount) {
    std::vector<uint8_t> data = CoordinateTexture();
    GXTexObj obj;
    auto draw = [&] {
        Clear(GXColor{0, 0, 0, 255});
        LoadTexture(obj, data.data(), 256, 256, GX_TF_RGBA8, GX_TEXMAP0, GX_REPEAT, GX_MIRROR, GX_LINEAR);
        OneTextureStage(GX_MODULATE);
        DrawTextured(GX_TRIANGLES, {{10, 10, -10, 255, 128, 64, 255, -0.3f, 0.2f},
                                    {630, 40, -10, 90, 255, 200, 255, 2.7f, -0.4f},
                                    {200, 470, -10, 255, 255, 255, 255, 0.5f, 3.1f}});
        return ReadFrame();
    };
    const std::vector<uint8_t> one = draw();
    GXHostSetThreads(4);
    EXPECT_TRUE(one == draw());
}

}  // namespace
