// Glyphs of the ROM font as pen strokes (the stroke language is described in glyphs.cpp), the
// marks that accented letters are composed of, and how each composed character is made.
#pragma once

struct RomGlyph {
    int code;
    int advance;
    const char* strokes;
};

enum RomMarkId {
    ROM_MARK_GRAVE,
    ROM_MARK_ACUTE,
    ROM_MARK_CIRCUMFLEX,
    ROM_MARK_TILDE,
    ROM_MARK_DIAERESIS,
    ROM_MARK_RING,
    ROM_MARK_CEDILLA,
    ROM_MARK_CARON,
    ROM_MARK_MACRON,
};

struct RomMark {
    RomMarkId id;
    const char* strokes;
};

// A character made of a base glyph (0: the mark alone, spacing) and a mark.
struct RomComposed {
    int code;
    int base;
    RomMarkId mark;
};

// A character drawn as another turned half a turn.
struct RomTurned {
    int code;
    int base;
};

// A glyph with no code of its own.
constexpr int kRomDotlessI = 0x100;

extern const RomGlyph kRomGlyphs[];
extern const int kRomGlyphCount;
extern const RomMark kRomMarks[];
extern const int kRomMarkCount;
extern const RomComposed kRomComposed[];
extern const int kRomComposedCount;
extern const RomTurned kRomTurned[];
extern const int kRomTurnedCount;
extern const int kRomUndefined[];
extern const int kRomUndefinedCount;
