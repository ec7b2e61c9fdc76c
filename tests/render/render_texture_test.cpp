// Texture and palette descriptors: the display context's pools and groups, the upload rules, the
// palette conversions, the tile-layout conversion, copies of the frame buffer into textures, and
// a textured quad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "render/texture/ngcgx_texturedesc.h"
#include "render/texture/texutils.h"
#include "tests/render/render_support.h"

using namespace rendertest;

namespace {

// Image memory on a 128-byte boundary (what texture files and decoded images give).
struct AlignedImage {
    // The size is rounded up to a multiple of 128 because std::aligned_alloc expects a multiple of
    // the alignment: a request for 480 bytes takes 512, one for 4 bytes takes 128. The guard is
    // extra room after the image, which tests fill with a marker to see whether a conversion or
    // copy runs past the end.
    explicit AlignedImage(size_t n, size_t guard = 0) : size(n), data(static_cast<uint8_t*>(std::aligned_alloc(128, (n + guard + 127) / 128 * 128))) {
        // Zeroes the guard and the rounding as well as the image. Several tests set a few bytes
        // and count on the remaining pixels being zero.
        std::memset(data, 0, (n + guard + 127) / 128 * 128);
    }
    ~AlignedImage() { std::free(data); }
    // The struct owns its block and frees it in the destructor, so a copy would free the same
    // memory twice.
    AlignedImage(const AlignedImage&) = delete;
    AlignedImage& operator=(const AlignedImage&) = delete;
    // The requested size without guard or rounding, so data + size is the first guard byte.
    size_t size;
    uint8_t* data;
};

// A descriptor over an image, as the layout conversions see it.
struct PlainDesc : E3D_TextureDesc {
    // Binding does nothing here. Tests that use this type call the CTexUtils conversions
    // themselves, so no conversion happens behind their back.
    void BindTextureTo(int) override {}
};
struct Desc {
    // Uploads a single level. The conversions work in the memory passed in, and the tests read
    // their results from that same image, so it has to outlive the descriptor.
    Desc(E3D_EPixelFormat format, unsigned w, unsigned h, uint8_t* data) { d.Upload(format, w, h, data, 1); }
    PlainDesc d;
};

// Offset of pixel (x, y) in the tile layouts, written from the layout's description.
size_t Tiled8(unsigned x, unsigned y, unsigned w) {
    // Tiles are 8 x 4 pixels of one byte, 32 bytes each, and a row of tiles counts a part tile as
    // a whole one. Pixel (9, 5) of a 16-wide image lies in tile 1 * 2 + 1 = 3, at row 1 and column
    // 1 inside it: 3 * 32 + 8 + 1 = 105.
    return ((y / 4) * ((w + 7) / 8) + x / 8) * 32 + (y % 4) * 8 + x % 8;
}
size_t Tiled32(unsigned x, unsigned y, unsigned w) {
    // Tiles are 4 x 4 pixels in 64 bytes, split into a half of alpha and red pairs and a half of
    // green and blue pairs. The result is the offset of the alpha byte; red is at +1, green at +32
    // and blue at +33. Pixel (1, 2) of an 8-wide image gives 2 * (2 * 4 + 1) = 18.
    return ((y / 4) * ((w + 3) / 4) + x / 4) * 64 + 2 * ((y % 4) * 4 + x % 4);
}

// Reads the high byte first whatever the host's byte order, since the converted words are stored
// big-endian.
unsigned Word(const uint8_t* p) { return (static_cast<unsigned>(p[0]) << 8) | p[1]; }

// Deterministic filler: the same n and seed give the same bytes on every run, so a failure can be
// reproduced. With seed 1 the first two bytes are 0 and 187.
std::vector<uint8_t> Pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 13);
    return v;
}

// ---- Pools and groups ----------------------------------------------------------------------------------

using RenderPools = RenderTest;

TEST_F(RenderPools, FirstFreeEntryAndGroupsOfBothPools) {
    AlignedImage image(16 * 16 * 4), palette(256 * 4);
    // Each call takes one entry of the texture pool for the group set last by TextureGroup. The
    // order of the group changes below therefore decides what DestroyTextureGroup frees.
    auto texture = [&] {
        return m_poDC->poCreateTexture(16, 16, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_LINEAR,
                                       E3D_MINF_LINEAR, 1);
    };
    // Group 8 receives a, pa and later c, while group 11 receives b and pb. Returning to group 8
    // after group 11 shows that the members of a group need not be neighbours in the pool.
    m_poDC->TextureGroup(8);
    E3D_TextureDesc* a = texture();
    E3D_TextureDesc* pa = m_poDC->poCreateCLUT(256, E3D_PF_RGBA32, palette.data);
    m_poDC->TextureGroup(11);
    E3D_TextureDesc* b = texture();
    E3D_TextureDesc* pb = m_poDC->poCreateCLUT(16, E3D_PF_RGB24, palette.data);
    m_poDC->TextureGroup(8);
    E3D_TextureDesc* c = texture();
    ASSERT_TRUE(a && b && c && pa && pb);
    // Entries are handed out by the lowest free index, whatever the group: a, b and c sit at 0, 1
    // and 2 although b belongs to another group.
    EXPECT_EQ(a, m_poDC->poGetTextureDesc(0));
    EXPECT_EQ(b, m_poDC->poGetTextureDesc(1));
    EXPECT_EQ(c, m_poDC->poGetTextureDesc(2));
    // The texture pool has 1024 entries, so 1024 is the first index out of range and gives null.
    EXPECT_EQ(m_poDC->poGetTextureDesc(1024), nullptr);
    // A palette is described as an image one row high, with its entry count as the width.
    EXPECT_EQ(pb->uiWidth(), 16u);
    EXPECT_EQ(pb->uiHeight(), 1u);

    // One call frees the group's entries in both pools. The pointers refer to pool entries, so
    // they can still be read afterwards, and the format E3D_PF_NONE marks an entry as free.
    m_poDC->DestroyTextureGroup(8);
    EXPECT_EQ(a->ePixelFormat(), E3D_PF_NONE);
    EXPECT_EQ(pa->ePixelFormat(), E3D_PF_NONE);
    EXPECT_EQ(b->ePixelFormat(), E3D_PF_RGBA32);
    EXPECT_EQ(pb->ePixelFormat(), E3D_PF_RGB24);
    // Freed entries come back in index order; the palette pool likewise.
    m_poDC->TextureGroup(12);
    EXPECT_EQ(texture(), a);
    EXPECT_EQ(texture(), c);
    // Indices 0 and 2 have just been refilled and b still holds 1, so the next free entry is 3.
    EXPECT_EQ(texture(), m_poDC->poGetTextureDesc(3));
    // In the palette pool pb still holds index 1, so the freed entry 0 is the one that comes back.
    EXPECT_EQ(m_poDC->poCreateCLUT(4, E3D_PF_RGBA32, palette.data), pa);

    // Destroying what is not in use changes nothing.
    m_poDC->DestroyTexture(pa);  // a palette, not in the texture pool
    // pa is in use again since the creation just above. DestroyTexture must leave it alone,
    // because it looks for its argument among the textures.
    EXPECT_EQ(pa->ePixelFormat(), E3D_PF_RGBA32);
    m_poDC->DestroyClut(pb);
    // The second call meets an entry that is already free. It must not disturb the pool: the next
    // creation still gets pb, the lowest free palette entry.
    m_poDC->DestroyClut(pb);
    EXPECT_EQ(m_poDC->poCreateCLUT(4, E3D_PF_RGBA32, palette.data), pb);

    // With both pools emptied, numbering starts again at index 0, the entry a points to.
    m_poDC->DestroyAllTextures();
    m_poDC->DestroyAllCluts();
    EXPECT_EQ(texture(), a);
}

TEST_F(RenderPools, FullPoolsGiveNull) {
    // All descriptors can share one image and one palette, because creating them converts nothing;
    // conversion waits for a bind.
    AlignedImage image(8 * 8 * 4), palette(16 * 4);
    for (int i = 0; i < 1024; ++i)
        ASSERT_NE(m_poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_LINEAR,
                                          E3D_MINF_LINEAR, 1),
                  nullptr);
    EXPECT_EQ(m_poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_LINEAR,
                                      E3D_MINF_LINEAR, 1),
              nullptr);
    // The palette pool has its own limit of 512 entries and fills up independently of the texture
    // pool, which is full at this point.
    for (int i = 0; i < 512; ++i) ASSERT_NE(m_poDC->poCreateCLUT(16, E3D_PF_RGBA32, palette.data), nullptr);
    EXPECT_EQ(m_poDC->poCreateCLUT(16, E3D_PF_RGBA32, palette.data), nullptr);
}

// ---- Upload rules ---------------------------------------------------------------------------------------

