/*
 * Makes texture files in memory out of pictures. A Picture is filled by MakePattern,
 * ReadPicturePng or the caller, and BuildTga or BuildDmct turns it into bytes: both check the
 * sizes, gather a palette where the format needs one, write a header and append the pixels.
 * BuildDmct also halves the picture for every further level. The options can put sizes, level
 * counts or map lengths into the header that differ from the data, or cut the finished file short.
 * A builder that refuses its input returns false and says why in error.
 */
#include "tools/lib/texture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/host/png.h"

namespace {

constexpr size_t kDmctHeader = 4096;
// Every level's place is rounded up to a multiple of this, so the next one starts on a 32-byte
// boundary.
constexpr size_t kLevelAlign = 32;

// Low byte first, over bytes that must already exist: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, unsigned v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The picture's colours in order of first appearance and each pixel's index; false past 256.
bool Palettise(const Picture& p, std::vector<uint32_t>& colours, std::vector<uint8_t>& indices) {
    colours.clear();
    indices.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < indices.size(); ++i) {
        // All four bytes make up the key, so the same colour with two alphas takes two entries.
        uint32_t c;
        std::memcpy(&c, p.rgba.data() + 4 * i, 4);
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) {
            // Tested before the insertion: 256 colours pass, as their indexes 0 to 255 fit a byte,
            // and the 257th fails with the indexes only partly filled.
            if (colours.size() == 256) return false;
            it = colours.insert(colours.end(), c);
        }
        indices[i] = static_cast<uint8_t>(it - colours.begin());
    }
    return true;
}

// Half the size by averaging 2 x 2 blocks (integer halves; a side may become 0).
Picture Half(const Picture& p) {
    // An odd last row or column is dropped: a width of 5 becomes 2, and 2 * x + 1 stays inside the
    // picture.
    Picture h;
    h.Resize(p.width / 2, p.height / 2);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int s = p.At(2 * x, 2 * y)[c] + p.At(2 * x + 1, 2 * y)[c] + p.At(2 * x, 2 * y + 1)[c] +
                              p.At(2 * x + 1, 2 * y + 1)[c];
                // The 2 rounds to nearest: 10, 11, 11 and 11 add up to 43, and 45 / 4 gives 11.
                h.At(x, y)[c] = static_cast<uint8_t>((s + 2) / 4);
            }
    return h;
}

// ---- Compressed tiles (GX CMPR: 8 x 8 tiles of four 4 x 4 blocks, big-endian RGB565 colours) ----

unsigned To565(const uint8_t* c) { return ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3); }
// The top bits are repeated in the freed low bits, so that full scale stays full: red 31 gives 248
// | 7 = 255, where a plain shift would stop at 248.
void From565(unsigned v, int* out) {
    const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    out[0] = static_cast<int>((r << 3) | (r >> 2));
    out[1] = static_cast<int>((g << 2) | (g >> 4));
    out[2] = static_cast<int>((b << 3) | (b >> 2));
}

