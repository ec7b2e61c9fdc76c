// Stand-in until fonts are built.
#include "menu_engine/core/font.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Font, NamedObject);
SORVO_DEFINE_TYPE(GlyphFont, Font);
SORVO_DEFINE_TYPE(PixmapFont, GlyphFont);
SORVO_DEFINE_TYPE(ExternalFont, Font);

}  // namespace sorvo
