// Stand-in until fonts are built.
#include "menu_engine/core/font.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Font, NamedObject);

}  // namespace sorvo
