// The ROM font builder: composes the accented letters from base letters and marks, draws every
// glyph of the Windows-1252 page with a round pen at two sizes (the 24-pixel ROM font and the
// small font of the debug text) and writes them as a C++ source of two font images.
//
//   fc_romfont_builder OUT.cpp [PREVIEW.pgm]
//
// The build stops when a glyph is missing or its ink leaves its cell.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/demo/demo_font.h"
#include "tools/romfont/glyphs.h"

namespace {

constexpr int kFirst = 0x20, kLast = 0xFF, kCount = kLast - kFirst + 1, kColumns = 16;
// The glyph at this code is the box: undefined codes get a copy of it, and the font image names it
// as the invalid character.
constexpr int kBox = 0x7F;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};
using Polyline = std::vector<Point>;

// Lines are in design units, with x from the pen position and y up from the baseline, so a
// negative y hangs under it.
struct Glyph {
    int advance = 0;
    std::vector<Polyline> lines;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "fc_romfont_builder: %s\n", message.c_str());
    std::exit(1);
}

// Reads strokes as letters followed by numbers: M starts a polyline, L extends the last one, and A
// adds an arc as a polyline of its own, given by centre, radii and start and end angle in degrees.
// An L after an A therefore continues from the arc's end. The name in what only serves the error
// messages.
std::vector<Polyline> ParseStrokes(const char* text, const std::string& what) {
    std::vector<Polyline> lines;
    std::istringstream in(text);
    std::string op;
    auto number = [&]() {
        double v;
        if (!(in >> v)) Fail("a number is missing in the strokes of " + what);
        return v;
    };
    while (in >> op) {
        if (op == "M") {
            // Declarators are evaluated left to right, so x is read before y; calls placed as
            // function arguments would have no fixed order.
            const double x = number(), y = number();
            lines.push_back({{x, y}});
        } else if (op == "L") {
            if (lines.empty()) Fail("a line without a start in " + what);
            const double x = number(), y = number();
            lines.back().push_back({x, y});
        } else if (op == "A") {
            const double cx = number(), cy = number(), rx = number(), ry = number(), a0 = number(), a1 = number();
            // One step for about 6 degrees, but at least 8: a full circle gets 60 and an arc of 30
            // degrees gets 8.
            const int n = std::max(8, static_cast<int>(std::fabs(a1 - a0) / 6.0));
            Polyline arc;
            for (int i = 0; i <= n; ++i) {
                const double a = (a0 + (a1 - a0) * i / n) * kPi / 180.0;
                arc.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
            }
            lines.push_back(arc);
        } else {
            Fail("unknown stroke '" + op + "' in " + what);
        }
    }
    return lines;
}

void InkRange(const Glyph& g, double& x0, double& x1, double& y1) {
    x0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Polyline& l : g.lines)
        for (const Point& p : l) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
}

