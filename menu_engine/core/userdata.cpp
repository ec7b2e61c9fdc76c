/*
 * Keeps named values of mixed kinds for an object and reads them back by kind. UserData makes its
 * VariantContainer on the first add or non-zero reserve, and the container owns one UserDataItem
 * per name, each holding a Variant. Typed reads go from the name to the item, check the kind of
 * its value and only then write the caller's variable. Link values are pointers the item deletes
 * when another value replaces them, so a link handed out by a read lasts no longer than that.
 */
#include "menu_engine/core/userdata.h"

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(UserDataItem, EngineObject);
SORVO_DEFINE_TYPE(UserData, NamedObject);
SORVO_DEFINE_CENSUS_POOL(UserDataItem);
SORVO_DEFINE_CENSUS_POOL(UserData);
SORVO_DEFINE_CENSUS_POOL(VariantContainer);

const TypedProperty<UserDataItem> UserDataItem::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::STRING_RESOURCE, 0, &UserDataItem::GetStringResource, &UserDataItem::SetStringResource},
};
// Defined after the array it takes, since initialisation at start-up within one source runs in the
// order of definition.
MapPropertySet UserDataItem::ms_propertiesSet(UserDataItem::ms_propertiesArray,
                                              SORVO_COUNT_OF(UserDataItem::ms_propertiesArray));

namespace {

// The same three kinds are listed in LinkOf and handled in FreeContent, whose default branch takes
// whatever is left as a keyframe link. A new link kind has to be added in all three places.
bool IsLinkKind(unsigned int uiKind) {
    return uiKind == Variant::TYPE_AREA_LINK || uiKind == Variant::TYPE_ELEMENT_LINK ||
           uiKind == Variant::TYPE_KEYFRAME_LINK;
}

// Null means either a value that is no link or a link value that holds none; callers that must
// tell them apart look at the kind.
FullLink* LinkOf(const Variant& value) {
    switch (value.GetType()) {
        case Variant::TYPE_AREA_LINK: return value.GetAreaFullLink();
        case Variant::TYPE_ELEMENT_LINK: return value.GetElementFullLink();
        case Variant::TYPE_KEYFRAME_LINK: return value.GetKeyframeFullLink();
        default: return nullptr;
    }
}

}  // namespace

void UserDataItem::Accept(Visitor& roVisitor) { roVisitor.VisitUserDataItem(this); }

void UserDataItem::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitUserDataItem(this); }

void UserDataItem::SetValue(const Variant& value) {
    // Comparing the pointers lets a value be set again with the link it already holds: freeing
    // first would leave the new value with a deleted link. Going from link A to link B or to an
    // integer deletes A; going from one integer to another finds null on both sides and frees
    // nothing.
    if (LinkOf(m_oValue) != LinkOf(value)) FreeContent();
    m_oValue = value;
}

void UserDataItem::FreeContent() {
    if (!IsLinkKind(m_oValue.GetType())) return;
    delete LinkOf(m_oValue);
    // The deleted link is replaced by null through the setter of its own kind, so a second call
    // deletes only null.
    switch (m_oValue.GetType()) {
        case Variant::TYPE_AREA_LINK: m_oValue.SetAreaFullLink(nullptr); break;
        case Variant::TYPE_ELEMENT_LINK: m_oValue.SetElementFullLink(nullptr); break;
        default: m_oValue.SetKeyframeFullLink(nullptr); break;
    }
}

// The value keeps the external id, not the resource, so each read looks the resource up again in
// the string server. Without a server the property gives a null object.
RefPtr<AnonymousType> UserDataItem::GetStringResource(const AnonymousType&) const {
    const StringServer* poServer = StringServer::S();
    EngineObject* poResource =
        poServer ? poServer->FindStringResource(m_oValue.GetStringResourceExternalId()) : nullptr;
    return RefPtr<AnonymousType>(new SpecificType<EngineObject*>(poResource));
}

