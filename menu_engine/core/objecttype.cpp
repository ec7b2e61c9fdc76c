/*
 * Keeps the run-time type records and the registry that numbers them, links them into a tree and
 * finds them by class-name Id. GetRegistry fills the registry on first use; Initialize then writes
 * the indices, enters each record into its bases' child lists, computes the depths and builds the
 * name map. The record methods reach their class's static ObjectTypeData through the virtual
 * GetData and GetMutableData. Parent queries and IsKindOf work before Initialize too, while child
 * lists, depths and indices wait for it.
 */
#include "menu_engine/core/objecttype.h"

#include "foundation/error.h"
#include "menu_engine/core/engineclasses.h"

namespace sorvo {

ObjectTypeData BaseObject::ObjectTypeInfo::m_data = {"BaseObject", nullptr, nullptr, nullptr, 0, 0, 0, false, 0};
BaseObject::ObjectTypeInfo BaseObject::ms_typeInfo;
const BaseObject::ObjectTypeInfo* const BaseObject::Type = &BaseObject::ms_typeInfo;

const ObjectTypeData& BaseObject::ObjectTypeInfo::GetData() const { return m_data; }
ObjectTypeData& BaseObject::ObjectTypeInfo::GetMutableData() const { return m_data; }

// The accessors call GetData instead of naming m_data, which here would be BaseObject's
// description even for a derived class's record.
const char* BaseObject::ObjectTypeInfo::GetName() const { return GetData().m_szName; }
bool BaseObject::ObjectTypeInfo::IsTemplate() const { return GetData().m_bIsTemplate; }
unsigned char BaseObject::ObjectTypeInfo::GetDepth() const { return GetData().m_ucDepth; }
unsigned char BaseObject::ObjectTypeInfo::GetIdentifier() const { return GetData().m_ucTypeIndex; }
unsigned char BaseObject::ObjectTypeInfo::GetParentCount() const { return GetData().m_ucParentCount; }
unsigned char BaseObject::ObjectTypeInfo::GetChildCount() const { return GetData().m_ucChildCount; }
const BaseObject::ObjectTypeInfo* BaseObject::ObjectTypeInfo::GetFirstChild() const { return GetData().m_poFirstChild; }

const BaseObject::ObjectTypeInfo* BaseObject::ObjectTypeInfo::GetParent(unsigned char ucIndex) const {
    const ObjectTypeData& data = GetData();
    return ucIndex < data.m_ucParentCount ? data.m_poParents[ucIndex].Get() : nullptr;
}

const BaseObject::ObjectTypeInfo* BaseObject::ObjectTypeInfo::GetNextSibling(const ObjectTypeInfo* poParent) const {
    const ObjectTypeData& data = GetData();
    // A class with two bases stands in two child lists, so poParent's position among the bases
    // selects the link. Null means the last child or that poParent is no direct base.
    for (unsigned char i = 0; i < data.m_ucParentCount; ++i)
        if (data.m_poParents[i].Get() == poParent) return data.m_ppoNextSiblings[i];
    return nullptr;
}

bool BaseObject::ObjectTypeInfo::IsKindOf(const ObjectTypeInfo* poOther) const {
    if (!poOther) return false;
    if (&GetData() == &poOther->GetData()) return true;
    // A resolved base is at least one level shallower than its derived class, so a deeper poOther
    // cannot be an ancestor. Before resolution both depths are 0 and the walk decides.
    if (poOther->GetDepth() > GetDepth()) return false;
    const ObjectTypeData& data = GetData();
    for (unsigned char i = 0; i < data.m_ucParentCount; ++i) {
        const ObjectTypeInfo* poParent = data.m_poParents[i].Get();
        if (poParent && poParent->IsKindOf(poOther)) return true;
    }
    return false;
}

void BaseObject::ObjectTypeInfo::ResolveLinks() const {
    ObjectTypeData& data = GetMutableData();
    // A non-zero depth marks the record as done; a second pass would enter and count it twice in
    // its bases.
    if (data.m_ucDepth != 0) return;
    for (unsigned char i = 0; i < data.m_ucParentCount; ++i) {
        const ObjectTypeInfo* poParent = data.m_poParents[i].Resolve();
        if (!poParent) continue;
        ObjectTypeData& parentData = poParent->GetMutableData();
        // Each record goes to the front of the base's list: after B and then C, C is the first
        // child and B its next sibling. The first record entered keeps its null link and ends the
        // list.
        if (parentData.m_poFirstChild) data.m_ppoNextSiblings[i] = parentData.m_poFirstChild;
        parentData.m_poFirstChild = this;
        ++parentData.m_ucChildCount;
    }
}

unsigned char BaseObject::ObjectTypeInfo::ResolveDepth() const {
    ObjectTypeData& data = GetMutableData();
    if (data.m_ucDepth != 0) return data.m_ucDepth;
    unsigned char ucDeepest = 0;
    for (unsigned char i = 0; i < data.m_ucParentCount; ++i) {
        const ObjectTypeInfo* poParent = data.m_poParents[i].Get();
        // The recursion settles the bases first, so the order of calls does not matter; bases of
        // depths 1 and 3 give 4.
        const unsigned char ucDepth = poParent ? poParent->ResolveDepth() : 0;
        if (ucDepth > ucDeepest) ucDeepest = ucDepth;
    }
    data.m_ucDepth = static_cast<unsigned char>(ucDeepest + 1);
    return data.m_ucDepth;
}

const BaseObject::ObjectTypeInfo* ObjectTypeTag::Resolve() {
    if (!m_bResolved) {
        // Getter and record share a union, so the getter has to be called before the record
        // overwrites it; the flag then tells which member is live.
        const BaseObject::ObjectTypeInfo* poRecord = m_pfGetter ? m_pfGetter() : nullptr;
        m_poRecord = poRecord;
        m_bResolved = true;
    }
    return m_poRecord;
}

const BaseObject::ObjectTypeInfo* ObjectTypeTag::Get() const {
    if (m_bResolved) return m_poRecord;
    return m_pfGetter ? m_pfGetter() : nullptr;
}

ObjectTypeRegistry::ObjectTypeRegistry(const BaseObject::ObjectTypeInfo* poRoot) { m_apoTypes[0] = poRoot; }

bool ObjectTypeRegistry::Register(const BaseObject::ObjectTypeInfo* poType) {
    if (!poType) return false;
    for (int i = 0; i < m_ucCount; ++i)
        if (m_apoTypes[i] == poType) return true;
    if (m_ucCount >= CAPACITY) {
        ERR_Notice("Menu engine: the type registry is full (%d types); \"%s\" is not registered", CAPACITY,
                   poType->GetName() ? poType->GetName() : "");
        return false;
    }
    const unsigned char ucIndex = m_ucCount++;
    m_apoTypes[ucIndex] = poType;
    // A record that arrives after the first Initialize is resolved at once, as the others were
    // then (it joins the name map with the next Initialize).
    if (m_bResolved) {
        poType->GetMutableData().m_ucTypeIndex = ucIndex;
        poType->ResolveLinks();
        poType->ResolveDepth();
    }
    return true;
}

void ObjectTypeRegistry::Initialize() {
    if (!m_bResolved) {
        for (int i = 0; i < m_ucCount; ++i)
            if (m_apoTypes[i]) m_apoTypes[i]->GetMutableData().m_ucTypeIndex = static_cast<unsigned char>(i);
        // Every record is linked before the first depth is computed: ResolveDepth also stores
        // depths in the bases, and ResolveLinks would then skip a base not yet linked.
        for (int i = 0; i < m_ucCount; ++i)
            if (m_apoTypes[i]) m_apoTypes[i]->ResolveLinks();
        for (int i = 0; i < m_ucCount; ++i)
            if (m_apoTypes[i]) m_apoTypes[i]->ResolveDepth();
        m_bResolved = true;
    }
    m_oHashMap.clear();
    // Slot 0 is left out because GetTypeIdFromId returns 0 for an unknown Id. Register refuses
    // null, so the later slots need no null test.
    for (int i = 1; i < m_ucCount; ++i) {
        const BaseObject::ObjectTypeInfo* poType = m_apoTypes[i];
        if (poType->IsTemplate() || !poType->GetName() || !poType->GetName()[0]) continue;
        m_oHashMap[Id::Hash(poType->GetName())] = static_cast<unsigned char>(i);
    }
}

void ObjectTypeRegistry::UnInitialize() { m_oHashMap.clear(); }

const BaseObject::ObjectTypeInfo* ObjectTypeRegistry::GetType(unsigned char ucIndex) const {
    return ucIndex < m_ucCount ? m_apoTypes[ucIndex] : nullptr;
}

unsigned char ObjectTypeRegistry::GetTypeIdFromId(const Id& id) const {
    const auto it = m_oHashMap.find(id.GetValue());
    return it == m_oHashMap.end() ? 0 : it->second;
}

namespace objecttypemanager {

ObjectTypeRegistry& GetRegistry() {
    static ObjectTypeRegistry s_oRegistry;
    // Runs once, after the registry is constructed. RegisterEngineTypes has to use the reference
    // it is given: calling GetRegistry from there would re-enter this static's initialisation.
    static const bool s_bRegistered = (RegisterEngineTypes(s_oRegistry), true);
    (void)s_bRegistered;
    return s_oRegistry;
}

bool Register(const BaseObject::ObjectTypeInfo* poType) { return GetRegistry().Register(poType); }
void Initialize() { GetRegistry().Initialize(); }
void UnInitialize() { GetRegistry().UnInitialize(); }
unsigned char GetCount() { return GetRegistry().GetCount(); }
const BaseObject::ObjectTypeInfo* GetType(unsigned char ucIndex) { return GetRegistry().GetType(ucIndex); }
unsigned char GetTypeIdFromId(const Id& id) { return GetRegistry().GetTypeIdFromId(id); }

}  // namespace objecttypemanager

}  // namespace sorvo
