// Reflected properties: every engine class publishes its editable state as properties named by
// generic ids (genericproperty.h), read and written through one static property set per class.
// Package loading, state interpolation, area cloning and the game's menu actions all take this
// path; the engine object's property operations only hand the request to the object's set.
//
//   DetailedProperty  the address of one value: parameter, id, component, flag.
//   Property          one published property; TypedProperty<Owner> calls members of Owner.
//   PropertySet       what a class publishes; MapPropertySet holds one entry per id. For the ids
//                     it does not hold, a set reaches through to a second object (the indirect
//                     object, such as an element's widget or a widget's current state) and tells
//                     its owner when a value was overridden that way.
//
// How a class publishes properties (a State as the example):
//   1. in its body, after SORVO_OBJECT:   SORVO_PROPERTIES(State)
//   2. in its .cpp, inside namespace sorvo:
//        const TypedProperty<State> State::ms_propertiesArray[] = {
//            {genericproperty::NONE},
//            {genericproperty::POSITION, Property::INTERPOLABLE, &State::GetPosition, &State::SetPosition},
//        };
//        MapPropertySet State::ms_propertiesSet(State::ms_propertiesArray, SORVO_COUNT_OF(State::ms_propertiesArray));
// A class without its own set shares its base's. reflectionmanager::InitializeProperties (engine
// start) completes each set with what its base class publishes.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/specifictype.h"

#define SORVO_COUNT_OF(array) static_cast<unsigned int>(sizeof(array) / sizeof((array)[0]))

namespace sorvo {

class EngineObject;

// The address of one property value. Its constructor gives an address built with a void
// parameter the property's default parameter (genericproperty::FillDefaultParameter); an id of
// 116 or more is NONE.
class DetailedProperty {
public:
    explicit DetailedProperty(unsigned int uiProperty,
                              genericproperty::ComponentType eComponent = genericproperty::COMPONENT_ALL,
                              const AnonymousType& parameter = VoidType, bool bFlag = false);

    // The parameter (VoidType when the property takes none); never null.
    const RefPtr<AnonymousType>& GetParameter() const { return m_oParameter; }
    genericproperty::Type GetProperty() const { return m_eProperty; }
    genericproperty::ComponentType GetComponent() const { return m_eComponent; }
    bool GetFlag() const { return m_bFlag; }

private:
    RefPtr<AnonymousType> m_oParameter;
    genericproperty::Type m_eProperty;
    genericproperty::ComponentType m_eComponent;
    bool m_bFlag;
};

// The base of the value blocks that reflected classes keep as members (a material's values, a
// state's values, ...).
class PropertyObject {
public:
    PropertyObject() = default;
    virtual ~PropertyObject() = default;
};

// The code a set passes to its owner when a property was overridden through the indirect object.
struct StateOverride {
    enum Type {
        NO_INTERPOLATION = 0,  // a plain write (SetDirectProperty): nothing to override
        OVERRIDDEN = 1,
        OVERRIDE_REMOVED = 2,
        MIXED = 3,  // reported by a group whose members differ
        NOT_OVERRIDDEN = 4,
        RESTORED = 5,  // the indirect object refused a restore: its own value counts again
    };
};

// One published property.
class Property {
public:
    // Flag bits: declared with the property (localizable, interpolable) or present with its
    // accessors (readable, writable). PRESENT is what EngineObject::GetPropertyFlags adds.
    enum Flag : unsigned int { PRESENT = 1, LOCALIZABLE = 2, INTERPOLABLE = 4, READABLE = 8, WRITABLE = 16 };

    constexpr Property() = default;
    virtual ~Property() = default;
    virtual genericproperty::Type GetId() const = 0;
    virtual unsigned int GetFlags() const = 0;
    // False when nothing was written (no setter, an object of another class).
    virtual bool SetProperty(EngineObject* poObject, const AnonymousType& value, const AnonymousType& parameter) const = 0;
    // Null when nothing can be read (no getter, an object of another class).
    virtual RefPtr<AnonymousType> GetProperty(const EngineObject* poObject, const AnonymousType& parameter) const = 0;
    virtual bool IsOverride() const = 0;
};

// A property whose accessors are members of Owner. An object that is no Owner (checked with Cast)
// is neither read nor written.
template <class Owner>
class TypedProperty : public Property {
public:
    typedef RefPtr<AnonymousType> (Owner::*Getter)(const AnonymousType& parameter) const;
    typedef void (Owner::*Setter)(const AnonymousType& value, const AnonymousType& parameter);

