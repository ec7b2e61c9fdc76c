// Texture-palette files: the writer, the game's loader and the host texture calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rvl_tpl.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/tpl/tpl.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tpl_writer.h"

namespace {

// Every channel follows its own formula, so swapped axes or channels change the result: (3, 2)
// gives 48, 64, 231, 130. Column 0 is opaque and the others have alpha 128 + y, so a small picture
// uses both the opaque and the translucent form of RGB5A3.
TplPicture Gradient(int w, int h) {
    TplPicture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (u8 c : {static_cast<u8>(x * 16), static_cast<u8>(y * 32), static_cast<u8>(255 - x * 8),
                         static_cast<u8>(x == 0 ? 255 : 128 + y)})
                p.rgba.push_back(c);
    return p;
}

// Writes the high byte first, as the file format stores its numbers, with shifts of 24, 16, 8 and
// 0. It overwrites in place, so the string must already hold the four bytes from at.
void PutBe32(std::string& s, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
u32 Be32(const std::string& s, size_t at) {
    u32 v = 0;
    // Without the cast to u8 a byte of 0x80 or more could be sign-extended and would set all the
    // higher bits of the result.
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<u8>(s[at + i]);
    return v;
}

class ScreenTpl : public ::testing::Test {
protected:
    void SetUp() override {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own allocations use the C library
    }
    // The helper returns a value, so it can only use EXPECT; gtest's ASSERT needs a void function.
    // After a failure the caller goes on with whatever bytes were written.
    std::string Build(const std::vector<TplPicture>& pictures, u32 format) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(BuildTpl(pictures, format, bytes, error)) << error;
        return std::string(bytes.begin(), bytes.end());
    }
    // Loads name from a disc holding the given files.
    RVL_Tpl Load(const std::string& bytes, const char* name = "icons/pic.tpl") {
        // The bytes are stored under the same path whatever name is asked for, so a test can
        // request another spelling or a file that is not there. Each call replaces the file of the
        // one before.
        disc.Write("icons/pic.tpl", bytes);
        std::string error;
        EXPECT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
        RVL_Tpl t;
        t.Init(name);
        return t;
    }
    TempDir disc;
};

// Texel bytes of (x, y) in the tile layouts the writer supports.
std::vector<u8> TexelBytes(const TPLHeader& h, int x, int y) {
    const u8* d = h.data;
    if (h.format == GX_TF_I8) {
        const int tilesX = (h.width + 7) / 8;
        // An I8 tile holds 8 x 4 texels of one byte, 32 bytes in all. At width 16, texel (9, 5)
        // lies in tile 1 * 2 + 1 = 3, at byte 96 + 8 + 1 = 105.
        return {d[((y / 4) * tilesX + x / 8) * 32 + (y % 4) * 8 + x % 8]};
    }
    // The remaining formats use tiles of 4 x 4. The width is rounded up to whole tiles, so a
    // picture 5 wide takes two tiles per row.
    const int tilesX = (h.width + 3) / 4;
    const int tile = (y / 4) * tilesX + x / 4, i = (y % 4) * 4 + x % 4;
    if (h.format == GX_TF_RGBA8) {
        const u8* t = d + tile * 64;
        // An RGBA8 tile has 64 bytes: 16 pairs of alpha and red, then 16 pairs of green and blue.
        // Texel (3, 2) is number 11, at bytes 22, 23, 54 and 55. The result is therefore in the
        // order A, R, G, B.
        return {t[2 * i], t[2 * i + 1], t[32 + 2 * i], t[33 + 2 * i]};
    }
    return {d[tile * 32 + 2 * i], d[tile * 32 + 2 * i + 1]};
}

TEST_F(ScreenTpl, WrittenFilesReadBackWithTheirSizesAndTexels) {
    const TplPicture a = Gradient(5, 3), b = Gradient(16, 8);
    const struct {
        u32 format;
        // Most cases read (3, 2), inside the first tile. The I8 case reads (9, 5), where r is 144,
        // g 160 and b 183, so it also checks the order of the tiles; the expected intensity is
        // 158.
        int x, y;
        std::vector<u8> want;  // texel (x, y) of picture b
    } cases[] = {
        // (x 3, y 2): r 48, g 64, b 231, a 130
        {GX_TF_RGBA8, 3, 2, {130, 48, 64, 231}},
        // alpha below 0xE0: 0AAARRRRGGGGBBBB = 0 100 0011 0100 1110
        {GX_TF_RGB5A3, 3, 2, {0x43, 0x4E}},
        // x 0 is opaque: 1RRRRRGGGGGBBBBB with r 0, g 64, b 255
        {GX_TF_RGB5A3, 0, 2, {0x81, 0x1F}},
        // intensity (77 r + 150 g + 29 b + 128) >> 8 = 78, alpha first
        {GX_TF_IA8, 3, 2, {130, 78}},
        {GX_TF_I8, 9, 5, {static_cast<u8>((77 * 144 + 150 * 160 + 29 * 183 + 128) >> 8)}},
    };
    for (const auto& c : cases) {
        RVL_Tpl t = Load(Build({a, b}, c.format));
        ASSERT_TRUE(t.m_poPalette) << c.format;
        EXPECT_EQ(t.m_bLoaded, 1);
        EXPECT_EQ(t.m_poPalette->numDescriptors, 2u);
        const TPLDescriptor* d0 = TPLGet(t.m_poPalette, 0);
        const TPLDescriptor* d1 = TPLGet(t.m_poPalette, 1);
        ASSERT_TRUE(d0 && d1 && d0->textureHeader && d1->textureHeader);
        // Two pictures have the indices 0 and 1; an index equal to the count must give null, not
        // the bytes behind the array.
        EXPECT_EQ(TPLGet(t.m_poPalette, 2), nullptr);
        EXPECT_EQ(d0->CLUTHeader, nullptr);
        // The texels are stored in whole tiles, but the header keeps the picture's true size of 5
        // x 3.
        EXPECT_EQ(d0->textureHeader->width, 5);
        EXPECT_EQ(d0->textureHeader->height, 3);
        EXPECT_EQ(d1->textureHeader->width, 16);
        EXPECT_EQ(d1->textureHeader->height, 8);
        EXPECT_EQ(d1->textureHeader->format, c.format);
        // GX requires texture data to start on a 32-byte boundary, so the alignment has to survive
        // loading and not just exist within the file.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(d1->textureHeader->data) % 32, 0u);
        EXPECT_EQ(TexelBytes(*d1->textureHeader, c.x, c.y), c.want) << TPLHostFormatName(c.format);

        GXTexObj obj{};
        TPLGetGXTexObjFromPalette(t.m_poPalette, &obj, 1);
        EXPECT_EQ(GXGetTexObjWidth(&obj), 16);
        EXPECT_EQ(GXGetTexObjHeight(&obj), 8);
        EXPECT_EQ(GXGetTexObjFmt(&obj), static_cast<GXTexFmt>(c.format));
        // The texture object refers to the loaded texels themselves, so the palette must stay in
        // memory as long as the object is used.
        EXPECT_EQ(GXGetTexObjData(&obj), d1->textureHeader->data);
    }
}

TEST_F(ScreenTpl, BackslashesAreSlashesAndAMissingFileLeavesThePaletteNull) {
    const std::string file = Build({Gradient(4, 4)}, GX_TF_RGBA8);
    // The directory is also spelled in capitals here: the lookup must ignore case as well as
    // accept the backslash.
    EXPECT_TRUE(Load(file, "ICONS\\pic.tpl").m_poPalette);
    RVL_Tpl missing = Load(file, "icons/other.tpl");
    EXPECT_EQ(missing.m_poPalette, nullptr);
    EXPECT_EQ(missing.m_bLoaded, 0);
    // A path longer than the loader's buffer is not cut to another name.
    EXPECT_EQ(Load(file, (std::string(300, '/') + "icons/pic.tpl").c_str()).m_poPalette, nullptr);
}

TEST_F(ScreenTpl, AHeaderSharedByTwoDescriptorsIsConvertedOnce) {
    std::string file = Build({Gradient(4, 4), Gradient(8, 4)}, GX_TF_RGB5A3);
    // Descriptor 1 points at descriptor 0's header.
    PutBe32(file, 12 + 8, Be32(file, 12));
    RVL_Tpl t = Load(file);
    ASSERT_TRUE(t.m_poPalette);
    // Loading turns the offsets in a header into pointers in place. Converting the shared header a
    // second time would take a finished pointer for an offset; both descriptors must end up with
    // the same header, of width 4.
    EXPECT_EQ(TPLGet(t.m_poPalette, 0)->textureHeader, TPLGet(t.m_poPalette, 1)->textureHeader);
    EXPECT_EQ(TPLGet(t.m_poPalette, 1)->textureHeader->width, 4);
}

TEST_F(ScreenTpl, DamagedFilesLoadAsMissing) {
    const std::string good = Build({Gradient(4, 4), Gradient(8, 8)}, GX_TF_RGBA8);
    // The file begins with 12 bytes: version at 0, descriptor count at 4, descriptor offset at 8.
    // Each descriptor has 8 bytes, the texture header's offset and then the palette header's, so
    // the second one starts at 20.
    const size_t header1 = Be32(good, 12 + 8);
    // In a texture header height and width share the first four bytes, the format is at 4 and the
    // texel offset at 8.
    const size_t data1 = Be32(good, header1 + 8);
    // Each call starts from a new copy of the good file, so a case has exactly one damaged field.
    auto with = [&](size_t at, u32 v) {
        std::string s = good;
        PutBe32(s, at, v);
        return s;
    };
    std::string paletteOutside = good;
    // The offset itself is inside the file, but only four bytes follow it, too few for a palette
    // header.
    PutBe32(paletteOutside, 12 + 4, static_cast<u32>(good.size() - 4));
    std::string indexedWithoutPalette = good;
    // The format now needs a palette while the descriptor still has none.
    PutBe32(indexedWithoutPalette, header1 + 4, GX_TF_C8);
    // The offset 0xFFFFFFF0 plus a header's size exceeds 32 bits and becomes a small number, so a
    // check of that sum alone would pass. 0x00080800 means height 8 and width 0x0800 = 2048, above
    // GX's limit of 1024.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another version", with(0, 0x0020AF31)},
        {"truncated in the texels", good.substr(0, data1 + 10)},
        {"truncated in the header", good.substr(0, 10)},
        {"empty", ""},
        {"descriptors past the end", with(8, static_cast<u32>(good.size() - 8))},
        {"descriptor count past the end", with(4, 0x10000)},
        {"no descriptor", with(4, 0)},
        {"texture header past the end", with(12, static_cast<u32>(good.size()))},
        {"texture header offset wraps", with(12, 0xFFFFFFF0u)},
        {"texel data past the end", with(header1 + 8, static_cast<u32>(good.size() - 16))},
        {"unknown format", with(header1 + 4, 7)},
        {"palette header past the end", paletteOutside},
        {"colour-indexed without palette", indexedWithoutPalette},
        {"too wide", with(header1, 0x00080800)},
    };
    for (const auto& c : cases) {
        RVL_Tpl t = Load(c.bytes);
        EXPECT_EQ(t.m_poPalette, nullptr) << c.what;
        EXPECT_EQ(t.m_bLoaded, 0) << c.what;
        // The lookup has to accept the null palette that a failed load leaves behind.
        EXPECT_EQ(TPLGet(t.m_poPalette, 0), nullptr) << c.what;
    }
    // The untouched file still loads after all the failures, so these come from the damage and not
    // from the helper or from something left over.
    EXPECT_TRUE(Load(good).m_poPalette);
}

