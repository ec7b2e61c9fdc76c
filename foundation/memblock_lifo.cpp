/*
 * Manages a buffer as a stack of allocations growing upward from its start. In front of each
 * allocation lies a four-byte word holding the offset of the allocation below it and a mark for
 * freed ones, so the stack is a linked list inside the buffer, with m_uiLast as its head. Frees
 * may come in another order: a buried allocation is only marked, and its space returns when
 * everything above it has been freed.
 */
#include "foundation/memblock_lifo.h"

#include <cstdint>

#include "foundation/error.h"

namespace {
const char* const kFile = "MEM_Block_LIFO";
}

int MEM_Block_LIFO::Init(void* pvBuffer, unsigned int uiSize, const char* szName) {
    if (!pvBuffer || !uiSize) {
        error_expanded(kFile, __LINE__, "Invalid block initialization");
        return 0;
    }
    m_pucBuffer = static_cast<unsigned char*>(pvBuffer);
    m_uiSize = uiSize;
    m_szName = szName;
    Reset();
    return 1;
}

void MEM_Block_LIFO::End() {
    // Unpoison while the address is still known, so that the buffer's next owner can use the
    // memory.
    if (m_pucBuffer) MemUnpoison(m_pucBuffer, m_uiSize);
    m_pucBuffer = nullptr;
    m_uiSize = m_uiUsed = m_uiFree = m_uiMaxUsed = m_uiAbsMaxUsed = 0;
    m_uiTop = m_uiLast = 0;
    m_szName = nullptr;
}

void MEM_Block_LIFO::Reset() {
    m_uiTop = m_uiLast = m_uiUsed = m_uiMaxUsed = 0;
    m_uiFree = m_uiSize;
    if (m_pucBuffer) MemClearReleased(m_pucBuffer, m_uiSize);
}

void* MEM_Block_LIFO::pAllocate(unsigned int uiSize, unsigned int uiAlignment) {
    if (!uiSize) return nullptr;
    if (!m_pucBuffer) {
        error_expanded(kFile, __LINE__, "Unable to allocate in a not initialized memory block");
        return nullptr;
    }
    if (static_cast<uint64_t>(m_uiTop) + 4 >= m_uiSize) return nullptr;
    const uint64_t uiAlign = uiAlignment ? uiAlignment : 1;
    // With top 0, alignment 32 and size 100 the start is 35 / 32 * 32 = 32 and the end 132, with
    // the link word at 28; 10 more bytes start at 160. The 64-bit sums keep a huge size from
    // wrapping past the test below.
    const uint64_t uiStart = (m_uiTop + 4 + uiAlign - 1) / uiAlign * uiAlign;
    const uint64_t uiEnd = uiStart + uiSize;
    // An allocation may not end on the block's last byte boundary.
    if (uiEnd >= m_uiSize) return nullptr;

    MemPokeWord(m_pucBuffer + uiStart - 4, m_uiLast);
    m_uiLast = static_cast<unsigned int>(uiStart);
    m_uiTop = m_uiUsed = static_cast<unsigned int>(uiEnd);
    m_uiFree = m_uiSize - m_uiTop;
    if (m_uiUsed > m_uiMaxUsed) m_uiMaxUsed = m_uiUsed;
    if (m_uiUsed > m_uiAbsMaxUsed) m_uiAbsMaxUsed = m_uiUsed;
    MemUnpoison(m_pucBuffer + uiStart, uiSize);
    return m_pucBuffer + uiStart;
}

bool MEM_Block_LIFO::bFindLive(unsigned int uiOff, unsigned int& uiAbove) const {
    // An allocation marked freed is still found while it is on the stack, so callers test the mark
    // themselves.
    uiAbove = 0;
    if (!m_pucBuffer || uiOff < 4 || uiOff >= m_uiTop) return false;
    // The stack's links run down through strictly lower offsets.
    unsigned int uiCur = m_uiLast;
    while (uiCur > uiOff) {
        const unsigned int uiPrev = uiLink(uiCur) & ~kFreedBit;
        if (uiPrev >= uiCur) return false;  // a damaged link: stop rather than loop
        uiAbove = uiCur;
        uiCur = uiPrev;
    }
    return uiCur == uiOff;
}

void MEM_Block_LIFO::Free(void* p) {
    if (!p) {
        error_expanded(kFile, __LINE__, "Trying to free a NULL pointer");
        return;
    }
    const uintptr_t uiAddr = reinterpret_cast<uintptr_t>(p);
    const uintptr_t uiBase = reinterpret_cast<uintptr_t>(m_pucBuffer);
    // Offset 0 stands for a pointer outside the buffer; bFindLive refuses it, as each allocation
    // starts at offset 4 or above.
    unsigned int uiOff = uiAddr >= uiBase && uiAddr - uiBase < m_uiSize ? static_cast<unsigned int>(uiAddr - uiBase) : 0;
    unsigned int uiAbove = 0;
    // The pointer must start an allocation still on the stack, and not one already freed.
    if (!bFindLive(uiOff, uiAbove)) {
        error_expanded(kFile, __LINE__, "Trying to free a pointer that is not a live allocation of block %s",
                       m_szName ? m_szName : "(unnamed)");
        return;
    }
    if (uiLink(uiOff) & kFreedBit) {
        error_expanded(kFile, __LINE__, "Trying to free an already freed pointer");
        return;
    }
    MemPokeWord(m_pucBuffer + uiOff - 4, uiLink(uiOff) | kFreedBit);
    const unsigned int uiOldTop = m_uiTop;
    MemPoison(p, (uiAbove ? uiAbove - 4 : uiOldTop) - uiOff);
    if (uiOff != m_uiLast) return;

    // The most recent allocation: pop it with every freed allocation right below it.
    while (uiOff != 0 && (uiLink(uiOff) & kFreedBit)) {
        // The header goes too: with allocations at 32 and 160, freeing the upper one lowers the
        // top to 156, not 132. If the lower one was already marked, the walk goes on to offset 0.
        m_uiTop = uiOff - 4;
        uiOff = uiLink(uiOff) & ~kFreedBit;
        m_uiLast = uiOff;
    }
    if (uiOff == 0) m_uiTop = 0;
    m_uiUsed = m_uiTop;
    m_uiFree = m_uiSize - m_uiTop;
    // Only after the walk, since the zero-fill wipes the links it reads.
    MemClearReleased(m_pucBuffer + m_uiTop, uiOldTop - m_uiTop);
}

bool MEM_Block_LIFO::bBelongs(const void* p) const {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return m_pucBuffer && b >= m_pucBuffer && b <= m_pucBuffer + m_uiSize;
}

unsigned int MEM_Block_LIFO::uiAllocationSize(const void* p) const {
    const uintptr_t uiAddr = reinterpret_cast<uintptr_t>(p);
    const uintptr_t uiBase = reinterpret_cast<uintptr_t>(m_pucBuffer);
    if (uiAddr < uiBase || uiAddr - uiBase >= m_uiSize) return 0;
    const unsigned int uiOff = static_cast<unsigned int>(uiAddr - uiBase);
    unsigned int uiAbove = 0;
    if (!bFindLive(uiOff, uiAbove) || (uiLink(uiOff) & kFreedBit)) return 0;
    // Reaches up to the next header, so alignment padding counts: 124 for the 100 bytes at 32 with
    // a neighbour at 160.
    return (uiAbove ? uiAbove - 4 : m_uiTop) - uiOff;
}
