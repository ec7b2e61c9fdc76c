/*
 * Serves allocations from one buffer split into a descriptor table and a data area. Init lays out
 * both parts, and Reset turns the data area into a single free chunk. pAllocateFit then marks or
 * splits a free chunk for both variants, and Free finds a chunk by its start address and merges it
 * with free neighbours. Entries are reached through At, which skips the unused ones that Insert
 * and Remove shift to the place of change. The public calls that use the table open it with
 * TableAccess first, and the private helpers rely on that.
 */
#include "foundation/memblock_list.h"

#include <cstdint>
#include <cstring>

#include "foundation/error.h"

namespace {
const char* const kListFile = "MEM_Block_LIST";
}

int MEM_Block_LIST::Init(void* pvBuffer, unsigned int uiSize, const char* szName) {
    if (!pvBuffer || !uiSize) {
        error_expanded(kListFile, __LINE__, "Invalid block initialization");
        return 0;
    }
    // 1% of the size as descriptors, in single precision, at least one.
    const float fCapacity = static_cast<float>(uiSize) * 0.01f;
    // The 1% counts descriptors, not bytes: a buffer of 100000 bytes gets 1000 descriptors, which
    // take 16000 bytes and leave 84000 for data.
    unsigned int uiCapacity = static_cast<unsigned int>(fCapacity);
    if (uiCapacity < 1) uiCapacity = 1;
    // The table must leave a data area.
    if (static_cast<uint64_t>(uiCapacity) * sizeof(MEM_ListDescriptor) >= uiSize) {
        error_expanded(kListFile, __LINE__, "Invalid block initialization");
        return 0;
    }
    m_pTable = static_cast<MEM_ListDescriptor*>(pvBuffer);
    m_uiCapacity = uiCapacity;
    m_pucData = static_cast<unsigned char*>(pvBuffer) + uiTableBytes();
    m_uiDataSize = uiSize - uiTableBytes();
    m_szName = szName;
    Reset();
    return 1;
}

void MEM_Block_LIST::End() {
    // The buffer is opened before the fields are cleared because its length is computed from them.
    // The constructor also passes here, with a null table.
    if (m_pTable) MemUnpoison(m_pTable, uiTableBytes() + m_uiDataSize);
    m_pucData = nullptr;
    m_uiDataSize = m_uiUsed = m_uiFree = m_uiMaxUsed = m_uiAbsMaxUsed = 0;
    m_uiCapacity = m_uiCount = m_uiGap = 0;
    m_pTable = nullptr;
    m_szName = nullptr;
}

void MEM_Block_LIST::Reset() {
    // m_uiAbsMaxUsed is left alone, so that peak spans resets until End clears it.
    m_uiUsed = m_uiMaxUsed = 0;
    m_uiFree = m_uiDataSize;
    if (!m_pTable) return;
    MemClearReleased(m_pucData, m_uiDataSize);
    TableAccess table(*this);
    m_pTable[0] = MEM_ListDescriptor{0, m_uiDataSize, m_pucData};
    m_uiCount = m_uiGap = 1;
}

void MEM_Block_LIST::Consume(int iBytes) {
    m_uiUsed += iBytes;
    m_uiFree -= iBytes;
    if (m_uiUsed > m_uiMaxUsed) m_uiMaxUsed = m_uiUsed;
    if (m_uiUsed > m_uiAbsMaxUsed) m_uiAbsMaxUsed = m_uiUsed;
}

// Needs the table open and does not open it itself: the end of a nested TableAccess would close
// the table while the caller still uses it.
unsigned int MEM_Block_LIST::uiFind(const unsigned char* p) const {
    // Search by halving; addresses descend through the table.
    unsigned int uiLo = 0, uiHi = m_uiCount;
    while (uiLo < uiHi) {
        const unsigned int uiMid = uiLo + (uiHi - uiLo) / 2;
        const unsigned char* a = At(uiMid).pucAddress;
        if (a == p) return uiMid;
        if (a > p)
            uiLo = uiMid + 1;
        else
            uiHi = uiMid;
    }
    return m_uiCount;
}

unsigned int MEM_Block_LIST::uiFindPointer(unsigned char* p) const {
    TableAccess table(*this);
    return uiFind(p);
}

MEM_ListDescriptor MEM_Block_LIST::Descriptor(unsigned int i) const {
    TableAccess table(*this);
    return i < m_uiCount ? At(i) : MEM_ListDescriptor{0, 0, nullptr};
}

// Entries between the old and the new gap position slide across the unused slots. With capacity 8,
// count 5 and gap 2, entries 2 to 4 sit in slots 5 to 7; MoveGap(4) copies entries 2 and 3 down to
// slots 2 and 3 and leaves entry 4 in slot 7.
void MEM_Block_LIST::MoveGap(unsigned int i) {
    const unsigned int uiUnused = m_uiCapacity - m_uiCount;
    if (i < m_uiGap)
        std::memmove(m_pTable + i + uiUnused, m_pTable + i, (m_uiGap - i) * sizeof(MEM_ListDescriptor));
    else if (i > m_uiGap)
        std::memmove(m_pTable + m_uiGap, m_pTable + m_uiGap + uiUnused, (i - m_uiGap) * sizeof(MEM_ListDescriptor));
    m_uiGap = i;
}

