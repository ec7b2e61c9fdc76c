// The "text" board: raster text in the three fonts of the game at scales 0.5, 1 and 2, every
// escape colour, stray escapes, line feeds and positions in character cells; then screen quads
// of the four forms, textured and plain, with texture rectangles, alpha and depth.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "tools/lib/board.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"

namespace fs = std::filesystem;

namespace board_text {

namespace {

constexpr const char* kGameFonts[] = {"data/others/fonts/ZeltGame_20pt", "data/others/fonts/Rhomdex20"};

// The board's disc: the game's fonts and two pictures for the quads.
bool WriteDisc(const std::string& dir, std::string& error) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fonts;
    if (!BuildGameFontFiles(fonts, error)) return false;
    std::vector<PakEntry> files;
    for (auto& f : fonts) files.push_back({f.first, std::move(f.second)});
    Picture picture;
    std::vector<uint8_t> bytes;
    for (const char* pattern : {"gradient", "disc"}) {
        MakePattern(pattern, 64, 64, picture);
        if (!BuildDmct(picture, DmctOptions(), bytes, error)) return false;
        files.push_back({std::string("quads/") + pattern + ".dmct", bytes});
    }
    return WritePakFile(dir + "/data/pak0.pak", files, PakOptions(), error);
}

void Text(float x, float y, const char* text, bool inPixels = true) {
    RASTER_TextXY(x, y, text, true, inPixels);
}

// Each font at scales 0.5, 1 and 2 side by side, a row each.
void Fonts(CRasterFont* const fonts[3]) {
    const char* const lines[3][3] = {{"Quick \xC4\xD6\xDC 0.5", "rastfnt", "Ag\xC9\xE7\x80!"},
                                        {"Quick \xC4\xD6\xDC 0.5", "ZeltGame_20pt", "Ag\xC9\xE7\x80!"},
                                        {"Quick \xC4\xD6\xDC 0.5", "Rhomdex20", "Ag\xC9\xE7\x80!"}};
    const float scales[3] = {0.5f, 1.0f, 2.0f};
    float y = 4.0f;
    for (int f = 0; f < 3; ++f) {
        RASTER_SetFont(fonts[f]);
        float x = 6.0f;
        for (int s = 0; s < 3; ++s) {
            RASTER_SetScaling(scales[s]);
            Text(x, y, lines[f][s]);
            x += static_cast<float>(RASTER_iGetTextLen(lines[f][s], -1)) + 24.0f;
        }
        y += static_cast<float>(RASTER_iGetCurFontHeight()) + 4.0f;  // the scale-2 height
        RASTER_SetScaling(1.0f);
    }
}

// The ten escape colours, stray escapes (a backslash before a letter, a backslash at the end) and
// line feeds at half size in the first game font.
void Escapes(CRasterFont* font, float y) {
    RASTER_SetFont(font);
    Text(6.0f, y, "\\00 \\11 \\22 \\33 \\44 \\55 \\66 \\77 \\88 \\99");
    RASTER_TextXY(330.0f, y, "a\\qb\\3c\\", E3D_Color(1.0f, 0.5f, 0.5f, 1.0f), true, true);
    RASTER_SetScaling(0.5f);
    Text(470.0f, y, "One line\nand the next,\n\\5at half size");
    RASTER_SetScaling(1.0f);
}

// Character cells of the default font (16 pixels): markers at cells (0, 14), (2, 15) and
// (5, 16), texts placed in those cells, and the default font's characters but the backslash.
void Cells(CRasterFont* font) {
    RASTER_SetFont(font);
    const int cells[3][2] = {{0, 14}, {2, 15}, {5, 16}};
    for (const auto& c : cells) {
        const float x = 16.0f * static_cast<float>(c[0]), y = 16.0f * static_cast<float>(c[1]);
        RenderQUAD(nullptr, x, y, x + 16.0f, y + 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x805050, 1.0f);
    }
    Text(0.0f, 14.0f, "A", false);
    Text(2.0f, 15.0f, "B", false);
    Text(5.0f, 16.0f, "Cells", false);
    std::string rows[3];
    for (int c = 0x21; c < 0x50; ++c) rows[0] += static_cast<char>(c);
    for (int c = 0x50; c < 0x7F; ++c) rows[1] += static_cast<char>(c);
    for (int c = 0xC0; c < 0x100; ++c) rows[2] += static_cast<char>(c);
    rows[1].erase(rows[1].find('\\'), 1);  // a backslash is an escape: it has no glyph to draw
    for (int i = 0; i < 3; ++i) Text(6.0f, 282.0f + 16.0f * static_cast<float>(i), rows[i].c_str());
}

// Several texts in one batch, at three scales.
void Batch(CRasterFont* font) {
    RASTER_SetFont(font);
    RASTER_Begin();
    const float scales[3] = {0.5f, 1.0f, 2.0f};
    float y = 344.0f;
    for (float scale : scales) {
        RASTER_SetScaling(scale);
        RASTER_TextXY(6.0f, y, "Batch", E3D_Color(0.6f, 0.9f, 1.0f, 1.0f), false, true);
        y += static_cast<float>(RASTER_iGetCurFontHeight());
    }
    RASTER_End();
    RASTER_SetScaling(1.0f);
}

// The four forms of screen quad.
void Quads(E3D_CDisplayContext* dc) {
    dc->ResetContext();
    dc->BlendMode(E3D_BM_ALPHA);
    CTex* gradient = CTexMgr::poLoad("quads/gradient.dmct");
    CTex* disc = CTexMgr::poLoad("quads/disc.dmct");
    CTex* font = CTexMgr::poLoad("data/others/fonts/Rhomdex20.dmct");
    const float y0 = 340.0f, y1 = 470.0f;
    // Whole picture, its top-left quarter, and mirrored by swapped corners.
    RenderQUAD(gradient, 200.0f, y0, 260.0f, y0 + 60.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    RenderQUAD(gradient, 270.0f, y0, 330.0f, y0 + 60.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFF, 1.0f);
    RenderQUAD(gradient, 400.0f, y0, 340.0f, y0 + 60.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    // A uv table: corners in drawing order (x0, y0), (x0, y1), (x1, y1), (x1, y0), turned.
    float turned[8] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    RenderQUAD(gradient, 410.0f, y0, 470.0f, y0 + 60.0f, turned, 0xFFFFFF, 1.0f);
    // Tinted (bits 24-31 ignored) and half transparent over a plain quad.
    RenderQUAD(nullptr, 480.0f, y0 + 10.0f, 630.0f, y0 + 50.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFF0000, 1.0f);
    RenderQUAD(disc, 490.0f, y0, 550.0f, y0 + 60.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xAA00FFFF, 1.0f);
    RenderQUAD(disc, 560.0f, y0, 620.0f, y0 + 60.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 0.5f);
    // Depth: the near quad (z -1) hides the far one (z -0.5) whichever is drawn first.
    dc->Enable(E3D_S_DEPTH_TEST);
    RenderQUAD(nullptr, 200.0f, y0 + 70.0f, 300.0f, y1, 0.0f, 0.0f, 1.0f, 1.0f, 0x00C000, 1.0f);
    RenderQUADZ(nullptr, 250.0f, y0 + 90.0f, 350.0f, y1 - 10.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x0000C0, 1.0f, -0.5f);
    float whole[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    RenderQUADZ(gradient, 420.0f, y0 + 90.0f, 520.0f, y1 - 10.0f, whole, 0xFFFFFF, 1.0f, -0.5f);
    RenderQUAD(nullptr, 370.0f, y0 + 70.0f, 470.0f, y1, 0.0f, 0.0f, 1.0f, 1.0f, 0x00C000, 1.0f);
    // A font's glyph texture, tinted.
    RenderQUADZ(font, 530.0f, y0 + 70.0f, 630.0f, y1, 0.0f, 0.0f, 0.5f, 0.5f, 0x80FFFF, 1.0f, -1.0f);
}

bool DrawText(E3D_CDisplayContext* dc, std::string& error) {
    const std::string dir = (fs::temp_directory_path() / ("fctool-board-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    const bool ok = WriteDisc(dir, error) && ToolMountTextureDisc(dir, error);
    if (ok) {
        CTexMgr::TryTGAFirst(false);
        RASTER_Init(dc);
        static CRasterFont s_game[2];
        for (int i = 0; i < 2; ++i) s_game[i].Init(kGameFonts[i]);
        CRasterFont* fonts[3] = {nullptr, &s_game[0], &s_game[1]};
        Fonts(fonts);
        Escapes(&s_game[0], 186.0f);
        Cells(nullptr);
        Batch(&s_game[1]);
        Quads(dc);
        RASTER_SetFont(nullptr);
    }
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

FC_BOARD(text, "text", "raster text in the game's fonts at three scales, escape colours, line feeds, cells; screen quads",
         DrawText);

}  // namespace board_text