// Writes 8 bytes: two RGB565 colours, then sixteen 2-bit indexes, a row to a byte. The order of
// the two colours picks the mode a decoder uses: the first greater means four colours, otherwise
// three colours with index 3 transparent.
void EncodeBlock(const Picture& p, int bx, int by, uint8_t* out) {
    const uint8_t* px[16];
    bool transparent = false;
    for (int i = 0; i < 16; ++i) {
        // Texels beyond the picture repeat its edge: at width 10 the block at 8 takes columns 8,
        // 9, 9 and 9.
        px[i] = p.At(std::min(bx + i % 4, p.width - 1), std::min(by + i / 4, p.height - 1));
        transparent |= px[i][3] < 128;
    }
    // Endpoints: the darkest and the brightest opaque texels.
    int lo = -1, hi = -1;
    for (int i = 0; i < 16; ++i) {
        if (px[i][3] < 128) continue;
        if (lo < 0 || GreyOf(px[i]) < GreyOf(px[lo])) lo = i;
        if (hi < 0 || GreyOf(px[i]) > GreyOf(px[hi])) hi = i;
    }
    // No opaque texel leaves lo at -1; both colours are then 0 and the indexes below all become 3.
    unsigned c0 = lo < 0 ? 0 : To565(px[hi]), c1 = lo < 0 ? 0 : To565(px[lo]);
    // Puts the colours in the order of the wanted mode: the smaller first when a texel is
    // transparent, the greater first when none is.
    if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
    int e0[3], e1[3], pal[4][3];
    From565(c0, e0);
    From565(c1, e1);
    // Equal colours also mean the three-colour mode to a decoder, so index 3 must not be offered
    // to opaque texels then.
    const int n = transparent || c0 == c1 ? 3 : 4;
    for (int k = 0; k < 3; ++k) {
        pal[0][k] = e0[k];
        pal[1][k] = e1[k];
        // Between 255 and 0 the four-colour mode gives 170 and 85, the three-colour mode 127.
        pal[2][k] = n == 4 ? (2 * e0[k] + e1[k]) / 3 : (e0[k] + e1[k]) / 2;
        pal[3][k] = n == 4 ? (e0[k] + 2 * e1[k]) / 3 : 0;
    }
    // The colours are big-endian, unlike the header fields written by Put16.
    out[0] = static_cast<uint8_t>(c0 >> 8);
    out[1] = static_cast<uint8_t>(c0);
    out[2] = static_cast<uint8_t>(c1 >> 8);
    out[3] = static_cast<uint8_t>(c1);
    for (int y = 0; y < 4; ++y) {
        uint8_t row = 0;
        for (int x = 0; x < 4; ++x) {
            const uint8_t* c = px[y * 4 + x];
            // A transparent texel keeps this 3. An opaque one replaces it, since its largest
            // distance, 3 * 255 * 255, is far below the starting bestD.
            int best = 3;
            if (!transparent || c[3] >= 128) {
                int bestD = 1 << 30;
                for (int k = 0; k < n; ++k) {
                    const int d = (c[0] - pal[k][0]) * (c[0] - pal[k][0]) + (c[1] - pal[k][1]) * (c[1] - pal[k][1]) +
                                  (c[2] - pal[k][2]) * (c[2] - pal[k][2]);
                    if (d < bestD) bestD = d, best = k;
                }
            }
            // The leftmost texel takes the top two bits: indexes 0, 1, 2, 3 make 0x1B.
            row = static_cast<uint8_t>(row | (best << (6 - 2 * x)));
        }
        out[4 + y] = row;
    }
}

// Bit 0 of b steps right and bit 1 steps down, so a tile's blocks go top left, top right, bottom
// left, bottom right. The caller must provide 32 bytes for every tile begun, including those that
// stick out over the edge.
void EncodeCmpr(const Picture& p, uint8_t* out) {
    for (int ty = 0; ty < p.height; ty += 8)
        for (int tx = 0; tx < p.width; tx += 8)
            for (int b = 0; b < 4; ++b, out += 8) EncodeBlock(p, tx + (b & 1) * 4, ty + (b >> 1) * 4, out);
}

// Bytes per level of a format code, as the reader counts them (before rounding to 32).
size_t LevelBytes(unsigned format, int w, int h) {
    // Also sizes codes that EncodeLevel leaves as zeros; an unknown code gets no bytes at all.
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    switch (format) {
        case 1: case 3: case 12: case 13: case 14: case 15: case 16: case 18: return n;
        case 5: case 6: return n * 2;
        case 8: return n * 3;
        case 9: case 17: return n * 4;
        case 11: return n / 2;
        default: return 0;
    }
}

// One level's pixels in the linear layout of the code (zeros for codes the writer does not make).
void EncodeLevel(const Picture& p, unsigned format, const std::vector<uint32_t>& colours, uint8_t* out) {
    const size_t n = static_cast<size_t>(p.width) * p.height;
    bool anyTransparent = false;
    // The whole level is scanned first, because the top bit of code 6 depends on whether any texel
    // is transparent: an entirely opaque level leaves that bit clear.
    for (size_t i = 0; i < n; ++i) anyTransparent |= p.rgba[4 * i + 3] < 128;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* c = p.rgba.data() + 4 * i;
        switch (format) {
            case 1:
            case 18: out[i] = GreyOf(c); break;
            case 3: {
                uint32_t v;
                std::memcpy(&v, c, 4);
                out[i] = static_cast<uint8_t>(std::find(colours.begin(), colours.end(), v) - colours.begin());
                break;
            }
            case 6: {
                // Red in bits 0-4; the top bit marks an opaque texel of a picture with transparency.
                const unsigned w = (anyTransparent && c[3] >= 128 ? 0x8000u : 0u) | ((c[2] >> 3) << 10) |
                                   ((c[1] >> 3) << 5) | (c[0] >> 3);
                // High byte first: red 255 in an opaque picture is 0x001F and is stored as 00 1F.
                out[2 * i] = static_cast<uint8_t>(w >> 8);
                out[2 * i + 1] = static_cast<uint8_t>(w);
                break;
            }
            case 9: std::memcpy(out + 4 * i, c, 4); break;
            default: break;
        }
    }
}

