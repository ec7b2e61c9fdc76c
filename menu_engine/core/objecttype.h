// Run-time type records of the menu engine. Every engine class X carries a record (X::Type, also
// X::GetTypeStatic()) that names the class and its direct bases; the registry numbers the records
// with 8-bit indices, links them into a tree of bases and derived classes, and maps the Id of a
// class name to its index, which is how menu packages name the classes of their objects.
//
// How a class joins the registry (Area, derived from ActionCaller, as the example):
//   1. in its body:        SORVO_OBJECT(Area, ActionCaller)
//                          (SORVO_TYPE_RECORD(Area, ActionCaller::ObjectTypeInfo) for a class that
//                          is not an engine object: the record without GetType and Cast)
//   2. in its .cpp, inside namespace sorvo:
//                          SORVO_DEFINE_TYPE(Area, ActionCaller);
//                          (SORVO_DEFINE_ROOT_TYPE(Acceptor) for a class without an engine base)
//   3. one line in RegisterEngineTypes (menu_engine/core/engineclasses.cpp), after its base:
//      the list's order is the order of the registry's slots in every program.
// The record's name is the bare class name. Records are constant-initialised statics and do not
// register themselves from their constructors, so the slots never depend on the order in which
// the linker runs static constructors. A class with two engine bases, or a template instance
// (its data's template flag set: it gets no entry in the name map), writes the four definitions
// that SORVO_DEFINE_TYPE makes by hand.
#pragma once
#include <type_traits>

#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"

namespace sorvo {

struct ObjectTypeData;
class PropertySet;

// The root of the records: its record is slot 0 of the registry in every program.
class BaseObject {
public:
    class ObjectTypeInfo {
    public:
        constexpr ObjectTypeInfo() = default;
        ObjectTypeInfo(const ObjectTypeInfo&) = delete;
        ObjectTypeInfo& operator=(const ObjectTypeInfo&) = delete;
        virtual ~ObjectTypeInfo() = default;
        // The class's description; each class's record answers with its own.
        virtual const ObjectTypeData& GetData() const;
        virtual ObjectTypeData& GetMutableData() const;
        // The property set of the record's class (propertyset.h); null for classes that are no
        // engine objects.
        virtual PropertySet* GetPropertySet() const { return nullptr; }

        const char* GetName() const;
        bool IsTemplate() const;
        unsigned char GetDepth() const;
        // The record's index in the registry (0 until the registry is initialised).
        unsigned char GetIdentifier() const;

        unsigned char GetParentCount() const;
        const ObjectTypeInfo* GetParent(unsigned char ucIndex) const;
        unsigned char GetChildCount() const;
        // The derived classes: the first child, then each child's next sibling under this parent.
        const ObjectTypeInfo* GetFirstChild() const;
        const ObjectTypeInfo* GetNextSibling(const ObjectTypeInfo* poParent) const;

        // True when both records describe the same class or `other`'s class is an ancestor of
        // this one. A deeper class is refused by its depth without walking the bases.
        bool IsKindOf(const ObjectTypeInfo* poOther) const;
        // Resolves the base tags and enters this record into each base's list of children (which
        // therefore ends in the reverse order of the children's slots); nothing once resolved.
        void ResolveLinks() const;
        // The stored depth, else 1 + the greatest depth of the bases (1 without bases), stored.
        unsigned char ResolveDepth() const;

        static ObjectTypeData m_data;
    };

    static ObjectTypeInfo ms_typeInfo;
    static const ObjectTypeInfo* const Type;
    static const ObjectTypeInfo* GetTypeStatic() { return &ms_typeInfo; }
};

// One direct base of a record: before resolution a function that returns the base's record,
// after it the record itself.
class ObjectTypeTag {
public:
    typedef const BaseObject::ObjectTypeInfo* (*Getter)();

    constexpr ObjectTypeTag() : m_pfGetter(nullptr), m_bResolved(false) {}
    constexpr explicit ObjectTypeTag(Getter pfGetter) : m_pfGetter(pfGetter), m_bResolved(false) {}
    constexpr explicit ObjectTypeTag(const BaseObject::ObjectTypeInfo* poRecord)
        : m_poRecord(poRecord), m_bResolved(true) {}

