/*
 * Turns fonts into big-endian menu font files with their texture pages. Building runs in two
 * passes over the same character list: the first renders every glyph and packs its box, which
 * settles how many pages there are; the second paints the pages and fills the glyph records. A
 * character's place in that list is its glyph index, so the images, the places and the lookup
 * table all depend on one order. Serialising is a separate step that writes the records without
 * checking them. The demo builder runs both steps for each row of a fixed table.
 */
#include "tools/lib/mft_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/lib/texture_writer.h"

namespace mftwriter {

namespace {

// Big-endian values appended to a byte vector.
class Out {
public:
    // Keeps the low 8 bits only; U16 and U32 rely on this, passing shifted values without masking
    // them. U16(0x1234) appends 0x12, then 0x34.
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v);
    }
    // Writes the float's own bit pattern, high byte first: 1.0 becomes 3F 80 00 00.
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void Text(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

constexpr int kGap = 1;  // empty texels around each glyph on its page

// Shelves of glyph boxes on square pages.
class Packer {
public:
    explicit Packer(int side) : m_side(side) {}
    // The page and the top-left corner of a box; false when it cannot fit an empty page.
    bool Place(int w, int h, int& page, int& x, int& y) {
        // Tested before any state changes, so a refused box leaves the packer as it was. It also
        // ensures that the box fits once a new shelf or page has been opened.
        if (w + 2 * kGap > m_side || h + 2 * kGap > m_side) return false;
        if (m_x + w + 2 * kGap > m_side) NextShelf();
        // Runs after the shelf change, because moving down may be what pushes the box past the
        // bottom.
        if (m_y + h + 2 * kGap > m_side) {
            ++m_page;
            m_x = m_y = m_shelf = 0;
        }
        page = m_page;
        x = m_x + kGap;
        y = m_y + kGap;
        m_x += w + 2 * kGap;
        m_shelf = std::max(m_shelf, h + 2 * kGap);
        return true;
    }
    // At least 1, even when nothing was placed, so a font always gets a page.
    int Pages() const { return m_page + 1; }

private:
    void NextShelf() {
        // The next shelf starts below the tallest box of this one; m_shelf starts again from 0 to
        // measure the new row.
        m_x = 0;
        m_y += m_shelf;
        m_shelf = 0;
    }
    int m_side;
    int m_page = 0;
    int m_x = 0;
    int m_y = 0;
    int m_shelf = 0;
};

// file is the stem of the font file and of its page names, and what the `only` filter compares;
// name is the name stored inside the font.
struct DemoFont {
    const char* file;
    const char* name;
    const char* ttf;
    int px;
};

const DemoFont kDemoFonts[] = {
    {"sans16", "Sans16", FONT_DEFAULT_TTF, 16},
    {"sans24", "Sans24", FONT_DEFAULT_TTF, 24},
    {"sans32", "Sans32", FONT_DEFAULT_TTF, 32},
    {"sansbold16", "SansBold16", FONT_DEFAULT_BOLD_TTF, 16},
    {"sansbold24", "SansBold24", FONT_DEFAULT_BOLD_TTF, 24},
    {"sansbold32", "SansBold32", FONT_DEFAULT_BOLD_TTF, 32},
};

}  // namespace

std::vector<uint8_t> Write(const File& file) {
    Out out;
    out.Text(file.magic);
    out.U16(static_cast<uint16_t>(file.version));
    out.U16(file.tag);
    out.U16(static_cast<uint32_t>(file.name.size()));
    out.Text(file.name);
    // A given length replaces the real one without changing the text that follows, so the two may
    // disagree on purpose.
    out.U32(file.secondTextLength >= 0 ? static_cast<uint32_t>(file.secondTextLength)
                                       : static_cast<uint32_t>(file.secondText.size()));
    out.Text(file.secondText);
    for (int32_t v : file.values) out.U32(static_cast<uint32_t>(v));
    out.U8(file.flag);
    out.U8(file.size);
    for (uint8_t v : file.padding) out.U8(v);
    out.U8(static_cast<uint32_t>(file.skipped.size()));
    out.Text(file.skipped);
    out.U16(static_cast<uint32_t>(file.glyphs.size()));
    // Each record takes 30 bytes: six 16-bit fields, four floats and the page number.
    for (const Glyph& g : file.glyphs) {
        out.U16(g.character);
        out.U16(g.width);
        out.U16(g.height);
        out.U16(static_cast<uint16_t>(g.left));
        out.U16(static_cast<uint16_t>(g.top));
        out.U16(static_cast<uint16_t>(g.advance));
        out.F32(g.u1);
        out.F32(g.v1);
        out.F32(g.u2);
        out.F32(g.v2);
        out.U16(g.page);
    }
    // Every block number gets a presence byte, and a present block adds its 256 entries, 512
    // bytes, right behind it. With two blocks this part is 256 + 1024 = 1280 bytes. Keys outside 0
    // to 255 are never looked up.
    for (int b = 0; b < 256; ++b) {
        const auto it = file.blocks.find(b);
        out.U8(it == file.blocks.end() ? 0 : 1);
        if (it != file.blocks.end())
            for (uint16_t glyph : it->second) out.U16(glyph);
    }
    out.F32(file.underlinePosition);
    out.F32(file.underlineThickness);
    out.U8(static_cast<uint32_t>(file.pages.size()));
    for (const std::string& page : file.pages) {
        out.U32(static_cast<uint32_t>(page.size()));
        out.Text(page);
    }
    std::string format = file.format.substr(0, 10);
    format.resize(10, '\0');
    out.Text(format);
    // Bytes() returns a reference to the member, so without the move the whole buffer would be
    // copied.
    return std::move(out.Bytes());
}

// Gives 95 + 96 + 1 = 192 characters. The space must stay first: table entries that are not filled
// in hold 0 and so lead to it.
std::vector<unsigned> Characters() {
    std::vector<unsigned> characters;
    for (unsigned c = 0x20; c <= 0x7E; ++c) characters.push_back(c);
    for (unsigned c = 0xA0; c <= 0xFF; ++c) characters.push_back(c);
    characters.push_back(0x20AC);
    return characters;
}

bool BuildMenuFont(const Options& options, const std::string& pageStem, Font& font, std::string& error) {
    if (options.page != 256 && options.page != 512) {
        error = "a menu font page is 256 or 512 pixels wide, not " + std::to_string(options.page);
        return false;
    }
    // The upper limit comes from the file's size field, which is a single byte.
    if (options.px < 4 || options.px > 255) {
        error = "a menu font is 4 to 255 pixels high, not " + std::to_string(options.px);
        return false;
    }
    FreeTypeFace face;
    if (!face.Open(options.ttf, options.px, error)) return false;
    // The line box is px high; the baseline sits the descender's share of it above its bottom.
    const int ascender = face.Ascender(), descender = face.Descender();
    // Counts the descender as a positive distance below the baseline. With 16 pixels, ascender 15
    // and descender 4, 16 * 4 / 19 = 3.37 gives a base of 3. A sum that is not positive gives 0
    // instead of a division by zero.
    const int base = ascender + descender > 0
                         ? static_cast<int>(std::lround(static_cast<double>(options.px) * descender / (ascender + descender)))
                         : 0;

    File& file = font.file;
    // Clears what an earlier build left in a reused Font. A later failure leaves the font partly
    // filled.
    file = File();
    file.name = options.name;
    file.size = static_cast<uint8_t>(options.px);
    file.underlinePosition = static_cast<float>(base) + face.UnderlinePosition();
    file.underlineThickness = face.UnderlineThickness();

    const std::vector<unsigned> characters = Characters();
    std::vector<GlyphImage> images(characters.size());
    Packer packer(options.page);
    std::vector<std::array<int, 3>> places(characters.size(), {0, 0, 0});
    for (size_t i = 0; i < characters.size(); ++i) {
        GlyphImage& image = images[i];
        if (!face.Render(characters[i], 0, image)) {
            error = options.ttf + " has no glyph for U+" + std::to_string(characters[i]);
            return false;
        }
        // A glyph without pixels, such as the space, takes no room on a page; it still gets a
        // record below, for its advance.
        if (image.width > 0 && image.height > 0 &&
            !packer.Place(image.width, image.height, places[i][0], places[i][1], places[i][2])) {
            error = "glyphs of " + std::to_string(options.px) + " pixels do not fit pages of " +
                    std::to_string(options.page);
            return false;
        }
    }

    std::vector<Picture> pictures(static_cast<size_t>(packer.Pages()));
    for (Picture& picture : pictures) {
        picture.Resize(options.page, options.page);
        // Starts each page as transparent white. Only alpha is written later, so blending
        // neighbouring texels at a glyph's edge brings in no dark colour.
        for (size_t p = 0; p < picture.rgba.size(); p += 4) picture.rgba[p] = picture.rgba[p + 1] = picture.rgba[p + 2] = 255, picture.rgba[p + 3] = 0;
    }
    const float side = static_cast<float>(options.page);
    std::array<uint16_t, 256> block0{}, block20{};
    for (size_t i = 0; i < characters.size(); ++i) {
        const GlyphImage& image = images[i];
        Glyph glyph;
        glyph.character = static_cast<uint16_t>(characters[i]);
        glyph.width = static_cast<uint16_t>(image.width);
        glyph.height = static_cast<uint16_t>(image.height);
        glyph.left = static_cast<int16_t>(image.left);
        // Moves the glyph's top from baseline-relative to bottom-relative: a top 11 above the
        // baseline with a base of 3 is stored as 14.
        glyph.top = static_cast<int16_t>(image.top + base);
        glyph.advance = static_cast<int16_t>(image.advance);
        if (image.width > 0 && image.height > 0) {
            const int page = places[i][0], x = places[i][1], y = places[i][2];
            glyph.page = static_cast<uint16_t>(page);
            // The corners are texel edges divided by the page side: x = 1 and width 10 on a 256
            // page give 1/256 and 11/256.
            glyph.u1 = x / side;
            glyph.v1 = y / side;
            glyph.u2 = (x + image.width) / side;
            glyph.v2 = (y + image.height) / side;
            for (int row = 0; row < image.height; ++row)
                for (int col = 0; col < image.width; ++col)
                    pictures[static_cast<size_t>(page)].At(x + col, y + row)[3] =
                        image.coverage[static_cast<size_t>(row) * image.width + col];
        }
        file.glyphs.push_back(glyph);
        // Block 0 is indexed by the character itself. The one character above it, 0x20AC, goes to
        // entry 0xAC of block 0x20.
        if (characters[i] < 0x100)
            block0[characters[i]] = static_cast<uint16_t>(i);
        else
            block20[characters[i] & 0xFF] = static_cast<uint16_t>(i);
    }
    file.blocks[0] = block0;
    file.blocks[0x20] = block20;

    font.pages.clear();
    for (size_t p = 0; p < pictures.size(); ++p) {
        // Pages are added in index order, because a glyph's page number is a position in this
        // list.
        const std::string name = pageStem + "_" + std::to_string(p) + ".tga";
        std::vector<uint8_t> tga;
        if (!BuildTga(pictures[p], TgaOptions(), tga, error)) return false;
        file.pages.push_back(name);
        font.pages.emplace_back(name, std::move(tga));
    }
    return true;
}

// Appends to files without clearing it, so fonts finished before a failure stay there. A filter
// that matches no row adds nothing and still returns true.
bool BuildDemoMenuFonts(const std::string& folder, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                        std::string& error, const std::string& only) {
    for (const DemoFont& demo : kDemoFonts) {
        if (!only.empty() && only != demo.file) continue;
        Options options;
        options.ttf = demo.ttf;
        options.px = demo.px;
        options.name = demo.name;
        Font font;
        if (!BuildMenuFont(options, demo.file, font, error)) {
            // Puts the font's file name before the message that BuildMenuFont left in the same
            // string.
            error = std::string(demo.file) + ".mft: " + error;
            return false;
        }
        files.emplace_back(folder + "/" + demo.file + ".mft", Write(font.file));
        for (auto& page : font.pages) files.emplace_back(folder + "/" + page.first, std::move(page.second));
    }
    return true;
}

}  // namespace mftwriter
