#include "menu_engine/core/texture.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Texture, EngineObject);
SORVO_DEFINE_CENSUS_POOL(Texture);

SORVO_DEFINE_ACCEPT(Texture)

}  // namespace sorvo