TEST_F(ScreenTpl, AnotherVersionIsLeftUnbound) {
    std::string file = Build({Gradient(4, 4)}, GX_TF_RGBA8);
    PutBe32(file, 0, 0x12345678);
    std::vector<u8> image(file.begin(), file.end());
    TPLPalette pal;
    // Binds the palette to bytes in memory without the disc, so version and descriptors can be
    // looked at separately: the version is read even when it is unknown, but no descriptor array
    // is set up.
    TPLHostInitPalette(&pal, image.data(), static_cast<u32>(image.size()));
    EXPECT_EQ(pal.versionNumber, 0x12345678u);
    RVL_Tpl::UnpackTexPalette(&pal);
    EXPECT_EQ(pal.descriptorArray, nullptr);
    EXPECT_EQ(TPLGet(&pal, 0), nullptr);
}

TEST(ScreenTplWriter, RefusesWhatItCannotWrite) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(BuildTpl({}, GX_TF_RGBA8, out, error));
    // 1025 is one past the largest texture width GX accepts.
    EXPECT_FALSE(BuildTpl({Gradient(1025, 1)}, GX_TF_RGBA8, out, error));
    EXPECT_FALSE(BuildTpl({Gradient(4, 4)}, GX_TF_CMPR, out, error));
    TplPicture bad = Gradient(4, 4);
    // A 4 x 4 picture needs 64 bytes; with 63 the size no longer matches the width and height.
    bad.rgba.pop_back();
    EXPECT_FALSE(BuildTpl({bad}, GX_TF_RGBA8, out, error));
    uint32_t f = 0;
    EXPECT_TRUE(TplFormatFromName("ia8", f));
    EXPECT_EQ(f, static_cast<uint32_t>(GX_TF_IA8));
    EXPECT_FALSE(TplFormatFromName("cmpr", f));
}