TEST(RenderTextureFormats, NamesAndSizes) {
    // E3D_PF_NONE and values outside the named formats give a null pointer, not an empty string,
    // so a caller that prints the name has to pass a named format.
    EXPECT_EQ(szGetTexFormat(E3D_PF_NONE), nullptr);
    EXPECT_STREQ(szGetTexFormat(E3D_PF_RGBA32), "E3D_PF_RGBA32");
    EXPECT_STREQ(szGetTexFormat(E3D_PF_GRAYf), "E3D_PF_GRAYf");
    EXPECT_STREQ(szGetTexFormat(E3D_PF_ALPHA), "E3D_PF_ALPHA");
    EXPECT_EQ(szGetTexFormat(static_cast<E3D_EPixelFormat>(17)), nullptr);
    const struct {
        E3D_EPixelFormat format;
        // Bytes counted for 64 x 32 = 2048 texels: four a texel for RGBA32 and GRAYf, three for
        // RGB24, two for RGB1A16. E3D_PF_S3TC is counted at a full byte a texel (2048), while
        // E3D_PF_DXT1 is counted at half a byte (1024).
        long size;
    } sizes[] = {{E3D_PF_RGBA32, 8192}, {E3D_PF_RGB24, 6144}, {E3D_PF_RGB1A16, 4096}, {E3D_PF_PAL8, 2048},
                 {E3D_PF_PAL4, 1024},   {E3D_PF_S3TC, 2048},  {E3D_PF_DXT1, 1024},    {E3D_PF_DXT5, 2048},
                 {E3D_PF_GRAYf, 8192},  {E3D_PF_ALPHA, 2048}, {E3D_PF_NONE, 0}};
    for (const auto& s : sizes) EXPECT_EQ(lTexFormatSize(s.format, 64, 32), s.size) << s.format;
    // A compressed image holds half a byte a texel, whatever its counted size.
    EXPECT_EQ(lTexFormatBytes(E3D_PF_S3TC, 64, 32), 1024);
}

using RenderUpload = RenderTest;

TEST_F(RenderUpload, HardwareFormatsWrapsAndFilters) {
    // Large enough for the biggest case below, 320 x 240 x 4 = 307200 bytes, so each case can use
    // the same memory.
    AlignedImage image(512 * 512 * 4);
    struct Case {
        E3D_EPixelFormat format;
        unsigned w, h;
        E3D_EWrapMode s, t;
        u32 gxFormat;
        // Expected colour-index flag of the texture object: 1 for the two paletted formats, 0 for
        // the direct ones.
        u8 ci;
        u8 gxS, gxT;
    };
    // Repeat and mirror survive only on an axis whose size is a power of two; on other axes the
    // hardware wrap becomes clamp. For 320 x 240 both axes are clamped, while for 64 x 48 the S
    // axis keeps its repeat and T is clamped.
    const Case cases[] = {
        {E3D_PF_RGBA32, 320, 240, E3D_WM_REPEAT, E3D_WM_REPEAT, GX_TF_RGBA8, 0, GX_CLAMP, GX_CLAMP},
        {E3D_PF_RGBA32, 256, 128, E3D_WM_MIRROR, E3D_WM_REPEAT, GX_TF_RGBA8, 0, GX_MIRROR, GX_REPEAT},
        {E3D_PF_RGB1A16, 64, 48, E3D_WM_REPEAT, E3D_WM_MIRROR, GX_TF_RGB5A3, 0, GX_REPEAT, GX_CLAMP},
        {E3D_PF_PAL8, 64, 64, E3D_WM_CLAMP_TO_EDGE, E3D_WM_REPEAT, GX_TF_C8, 1, GX_CLAMP, GX_REPEAT},
        {E3D_PF_PAL4, 64, 64, E3D_WM_REPEAT, E3D_WM_CLAMP, GX_TF_C4, 1, GX_REPEAT, GX_CLAMP},
        {E3D_PF_S3TC, 64, 64, E3D_WM_REPEAT, E3D_WM_REPEAT, GX_TF_CMPR, 0, GX_REPEAT, GX_REPEAT},
        {E3D_PF_GRAY8, 64, 64, E3D_WM_REPEAT, E3D_WM_REPEAT, GX_TF_I8, 0, GX_REPEAT, GX_REPEAT},
        {E3D_PF_ALPHA, 64, 64, E3D_WM_MIRROR, E3D_WM_MIRROR, GX_TF_I8, 0, GX_MIRROR, GX_MIRROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(szGetTexFormat(c.format));
        // The creation call takes the T wrap before the S wrap, hence c.t ahead of c.s. Swapping
        // them would go unnoticed in the cases whose two wraps are equal. The cast works because
        // the context's pool holds NGCGX_TextureDesc entries.
        auto* d = static_cast<NGCGX_TextureDesc*>(m_poDC->poCreateTexture(
            static_cast<int>(c.w), static_cast<int>(c.h), c.format, image.data, c.t, c.s, E3D_MAGF_NEAREST,
            E3D_MINF_NEAREST_MIPMAP_LINEAR, 1));
        ASSERT_NE(d, nullptr);
        const GXTexObj& o = d->roTexObj();
        EXPECT_EQ(o.format, c.gxFormat);
        EXPECT_EQ(o.ci, c.ci);
        EXPECT_EQ(o.width, c.w);
        EXPECT_EQ(o.height, c.h);
        EXPECT_EQ(o.wrapS, c.gxS);
        EXPECT_EQ(o.wrapT, c.gxT);
        // Nearest asked of a fresh descriptor takes effect (the hardware starts linear).
        EXPECT_EQ(o.magFilter, GX_NEAR);
        EXPECT_EQ(o.minFilter, GX_NEAR_MIP_LIN);
        // With a single level the object stays without mipmaps and its level range ends at 0, even
        // though the minification filter asked for is a mipmap filter.
        EXPECT_EQ(o.maxLod, 0.0f);
        EXPECT_EQ(o.mipmap, 0);
        EXPECT_EQ(d->pucImage(), image.data);  // aligned, whole tiles: no copy
        // After creation the pixels are still linear: the descriptor is not valid and its tiling
        // is pending until the first bind.
        EXPECT_FALSE(d->bIsValid());
        EXPECT_TRUE(d->bSwizzlePending());
        // Frees the entry, so the next case gets the same one back. That case's filter checks then
        // also show that nothing of this texture's state is left in it.
        m_poDC->DestroyTexture(d);
    }
}

TEST_F(RenderUpload, MinificationFilterMapping) {
    AlignedImage image(64 * 64 * 4);
    const std::pair<E3D_EMinFilter, u8> cases[] = {
        {E3D_MINF_NEAREST, GX_NEAR},
        {E3D_MINF_LINEAR, GX_LINEAR},
        {E3D_MINF_NEAREST_MIPMAP_NEAREST, GX_NEAR_MIP_NEAR},
        {E3D_MINF_NEAREST_MIPMAP_LINEAR, GX_NEAR_MIP_LIN},
        {E3D_MINF_LINEAR_MIPMAP_NEAREST, GX_LIN_MIP_NEAR},
        {E3D_MINF_LINEAR_MIPMAP_LINEAR, GX_LIN_MIP_LIN},
    };
    // A descriptor outside the context's pools, which works without a group. The same one goes
    // through all six filters, so each setting has to replace the one before it.
    NGCGX_TextureDesc d;
    d.Upload(E3D_PF_RGBA32, 64, 64, image.data, 1);
    for (const auto& c : cases) {
        d.MinFilter(c.first);
        EXPECT_EQ(d.roTexObj().minFilter, c.second) << c.first;
        EXPECT_EQ(d.eMinFilter(), c.first);
    }
}

TEST_F(RenderUpload, UnalignedOrPartTileImagesAreCopiedIntoAlignedMemory) {
    // The extra 128 bytes leave room for starting the image 4 bytes in, which breaks its alignment
    // on purpose.
    AlignedImage image(64 * 64 * 4 + 128);
    const std::vector<uint8_t> bytes = Pattern(64 * 64 * 4, 1);
    std::memcpy(image.data + 4, bytes.data(), bytes.size());
    E3D_TextureDesc* d = m_poDC->poCreateTexture(64, 64, E3D_PF_RGBA32, image.data + 4, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    ASSERT_NE(d, nullptr);
    // The descriptor now has a buffer of its own on a 128-byte boundary. The texture object must
    // point at that buffer too, or the hardware would sample the unaligned source.
    EXPECT_NE(d->pucImage(), image.data + 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->pucImage()) % 128, 0u);
    EXPECT_EQ(std::memcmp(d->pucImage(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(static_cast<NGCGX_TextureDesc*>(d)->roTexObj().image, d->pucImage());

    // Width 60 of an 8-bit format: warned about, uploaded, and given whole tiles of its own.
    std::vector<uint8_t> narrow = Pattern(60 * 8, 2);
    AlignedImage narrowImage(narrow.size());
    std::memcpy(narrowImage.data, narrow.data(), narrow.size());
    E3D_TextureDesc* n = m_poDC->poCreateTexture(60, 8, E3D_PF_PAL8, narrowImage.data, E3D_WM_REPEAT, E3D_WM_REPEAT,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->pucImage(), narrowImage.data);
    // Until it is bound, the private copy holds the pixels in their linear order.
    EXPECT_EQ(std::memcmp(n->pucImage(), narrow.data(), narrow.size()), 0);
    // 60 is not a power of two, so the repeat asked for has become clamp, and the descriptor
    // reports the mode in force instead of the one requested.
    EXPECT_EQ(n->eSWrapMode(), E3D_WM_CLAMP);
    // Binding tiles it in its own buffer, the last tile of each row padded with zero.
    n->BindTextureTo(0);
    EXPECT_TRUE(n->bIsValid());
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 60; ++x) ASSERT_EQ(n->pucImage()[Tiled8(x, y, 60)], narrow[y * 60 + x]) << x << "," << y;
        for (unsigned x = 60; x < 64; ++x) ASSERT_EQ(n->pucImage()[Tiled8(x, y, 60)], 0) << x << "," << y;
    }
    EXPECT_EQ(std::memcmp(narrowImage.data, narrow.data(), narrow.size()), 0);  // the source stays
    // Changed source pixels reach the copy at the next bind.
    narrowImage.data[3 * 60 + 59] = 0x42;
    n->Invalidate();
    n->BindTextureTo(0);
    EXPECT_EQ(n->pucImage()[Tiled8(59, 3, 60)], 0x42);
}

TEST_F(RenderUpload, DownloadCopiesAtMostTheImage) {
    AlignedImage image(16 * 16 * 4);
    const std::vector<uint8_t> bytes = Pattern(image.size, 3);
    std::memcpy(image.data, bytes.data(), bytes.size());
    Desc d(E3D_PF_RGBA32, 16, 16, image.data);
    std::vector<uint8_t> out(2000, 0xEE);
    // Asks for fewer bytes than the image's 1024. Exactly 1000 are written, and the marker right
    // after them stays.
    d.d.Download(out.data(), 1000);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data(), 1000), 0);
    EXPECT_EQ(out[1000], 0xEE);
    // Asks for 16 bytes more than the image holds. The copy stops at the image's end, so the first
    // byte beyond it keeps its marker.
    std::vector<uint8_t> all(image.size + 16, 0xEE);
    d.d.Download(all.data(), static_cast<unsigned long>(all.size()));
    EXPECT_EQ(all[image.size], 0xEE);
}

