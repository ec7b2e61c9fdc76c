// A table from types to values that answers for derived types too: one slot per registry index
// (255) and a default that means "not set". Looking an object up walks from its type towards its
// bases, never above Base, and takes the first slot that is set.
//   ObjectTypeMapper<NamedObject, FindFunction> finders(entries, count, nullptr);
//   FindFunction pf = finders[object];
// Slots are indexed by the registry's indices, so a mapper is filled once the engine's registry
// is initialised.
#pragma once
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/objecttypeiterator.h"

namespace sorvo {

template <class Base, class Value>
class ObjectTypeMapper {
public:
    static constexpr int SLOTS = ObjectTypeRegistry::CAPACITY;

    struct Entry {
        const BaseObject::ObjectTypeInfo* poType;
        Value value;
    };

    ObjectTypeMapper(const Entry* poEntries, unsigned int uiCount, const Value& defaultValue) : m_default(defaultValue) {
        for (Value& slot : m_aSlots) slot = defaultValue;
        for (unsigned int i = 0; poEntries && i < uiCount; ++i) Associate(poEntries[i].poType, poEntries[i].value);
    }

    void Associate(const BaseObject::ObjectTypeInfo* poType, const Value& value) {
        if (poType) m_aSlots[poType->GetIdentifier()] = value;
    }
    // Every slot still at the old default takes the new one, then the default changes.
    void SetDefaultData(const Value& value) {
        for (Value& slot : m_aSlots)
            if (slot == m_default) slot = value;
        m_default = value;
    }
    const Value& GetDefaultData() const { return m_default; }
    // The slot of the type itself.
    const Value& Get(const BaseObject::ObjectTypeInfo* poType) const {
        return poType ? m_aSlots[poType->GetIdentifier()] : m_default;
    }

    // The first set slot from the object's type up to Base; the default when none is (or for null).
    const Value& operator[](const Base* poObject) const {
        if (!poObject) return m_default;
        for (ObjectTypeIterator it(Base::GetTypeStatic(), poObject->GetType(), ObjectTypeIterator::TOWARDS_BASE);
             !it.IsEndOfList(); ++it) {
            const Value& slot = m_aSlots[(*it)->GetIdentifier()];
            if (!(slot == m_default)) return slot;
        }
        return m_default;
    }

private:
    Value m_default;
    Value m_aSlots[SLOTS];
};

}  // namespace sorvo