void UserDataItem::SetStringResource(const AnonymousType& value, const AnonymousType&) {
    EngineObject* poObject = value.GetData<EngineObject*>();
    // An object that does not cast to a string resource leaves the value as it was.
    if (!cast<StringResource>(poObject)) return;
    m_oValue.SetStringResourceExternalId(StringResource::ReferenceOf(poObject));
}

VariantContainer::~VariantContainer() {
    for (UserDataItem* poItem : m_oItems) delete poItem;
}

void VariantContainer::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitVariantContainer(this); }

// Names stay unique: a known name gets its value replaced in place and keeps its index, a new one
// is appended. An invalid name is dropped without notice.
void VariantContainer::AddUserData(const Id& oName, const Variant& value) {
    if (!oName.IsValid()) return;
    if (UserDataItem* poItem = FindItem(oName)) {
        poItem->SetValue(value);
        return;
    }
    if (UserDataItem* poItem = new UserDataItem(oName, value)) m_oItems.push_back(poItem);
}

// A linear search, so the cost of each read by name grows with the number of items.
UserDataItem* VariantContainer::FindItem(const Id& oName) const {
    for (UserDataItem* poItem : m_oItems)
        if (poItem->GetName() == oName) return poItem;
    return nullptr;
}

// The pointer leads into the item itself, so a later add under the same name changes the value
// seen through it. Adding other names does not move it, because the list holds pointers to the
// items.
const Variant* VariantContainer::GetUserData(const Id& oName) const {
    const UserDataItem* poItem = FindItem(oName);
    return poItem ? &poItem->GetValue() : nullptr;
}

UserDataItem* VariantContainer::GetUserDataItem(unsigned int uiIndex) const {
    return uiIndex < m_oItems.size() ? m_oItems[uiIndex] : nullptr;
}

void UserData::Accept(Visitor& roVisitor) { roVisitor.VisitUserData(this); }

void UserData::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitUserData(this); }

void UserData::AddUserData(const Id& oName, const Variant& value) {
    if (!m_poContainer) m_poContainer = new VariantContainer;
    if (m_poContainer) m_poContainer->AddUserData(oName, value);
}

void UserData::ReserveNbUserData(unsigned int uiCount) {
    // A count of 0 leaves the object without a container.
    if (!uiCount) return;
    if (!m_poContainer) m_poContainer = new VariantContainer;
    if (m_poContainer) m_poContainer->ReserveNbUserDataItem(uiCount);
}

const Variant* UserData::GetUserData(const Id& oName) const {
    return m_poContainer ? m_poContainer->GetUserData(oName) : nullptr;
}

bool UserData::IsUserDataExisting(const Id& oName) const {
    return m_poContainer && m_poContainer->IsUserDataExisting(oName);
}

unsigned int UserData::GetDataNb() const { return m_poContainer ? m_poContainer->GetDataNb() : 0; }

UserDataItem* UserData::GetUserDataItem(unsigned int uiIndex) const {
    return m_poContainer ? m_poContainer->GetUserDataItem(uiIndex) : nullptr;
}

// The kind must match exactly and nothing is converted: an entry stored as TYPE_INT32 is not found
// by GetUserDataFloat.
const Variant* UserData::ValueOfKind(const Id& oName, unsigned int uiKind) const {
    const Variant* poValue = GetUserData(oName);
    return poValue && poValue->GetType() == uiKind ? poValue : nullptr;
}

namespace {

// Writes what the getter reads of the value, when there is one.
template <class T, class R>
bool Read(const Variant* poValue, T& rOut, R (Variant::*pfGetter)() const) {
    // Without a value the variable is left alone, so a caller can preset a default: with 5 in it
    // and no such entry, it still holds 5 and the result is false.
    if (poValue) rOut = (poValue->*pfGetter)();
    return poValue != nullptr;
}

}  // namespace

bool UserData::GetUserDataInteger(const Id& oName, int& riValue) const {
    return Read(ValueOfKind(oName, Variant::TYPE_INT32), riValue, &Variant::GetInt32);
}