TEST_F(RenderUpload, TexturesFromATplDescriptorAreValidAtOnce) {
    AlignedImage texels(32 * 32 * 4);
    // The header brings its own wraps, filters and level range, and these must reach the texture
    // object as they are.
    TPLHeader header{32, 32, GX_TF_RGBA8, texels.data, GX_REPEAT, GX_MIRROR, GX_LIN_MIP_LIN, GX_NEAR, 0.5f, 0, 0, 3, 0};
    TPLDescriptor tpl{&header, nullptr};
    NGCGX_TextureDesc d;
    d.Upload(E3D_PF_RGBA32, 32, 32, &tpl);
    // Texels from such a descriptor count as already laid out in tiles, so nothing is pending.
    // Tiling them at a bind would scramble them.
    EXPECT_TRUE(d.bIsValid());
    EXPECT_FALSE(d.bSwizzlePending());
    EXPECT_EQ(d.pucImage(), texels.data);
    const GXTexObj& o = d.roTexObj();
    EXPECT_EQ(o.wrapS, GX_REPEAT);
    EXPECT_EQ(o.wrapT, GX_MIRROR);
    EXPECT_EQ(o.mipmap, 1);
    EXPECT_EQ(o.maxLod, 3.0f);
    EXPECT_EQ(o.magFilter, GX_NEAR);
    d.BindTextureTo(1);
    EXPECT_EQ(Regs().texMap[1].image, texels.data);
    // The descriptor drops its pointer to the texels but must not free them: they belong to the
    // AlignedImage, whose destructor frees them.
    d.DestroyTexture();
    EXPECT_EQ(d.pucImage(), nullptr);
}

// ---- Binding -------------------------------------------------------------------------------------------

TEST_F(RenderUpload, BindingConvertsOnceAndProgramsStageZero) {
    AlignedImage image(8 * 8 * 4);
    const std::vector<uint8_t> linear = Pattern(image.size, 4);
    std::memcpy(image.data, linear.data(), linear.size());
    E3D_TextureDesc* d = m_poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    // Binding to unit 2 tiles the image in its own memory and loads texture map 2, while stage 0
    // of the colour combiner is set to read map 0 whatever unit was given.
    m_poDC->CurrentTexture(d, 2);
    EXPECT_TRUE(d->bIsValid());
    const std::vector<uint8_t> once(image.data, image.data + image.size);
    EXPECT_NE(once, linear);
    // The alpha byte leads each pair in the tile layout: it goes from linear offset (2 * 8 + 1) *
    // 4 + 3 = 71 to tiled offset 18.
    EXPECT_EQ(image.data[Tiled32(1, 2, 8)], linear[(2 * 8 + 1) * 4 + 3]);  // alpha of (1, 2)
    // A reference to the live registers, so the checks after later binds see the new state through
    // it.
    const gx::Regs& g = Regs();
    EXPECT_EQ(g.texMapLoaded[2], 1);
    EXPECT_EQ(g.texMap[2].image, image.data);
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP0);
    // The combiner's inputs are a, b, c and d in this order, and it computes d plus a blend of a
    // and b by c. Texture in b and rasterised colour in c multiply the two.
    EXPECT_EQ(g.tev[0].color.in[1], GX_CC_TEXC);
    EXPECT_EQ(g.tev[0].color.in[2], GX_CC_RASC);
    EXPECT_EQ(g.tev[0].alpha.in[1], GX_CA_TEXA);
    EXPECT_EQ(g.tev[0].alpha.in[2], GX_CA_RASA);

    // The descriptor is valid, so this bind leaves the bytes alone. A second tiling would move
    // bytes that are already in their tiled places.
    m_poDC->CurrentTexture(d, 0);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), once);
    // Changed pixels: the next bind converts again.
    std::memcpy(image.data, linear.data(), linear.size());
    // Without Invalidate the descriptor would still count as valid, and the linear bytes just
    // written would be sampled as if they were tiled.
    d->Invalidate();
    m_poDC->CurrentTexture(d, 0);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), once);
    m_poDC->CurrentTexture(nullptr, 0);  // nothing

    // An intensity texture: the colour is the rasterised one, the alpha the texture's.
    AlignedImage gray(8 * 4);
    E3D_TextureDesc* i = m_poDC->poCreateTexture(8, 4, E3D_PF_GRAY8, gray.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    m_poDC->CurrentTexture(i, 0);
    // The rasterised colour sits in input d with b at zero, so it passes through unchanged. The
    // texture's values reach the output through the alpha inputs.
    EXPECT_EQ(g.tev[0].color.in[3], GX_CC_RASC);
    EXPECT_EQ(g.tev[0].color.in[1], GX_CC_ZERO);
    EXPECT_EQ(g.tev[0].alpha.in[1], GX_CA_TEXA);
    EXPECT_EQ(g.tev[0].alpha.clamp, 1);
}

TEST_F(RenderUpload, FormatsWithoutAHardwareFormatBindNothing) {
    AlignedImage image(16 * 16 * 4);
    const std::vector<uint8_t> bytes = Pattern(image.size, 5);
    std::memcpy(image.data, bytes.data(), bytes.size());
    // These formats can be created, and binding them has to be harmless: unit 5 stays unloaded and
    // the pixels stay linear. The descriptor is destroyed after each turn, so one image serves the
    // whole loop.
    for (E3D_EPixelFormat f : {E3D_PF_RGB16, E3D_PF_RGBA16, E3D_PF_DXT1, E3D_PF_DXT3, E3D_PF_GRAYf}) {
        E3D_TextureDesc* d = m_poDC->poCreateTexture(16, 16, f, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                     E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
        m_poDC->CurrentTexture(d, 5);
        EXPECT_EQ(Regs().texMapLoaded[5], 0) << f;
        m_poDC->DestroyTexture(d);
    }
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), bytes);
}

// ---- Palettes -------------------------------------------------------------------------------------------

