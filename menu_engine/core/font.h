// Fonts: the glyphs that text is drawn with, made and owned by the font server and referred to by
// the packages that use them.
// Stand-in until fonts are built: a named object.
#pragma once
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Font : public NamedObject {
    SORVO_OBJECT(Font, NamedObject)
};

}  // namespace sorvo
