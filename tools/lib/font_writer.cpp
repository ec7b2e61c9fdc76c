/*
 * Rasterises characters through FreeType and puts their coverage either into a 16 x 16 atlas with
 * a width table or onto a picture as a line of text. BuildRasterFont measures a code with Advance,
 * renders it with Render and copies it with Blit; RasterFontWidthsIni and BuildRasterFontTexture
 * turn the filled RasterFont into file contents, and BuildGameFontFiles runs that chain over
 * kGameFonts. DrawPictureText uses the same face class, but settles the glyph size before it
 * draws. A FreeTypeFace must be opened first: until then its queries give false or 0.
 */
#include "tools/lib/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Unicode of the Windows-1252 codes 0x80 to 0x9F (0: unassigned); the others are Latin-1.
const unsigned kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The character of a code, or 0 for control and unassigned codes.
unsigned CodePoint(int c) {
    if (c < 0x20 || c == 0x7F) return 0;
    // The table starts at 0x80, so code 0x80 reads entry 0, which is 0x20AC.
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return static_cast<unsigned>(c);
}

// Copies the glyph's coverage into the cell at (cellX, cellY), pen at (penX, baseline), clipped
// to the cell.
void Blit(const GlyphImage& glyph, Picture& grid, int cell, int cellX, int cellY, int penX, int baseline) {
    for (int row = 0; row < glyph.height; ++row)
        for (int col = 0; col < glyph.width; ++col) {
            const int x = penX + glyph.left + col;
            const int y = baseline - glyph.top + row;
            // Without this test a glyph that overhangs its cell would leave coverage in a
            // neighbouring character's cell.
            if (x < 0 || x >= cell || y < 0 || y >= cell) continue;
            const uint8_t a = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
            uint8_t* p = grid.At(cellX + x, cellY + y);
            p[0] = p[1] = p[2] = p[3] = a;
        }
}

// One font to build: `base` is the output path without its extension, and a `px` of 0 takes the
// default of BuildRasterFont, 12 pixels for a 256 texture (cells of 16).
struct GameFont {
    const char* base;
    int size;
    const char* ttf;
    int px;
};

const GameFont kGameFonts[] = {
    {"data/others/debug/rastfnt", 256, FONT_DEFAULT_TTF, 0},
    {"data/others/fonts/ZeltGame_20pt", 512, FONT_DEFAULT_TTF, 22},
    {"data/others/fonts/Rhomdex20", 512, FONT_DEFAULT_BOLD_TTF, 22},
};

}  // namespace

// ---- FreeTypeFace ----

struct FreeTypeFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FreeTypeFace::~FreeTypeFace() {
    if (!m_impl) return;
    // The face goes before the library, because FT_Done_FreeType also destroys the faces that
    // still belong to it.
    if (m_impl->face) FT_Done_Face(m_impl->face);
    if (m_impl->library) FT_Done_FreeType(m_impl->library);
    delete m_impl;
}

bool FreeTypeFace::Open(const std::string& path, int px, std::string& error) {
    if (!m_impl) m_impl = new Impl;
    m_path = path;
    if (!m_impl->library && FT_Init_FreeType(&m_impl->library)) {
        // FreeType returns nonzero on failure; the null keeps the destructor from releasing a
        // library that never started.
        m_impl->library = nullptr;
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face)) {
        m_impl->face = nullptr;
        error = path + " cannot be opened as a font (Debian's fonts-dejavu-core has the default one)";
        return false;
    }
    return SetPixels(px, error);
}

bool FreeTypeFace::SetPixels(int px, std::string& error) {
    // The tests run left to right, so a px of 0 or less is refused before the cast to unsigned.
    // The width argument 0 tells FreeType to use the height for both.
    if (!m_impl || !m_impl->face || px <= 0 || FT_Set_Pixel_Sizes(m_impl->face, 0, static_cast<FT_UInt>(px))) {
        error = m_path + " has no glyphs of " + std::to_string(px) + " pixels";
        return false;
    }
    return true;
}

bool FreeTypeFace::HasGlyph(unsigned codePoint) const {
    // FreeType gives index 0 for a character the font lacks.
    return m_impl && m_impl->face && FT_Get_Char_Index(m_impl->face, codePoint) != 0;
}