TEST_F(RenderUpload, PaletteEntriesBecomeHardwareWords) {
    const gx::Regs& g = Regs();
    uint8_t rgba[] = {255, 128, 0, 255, 0, 0, 0, 0, 16, 32, 48, 64};
    E3D_TextureDesc* p = m_poDC->poCreateCLUT(3, E3D_PF_RGBA32, rgba);
    m_poDC->CurrentPalette(p, 3);
    const auto* clut = static_cast<NGCGX_ClutDesc*>(p);
    // Entries with alpha use the form with 3 bits of alpha and 4 bits a channel, even when they
    // are opaque. (255, 128, 0, 255) gives alpha 7, red 15, green 8 and blue 0, hence 0x7F80; (16,
    // 32, 48, 64) gives 2, 1, 2 and 3, hence 0x2123.
    EXPECT_EQ(Word(clut->pucBuffer()), 0x7F80u);
    EXPECT_EQ(Word(clut->pucBuffer() + 2), 0x0000u);
    EXPECT_EQ(Word(clut->pucBuffer() + 4), 0x2123u);
    EXPECT_TRUE(p->bIsValid());
    // Whatever the unit, the palette goes to palette slot 0.
    EXPECT_EQ(g.tlut[0].lut, clut->pucBuffer());
    EXPECT_EQ(g.tlut[0].format, GX_TL_RGB5A3);
    EXPECT_EQ(g.tlut[0].entries, 3);

    uint8_t rgb[] = {255, 128, 0, 8, 4, 255};
    E3D_TextureDesc* q = m_poDC->poCreateCLUT(2, E3D_PF_RGB24, rgb);
    m_poDC->CurrentPalette(q, 0);
    const auto* clut24 = static_cast<NGCGX_ClutDesc*>(q);
    // Without alpha the entries take 5, 6 and 5 bits. (255, 128, 0) gives 0xF800 + 0x0400 =
    // 0xFC00, and (8, 4, 255) gives 0x0800 + 0x0020 + 0x001F = 0x083F.
    EXPECT_EQ(Word(clut24->pucBuffer()), 0xFC00u);
    EXPECT_EQ(Word(clut24->pucBuffer() + 2), 0x083Fu);
    EXPECT_EQ(g.tlut[0].format, GX_TL_RGB565);

    // Converted once; again after Invalidate.
    rgb[0] = 0;
    m_poDC->CurrentPalette(q, 0);
    EXPECT_EQ(Word(clut24->pucBuffer()), 0xFC00u);
    q->Invalidate();
    m_poDC->CurrentPalette(q, 0);
    EXPECT_EQ(Word(clut24->pucBuffer()), 0x0400u);
}

TEST_F(RenderUpload, PalettesHoldAtMost256Entries) {
    // The request is cut to 256 entries without failing. The last one, at byte 255 * 2 = 510, is
    // converted from four 0xFF bytes to 0x7FFF.
    std::vector<uint8_t> big(300 * 4, 0xFF);
    E3D_TextureDesc* p = m_poDC->poCreateCLUT(300, E3D_PF_RGBA32, big.data());
    EXPECT_EQ(p->uiWidth(), 256u);
    m_poDC->CurrentPalette(p, 0);
    EXPECT_EQ(Regs().tlut[0].entries, 256);
    EXPECT_EQ(Word(static_cast<NGCGX_ClutDesc*>(p)->pucBuffer() + 510), 0x7FFFu);
}

// ---- Tile layouts ---------------------------------------------------------------------------------------

using RenderTiles = RenderTest;

TEST_F(RenderTiles, BytePositions) {
    AlignedImage gray(16 * 8);
    // Pixel (9, 5), whose place in the tile layout is byte 105. The count below makes sure that
    // the byte was moved, not copied.
    gray.data[5 * 16 + 9] = 0xAB;
    Desc g(E3D_PF_GRAY8, 16, 8, gray.data);
    CTexUtils::SwizzleTexture(&g.d);
    EXPECT_EQ(gray.data[105], 0xAB);
    EXPECT_EQ(std::count(gray.data, gray.data + 128, 0xAB), 1);

    AlignedImage rgba(4 * 4 * 4);
    const uint8_t px[] = {10, 20, 30, 40};
    // Pixel (1, 0). Alpha and red go to bytes 2 and 3 in the first half of the tile, green and
    // blue to bytes 34 and 35 in the second half, 32 bytes further on.
    std::memcpy(rgba.data + 4, px, 4);
    Desc r(E3D_PF_RGBA32, 4, 4, rgba.data);
    CTexUtils::SwizzleTexture(&r.d);
    EXPECT_EQ(rgba.data[2], 40);
    EXPECT_EQ(rgba.data[3], 10);
    EXPECT_EQ(rgba.data[34], 20);
    EXPECT_EQ(rgba.data[35], 30);
}

TEST_F(RenderTiles, RoundTripsRestoreEveryByte) {
    struct Case {
        E3D_EPixelFormat format;
        unsigned w, h, bpp;
    };
    // 320 x 240 goes through the static band; 1024 wide through a band in the work block.
    const Case cases[] = {{E3D_PF_RGBA32, 8, 8, 4},   {E3D_PF_RGBA32, 320, 240, 4}, {E3D_PF_RGBA32, 1024, 8, 4},
                          {E3D_PF_RGBA32, 64, 32, 4}, {E3D_PF_GRAY8, 16, 8, 1},     {E3D_PF_PAL8, 64, 64, 1},
                          {E3D_PF_ALPHA, 2048, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << szGetTexFormat(c.format) << " " << c.w << "x" << c.h);
        const size_t n = static_cast<size_t>(c.w) * c.h * c.bpp;
        AlignedImage image(n);
        const std::vector<uint8_t> linear = Pattern(n, c.w);
        std::memcpy(image.data, linear.data(), n);
        Desc d(c.format, c.w, c.h, image.data);
        CTexUtils::SwizzleTexture(&d.d);
        // Against the layout computed independently.
        for (unsigned y = 0; y < c.h; y += 3)
            for (unsigned x = 0; x < c.w; x += 5) {
                // Samples a grid of pixels instead of all of them to keep the large images quick.
                // The comparison after the conversion back covers every byte.
                const uint8_t* p = &linear[(static_cast<size_t>(y) * c.w + x) * c.bpp];
                if (c.bpp == 1) {
                    ASSERT_EQ(image.data[Tiled8(x, y, c.w)], p[0]);
                } else {
                    const size_t o = Tiled32(x, y, c.w);
                    ASSERT_EQ(image.data[o], p[3]);
                    ASSERT_EQ(image.data[o + 1], p[0]);
                    ASSERT_EQ(image.data[o + 32], p[1]);
                    ASSERT_EQ(image.data[o + 33], p[2]);
                }
            }
        CTexUtils::UnSwizzleTexture(&d.d);
        EXPECT_EQ(std::memcmp(image.data, linear.data(), n), 0);
    }
}

TEST_F(RenderTiles, SixteenBitPixelsTakeTheOpaqueOrTheAlphaForm) {
    // Each image here is a single 4 x 4 tile, so its pixels keep their order and each word can be
    // checked at its linear offset.
    AlignedImage opaque(4 * 4 * 2);
    opaque.data[0] = 0x7C;  // pixel (0, 0) = 0x7C00, all top bits clear
    opaque.data[2] = 0x03;  // pixel (1, 0) = 0x03E0
    opaque.data[3] = 0xE0;
    Desc o(E3D_PF_RGB1A16, 4, 4, opaque.data);
    CTexUtils::SwizzleTexture(&o.d);
    // No pixel has its top bit set, so the whole image takes the opaque form, which sets the top
    // bit and keeps 5 bits a channel. The outer two channels change places: 0x7C00 becomes 0x801F,
    // while the middle one of 0x03E0 stays put and gives 0x83E0.
    EXPECT_EQ(Word(opaque.data), 0x801Fu);
    EXPECT_EQ(Word(opaque.data + 2), 0x83E0u);
    EXPECT_EQ(Word(opaque.data + 4), 0x8000u);

    AlignedImage alpha(4 * 4 * 2);
    // One pixel with its top bit set puts the whole image into the alpha form. That pixel gets
    // full alpha (0x7000); the others get alpha 0, and their channels shrink to 4 bits and swap
    // ends, so 0x001F becomes 0x0F00.
    alpha.data[0] = 0x80;  // 0x8000
    alpha.data[3] = 0x1F;  // 0x001F
    Desc a(E3D_PF_RGB1A16, 4, 4, alpha.data);
    CTexUtils::SwizzleTexture(&a.d);
    EXPECT_EQ(Word(alpha.data), 0x7000u);
    EXPECT_EQ(Word(alpha.data + 2), 0x0F00u);
    EXPECT_EQ(Word(alpha.data + 4), 0x0000u);
}

