// Area links: a widget's reference to the area it shows (area instances, list-box items, slider
// parts), with the timing strategy that ties the shown area's time to the widget's and the flags
// that drive duplication of the shown area. Until the link is resolved it holds the Ids of package
// and area in its tags (AreaLinkTags); the link solver resolves the tags, stores the package and
// area with SetArea and releases the tags. The widget is the link's parent.
// Flags: using a duplicated area (the widget wants a private copy of the area), already
// duplicated, force focusable duplication. A link needs duplication when it uses a duplicated
// area that is not made yet.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/states/timingstrategy.h"

namespace sorvo {

class Area;
class Package;

// The Ids of an unresolved area link: package Id 0 is an empty link, area Id 0 a link to the
// package alone.
class AreaLinkTags {
    SORVO_HEAP_ALLOCATED
public:
    AreaLinkTags() = default;
    AreaLinkTags(const AreaLinkTags& other) = default;
    // Copies the two Ids.
    AreaLinkTags& operator=(const AreaLinkTags& other) = default;
    virtual ~AreaLinkTags() = default;
    virtual void Accept(Visitor& roVisitor);
    virtual void Accept(ConstVisitor& roVisitor) const;

    // The package (the context when its Id is the package Id, else the loaded package of the Id)
    // and its area of the area Id. True for an empty link, a link to a package alone and a link
    // whose area was found; false when the package or the area is missing (the outputs then hold
    // what was found).
    bool Resolve(Package*& rpoPackage, Area*& rpoArea, Package* poContext) const;

    Id GetPackageId() const { return m_oPackageId; }
    Id GetAreaId() const { return m_oAreaId; }
    void SetPackageId(Id oId) { m_oPackageId = oId; }
    void SetAreaId(Id oId) { m_oAreaId = oId; }

private:
    Id m_oPackageId;
    Id m_oAreaId;
};

class AreaLink : public EngineObject {
    SORVO_OBJECT(AreaLink, EngineObject)
    SORVO_ACCEPTS
public:
    // Empty tags, no area, the strategy that leaves the area's time alone.
    AreaLink();
    // Destroys the tags.
    ~AreaLink() override;
    AreaLink(const AreaLink&) = delete;
    AreaLink& operator=(const AreaLink& other) {
        CopyFrom(&other);
        return *this;
    }

    // CopyFrom(other, other's area).
    void CopyFrom(const EngineObject* poOther) override;
    // Other's timing strategy, the area given, other's package, other's tags (made when missing;
    // destroyed when other has none) and the three flags; not the parent.
    void CopyFrom(const AreaLink* poOther, Area* poArea);
    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }

    // Stores both; a link that still has tags gives them the Ids of both (0 for null). An area
    // makes the link resolved.
    void SetArea(Package* poPackage, Area* poArea);
    // The area, null while unresolved.
    Area* GetArea() const { return m_poArea; }
    Package* GetPackage() const { return m_poPackage; }
    // The shared strategy of the type; a type that is no strategy keeps the previous one.
    void SetTimingStrategy(const TimingStrategy::ObjectTypeInfo* poType);
    TimingStrategy* GetTimingStrategy() const;

    // Null once released.
    AreaLinkTags* GetLinkTags() const { return m_poLinkTags; }
    // Destroys the tags; the link keeps its package and area.
    void ReleaseLinkTags();

    bool IsUsingDuplicatedArea() const { return (m_ucFlags & USING_DUPLICATED) != 0; }
    void SetUsingDuplicatedArea(bool bOn) { SetFlag(USING_DUPLICATED, bOn); }
    bool IsAlreadyDuplicated() const { return (m_ucFlags & ALREADY_DUPLICATED) != 0; }
    void SetAlreadyDuplicated(bool bOn) { SetFlag(ALREADY_DUPLICATED, bOn); }
    bool GetForceFocusableDuplication() const { return (m_ucFlags & FORCE_FOCUSABLE) != 0; }
    void SetForceFocusableDuplication(bool bOn) { SetFlag(FORCE_FOCUSABLE, bOn); }
    bool IsNeedingDuplication() const { return IsUsingDuplicatedArea() && !IsAlreadyDuplicated(); }
    // Set by the link solver when the link's target was never found (an empty link is not).
    bool IsUnresolved() const { return m_bUnresolved; }
    void SetUnresolved(bool bUnresolved) { m_bUnresolved = bUnresolved; }

    // What a new link's using-duplicated flag is.
    static bool ms_defaultIsUsingDuplicatedArea;

private:
    enum : unsigned char { USING_DUPLICATED = 0x80, ALREADY_DUPLICATED = 0x40, FORCE_FOCUSABLE = 0x20 };
    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucFlags = static_cast<unsigned char>(bOn ? (m_ucFlags | ucBit) : (m_ucFlags & ~ucBit));
    }

    mutable TimingStrategy* m_poTimingStrategy = nullptr;  // shared, not owned; null: no time change
    Area* m_poArea = nullptr;                               // not owned
    Package* m_poPackage = nullptr;                         // not owned
    EngineObject* m_poParent = nullptr;                     // not owned
    AreaLinkTags* m_poLinkTags = nullptr;                   // owned
    unsigned char m_ucFlags = 0;
    bool m_bUnresolved = false;
};

}  // namespace sorvo