    // Calls the function once and keeps its record in its place.
    const BaseObject::ObjectTypeInfo* Resolve();
    // The record, whether or not the tag was resolved.
    const BaseObject::ObjectTypeInfo* Get() const;
    bool IsResolved() const { return m_bResolved; }

private:
    union {
        Getter m_pfGetter;
        const BaseObject::ObjectTypeInfo* m_poRecord;
    };
    bool m_bResolved;
};

// A class's description.
struct ObjectTypeData {
    const char* m_szName;                                // the bare class name
    ObjectTypeTag* m_poParents;                          // the direct bases
    const BaseObject::ObjectTypeInfo* m_poFirstChild;    // null until resolved
    const BaseObject::ObjectTypeInfo** m_ppoNextSiblings;  // per base: the next class in its child list
    unsigned char m_ucParentCount;
    unsigned char m_ucChildCount;  // counted during resolution
    unsigned char m_ucDepth;       // 0 until resolved; 1 for a class without bases
    bool m_bIsTemplate;
    unsigned char m_ucTypeIndex;
};

template <class T>
const BaseObject::ObjectTypeInfo* TypeRecordOf() {
    return T::GetTypeStatic();
}

// The property set of a class: the one it declares with SORVO_PROPERTIES, else its nearest
// base's; null for a class below no engine object.
template <class C, class = void>
struct ClassPropertySet {
    static PropertySet* Get() { return nullptr; }
};
template <class C>
struct ClassPropertySet<C, std::void_t<decltype(C::GetClassPropertySet())>> {
    static PropertySet* Get() { return C::GetClassPropertySet(); }
};

// Casts that test the type: null for null or for an object that is not a T.
template <class T, class U>
T* cast(U* p) {
    return p ? static_cast<T*>(p->Cast(T::GetTypeStatic())) : nullptr;
}
template <class T, class U>
const T* cast(const U* p) {
    return p ? static_cast<const T*>(p->Cast(T::GetTypeStatic())) : nullptr;
}
// Conversions that test nothing: the caller knows the type.
template <class T, class U>
T* validcast(U* p) {
    return static_cast<T*>(p);
}
template <class T, class U>
T* safecast(U* p) {
    return static_cast<T*>(p);
}

// The table of records: 255 slots, slot 0 for the root record, the others in registration order.
class ObjectTypeRegistry {
public:
    static constexpr int CAPACITY = 255;

    // The root record is the one of BaseObject unless a test gives its own.
    explicit ObjectTypeRegistry(const BaseObject::ObjectTypeInfo* poRoot = BaseObject::GetTypeStatic());
    ObjectTypeRegistry(const ObjectTypeRegistry&) = delete;
    ObjectTypeRegistry& operator=(const ObjectTypeRegistry&) = delete;

    // Stores the root in slot 0 and any other record in the next slot; a record already in the
    // table keeps its slot. With all 255 slots taken the record is refused with a notice. A record
    // registered after the first Initialize gets its index, links and depth at once.
    // True when the record is in the table.
    bool Register(const BaseObject::ObjectTypeInfo* poType);
    // The first call writes every record's index and resolves links and depths for good; every
    // call builds the name map (class-name Id -> slot) of the non-template records of slots 1 up.
    void Initialize();
    // Destroys the name map; indices, links and depths stay.
    void UnInitialize();

    unsigned char GetCount() const { return m_ucCount; }
    // The record of the slot, or null.
    const BaseObject::ObjectTypeInfo* GetType(unsigned char ucIndex) const;
    // The slot of the class whose name hashes to the Id; 0 when none.
    unsigned char GetTypeIdFromId(const Id& id) const;
    bool IsResolved() const { return m_bResolved; }

private:
    const BaseObject::ObjectTypeInfo* m_apoTypes[CAPACITY] = {};
    unsigned char m_ucCount = 1;
    bool m_bResolved = false;
    LookupMap<unsigned int, unsigned char> m_oHashMap;
};

// The engine's registry. It holds the engine's classes (RegisterEngineTypes) from its first use.
namespace objecttypemanager {
ObjectTypeRegistry& GetRegistry();
bool Register(const BaseObject::ObjectTypeInfo* poType);
void Initialize();
void UnInitialize();
unsigned char GetCount();
const BaseObject::ObjectTypeInfo* GetType(unsigned char ucIndex);
unsigned char GetTypeIdFromId(const Id& id);
}  // namespace objecttypemanager

}  // namespace sorvo

