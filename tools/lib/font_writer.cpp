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
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return static_cast<unsigned>(c);
}

// FreeType's library and face, released together.
class Face {
public:
    ~Face() {
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    bool Open(const std::string& path, int px, std::string& error) {
        if (FT_Init_FreeType(&m_library)) {
            error = "FreeType cannot start";
            return false;
        }
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face)) {
            m_face = nullptr;
            error = path + " cannot be opened as a font (Debian's fonts-dejavu-core has the default one)";
            return false;
        }
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(px))) {
            error = path + " has no glyphs of " + std::to_string(px) + " pixels";
            return false;
        }
        return true;
    }
    FT_Face operator->() const { return m_face; }
    FT_Face get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Copies the rendered glyph's coverage into the cell at (cellX, cellY), pen at (penX, baseline),
// clipped to the cell.
void Blit(const FT_GlyphSlot slot, Picture& grid, int cell, int cellX, int cellY, int penX, int baseline) {
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col) {
            const int x = penX + slot->bitmap_left + static_cast<int>(col);
            const int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (x < 0 || x >= cell || y < 0 || y >= cell) continue;
            const uint8_t a = bm.buffer[static_cast<long>(row) * bm.pitch + col];
            uint8_t* p = grid.At(cellX + x, cellY + y);
            p[0] = p[1] = p[2] = p[3] = a;
        }
}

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

bool BuildRasterFont(const RasterFontOptions& options, RasterFont& font, std::string& error) {
    if (options.size != 256 && options.size != 512) {
        error = "a raster font is 256 or 512 pixels wide, not " + std::to_string(options.size);
        return false;
    }
    const int cell = options.size / 16;
    const int px = options.px ? options.px : cell * 3 / 4;
    if (px < 4 || px > cell) {
        error = "glyphs of " + std::to_string(px) + " pixels do not fit cells of " + std::to_string(cell);
        return false;
    }
    Face face;
    if (!face.Open(options.ttf, px, error)) return false;
    // The line (ascender to descender) centred in the cell's height.
    const int ascender = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
    const int descender = static_cast<int>(std::lround(-face->size->metrics.descender / 64.0));
    const int baseline = std::max(0, (cell - ascender - descender) / 2) + ascender;

    font.grid.Resize(options.size, options.size);
    for (int c = 0; c < 256; ++c) {
        font.widths[c] = 0;
        const unsigned u = CodePoint(c);
        if (!u || !FT_Get_Char_Index(face.get(), u)) continue;
        FT_Set_Transform(face.get(), nullptr, nullptr);
        if (FT_Load_Char(face.get(), u, FT_LOAD_DEFAULT)) continue;
        const int width = std::min(cell, static_cast<int>((face->glyph->advance.x + 32) >> 6));
        // The advance box starts (cell - width) / 2 from the cell's left edge, half pixels kept.
        FT_Vector shift = {(cell - width) % 2 ? 32 : 0, 0};
        FT_Set_Transform(face.get(), nullptr, &shift);
        if (FT_Load_Char(face.get(), u, FT_LOAD_RENDER)) continue;
        font.widths[c] = width;
        Blit(face->glyph, font.grid, cell, (c % 16) * cell, (c / 16) * cell, (cell - width) / 2, baseline);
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
    options.type = 3;
    options.depth = 8;
    return BuildTga(font.grid, options, out, error);
}

bool DrawPictureText(Picture& picture, const std::string& text, int centreX, int centreY,
                     const PictureTextOptions& options, std::string& error) {
    Face face;
    if (!face.Open(options.ttf, options.px, error)) return false;
    int width = 0;
    for (int px = options.px;; px -= 2) {
        if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(px))) {
            error = options.ttf + " has no glyphs of " + std::to_string(px) + " pixels";
            return false;
        }
        width = 0;
        for (unsigned char c : text) {
            if (FT_Load_Char(face.get(), c, FT_LOAD_DEFAULT)) {
                error = std::string("no glyph for '") + static_cast<char>(c) + "' in " + options.ttf;
                return false;
            }
            width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        if (options.maxWidth <= 0 || width <= options.maxWidth || px <= 6) break;
    }
    const int ascender = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
    const int descender = static_cast<int>(std::lround(-face->size->metrics.descender / 64.0));
    const int baseline = centreY - (ascender + descender) / 2 + ascender;
    int pen = centreX - width / 2;
    for (unsigned char c : text) {
        if (FT_Load_Char(face.get(), c, FT_LOAD_RENDER)) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = pen + face->glyph->bitmap_left + static_cast<int>(col);
                const int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (x < 0 || x >= picture.width || y < 0 || y >= picture.height) continue;
                const int a = bm.buffer[static_cast<long>(row) * bm.pitch + col] * options.rgba[3] / 255;
                uint8_t* p = picture.At(x, y);
                for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((options.rgba[k] * a + p[k] * (255 - a)) / 255);
                p[3] = static_cast<uint8_t>(a + p[3] * (255 - a) / 255);
            }
        pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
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
            error = std::string(f.base) + ": " + error;
            return false;
        }
        const std::string ini = RasterFontWidthsIni(font);
        files.emplace_back(std::string(f.base) + ".dmct", std::move(dmct));
        files.emplace_back(std::string(f.base) + ".tga", std::move(tga));
        files.emplace_back(std::string(f.base) + ".ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    }
    return true;
}
