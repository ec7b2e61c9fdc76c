/*
 * Draws and measures text using two font images built into the program. The first use of a font
 * reads its header and expands its 4-bit sheet into a texture; later uses get the prepared font
 * back from Rom or Small. The print calls format into a stack buffer and pass it to Draw, which
 * emits one quad for each glyph in range. The ROM font's current size scales its drawing and its
 * measures, while the small font is drawn at scale 1. DEMOLoadFont has to come before the first
 * print, because Draw loads the texture matrix but sets up no texture coordinate generator.
 */
#include "sdk/demo/demo.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "sdk/demo/demo_font.h"
#include "sdk/os/alloc_scope.h"

namespace {

// Works byte by byte, so neither the host's byte order nor the alignment of p matters: bytes 0x01,
// 0x20 give 288.
u16 Be16(const u8* p, int at) { return static_cast<u16>((p[at] << 8) | p[at + 1]); }
u32 Be32(const u8* p, int at) { return (static_cast<u32>(Be16(p, at)) << 16) | Be16(p, at + 2); }

// A font image with its sheet as an IA8 texture.
struct Font {
    const u8* image = nullptr;
    u16 first = 0, last = 0, invalid = 0, ascent = 0, descent = 0, lineSpacing = 0, size = 0, cellWidth = 0,
        pad = 0, sheetWidth = 0, sheetHeight = 0, columns = 1;
    const u8* widths = nullptr;
    // The texture object is set up with this buffer's data pointer, so the vector must not be
    // resized or freed while the font is in use.
    std::vector<u8>* texels = nullptr;
    GXTexObj texture{};
};

Font s_rom, s_small;
// 0 until the first call of Rom, which then puts in the font's native size.
s32 s_romSize = 0;
GXTexMapID s_texMap = GX_TEXMAP0;
u32 s_texMtx = GX_TEXMTX0;
u32 s_filter = DEMO_FILTER_POINT;

void Prepare(Font& f, const u8* image) {
    // A set image marks the font as prepared, so the conversion below runs once per font.
    if (f.image) return;
    f.image = image;
    f.first = Be16(image, DEMO_FONT_FIRST);
    f.last = Be16(image, DEMO_FONT_LAST);
    f.invalid = Be16(image, DEMO_FONT_INVALID);
    f.ascent = Be16(image, DEMO_FONT_ASCENT);
    f.descent = Be16(image, DEMO_FONT_DESCENT);
    f.lineSpacing = Be16(image, DEMO_FONT_LINE_SPACING);
    f.size = Be16(image, DEMO_FONT_SIZE);
    f.cellWidth = Be16(image, DEMO_FONT_CELL_WIDTH);
    f.pad = Be16(image, DEMO_FONT_PAD);
    f.sheetWidth = Be16(image, DEMO_FONT_SHEET_WIDTH);
    f.sheetHeight = Be16(image, DEMO_FONT_SHEET_HEIGHT);
    f.columns = Be16(image, DEMO_FONT_COLUMNS);
    f.widths = image + Be32(image, DEMO_FONT_WIDTHS);
    const u8* sheet = image + Be32(image, DEMO_FONT_SHEET);
    HostAllocScope host;
    const size_t pixels = static_cast<size_t>(f.sheetWidth) * f.sheetHeight;
    std::vector<u8> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        // Even pixels sit in the high nibble. Multiplying by 17 spreads 0..15 over 0..255 exactly:
        // 8 becomes 136 and 15 becomes 255. The same value in colour and alpha gives premultiplied
        // white.
        const u8 nibble = (i & 1) ? (sheet[i / 2] & 15) : (sheet[i / 2] >> 4);
        const u8 v = static_cast<u8>(nibble * 17);
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = v;
    }
    f.texels = new std::vector<u8>(GXGetTexBufferSize(f.sheetWidth, f.sheetHeight, GX_TF_IA8, GX_FALSE, 0));
    GXHostEncodeTexture(rgba.data(), f.sheetWidth, f.sheetHeight, GX_TF_IA8, f.texels->data());
    GXInitTexObj(&f.texture, f.texels->data(), f.sheetWidth, f.sheetHeight, GX_TF_IA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
}

Font& Rom() {
    Prepare(s_rom, kDEMORomFontImage);
    if (s_romSize <= 0) s_romSize = s_rom.size;
    return s_rom;
}

Font& Small() {
    Prepare(s_small, kDEMOSmallFontImage);
    return s_small;
}

// The advance of a code, or -1 for a code that draws nothing.
int Advance(const Font& f, u8 c) {
    if (c < f.first || c > f.last) return -1;
    return f.widths[c - f.first];
}

void Load(Font& f) {
    const GXTexFilter filter = s_filter == DEMO_FILTER_POINT ? GX_NEAR : GX_LINEAR;
    // Set again at each draw, so a filter changed through DEMOLoadFont also reaches a font that
    // was prepared earlier.
    GXInitTexObjLOD(&f.texture, filter, filter, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&f.texture, s_texMap);
    // Draw passes texture coordinates in texels and this matrix scales them to 0..1: on a sheet
    // 512 wide, 128 becomes 0.25.
    const f32 m[2][4] = {{1.0f / f.sheetWidth, 0, 0, 0}, {0, 1.0f / f.sheetHeight, 0, 0}};
    GXLoadTexMtxImm(m, s_texMtx, GX_MTX2x4);
}

// Draws text with its first baseline at y, scaled by scale.
void Draw(Font& f, f32 scale, f32 x, f32 y, f32 z, const char* text) {
    // GXBegin must be told the exact number of vertices, so the glyphs are counted first with the
    // same Advance test as the drawing loop. This relies on the line feed lying outside the font's
    // code range.
    int quads = 0;
    for (const char* p = text; *p; ++p)
        if (Advance(f, static_cast<u8>(*p)) >= 0) ++quads;
    // The vertex count is 16 bits wide: at most 16383 quads, or 65532 vertices. Longer text is not
    // drawn at all.
    if (quads == 0 || quads > 0xFFFF / 4) return;
    Load(f);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_QUADS, GX_VTXFMT7, static_cast<u16>(quads * 4));
    f32 penX = x, baseline = y;
    for (const char* p = text; *p; ++p) {
        const u8 c = static_cast<u8>(*p);
        if (c == '\n') {
            penX = x;
            baseline += f.lineSpacing * scale;
            continue;
        }
        const int advance = Advance(f, c);
        if (advance < 0) continue;
        const int cell = c - f.first;
        const f32 s0 = static_cast<f32>((cell % f.columns) * f.cellWidth), t0 = static_cast<f32>((cell / f.columns) * f.size);
        const f32 s1 = s0 + f.cellWidth, t1 = t0 + f.size;
        // The cell starts pad pixels left of the pen, which leaves room for glyphs that reach back
        // over it.
        const f32 x0 = penX - f.pad * scale, y0 = baseline - f.ascent * scale;
        const f32 x1 = x0 + f.cellWidth * scale, y1 = y0 + f.size * scale;
        GXPosition3f32(x0, y0, z);
        GXTexCoord2f32(s0, t0);
        GXPosition3f32(x1, y0, z);
        GXTexCoord2f32(s1, t0);
        GXPosition3f32(x1, y1, z);
        GXTexCoord2f32(s1, t1);
        GXPosition3f32(x0, y1, z);
        GXTexCoord2f32(s0, t1);
        penX += advance * scale;
    }
    GXEnd();
}

