// Controller-direction maps: values under ControllerDirectionKey keys, in key order (controller by
// controller, any controller last, directions in order within each). An object map holds objects
// (not owned; an explicit null is an entry that says "none"); a single-controller key without an
// entry falls back to the any-controller entry of its direction. A tag map holds the Ids of the
// objects as a package names them, until they are resolved.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/widgets/controllerdirectionkey.h"

namespace sorvo {

template <class T>
class InputMapper {
public:
    typedef Map<unsigned int, T*> ObjectMap;

    // Stores the object under the key, replacing any entry.
    void AddObject(ControllerDirectionKey key, T* poObject) { m_oObjects[key.GetKey()] = poObject; }
    // The entry under the key, or for a single controller the any-controller entry of the same
    // direction; null when neither exists.
    T* GetObject(ControllerDirectionKey key) const {
        auto it = m_oObjects.find(key.GetKey());
        if (it != m_oObjects.end()) return it->second;
        if (key.GetController() == InputType::ANY) return nullptr;
        it = m_oObjects.find(AnyKey(key).GetKey());
        return it != m_oObjects.end() ? it->second : nullptr;
    }
    // Sets an object, or clears one (an explicit null where an any-controller entry would still
    // apply). For an any-controller key, bClearSpecific removes every single-controller entry of
    // the direction; otherwise clearing removes their explicit nulls.
    void SetObject(ControllerDirectionKey key, T* poObject, bool bClearSpecific) {
        const bool bAny = key.GetController() == InputType::ANY;
        if (poObject)
            m_oObjects[key.GetKey()] = poObject;
        else if (!bAny && m_oObjects.count(AnyKey(key).GetKey()))
            m_oObjects[key.GetKey()] = nullptr;
        else
            m_oObjects.erase(key.GetKey());
        if (!bAny) return;
        for (unsigned int c = 0; c < InputType::COUNT; ++c) {
            const auto it = m_oObjects.find(ControllerDirectionKey(InputType(c), key.GetDirection()).GetKey());
            if (it != m_oObjects.end() && (bClearSpecific || (!poObject && !it->second))) m_oObjects.erase(it);
        }
    }
    // Removes the first entry, in key order, that holds the object.
    bool RemoveObject(const T* poObject) {
        for (auto it = m_oObjects.begin(); it != m_oObjects.end(); ++it) {
            if (it->second != poObject) continue;
            m_oObjects.erase(it);
            return true;
        }
        return false;
    }
    const ObjectMap& GetObjects() const { return m_oObjects; }
    ObjectMap& GetObjects() { return m_oObjects; }

private:
    static ControllerDirectionKey AnyKey(ControllerDirectionKey key) {
        return ControllerDirectionKey(InputType(InputType::ANY), key.GetDirection());
    }
    ObjectMap m_oObjects;
};

template <class T>
class InputTagMapper : public InputMapper<T> {
public:
    typedef Map<unsigned int, Id> TagMap;

    void AddTag(ControllerDirectionKey key, Id oId) { m_oTags[key.GetKey()] = oId; }
    unsigned int GetTagsCount() const { return static_cast<unsigned int>(m_oTags.size()); }
    void RemoveTags() { TagMap().swap(m_oTags); }
    void CopyTagsFrom(const InputTagMapper& roOther) {
        if (&roOther != this) m_oTags = roOther.m_oTags;
    }
    const TagMap& GetTags() const { return m_oTags; }

private:
    TagMap m_oTags;
};

}  // namespace sorvo
