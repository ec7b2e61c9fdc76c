/*
 * Hands out 32-byte aligned blocks from one fixed pool, tracked in a table that lies outside the
 * pool memory itself. The table covers the whole pool without gaps: allocating splits a free
 * entry, freeing joins it with free neighbours, and lookups search it by address. The public
 * functions take the pool's lock before they touch its state, and the pool's own methods rely on
 * that. The first allocation with a valid size obtains the memory, and until then lookups find
 * nothing.
 */
#include "sound/engine/output/sndsamplemem.h"

#include <mutex>

#include "sdk/os/os_alloc.h"

namespace {

constexpr uint32_t kAlign = 32;
// Bounds used and free entries together, since the table cannot grow.
constexpr uint32_t kMaxBlocks = 1024;

// The pool's blocks in address order: offset, size, used. A free block is merged with its free
// neighbours, so two free blocks never touch.
struct Block {
    uint32_t ulOffset;
    uint32_t ulSize;
    bool bUsed;
};

struct Pool {
    std::mutex oMutex;
    uint8_t* pucBase = nullptr;
    bool bTried = false;
    Block astBlocks[kMaxBlocks];
    uint32_t ulCount = 0;
    uint32_t ulInUse = 0;

    bool Ready() {
        if (bTried) return pucBase != nullptr;
        // Set before the attempt, so a failure is remembered and later calls return false without
        // trying again.
        bTried = true;
        void* pv = nullptr;
        // The extra 32 bytes leave room to round the start up, which moves it by at most 31.
        if (__OSCurrHeap >= 0) pv = OSAllocFromHeap(__OSCurrHeap, SND_C_SAMPLE_MEMORY_SIZE + kAlign);
        if (!pv) {
            auto* pucHi = static_cast<uint8_t*>(OSGetMEM2ArenaHi());
            auto* pucLo = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
            if (pucHi && pucLo && static_cast<uint32_t>(pucHi - pucLo) >= SND_C_SAMPLE_MEMORY_SIZE + kAlign) {
                pv = pucHi - SND_C_SAMPLE_MEMORY_SIZE - kAlign;
                // Lowering the arena's top reserves the range, so that later users of the arena do
                // not receive it.
                OSSetMEM2ArenaHi(pv);
            }
        }
        if (!pv) return false;
        pucBase = reinterpret_cast<uint8_t*>(OSRoundUp32B(pv));
        astBlocks[0] = {0, SND_C_SAMPLE_MEMORY_SIZE, false};
        ulCount = 1;
        return true;
    }

    // Accepts addresses inside a block as well as its start, and returns the table index or -1.
    // Callers that need the exact start compare it themselves.
    int32_t Find(const void* pv) const {
        if (!pucBase || pv < pucBase || pv >= pucBase + SND_C_SAMPLE_MEMORY_SIZE) return -1;
        const auto ulOffset = static_cast<uint32_t>(static_cast<const uint8_t*>(pv) - pucBase);
        for (uint32_t i = 0; i < ulCount; ++i)
            if (astBlocks[i].ulOffset <= ulOffset && ulOffset < astBlocks[i].ulOffset + astBlocks[i].ulSize)
                return static_cast<int32_t>(i);
        return -1;
    }

    void Remove(uint32_t i) {
        for (uint32_t k = i; k + 1 < ulCount; ++k) astBlocks[k] = astBlocks[k + 1];
        --ulCount;
    }
};

Pool& GetPool() {
    static Pool s_oPool;
    return s_oPool;
}

}  // namespace

void* SND_fn_pvAllocSampleMemory(uint32_t ulSize) {
    Pool& p = GetPool();
    std::lock_guard<std::mutex> lock(p.oMutex);
    // The size limit comes before the rounding below, which therefore cannot wrap, and before
    // Ready(), so a refused size does not take the pool.
    if (ulSize == 0 || ulSize > SND_C_SAMPLE_MEMORY_SIZE || !p.Ready()) return nullptr;
    // Sizes 1 to 32 take 32 bytes, 33 takes 64.
    const uint32_t ulWanted = (ulSize + kAlign - 1) & ~(kAlign - 1);
    for (uint32_t i = 0; i < p.ulCount; ++i) {
        Block& b = p.astBlocks[i];
        if (b.bUsed || b.ulSize < ulWanted) continue;
        if (b.ulSize > ulWanted) {
            if (p.ulCount == kMaxBlocks) return nullptr;
            // Shifts the later entries up from the end, so none is overwritten before it is
            // copied, and puts the remainder right after its block to keep address order.
            for (uint32_t k = p.ulCount; k > i + 1; --k) p.astBlocks[k] = p.astBlocks[k - 1];
            ++p.ulCount;
            p.astBlocks[i + 1] = {b.ulOffset + ulWanted, b.ulSize - ulWanted, false};
            b.ulSize = ulWanted;
        }
        b.bUsed = true;
        p.ulInUse += b.ulSize;
        return p.pucBase + b.ulOffset;
    }
    return nullptr;
}

void SND_fn_vFreeSampleMemory(void* pvBlock) {
    Pool& p = GetPool();
    std::lock_guard<std::mutex> lock(p.oMutex);
    const int32_t l = p.Find(pvBlock);
    // Only the exact start of a used block is freed; an inner address or a block already free is
    // ignored.
    if (l < 0 || !p.astBlocks[l].bUsed || p.pucBase + p.astBlocks[l].ulOffset != pvBlock) return;
    auto i = static_cast<uint32_t>(l);
    p.astBlocks[i].bUsed = false;
    p.ulInUse -= p.astBlocks[i].ulSize;
    // The following block is joined first, while index i still names this block; joining with the
    // previous one removes entry i.
    if (i + 1 < p.ulCount && !p.astBlocks[i + 1].bUsed) {
        p.astBlocks[i].ulSize += p.astBlocks[i + 1].ulSize;
        p.Remove(i + 1);
    }
    if (i > 0 && !p.astBlocks[i - 1].bUsed) {
        p.astBlocks[i - 1].ulSize += p.astBlocks[i].ulSize;
        p.Remove(i);
    }
}

bool SND_fn_bIsSampleMemory(const void* pv, uint32_t ulSize) {
    Pool& p = GetPool();
    std::lock_guard<std::mutex> lock(p.oMutex);
    const int32_t l = p.Find(pv);
    if (l < 0 || !p.astBlocks[l].bUsed) return false;
    const Block& b = p.astBlocks[l];
    const auto ulOffset = static_cast<uint32_t>(static_cast<const uint8_t*>(pv) - p.pucBase);
    // Compares with what is left of the block after pv: in a block at 64 of 96 bytes, an address
    // at offset 100 has 60 bytes left.
    return ulSize <= b.ulOffset + b.ulSize - ulOffset;
}

uint32_t SND_fn_ulSampleMemoryInUse() {
    Pool& p = GetPool();
    std::lock_guard<std::mutex> lock(p.oMutex);
    return p.ulInUse;
}
