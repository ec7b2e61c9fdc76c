#include "menu_engine/document/engineobject.h"

namespace sorvo {

SORVO_DEFINE_ROOT_TYPE(Acceptor);
SORVO_DEFINE_TYPE(EngineObject, Acceptor);

bool EngineObject::IsChildOf(const EngineObject* poOther) const {
    if (!poOther) return false;
    for (const EngineObject* poParent = GetParent(); poParent; poParent = poParent->GetParent())
        if (poParent == poOther) return true;
    return false;
}

bool EngineObject::OverrideProperty(const DetailedProperty&, const AnonymousType&, StateOverride::Type) {
    return false;
}

RefPtr<AnonymousType> EngineObject::GetProperty(const DetailedProperty&) const { return RefPtr<AnonymousType>(); }

StateOverride::Type EngineObject::GetOverrideType(const DetailedProperty&) const {
    return StateOverride::NO_INTERPOLATION;
}

bool EngineObject::RestoreProperty(const DetailedProperty&) { return true; }

EngineObject* EngineObject::RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType) {
    for (EngineObject* poObject = this; poObject; poObject = poObject->GetParent())
        if (poObject->IsKindOf(poType)) return poObject;
    return nullptr;
}

const EngineObject* EngineObject::RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType) const {
    return const_cast<EngineObject*>(this)->RecursivelyFindParent(poType);
}

unsigned int EngineObject::GetPropertyFlags(const DetailedProperty&) const { return 0; }

}  // namespace sorvo
