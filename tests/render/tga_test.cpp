// The TGA reader: decoding in place once, the origin corners, 16-bit words, colour maps, and
// refusals of damaged files (each held in a buffer of exactly its size, so that a read or write
// outside it stops the test under AddressSanitizer). The project's TGA writer is checked against
// the reader for every kind it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/mfile.h"
#include "render/texture/image.h"
#include "tests/support/game_disc.h"
#include "tools/lib/texture_writer.h"

namespace {

// An 18-byte header followed by the given bytes.
std::vector<uint8_t> TgaBytes(int type, int w, int h, int depth, int origin, std::vector<uint8_t> body, int idLength = 0,
                         int mapLength = 0, int mapBits = 0) {
    // Numbers of two bytes are stored low byte first: a map length of 300 becomes 0x2C, 0x01. The
    // origin lands in bits 4 and 5 of the last byte, so 0 to 3 name the four corners. The map's
    // first entry and the image position stay zero.
    std::vector<uint8_t> f = {static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapLength ? 1 : 0),
                              static_cast<uint8_t>(type),     0,
                              0,                              static_cast<uint8_t>(mapLength),
                              static_cast<uint8_t>(mapLength >> 8), static_cast<uint8_t>(mapBits),
                              0, 0, 0, 0,
                              static_cast<uint8_t>(w),        static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h),        static_cast<uint8_t>(h >> 8),
                              static_cast<uint8_t>(depth),    static_cast<uint8_t>(origin << 4)};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// A file in a buffer of exactly its size, decoded through a memory file.
struct TgaFile {
    // Decoding rewrites the buffer, so it works on a copy and the caller's bytes remain available
    // for comparison. size is declared before data and file, and the constructor body relies on
    // both being set.
    explicit TgaFile(const std::vector<uint8_t>& bytes) : size(bytes.size()), data(new uint8_t[bytes.size()]) {
        std::memcpy(data.get(), bytes.data(), size);
        file.iOpen(data.get(), static_cast<int>(size));
    }
    bool Decode() { return image.bLoad(&file); }
    // Closes (the decoding marked the file modified) and decodes again, as a later load does.
    bool DecodeAgain() {
        file.Close();
        // Opens the same buffer, not a new copy, so the second decoding meets whatever the first
        // one wrote.
        file.iOpen(data.get(), static_cast<int>(size));
        return image.bLoad(&file);
    }
    // Valid only after a successful decoding, and n must not exceed the decoded pixels; a refused
    // file leaves m_pucData null.
    std::vector<uint8_t> Pixels(size_t n) const { return std::vector<uint8_t>(image.m_pucData, image.m_pucData + n); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(data.get(), data.get() + size); }

    size_t size;
    std::unique_ptr<uint8_t[]> data;
    CMFile file;
    IMG_Targa image;
};

class TgaRead : public ::testing::Test {
protected:
    void SetUp() override { TestUseGameMemory(); }
};

