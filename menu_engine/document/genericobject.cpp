/*
 * Publishes objects of loaded packages under Ids and lets several objects be edited as one. A
 * lookup walks the registered tables, then each table's objects; the object found leads through
 * its link to the target that its property set works on. The server and the groups hold raw
 * pointers, so a table must be unregistered before it is deleted, and a group must not be used
 * once one of its members is gone.
 */
#include "menu_engine/document/genericobject.h"

#include <algorithm>

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(GenericObject, NamedObject);
SORVO_DEFINE_TYPE(EngineObjectGroup, UserData);

SORVO_DEFINE_CENSUS_POOL(GenericObject);

const TypedProperty<GenericObject> GenericObject::ms_propertiesArray[] = {
    {genericproperty::NONE},
};
MapPropertySet GenericObject::ms_propertiesSet(GenericObject::ms_propertiesArray,
                                               SORVO_COUNT_OF(GenericObject::ms_propertiesArray),
                                               &GenericObject::GetTarget);

// Handed to the property set above as a function pointer. Null for an object of another class, and
// also while the link is unresolved or its last item was not found.
EngineObject* GenericObject::GetTarget(const EngineObject* poObject) {
    const GenericObject* poGeneric = cast<GenericObject>(poObject);
    return poGeneric ? poGeneric->m_oLink.GetLastObject() : nullptr;
}

SORVO_DEFINE_ACCEPT(GenericObject)
SORVO_DEFINE_ACCEPT(GenericObjectTable)

void GenericObjectTable::DeleteContent() {
    for (GenericObject* poObject : m_oObjects) delete poObject;
    // Swapping with an empty temporary drops the deleted pointers and the vector's storage with
    // them.
    PointerVector<GenericObject*>().swap(m_oObjects);
}

GenericObject* GenericObjectTable::GetGenericObject(unsigned int uiIndex) const {
    return uiIndex < m_oObjects.size() ? m_oObjects[uiIndex] : nullptr;
}

void GenericObjectServer::UnRegisterGenericObjectTable(GenericObjectTable* poTable) {
    const auto it = std::find(m_oTables.begin(), m_oTables.end(), poTable);
    // Erasing keeps the order of the other tables, which decides who answers for a shared name. A
    // table registered twice stays listed once.
    if (it != m_oTables.end()) m_oTables.erase(it);
}

GenericObject* GenericObjectServer::FindGenericObject(const Id& oId) const {
    for (const GenericObjectTable* poTable : m_oTables)
        if (GenericObject* poObject = poTable ? poTable->GetGenericObject(oId) : nullptr) return poObject;
    return nullptr;
}

const TypedProperty<EngineObjectGroup> EngineObjectGroup::ms_propertiesArray[] = {
    {genericproperty::NONE},
};
MapPropertySet EngineObjectGroup::ms_propertiesSet(EngineObjectGroup::ms_propertiesArray,
                                                   SORVO_COUNT_OF(EngineObjectGroup::ms_propertiesArray));

void EngineObjectGroup::CopyFrom(const EngineObject* poOther) {
    UserData::CopyFrom(poOther);
    const EngineObjectGroup* poGroup = cast<EngineObjectGroup>(poOther);
    // A copy from itself must stop here, since RemoveAll below would empty the set it is about to
    // merge from.
    if (!poGroup || poGroup == this) return;
    m_oMembers = poGroup->m_oMembers;
    m_oPropertySet.RemoveAll();
    m_oPropertySet.MergeProperties(poGroup->m_oPropertySet);
    m_oPropertySet.CopyFunctions(poGroup->m_oPropertySet);
    m_oCensus = poGroup->m_oCensus;
}

unsigned int EngineObjectGroup::OverrideMembers(const DetailedProperty& roProperty, const AnonymousType& roValue,
                                                StateOverride::Type eType) {
    unsigned int uiCount = 0;
    // A refusal does not stop the loop: with three members of which the second refuses, the other
    // two still change and the count is 2.
    for (EngineObject* poMember : m_oMembers)
        if (poMember->HasProperty(roProperty) && poMember->OverrideProperty(roProperty, roValue, eType)) ++uiCount;
    return uiCount;
}

bool EngineObjectGroup::OverrideProperty(const DetailedProperty& roProperty, const AnonymousType& roValue,
                                         StateOverride::Type eType) {
    return OverrideMembers(roProperty, roValue, eType) != 0;
}

RefPtr<AnonymousType> EngineObjectGroup::GetProperty(const DetailedProperty& roProperty) const {
    RefPtr<AnonymousType> result;
    for (const EngineObject* poMember : m_oMembers) {
        if (!poMember->HasProperty(roProperty)) continue;
        const RefPtr<AnonymousType> value = poMember->GetProperty(roProperty);
        if (!result.IsValid()) {
            result = value;
            continue;
        }
        // One differing value settles the answer, so the members after it are not read. Values 5,
        // 5, 7 give null at the third.
        if (!value.IsValid() || *value != *result) return RefPtr<AnonymousType>();
    }
    return result;
}

StateOverride::Type EngineObjectGroup::GetOverrideType(const DetailedProperty& roProperty) const {
    if (m_oMembers.empty()) return StateOverride::NO_INTERPOLATION;
    // Unlike GetProperty, this asks members that lack the property too, so what they report can
    // make the group mixed.
    const StateOverride::Type eFirst = m_oMembers.front()->GetOverrideType(roProperty);
    for (const EngineObject* poMember : m_oMembers)
        if (poMember->GetOverrideType(roProperty) != eFirst) return StateOverride::MIXED;
    return eFirst;
}

unsigned int EngineObjectGroup::RestoreMembers(const DetailedProperty& roProperty) {
    unsigned int uiCount = 0;
    // Members in any other state are left alone and not counted, so a group with nothing
    // overridden gives 0 and RestoreProperty answers false.
    for (EngineObject* poMember : m_oMembers)
        if (poMember->GetOverrideType(roProperty) == StateOverride::OVERRIDDEN && poMember->RestoreProperty(roProperty))
            ++uiCount;
    return uiCount;
}

bool EngineObjectGroup::RestoreProperty(const DetailedProperty& roProperty) { return RestoreMembers(roProperty) != 0; }

void EngineObjectGroup::AddMember(EngineObject* poMember) {
    if (!poMember) return;
    m_oMembers.push_back(poMember);
    // The census counts additions: an object added twice is listed twice and counted twice.
    m_oCensus.AddType(poMember->GetType());
}

EngineObject* EngineObjectGroup::GetMember(unsigned int uiIndex) const {
    return uiIndex < m_oMembers.size() ? m_oMembers[uiIndex] : nullptr;
}

}  // namespace sorvo
