// The glue between the animation libraries and the game's memory blocks: starts and stops the
// libraries, installs the allocation hooks every library allocation goes through, and keeps which
// block the library allocates in: the phase's main block, or its auxiliary block while motion
// data is loaded or played.
//
// Memory that no block owns is host heap, made only by Realloc for a pointer no block owns; a
// registry of those allocations gives Realloc their size and Free their owner. A block that cannot
// serve a library allocation is a fatal error naming the block and the size: the library never
// gets a null from these hooks.
#pragma once

class CKNMMgr {
public:
    static constexpr unsigned int NO_BLOCK = 0xFFFFFFFFu;
    static constexpr int STATE_STACK_SIZE = 8;

    // Stores the two blocks, installs the hooks and starts both libraries (the importer with
    // them), clears the state stack and selects the game's axis convention.
    static void Init(unsigned int uiMemBlock, unsigned int uiAuxBlock);
    // Shuts both libraries down and forgets the blocks; m_uiMemBlockBuffer keeps its value.
    static void Finish();
    // NO_BLOCK changes nothing.
    static void SetMemBlock(unsigned int uiMemBlock) {
        if (uiMemBlock != NO_BLOCK) m_uiMemBlock = uiMemBlock;
    }

    // The library's hooks. The category, the library's block number, file and line are ignored;
    // the alignment is honoured.
    static void* Alloc(unsigned long ulSize, unsigned short usCategory, unsigned short usAlignment,
                       unsigned short usLibraryBlock, const char* szFile, unsigned int uiLine);
    static void* Realloc(void* p, unsigned long ulSize, unsigned short usCategory, unsigned short usAlignment,
                         unsigned short usLibraryBlock, const char* szFile, unsigned int uiLine);
    // Null and all-ones do nothing.
    static void Free(void* p);

    // The state stack holds STATE_STACK_SIZE flags; a push past it or a pop of an empty stack is
    // warned about and changes nothing. A pop brings back only the flag: m_uiMemBlock keeps what
    // was selected in between.
    static void PushState();
    static void PopState();
    // The auxiliary block (or uiMemBlock when it is not NO_BLOCK) becomes the allocation block;
    // the main block is kept in m_uiMemBlockBuffer.
    static void UseOsMemory(unsigned int uiMemBlock) {
        m_bUseOsMemory = true;
        m_uiMemBlockBuffer = m_uiMemBlock;
        m_uiMemBlock = m_uiMemBlockAux;
        SetMemBlock(uiMemBlock);
    }
    // The kept main block (or uiMemBlock) becomes the allocation block again.
    static void UseMainMemory(unsigned int uiMemBlock) {
        m_bUseOsMemory = false;
        m_uiMemBlock = m_uiMemBlockBuffer;
        SetMemBlock(uiMemBlock);
    }

    // Host heap allocations Realloc made and Free has not released yet (tests).
    static int iGetNbHostAllocations();

    static unsigned int m_uiMemBlock;
    static unsigned int m_uiMemBlockAux;
    static unsigned int m_uiMemBlockBuffer;
    static bool m_bUseOsMemory;
    static bool m_bStateStack[STATE_STACK_SIZE];
    static int m_iCurrentStackPtr;
};

// The game's block index and the library's selection (flag, allocation block and kept main block)
// as they were when the scope began come back when it ends, whatever was selected in between.
// The state stack is pushed and popped in step.
class CKNMMemoryScope {
public:
    CKNMMemoryScope();
    ~CKNMMemoryScope();
    CKNMMemoryScope(const CKNMMemoryScope&) = delete;
    CKNMMemoryScope& operator=(const CKNMMemoryScope&) = delete;

private:
    unsigned int m_uiMemBlock;
    unsigned int m_uiMemBlockBuffer;
    bool m_bUseOsMemory;
};