bool UserData::GetUserDataFloat(const Id& oName, float& rfValue) const {
    return Read(ValueOfKind(oName, Variant::TYPE_FLOAT32), rfValue, &Variant::GetFloat32);
}

bool UserData::GetUserDataBool(const Id& oName, bool& rbValue) const {
    return Read(ValueOfKind(oName, Variant::TYPE_BOOL), rbValue, &Variant::GetBool);
}

bool UserData::GetUserDataString(const Id& oName, BasicString<char>& rValue) const {
    return Read(ValueOfKind(oName, Variant::TYPE_STRING), rValue, &Variant::GetString);
}

bool UserData::GetUserDataStringResourceExternalId(const Id& oName, StringResourceExternalId& rValue) const {
    return Read(ValueOfKind(oName, Variant::TYPE_STRING_RESOURCE), rValue, &Variant::GetStringResourceExternalId);
}

bool UserData::GetUserDataAreaLink(const Id& oName, FullLink*& rpoLink) const {
    const Variant* poValue = ValueOfKind(oName, Variant::TYPE_AREA_LINK);
    if (!poValue) return false;
    rpoLink = poValue->GetAreaFullLink();
    // An entry of the right kind with a null link has already set the caller's pointer to null
    // when this gives false; a missing entry leaves the pointer untouched.
    return rpoLink != nullptr;
}

bool UserData::GetUserDataArea(const Id& oName, Area*& rpoArea) const {
    const Variant* poValue = ValueOfKind(oName, Variant::TYPE_AREA_LINK);
    const FullLink* poLink = poValue ? poValue->GetAreaFullLink() : nullptr;
    // Both a missing entry and a null link end here with the caller's pointer unchanged, while a
    // link without a last area sets it to null below.
    if (!poLink) return false;
    rpoArea = poLink->GetLastArea();
    return rpoArea != nullptr;
}

bool UserData::GetUserDataElement(const Id& oName, Element*& rpoElement) const {
    // Only element links count here; an area or keyframe link under the same name gives false.
    const Variant* poValue = ValueOfKind(oName, Variant::TYPE_ELEMENT_LINK);
    const FullLink* poLink = poValue ? poValue->GetElementFullLink() : nullptr;
    if (!poLink) return false;
    rpoElement = poLink->GetLastElement();
    return rpoElement != nullptr;
}

// The overloads by text hash the name and pass on to the ones by Id, so they find only entries
// added under that same Id. The hash is computed on every call; a caller that reads often can keep
// the Id.
bool UserData::GetUserDataInteger(const BasicString<char>& name, int& riValue) const {
    return GetUserDataInteger(Id::Hash(name), riValue);
}
bool UserData::GetUserDataFloat(const BasicString<char>& name, float& rfValue) const {
    return GetUserDataFloat(Id::Hash(name), rfValue);
}
bool UserData::GetUserDataBool(const BasicString<char>& name, bool& rbValue) const {
    return GetUserDataBool(Id::Hash(name), rbValue);
}
bool UserData::GetUserDataString(const BasicString<char>& name, BasicString<char>& rValue) const {
    return GetUserDataString(Id::Hash(name), rValue);
}
bool UserData::GetUserDataStringResourceExternalId(const BasicString<char>& name, StringResourceExternalId& rValue) const {
    return GetUserDataStringResourceExternalId(Id::Hash(name), rValue);
}
bool UserData::GetUserDataAreaLink(const BasicString<char>& name, FullLink*& rpoLink) const {
    return GetUserDataAreaLink(Id::Hash(name), rpoLink);
}
bool UserData::GetUserDataArea(const BasicString<char>& name, Area*& rpoArea) const {
    return GetUserDataArea(Id::Hash(name), rpoArea);
}
bool UserData::GetUserDataElement(const BasicString<char>& name, Element*& rpoElement) const {
    return GetUserDataElement(Id::Hash(name), rpoElement);
}

}  // namespace sorvo