// TGA pixel bytes of one pixel.
void TgaPixel(const uint8_t* c, int type, int depth, const std::vector<uint32_t>& colours, std::vector<uint8_t>& out) {
    // The type is the uncompressed one, 1 to 3. The colours must come from Palettise on the same
    // picture, so that the search finds every pixel.
    if (type == 1) {
        uint32_t v;
        std::memcpy(&v, c, 4);
        out.push_back(static_cast<uint8_t>(std::find(colours.begin(), colours.end(), v) - colours.begin()));
    } else if (type == 3) {
        out.push_back(GreyOf(c));
    } else if (depth == 16) {
        // Red sits in the high bits and the low byte goes first, both the other way round from
        // code 6 of EncodeLevel: opaque red is 0xFC00, stored as 00 FC.
        const unsigned w = (c[3] >= 128 ? 0x8000u : 0u) | ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3);
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    } else {
        // TGA keeps its colours as blue, green, red.
        out.insert(out.end(), {c[2], c[1], c[0]});
        if (depth == 32) out.push_back(c[3]);
    }
}

}  // namespace

// Drops the old contents: every pixel becomes transparent black. Negative sides count as 0.
void Picture::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

// The weights add up to 256, so the shift by 8 maps white to 255 and black to 0.
uint8_t GreyOf(const uint8_t* c) { return static_cast<uint8_t>((77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8); }

// MakePattern checks names against this list, and a listed name without a branch of its own there
// would be drawn as the ramp.
const std::vector<std::string>& PatternNames() {
    static const std::vector<std::string> names = {"checker", "gradient", "stripes", "disc", "ramp"};
    return names;
}

bool MakePattern(const std::string& name, int width, int height, Picture& out) {
    // An unknown name returns before out is touched.
    if (std::find(PatternNames().begin(), PatternNames().end(), name) == PatternNames().end()) return false;
    out.Resize(width, height);
    // One colour per diagonal band. At 64 x 64 a band is 3 * 64 / 16 = 12 steps of x + 2y wide, so
    // pixel (12, 0) takes the second colour.
    static const uint8_t kStripes[16][3] = {{230, 25, 75},  {60, 180, 75},   {255, 225, 25}, {0, 130, 200},
                                            {245, 130, 48}, {145, 30, 180},  {70, 240, 240}, {240, 50, 230},
                                            {210, 245, 60}, {250, 190, 190}, {0, 128, 128},  {230, 190, 255},
                                            {170, 110, 40}, {255, 250, 200}, {128, 0, 0},    {255, 255, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* c = out.At(x, y);
            c[3] = 255;
            if (name == "checker") {
                // Eight cells to a side whatever the size; the odd sums of column and row are on.
                // At width 64, x = 8 starts the second column.
                const bool on = ((x * 8 / std::max(width, 1)) + (y * 8 / std::max(height, 1))) & 1;
                c[0] = on ? 240 : 40, c[1] = on ? 200 : 60, c[2] = on ? 40 : 160;
            } else if (name == "gradient") {
                // Dividing by width - 1 lets the last column reach 255; the max keeps a one-pixel
                // side from dividing by zero.
                c[0] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
                c[1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));
                c[2] = 128;
            } else if (name == "stripes") {
                // Diagonal bands, so that flips and turns of the picture show.
                const uint8_t* s = kStripes[((x + 2 * y) * 16 / std::max(3 * width, 1)) % 16];
                c[0] = s[0], c[1] = s[1], c[2] = s[2];
            } else if (name == "disc") {
                // Measured from the pixel's centre and scaled so that d is 0 in the middle and 1
                // halfway along a side, where the alpha has faded to 0.
                const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
                const double d = std::sqrt(dx * dx + dy * dy) * 2.0;
                // Red on the left half and green on the upper one make four colours, which with 16
                // alphas come to at most 64 palette entries.
                c[0] = static_cast<uint8_t>(255 * (x < width / 2)), c[1] = static_cast<uint8_t>(255 * (y < height / 2));
                c[2] = 255;
                // Sixteen steps of alpha, so that the picture fits a palette.
                c[3] = static_cast<uint8_t>(17 * static_cast<int>(std::clamp(1.0 - d, 0.0, 1.0) * 15.0 + 0.5));
            } else {  // ramp
                const uint8_t g = static_cast<uint8_t>((x + y) * 255 / std::max(width + height - 2, 1));
                c[0] = c[1] = c[2] = g;
            }
        }
    return true;
}

// Reads into locals, so out keeps its old picture when the file cannot be read.
bool ReadPicturePng(const std::string& path, Picture& out, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!HostReadPng(path, rgba, w, h, error)) return false;
    out.width = w;
    out.height = h;
    out.rgba = std::move(rgba);
    return true;
}