    constexpr TypedProperty(genericproperty::Type eId, unsigned int uiFlags = 0, Getter pfGetter = nullptr,
                            Setter pfSetter = nullptr, bool bOverride = false)
        : m_eId(eId), m_uiFlags(uiFlags), m_pfGetter(pfGetter), m_pfSetter(pfSetter), m_bOverride(bOverride) {}

    genericproperty::Type GetId() const override { return m_eId; }
    unsigned int GetFlags() const override {
        return m_uiFlags | (m_pfGetter ? READABLE : 0u) | (m_pfSetter ? WRITABLE : 0u);
    }
    bool SetProperty(EngineObject* poObject, const AnonymousType& value, const AnonymousType& parameter) const override {
        Owner* poOwner = cast<Owner>(poObject);
        if (!poOwner || !m_pfSetter) return false;
        (poOwner->*m_pfSetter)(value, parameter);
        return true;
    }
    RefPtr<AnonymousType> GetProperty(const EngineObject* poObject, const AnonymousType& parameter) const override {
        const Owner* poOwner = cast<Owner>(poObject);
        return poOwner && m_pfGetter ? (poOwner->*m_pfGetter)(parameter) : RefPtr<AnonymousType>();
    }
    bool IsOverride() const override { return m_bOverride; }

private:
    genericproperty::Type m_eId;
    unsigned int m_uiFlags;
    Getter m_pfGetter;
    Setter m_pfSetter;
    bool m_bOverride;
};

class PropertySet {
public:
    // The object that holds the ids this set does not hold (null: none).
    typedef EngineObject* (*IndirectObjectFunction)(const EngineObject* poObject);
    // Tells the owner that a property was overridden through the indirect object.
    typedef void (*SetOverrideFunction)(EngineObject* poObject, const DetailedProperty& roProperty,
                                        StateOverride::Type eType);
    typedef StateOverride::Type (*GetOverrideFunction)(const EngineObject* poObject, const DetailedProperty& roProperty);

    // Walks the ids a set holds, in id order.
    class Iterator {
    public:
        explicit Iterator(const PropertySet& roSet) : m_roSet(roSet) { Reset(); }
        void Reset() { m_eCurrent = m_roSet.GetNextProperty(genericproperty::NONE); }
        Iterator& operator++() {
            m_eCurrent = m_roSet.GetNextProperty(m_eCurrent);
            return *this;
        }
        bool IsEndOfList() const { return !genericproperty::IsValid(m_eCurrent); }
        genericproperty::Type GetCurrentId() const { return m_eCurrent; }
        const Property* GetCurrentProperty() const;
        const Property* operator->() const { return GetCurrentProperty(); }

    private:
        const PropertySet& m_roSet;
        genericproperty::Type m_eCurrent;
    };

    constexpr PropertySet(IndirectObjectFunction pfIndirect = nullptr, SetOverrideFunction pfSetOverride = nullptr,
                GetOverrideFunction pfGetOverride = nullptr)
        : m_pfIndirect(pfIndirect), m_pfSetOverride(pfSetOverride), m_pfGetOverride(pfGetOverride) {}
    PropertySet(const PropertySet&) = delete;
    PropertySet& operator=(const PropertySet&) = delete;
    virtual ~PropertySet() = default;

    virtual unsigned int GetPropertiesCount() const = 0;
    virtual unsigned int GetLocalizablePropertiesCount() const = 0;
    virtual unsigned int GetInterpolablePropertiesCount() const = 0;
    // Writes the value (or one component of it) and answers whether it was written. The override
    // code only reaches the owner when the indirect object took the value.
    virtual bool SetProperty(const DetailedProperty& roProperty, const AnonymousType& value, StateOverride::Type eType,
                             EngineObject* poObject) const = 0;
    // The value (or one component of it); null when nobody holds the property.
    virtual RefPtr<AnonymousType> GetProperty(const DetailedProperty& roProperty, const EngineObject* poObject) const = 0;
    // False for a property of the set's own (it cannot be restored); true otherwise.
    virtual bool RestoreProperty(const DetailedProperty& roProperty, EngineObject* poObject) const = 0;
    // False, leaving the code untouched, for a property of the set's own.
    virtual bool GetOverrideType(const DetailedProperty& roProperty, StateOverride::Type& reType,
                                 const EngineObject* poObject) const = 0;
    virtual const Property* GetPropertyObject(const DetailedProperty& roProperty) const = 0;
    // The set's own entry, else the one the indirect objects hold.
    virtual const Property* GetPropertyObjectRecursive(const DetailedProperty& roProperty,
                                                       const EngineObject* poObject) const = 0;
    // The object whose set holds the property: the object itself or one reached through.
    virtual EngineObject* GetPropertyOwner(const DetailedProperty& roProperty, EngineObject* poObject) const = 0;
    // Adds every property of the other set that this one does not hold.
    virtual void MergeProperties(const PropertySet& roParent) = 0;
    // The smallest id above the given one that the set holds; COUNT (116) when none.
    virtual genericproperty::Type GetNextProperty(unsigned int uiAfter) const = 0;

