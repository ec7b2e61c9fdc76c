// Allocation hooks for tests of the animation libraries: they count what they hand out, by
// memory category, and can be told to fail from some allocation on.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace fctest {

struct KCoreCounter {
    std::map<void*, unsigned short> live;  // pointer -> category
    std::map<unsigned short, int> allocationsByCategory;
    long allocations = 0;
    long frees = 0;
    long failFrom = -1;  // fail every allocation from this count on (-1: never)

    static KCoreCounter& Get() {
        static KCoreCounter counter;
        return counter;
    }
    void Reset() { *this = KCoreCounter(); }
    bool Fails() const { return failFrom >= 0 && allocations >= failFrom; }
    int LiveInCategory(unsigned short category) const {
        int n = 0;
        for (const auto& entry : live) n += entry.second == category;
        return n;
    }
};

inline void* CountingAllocate(unsigned long size, unsigned short category, unsigned short, unsigned short, const char*,
                              unsigned int) {
    KCoreCounter& c = KCoreCounter::Get();
    if (c.Fails()) return nullptr;
    void* p = std::malloc(size ? size : 1);
    ++c.allocations;
    ++c.allocationsByCategory[category];
    c.live[p] = category;
    return p;
}

inline void* CountingRealloc(void* memory, unsigned long size, unsigned short category, unsigned short, unsigned short,
                             const char*, unsigned int) {
    KCoreCounter& c = KCoreCounter::Get();
    if (c.Fails()) return nullptr;
    void* p = std::realloc(memory, size ? size : 1);
    if (!p) return nullptr;
    if (memory) {
        c.live.erase(memory);
    } else {
        ++c.allocations;
        ++c.allocationsByCategory[category];
    }
    c.live[p] = category;
    return p;
}

inline void CountingFree(void* memory) {
    if (!memory) return;
    KCoreCounter& c = KCoreCounter::Get();
    if (c.live.erase(memory)) ++c.frees;
    std::free(memory);
}

}  // namespace fctest