// Every glyph of the page in design units: drawn, composed, turned, or the box.
std::map<int, Glyph> BuildGlyphs() {
    // The order of the passes matters: a composed glyph looks up a base made before it, a turned
    // one may start from a drawn or a composed glyph, and the undefined codes copy the finished
    // box.
    std::map<int, Glyph> glyphs;
    for (int i = 0; i < kRomGlyphCount; ++i) {
        const RomGlyph& d = kRomGlyphs[i];
        char name[32];
        std::snprintf(name, sizeof name, "glyph 0x%02X", d.code);
        if (glyphs.count(d.code)) Fail(std::string(name) + " is defined twice");
        glyphs[d.code] = Glyph{d.advance, ParseStrokes(d.strokes, name)};
    }
    std::map<int, std::vector<Polyline>> marks;
    for (int i = 0; i < kRomMarkCount; ++i)
        marks[kRomMarks[i].id] = ParseStrokes(kRomMarks[i].strokes, "mark " + std::to_string(kRomMarks[i].id));

    for (int i = 0; i < kRomComposedCount; ++i) {
        const RomComposed& c = kRomComposed[i];
        Glyph g;
        double cx, baseY;
        const bool below = c.mark == ROM_MARK_CEDILLA;
        if (c.base) {
            if (!glyphs.count(c.base)) Fail("composed 0x" + std::to_string(c.code) + " has no base glyph");
            g = glyphs[c.base];
            double x0, x1, top;
            InkRange(g, x0, x1, top);
            // The mark is centred on the base's ink, not on its advance: ink from 2 to 10 puts it
            // at x = 6.
            cx = (x0 + x1) / 2;
            // Above the capitals' or the small letters' ink, with a pixel between.
            baseY = below ? 0.0 : (top > 11 ? 15.8 : 11.8);
        } else {
            g.advance = below ? 5 : 7;
            cx = g.advance / 2.0;
            baseY = below ? 0.0 : 11.5;
        }
        // Each polyline is copied, so moving it leaves the shared mark in place for the next glyph
        // that uses it.
        for (Polyline l : marks[c.mark]) {
            for (Point& p : l) {
                p.x += cx;
                p.y += baseY;
            }
            g.lines.push_back(l);
        }
        glyphs[c.code] = g;
    }
    // A half turn about the point (advance / 2, 5): with an advance of 5, (1, 0) goes to (4, 10).
    for (int i = 0; i < kRomTurnedCount; ++i) {
        Glyph g = glyphs.at(kRomTurned[i].base);
        for (Polyline& l : g.lines)
            for (Point& p : l) p = {g.advance - p.x, 10.0 - p.y};
        glyphs[kRomTurned[i].code] = g;
    }
    for (int i = 0; i < kRomUndefinedCount; ++i) glyphs[kRomUndefined[i]] = glyphs.at(kBox);
    for (int c = kFirst; c <= kLast; ++c)
        if (!glyphs.count(c)) Fail("code 0x" + std::to_string(c) + " has no glyph");
    return glyphs;
}

// One size of the font.
struct Size {
    double scale;  // pixels a design unit
    int cell;      // cell width and height
    int baseline;  // rows above the baseline
    int pad;       // columns left of the pen position
    double pen;    // pen radius in pixels
};

struct Segment {
    Point a, b;
    double x0, y0, x1, y1;  // bounds, pen included
};

// Squared distance from p to the nearest point of the segment. Clamping t to 0..1 gives the stroke
// its round ends, and a segment of no length counts as its single point.
double Distance2(const Point& p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const double ex = s.a.x + t * dx - p.x, ey = s.a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// The glyph's coverage in its cell (0 to 15 a pixel, rows top first), 4 x 4 samples a pixel.
std::vector<unsigned char> Draw(const Glyph& g, const Size& z, int code) {
    std::vector<Segment> segments;
    for (const Polyline& l : g.lines)
        for (size_t i = 0; i < l.size(); ++i) {
            // The last point is paired with itself, so a polyline of one point still yields a
            // segment and draws as a dot.
            const Point a = l[i], b = l[i + 1 < l.size() ? i + 1 : i];
            // To pixels: x right from the pen, y down from the cell's top.
            const Point pa{z.pad + a.x * z.scale, z.baseline - a.y * z.scale};
            const Point pb{z.pad + b.x * z.scale, z.baseline - b.y * z.scale};
            Segment s{pa, pb, std::min(pa.x, pb.x) - z.pen, std::min(pa.y, pb.y) - z.pen,
                      std::max(pa.x, pb.x) + z.pen, std::max(pa.y, pb.y) + z.pen};
            // The check includes the pen, with 0.01 allowed for rounding. In the 24-pixel font
            // (baseline 20, pad 2, pen 1) it permits x from -1 to 21 and y from -3 to 19.
            if (s.x0 < -0.01 || s.y0 < -0.01 || s.x1 > z.cell + 0.01 || s.y1 > z.cell + 0.01) {
                char text[96];
                std::snprintf(text, sizeof text, "the ink of 0x%02X leaves its %d-pixel cell", code, z.cell);
                Fail(text);
            }
            segments.push_back(s);
        }
    std::vector<unsigned char> out(static_cast<size_t>(z.cell) * z.cell, 0);
    const double r2 = z.pen * z.pen;
    for (int y = 0; y < z.cell; ++y)
        for (int x = 0; x < z.cell; ++x) {
            int hits = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Point p{x + (i + 0.5) / 4, y + (j + 0.5) / 4};
                    for (const Segment& s : segments)
                        if (p.x >= s.x0 && p.x <= s.x1 && p.y >= s.y0 && p.y <= s.y1 && Distance2(p, s) <= r2) {
                            ++hits;
                            // One hit is enough; overlapping strokes must not count a sample
                            // twice, or hits could pass 16.
                            break;
                        }
                }
            // Scales 0..16 hits to 0..15 with rounding: 1 hit gives 1, 8 give 8 and 16 give 15, so
            // the value fits four bits.
            out[static_cast<size_t>(y) * z.cell + x] = static_cast<unsigned char>((hits * 15 + 8) / 16);
        }
    return out;
}

