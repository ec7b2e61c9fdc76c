// Fonts: the glyphs that text is drawn with, made and owned by the font server and referred to by
// the packages that use them.
// Stand-in until fonts are built: named objects with the records of the font kinds.
#pragma once
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Font : public NamedObject {
    SORVO_OBJECT(Font, NamedObject)
};

// A font drawn from glyph images.
class GlyphFont : public Font {
    SORVO_OBJECT(GlyphFont, Font)
};

class PixmapFont : public GlyphFont {
    SORVO_OBJECT(PixmapFont, GlyphFont)
};

// A font the platform would draw; such fonts are never made.
class ExternalFont : public Font {
    SORVO_OBJECT(ExternalFont, Font)
};

}  // namespace sorvo
