// User data: named, typed values (variants) that a menu package attaches to its objects and that
// the game's menu actions read back by name (which day a calendar cell stands for, which area
// holds a list). An object that carries them derives from UserData; its items live in a
// VariantContainer made with the first item. Names are the CRC-32 Ids of the item names.
//
// A user-data item owns the full link its value holds (area, element and keyframe links) and
// publishes one property, STRING_RESOURCE: read, the string resource its text reference names
// (through the string server); written with a string resource, the reference to it.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Area;
class Element;

class UserDataItem : public EngineObject {
    SORVO_OBJECT(UserDataItem, EngineObject)
    SORVO_POOLED(UserDataItem)
    SORVO_PROPERTIES(UserDataItem)
public:
    UserDataItem(Id oName, const Variant& value) : m_oName(oName) { m_oValue = value; }
    ~UserDataItem() override { FreeContent(); }

    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    Id GetName() const { return m_oName; }
    const Variant& GetValue() const { return m_oValue; }
    // Takes the value; a link the item held that the new value does not share is destroyed.
    void SetValue(const Variant& value);
    // Destroys the link the value holds (kinds 17, 18, 21) and leaves the value's link null.
    void FreeContent();

    RefPtr<AnonymousType> GetStringResource(const AnonymousType& parameter) const;
    void SetStringResource(const AnonymousType& value, const AnonymousType& parameter);

private:
    Id m_oName;
    Variant m_oValue;
};

// The items of one object in insertion order; owns them.
class VariantContainer {
    SORVO_POOLED(VariantContainer)
public:
    VariantContainer() = default;
    VariantContainer(const VariantContainer&) = delete;
    VariantContainer& operator=(const VariantContainer&) = delete;
    virtual ~VariantContainer();

    void Accept(ConstVisitor& roVisitor) const;

    // Nothing for the invalid Id; the first item of the name takes the value; else a new item.
    void AddUserData(const Id& oName, const Variant& value);
    // The value of the first item of the name, or null.
    const Variant* GetUserData(const Id& oName) const;
    bool IsUserDataExisting(const Id& oName) const { return FindItem(oName) != nullptr; }
    // Null past the end.
    UserDataItem* GetUserDataItem(unsigned int uiIndex) const;
    unsigned int GetDataNb() const { return static_cast<unsigned int>(m_oItems.size()); }
    void ReserveNbUserDataItem(unsigned int uiCount) { m_oItems.reserve(uiCount); }

private:
    UserDataItem* FindItem(const Id& oName) const;

    PointerVector<UserDataItem*> m_oItems;
};

class UserData : public NamedObject {
    SORVO_OBJECT(UserData, NamedObject)
    SORVO_POOLED(UserData)
public:
    UserData() = default;
    ~UserData() override { delete m_poContainer; }

    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;
    // NamedObject's copy: the items are not copied (the loader clones them separately).

    // Makes the container when there is none (nothing without memory).
    void AddUserData(const Id& oName, const Variant& value);
    void ReserveNbUserData(unsigned int uiCount);
    // Null, false and 0 without a container.
    const Variant* GetUserData(const Id& oName) const;
    bool IsUserDataExisting(const Id& oName) const;
    unsigned int GetDataNb() const;
    UserDataItem* GetUserDataItem(unsigned int uiIndex) const;
    const VariantContainer* GetContainer() const { return m_poContainer; }

    // The typed getters: true when they wrote the output. Without an item of the name holding the
    // getter's kind, false and the output untouched; kinds are never converted.
    bool GetUserDataInteger(const Id& oName, int& riValue) const;        // kind 2
    bool GetUserDataFloat(const Id& oName, float& rfValue) const;        // kind 7
    bool GetUserDataBool(const Id& oName, bool& rbValue) const;          // kind 12
    bool GetUserDataString(const Id& oName, BasicString<char>& rValue) const;  // kind 16
    bool GetUserDataStringResourceExternalId(const Id& oName, StringResourceExternalId& rValue) const;  // 19
    // Kind 17: the link (written also when null); true when it is not null.
    bool GetUserDataAreaLink(const Id& oName, FullLink*& rpoLink) const;
    // Kind 17: the link's last area; true when not null. A null link writes nothing.
    bool GetUserDataArea(const Id& oName, Area*& rpoArea) const;
    // Kind 18: the link's last element (written also when null); true when not null. A null link
    // writes nothing.
    bool GetUserDataElement(const Id& oName, Element*& rpoElement) const;
    // The same by name (the CRC-32 of the name).
    bool GetUserDataInteger(const BasicString<char>& name, int& riValue) const;
    bool GetUserDataFloat(const BasicString<char>& name, float& rfValue) const;
    bool GetUserDataBool(const BasicString<char>& name, bool& rbValue) const;
    bool GetUserDataString(const BasicString<char>& name, BasicString<char>& rValue) const;
    bool GetUserDataStringResourceExternalId(const BasicString<char>& name, StringResourceExternalId& rValue) const;
    bool GetUserDataAreaLink(const BasicString<char>& name, FullLink*& rpoLink) const;
    bool GetUserDataArea(const BasicString<char>& name, Area*& rpoArea) const;
    bool GetUserDataElement(const BasicString<char>& name, Element*& rpoElement) const;

private:
    // The value of the name when it holds the kind, else null.
    const Variant* ValueOfKind(const Id& oName, unsigned int uiKind) const;

    VariantContainer* m_poContainer = nullptr;
};

}  // namespace sorvo