void Put16(std::vector<unsigned char>& v, size_t at, unsigned value) {
    v[at] = static_cast<unsigned char>(value >> 8);
    v[at + 1] = static_cast<unsigned char>(value);
}
void Put32(std::vector<unsigned char>& v, size_t at, unsigned value) {
    Put16(v, at, value >> 16);
    Put16(v, at + 2, value & 0xFFFF);
}

// The font image (demo_font.h) and the sheet's coverage (one byte a pixel) for a preview.
std::vector<unsigned char> BuildImage(const std::map<int, Glyph>& glyphs, const Size& z,
                                      std::vector<unsigned char>& coverage) {
    const int rows = (kCount + kColumns - 1) / kColumns;
    const int sheetW = kColumns * z.cell, sheetH = rows * z.cell;
    coverage.assign(static_cast<size_t>(sheetW) * sheetH, 0);
    // Header, then one width byte a glyph, then the sheet at two pixels a byte. With 16 columns
    // the sheet's width is even, so a byte never spans two rows.
    std::vector<unsigned char> image(DEMO_FONT_HEADER_SIZE + kCount + coverage.size() / 2, 0);
    int widest = 0;
    for (int c = kFirst; c <= kLast; ++c) {
        const Glyph& g = glyphs.at(c);
        // One design unit of space after every glyph.
        const int advance = static_cast<int>(std::lround((g.advance + 1) * z.scale));
        widest = std::max(widest, advance);
        // The advance is in whole pixels: 6 units plus 1 at scale 0.5 are 3.5, stored as 4.
        image[DEMO_FONT_HEADER_SIZE + (c - kFirst)] = static_cast<unsigned char>(advance);
        const std::vector<unsigned char> cell = Draw(g, z, c);
        // Code 0x41 is number 33 counted from kFirst, so it takes column 1 of row 2: pixel (24,
        // 48) with cells of 24.
        const int cx = ((c - kFirst) % kColumns) * z.cell, cy = ((c - kFirst) / kColumns) * z.cell;
        for (int y = 0; y < z.cell; ++y)
            for (int x = 0; x < z.cell; ++x)
                coverage[static_cast<size_t>(cy + y) * sheetW + cx + x] = cell[static_cast<size_t>(y) * z.cell + x];
    }
    Put16(image, DEMO_FONT_TYPE, 0);
    Put16(image, DEMO_FONT_FIRST, kFirst);
    Put16(image, DEMO_FONT_LAST, kLast);
    Put16(image, DEMO_FONT_INVALID, kBox);
    Put16(image, DEMO_FONT_ASCENT, static_cast<unsigned>(z.baseline));
    Put16(image, DEMO_FONT_DESCENT, static_cast<unsigned>(z.cell - z.baseline));
    Put16(image, DEMO_FONT_WIDEST, static_cast<unsigned>(widest));
    Put16(image, DEMO_FONT_LINE_SPACING, static_cast<unsigned>(z.baseline));
    Put16(image, DEMO_FONT_SIZE, static_cast<unsigned>(z.cell));
    Put16(image, DEMO_FONT_CELL_WIDTH, static_cast<unsigned>(z.cell));
    Put16(image, DEMO_FONT_PAD, static_cast<unsigned>(z.pad));
    Put16(image, DEMO_FONT_SHEET_WIDTH, static_cast<unsigned>(sheetW));
    Put16(image, DEMO_FONT_SHEET_HEIGHT, static_cast<unsigned>(sheetH));
    Put16(image, DEMO_FONT_COLUMNS, kColumns);
    Put32(image, DEMO_FONT_WIDTHS, DEMO_FONT_HEADER_SIZE);
    Put32(image, DEMO_FONT_SHEET, DEMO_FONT_HEADER_SIZE + kCount);
    // The left pixel takes the high four bits: 15 and 8 pack into 0xF8.
    for (size_t i = 0; i < coverage.size(); i += 2)
        image[DEMO_FONT_HEADER_SIZE + kCount + i / 2] = static_cast<unsigned char>((coverage[i] << 4) | coverage[i + 1]);
    return image;
}

