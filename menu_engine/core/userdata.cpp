// Stand-in until user data is built.
#include "menu_engine/core/userdata.h"

#include "menu_engine/document/fulllink.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(UserDataItem, EngineObject);
SORVO_DEFINE_TYPE(UserData, NamedObject);
SORVO_DEFINE_CENSUS_POOL(UserDataItem);
SORVO_DEFINE_CENSUS_POOL(UserData);

UserDataItem::~UserDataItem() {
    delete m_oValue.GetAreaFullLink();
    delete m_oValue.GetElementFullLink();
    delete m_oValue.GetKeyframeFullLink();
}

void UserDataItem::Accept(Visitor& roVisitor) { roVisitor.VisitUserDataItem(this); }
void UserDataItem::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitUserDataItem(this); }

UserData::~UserData() {
    for (UserDataItem* poItem : m_oItems) delete poItem;
}

void UserData::Accept(Visitor& roVisitor) { roVisitor.VisitUserData(this); }
void UserData::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitUserData(this); }

void UserData::AddUserData(const Id& oName, const Variant& value) {
    if (!oName.IsValid()) return;
    for (UserDataItem* poItem : m_oItems)
        if (poItem->GetName() == oName) {
            poItem->GetValue() = value;
            return;
        }
    if (UserDataItem* poItem = new UserDataItem(oName, value)) m_oItems.push_back(poItem);
}

const Variant* UserData::GetUserData(const Id& oName) const {
    for (const UserDataItem* poItem : m_oItems)
        if (poItem->GetName() == oName) return &poItem->GetValue();
    return nullptr;
}

bool UserData::GetUserDataInteger(const Id& oName, int& riValue) const {
    const Variant* poValue = GetUserData(oName);
    if (!poValue || poValue->GetType() != Variant::TYPE_INT32) return false;
    riValue = poValue->GetInt32();
    return true;
}

bool UserData::GetUserDataInteger(const BasicString<char>& name, int& riValue) const {
    return GetUserDataInteger(Id::Hash(name), riValue);
}

bool UserData::GetUserDataAreaLink(const Id& oName, FullLink*& rpoLink) const {
    const Variant* poValue = GetUserData(oName);
    if (!poValue || poValue->GetType() != Variant::TYPE_AREA_LINK) return false;
    rpoLink = poValue->GetAreaFullLink();
    return rpoLink != nullptr;
}

bool UserData::GetUserDataAreaLink(const BasicString<char>& name, FullLink*& rpoLink) const {
    return GetUserDataAreaLink(Id::Hash(name), rpoLink);
}

bool UserData::GetUserDataArea(const Id& oName, Area*& rpoArea) const {
    FullLink* poLink = nullptr;
    if (!GetUserDataAreaLink(oName, poLink)) return false;
    rpoArea = poLink->GetLastArea();
    return rpoArea != nullptr;
}

bool UserData::GetUserDataArea(const BasicString<char>& name, Area*& rpoArea) const {
    return GetUserDataArea(Id::Hash(name), rpoArea);
}

}  // namespace sorvo
