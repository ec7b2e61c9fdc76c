// The menu engine's allocation hooks over the C heap for one test: it counts the requests and the
// frees, can refuse requests, catches frees of pointers it never handed out, and gives back what
// is left when it goes (chunks the engine drops on purpose included). One at a time.
#pragma once
#include <cstdlib>
#include <map>

#include "menu_engine/core/memory.h"

class MenuTestHeap {
public:
    MenuTestHeap() : m_previousAlloc(sorvo::g_pfnSorvoAlloc), m_previousFree(sorvo::g_pfnSorvoFree) {
        s_current = this;
        sorvo::g_pfnSorvoAlloc = Alloc;
        sorvo::g_pfnSorvoFree = Release;
    }
    ~MenuTestHeap() {
        for (const auto& block : m_live) std::free(block.first);
        sorvo::g_pfnSorvoAlloc = m_previousAlloc;
        sorvo::g_pfnSorvoFree = m_previousFree;
        s_current = nullptr;
    }
    MenuTestHeap(const MenuTestHeap&) = delete;
    MenuTestHeap& operator=(const MenuTestHeap&) = delete;

    // Refuses the requests from the nth on (counted from 1 since the heap was made); 0: none.
    void RefuseFrom(int request) { m_refuseFrom = request; }
    // Refuses requests larger than the size; 0: none.
    void RefuseAbove(unsigned int size) { m_refuseAbove = size; }

    int Requests() const { return m_requests; }
    int Frees() const { return m_frees; }
    int BadFrees() const { return m_badFrees; }
    size_t LiveBlocks() const { return m_live.size(); }
    bool IsLive(const void* p) const { return m_live.count(const_cast<void*>(p)) != 0; }
    unsigned int SizeOf(const void* p) const {
        const auto it = m_live.find(const_cast<void*>(p));
        return it == m_live.end() ? 0 : it->second;
    }

private:
    static void* Alloc(unsigned int size, const char*) {
        MenuTestHeap& heap = *s_current;
        ++heap.m_requests;
        if (heap.m_refuseFrom && heap.m_requests >= heap.m_refuseFrom) return nullptr;
        if (heap.m_refuseAbove && size > heap.m_refuseAbove) return nullptr;
        void* p = std::malloc(size ? size : 1);
        if (p) heap.m_live[p] = size;
        return p;
    }
    static void Release(void* p) {
        MenuTestHeap& heap = *s_current;
        const auto it = heap.m_live.find(p);
        if (it == heap.m_live.end()) {
            ++heap.m_badFrees;
            return;
        }
        ++heap.m_frees;
        std::free(p);
        heap.m_live.erase(it);
    }

    inline static MenuTestHeap* s_current = nullptr;
    sorvo::AllocFunction m_previousAlloc;
    sorvo::FreeFunction m_previousFree;
    std::map<void*, unsigned int> m_live;
    int m_requests = 0;
    int m_frees = 0;
    int m_badFrees = 0;
    int m_refuseFrom = 0;
    unsigned int m_refuseAbove = 0;
};