TEST_F(RenderTiles, PreTiledImagesStayAsTheyAre) {
    const std::vector<uint8_t> bytes = Pattern(64 * 64, 7);
    for (E3D_EPixelFormat format : {E3D_PF_PAL4, E3D_PF_S3TC}) {
        // Both formats hold half a byte a texel, so the image proper is 2048 bytes. The buffer is
        // twice as long, and comparing all of it also shows that nothing after the image is
        // touched.
        AlignedImage image(bytes.size());
        std::memcpy(image.data, bytes.data(), bytes.size());
        Desc d(format, 64, 64, image.data);
        CTexUtils::SwizzleTexture(&d.d);
        EXPECT_EQ(std::memcmp(image.data, bytes.data(), bytes.size()), 0) << format;
        CTexUtils::UnSwizzleTexture(&d.d);
        EXPECT_EQ(std::memcmp(image.data, bytes.data(), bytes.size()), 0) << format;
    }
}

// An image smaller than its tiles is tiled into room after it, the rest of its tiles zero, and
// comes back whole.
TEST_F(RenderTiles, PartTileImagesFillTheirTilesPaddedWithZero) {
    struct Case {
        E3D_EPixelFormat format;
        unsigned w, h, bpp, tiledBytes;
    };
    // The last number is the count of whole tiles times their size. 6 x 8 pixels of 4 bytes need 2
    // x 2 tiles of 64 bytes, and 3 x 5 pixels of 1 byte need 1 x 2 tiles of 32.
    const Case cases[] = {{E3D_PF_RGBA32, 6, 8, 4, 4 * 64}, {E3D_PF_RGBA32, 1, 1, 4, 64},  {E3D_PF_RGBA32, 2, 3, 4, 64},
                          {E3D_PF_GRAY8, 12, 8, 1, 4 * 32}, {E3D_PF_ALPHA, 3, 5, 1, 2 * 32}, {E3D_PF_PAL8, 9, 1, 1, 2 * 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << szGetTexFormat(c.format) << " " << c.w << "x" << c.h);
        const size_t n = static_cast<size_t>(c.w) * c.h * c.bpp;
        AlignedImage image(c.tiledBytes, 64);
        // Fills the room after the pixels with a marker, so the zero padding expected below must
        // have been written by the conversion and cannot be left over from the allocation.
        std::memset(image.data, 0xEE, c.tiledBytes + 64);
        const std::vector<uint8_t> linear = Pattern(n, c.w + 11 * c.h);
        std::memcpy(image.data, linear.data(), n);
        Desc d(c.format, c.w, c.h, image.data);
        CTexUtils::SwizzleTexture(&d.d);
        // Starts from zero and sets the places of real pixels, so every other byte of the tiles is
        // expected to be zero.
        std::vector<uint8_t> want(c.tiledBytes, 0);
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned x = 0; x < c.w; ++x) {
                const uint8_t* p = &linear[(static_cast<size_t>(y) * c.w + x) * c.bpp];
                if (c.bpp == 1) {
                    want[Tiled8(x, y, c.w)] = p[0];
                } else {
                    const size_t o = Tiled32(x, y, c.w);
                    want[o] = p[3], want[o + 1] = p[0], want[o + 32] = p[1], want[o + 33] = p[2];
                }
            }
        EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + c.tiledBytes), want);
        EXPECT_EQ(image.data[c.tiledBytes], 0xEE);  // nothing past the tiles
        CTexUtils::UnSwizzleTexture(&d.d);
        EXPECT_EQ(std::memcmp(image.data, linear.data(), n), 0);
    }
}

// Every level of a chain goes from its place in the file's layout (each level padded to 32
// bytes) to its place in the hardware's (each level in whole tiles), and back.
TEST_F(RenderTiles, EveryLevelOfAChainIsTiledInItsPlace) {
    unsigned int levels = 0;
    unsigned long linearBytes = 0, tiledBytes = 0;
    // Nine levels are asked for and four are counted, because the next one would be 1 x 0. The two
    // sizes differ in the last two levels: they need 32 and 8 bytes of pixels, padded to 32 each
    // in the file, but take a whole tile of 64 each in the hardware's layout.
    ASSERT_TRUE(bTexChainBytes(E3D_PF_RGBA32, 16, 8, 9, levels, linearBytes, tiledBytes));
    EXPECT_EQ(levels, 4u);  // 16 x 8, 8 x 4, 4 x 2, 2 x 1; then a level of no pixel
    EXPECT_EQ(linearBytes, 512u + 128u + 32u + 32u);
    EXPECT_EQ(tiledBytes, 512u + 128u + 64u + 64u);
    // Sized for the tiled chain, 768 bytes, the larger of the two layouts, because the conversion
    // happens in place.
    AlignedImage image(tiledBytes);
    const std::vector<uint8_t> linear = Pattern(linearBytes, 5);
    std::memcpy(image.data, linear.data(), linearBytes);
    PlainDesc d;
    d.Upload(E3D_PF_RGBA32, 16, 8, image.data, 4);
    CTexUtils::SwizzleTexture(&d);
    // Width, height, offset in the file's layout and offset in tiles. The first three levels start
    // at the same place in both; the last one moves from 672 to 704.
    const unsigned place[][4] = {{16, 8, 0, 0}, {8, 4, 512, 512}, {4, 2, 640, 640}, {2, 1, 672, 704}};
    for (const auto& l : place) {
        SCOPED_TRACE(l[0]);
        for (unsigned y = 0; y < l[1]; ++y)
            for (unsigned x = 0; x < l[0]; ++x) {
                const uint8_t* p = &linear[l[2] + (y * l[0] + x) * 4];
                const uint8_t* t = image.data + l[3] + Tiled32(x, y, l[0]);
                ASSERT_EQ(t[0], p[3]);
                ASSERT_EQ(t[1], p[0]);
                ASSERT_EQ(t[32], p[1]);
                ASSERT_EQ(t[33], p[2]);
            }
    }
    CTexUtils::UnSwizzleTexture(&d);
    // Compares each level's pixels and leaves out its padding: the 2 x 1 level has 8 bytes of
    // pixels in its 32.
    for (const auto& l : place)
        EXPECT_EQ(std::memcmp(image.data + l[2], linear.data() + l[2], l[0] * l[1] * 4), 0) << l[0];

    // A chain stored tiled moves from its file places to the hardware's, and back.
    ASSERT_TRUE(bTexChainBytes(E3D_PF_S3TC, 16, 16, 5, levels, linearBytes, tiledBytes));
    EXPECT_EQ(levels, 5u);
    EXPECT_EQ(linearBytes, 256u + 64u + 32u + 32u + 32u);
    EXPECT_EQ(tiledBytes, 128u + 32u + 32u + 32u + 32u);
    // The buffer follows the linear size this time, 416 bytes against 256 tiled.
    AlignedImage s3tc(linearBytes);
    const std::vector<uint8_t> file = Pattern(linearBytes, 8);
    std::memcpy(s3tc.data, file.data(), linearBytes);
    PlainDesc c;
    c.Upload(E3D_PF_S3TC, 16, 16, s3tc.data, 5);
    CTexUtils::SwizzleTexture(&c);
    // Offset in the file, offset in the hardware's layout and bytes moved. The blocks themselves
    // are not rearranged; the second level simply goes from 256 to 128, behind the 128 bytes that
    // the first level really uses.
    const unsigned moved[][3] = {{0, 0, 128}, {256, 128, 32}, {320, 160, 32}, {352, 192, 32}, {384, 224, 32}};
    for (const auto& m : moved) EXPECT_EQ(std::memcmp(s3tc.data + m[1], file.data() + m[0], m[2]), 0) << m[0];
    CTexUtils::UnSwizzleTexture(&c);
    for (const auto& m : moved) EXPECT_EQ(std::memcmp(s3tc.data + m[0], file.data() + m[0], m[2]), 0) << m[0];
}

TEST_F(RenderTiles, CameraPictureConversionMatchesTheInPlaceOne) {
    const std::vector<uint8_t> linear = Pattern(320 * 240 * 4, 9);
    AlignedImage inPlace(linear.size()), out(linear.size());
    std::memcpy(inPlace.data, linear.data(), linear.size());
    Desc d(E3D_PF_RGBA32, 320, 240, inPlace.data);
    CTexUtils::SwizzleTexture(&d.d);
    std::vector<uint8_t> source = linear;
    // This conversion writes to a separate buffer and returns it. The source is compared
    // afterwards because, unlike the in-place conversion, it must leave its input alone. A width
    // other than 320, such as 322 below, is refused with null.
    EXPECT_EQ(pucReorderTexture32b_Int320_DCache(320, 240, source.data(), out.data), out.data);
    EXPECT_EQ(std::memcmp(out.data, inPlace.data, linear.size()), 0);
    EXPECT_EQ(source, linear);
    EXPECT_EQ(pucReorderTexture32b_Int320_DCache(322, 240, source.data(), out.data), nullptr);
}