// In a class body: the class's record. BaseInfo is the record class of its first base
// (Base::ObjectTypeInfo), or sorvo::BaseObject::ObjectTypeInfo for a class without a base.
#define SORVO_TYPE_RECORD(Class, BaseInfo) SORVO_TYPE_RECORD_(Class, BaseInfo, )
#define SORVO_TYPE_RECORD_(Class, BaseInfo, ...)                                             \
public:                                                                                      \
    class ObjectTypeInfo : public BaseInfo {                                                 \
    public:                                                                                  \
        const ::sorvo::ObjectTypeData& GetData() const override { return m_data; }           \
        ::sorvo::ObjectTypeData& GetMutableData() const override { return m_data; }          \
        __VA_ARGS__                                                                          \
        static ::sorvo::ObjectTypeData m_data;                                               \
    };                                                                                       \
    static ObjectTypeInfo ms_typeInfo;                                                       \
    static const ObjectTypeInfo* const Type;                                                 \
    static ::sorvo::ObjectTypeTag ms_parents[];                                              \
    static const ::sorvo::BaseObject::ObjectTypeInfo* ms_siblings[];                         \
    static const ObjectTypeInfo* GetTypeStatic() { return &ms_typeInfo; }

// In the body of a class with a base that has GetType and Cast (an engine object): the record,
// which answers the class's property set, GetType, and the two casts, which answer the object
// itself for the record of its class or of any class above it along the first bases (tested from
// the class upwards), else null.
#define SORVO_OBJECT(Class, Base)                                                              \
    SORVO_TYPE_RECORD_(Class, Base::ObjectTypeInfo,                                            \
                       ::sorvo::PropertySet* GetPropertySet() const override {                 \
                           return ::sorvo::ClassPropertySet<Class>::Get();                     \
                       })                                                                      \
    const ::sorvo::BaseObject::ObjectTypeInfo* GetType() const override { return Type; }       \
    Class* Cast(const ::sorvo::BaseObject::ObjectTypeInfo* poType) override {                  \
        return poType == Type || Base::Cast(poType) ? this : nullptr;                          \
    }                                                                                          \
    const Class* Cast(const ::sorvo::BaseObject::ObjectTypeInfo* poType) const override {      \
        return poType == Type || Base::Cast(poType) ? this : nullptr;                          \
    }

// In the .cpp file, inside namespace sorvo: the record of a class with one base, or with none.
#define SORVO_DEFINE_TYPE(Class, Base)                                                       \
    ::sorvo::ObjectTypeTag Class::ms_parents[1] = {                                          \
        ::sorvo::ObjectTypeTag(&::sorvo::TypeRecordOf<Base>)};                               \
    SORVO_DEFINE_TYPE_DATA_(Class, 1, Class::ms_parents)
#define SORVO_DEFINE_ROOT_TYPE(Class)                                                        \
    ::sorvo::ObjectTypeTag Class::ms_parents[1] = {};                                        \
    SORVO_DEFINE_TYPE_DATA_(Class, 0, nullptr)

#define SORVO_DEFINE_TYPE_DATA_(Class, ucParentCount, poParents)                             \
    const ::sorvo::BaseObject::ObjectTypeInfo* Class::ms_siblings[1] = {};                   \
    ::sorvo::ObjectTypeData Class::ObjectTypeInfo::m_data = {                                \
        #Class, poParents, nullptr, Class::ms_siblings, ucParentCount, 0, 0, false, 0};      \
    Class::ObjectTypeInfo Class::ms_typeInfo;                                                \
    const Class::ObjectTypeInfo* const Class::Type = &Class::ms_typeInfo