void MEM_Block_LIST::Insert(unsigned int i, const MEM_ListDescriptor& d) {
    MoveGap(i);
    m_pTable[i] = d;
    // Gap and count grow together, so At still finds the entries behind the gap in their old
    // slots. The caller must have made sure that a slot is unused.
    ++m_uiGap;
    ++m_uiCount;
}

void MEM_Block_LIST::Remove(unsigned int i) {
    MoveGap(i + 1);
    --m_uiGap;
    --m_uiCount;
}

void* MEM_Block_LIST::pAllocateFit(unsigned int uiSize, unsigned int uiAlignment, bool bBestFit, const char* szFile) {
    if (!uiSize) return nullptr;
    if (!m_pucData) {
        error_expanded(szFile, __LINE__, "Unable to allocate in a not initialized memory block");
        return nullptr;
    }
    const uint64_t uiAlign = uiAlignment ? uiAlignment : 1;
    // The size is rounded up to a multiple of the alignment, 100 at 32 giving 128, in 64 bits so
    // that a huge request cannot wrap to a small one.
    const uint64_t uiRounded = (uiSize + uiAlign - 1) / uiAlign * uiAlign;
    if (uiRounded > m_uiDataSize) return nullptr;
    const unsigned int n = static_cast<unsigned int>(uiRounded);

    TableAccess table(*this);
    unsigned int uiChosen = m_uiCount;
    for (unsigned int i = 0; i < m_uiCount; ++i) {
        const MEM_ListDescriptor& d = At(i);
        if (d.uiState != 0 || d.uiSize < n) continue;
        if (!bBestFit || d.uiSize == n) {
            uiChosen = i;
            break;
        }
        // The strict comparison keeps the earlier of two equal chunks, which is the one at the
        // higher address.
        if (uiChosen == m_uiCount || d.uiSize < At(uiChosen).uiSize) uiChosen = i;
    }
    if (uiChosen == m_uiCount) return nullptr;

    MEM_ListDescriptor& d = At(uiChosen);
    unsigned char* pucResult = d.pucAddress;
    if (d.uiSize != n) {
        // A split: the allocation takes the low end, in a new descriptor right after the chunk.
        if (m_uiCount + 1 >= m_uiCapacity) return nullptr;
        // The old address is copied before the free chunk moves up past it. Taking 64 bytes from a
        // free chunk of 1000 at offset 0 leaves 936 free at offset 64. Insert may shift entries,
        // so d must not be used after it.
        const MEM_ListDescriptor taken{1, n, d.pucAddress};
        d.uiSize -= n;
        d.pucAddress += n;
        Insert(uiChosen + 1, taken);
    } else {
        d.uiState = 1;
    }
    Consume(static_cast<int>(n));
    MemUnpoison(pucResult, uiSize);
    return pucResult;
}

void MEM_Block_LIST::Free(void* p) {
    if (!p) {
        error_expanded(kListFile, __LINE__, "Trying to free a NULL pointer");
        return;
    }
    TableAccess table(*this);
    unsigned int i = uiFind(static_cast<unsigned char*>(p));
    if (i == m_uiCount) {
        error_expanded(kListFile, __LINE__, "MEMMgr: Invalid pointer to free");
        return;
    }
    MEM_ListDescriptor& d = At(i);
    // A second free is recognised here only while a free chunk still starts at p. Once that chunk
    // has merged with the one below, the search above fails instead.
    if (d.uiState != 1) {
        error_expanded(kListFile, __LINE__, "MEMMgr: Already freed pointer");
        return;
    }
    d.uiState = 0;
    m_uiUsed -= d.uiSize;
    m_uiFree += d.uiSize;
    MemPoison(d.pucAddress, d.uiSize);
    // Merge with the free chunk above, then with the free chunk below.
    if (i > 0 && At(i - 1).uiState == 0) {
        MEM_ListDescriptor& above = At(i - 1);
        above.uiSize += At(i).uiSize;
        above.pucAddress = At(i).pucAddress;
        Remove(i);
        --i;
    }
    if (i + 1 < m_uiCount && At(i + 1).uiState == 0) {
        // Taken as a copy because Remove may shift entries, which would leave a reference pointing
        // at the wrong slot.
        const MEM_ListDescriptor below = At(i + 1);
        Remove(i + 1);
        MEM_ListDescriptor& merged = At(i);
        merged.uiSize += below.uiSize;
        merged.pucAddress = below.pucAddress;
    }
}

bool MEM_Block_LIST::bBelongs(const void* p) const {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return m_pucData && b >= m_pucData && b <= m_pucData + m_uiDataSize;
}

unsigned int MEM_Block_LIST::uiAllocationSize(const void* p) const {
    if (!m_pTable) return 0;
    TableAccess table(*this);
    const unsigned int i = uiFind(static_cast<const unsigned char*>(p));
    return i < m_uiCount && At(i).uiState == 1 ? At(i).uiSize : 0;
}

void* MEM_Block_LIST_FF::pAllocate(unsigned int uiSize, unsigned int uiAlignment) {
    return pAllocateFit(uiSize, uiAlignment, false, "MEM_Block_LIST_FF");
}

void* MEM_Block_LIST_BF::pAllocate(unsigned int uiSize, unsigned int uiAlignment) {
    return pAllocateFit(uiSize, uiAlignment, true, "MEM_Block_LIST_BF");
}
