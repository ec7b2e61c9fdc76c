// Demo disc content: the save banner's pictures, one texture file a message language
// ("data/system/nanddata/nand_%d.tpl"): a 192 x 64 banner and eight 48 x 48 icons (the frames of
// the icon's animation), each showing the language number, in RGB5A3.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/gx/gx_enum.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/tpl_writer.h"

namespace disc_nand {

namespace {

// Language numbers run from 0 to 8; the same number names the file and is drawn on its pictures.
constexpr int kLanguages = 9;
// Also the length of the kMark table in Pictures, so a larger count needs a position for each
// added frame.
constexpr int kIcons = 8;

struct Rgb {
    int r, g, b;
};

// Opaque vertical gradient: row 0 is exactly top and the last row exactly bottom. The division by
// height - 1 needs a height of at least 2. In the banner, red goes from 40 to 10 over 63 steps, so
// row 32 gets 40 - 960 / 63 = 25.
TplPicture Filled(int width, int height, Rgb top, Rgb bottom) {
    TplPicture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = static_cast<uint8_t>(top.r + (bottom.r - top.r) * y / (height - 1));
            px[1] = static_cast<uint8_t>(top.g + (bottom.g - top.g) * y / (height - 1));
            px[2] = static_cast<uint8_t>(top.b + (bottom.b - top.b) * y / (height - 1));
            px[3] = 255;
        }
    }
    return p;
}

// The rectangle is clipped to the picture, so it may hang over an edge; alpha keeps its value.
void FillRect(TplPicture& p, int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            px[0] = static_cast<uint8_t>(c.r);
            px[1] = static_cast<uint8_t>(c.g);
            px[2] = static_cast<uint8_t>(c.b);
        }
}

// Text in one of the tool-made raster fonts, blended over the picture.
class Lettering {
public:
    // Must succeed before Width, Cell or Draw is used, as they all read the font built here.
    bool Make(const char* ttf, int px, std::string& error) {
        RasterFontOptions options;
        options.ttf = ttf;
        options.size = 512;
        options.px = px;
        return BuildRasterFont(options, m_font, error);
    }
    // Sum of the advances, which Draw also steps by, so callers can centre text with it. The
    // unsigned char keeps bytes above 127 from becoming negative indices.
    int Width(const std::string& text) const {
        int w = 0;
        for (unsigned char c : text) w += m_font.widths[c];
        return w;
    }
    // The glyph grid has 16 cells to a row: a grid 512 pixels wide gives cells of 32.
    int Cell() const { return m_font.grid.width / 16; }
    // The text's cells laid side by side from (x, y), each glyph's advance box after the last.
    void Draw(TplPicture& p, int x, int y, const std::string& text, Rgb c) const {
        const int cell = Cell();
        for (unsigned char code : text) {
            const int width = m_font.widths[code];
            // Centres the cell on the advance box: with a cell of 32 and an advance of 12, the
            // cell starts 10 pixels left of x. Neighbouring cells therefore overlap, and blending
            // by alpha keeps their empty margins from erasing earlier glyphs.
            const int left = x - (cell - width) / 2;
            for (int cy = 0; cy < cell; ++cy)
                for (int cx = 0; cx < cell; ++cx) {
                    const int px = left + cx, py = y + cy;
                    if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                    // The character code picks the cell: "K" is 75, so column 11, row 4. Only the
                    // glyph's alpha is read; the colour comes from c.
                    const int a = m_font.grid.At(code % 16 * cell + cx, code / 16 * cell + cy)[3];
                    uint8_t* d = &p.rgba[(static_cast<size_t>(py) * p.width + px) * 4];
                    d[0] = static_cast<uint8_t>((d[0] * (255 - a) + c.r * a) / 255);
                    d[1] = static_cast<uint8_t>((d[1] * (255 - a) + c.g * a) / 255);
                    d[2] = static_cast<uint8_t>((d[2] * (255 - a) + c.b * a) / 255);
                }
            x += width;
        }
    }

private:
    RasterFont m_font;
};

std::vector<TplPicture> Pictures(const Lettering& title, const Lettering& digits, int language) {
    const Rgb white{255, 255, 255}, ink{10, 40, 90}, gold{250, 200, 60};
    const std::string number = std::to_string(language);
    std::vector<TplPicture> pictures;

    TplPicture banner = Filled(192, 64, {40, 120, 170}, {10, 40, 90});
    FillRect(banner, 0, 54, 192, 3, gold);
    title.Draw(banner, 10, (64 - title.Cell()) / 2, "Kelvrin", white);
    // The square's centre is (162, 30), the point on which the number is centred below.
    FillRect(banner, 140, 8, 44, 44, gold);
    digits.Draw(banner, 162 - digits.Width(number) / 2, 30 - digits.Cell() / 2, number, ink);
    pictures.push_back(banner);

    // The animation's frames: a mark going round the number.
    static const int kMark[kIcons][2] = {{0, 0}, {20, 0}, {40, 0}, {40, 20}, {40, 40}, {20, 40}, {0, 40}, {0, 20}};
    for (int frame = 0; frame < kIcons; ++frame) {
        TplPicture icon = Filled(48, 48, gold, {230, 150, 30});
        // Drawn before the number, so the digits stay on top where they meet. The furthest mark
        // starts at 40 and ends exactly at the icon's edge, 48.
        FillRect(icon, kMark[frame][0], kMark[frame][1], 8, 8, ink);
        digits.Draw(icon, 24 - digits.Width(number) / 2, 24 - digits.Cell() / 2, number, ink);
        pictures.push_back(icon);
    }
    return pictures;
}

bool WriteNandBanners(DemoDisc& disc, std::string& error) {
    Lettering title, digits;
    // Both fonts are built once and shared by all languages.
    if (!title.Make(FONT_DEFAULT_BOLD_TTF, 22, error) || !digits.Make(FONT_DEFAULT_BOLD_TTF, 30, error)) return false;
    for (int language = 0; language < kLanguages; ++language) {
        std::vector<uint8_t> bytes;
        // A failure here ends the writer, with the files of earlier languages already added to the
        // disc.
        if (!BuildTpl(Pictures(title, digits, language), GX_TF_RGB5A3, bytes, error)) return false;
        disc.Add("", "data/system/nanddata/nand_" + std::to_string(language) + ".tpl", std::move(bytes));
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(nand_banners, "save banner pictures", 0, WriteNandBanners);

}  // namespace disc_nand
