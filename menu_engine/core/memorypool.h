// Fixed-size object pools of the menu engine: one static pool per pooled class, carved from
// chunks that come from sorvo::Malloc. Two kinds:
//   - recurrent pools (granularity 32) grow by themselves, one chunk of 32 objects at a time, and
//     serve small, short-lived values;
//   - census pools (granularity 0) never grow by themselves: the package reader gives each one
//     chunk of exactly the package's count of the class, then disables them after the load.
// A class whose pool is disabled takes its objects from sorvo::Malloc; its operator delete sends
// each pointer back to where it came from (the chunk that contains it, else sorvo::Free).
//
// Free objects form an intrusive list through their first pointer-sized word: a fresh chunk hands
// out its objects from the lowest address upwards, and the last object freed is the next one
// handed out. Allocation visits the chunks from the newest to the oldest.
//
// How a class joins a pool:
//   1. in its body:        SORVO_POOLED(Area)
//   2. in its .cpp:        SORVO_DEFINE_CENSUS_POOL(Area);
//                      or  SORVO_DEFINE_RECURRENT_POOL(Item, pooltag::LIST_BOX_ITEM);
//   3. its pool's line in RegisterEnginePools (menu_engine/core/engineclasses.cpp), which puts
//      the engine's pools into the manager's list in one fixed order.
// Pools are constant-initialised statics and never link themselves from their constructors, so
// the list does not depend on the order in which the linker runs static constructors.
#pragma once
#include <cstddef>

#include "menu_engine/core/memory.h"

namespace sorvo {

// Objects in each chunk a recurrent pool adds by itself.
constexpr unsigned int RECURRENT_GRANULARITY = 32;

// The tags of the recurrent pools' chunks (informational; the hooks do not see them).
namespace pooltag {
constexpr const char* SPECIFIC_TYPE = "SpecificType<ClassType> recurrent AllocateChunk";
constexpr const char* SPECIFIC_TYPE_VOID = "SpecificType<void> recurrent AllocateChunk";
constexpr const char* LIST_BOX_ITEM = "sorvo::ListBox::Item, recurrent Pool Allocator";
constexpr const char* ACTION_SERVER_CREATE_ENTRY = "sorvo::ActionServer::CreateEntry, recurrent Pool Allocator";
}  // namespace pooltag

class MemoryPoolImpl {
public:
    // One block of objects. Chunks are linked from the newest to the oldest.
    struct Chunk {
        unsigned char* m_pucBegin;  // the first object
        unsigned char* m_pucEnd;    // one past the last object
        void* m_pvFreeHead;         // the first free object; null when the chunk is full
        unsigned int m_uiUsedCount;
        unsigned int m_uiObjectCount;
        Chunk* m_poOlder;
        Chunk* m_poNewer;
    };

    // The object size is the class's size rounded up to a multiple of 4, and at least one pointer
    // (the link word of a free object). Enabled when the granularity is not 0.
    constexpr MemoryPoolImpl(std::size_t objectSize, unsigned int uiGranularity, const char* szTag)
        : m_bEnabled(uiGranularity != 0),
          m_uiGranularity(uiGranularity),
          m_uiObjectSize(RoundObjectSize(objectSize)),
          m_szTag(szTag) {}
    MemoryPoolImpl(const MemoryPoolImpl&) = delete;
    MemoryPoolImpl& operator=(const MemoryPoolImpl&) = delete;
    // Gives nothing back: the manager's UnInitialize does that while the hooks still work.
    virtual ~MemoryPoolImpl() = default;

    static constexpr unsigned int RoundObjectSize(std::size_t size) {
        const std::size_t rounded = (size + 3) / 4 * 4;
        return static_cast<unsigned int>(rounded < sizeof(void*) ? sizeof(void*) : rounded);
    }

    // Opens the (empty) chunk list; until then the pool adds no chunk.
    void Initialize();
    // Closes the chunk list. Chunks that still hold objects are dropped without going back
    // through the free hook (the objects in them stay valid).
    void UnInitialize();

    // Adds one chunk of `count` objects, newest, and enables the pool. Nothing happens for a count
    // of 0, before Initialize, when count x object size does not fit in 32 bits, or when the hook
    // refuses the block or its record; the pool then stays as it was. True when the chunk was added.
    bool AllocateChunk(unsigned int uiCount, const char* szTag);
    // An object of the pool. A recurrent pool takes it from the newest chunk with room, adding a
    // chunk when all are full; a census pool takes it from its newest chunk. When that is not
    // possible (no chunk, a full census chunk, a refused chunk) the object comes from sorvo::Malloc,
    // which the class's operator delete gives back through sorvo::Free. Null without memory.
    void* AllocateObject();
    // Returns an object to the chunk that contains it; a pointer of no chunk (or null) is ignored.
    // A census chunk whose last object comes back is freed at once.
    void FreeObject(void* pv);
    bool ContainsObject(const void* pv) const;
    // Frees every chunk without objects in use, from the oldest to the newest.
    void FreeEmptyChunks();