    EngineObject* GetIndirectObject(const EngineObject* poObject) const {
        return m_pfIndirect && poObject ? m_pfIndirect(poObject) : nullptr;
    }
    void CallSetPropertyOverride(EngineObject* poObject, const DetailedProperty& roProperty,
                                 StateOverride::Type eType) const {
        if (m_pfSetOverride) m_pfSetOverride(poObject, roProperty, eType);
    }
    StateOverride::Type CallGetPropertyOverride(const EngineObject* poObject, const DetailedProperty& roProperty) const {
        return m_pfGetOverride ? m_pfGetOverride(poObject, roProperty) : StateOverride::NO_INTERPOLATION;
    }
    // Each function the other set has replaces this set's.
    void CopyFunctions(const PropertySet& roOther);

private:
    IndirectObjectFunction m_pfIndirect;
    SetOverrideFunction m_pfSetOverride;
    GetOverrideFunction m_pfGetOverride;
};

class MapPropertySet : public PropertySet {
public:
    // An empty set without functions.
    constexpr MapPropertySet() = default;
    // The records of the array whose id is not NONE, in array order.
    template <class Owner>
    MapPropertySet(const TypedProperty<Owner>* poProperties, unsigned int uiCount,
                   IndirectObjectFunction pfIndirect = nullptr, SetOverrideFunction pfSetOverride = nullptr,
                   GetOverrideFunction pfGetOverride = nullptr)
        : PropertySet(pfIndirect, pfSetOverride, pfGetOverride) {
        for (unsigned int i = 0; i < uiCount; ++i)
            if (poProperties[i].GetId() != genericproperty::NONE) AddProperty(&poProperties[i]);
    }

    unsigned int GetPropertiesCount() const override { return m_ucCount; }
    unsigned int GetLocalizablePropertiesCount() const override { return m_ucLocalizableCount; }
    unsigned int GetInterpolablePropertiesCount() const override { return m_ucInterpolableCount; }
    bool SetProperty(const DetailedProperty& roProperty, const AnonymousType& value, StateOverride::Type eType,
                     EngineObject* poObject) const override;
    RefPtr<AnonymousType> GetProperty(const DetailedProperty& roProperty, const EngineObject* poObject) const override;
    bool RestoreProperty(const DetailedProperty& roProperty, EngineObject* poObject) const override;
    bool GetOverrideType(const DetailedProperty& roProperty, StateOverride::Type& reType,
                         const EngineObject* poObject) const override;
    const Property* GetPropertyObject(const DetailedProperty& roProperty) const override {
        return m_apoProperties[roProperty.GetProperty()];
    }
    const Property* GetPropertyObjectRecursive(const DetailedProperty& roProperty,
                                               const EngineObject* poObject) const override;
    EngineObject* GetPropertyOwner(const DetailedProperty& roProperty, EngineObject* poObject) const override;
    void MergeProperties(const PropertySet& roParent) override;
    genericproperty::Type GetNextProperty(unsigned int uiAfter) const override;

    // Stores the property at its id (a second one of the same id replaces the first and is counted
    // again). A property whose id is not a valid one (1 to 115) is refused.
    void AddProperty(const Property* poProperty);
    bool HasProperty(const Property* poProperty) const;
    // Forgets every property (the functions stay).
    void RemoveAll() {
        for (const Property*& poProperty : m_apoProperties) poProperty = nullptr;
        m_ucCount = m_ucLocalizableCount = m_ucInterpolableCount = 0;
    }

private:
    const Property* m_apoProperties[genericproperty::COUNT] = {};
    unsigned char m_ucCount = 0;
    unsigned char m_ucLocalizableCount = 0;
    unsigned char m_ucInterpolableCount = 0;
};

// In the body of an engine class, after SORVO_OBJECT: the class's records and its set, which both
// its objects (GetPropertySet) and its type record answer.
#define SORVO_PROPERTIES(Class)                                                                     \
public:                                                                                             \
    static const ::sorvo::TypedProperty<Class> ms_propertiesArray[];                                \
    static ::sorvo::MapPropertySet ms_propertiesSet;                                                \
    static ::sorvo::PropertySet* GetClassPropertySet() { return &ms_propertiesSet; }                \
    const ::sorvo::PropertySet* GetPropertySet() const override { return &ms_propertiesSet; }

}  // namespace sorvo