void WriteArray(FILE* f, const char* name, const std::vector<unsigned char>& bytes) {
    std::fprintf(f, "const unsigned char %s[] = {\n", name);
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(f, "%u,%s", bytes[i], (i % 32 == 31 || i + 1 == bytes.size()) ? "\n" : "");
    std::fprintf(f, "};\nconst unsigned int %sSize = %zu;\n", name, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fc_romfont_builder OUT.cpp [PREVIEW.pgm]\n");
        return 2;
    }
    const std::map<int, Glyph> glyphs = BuildGlyphs();
    std::vector<unsigned char> romCoverage, smallCoverage;
    const std::vector<unsigned char> rom = BuildImage(glyphs, Size{1.0, 24, 20, 2, 1.0}, romCoverage);
    const std::vector<unsigned char> small = BuildImage(glyphs, Size{0.5, 14, 11, 1, 0.6}, smallCoverage);

    // Writing to a temporary name and renaming at the end keeps a failed write from leaving half a
    // source under the real name. Both images are already built, so a bad glyph stops the build
    // before any file is opened.
    const std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) Fail("cannot write " + tmp);
    std::fprintf(f, "// Written by fc_romfont_builder from tools/romfont/glyphs.cpp.\n");
    std::fprintf(f, "#include \"sdk/demo/demo_font.h\"\n\n");
    WriteArray(f, "kDEMORomFontImage", rom);
    WriteArray(f, "kDEMOSmallFontImage", small);
    // Buffered output may fail as late as fclose, so its result is checked before the rename.
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) Fail("cannot write " + std::string(argv[1]));

    if (argc == 3) {
        // Both sheets, one above the other, as a grey picture.
        FILE* p = std::fopen(argv[2], "wb");
        if (!p) Fail(std::string("cannot write ") + argv[2]);
        // The cell sizes repeat those passed to BuildImage above and must change with them. They
        // give sheets of 384 x 336 and 224 x 196, so a picture of 384 x 532.
        const int w = kColumns * 24, h1 = static_cast<int>(romCoverage.size()) / w;
        const int w2 = kColumns * 14, h2 = static_cast<int>(smallCoverage.size()) / w2;
        std::fprintf(p, "P5 %d %d 255\n", w, h1 + h2);
        // Full coverage comes out white, as 15 * 17 = 255.
        for (unsigned char c : romCoverage) std::fputc(c * 17, p);
        // The small sheet is narrower; columns from 224 on are filled with black to complete each
        // row.
        for (int y = 0; y < h2; ++y)
            for (int x = 0; x < w; ++x) std::fputc(x < w2 ? smallCoverage[static_cast<size_t>(y) * w2 + x] * 17 : 0, p);
        std::fclose(p);
    }
    return 0;
}