bool FreeTypeFace::Advance(unsigned codePoint, int& advance) const {
    if (!m_impl || !m_impl->face) return false;
    // A transform stays set on the face between calls, so it is cleared before measuring.
    FT_Set_Transform(m_impl->face, nullptr, nullptr);
    if (FT_Load_Char(m_impl->face, codePoint, FT_LOAD_DEFAULT)) return false;
    // Advances are in 64ths of a pixel, and adding 32 rounds to the nearest: 7.5 pixels is 480,
    // (480 + 32) >> 6 = 8.
    advance = static_cast<int>((m_impl->face->glyph->advance.x + 32) >> 6);
    return true;
}

bool FreeTypeFace::Render(unsigned codePoint, int shift64, GlyphImage& out) const {
    if (!m_impl || !m_impl->face) return false;
    FT_Vector shift = {shift64, 0};
    FT_Set_Transform(m_impl->face, nullptr, shift64 ? &shift : nullptr);
    const bool loaded = FT_Load_Char(m_impl->face, codePoint, FT_LOAD_RENDER) == 0;
    // Cleared before the failure return as well, so that a shift does not carry over into a later
    // load.
    FT_Set_Transform(m_impl->face, nullptr, nullptr);
    if (!loaded) return false;
    // The slot belongs to the face and the next load overwrites it, hence the copy into `out`.
    const FT_GlyphSlot slot = m_impl->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    // Source rows are `pitch` bytes apart, which can be more than the width, while `coverage` is
    // packed. A blank glyph such as a space has no pixels, so the loops do nothing and just its
    // advance matters.
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col)
            out.coverage[static_cast<size_t>(row) * out.width + col] = bm.buffer[static_cast<long>(row) * bm.pitch + col];
    return true;
}

int FreeTypeFace::Ascender() const {
    return m_impl && m_impl->face ? static_cast<int>(std::lround(m_impl->face->size->metrics.ascender / 64.0)) : 0;
}

int FreeTypeFace::Descender() const {
    // FreeType's descender is negative below the baseline; the sign is turned so that ascender +
    // descender is the line's height.
    return m_impl && m_impl->face ? static_cast<int>(std::lround(-m_impl->face->size->metrics.descender / 64.0)) : 0;
}

float FreeTypeFace::UnderlinePosition() const {
    if (!m_impl || !m_impl->face) return 0.0f;
    const FT_Face face = m_impl->face;
    // y_scale takes font units to 64ths of a pixel, and the division gives pixels. An underline
    // below the baseline comes out negative.
    return static_cast<float>(FT_MulFix(face->underline_position, face->size->metrics.y_scale) / 64.0);
}

float FreeTypeFace::UnderlineThickness() const {
    if (!m_impl || !m_impl->face) return 0.0f;
    const FT_Face face = m_impl->face;
    return static_cast<float>(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale) / 64.0);
}

// ---- Raster fonts ----

bool BuildRasterFont(const RasterFontOptions& options, RasterFont& font, std::string& error) {
    if (options.size != 256 && options.size != 512) {
        error = "a raster font is 256 or 512 pixels wide, not " + std::to_string(options.size);
        return false;
    }
    const int cell = options.size / 16;
    // Size 256 has cells of 16 and default glyphs of 12 pixels; size 512 has cells of 32 and
    // glyphs of 24.
    const int px = options.px ? options.px : cell * 3 / 4;
    if (px < 4 || px > cell) {
        error = "glyphs of " + std::to_string(px) + " pixels do not fit cells of " + std::to_string(cell);
        return false;
    }
    FreeTypeFace face;
    if (!face.Open(options.ttf, px, error)) return false;
    // The line (ascender to descender) centred in the cell's height.
    const int baseline = std::max(0, (cell - face.Ascender() - face.Descender()) / 2) + face.Ascender();

    font.grid.Resize(options.size, options.size);
    GlyphImage glyph;
    for (int c = 0; c < 256; ++c) {
        // Set before the skips below, so a reused RasterFont keeps no old width for a code that is
        // left out.
        font.widths[c] = 0;
        const unsigned u = CodePoint(c);
        int advance = 0;
        // HasGlyph is needed because FreeType would otherwise load the font's missing-glyph shape
        // without an error.
        if (!u || !face.HasGlyph(u) || !face.Advance(u, advance)) continue;
        // An advance wider than the cell is cut to the cell, which keeps the left offset from
        // going negative.
        const int width = std::min(cell, advance);
        // The advance box starts (cell - width) / 2 from the cell's left edge, half pixels kept.
        if (!face.Render(u, (cell - width) % 2 ? 32 : 0, glyph)) continue;
        font.widths[c] = width;
        // Code 65 lies in column 1, row 4, at (16, 64) with cells of 16. For the offset, a cell of
        // 32 and a width of 13 leave 19: the pen starts at 9 and the shift given to Render adds
        // the other half pixel.
        Blit(glyph, font.grid, cell, (c % 16) * cell, (c / 16) * cell, (cell - width) / 2, baseline);
    }
    return true;
}

