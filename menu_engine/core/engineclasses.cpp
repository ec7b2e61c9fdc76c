#include "menu_engine/core/engineclasses.h"

#include "menu_engine/core/font.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/namedobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

void RegisterEngineTypes(ObjectTypeRegistry& roRegistry) {
    // Slot 0 is BaseObject's in every registry; the others follow in this order.
#define SORVO_VALUE_TYPE_RECORD_(T) SpecificType<T>::Type,
    const BaseObject::ObjectTypeInfo* const apoTypes[] = {
        BaseObject::Type,
        Acceptor::Type,
        EngineObject::Type,
        NamedObject::Type,
        AnonymousType::Type,
        SpecificType<void>::Type,
        SORVO_VALUE_TYPES(SORVO_VALUE_TYPE_RECORD_)
        TimingStrategy::Type,
        NoTimingStrategy::Type,
        TickTimingStrategy::Type,
        SyncTimingStrategy::Type,
        EventTriggeredTimingStrategy::Type,
        Font::Type,
        Package::Type,
        Material::Type,
        FontFamily::Type,
        Area::Type,
        Page::Type,
        Element::Type,
        Focusable::Type,
        Keyframe::Type,
        StringTable::Type,
        StringResource::Type,
        EngineRoot::Type,
        AreaLink::Type,
        Widget::Type,
        AreaInstance::Type,
        ListBox::Type,
        TextBase::Type,
        Texture::Type,
        DisplayConfiguration::Type,
    };
#undef SORVO_VALUE_TYPE_RECORD_
    for (const BaseObject::ObjectTypeInfo* poType : apoTypes) roRegistry.Register(poType);
}

void RegisterEnginePools(MemoryPoolList& roPools) {
#define SORVO_VALUE_TYPE_POOL_(T) &SpecificType<T>::ms_pool,
    MemoryPoolImpl* const apoPools[] = {
        &SpecificType<void>::ms_pool,
        SORVO_VALUE_TYPES(SORVO_VALUE_TYPE_POOL_)
    };
#undef SORVO_VALUE_TYPE_POOL_
    for (MemoryPoolImpl* poPool : apoPools) roPools.Add(poPool);
}

}  // namespace sorvo
