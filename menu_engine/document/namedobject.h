// An engine object with a name Id (the CRC-32 of its name; names themselves are not kept) and a
// parent, which containers set when they take the object and clear when they give it up. It
// publishes its Id (ID, read only).
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class NamedObject : public EngineObject {
    SORVO_OBJECT(NamedObject, EngineObject)
    SORVO_PROPERTIES(NamedObject)
    SORVO_ACCEPTS
public:
    NamedObject() = default;
    // Copies the Id of another named object (not its parent).
    void CopyFrom(const EngineObject* poOther) override;
    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }

    Id GetId() const { return m_oId; }
    void SetId(Id oId) { m_oId = oId; }

    RefPtr<AnonymousType> InternalGetID(const AnonymousType& parameter) const;

private:
    EngineObject* m_poParent = nullptr;  // not owned
    Id m_oId;
};

// The first object of the list whose Id is the given one, or null.
template <class T>
T* FindNamed(const PointerVector<T*>& roObjects, Id oId) {
    for (T* poObject : roObjects)
        if (poObject && poObject->GetId() == oId) return poObject;
    return nullptr;
}

}  // namespace sorvo
