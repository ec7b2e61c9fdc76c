// The singleton manager: singleton entries released in ascending destruction order.
#pragma once

#include "animation/core/memory.h"

namespace KCore {

// Stands for one singleton; Release destroys it. Entries are allocated through the hooks.
class SingletonEntry {
public:
    KCORE_MEMORY_CATEGORY(0)

    explicit SingletonEntry(unsigned int destructionOrder) : mDestructionOrder(destructionOrder) {}
    virtual ~SingletonEntry() {}
    virtual void Release() = 0;
    unsigned int GetDestructionOrder() const { return mDestructionOrder; }

private:
    unsigned int mDestructionOrder;
};

class SingletonManager {
public:
    // The one manager, created empty on first use and destroyed at program exit.
    static SingletonManager& GetInstance();

    ~SingletonManager();
    // Registers an entry (the manager frees it after releasing it); false when no room can be had.
    bool Register(SingletonEntry* entry);
    // Releases every entry in ascending destruction order (selection sort) and empties the list.
    void DestroySingletons();
    unsigned int GetNumEntries() const { return mNumEntries; }

private:
    SingletonManager() : mEntries(nullptr), mNumEntries(0) {}

    SingletonEntry** mEntries;
    unsigned int mNumEntries;
};

}  // namespace KCore