bool BuildTga(const Picture& p, const TgaOptions& o, std::vector<uint8_t>& out, std::string& error) {
    // Types 9 to 11 are the run-length forms of types 1 to 3, so both share the checks and the
    // pixel code.
    const int base = o.type >= 9 ? o.type - 8 : o.type;
    const bool okDepth = (base == 2 && (o.depth == 16 || o.depth == 24 || o.depth == 32)) ||
                         ((base == 1 || base == 3) && o.depth == 8);
    if (base < 1 || base > 3 || (o.type > 3 && o.type < 9) || o.type > 11 || !okDepth) {
        error = "no TGA of type " + std::to_string(o.type) + " and depth " + std::to_string(o.depth);
        return false;
    }
    // Width and height go into 16-bit fields and the identification length into one byte.
    if (p.width <= 0 || p.height <= 0 || p.width > 65535 || p.height > 65535 || o.idLength < 0 || o.idLength > 255) {
        error = "bad picture size or identification length";
        return false;
    }
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    if (base == 1 && !Palettise(p, colours, indices)) {
        error = "a colour-mapped TGA holds at most 256 colours";
        return false;
    }
    // A given map length replaces the number of colours. With 3 colours and a length of 256, the
    // other 253 entries are written as zeros.
    const int mapLength = base == 1 ? (o.mapLength >= 0 ? o.mapLength : static_cast<int>(colours.size())) : 0;
    out.assign(18, 0);
    out[0] = static_cast<uint8_t>(o.idLength);
    out[1] = base == 1 ? 1 : 0;
    out[2] = static_cast<uint8_t>(o.type);
    Put16(out, 5, static_cast<unsigned>(mapLength));
    out[7] = base == 1 ? static_cast<uint8_t>(o.mapBits) : 0;
    Put16(out, 12, static_cast<unsigned>(p.width));
    Put16(out, 14, static_cast<unsigned>(p.height));
    out[16] = static_cast<uint8_t>(o.depth);
    // Bits 4 and 5 hold the origin, the low bits the number of alpha bits in a pixel.
    out[17] = static_cast<uint8_t>(((o.origin & 3) << 4) | (o.depth == 32 ? 8 : o.depth == 16 ? 1 : 0));
    for (int i = 0; i < o.idLength; ++i) out.push_back(static_cast<uint8_t>('A' + i % 26));
    for (int i = 0; i < mapLength; ++i) {
        uint8_t c[4] = {0, 0, 0, 0};
        if (i < static_cast<int>(colours.size())) std::memcpy(c, &colours[static_cast<size_t>(i)], 4);
        out.insert(out.end(), {c[2], c[1], c[0]});
        if (o.mapBits == 32) out.push_back(c[3]);
        else if (o.mapBits == 16) out.pop_back();  // 16-bit entries (refusal fixtures): two bytes
    }
    std::vector<uint8_t> pixels;
    // Origins 0 and 1 start at the bottom and 2 and 3 at the top; 1 and 3 run from the right. The
    // pixels are reordered to match, so a reader that honours the origin gets the same picture
    // from all four.
    const bool bottomUp = (o.origin & 3) < 2, rightToLeft = (o.origin & 3) == 1 || (o.origin & 3) == 3;
    for (int r = 0; r < p.height; ++r)
        for (int k = 0; k < p.width; ++k)
            TgaPixel(p.At(rightToLeft ? p.width - 1 - k : k, bottomUp ? p.height - 1 - r : r), base, o.depth, colours,
                     pixels);
    if (o.type >= 9) {
        // Run-length form written as raw packets of up to 128 pixels.
        const size_t bpp = static_cast<size_t>(o.depth / 8), count = pixels.size() / bpp;
        for (size_t i = 0; i < count; i += 128) {
            const size_t n = std::min<size_t>(128, count - i);
            // A clear top bit marks a raw packet and the rest holds the count less one: 300 pixels
            // give packets of 128, 128 and 44 with the bytes 127, 127 and 43.
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), pixels.begin() + static_cast<long>(i * bpp), pixels.begin() + static_cast<long>((i + n) * bpp));
        }
    } else {
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    // Done last, so that the header still describes the full file. A negative or too large length
    // cuts nothing.
    if (o.truncateTo >= 0 && static_cast<size_t>(o.truncateTo) < out.size()) out.resize(static_cast<size_t>(o.truncateTo));
    return true;
}

