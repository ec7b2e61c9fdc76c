// User data: named, typed values (variants) that menu packages attach to engine objects and that
// actions read back, by position (an action's parameters) or by name. An item owns the link its
// value holds.
// Stand-in until user data is built: the items in insertion order (an item of a name already
// there takes the new value; an invalid name adds nothing), the getters by name that actions use,
// and the visitor operations.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Area;
class FullLink;

class UserDataItem : public EngineObject {
    SORVO_OBJECT(UserDataItem, EngineObject)
    SORVO_POOLED(UserDataItem)
public:
    UserDataItem(Id oName, const Variant& value) : m_oName(oName), m_oValue(value) {}
    // Destroys the link the value holds.
    ~UserDataItem() override;
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    Id GetName() const { return m_oName; }
    const Variant& GetValue() const { return m_oValue; }
    Variant& GetValue() { return m_oValue; }

private:
    Id m_oName;
    Variant m_oValue;
};

class UserData : public NamedObject {
    SORVO_OBJECT(UserData, NamedObject)
    SORVO_POOLED(UserData)
public:
    UserData() = default;
    ~UserData() override;
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    void ReserveNbUserData(unsigned int uiCount) { m_oItems.reserve(uiCount); }
    void AddUserData(const Id& oName, const Variant& value);
    unsigned int GetDataNb() const { return static_cast<unsigned int>(m_oItems.size()); }
    // The i-th item; null past the last.
    UserDataItem* GetUserDataItem(unsigned int i) const { return i < GetDataNb() ? m_oItems[i] : nullptr; }
    // The value of the first item of the name; null when none.
    const Variant* GetUserData(const Id& oName) const;

    // False, the output untouched, without an item of the name holding that kind.
    bool GetUserDataInteger(const Id& oName, int& riValue) const;
    bool GetUserDataInteger(const BasicString<char>& name, int& riValue) const;
    // The link's last area; true when there is one.
    bool GetUserDataArea(const Id& oName, Area*& rpoArea) const;
    bool GetUserDataArea(const BasicString<char>& name, Area*& rpoArea) const;
    // The link; true when it is not null.
    bool GetUserDataAreaLink(const Id& oName, FullLink*& rpoLink) const;
    bool GetUserDataAreaLink(const BasicString<char>& name, FullLink*& rpoLink) const;

private:
    PointerVector<UserDataItem*> m_oItems;
};

}  // namespace sorvo
