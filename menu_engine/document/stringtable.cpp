/*
 * Keeps localizable strings in a table that owns them: adding a string makes the table its parent,
 * and deleting the content deletes the strings. A string can be referred to by its table's Id
 * together with its own, and a name is looked up through its hash.
 */
#include "menu_engine/document/stringtable.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(StringResource, NamedObject);
SORVO_DEFINE_TYPE(StringTable, NamedObject);

SORVO_DEFINE_CENSUS_POOL(StringResource);
SORVO_DEFINE_ACCEPT(StringResource)
SORVO_DEFINE_ACCEPT(StringTable)

const TypedProperty<StringResource> StringResource::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::STRING, Property::LOCALIZABLE, &StringResource::InternalGetString,
     &StringResource::InternalSetString},
};
MapPropertySet StringResource::ms_propertiesSet(StringResource::ms_propertiesArray,
                                                SORVO_COUNT_OF(StringResource::ms_propertiesArray));

RefPtr<AnonymousType> StringResource::InternalGetString(const AnonymousType&) const { return MakeValue(m_oString); }

void StringResource::InternalSetString(const AnonymousType& value, const AnonymousType&) {
    Initialize(value.GetData<BasicString<unsigned short>>());
}

// Another kind of object gives an empty reference; a string without a table keeps its own Id
// beside a default table Id.
StringResourceExternalId StringResource::ReferenceOf(const EngineObject* poObject) {
    const StringResource* poResource = cast<StringResource>(poObject);
    if (!poResource) return StringResourceExternalId();
    const NamedObject* poTable = cast<NamedObject>(poResource->GetParent());
    return StringResourceExternalId(poTable ? poTable->GetId() : Id(), poResource->GetId());
}

// Add a resource once only: DeleteContent deletes every entry, so a duplicate would be deleted
// twice.
void StringTable::AppendStringResource(StringResource* poResource) {
    if (!poResource) return;
    m_oResources.push_back(poResource);
    poResource->SetParent(this);
}

// A negative index is refused before the unsigned conversion.
StringResource* StringTable::GetStringResource(int iIndex) const {
    return iIndex >= 0 && iIndex < GetNbStringResource() ? m_oResources[static_cast<std::size_t>(iIndex)] : nullptr;
}

StringResource* StringTable::GetStringResource(const BasicString<char>& name, bool) const {
    return GetStringResource(Id::Hash(name));
}

void StringTable::DeleteContent() {
    for (StringResource* poResource : m_oResources) delete poResource;
    m_oResources.clear();
}

}  // namespace sorvo
