// List allocation policy: a table of chunk descriptors at the start of the buffer (1% of its size,
// 16 bytes each) covers the data area without gaps, ordered by strictly descending address.
// Allocation splits a free chunk (taking its low end); release merges free neighbours. The table's
// unused descriptors lie between its entries where it last changed: allocations split the same
// chunk again and again, and each new descriptor goes there without moving the others.
// MEM_Block_LIST_FF takes the first free chunk that fits, MEM_Block_LIST_BF the best one.
#pragma once
#include "foundation/memblock_block.h"

struct MEM_ListDescriptor {
    unsigned int uiState;  // 0 free, 1 allocated
    unsigned int uiSize;
    unsigned char* pucAddress;
};
static_assert(sizeof(MEM_ListDescriptor) == 16, "a descriptor takes 16 bytes of the table");

class MEM_Block_LIST : public MEM_Block {
public:
    MEM_Block_LIST() { End(); }

    int Init(void* pvBuffer, unsigned int uiSize, const char* szName) override;
    void End() override;
    void Reset() override;
    void Free(void* p) override;
    bool bBelongs(const void* p) const override;
    void* pBuffer() const override { return m_pTable; }
    void* pBase() const override { return m_pucData; }
    unsigned int uiSize() const override { return m_uiDataSize + uiTableBytes(); }
    unsigned int uiUsed() const override { return m_uiUsed + uiTableBytes(); }
    unsigned int uiMaxUsed() const override { return m_uiMaxUsed + uiTableBytes(); }
    unsigned int uiAbsMaxUsed() const override { return m_uiAbsMaxUsed + uiTableBytes(); }
    // The data area's free bytes less the table (never below 0).
    unsigned int uiFree() const override { return m_uiFree > uiTableBytes() ? m_uiFree - uiTableBytes() : 0; }
    const char* szGetName() const override { return m_szName; }
    unsigned int uiAllocationSize(const void* p) const override;

    void Consume(int iBytes);
    // Index of the descriptor whose chunk starts at p, or the descriptor count when none does.
    unsigned int uiFindPointer(unsigned char* p) const;

    unsigned int uiCapacity() const { return m_uiCapacity; }
    unsigned int uiCount() const { return m_uiCount; }
    // A copy of descriptor i (i below the count).
    MEM_ListDescriptor Descriptor(unsigned int i) const;

protected:
    // Allocation shared by both variants; they differ in the choice of the free chunk.
    void* pAllocateFit(unsigned int uiSize, unsigned int uiAlignment, bool bBestFit, const char* szFile);

private:
    // Opens the (poisoned) descriptor table for the duration of one operation.
    struct TableAccess {
        explicit TableAccess(const MEM_Block_LIST& b) : m_b(b) { MemUnpoison(b.m_pTable, b.uiTableBytes()); }
        ~TableAccess() { MemPoison(m_b.m_pTable, m_b.uiTableBytes()); }
        const MEM_Block_LIST& m_b;
    };

    unsigned int uiTableBytes() const { return m_uiCapacity * sizeof(MEM_ListDescriptor); }
    // Descriptor i of the table in address order; the unused ones lie before the table's entry
    // m_uiGap.
    MEM_ListDescriptor& At(unsigned int i) const {
        return m_pTable[i < m_uiGap ? i : i + (m_uiCapacity - m_uiCount)];
    }
    // Moves the unused descriptors to just before descriptor i (i up to the count).
    void MoveGap(unsigned int i);
    unsigned int uiFind(const unsigned char* p) const;
    void Insert(unsigned int i, const MEM_ListDescriptor& d);
    void Remove(unsigned int i);

    const char* m_szName = nullptr;
    unsigned char* m_pucData = nullptr;
    unsigned int m_uiDataSize = 0;
    unsigned int m_uiUsed = 0;
    unsigned int m_uiFree = 0;
    unsigned int m_uiMaxUsed = 0;
    unsigned int m_uiAbsMaxUsed = 0;
    unsigned int m_uiCapacity = 0;
    unsigned int m_uiCount = 0;
    unsigned int m_uiGap = 0;
    MEM_ListDescriptor* m_pTable = nullptr;
};

class MEM_Block_LIST_FF : public MEM_Block_LIST {
public:
    void* pAllocate(unsigned int uiSize, unsigned int uiAlignment) override;
};

class MEM_Block_LIST_BF : public MEM_Block_LIST {
public:
    void* pAllocate(unsigned int uiSize, unsigned int uiAlignment) override;
};
