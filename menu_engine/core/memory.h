// The menu engine's memory: every byte it allocates passes through two engine-wide hooks, which
// the platform back end points at one of the game's memory blocks. Until then the hooks are the
// dummies, which hand out nothing, so every engine allocation fails.
//
// Classes choose where their objects live with one line in their body:
//   SORVO_HEAP_ALLOCATED   operator new and delete through sorvo::Malloc and sorvo::Free;
//   SORVO_POOLED(Class)    a pool of the class's own (menu_engine/core/memorypool.h).
// Both operators new are non-throwing: a new-expression whose memory the hook refuses yields
// null and constructs nothing.
//
// The standard containers of the engine (Vector, PointerVector, Map, LookupMap) allocate through
// Allocator<T>. A container cannot run on without memory: when the hook refuses, the engine
// reports "Menu engine: out of memory (N bytes)" and the program stops (exit code 3).
#pragma once
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace sorvo {

// Allocation hook: (size in bytes, tag) -> memory or null. Free hook: memory (never null).
typedef void* (*AllocFunction)(unsigned int uiSize, const char* szTag);
typedef void (*FreeFunction)(void* pv);

void* DummyMalloc(unsigned int uiSize, const char* szTag);  // null for every request
void DummyFree(void* pv);                                     // nothing

extern AllocFunction g_pfnSorvoAlloc;
extern FreeFunction g_pfnSorvoFree;

// The allocation hook's result for the size; the tag is informational and not passed on. A size
// beyond 32 bits is refused (null) without reaching the hook.
void* Malloc(std::size_t size, const char* szTag = nullptr);
// Nothing for null; otherwise the free hook.
void Free(void* pv);

// Reports "Menu engine: out of memory (N bytes)" and stops the program; never returns.
[[noreturn]] void OutOfMemory(std::size_t size);

template <class T>
class Allocator {
public:
    typedef T value_type;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}

    // n elements through the allocation hook; without memory the program stops (OutOfMemory).
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) OutOfMemory(static_cast<std::size_t>(-1));
        const std::size_t size = n * sizeof(T);
        void* pv = Malloc(size);
        if (!pv) OutOfMemory(size);
        return static_cast<T*>(pv);
    }
    void deallocate(T* p, std::size_t) { Free(p); }

    template <class U>
    bool operator==(const Allocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const Allocator<U>&) const { return false; }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;
// A vector of pointers (T is the pointer type); the owner deletes what they point to.
template <class T>
using PointerVector = std::vector<T, Allocator<T>>;
template <class K, class V, class Less = std::less<K>>
using Map = std::map<K, V, Less, Allocator<std::pair<const K, V>>>;

// An unsorted vector of (key, value) pairs: `find` scans from the front; `operator[]` appends
// (key, V()) at the end when the key is missing. Iteration is in insertion order.
template <class K, class V>
class LookupMap {
public:
    typedef std::pair<K, V> Entry;
    typedef typename Vector<Entry>::iterator iterator;
    typedef typename Vector<Entry>::const_iterator const_iterator;

    iterator find(const K& key) {
        iterator it = m_oEntries.begin();
        while (it != m_oEntries.end() && !(it->first == key)) ++it;
        return it;
    }
    const_iterator find(const K& key) const { return const_cast<LookupMap*>(this)->find(key); }
    V& operator[](const K& key) {
        iterator it = find(key);
        if (it != m_oEntries.end()) return it->second;
        m_oEntries.emplace_back(key, V());
        return m_oEntries.back().second;
    }
    void erase(iterator it) { m_oEntries.erase(it); }
    void reserve(std::size_t n) { m_oEntries.reserve(n); }
    // Forgets every entry and gives the memory back.
    void clear() { Vector<Entry>().swap(m_oEntries); }
    std::size_t size() const { return m_oEntries.size(); }
    bool empty() const { return m_oEntries.empty(); }
    iterator begin() { return m_oEntries.begin(); }
    iterator end() { return m_oEntries.end(); }
    const_iterator begin() const { return m_oEntries.begin(); }
    const_iterator end() const { return m_oEntries.end(); }

private:
    Vector<Entry> m_oEntries;
};

}  // namespace sorvo

// In a class body: the class's objects come from the engine heap.
#define SORVO_HEAP_ALLOCATED                                                               \
public:                                                                                    \
    static void* operator new(std::size_t size) noexcept { return ::sorvo::Malloc(size); } \
    static void operator delete(void* pv) noexcept { ::sorvo::Free(pv); }
