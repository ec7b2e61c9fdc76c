// Raster fonts made at tool time: the 256 codes of the Windows-1252 page rendered with FreeType
// from a TrueType file into a 16 x 16 grid of cells, each glyph's advance box centred in its cell
// the way raster text reads it (render/text/rasterfont.h), and the widths file "[Char Widths]"
// from the advances. Control codes and the page's unassigned codes are empty, width 0.
//
// The glyph texture keeps the coverage only: an ALPHA texture (".dmct" code 18, or an 8-bit
// grey TGA), which the display context draws as the vertex colour with the coverage as alpha,
// i.e. white glyphs tinted by the text colour, at a quarter of the bytes of RGBA.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/texture_writer.h"

// Debian's fonts-dejavu-core.
constexpr const char* FONT_DEFAULT_TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* FONT_DEFAULT_BOLD_TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The one FreeType rasteriser of the tools: a TrueType face at a size in pixels, glyphs rendered
// to 8-bit coverage with their metrics rounded to whole pixels the way raster text reads them.
struct GlyphImage {
    int left = 0;     // from the pen to the coverage's left edge
    int top = 0;      // from the baseline up to the coverage's top row
    int width = 0;    // coverage columns and rows
    int height = 0;
    int advance = 0;  // the pen's move, (26.6 advance + 32) >> 6
    std::vector<uint8_t> coverage;  // rows top to bottom
};

class FreeTypeFace {
public:
    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace();
    // False with a message when FreeType cannot open the file or has no such size.
    bool Open(const std::string& path, int px, std::string& error);
    bool SetPixels(int px, std::string& error);
    bool HasGlyph(unsigned codePoint) const;
    // False when the character cannot be loaded.
    bool Advance(unsigned codePoint, int& advance) const;
    // The glyph rendered with the pen shifted right by shift64 / 64 pixels.
    bool Render(unsigned codePoint, int shift64, GlyphImage& out) const;
    // Line metrics in whole pixels: ascender and descender (both positive), and the underline's
    // position (from the baseline, upward) and thickness.
    int Ascender() const;
    int Descender() const;
    float UnderlinePosition() const;
    float UnderlineThickness() const;

private:
    struct Impl;
    Impl* m_impl = nullptr;
    std::string m_path;
};

struct RasterFontOptions {
    std::string ttf = FONT_DEFAULT_TTF;
    int size = 256;  // texture side, 256 or 512: cells of size / 16 pixels
    int px = 0;      // glyph size in pixels (0: three quarters of the cell)
};

struct RasterFont {
    Picture grid;  // the coverage in all four channels, which the grey writers take
    int widths[256] = {};
};

// False with a message for a size other than 256 or 512, a size in pixels outside 4 to the cell,
// or a TrueType file FreeType cannot open.
bool BuildRasterFont(const RasterFontOptions& options, RasterFont& font, std::string& error);
// The widths file's text: section "Char Widths", keys "0" to "255".
std::string RasterFontWidthsIni(const RasterFont& font);
// The glyph texture as a ".dmct" (dmct true) or ".tga" file.
bool BuildRasterFontTexture(const RasterFont& font, bool dmct, std::vector<uint8_t>& out, std::string& error);

// One line of text painted onto a picture: centred on (centreX, centreY), in the colour, each
// pixel blended over the picture by the glyphs' coverage; smaller than px where it would be
// wider than maxWidth. False with a message when the font cannot be opened or a character has
// no glyph.
struct PictureTextOptions {
    std::string ttf = FONT_DEFAULT_BOLD_TTF;
    int px = 32;
    int maxWidth = 0;  // 0: any width
    uint8_t rgba[4] = {255, 255, 255, 255};
};
bool DrawPictureText(Picture& picture, const std::string& text, int centreX, int centreY,
                     const PictureTextOptions& options, std::string& error);

// The fonts the game names, as files (path on the disc, bytes): for each font its ".dmct", its
// ".tga" and its ".ini".
bool BuildGameFontFiles(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& error);