TEST(ScreenTplTool, CreatesAndListsFiles) {
    TempDir d;
    std::vector<uint8_t> png;
    std::string error;
    const TplPicture a = Gradient(5, 3), b = Gradient(16, 8);
    ASSERT_TRUE(HostWritePng(d / "a.png", a.rgba.data(), a.width, a.height, error)) << error;
    ASSERT_TRUE(HostWritePng(d / "b.png", b.rgba.data(), b.width, b.height, error)) << error;
    const std::string tool = FC_FCTOOL;
    // The output path comes first, then the pictures in the order of their indices; the list
    // printed afterwards has to show the same order.
    CommandResult r = RunCommand(tool + " tpl create " + (d / "x.tpl") + " " + (d / "a.png") + " " + (d / "b.png") +
                                 " --format ia8");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(tool + " tpl list " + (d / "x.tpl"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "textures 2\n5x3 ia8\n16x8 ia8\n");

    d.Write("bad.tpl", "not a texture palette file");
    r = RunCommand(tool + " tpl list " + (d / "bad.tpl"));
    // Unreadable content gives status 1 with a message, while a format that cannot be written
    // counts as a bad argument and gives 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a texture-palette file"), std::string::npos) << r.err;
    r = RunCommand(tool + " tpl create " + (d / "y.tpl") + " " + (d / "a.png") + " --format cmpr");
    EXPECT_EQ(r.status, 2);
}

}  // namespace
