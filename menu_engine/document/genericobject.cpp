#include "menu_engine/document/genericobject.h"

namespace sorvo {

SORVO_DEFINE_TYPE(GenericObject, NamedObject);
SORVO_DEFINE_TYPE(GenericObjectTable, NamedObject);
SORVO_DEFINE_TYPE(EngineObjectGroup, NamedObject);

SORVO_DEFINE_CENSUS_POOL(GenericObject);

}  // namespace sorvo