TEST_F(RenderTiles, FlipsAndChannelSwap) {
    // An odd number of rows, so the middle one has to stay where it is while the outer two are
    // exchanged.
    std::vector<uint8_t> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3, 1 byte
    CTexUtils::FlipVertical(v.data(), 5, 3, 1);
    EXPECT_EQ(v, (std::vector<uint8_t>{11, 12, 13, 14, 15, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5}));
    // Pixels move as units of 2 bytes: each row turns its pixel order around, but the bytes within
    // a pixel keep theirs.
    std::vector<uint8_t> h = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 x 2, 2 bytes
    CTexUtils::FlipHorizontal(h.data(), 3, 2, 2);
    EXPECT_EQ(h, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2, 11, 12, 9, 10, 7, 8}));
    std::vector<uint8_t> s = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two pixels of 4 bytes. The first and third byte of each are exchanged; the second and fourth
    // stay.
    CTexUtils::SwapRBChannels(s.data(), 2, 4);
    EXPECT_EQ(s, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

using RenderTilesDeathTest = RenderTiles;

// EXPECT_DEATH runs its statement in a child process, so a conversion that stops the program does
// not end the test, and the descriptors and image here remain usable for the next check.
TEST_F(RenderTilesDeathTest, UnsupportedConversionsStop) {
    AlignedImage image(64);
    Desc d24(E3D_PF_RGB24, 4, 4, image.data);
    EXPECT_DEATH(CTexUtils::SwizzleTexture(&d24.d), "Unsupported texture format: 24 bit");
    // 16-bit pixels can be tiled but not converted back, which fits the loss of bits in their
    // alpha form.
    Desc d16(E3D_PF_RGB1A16, 4, 4, image.data);
    EXPECT_DEATH(CTexUtils::UnSwizzleTexture(&d16.d), "Unsupported texture format: 16 bit");
    Desc dxt(E3D_PF_DXT1, 4, 4, image.data);
    EXPECT_DEATH(CTexUtils::SwizzleTexture(&dxt.d), "ERROR: Swizzle");
    EXPECT_DEATH(CTexUtils::UnSwizzleTexture(&dxt.d), "ERROR: Unswizzle");
    // A 24-bit texture stops the program at its creation, without waiting for a bind. The same
    // format is accepted for palettes.
    EXPECT_DEATH(m_poDC->poCreateTexture(4, 4, E3D_PF_RGB24, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_LINEAR,
                                         E3D_MINF_LINEAR, 1),
                 "Unsupported texture format: 24 bit");
}

// ---- Copies of the frame buffer ------------------------------------------------------------------------

// A pattern of coloured bars over the frame buffer.
void DrawBars(DC_NgcGX* dc) {
    // Sixteen bars of 40 pixels span the 640 of the frame. Their lower ends lean 20 pixels to the
    // left, so rows differ from one another and a copy with misplaced rows would show. Red rises
    // from bar to bar, which the copy of the red channel relies on.
    for (int i = 0; i < 16; ++i) {
        dc->Color(E3D_Color(i / 15.0f, (i % 4) / 3.0f, 1.0f - i / 15.0f, 1.0f));
        dc->BeginQuad();
        dc->Vertex2f(i * 40.0f, 0.0f);
        dc->Vertex2f(i * 40.0f + 40.0f, 0.0f);
        dc->Vertex2f(i * 40.0f + 20.0f, 480.0f);
        dc->Vertex2f(i * 40.0f - 20.0f, 480.0f);
        dc->EndQuad();
    }
}

using RenderCopy = RenderTest;

TEST_F(RenderCopy, IntoRgbaTargetClippedToTheTarget) {
    PixelSpace();
    ClearEfb(GXColor{20, 40, 60, 255});
    DrawBars(m_poDC);
    // The expected pixels are read from the frame buffer before the copy, as linear RGBA.
    std::vector<uint8_t> efb(256 * 256 * 4);
    GXHostReadEfb(0, 0, 256, 256, efb.data(), nullptr);

    constexpr size_t kGuard = 4096;
    AlignedImage image(256 * 256 * 4, kGuard);
    std::memset(image.data + image.size, 0x5A, kGuard);
    E3D_TextureDesc* t = m_poDC->poCreateTexture(256, 256, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    // The target must be the test's own memory. If the descriptor had made a private copy, the
    // guard check below would watch bytes that nothing writes.
    ASSERT_EQ(t->pucImage(), image.data);
    // The whole frame asked for: only the target's 256 x 256 are written.
    m_poDC->TransferRect(0, 0, 640, 480, 0, 0, 640, 480, t, false, E3D_TRS_COLOR);
    for (size_t i = 0; i < kGuard; ++i) ASSERT_EQ(image.data[image.size + i], 0x5A) << i;
    // The hardware writes a copy in tiles, so the target is valid with no tiling pending; another
    // conversion at its next bind would scramble it.
    EXPECT_TRUE(t->bIsValid());
    EXPECT_FALSE(static_cast<NGCGX_TextureDesc*>(t)->bSwizzlePending());
    EXPECT_EQ(Regs().texDstFmt, static_cast<u32>(GX_TF_RGBA8));

    // The copy is the tile layout of the frame: converting it back gives the frame's pixels.
    CTexUtils::UnSwizzleTexture(t);
    EXPECT_EQ(std::memcmp(image.data, efb.data(), efb.size()), 0);
    // Binding it later converts nothing.
    CTexUtils::SwizzleTexture(t);
    const std::vector<uint8_t> tiled(image.data, image.data + image.size);
    m_poDC->CurrentTexture(t, 0);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), tiled);
}

TEST_F(RenderCopy, IntoGrayTargetTakesTheRedChannel) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    DrawBars(m_poDC);
    std::vector<uint8_t> efb(256 * 256 * 4);
    // The reference starts at the same corner, (100, 50), as the copy's source below.
    GXHostReadEfb(100, 50, 256, 256, efb.data(), nullptr);
    AlignedImage image(256 * 256, 256);
    std::memset(image.data + image.size, 0x5A, 256);
    E3D_TextureDesc* t = m_poDC->poCreateTexture(256, 256, E3D_PF_GRAY8, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    // Rectangles are given by their corners: the source is 300 x 300 pixels, more than the
    // target's 256 x 256, so the copy is clipped and the guard must stay whole.
    m_poDC->TransferRect(100, 50, 400, 350, 0, 0, 300, 300, t, false, E3D_TRS_COLOR);
    EXPECT_EQ(Regs().texDstFmt, static_cast<u32>(GX_CTF_R8));
    EXPECT_EQ(image.data[image.size], 0x5A);
    for (unsigned y = 0; y < 256; y += 7)
        for (unsigned x = 0; x < 256; x += 5)
            ASSERT_EQ(image.data[Tiled8(x, y, 256)], efb[(y * 256 + x) * 4]) << x << "," << y;
}

TEST_F(RenderCopy, ClearAndRefusedTargets) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    DrawBars(m_poDC);
    m_poDC->ClearColor(E3D_Color(0.0f, 1.0f, 0.0f, 1.0f));
    AlignedImage image(64 * 64 * 4);
    E3D_TextureDesc* t = m_poDC->poCreateTexture(64, 64, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    // The flag before the last argument asks for a clear after the copy. Only the copied 64 x 64
    // pixels turn to the clear colour; pixel (100, 10) outside them still shows its bar.
    m_poDC->TransferRect(0, 0, 64, 64, 0, 0, 64, 64, t, true, E3D_TRS_COLOR);
    EXPECT_TRUE(Near(Pixel(10, 10), 0, 255, 0));
    EXPECT_FALSE(Near(Pixel(100, 10), 0, 255, 0));
    // The clear needs a depth mode of its own, so the drawing mode has to be restored for later
    // draws.
    EXPECT_EQ(Regs().zFunc, GX_LEQUAL);  // the depth mode is back

    // No copy format for a 16-bit target: refused, image untouched.
    AlignedImage other(64 * 64 * 2);
    E3D_TextureDesc* u = m_poDC->poCreateTexture(64, 64, E3D_PF_RGB1A16, other.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_LINEAR, E3D_MINF_LINEAR, 1);
    m_poDC->TransferRect(0, 0, 64, 64, 0, 0, 64, 64, u, false, E3D_TRS_COLOR);
    EXPECT_FALSE(u->bIsValid());
    EXPECT_EQ(std::count(other.data, other.data + other.size, 0), static_cast<long>(other.size));
}

// ---- Textured drawing ----------------------------------------------------------------------------------

