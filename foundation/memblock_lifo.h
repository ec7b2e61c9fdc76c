// Last-in-first-out allocation policy: a stack in the block's buffer. Each allocation is preceded
// by a 32-bit link word holding the offset of the previous allocation (bits 0-30) and a freed flag
// (bit 31). Space comes back only when the most recent allocation is freed, together with every
// freed allocation right below it.
#pragma once
#include "foundation/memblock_block.h"

class MEM_Block_LIFO : public MEM_Block {
public:
    MEM_Block_LIFO() { End(); }

    int Init(void* pvBuffer, unsigned int uiSize, const char* szName) override;
    void End() override;
    void Reset() override;
    void* pAllocate(unsigned int uiSize, unsigned int uiAlignment) override;
    void Free(void* p) override;
    bool bBelongs(const void* p) const override;
    void* pBuffer() const override { return m_pucBuffer; }
    void* pBase() const override { return pBuffer(); }
    unsigned int uiSize() const override { return m_uiSize; }
    unsigned int uiUsed() const override { return m_uiUsed; }
    unsigned int uiMaxUsed() const override { return m_uiMaxUsed; }
    unsigned int uiAbsMaxUsed() const override { return m_uiAbsMaxUsed; }
    unsigned int uiFree() const override { return m_uiFree; }
    const char* szGetName() const override { return m_szName; }
    unsigned int uiAllocationSize(const void* p) const override;

    // Offsets of the stack top and of the most recent allocation still on the stack (0: none).
    unsigned int uiTop() const { return m_uiTop; }
    unsigned int uiLast() const { return m_uiLast; }

protected:
    static constexpr unsigned int kFreedBit = 0x80000000u;

    // Finds the live allocation at offset uiOff: true when it is one, with the offset of the
    // allocation right above it (0 when it is the most recent one).
    bool bFindLive(unsigned int uiOff, unsigned int& uiAbove) const;
    unsigned int uiLink(unsigned int uiOff) const { return MemPeekWord(m_pucBuffer + uiOff - 4); }

    const char* m_szName = nullptr;
    unsigned char* m_pucBuffer = nullptr;
    unsigned int m_uiSize = 0;
    unsigned int m_uiUsed = 0;
    unsigned int m_uiFree = 0;
    unsigned int m_uiMaxUsed = 0;
    unsigned int m_uiAbsMaxUsed = 0;
    unsigned int m_uiTop = 0;
    unsigned int m_uiLast = 0;
};