    void Enable(bool bEnable) { m_bEnabled = bEnable; }
    bool IsEnabled() const { return m_bEnabled; }
    unsigned int GetChunkGranularity() const { return m_uiGranularity; }
    const char* GetRecurrentTag() const { return m_szTag; }
    unsigned int GetObjectSize() const { return m_uiObjectSize; }
    bool IsInitialized() const { return m_bInitialized; }
    const Chunk* GetNewestChunk() const { return m_poNewest; }
    unsigned int GetChunkCount() const;
    MemoryPoolImpl* GetNext() const { return m_poNext; }

    // The class's operator new and delete. A request larger than the pool's objects (a derived
    // class without a pool of its own) goes to sorvo::Malloc.
    void* New(std::size_t size) { return m_bEnabled && size <= m_uiObjectSize ? AllocateObject() : Malloc(size); }
    void Delete(void* pv) {
        if (Chunk* poChunk = pv ? FindChunk(pv) : nullptr)
            ReturnTo(poChunk, pv);
        else
            Free(pv);
    }

private:
    friend class MemoryPoolList;

    Chunk* FindChunk(const void* pv) const;
    void* TakeFrom(Chunk* poChunk);
    void ReturnTo(Chunk* poChunk, void* pv);
    void Unlink(Chunk* poChunk);
    static void FreeChunk(Chunk* poChunk);

    Chunk* m_poNewest = nullptr;
    Chunk* m_poOldest = nullptr;
    bool m_bInitialized = false;
    bool m_bEnabled;
    unsigned int m_uiGranularity;
    unsigned int m_uiObjectSize;
    const char* m_szTag;
    MemoryPoolImpl* m_poNext = nullptr;
};

template <class T>
class MemoryPool : public MemoryPoolImpl {
public:
    constexpr MemoryPool(unsigned int uiGranularity, const char* szTag)
        : MemoryPoolImpl(sizeof(T), uiGranularity, szTag) {}
};

// A list of pools, linked through the pools' next field in the order they were added.
class MemoryPoolList {
public:
    constexpr MemoryPoolList() = default;

    // Appends the pool; a pool already in the list stays where it is.
    void Add(MemoryPoolImpl* poPool);
    // Initialize of every pool in list order, then AllocateDefaultPoolChunks.
    void Initialize();
    // One chunk of `granularity` objects for every recurrent pool, with its own tag.
    void AllocateDefaultPoolChunks();
    void FreeEmptyPoolChunks();
    // FreeEmptyPoolChunks, then UnInitialize of every pool in list order.
    void UnInitialize();
    MemoryPoolImpl* GetFirst() const { return m_poFirst; }

private:
    MemoryPoolImpl* m_poFirst = nullptr;
    MemoryPoolImpl* m_poLast = nullptr;
};

// The engine's pools (their list is filled from RegisterEnginePools on first use).
class MemoryPoolManager {
public:
    static void Add(MemoryPoolImpl* poPool) { GetList().Add(poPool); }
    static void Initialize() { GetList().Initialize(); }
    static void AllocateDefaultPoolChunks() { GetList().AllocateDefaultPoolChunks(); }
    static void FreeEmptyPoolChunks() { GetList().FreeEmptyPoolChunks(); }
    static void UnInitialize() { GetList().UnInitialize(); }
    static MemoryPoolList& GetList();
};

}  // namespace sorvo

// In a class body: the class's objects come from its pool (ms_pool) while the pool is enabled.
#define SORVO_POOLED(Class)                                                                      \
public:                                                                                          \
    static ::sorvo::MemoryPool<Class> ms_pool;                                                   \
    static void* operator new(std::size_t size) noexcept { return ms_pool.New(size); }           \
    static void operator delete(void* pv) noexcept { ms_pool.Delete(pv); }

// In the class's .cpp file: its pool.
#define SORVO_DEFINE_CENSUS_POOL(Class) ::sorvo::MemoryPool<Class> Class::ms_pool(0, nullptr)
#define SORVO_DEFINE_RECURRENT_POOL(Class, szTag) \
    ::sorvo::MemoryPool<Class> Class::ms_pool(::sorvo::RECURRENT_GRANULARITY, szTag)