std::string RasterFontWidthsIni(const RasterFont& font) {
    std::string text = "# Advance of each character code, in texels of the glyph texture.\n[Char Widths]\n";
    for (int c = 0; c < 256; ++c) text += std::to_string(c) + " = " + std::to_string(font.widths[c]) + "\n";
    return text;
}

bool BuildRasterFontTexture(const RasterFont& font, bool dmct, std::vector<uint8_t>& out, std::string& error) {
    if (dmct) {
        DmctOptions options;
        options.format = 18;
        return BuildDmct(font.grid, options, out, error);
    }
    TgaOptions options;
    // In the TGA format type 3 is uncompressed greyscale, so 8 bits a pixel hold the coverage.
    options.type = 3;
    options.depth = 8;
    return BuildTga(font.grid, options, out, error);
}

bool DrawPictureText(Picture& picture, const std::string& text, int centreX, int centreY,
                     const PictureTextOptions& options, std::string& error) {
    FreeTypeFace face;
    if (!face.Open(options.ttf, options.px, error)) return false;
    int width = 0;
    // Steps down by 2 pixels until the text fits, and stops at 6 or less even if it is still too
    // wide. The face keeps the last size set, so the metrics and glyphs below match the measured
    // `width`.
    for (int px = options.px;; px -= 2) {
        if (!face.SetPixels(px, error)) return false;
        width = 0;
        // Unsigned, so bytes from 0x80 up stay positive; they go to the face directly as Unicode
        // values, not through CodePoint.
        for (unsigned char c : text) {
            int advance = 0;
            if (!face.Advance(c, advance)) {
                error = std::string("no glyph for '") + static_cast<char>(c) + "' in " + options.ttf;
                return false;
            }
            width += advance;
        }
        if (options.maxWidth <= 0 || width <= options.maxWidth || px <= 6) break;
    }
    // Centres the line's height: with ascender 30 and descender 8 the baseline is centreY - 19 +
    // 30, so the line's top is 19 above the centre.
    const int baseline = centreY - (face.Ascender() + face.Descender()) / 2 + face.Ascender();
    int pen = centreX - width / 2;
    GlyphImage glyph;
    for (unsigned char c : text) {
        if (!face.Render(c, 0, glyph)) continue;
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col) {
                const int x = pen + glyph.left + col;
                const int y = baseline - glyph.top + row;
                if (x < 0 || x >= picture.width || y < 0 || y >= picture.height) continue;
                // The colour's alpha scales the coverage: 128 * 128 / 255 = 64. Where the result
                // is 0, the blend below leaves the pixel as it was.
                const int a = glyph.coverage[static_cast<size_t>(row) * glyph.width + col] * options.rgba[3] / 255;
                uint8_t* p = picture.At(x, y);
                for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((options.rgba[k] * a + p[k] * (255 - a)) / 255);
                // An opaque picture stays opaque, since a + 255 * (255 - a) / 255 is 255.
                p[3] = static_cast<uint8_t>(a + p[3] * (255 - a) / 255);
            }
        pen += glyph.advance;
    }
    return true;
}

bool BuildGameFontFiles(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& error) {
    for (const GameFont& f : kGameFonts) {
        RasterFontOptions options;
        options.ttf = f.ttf;
        options.size = f.size;
        options.px = f.px;
        RasterFont font;
        std::vector<uint8_t> dmct, tga;
        if (!BuildRasterFont(options, font, error) || !BuildRasterFontTexture(font, true, dmct, error) ||
            !BuildRasterFontTexture(font, false, tga, error)) {
            // The message gets the font's path in front, because the calls above don't know which
            // font they build.
            error = std::string(f.base) + ": " + error;
            return false;
        }
        const std::string ini = RasterFontWidthsIni(font);
        // Files are appended once the font's textures are both built, so a failing font adds none,
        // though those of earlier fonts remain in `files`.
        files.emplace_back(std::string(f.base) + ".dmct", std::move(dmct));
        files.emplace_back(std::string(f.base) + ".tga", std::move(tga));
        files.emplace_back(std::string(f.base) + ".ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    }
    return true;
}
