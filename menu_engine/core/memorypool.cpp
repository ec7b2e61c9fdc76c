/*
 * Serves fixed-size objects from chunks, each one block of memory with a free list threaded
 * through its unused objects. A pool keeps its chunks doubly linked from newest to oldest;
 * AllocateObject takes a free object from them or falls back to Malloc, and FreeObject finds the
 * chunk by address and puts the object back. MemoryPoolList runs the same steps over its
 * registered pools, and a pool makes chunks only after its Initialize.
 */
#include "menu_engine/core/memorypool.h"

#include <cstdint>
#include <cstring>

#include "menu_engine/core/engineclasses.h"

namespace sorvo {

namespace {

// The link word of a free object: the next free object. Objects are only 4-aligned when their
// class is, so the word is copied rather than accessed in place.
void* NextFree(const void* pvObject) {
    void* pvNext;
    std::memcpy(&pvNext, pvObject, sizeof pvNext);
    return pvNext;
}

// The copy overwrites the first sizeof(void*) bytes, so an object must be at least that large and
// no longer in use.
void SetNextFree(void* pvObject, void* pvNext) { std::memcpy(pvObject, &pvNext, sizeof pvNext); }

}  // namespace

void MemoryPoolImpl::Initialize() { m_bInitialized = true; }

void MemoryPoolImpl::UnInitialize() {
    // The chunks are forgotten, not freed; MemoryPoolList::UnInitialize therefore frees the empty
    // ones first.
    m_poNewest = nullptr;
    m_poOldest = nullptr;
    m_bInitialized = false;
}

bool MemoryPoolImpl::AllocateChunk(unsigned int uiCount, const char* szTag) {
    if (uiCount == 0 || !m_bInitialized) return false;
    // Multiplied in 64 bits: 65536 objects of 65536 bytes give 2^32 and are refused, where 32 bits
    // would wrap to 0.
    const uint64_t size = static_cast<uint64_t>(uiCount) * m_uiObjectSize;
    if (size > UINT32_MAX) return false;
    unsigned char* pucBlock = static_cast<unsigned char*>(Malloc(static_cast<std::size_t>(size), szTag));
    if (!pucBlock) return false;
    Chunk* poChunk = static_cast<Chunk*>(Malloc(sizeof(Chunk)));
    if (!poChunk) {
        Free(pucBlock);
        return false;
    }
    *poChunk = Chunk{pucBlock, pucBlock + size, pucBlock, 0, uiCount, m_poNewest, nullptr};
    if (m_poNewest)
        m_poNewest->m_poNewer = poChunk;
    else
        m_poOldest = poChunk;
    m_poNewest = poChunk;
    // With 3 objects of 16 bytes the links run from offset 0 to 16 to 32 and end in null.
    for (unsigned int i = 0; i < uiCount; ++i) {
        unsigned char* pucObject = pucBlock + static_cast<std::size_t>(i) * m_uiObjectSize;
        SetNextFree(pucObject, i + 1 < uiCount ? pucObject + m_uiObjectSize : nullptr);
    }
    m_bEnabled = true;
    return true;
}

void* MemoryPoolImpl::TakeFrom(Chunk* poChunk) {
    void* pvObject = poChunk->m_pvFreeHead;
    poChunk->m_pvFreeHead = NextFree(pvObject);
    ++poChunk->m_uiUsedCount;
    return pvObject;
}

void* MemoryPoolImpl::AllocateObject() {
    // With granularity 0 the pool does not grow by itself: only the newest chunk is tried, then
    // the heap.
    if (m_uiGranularity == 0) {
        if (m_poNewest && m_poNewest->m_pvFreeHead) return TakeFrom(m_poNewest);
        return Malloc(m_uiObjectSize);
    }
    for (Chunk* poChunk = m_poNewest; poChunk; poChunk = poChunk->m_poOlder)
        if (poChunk->m_pvFreeHead) return TakeFrom(poChunk);
    if (AllocateChunk(m_uiGranularity, m_szTag)) return TakeFrom(m_poNewest);
    return Malloc(m_uiObjectSize);
}

MemoryPoolImpl::Chunk* MemoryPoolImpl::FindChunk(const void* pv) const {
    // Compared as integers, since < between pointers into different blocks has no specified
    // result.
    const uintptr_t address = reinterpret_cast<uintptr_t>(pv);
    for (Chunk* poChunk = m_poNewest; poChunk; poChunk = poChunk->m_poOlder)
        if (reinterpret_cast<uintptr_t>(poChunk->m_pucBegin) <= address &&
            address < reinterpret_cast<uintptr_t>(poChunk->m_pucEnd))
            return poChunk;
    return nullptr;
}

bool MemoryPoolImpl::ContainsObject(const void* pv) const { return pv && FindChunk(pv); }

void MemoryPoolImpl::FreeObject(void* pv) {
    if (Chunk* poChunk = pv ? FindChunk(pv) : nullptr) ReturnTo(poChunk, pv);
}

void MemoryPoolImpl::ReturnTo(Chunk* poChunk, void* pv) {
    // At 0 the whole chunk is already on the free list; going on would wrap the unsigned count.
    if (poChunk->m_uiUsedCount == 0) return;
    --poChunk->m_uiUsedCount;
    SetNextFree(pv, poChunk->m_pvFreeHead);
    poChunk->m_pvFreeHead = pv;
    if (m_uiGranularity == 0 && poChunk->m_uiUsedCount == 0) {
        Unlink(poChunk);
        FreeChunk(poChunk);
    }
}

void MemoryPoolImpl::FreeEmptyChunks() {
    Chunk* poChunk = m_poOldest;
    while (poChunk) {
        // Read first, because FreeChunk releases the record that holds the link.
        Chunk* poNewer = poChunk->m_poNewer;
        if (poChunk->m_uiUsedCount == 0) {
            Unlink(poChunk);
            FreeChunk(poChunk);
        }
        poChunk = poNewer;
    }
}

unsigned int MemoryPoolImpl::GetChunkCount() const {
    unsigned int uiCount = 0;
    for (const Chunk* poChunk = m_poNewest; poChunk; poChunk = poChunk->m_poOlder) ++uiCount;
    return uiCount;
}

void MemoryPoolImpl::Unlink(Chunk* poChunk) {
    if (poChunk->m_poNewer)
        poChunk->m_poNewer->m_poOlder = poChunk->m_poOlder;
    else
        m_poNewest = poChunk->m_poOlder;
    if (poChunk->m_poOlder)
        poChunk->m_poOlder->m_poNewer = poChunk->m_poNewer;
    else
        m_poOldest = poChunk->m_poNewer;
}

void MemoryPoolImpl::FreeChunk(Chunk* poChunk) {
    Free(poChunk->m_pucBegin);
    Free(poChunk);
}

void MemoryPoolList::Add(MemoryPoolImpl* poPool) {
    if (!poPool) return;
    // Adding a pool twice would reset its m_poNext and cut off the pools behind it.
    for (MemoryPoolImpl* poIn = m_poFirst; poIn; poIn = poIn->m_poNext)
        if (poIn == poPool) return;
    poPool->m_poNext = nullptr;
    if (m_poLast)
        m_poLast->m_poNext = poPool;
    else
        m_poFirst = poPool;
    m_poLast = poPool;
}

void MemoryPoolList::Initialize() {
    // The pools are initialized before chunks are made, since AllocateChunk refuses an
    // uninitialized pool.
    for (MemoryPoolImpl* poPool = m_poFirst; poPool; poPool = poPool->m_poNext) poPool->Initialize();
    AllocateDefaultPoolChunks();
}

void MemoryPoolList::AllocateDefaultPoolChunks() {
    for (MemoryPoolImpl* poPool = m_poFirst; poPool; poPool = poPool->m_poNext)
        if (poPool->m_uiGranularity != 0) poPool->AllocateChunk(poPool->m_uiGranularity, poPool->m_szTag);
}

void MemoryPoolList::FreeEmptyPoolChunks() {
    for (MemoryPoolImpl* poPool = m_poFirst; poPool; poPool = poPool->m_poNext) poPool->FreeEmptyChunks();
}

void MemoryPoolList::UnInitialize() {
    FreeEmptyPoolChunks();
    for (MemoryPoolImpl* poPool = m_poFirst; poPool; poPool = poPool->m_poNext) poPool->UnInitialize();
}

MemoryPoolList& MemoryPoolManager::GetList() {
    static MemoryPoolList s_oList;
    // Runs once, on the first call. The list is passed in because a call to GetList from within
    // the registration would re-enter this initialization.
    static const bool s_bRegistered = (RegisterEnginePools(s_oList), true);
    (void)s_bRegistered;
    return s_oList;
}

}  // namespace sorvo