// Widest line in font units and the number of lines.
void Measure(const Font& f, const char* text, int& widest, int& lines) {
    widest = 0;
    lines = 0;
    int width = 0;
    bool open = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const u8 c = static_cast<u8>(*p);
        // A line counts once a character follows, be it another line feed: "A\n" is one line,
        // "A\n\nB" is three.
        if (!open) {
            open = true;
            ++lines;
            width = 0;
        }
        if (c == '\n') {
            open = false;
            continue;
        }
        const int advance = Advance(f, c);
        if (advance > 0) width += advance;
        if (width > widest) widest = width;
    }
}

}  // namespace

const u8* DEMOInitROMFont(void) {
    Small();
    Font& f = Rom();
    // Puts the size back to native, undoing an earlier DEMOSetROMFontSize.
    s_romSize = f.size;
    return f.image;
}

const u8* DEMOHostSmallFont(void) { return Small().image; }

bool DEMOHostHasGlyph(u8 code) {
    const Font& f = Rom();
    if (code < f.first || code > f.last || code == f.invalid) return false;
    // A code without a character shows the invalid code's cell.
    const u8* sheet = f.image + Be32(f.image, DEMO_FONT_SHEET);
    auto cellRow = [&](int c, int row) {
        const int cell = c - f.first;
        const size_t y = static_cast<size_t>((cell / f.columns) * f.size + row);
        // Halved because a byte holds two pixels. The byte-wise comparison needs cells of even
        // width: 24 pixels make 12 bytes a row.
        return sheet + (y * f.sheetWidth + static_cast<size_t>((cell % f.columns) * f.cellWidth)) / 2;
    };
    for (int row = 0; row < f.size; ++row)
        for (int i = 0; i < f.cellWidth / 2; ++i)
            if (cellRow(code, row)[i] != cellRow(f.invalid, row)[i]) return true;
    return false;
}

void DEMOLoadFont(GXTexMapID texMap, GXTexMtx texMtx, u32 filter) {
    s_texMap = texMap;
    s_texMtx = texMtx;
    s_filter = filter;
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, texMtx);
}

// The blended mode takes the source colour at full weight because the texels are already
// multiplied by their coverage.
void DEMOSetFontType(s32 type) {
    if (type == DEMO_FONT_OPAQUE)
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    else
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_INVSRCALPHA, GX_LO_COPY);
}

void DEMOSetROMFontSize(s16 size) {
    Rom();
    if (size > 0) s_romSize = size;
}

s32 DEMOGetROMFontSize(void) {
    Rom();
    return s_romSize;
}

s32 DEMOGetRFTextWidth(const char* text) {
    const Font& f = Rom();
    int widest, lines;
    Measure(f, text, widest, lines);
    // Multiplies before dividing to keep precision, then rounds down: 101 units at size 12 of a
    // native 24 give 50.
    return widest * s_romSize / f.size;
}

s32 DEMOGetRFTextHeight(const char* text) {
    const Font& f = Rom();
    int widest, lines;
    Measure(f, text, widest, lines);
    return lines ? (lines * f.lineSpacing + f.descent) * s_romSize / f.size : 0;
}

void DEMORFPrintf(s16 x, s16 y, s16 z, const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
    va_end(ap);
    Font& f = Rom();
    // The cast makes this a float division; in integers, size 12 of 24 would give scale 0.
    Draw(f, static_cast<f32>(s_romSize) / f.size, x, y, z, text);
}

void DEMOPrintf(s16 x, s16 y, s16 z, const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
    va_end(ap);
    Draw(Small(), 1.0f, x, y, z, text);
}
