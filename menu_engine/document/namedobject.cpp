/*
 * Publishes a named object's Id as a read-only property and copies that Id from one named object
 * to another.
 */
#include "menu_engine/document/namedobject.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(NamedObject, EngineObject);
SORVO_DEFINE_ACCEPT(NamedObject)

const TypedProperty<NamedObject> NamedObject::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::ID, 0, &NamedObject::InternalGetID},
};
MapPropertySet NamedObject::ms_propertiesSet(NamedObject::ms_propertiesArray,
                                             SORVO_COUNT_OF(NamedObject::ms_propertiesArray));

RefPtr<AnonymousType> NamedObject::InternalGetID(const AnonymousType&) const { return MakeValue(m_oId); }

void NamedObject::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    // A source of another class casts to null here and leaves the present Id in place.
    if (const NamedObject* poNamed = cast<NamedObject>(poOther)) m_oId = poNamed->m_oId;
}

}  // namespace sorvo