TEST_F(RenderCopy, QuadTexturedThroughADescriptor) {
    // A 4 x 4 texture of four coloured 2 x 2 quarters, drawn over a 200 x 200 square.
    AlignedImage image(4 * 4 * 4);
    const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // Picks the quarter from the halves of x and y: texel (3, 1) gives 0 * 2 + 1, the green one.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) std::memcpy(image.data + (y * 4 + x) * 4, quarters[(y / 2) * 2 + x / 2], 4);
    // Nearest filtering keeps the quarters' edges sharp, so each probed pixel shows one pure
    // colour.
    E3D_TextureDesc* t = m_poDC->poCreateTexture(4, 4, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1);
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->Enable(E3D_S_TEXTURE);
    m_poDC->CurrentTexture(t, 0);
    m_poDC->Color(E3D_Color(1.0f, 1.0f, 1.0f, 1.0f));
    m_poDC->BeginQuad();
    // Position, then texture coordinates. The 200 pixels cover 4 texels, so a quarter is 100
    // pixels wide and the probes at 150 and 250 fall in the quarters' centres.
    const float corners[4][4] = {{100, 100, 0, 0}, {300, 100, 1, 0}, {300, 300, 1, 1}, {100, 300, 0, 1}};
    for (const auto& c : corners) {
        // The coordinate goes with the vertex that follows it, so it has to be set first.
        m_poDC->TexCoord(c[2], c[3]);
        m_poDC->Vertex2f(c[0], c[1]);
    }
    m_poDC->EndQuad();
    EXPECT_TRUE(Near(Pixel(150, 150), 255, 0, 0, 2));
    EXPECT_TRUE(Near(Pixel(250, 150), 0, 255, 0, 2));
    EXPECT_TRUE(Near(Pixel(150, 250), 0, 0, 255, 2));
    EXPECT_TRUE(Near(Pixel(250, 250), 255, 255, 255, 2));
    EXPECT_TRUE(Near(Pixel(50, 50), 0, 0, 0));

    // The vertex colour modulates the texture.
    m_poDC->Color(E3D_Color(0.5f, 0.5f, 0.5f, 1.0f));
    m_poDC->BeginQuad();
    for (const auto& c : corners) {
        m_poDC->TexCoord(c[2], c[3]);
        m_poDC->Vertex2f(c[0], c[1]);
    }
    m_poDC->EndQuad();
    EXPECT_TRUE(Near(Pixel(250, 250), 128, 128, 128, 3));
}

// A white square of the given size at (x, y) with the texture from corner to corner.
void TexturedSquare(DC_NgcGX* dc, float x, float y, float size) {
    // White vertices leave the texture's colours as they are under modulation. Texturing must be
    // enabled and a texture bound by the caller.
    dc->Color(E3D_Color(1.0f, 1.0f, 1.0f, 1.0f));
    dc->BeginQuad();
    const float corners[4][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    for (const auto& c : corners) {
        dc->TexCoord(c[2], c[3]);
        dc->Vertex2f(x + c[0] * size, y + c[1] * size);
    }
    dc->EndQuad();
}

// A copy into a target tells the texture cache what it wrote: drawn after each copy, the target
// shows that copy; beside it a texture shows its own pixels, rewritten in place (and invalidated)
// or made anew on the memory of a destroyed one.
TEST_F(RenderCopy, TargetsAndTexturesShowTheirPixelsWithCopiesBetweenTheirDraws) {
    PixelSpace();
    AlignedImage target(64 * 64 * 4), image(4 * 4 * 4);
    E3D_TextureDesc* t = m_poDC->poCreateTexture(64, 64, E3D_PF_RGBA32, target.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1);
    // The 4 x 4 texture in one colour, its pixels linear (converted when it is bound).
    const auto fill = [&](const uint8_t* rgb) {
        for (size_t i = 0; i < image.size; i += 4) {
            const uint8_t p[4] = {rgb[0], rgb[1], rgb[2], 255};
            std::memcpy(image.data + i, p, 4);
        }
    };
    const auto create = [&] {
        return m_poDC->poCreateTexture(4, 4, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_NEAREST,
                                       E3D_MINF_NEAREST, 1);
    };
    enum Change { kNone, kRewritten, kMadeAnew };
    const struct Step {
        const char* what;
        // How the small texture changes before this step's draws; with kNone it keeps its tiled
        // pixels and stays valid.
        Change change;
        uint8_t copied[3], texel[3];
    } steps[] = {
        {"first draws", kMadeAnew, {0, 200, 0}, {200, 40, 40}},
        {"another copy", kNone, {0, 0, 200}, {200, 40, 40}},
        {"the texture rewritten in place", kRewritten, {200, 200, 0}, {40, 40, 200}},
        {"a texture on the memory of a destroyed one", kMadeAnew, {0, 200, 200}, {250, 250, 250}},
    };
    E3D_TextureDesc* u = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change != kNone) fill(step.texel);
        if (step.change == kRewritten) u->Invalidate();
        if (step.change == kMadeAnew) {
            // Destroying first lets the new texture take the same pool entry as well as the same
            // memory. Neither address then tells the two apart, and the texture cache must still
            // show the new pixels.
            if (u) m_poDC->DestroyTexture(u);
            u = create();
        }
        ASSERT_NE(u, nullptr);
        // The target's picture drawn and copied away with clear; then both drawn.
        m_poDC->Disable(E3D_S_TEXTURE);
        m_poDC->Color(E3D_Color(step.copied[0] / 255.0f, step.copied[1] / 255.0f, step.copied[2] / 255.0f, 1.0f));
        m_poDC->BeginQuad();
        m_poDC->Vertex2f(0.0f, 0.0f);
        m_poDC->Vertex2f(64.0f, 0.0f);
        m_poDC->Vertex2f(64.0f, 64.0f);
        m_poDC->Vertex2f(0.0f, 64.0f);
        m_poDC->EndQuad();
        // Copies the quad into t and clears it from the frame. What the probes find later can then
        // come only from the two squares drawn with the textures.
        m_poDC->TransferRect(0, 0, 64, 64, 0, 0, 64, 64, t, true, E3D_TRS_COLOR);
        m_poDC->Enable(E3D_S_TEXTURE);
        m_poDC->CurrentTexture(t, 0);
        TexturedSquare(m_poDC, 200.0f, 100.0f, 64.0f);
        m_poDC->CurrentTexture(u, 0);
        TexturedSquare(m_poDC, 300.0f, 100.0f, 64.0f);
        // The middles of the two 64-pixel squares, which start at x = 200 and x = 300.
        EXPECT_TRUE(Near(Pixel(232, 132), step.copied[0], step.copied[1], step.copied[2], 2));
        EXPECT_TRUE(Near(Pixel(332, 132), step.texel[0], step.texel[1], step.texel[2], 2));
    }
}

// An 8 x 8 texture of four levels, each one colour, laid out as texture files store them (each
// level padded to 32 bytes): each level shows where the texture is drawn at its size.
TEST_F(RenderCopy, EveryLevelOfAChainIsDrawnWhereItsSizeIsAsked) {
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    AlignedImage image(256 + 64 + 32 + 32);
    size_t at = 0;
    for (unsigned l = 0, side = 8; l < 4; ++l, side /= 2) {
        for (unsigned i = 0; i < side * side; ++i) std::memcpy(image.data + at + i * 4, colours[l], 4);
        // Steps to the next level as the file stores it: the 2 x 2 level has 16 bytes of pixels
        // but takes 32.
        at += std::max<size_t>(side * side * 4, 32);
    }
    // This minification filter takes one texel of one level, so colours of neighbouring levels do
    // not mix.
    E3D_TextureDesc* t = m_poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                 E3D_MAGF_NEAREST, E3D_MINF_NEAREST_MIPMAP_NEAREST, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<NGCGX_TextureDesc*>(t)->roTexObj().mipmap, 1);
    EXPECT_EQ(static_cast<NGCGX_TextureDesc*>(t)->roTexObj().maxLod, 3.0f);
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->Enable(E3D_S_TEXTURE);
    m_poDC->CurrentTexture(t, 0);
    // Square sizes that call for levels 0 to 3. At 16 pixels the 8-texel side is enlarged and
    // level 0 shows; at 4 pixels there are two texels a pixel, which asks for level 1, then four
    // for level 2 and eight for level 3.
    const float sizes[4] = {16, 4, 2, 1};
    for (int l = 0; l < 4; ++l) TexturedSquare(m_poDC, 100.0f + 40.0f * l, 100.0f, sizes[l]);
    for (int l = 0; l < 4; ++l)
        EXPECT_TRUE(Near(Pixel(100 + 40 * l, 100), colours[l][0], colours[l][1], colours[l][2], 2)) << "level " << l;
}

