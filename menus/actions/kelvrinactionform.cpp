// The common form of the game's menu actions: parameters, element texts, list boxes, pages.
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"

namespace SorvoCorvane {

namespace {

// Built at the first call and then shared, so reading and writing an element's text use the same
// property.
const sorvo::DetailedProperty& TextProperty() {
    static const sorvo::DetailedProperty oProperty(sorvo::genericproperty::STRING);
    return oProperty;
}

// User data is looked up by the hash of the key's name, so a key has to be spelled as the package
// spells it.
sorvo::Id KeyId(const char* szKey) { return sorvo::Id::Hash(szKey); }

}  // namespace

// The lookup's result is not tested: the variable starts as the default and keeps it when nothing
// is written. Callers that must tell a missing key from a real 0 pass a default that no package
// uses, as NO_VALUE in the game-flow actions.
int KelvrinActionHelper::GetParamInteger(const sorvo::UserData& roData, const char* szKey, int iDefault) {
    int iValue = iDefault;
    roData.GetUserDataInteger(KeyId(szKey), iValue);
    return iValue;
}

bool KelvrinActionHelper::GetParamBool(const sorvo::UserData& roData, const char* szKey, bool bDefault) {
    bool bValue = bDefault;
    roData.GetUserDataBool(KeyId(szKey), bValue);
    return bValue;
}

sorvo::Element* KelvrinActionHelper::GetParamElement(const sorvo::UserData& roData, const char* szKey) {
    sorvo::Element* poElement = nullptr;
    // The pointer counts only when the lookup reports success; otherwise the caller gets null.
    return roData.GetUserDataElement(KeyId(szKey), poElement) ? poElement : nullptr;
}

sorvo::Area* KelvrinActionHelper::GetParamArea(const sorvo::UserData& roData, const char* szKey) {
    sorvo::Area* poArea = nullptr;
    return roData.GetUserDataArea(KeyId(szKey), poArea) ? poArea : nullptr;
}

// Returns the area when it resolves. When it does not, the link itself is read to tell the host
// which page is missing, and the result is null either way.
sorvo::Area* KelvrinActionHelper::GetParamPage(const sorvo::UserData& roData, const char* szKey) {
    if (sorvo::Area* poArea = GetParamArea(roData, szKey)) return poArea;
    sorvo::FullLink* poLink = nullptr;
    // The order of the tests matters: the pointer is checked before it is used, and the count of 2
    // before the second id is read. A link of another length, or one with an invalid second id, is
    // not reported.
    if (roData.GetUserDataAreaLink(KeyId(szKey), poLink) && poLink && poLink->GetObjectCount() == 2 &&
        !poLink->GetLastArea() && poLink->GetObjectId(1).IsValid())
        SorvoManager::OnMissingPage(poLink->GetObjectId(0), poLink->GetObjectId(1));
    return nullptr;
}

sorvo::StringResourceExternalId KelvrinActionHelper::GetParamReference(const sorvo::UserData& roData,
                                                                      const char* szKey) {
    // A missing key leaves the reference as constructed; FindText then decides whether it leads to
    // a text.
    sorvo::StringResourceExternalId oReference;
    roData.GetUserDataStringResourceExternalId(KeyId(szKey), oReference);
    return oReference;
}

sorvo::BasicString<char> KelvrinActionHelper::GetParamString(const sorvo::UserData& roData, const char* szKey) {
    sorvo::BasicString<char> oValue;
    roData.GetUserDataString(KeyId(szKey), oValue);
    return oValue;
}

sorvo::ListBox* KelvrinActionHelper::GetParamListBox(const sorvo::UserData& roData, const char* szKey) {
    // A missing element passes through as null, which GetListBox accepts.
    return GetListBox(GetParamElement(roData, szKey));
}

sorvo::BasicString<unsigned short> KelvrinActionHelper::GetElementText(const sorvo::Element* poElement) {
    // An empty text comes back for a null element too, so callers cannot tell it from a field that
    // is empty.
    if (!poElement) return {};
    return poElement->GetDirectProperty<sorvo::BasicString<unsigned short>>(TextProperty());
}

bool KelvrinActionHelper::SetElementText(sorvo::Element* poElement, const sorvo::BasicString<unsigned short>& roText) {
    // True only when there is an element and the property setter returns something other than 0.
    return poElement && poElement->SetDirectProperty(TextProperty(), roText) != 0;
}

void KelvrinActionHelper::SetElementVisible(sorvo::Element* poElement, bool bVisible) {
    if (poElement) poElement->SetVisible(bVisible);
}

sorvo::ListBox* KelvrinActionHelper::GetListBox(const sorvo::Element* poElement) {
    return poElement ? sorvo::cast<sorvo::ListBox>(poElement->GetWidget()) : nullptr;
}

const sorvo::BasicString<unsigned short>* KelvrinActionHelper::FindText(
    const sorvo::StringResourceExternalId& roReference) {
    const sorvo::StringServer* poServer = sorvo::StringServer::S();
    const sorvo::StringResource* poText = poServer ? poServer->FindStringResource(roReference) : nullptr;
    // Gives the address of the string the resource hands out, not a copy, so it should be read at
    // once and not kept beyond the life of the resource. Null means there is no server or no such
    // text.
    return poText ? &poText->GetString() : nullptr;
}

sorvo::Area* KelvrinActionHelper::FindPage(const char* szGenericObject) {
    const sorvo::GenericObjectServer* poServer = sorvo::GenericObjectServer::S();
    if (!poServer || !szGenericObject) return nullptr;
    const sorvo::GenericObject* poObject = poServer->FindGenericObject(szGenericObject);
    // The object may exist while its link leads to no area, so callers have to expect null here as
    // well.
    return poObject ? poObject->GetLink().GetLastArea() : nullptr;
}

void KelvrinActionHelper::PushPage(sorvo::Area* poArea, bool bTopLevel) {
    SorvoManager* poHost = SorvoManager::GetSingleton();
    // The host takes a Page, so the area is cast on the way; without a host nothing is pushed.
    if (poHost) poHost->PushPage(sorvo::cast<sorvo::Page>(poArea), bTopLevel, 0);
}

// The values are kept by the host, not by an action, so one action can leave a value for another.
// Without a host or a key the value is dropped with no report.
void KelvrinActionHelper::SetUserData(const char* szKey, const sorvo::Variant& roValue) {
    SorvoManager* poHost = SorvoManager::GetSingleton();
    if (poHost && szKey) poHost->SetUserData(sorvo::BasicString<char>(szKey), roValue);
}

bool KelvrinActionHelper::GetUserData(const char* szKey, sorvo::Variant& rValue, bool bRemove) {
    SorvoManager* poHost = SorvoManager::GetSingleton();
    // The tests stop at the first failure, so without a host or a key the result is false and
    // rValue keeps what the caller put in it.
    return poHost && szKey && poHost->GetUserData(sorvo::BasicString<char>(szKey), rValue, bRemove);
}

}  // namespace SorvoCorvane
