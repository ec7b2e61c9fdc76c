// Menu font files (".mft", the layout in menu_engine/core/pixmapfont.h), big-endian.
//
// MftFile is the file as plain records, written as it stands: tests make tiny hand-made fonts and
// damaged ones from it (a length that passes the end, an unended format name, a glyph whose page
// or a table entry past the counts). BuildMenuFont makes a real font with FreeType through the
// raster-font writer's rasteriser: Latin-1 (U+0020-U+007E, U+00A0-U+00FF) and U+20AC, packed into
// 32-bit TGA pages of white glyphs whose alpha is the coverage; blocks 0 and 0x20 of the table.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/font_writer.h"

namespace mftwriter {

constexpr int16_t VERSION = 160;
constexpr uint16_t TAG = 0xAB00;

struct Glyph {
    uint16_t character = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t left = 0;
    int16_t top = 0;  // from the bottom of the line box up to the glyph's top
    int16_t advance = 0;
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    uint16_t page = 0;
};

struct File {
    std::string magic = std::string("Sorvo Font", 11);  // 11 bytes, the zero included
    int16_t version = VERSION;
    uint16_t tag = TAG;
    std::string name;
    std::string secondText;
    int64_t secondTextLength = -1;  // the length written; -1: the text's own
    int32_t values[5] = {};
    uint8_t flag = 0;
    uint8_t size = 0;
    uint8_t padding[4] = {};
    std::string skipped;
    std::vector<Glyph> glyphs;
    std::map<int, std::array<uint16_t, 256>> blocks;  // the blocks present
    float underlinePosition = 0;
    float underlineThickness = 0;
    std::vector<std::string> pages;
    std::string format = "TGA32";  // 10 bytes written: ended by zeros, or cut at 10 without one
};

std::vector<uint8_t> Write(const File& file);

struct Options {
    std::string ttf = FONT_DEFAULT_TTF;
    int px = 16;     // FreeType's pixel size, also the font's size (its line height)
    int page = 512;  // page side: 256 or 512
    std::string name;
};

struct Font {
    File file;
    // Page file names (relative to the font file) and their TGA bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pages;
};

// The characters a made font holds, in glyph order (glyph 0 is the space, which units the font
// lacks also show).
std::vector<unsigned> Characters();

// pageStem names the pages: pageStem_0.tga, pageStem_1.tga, ... False with a message for a bad
// size or page side, a TrueType file FreeType cannot open, or glyphs that do not fit a page.
bool BuildMenuFont(const Options& options, const std::string& pageStem, Font& font, std::string& error);

// The demo disc's menu fonts: "sans16.mft" ... "sansbold32.mft" with their pages, as (path under
// folder, bytes); the fonts are named "Sans16" ... "SansBold32". only: just the font of that file
// stem ("sans16").
bool BuildDemoMenuFonts(const std::string& folder, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                        std::string& error, const std::string& only = "");

}  // namespace mftwriter