// Bound while pixel work is off, a texture keeps its linear pixels until it is read: sampled by a
// draw, asked for, written in part or by a texture copy; a caller that writes it whole leaves its
// conversion undone.
// Whatever comes first, the bytes are those of converting at the bind.
TEST_F(RenderCopy, AConversionWaitsWithoutPixelWorkUntilTheImageIsRead) {
    constexpr unsigned kSide = 8;
    constexpr size_t kBytes = kSide * kSide * 4;
    std::vector<uint8_t> linear = Pattern(kBytes, 7), next = Pattern(kBytes, 8);
    for (size_t i = 3; i < kBytes; i += 4) linear[i] = next[i] = 255;  // opaque: drawn as they are
    // The bytes after binding each picture in turn with pixel work on (each bind converts).
    auto converted = [&](std::initializer_list<const std::vector<uint8_t>*> pictures, bool rebind = false) {
        AlignedImage image(kBytes);
        E3D_TextureDesc* t = m_poDC->poCreateTexture(kSide, kSide, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP,
                                                     E3D_WM_CLAMP, E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1);
        for (const std::vector<uint8_t>* p : pictures) {
            std::memcpy(image.data, p->data(), kBytes);
            t->Invalidate();
            m_poDC->CurrentTexture(t, 0);
        }
        // Invalidates without writing new pixels, so the bytes that are already tiled are tiled
        // once more. This is the expected result of the "bound again" case.
        if (rebind) {
            t->Invalidate();
            m_poDC->CurrentTexture(t, 0);
        }
        return std::vector<uint8_t>(image.data, image.data + kBytes);
    };
    const std::vector<uint8_t> once = converted({&linear}), twice = converted({&linear}, true);
    const std::vector<uint8_t> replaced = converted({&next});
    // The cases can tell a conversion done from one left out or repeated only if these results
    // differ.
    ASSERT_NE(once, linear);
    ASSERT_NE(twice, once);

    enum Read { kAsked, kSampled, kCopiedInto, kReplacedWhole, kReplacedInPart, kBoundAgain };
    const struct {
        const char* name;
        Read read;
        const std::vector<uint8_t>* expected;
    } cases[] = {{"asked for", kAsked, &once},
                 {"sampled by a draw", kSampled, &once},
                 {"written in part by a texture copy", kCopiedInto, &once},
                 {"written whole", kReplacedWhole, &replaced},
                 {"written in part", kReplacedInPart, &replaced},
                 {"bound again", kBoundAgain, &twice}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlignedImage image(kBytes);
        std::memcpy(image.data, linear.data(), kBytes);
        E3D_TextureDesc* t = m_poDC->poCreateTexture(kSide, kSide, E3D_PF_RGBA32, image.data, E3D_WM_CLAMP,
                                                     E3D_WM_CLAMP, E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1);
        ASSERT_NE(t, nullptr);
        PixelSpace();
        ClearEfb(GXColor{0, 0, 0, 255});
        m_poDC->Enable(E3D_S_TEXTURE);
        // Pixel work has to be off before the bind, since it is the bind that decides whether to
        // convert at once or later.
        GXHostSetPixelWork(GX_FALSE);
        m_poDC->CurrentTexture(t, 0);
        EXPECT_TRUE(t->bIsValid());
        // Looks at the memory directly. Going through pucImage() would count as asking for the
        // image and carry out the waiting conversion. The descriptor is already valid although its
        // bytes are still linear.
        EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + kBytes), linear) << "converted at the bind";
        std::vector<uint8_t> expected = *c.expected;
        switch (c.read) {
            case kAsked: EXPECT_EQ(t->pucImage(), image.data); break;
            case kSampled:
                GXHostSetPixelWork(GX_TRUE);
                // The square gives each of the 8 texels 10 pixels, so (105, 105) lies in texel (0,
                // 0).
                TexturedSquare(m_poDC, 100.0f, 100.0f, 80.0f);
                // Texel (0, 0) at the square's corner, as the bind's conversion gives it.
                EXPECT_TRUE(Near(Pixel(105, 105), linear[0], linear[1], linear[2], 2));
                break;
            case kCopiedInto: {
                // The frame's top left 4 x 4 pixels over the texture's first tile.
                GXHostSetPixelWork(GX_TRUE);
                GXSetTexCopySrc(0, 0, 4, 4);
                GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_FALSE);
                // The copy covers the first of four tiles. The conversion has to be carried out
                // before it, or the other 192 bytes would stay linear, or be converted later over
                // the copied tile.
                GXCopyTex(image.data, GX_FALSE);
                AlignedImage tile(64);
                // The same copy into spare memory gives the expected tile. Neither copy clears the
                // frame, so both read the same pixels.
                GXCopyTex(tile.data, GX_FALSE);
                std::memcpy(expected.data(), tile.data, 64);
                break;
            }
            case kReplacedWhole:
            case kReplacedInPart: {
                // The count of bytes the caller promises to write: all 256, or 252. With the whole
                // image replaced the waiting conversion is dropped; with 4 bytes left out it must
                // be done first, as those bytes could be kept.
                const size_t n = c.read == kReplacedWhole ? kBytes : kBytes - 4;
                uint8_t* p = t->pucImageToReplace(n);
                ASSERT_EQ(p, image.data);
                // Left undone only when every byte it would write is written again.
                EXPECT_EQ(std::vector<uint8_t>(p, p + kBytes), c.read == kReplacedWhole ? linear : once);
                // Writes the whole image in both cases, so both end with the same bytes once the
                // new pixels are converted.
                std::memcpy(p, next.data(), kBytes);
                t->Invalidate();
                GXHostSetPixelWork(GX_TRUE);
                m_poDC->CurrentTexture(t, 0);
                break;
            }
            case kBoundAgain:
                // The first conversion is still waiting when the second bind asks for another.
                // Both have to happen, in order, for the bytes to equal two binds with pixel work
                // on.
                t->Invalidate();
                m_poDC->CurrentTexture(t, 0);
                EXPECT_EQ(t->pucImage(), image.data);
                break;
        }
        // Turns pixel work on again for the next case, whose descriptor and comparison must start
        // from the normal state.
        GXHostSetPixelWork(GX_TRUE);
        EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + kBytes), expected);
        m_poDC->CurrentTexture(nullptr, 0);
        // Destroyed before the image goes out of scope at the end of this turn, so that no pool
        // entry is left pointing at freed memory.
        m_poDC->DestroyTexture(t);
    }
}

// Textures smaller than one tile: 2 x 2 and 1 x 1 pixels, and 6 x 3 (one tile and a half).
TEST_F(RenderCopy, TexturesSmallerThanATileAreDrawnWhole) {
    const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    AlignedImage two(4 * 4), one(4), wide(6 * 3 * 4);
    // The four quarter colours serve as the 2 x 2 image's pixels in row order.
    std::memcpy(two.data, quarters, sizeof quarters);
    std::memcpy(one.data, quarters[1], 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) std::memcpy(wide.data + (y * 6 + x) * 4, quarters[(x + y) % 4], 4);
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->Enable(E3D_S_TEXTURE);
    const struct {
        AlignedImage* image;
        unsigned w, h;
        float x;
    } cases[] = {{&two, 2, 2, 100}, {&one, 1, 1, 200}, {&wide, 6, 3, 300}};
    for (const auto& c : cases) {
        E3D_TextureDesc* t = m_poDC->poCreateTexture(static_cast<int>(c.w), static_cast<int>(c.h), E3D_PF_RGBA32,
                                                     c.image->data, E3D_WM_CLAMP, E3D_WM_CLAMP, E3D_MAGF_NEAREST,
                                                     E3D_MINF_NEAREST, 1);
        ASSERT_NE(t, nullptr);
        // Each texture is bound and drawn before the next one is made, and the frame is probed
        // after all three.
        m_poDC->CurrentTexture(t, 0);
        TexturedSquare(m_poDC, c.x, 100.0f, 60.0f);
    }
    // Each texel over its share of the 60-pixel square, sampled at its middle.
    for (const auto& c : cases)
        for (unsigned y = 0; y < c.h; ++y)
            for (unsigned x = 0; x < c.w; ++x) {
                // The source images can still be read as linear pixels here, since textures that
                // do not fill whole tiles are converted in a buffer of their own.
                const uint8_t* p = c.image->data + (y * c.w + x) * 4;
                // For the 6 x 3 image a texel is 10 pixels wide and 20 high, so texel (0, 0) is
                // probed at (305, 110).
                const int px = static_cast<int>(c.x + (x + 0.5f) * 60.0f / c.w);
                const int py = static_cast<int>(100.0f + (y + 0.5f) * 60.0f / c.h);
                EXPECT_TRUE(Near(Pixel(px, py), p[0], p[1], p[2], 2)) << c.w << "x" << c.h << " texel " << x << "," << y;
            }
}

}  // namespace
