// The layout of the host's font images (the ROM font and the small font), which the ROM font
// builder writes and the text calls read. Big-endian 16-bit fields unless noted:
#pragma once

enum DEMOFontField {
    DEMO_FONT_TYPE = 0,           // 0: the Windows-1252 code page
    DEMO_FONT_FIRST = 2,          // first code with a glyph
    DEMO_FONT_LAST = 4,           // last code with a glyph
    DEMO_FONT_INVALID = 6,        // the code whose glyph stands for a code without a character
    DEMO_FONT_ASCENT = 8,         // pixels from a cell's top to the baseline
    DEMO_FONT_DESCENT = 10,       // pixels from the baseline to a cell's bottom
    DEMO_FONT_WIDEST = 12,        // the widest advance
    DEMO_FONT_LINE_SPACING = 14,  // pixels from one baseline to the next
    DEMO_FONT_SIZE = 16,          // the native size: a cell's height
    DEMO_FONT_CELL_WIDTH = 18,
    DEMO_FONT_PAD = 20,           // pixels from a cell's left edge to the pen position
    DEMO_FONT_SHEET_WIDTH = 22,
    DEMO_FONT_SHEET_HEIGHT = 24,
    DEMO_FONT_COLUMNS = 26,       // cells a sheet row, in code order from the first code
    DEMO_FONT_WIDTHS = 28,        // 32 bits: offset of the advances, one byte a code
    DEMO_FONT_SHEET = 32,         // 32 bits: offset of the sheet, 4-bit coverage, two pixels a
                                  // byte (high nibble first), rows top first
    DEMO_FONT_HEADER_SIZE = 48,
};

// The images, written by the ROM font builder at build time.
extern const unsigned char kDEMORomFontImage[];
extern const unsigned int kDEMORomFontImageSize;
extern const unsigned char kDEMOSmallFontImage[];
extern const unsigned int kDEMOSmallFontImageSize;
