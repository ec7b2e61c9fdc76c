// Host implementation of the console's text helpers: the ROM font (24-pixel cells, every
// character of the Windows-1252 page) and a small font for debug text, drawn through the
// graphics library as textured quads from a glyph sheet.
//
// The print calls take (x, y) in the current projection's units with y the baseline of the
// first line; a line feed starts a new line one line spacing lower at x. The glyphs come out
// white with their coverage as alpha (premultiplied), in the vertex format GX_VTXFMT7 with
// position and one texture coordinate, through the texture map and texture matrix that
// DEMOLoadFont named. Codes below 0x20 other than the line feed draw nothing.
#pragma once
#include "sdk/gx/gx.h"

// Texture filters of DEMOLoadFont.
enum { DEMO_FILTER_POINT = 0, DEMO_FILTER_BILINEAR = 1 };
// Font types of DEMOSetFontType: glyph cells written as they are, or blended over the picture.
enum { DEMO_FONT_OPAQUE = 0, DEMO_FONT_BLENDED = 2 };

// The ROM font, its header first (demo_font.h: u16 at byte 14 the line spacing, at 16 the
// native size), at its native size.
const u8* DEMOInitROMFont(void);
// The texture map and texture matrix the fonts are drawn through (texture coordinate 0
// generated through the matrix), and their filter.
void DEMOLoadFont(GXTexMapID texMap, GXTexMtx texMtx, u32 filter);
// Any type other than DEMO_FONT_OPAQUE blends.
void DEMOSetFontType(s32 type);
// The ROM font's size in pixels (its cell height); glyphs and measures scale with it.
void DEMOSetROMFontSize(s16 size);
s32 DEMOGetROMFontSize(void);
// Width of the widest line and height of the text's lines (a final line feed starts no line):
// lines x line spacing + descent, at the current size. 0 for an empty text.
s32 DEMOGetRFTextWidth(const char* text);
s32 DEMOGetRFTextHeight(const char* text);
// Formats (at most 255 characters) and draws with the ROM font / the small font.
void DEMORFPrintf(s16 x, s16 y, s16 z, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
void DEMOPrintf(s16 x, s16 y, s16 z, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

// ---- Host side -------------------------------------------------------------------------------
// The small font's image (same layout as the ROM font's).
const u8* DEMOHostSmallFont(void);
// Whether a code has a glyph of its own in the ROM font (not the box that the codes without a
// character show).
bool DEMOHostHasGlyph(u8 code);