TEST_F(TgaRead, TrueColourPixelsBecomeRgbaAndASingleRowIsUnchangedByTheFlip) {
    TgaFile f(TgaBytes(2, 2, 1, 32, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(f.Decode()) << f.image.szError();
    EXPECT_EQ(f.image.m_ePixelFormat, E3D_PF_RGBA32);
    EXPECT_EQ(f.image.m_iWidth, 2);
    EXPECT_EQ(f.image.m_iHeight, 1);
    // The file stores blue, green, red, alpha, so 1, 2, 3, 4 comes out as 3, 2, 1, 4. With one
    // row, turning the picture over moves nothing.
    EXPECT_EQ(f.Pixels(8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    // 18 is the header alone, as this file has no identification field.
    EXPECT_EQ(f.image.m_pucData, f.data.get() + 18) << "the pixels stay in the file";
}

TEST_F(TgaRead, OriginCornersPutRowsTopToBottomLeftToRight) {
    const uint8_t a = 10, b = 20, c = 30, d = 40;  // file rows (a, b) then (c, d)
    // Bit 0 mirrors each row, and bit 1 says that the rows already run from the top. Origin 1
    // needs both changes: the rows swap to (c, d), (a, b) and are then mirrored to (d, c), (b, a).
    const struct {
        int origin;
        std::vector<uint8_t> want;
    } cases[] = {
        {0, {c, d, a, b}},
        {1, {d, c, b, a}},
        {2, {a, b, c, d}},
        {3, {b, a, d, c}},
    };
    for (const auto& k : cases) {
        TgaFile f(TgaBytes(3, 2, 2, 8, k.origin, {a, b, c, d}));
        ASSERT_TRUE(f.Decode()) << k.origin;
        EXPECT_EQ(f.image.m_ePixelFormat, E3D_PF_ALPHA);
        EXPECT_EQ(f.Pixels(4), k.want) << "origin " << k.origin;
    }
}

TEST_F(TgaRead, ASecondDecodingChangesNoByte) {
    // Origin 1 with 32 bits makes the decoder swap the channels, the rows and the columns. Each of
    // these swaps undoes itself when repeated, so a second pass over decoded bytes would bring the
    // file order back.
    TgaFile f(TgaBytes(2, 2, 2, 32, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(f.Decode());
    const std::vector<uint8_t> once = f.Bytes();
    // Shows that the first decoding did change the buffer; without this, a decoder that did
    // nothing would pass the next comparison.
    EXPECT_NE(once, TgaBytes(2, 2, 2, 32, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(f.DecodeAgain());
    EXPECT_EQ(f.Bytes(), once);
    // The last file pixel, 13, 14, 15, 16, comes first, with its red and blue exchanged.
    EXPECT_EQ(f.Pixels(4), (std::vector<uint8_t>{15, 14, 13, 16}));
}

TEST_F(TgaRead, SixteenBitWordsAreReadLittleEndianAndStoredInTheLinearLayout) {
    // Words 0x7C00 (red, no attribute bit) and 0x83E0 (green, attribute bit) as the file has them.
    TgaFile f(TgaBytes(2, 2, 1, 16, 2, {0x00, 0x7C, 0xE0, 0x83}));
    ASSERT_TRUE(f.Decode());
    EXPECT_EQ(f.image.m_ePixelFormat, E3D_PF_RGB1A16);
    // Red and blue change places and the high byte comes first. 0x7C00 has its five set bits at
    // the top and becomes 0x001F; in 0x83E0 only the green and attribute bits are set, so its
    // value stays the same.
    EXPECT_EQ(f.Pixels(4), (std::vector<uint8_t>{0x00, 0x1F, 0x83, 0xE0}));
}

TEST_F(TgaRead, ColourMapOf256EntriesOf24Bits) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 256; ++i) body.insert(body.end(), {static_cast<uint8_t>(i), 1, 2});  // B, G, R
    body.insert(body.end(), {0, 255, 7, 8});
    // A length of 256 has a zero low byte, so a reader that ignored the high byte would see an
    // empty map.
    TgaFile f(TgaBytes(1, 2, 2, 8, 2, body, 0, 256, 24));
    ASSERT_TRUE(f.Decode()) << f.image.szError();
    const IMG_Clut* clut = f.image.poGetClut();
    EXPECT_EQ(f.image.m_ePixelFormat, E3D_PF_PAL8);
    EXPECT_EQ(clut->m_iCount, 256);
    EXPECT_EQ(clut->m_iEntrySize, 3);
    EXPECT_EQ(clut->m_eFormat, E3D_PF_RGB24);
    // Entry 255 was written as 255, 1, 2 in blue, green, red order and is turned round in place,
    // still three bytes long.
    EXPECT_EQ(std::vector<uint8_t>(clut->m_pucData + 3 * 255, clut->m_pucData + 3 * 256), (std::vector<uint8_t>{2, 1, 255}));
    EXPECT_EQ(f.Pixels(4), (std::vector<uint8_t>{0, 255, 7, 8}));
}

TEST_F(TgaRead, IdentificationFieldIsSkippedForEveryType) {
    // 0xEE appears in no expected value, so a field that was not skipped would show up in the map
    // or the pixels.
    const std::vector<uint8_t> id(20, 0xEE);
    std::vector<uint8_t> mapped = id;
    mapped.insert(mapped.end(), {9, 8, 7, 6, 0, 0, 0, 0});  // one 32-bit entry, four indices
    TgaFile m(TgaBytes(1, 2, 2, 8, 2, mapped, 20, 1, 32));
    ASSERT_TRUE(m.Decode()) << m.image.szError();
    // The single entry 9, 8, 7, 6 becomes red 7, green 8, blue 9, alpha 6. It is found at 18 + 20
    // = 38 bytes into the file.
    EXPECT_EQ(std::vector<uint8_t>(m.image.poGetClut()->m_pucData, m.image.poGetClut()->m_pucData + 4),
              (std::vector<uint8_t>{7, 8, 9, 6}));
    EXPECT_EQ(m.image.poGetClut()->m_eFormat, E3D_PF_RGBA32);
    std::vector<uint8_t> grey = id;
    grey.insert(grey.end(), {1, 2, 3, 4});
    // Without a map, the identification field is the only thing between the header and the pixels.
    TgaFile g(TgaBytes(3, 2, 2, 8, 2, grey, 20));
    ASSERT_TRUE(g.Decode());
    EXPECT_EQ(g.Pixels(4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(TgaRead, UnsupportedAndDamagedFilesAreRefusedLeavingTheirBytes) {
    // Both bodies are complete, 300 * 3 or 4 * 2 map bytes plus four indices, so those files are
    // refused for their kind of map and not for being short.
    std::vector<uint8_t> map300(300 * 3 + 4, 1), map16(2 * 4 + 4, 1);
    // The short files miss their size on purpose: 4 x 4 at 32 bits needs 64 bytes and gets 63, and
    // a map of four 32-bit entries needs 16 bytes where 10 follow.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"no image (type 0)", TgaBytes(0, 2, 2, 32, 0, std::vector<uint8_t>(16, 1))},
        {"run-length true colour (type 10)", TgaBytes(10, 2, 2, 32, 0, std::vector<uint8_t>(20, 1))},
        {"short pixels", TgaBytes(2, 4, 4, 32, 0, std::vector<uint8_t>(63, 1))},
        {"short colour map", TgaBytes(1, 2, 2, 8, 0, std::vector<uint8_t>(10, 1), 0, 4, 32)},
        {"identification field past the end", TgaBytes(3, 1, 1, 8, 0, {1, 2}, 40)},
        {"300 map entries", TgaBytes(1, 2, 2, 8, 0, map300, 0, 300, 24)},
        {"16-bit map entries", TgaBytes(1, 2, 2, 8, 0, map16, 0, 4, 16)},
        {"depth 8 with type 2", TgaBytes(2, 2, 2, 8, 0, std::vector<uint8_t>(4, 1))},
        {"depth 16 with type 3", TgaBytes(3, 2, 2, 16, 0, std::vector<uint8_t>(8, 1))},
        {"empty size", TgaBytes(2, 0, 2, 32, 0, {})},
        {"shorter than a header", std::vector<uint8_t>{2, 0, 2, 0, 0}},
    };
    for (const auto& k : cases) {
        TgaFile f(k.file);
        EXPECT_FALSE(f.Decode()) << k.what;
        EXPECT_NE(f.image.szError(), nullptr) << k.what;
        EXPECT_EQ(f.image.m_pucData, nullptr) << k.what;
        // A refusal has to come before the first change in place, or the buffer would be left half
        // decoded.
        EXPECT_EQ(f.Bytes(), k.file) << k.what;
    }
}

// ---- The writer against the reader ----------------------------------------------------------------------

// What the reader must give for each pixel of the picture in the writer's kind of file.
std::vector<uint8_t> Expected(const Picture& p, const TgaOptions& o) {
    // Serves types 2 and 3. Colour-mapped files are compared through their map in the test,
    // because the order of the entries is the writer's choice.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        const uint8_t* c = &p.rgba[i];
        if (o.type == 3) {
            out.push_back(GreyOf(c));
        } else if (o.depth == 16) {
            // Each channel keeps its top five bits, with red lowest, and an alpha of 128 or more
            // sets the top bit. Opaque red (255, 0, 0, 255) gives 0x801F, stored below as 0x80,
            // 0x1F.
            const unsigned w = (c[3] >= 128 ? 0x8000u : 0u) | ((c[2] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[0] >> 3);
            out.insert(out.end(), {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
        } else {
            // A 24-bit file has no alpha, so only three bytes per pixel are expected.
            out.insert(out.end(), c, c + (o.depth == 24 ? 3 : 4));
        }
    }
    return out;
}

TEST_F(TgaRead, EveryKindTheWriterMakesDecodesToItsPicture) {
    Picture picture;
    ASSERT_TRUE(MakePattern("disc", 16, 8, picture));
    for (int type : {1, 2, 3})
        for (int depth : {8, 16, 24, 32})
            for (int mapBits : {24, 32})
                for (int origin = 0; origin < 4; ++origin) {
                    // The first half drops type 2 at depth 8 and the other types at any other
                    // depth; the second keeps 32-bit map entries to type 1. What remains is 8
                    // mapped, 12 true-colour and 4 grey files over the four origins.
                    if ((type == 2) == (depth == 8) || (type != 1 && mapBits == 32)) continue;
                    TgaOptions o;
                    // Identification lengths of 0, 3, 6 and 9 move the pixels about; with 3 they
                    // start at byte 21, so 16-bit words lie at odd offsets.
                    o.type = type, o.depth = depth, o.mapBits = mapBits, o.origin = origin, o.idLength = origin * 3;
                    std::vector<uint8_t> bytes;
                    std::string error;
                    ASSERT_TRUE(BuildTga(picture, o, bytes, error)) << error;
                    TgaFile f(bytes);
                    const std::string what = "type " + std::to_string(type) + " depth " + std::to_string(depth) +
                                             " map " + std::to_string(mapBits) + " origin " + std::to_string(origin);
                    ASSERT_TRUE(f.Decode()) << what << ": " << f.image.szError();
                    if (type == 1) {
                        const IMG_Clut* clut = f.image.poGetClut();
                        for (int i = 0; i < 16 * 8; ++i) {
                            // The pixel is an index, and the entry size of 3 or 4 turns it into a
                            // byte offset in the map. The 16 x 8 picture has at most 128 colours,
                            // so 256 entries can hold them all exactly.
                            const uint8_t* e = clut->m_pucData + f.image.m_pucData[i] * clut->m_iEntrySize;
                            const uint8_t* c = &picture.rgba[4 * i];
                            ASSERT_EQ(std::vector<uint8_t>(e, e + 3), std::vector<uint8_t>(c, c + 3)) << what << " pixel " << i;
                            // Alpha exists only in 32-bit entries, so it is compared for those
                            // alone.
                            if (mapBits == 32) { ASSERT_EQ(e[3], c[3]) << what; }
                        }
                    } else {
                        const std::vector<uint8_t> want = Expected(picture, o);
                        EXPECT_EQ(f.Pixels(want.size()), want) << what;
                    }
                }
}

TEST_F(TgaRead, WriterRefusalFixturesAreRefused) {
    Picture picture;
    ASSERT_TRUE(MakePattern("stripes", 8, 8, picture));
    TgaOptions rle;
    rle.type = 10;
    TgaOptions cut;
    cut.truncateTo = 100;
    TgaOptions longMap;
    // A map of 300 entries is more than an 8-bit index can reach.
    longMap.type = 1, longMap.depth = 8, longMap.mapBits = 24, longMap.mapLength = 300;
    for (const TgaOptions& o : {rle, cut, longMap}) {
        std::vector<uint8_t> bytes;
        std::string error;
        // Writing must succeed even for these files; the refusal is expected from the reader
        // alone.
        ASSERT_TRUE(BuildTga(picture, o, bytes, error)) << error;
        TgaFile f(bytes);
        EXPECT_FALSE(f.Decode()) << "type " << o.type;
    }
}

}  // namespace
