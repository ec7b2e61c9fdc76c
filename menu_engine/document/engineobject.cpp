/*
 * Gives menu objects their property access and parent searches. Each property call fetches the set
 * through the virtual GetPropertySet and passes the object along, so one set can serve all objects
 * of a class. The searches climb through the virtual GetParent until it returns null.
 */
#include "menu_engine/document/engineobject.h"

namespace sorvo {

SORVO_DEFINE_ROOT_TYPE(Acceptor);
SORVO_DEFINE_TYPE(EngineObject, Acceptor);

MapPropertySet EngineObject::ms_propertiesSet;

bool EngineObject::IsChildOf(const EngineObject* poOther) const {
    if (!poOther) return false;
    // Starts at the parent, so an object is not its own child; RecursivelyFindParent starts at the
    // object itself.
    for (const EngineObject* poParent = GetParent(); poParent; poParent = poParent->GetParent())
        if (poParent == poOther) return true;
    return false;
}

bool EngineObject::OverrideProperty(const DetailedProperty& roProperty, const AnonymousType& roValue,
                                    StateOverride::Type eType) {
    const PropertySet* poSet = GetPropertySet();
    return poSet && poSet->SetProperty(roProperty, roValue, eType, this);
}

RefPtr<AnonymousType> EngineObject::GetProperty(const DetailedProperty& roProperty) const {
    const PropertySet* poSet = GetPropertySet();
    return poSet ? poSet->GetProperty(roProperty, this) : RefPtr<AnonymousType>();
}

StateOverride::Type EngineObject::GetOverrideType(const DetailedProperty& roProperty) const {
    // The set leaves the code as it is for a property of the object's own.
    StateOverride::Type eType = StateOverride::NO_INTERPOLATION;
    if (const PropertySet* poSet = GetPropertySet()) poSet->GetOverrideType(roProperty, eType, this);
    return eType;
}

bool EngineObject::RestoreProperty(const DetailedProperty& roProperty) {
    const PropertySet* poSet = GetPropertySet();
    // No set means nothing to restore, which counts as success, while OverrideProperty reports
    // false in that case.
    return !poSet || poSet->RestoreProperty(roProperty, this);
}

EngineObject* EngineObject::RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType) {
    for (EngineObject* poObject = this; poObject; poObject = poObject->GetParent())
        if (poObject->IsKindOf(poType)) return poObject;
    return nullptr;
}

const EngineObject* EngineObject::RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType) const {
    // The cast is harmless to the object, since the shared walk just reads it.
    return const_cast<EngineObject*>(this)->RecursivelyFindParent(poType);
}

unsigned int EngineObject::GetPropertyFlags(const DetailedProperty& roProperty) const {
    const PropertySet* poSet = GetPropertySet();
    const Property* poProperty = poSet ? poSet->GetPropertyObjectRecursive(roProperty, this) : nullptr;
    // PRESENT separates a property without flags from a missing one: flags 0 give 1, flags 4 give
    // 5, no property gives 0.
    return poProperty ? poProperty->GetFlags() | Property::PRESENT : 0u;
}

}  // namespace sorvo