bool BuildDmct(const Picture& p, const DmctOptions& o, std::vector<uint8_t>& out, std::string& error) {
    // The level limit reserves 4 header bytes per level after the first 32, which allows 1016
    // levels.
    if (p.width <= 0 || p.height <= 0 || p.width > 65535 || p.height > 65535 || o.levels < 1 ||
        32 + 4 * o.levels > static_cast<int>(kDmctHeader)) {
        error = "bad picture size or level count";
        return false;
    }
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    if (o.format == 3 && !Palettise(p, colours, indices)) {
        error = "a palettised texture holds at most 256 colours";
        return false;
    }
    out.assign(kDmctHeader, 0);
    // The stored values change only the header; the level data below follows the picture's real
    // size and o.levels.
    Put16(out, 0, static_cast<unsigned>(o.storedWidth >= 0 ? o.storedWidth : p.width));
    Put16(out, 2, static_cast<unsigned>(o.storedHeight >= 0 ? o.storedHeight : p.height));
    Put32(out, 4, o.format);
    Put16(out, 28, static_cast<unsigned>(o.storedLevels >= 0 ? o.storedLevels : o.levels));
    Picture level = p;
    for (int i = 0; i < o.levels; ++i) {
        const size_t at = out.size();
        const size_t bytes = LevelBytes(o.format, level.width, level.height);
        // Rounds up and fills with zeros: 16 bytes take 32, while an empty level takes none.
        out.resize(at + (bytes + kLevelAlign - 1) / kLevelAlign * kLevelAlign, 0);
        if (o.format == 16 && level.width > 0 && level.height > 0) {
            // Whole 8 x 8 tiles, as much of them as the level's place holds.
            std::vector<uint8_t> tiles(static_cast<size_t>((level.width + 7) / 8) * ((level.height + 7) / 8) * 32);
            EncodeCmpr(level, tiles.data());
            std::copy_n(tiles.begin(), std::min(tiles.size(), out.size() - at), out.begin() + static_cast<long>(at));
        } else if (bytes) {
            EncodeLevel(level, o.format, colours, out.data() + at);
        }
        level = Half(level);
    }
    // The palette follows the last level and has 256 RGBA entries, 1024 bytes, however few colours
    // are used.
    if (o.format == 3) {
        for (size_t i = 0; i < 256; ++i) {
            uint8_t c[4] = {0, 0, 0, 0};
            if (i < colours.size()) std::memcpy(c, &colours[i], 4);
            out.insert(out.end(), c, c + 4);
        }
    }
    if (o.truncateTo >= 0 && static_cast<size_t>(o.truncateTo) < out.size()) out.resize(static_cast<size_t>(o.truncateTo));
    return true;
}

// The 8 x 8 size is one whole compressed tile, and the default options decide the format and the
// levels.
bool BuildFlatDmct(uint8_t red, uint8_t green, uint8_t blue, std::vector<uint8_t>& out, std::string& error) {
    Picture flat;
    flat.Resize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = flat.At(x, y);
            p[0] = red, p[1] = green, p[2] = blue, p[3] = 255;
        }
    return BuildDmct(flat, DmctOptions(), out, error);
}
