/*
 * Collects registered entries in one array and destroys them in ascending destruction order, at
 * the latest when the function-local manager is itself destroyed at program exit.
 */
#include "animation/core/singleton.h"

namespace KCore {

SingletonManager& SingletonManager::GetInstance() {
    static SingletonManager instance;
    return instance;
}

SingletonManager::~SingletonManager() { DestroySingletons(); }

bool SingletonManager::Register(SingletonEntry* entry) {
    void* grown = Realloc(mEntries, (mNumEntries + 1) * sizeof(SingletonEntry*), 0);
    // On failure the old array and count stay valid and the entry is not taken over.
    if (!grown) return false;
    mEntries = static_cast<SingletonEntry**>(grown);
    mEntries[mNumEntries++] = entry;
    return true;
}

void SingletonManager::DestroySingletons() {
    if (mNumEntries == 0) return;
    // Selection sort that moves null entries to the end; orders 5, 1, 3 become 1, 5, 3 and then 1,
    // 3, 5.
    for (unsigned int i = 0; i + 1 < mNumEntries; ++i) {
        unsigned int best = i;
        for (unsigned int j = i + 1; j < mNumEntries; ++j)
            if (mEntries[j] && (!mEntries[best] || mEntries[j]->GetDestructionOrder() < mEntries[best]->GetDestructionOrder()))
                best = j;
        if (best != i) {
            SingletonEntry* t = mEntries[i];
            mEntries[i] = mEntries[best];
            mEntries[best] = t;
        }
    }
    for (unsigned int i = 0; i < mNumEntries; ++i) {
        if (!mEntries[i]) continue;
        mEntries[i]->Release();
        delete mEntries[i];
    }
    Free(mEntries);
    mEntries = nullptr;
    mNumEntries = 0;
}

}  // namespace KCore
