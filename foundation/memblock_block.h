// The interface of a memory block's allocation policy, and the poisoning of block memory that
// no allocation holds (active in AddressSanitizer builds, where FC_ASAN is defined).
#pragma once
#include <cstddef>
#include <cstring>

#include "sdk/os/os_alloc.h"

#if defined(FC_ASAN) && FC_ASAN
#include <sanitizer/asan_interface.h>
#define MEM_NO_ASAN __attribute__((no_sanitize("address")))
#define MEM_POISONING 1
#else
#define MEM_NO_ASAN
#define MEM_POISONING 0
#endif

class MEM_Block {
public:
    virtual ~MEM_Block() = default;

    // Takes over the buffer and resets; 1 when the block is ready, 0 when refused.
    virtual int Init(void* pvBuffer, unsigned int uiSize, const char* szName) = 0;
    // Forgets buffer, size, name and counters.
    virtual void End() = 0;
    // Frees everything at once.
    virtual void Reset() = 0;
    virtual void* pAllocate(unsigned int uiSize, unsigned int uiAlignment) = 0;
    // Resizes in place or elsewhere inside the block; null when the policy cannot.
    virtual void* pReallocate(void* p, unsigned int uiSize, unsigned int uiAlignment) { return nullptr; }
    virtual void Free(void* p) = 0;
    // True when p lies in this block (its end included).
    virtual bool bBelongs(const void* p) const = 0;
    // The memory given to Init, and the start of the allocatable area.
    virtual void* pBuffer() const = 0;
    virtual void* pBase() const = 0;
    virtual unsigned int uiSize() const = 0;
    virtual unsigned int uiUsed() const = 0;
    // Highest use since the last Reset, and since the block was set up.
    virtual unsigned int uiMaxUsed() const = 0;
    virtual unsigned int uiAbsMaxUsed() const = 0;
    virtual unsigned int uiFree() const = 0;

    // The name given to Init (may be null).
    virtual const char* szGetName() const = 0;
    // Bytes that may be read at p when p is the start of a live allocation of this block (the
    // request plus the policy's rounding); 0 for any other pointer.
    virtual unsigned int uiAllocationSize(const void* p) const = 0;
};

// ---- Poisoning ---------------------------------------------------------------------------------
// Block memory outside every live allocation (free space, freed allocations, the policies' own
// headers) is poisoned, so that a read or write there stops an AddressSanitizer build at once.
// The sanitizer tracks 8-byte granules; a granule shared by an allocation's tail and poisoned
// bytes keeps the allocation's bytes usable.

inline void MemPoison(const void* p, size_t n) {
#if MEM_POISONING
    if (n) ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

inline void MemUnpoison(const void* p, size_t n) {
#if MEM_POISONING
    if (n) ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

// Zero-fills released memory and leaves it poisoned.
inline void MemClearReleased(void* p, size_t n) {
    MemUnpoison(p, n);
    OSHostZeroMemory(p, n);
    MemPoison(p, n);
}

// The policies' headers stay poisoned; only the policies read and write them, through these.
MEM_NO_ASAN inline unsigned int MemPeekWord(const void* p) { return *static_cast<const volatile unsigned int*>(p); }
MEM_NO_ASAN inline void MemPokeWord(void* p, unsigned int v) { *static_cast<volatile unsigned int*>(p) = v; }

// Copies an allocation's usable bytes, which may end in poisoned rounding bytes of its policy.
MEM_NO_ASAN inline void MemCopyUsable(void* pvDst, const void* pvSrc, size_t n) {
#if MEM_POISONING
    const volatile unsigned char* s = static_cast<const volatile unsigned char*>(pvSrc);
    unsigned char* d = static_cast<unsigned char*>(pvDst);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
#else
    std::memcpy(pvDst, pvSrc, n);
#endif
}
