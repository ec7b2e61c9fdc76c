// The base of every object of a menu document (packages, areas, elements, keyframes, states,
// widgets, links, materials, fonts, actions, handlers).
//   Acceptor      the root: what a visitor can visit; the type identity (GetType, Cast).
//   EngineObject  a reflected property set, an optional parent, property overrides.
// Objects live on the engine heap unless their class has a pool (SORVO_POOLED). A class joins
// the type registry as objecttype.h says, with SORVO_OBJECT(Class, Base) in its body.
//
// Virtual operations, in slot order: GetType, Cast, Cast const, the destructor, Accept (visitor),
// Accept (const visitor), GetPropertySet, CopyFrom, GetParent, SetParent, IsChildOf,
// OverrideProperty, GetProperty, GetOverrideType, RestoreProperty. Classes append theirs after.
//
// The menu actions read and write single properties with GetDirectProperty<T> and
// SetDirectProperty<T>, which wrap the property operations in values of type T.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/specifictype.h"

// In the body of a class that a visitor visits under its own operation; SORVO_DEFINE_ACCEPT
// (loading/visitor.h) in its .cpp calls the visitor's operation named after the class.
#define SORVO_ACCEPTS                                                \
public:                                                              \
    void Accept(::sorvo::Visitor& roVisitor) override;               \
    void Accept(::sorvo::ConstVisitor& roVisitor) const override;

namespace sorvo {

class Visitor;
class ConstVisitor;

class Acceptor {
    SORVO_HEAP_ALLOCATED
    SORVO_TYPE_RECORD(Acceptor, BaseObject::ObjectTypeInfo)
public:
    Acceptor() = default;
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    virtual const BaseObject::ObjectTypeInfo* GetType() const { return Type; }
    virtual Acceptor* Cast(const BaseObject::ObjectTypeInfo* poType) { return poType == Type ? this : nullptr; }
    virtual const Acceptor* Cast(const BaseObject::ObjectTypeInfo* poType) const {
        return poType == Type ? this : nullptr;
    }
    virtual ~Acceptor() = default;
    // Calls the visitor's operation named after the object's class.
    virtual void Accept(Visitor& roVisitor) = 0;
    virtual void Accept(ConstVisitor& roVisitor) const = 0;
};

class EngineObject : public Acceptor {
    SORVO_OBJECT(EngineObject, Acceptor)
public:
    ~EngineObject() override = default;

    // The class's set of published properties; EngineObject's is empty. A class with properties
    // of its own answers its set through SORVO_PROPERTIES (propertyset.h).
    virtual const PropertySet* GetPropertySet() const { return &ms_propertiesSet; }
    static PropertySet* GetClassPropertySet() { return &ms_propertiesSet; }
    // Copies the state of another object of the same class; each class copies its base's first.
    virtual void CopyFrom(const EngineObject* poOther) { (void)poOther; }
    // No parent at this level: null, and setting one is ignored.
    virtual EngineObject* GetParent() const { return nullptr; }
    virtual void SetParent(EngineObject* poParent) { (void)poParent; }
    // True when the other object is the parent, the parent's parent, and so on.
    virtual bool IsChildOf(const EngineObject* poOther) const;
    // Property access: each hands the request to the object's set with the object itself. A
    // property nobody publishes is not written (false), reads null and restores nothing (true).
    virtual bool OverrideProperty(const DetailedProperty& roProperty, const AnonymousType& roValue,
                                  StateOverride::Type eType);
    virtual RefPtr<AnonymousType> GetProperty(const DetailedProperty& roProperty) const;
    // The override code of a property reached through the set's indirect object; 0 for a property
    // of the object's own and for one nobody publishes.
    virtual StateOverride::Type GetOverrideType(const DetailedProperty& roProperty) const;
    // False for a property the object's own set holds; true otherwise.
    virtual bool RestoreProperty(const DetailedProperty& roProperty);

    // The registry's kind test on the object's record.
    bool IsKindOf(const BaseObject::ObjectTypeInfo* poType) const { return GetType()->IsKindOf(poType); }
    // This object when it is of the kind, else the nearest parent that is; null when none.
    EngineObject* RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType);
    const EngineObject* RecursivelyFindParent(const BaseObject::ObjectTypeInfo* poType) const;
    // 0 when neither the object's set nor an object reached through it publishes the property,
    // else the property's flags (Property::Flag) with PRESENT (1) set.
    unsigned int GetPropertyFlags(const DetailedProperty& roProperty) const;
    bool HasProperty(const DetailedProperty& roProperty) const { return (GetPropertyFlags(roProperty) & 1) != 0; }

    // OverrideProperty with the value wrapped in a temporary value of type T (never counted) and
    // the override kind 0; 1 when the property took it, else 0.
    template <class T>
    unsigned int SetDirectProperty(const DetailedProperty& roProperty, const T& value) {
        SpecificType<T> oValue(value);
        return OverrideProperty(roProperty, oValue, StateOverride::NO_INTERPOLATION) ? 1u : 0u;
    }
    // The property's value as a T; Trait<T>::InvalidValue when the object has no such property
    // or its value is of another type.
    template <class T>
    T GetDirectProperty(const DetailedProperty& roProperty) const {
        const RefPtr<AnonymousType> value = GetProperty(roProperty);
        return value.IsValid() ? value->GetData<T>() : Trait<T>::InvalidValue;
    }

private:
    static MapPropertySet ms_propertiesSet;
};

}  // namespace sorvo
