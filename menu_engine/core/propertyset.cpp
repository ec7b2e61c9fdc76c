/*
 * Resolves property requests against a table indexed by property id, and passes ids the table
 * lacks to the set of an indirect object. That set may pass them on again, so a request walks a
 * chain until a set holds the id or no further object exists; the chain must not loop. An entry of
 * the set's own takes precedence and its answer is final, even a failure. On the way back the set
 * and get override functions let the owner record or report that a value lives in the indirect
 * object.
 */
#include "menu_engine/core/propertyset.h"

#include "menu_engine/document/engineobject.h"

namespace sorvo {

DetailedProperty::DetailedProperty(unsigned int uiProperty, genericproperty::ComponentType eComponent,
                                   const AnonymousType& parameter, bool bFlag)
    : m_oParameter(genericproperty::FillDefaultParameter(uiProperty, parameter)),
      m_eProperty(genericproperty::ToTableId(uiProperty)),
      m_eComponent(eComponent),
      m_bFlag(bFlag) {
    // Callers dereference the parameter without a test, so an invalid one is replaced by the void
    // value.
    if (!m_oParameter.IsValid()) m_oParameter = RefPtr<AnonymousType>(&VoidType);
}

const Property* PropertySet::Iterator::GetCurrentProperty() const {
    // At the end of the list the id is COUNT, which the address turns into NONE; a MapPropertySet
    // keeps no entry there, so the result is null.
    return m_roSet.GetPropertyObject(DetailedProperty(m_eCurrent));
}

// A null function in the other set leaves this set's own in place, so copying cannot remove one.
void PropertySet::CopyFunctions(const PropertySet& roOther) {
    if (roOther.m_pfIndirect) m_pfIndirect = roOther.m_pfIndirect;
    if (roOther.m_pfSetOverride) m_pfSetOverride = roOther.m_pfSetOverride;
    if (roOther.m_pfGetOverride) m_pfGetOverride = roOther.m_pfGetOverride;
}

namespace {

// The set of the object reached through; null when there is none.
const PropertySet* SetOf(const EngineObject* poObject) { return poObject ? poObject->GetPropertySet() : nullptr; }

}  // namespace

bool MapPropertySet::SetProperty(const DetailedProperty& roProperty, const AnonymousType& value,
                                 StateOverride::Type eType, EngineObject* poObject) const {
    const AnonymousType& parameter = *roProperty.GetParameter();
    if (const Property* poProperty = GetPropertyObject(roProperty)) {
        if (roProperty.GetComponent() == genericproperty::COMPONENT_ALL)
            return poProperty->SetProperty(poObject, value, parameter);
        // One component: the whole value is read, changed and written back.
        const RefPtr<AnonymousType> whole = poProperty->GetProperty(poObject, parameter);
        // A property that cannot be read cannot have a single component written either, since the
        // other components would be unknown.
        if (!whole.IsValid()) return false;
        genericproperty::SetComponent(*whole, roProperty.GetComponent(), value);
        return poProperty->SetProperty(poObject, *whole, parameter);
    }
    EngineObject* poIndirect = GetIndirectObject(poObject);
    const PropertySet* poSet = SetOf(poIndirect);
    if (!poSet) return false;
    const bool bSet = poSet->SetProperty(roProperty, value, eType, poIndirect);
    // Told after the write succeeded, so the owner records no override for a refused value. In a
    // longer chain of map sets each one that passed the value on tells its own object, the
    // innermost first.
    if (bSet) CallSetPropertyOverride(poObject, roProperty, eType);
    return bSet;
}

RefPtr<AnonymousType> MapPropertySet::GetProperty(const DetailedProperty& roProperty,
                                                  const EngineObject* poObject) const {
    if (const Property* poProperty = GetPropertyObject(roProperty)) {
        const RefPtr<AnonymousType> whole = poProperty->GetProperty(poObject, *roProperty.GetParameter());
        if (roProperty.GetComponent() == genericproperty::COMPONENT_ALL || !whole.IsValid()) return whole;
        return genericproperty::GetComponent(*whole, roProperty.GetComponent());
    }
    // Goes through the object's own GetProperty and not directly through its set, unlike the write
    // path.
    if (const EngineObject* poIndirect = GetIndirectObject(poObject)) return poIndirect->GetProperty(roProperty);
    return RefPtr<AnonymousType>();
}

// False means that this set holds the property itself, and the caller one step up relies on that.
// In a chain of map sets A, B, C with the entry in C, C answers false, B calls its override
// function and answers true, and A calls nothing.
bool MapPropertySet::RestoreProperty(const DetailedProperty& roProperty, EngineObject* poObject) const {
    if (GetPropertyObject(roProperty)) return false;
    EngineObject* poIndirect = GetIndirectObject(poObject);
    const PropertySet* poSet = SetOf(poIndirect);
    if (poSet && !poSet->RestoreProperty(roProperty, poIndirect))
        CallSetPropertyOverride(poObject, roProperty, StateOverride::RESTORED);
    return true;
}

// Follows the pattern of RestoreProperty: the set just above the holder fills in the code. When
// nobody holds the property the result is still true and reType is unchanged, so the caller should
// initialise it.
bool MapPropertySet::GetOverrideType(const DetailedProperty& roProperty, StateOverride::Type& reType,
                                     const EngineObject* poObject) const {
    if (GetPropertyObject(roProperty)) return false;
    const EngineObject* poIndirect = GetIndirectObject(poObject);
    const PropertySet* poSet = SetOf(poIndirect);
    if (poSet && !poSet->GetOverrideType(roProperty, reType, poIndirect))
        reType = CallGetPropertyOverride(poObject, roProperty);
    return true;
}

const Property* MapPropertySet::GetPropertyObjectRecursive(const DetailedProperty& roProperty,
                                                           const EngineObject* poObject) const {
    if (const Property* poProperty = GetPropertyObject(roProperty)) return poProperty;
    const EngineObject* poIndirect = GetIndirectObject(poObject);
    const PropertySet* poSet = SetOf(poIndirect);
    return poSet ? poSet->GetPropertyObjectRecursive(roProperty, poIndirect) : nullptr;
}

// Returns the object to pass to the entry's accessors, which may be several steps away from
// poObject; null when the chain ends without a holder.
EngineObject* MapPropertySet::GetPropertyOwner(const DetailedProperty& roProperty, EngineObject* poObject) const {
    if (GetPropertyObject(roProperty)) return poObject;
    EngineObject* poIndirect = GetIndirectObject(poObject);
    const PropertySet* poSet = SetOf(poIndirect);
    return poSet ? poSet->GetPropertyOwner(roProperty, poIndirect) : nullptr;
}

// Existing entries win, so a class keeps its own version of a property its base also publishes.
// Entries are shared pointers into the parent's records, and the functions are left to
// CopyFunctions.
void MapPropertySet::MergeProperties(const PropertySet& roParent) {
    for (Iterator it(roParent); !it.IsEndOfList(); ++it)
        if (!HasProperty(it.GetCurrentProperty())) AddProperty(it.GetCurrentProperty());
}

genericproperty::Type MapPropertySet::GetNextProperty(unsigned int uiAfter) const {
    // Also keeps uiAfter + 1 from wrapping to 0 for the largest value. With ids 3 and 7 held, 3
    // leads to 7 and 7 to COUNT.
    if (uiAfter >= genericproperty::COUNT) return genericproperty::COUNT;
    for (unsigned int uiId = uiAfter + 1; uiId < genericproperty::COUNT; ++uiId)
        if (m_apoProperties[uiId]) return static_cast<genericproperty::Type>(uiId);
    return genericproperty::COUNT;
}

void MapPropertySet::AddProperty(const Property* poProperty) {
    if (!poProperty || !genericproperty::IsValid(poProperty->GetId())) return;
    // The set does not own the property, which has to outlive it, as the static record arrays do.
    m_apoProperties[poProperty->GetId()] = poProperty;
    const unsigned int uiFlags = poProperty->GetFlags();
    ++m_ucCount;
    if (uiFlags & Property::LOCALIZABLE) ++m_ucLocalizableCount;
    if (uiFlags & Property::INTERPOLABLE) ++m_ucInterpolableCount;
}

// Compares by id, not by pointer: another property object with the same id counts as held, which
// MergeProperties depends on.
bool MapPropertySet::HasProperty(const Property* poProperty) const {
    return poProperty && genericproperty::IsValid(poProperty->GetId()) && m_apoProperties[poProperty->GetId()];
}

}  // namespace sorvo
