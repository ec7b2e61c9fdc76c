// Reference-counted values: the counted base, its pointer and the type-erased value that carries
// every property value, property parameter and enumerated choice of the engine.
//
// Counting rules: a new object has the count 0; taking a reference adds 1; releasing one
// decreases a count above 1 and otherwise destroys the object. RefPtr takes and releases
// references; every operation that makes a value hands it out in a RefPtr.
//
// AnonymousType is the abstract value; SpecificType<T> (specifictype.h) holds one T. Values
// compare and cast through their type records: a value's record answers CreateObject (a new value
// of its type holding Trait<T>::InvalidValue) and, for enumerations, the value of every entry.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class RefCounted {
    SORVO_HEAP_ALLOCATED
public:
    constexpr RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void IncRefCount() { ++m_iRefCount; }
    // Decreases a count above 1; otherwise destroys the object.
    void DecRefCount() {
        if (m_iRefCount > 1)
            --m_iRefCount;
        else
            delete this;
    }
    bool IsShared() const { return m_iRefCount > 1; }
    int GetRefCount() const { return m_iRefCount; }

protected:
    // An object that starts with references of its own (one that is never to be destroyed).
    constexpr explicit RefCounted(int iRefCount) : m_iRefCount(iRefCount) {}

private:
    int m_iRefCount = 0;
};

// Holds one reference to a counted object (or none).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->IncRefCount();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.GetPtr()) {}
    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).Swap(*this);
        return *this;
    }
    ~RefPtr() {
        if (m_p) m_p->DecRefCount();
    }

    bool IsValid() const { return m_p != nullptr; }
    T* GetPtr() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    void Swap(RefPtr& o) {
        T* p = m_p;
        m_p = o.m_p;
        o.m_p = p;
    }

private:
    T* m_p = nullptr;
};

class AnonymousType : public RefCounted {
public:
    class ObjectTypeInfo : public BaseObject::ObjectTypeInfo {
    public:
        constexpr ObjectTypeInfo() = default;
        const ObjectTypeData& GetData() const override { return m_data; }
        ObjectTypeData& GetMutableData() const override { return m_data; }
        // A new value of the record's type holding its invalid value; null for this record (and
        // when memory is refused).
        virtual RefPtr<AnonymousType> CreateObject() const { return RefPtr<AnonymousType>(); }
        virtual bool IsEnumeratedType() const { return false; }
        // For an enumerated type, one new value per entry in index order; otherwise none.
        virtual Vector<RefPtr<AnonymousType>> GetEnumeratedTypeEntries() const { return Vector<RefPtr<AnonymousType>>(); }

        static ObjectTypeData m_data;
    };
    static ObjectTypeInfo ms_typeInfo;
    static const ObjectTypeInfo* const Type;
    static ObjectTypeTag ms_parents[];
    static const BaseObject::ObjectTypeInfo* ms_siblings[];
    static const ObjectTypeInfo* GetTypeStatic() { return &ms_typeInfo; }

    constexpr AnonymousType() = default;
    ~AnonymousType() override = default;

    virtual const ObjectTypeInfo* GetType() const { return Type; }
    virtual AnonymousType* Cast(const BaseObject::ObjectTypeInfo* poType) { return poType == Type ? this : nullptr; }
    virtual const AnonymousType* Cast(const BaseObject::ObjectTypeInfo* poType) const {
        return poType == Type ? this : nullptr;
    }
    // True when the other value is of the same type and holds an equal value.
    virtual bool operator==(const AnonymousType& roOther) const = 0;
    virtual RefPtr<AnonymousType> Duplicate() const = 0;
    // Adds (or appends) the other value where the type defines it and the other value is of the
    // type it takes; otherwise nothing.
    virtual AnonymousType& operator+=(const AnonymousType& roOther) {
        (void)roOther;
        return *this;
    }
    virtual const ObjectTypeInfo* GetDataType() const { return GetType(); }
    // The held value (null for void). The caller of SetDataPointer and IsEqual guarantees that
    // the data is a T of the value's type.
    virtual const void* GetDataPointer() const = 0;
    virtual void SetDataPointer(const void* pvData) = 0;
    virtual bool IsEqual(const void* pvData) const = 0;

    bool operator!=(const AnonymousType& roOther) const { return !(*this == roOther); }

    // Typed access, checked against the type records (specifictype.h): a copy of the held T, or
    // Trait<T>::InvalidValue when the value holds no T.
    template <class T>
    T GetData() const;
    // The held T, or Trait<T>::InvalidValue when the value holds no T.
    template <class T>
    const T& GetDataObject() const;
    // Stores the T when the value holds a T; a value of another type is left as it is.
    template <class T>
    void SetData(const T& value);

protected:
    constexpr explicit AnonymousType(int iRefCount) : RefCounted(iRefCount) {}
};

}  // namespace sorvo
