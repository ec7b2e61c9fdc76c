/*
 * Routes the animation libraries' allocations into the game's memory blocks. Init installs Alloc,
 * Realloc and Free as hooks; Alloc takes from the selected block through pBlockAlloc, while
 * Realloc and Free first ask which block owns a pointer and then look in the registry of host
 * allocations. A pointer known to neither is warned about and not freed. The selection lives in
 * static members, which CKNMMemoryScope saves and puts back around a piece of work.
 */
#include "animation/knmmgr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "animation/core/coordsys.h"
#include "animation/core/system.h"
#include "animation/import/install.h"
#include "animation/library/kinema.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/memblock_block.h"

// NO_BLOCK until Init and again after Finish; an allocation made then is reported as having no
// memory block.
unsigned int CKNMMgr::m_uiMemBlock = CKNMMgr::NO_BLOCK;
unsigned int CKNMMgr::m_uiMemBlockAux = CKNMMgr::NO_BLOCK;
unsigned int CKNMMgr::m_uiMemBlockBuffer = CKNMMgr::NO_BLOCK;
bool CKNMMgr::m_bUseOsMemory = false;
bool CKNMMgr::m_bStateStack[CKNMMgr::STATE_STACK_SIZE] = {};
int CKNMMgr::m_iCurrentStackPtr = 0;

namespace {

void* const kAllOnes = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

// Host heap allocations and their sizes.
std::map<void*, unsigned long>& HostAllocations() {
    static std::map<void*, unsigned long> allocations;
    return allocations;
}

void* pHostAlloc(unsigned long ulSize, unsigned short usAlignment) {
    // posix_memalign takes only powers of two that are multiples of the pointer size. With 8-byte
    // pointers a request for 4 becomes 8, while 48 is not a power of two (48 & 47 = 32) and
    // becomes 32.
    size_t uiAlignment = usAlignment < sizeof(void*) ? sizeof(void*) : usAlignment;
    if (uiAlignment & (uiAlignment - 1)) uiAlignment = 32;
    void* p = nullptr;
    if (posix_memalign(&p, uiAlignment, ulSize ? ulSize : 1) != 0 || !p) {
        error_expanded(ERR_FILE, __LINE__, "CKNMMgr: the host heap cannot give %lu bytes", ulSize);
        // Reached when the error report returns: callers use the result without a null test.
        std::abort();
    }
    HostAllocations()[p] = ulSize;
    return p;
}

// Both callers have found p in the registry before they come here.
void HostFree(void* p) {
    HostAllocations().erase(p);
    std::free(p);
}

void WarnNotFromHeap(void* p) {
    warning_expanded(ERR_FILE, __LINE__, "CKnmMgr::Free: Cannot realloc pointer (memory not from heap) [0x%x]\n",
                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p)));
}

// The block's allocation, or the fatal error. Should the error callback return, the library
// still gets memory: host heap.
void* pBlockAlloc(unsigned int uiBlock, unsigned long ulSize, unsigned short usAlignment) {
    const int iBlock = static_cast<int>(uiBlock);
    void* p = nullptr;
    // NO_BLOCK turns into -1 as an int and fails the first test, so gpoMB is not indexed with it.
    const bool bBlock = iBlock >= 0 && iBlock < MEM_BLOCK_COUNT && gpoMB[iBlock];
    // pTryAllocation is given the size as an int; a larger one skips the block and ends in the
    // error below.
    if (bBlock && ulSize <= 0x7FFFFFFFul) {
        // The game's own block selection is put aside for this one allocation and comes back with
        // the pop, whether or not memory was found.
        MemBlockPush();
        MemBlockSet(iBlock);
        // The blocks' usual alignment (32) covers the library's requests and its 64-bit pointers.
        p = pTryAllocation(static_cast<int>(ulSize ? ulSize : 1), usAlignment > 32 ? usAlignment : 0);
        MemBlockPop();
    }
    if (p) return p;
    if (bBlock)
        error_expanded(ERR_FILE, __LINE__, "CKNMMgr: memory block %s cannot give %lu bytes to the animation library",
                       MemBlockName(iBlock), ulSize);
    else
        error_expanded(ERR_FILE, __LINE__, "CKNMMgr: no memory block (%d) for %lu bytes of the animation library",
                       iBlock, ulSize);
    return pHostAlloc(ulSize, usAlignment);
}

}  // namespace

// The blocks are stored before the hooks are installed, since starting the libraries can already
// allocate through them.
void CKNMMgr::Init(unsigned int uiMemBlock, unsigned int uiAuxBlock) {
    m_uiMemBlock = uiMemBlock;
    m_uiMemBlockAux = uiAuxBlock;
    KCore::Initializer::Init(Alloc, Realloc, Free);
    Kinema::InstallImporter();
    Kinema::Initializer::Init();
    m_iCurrentStackPtr = 0;
    if (KCore::gKCore) KCore::gKCore->GetCoordinateSystem()->InitSwapYZ();
}

// Stops the libraries in the reverse order of Init. The blocks are forgotten last because the
// hooks still read them during shutdown.
void CKNMMgr::Finish() {
    Kinema::Initializer::Shutdown();
    KCore::Initializer::Shutdown();
    m_uiMemBlock = NO_BLOCK;
    m_uiMemBlockAux = NO_BLOCK;
    m_bUseOsMemory = false;
    m_iCurrentStackPtr = 0;
}

void* CKNMMgr::Alloc(unsigned long ulSize, unsigned short, unsigned short usAlignment, unsigned short, const char*,
                     unsigned int) {
    return pBlockAlloc(m_uiMemBlock, ulSize, usAlignment);
}

void* CKNMMgr::Realloc(void* p, unsigned long ulSize, unsigned short usCategory, unsigned short usAlignment,
                       unsigned short usLibraryBlock, const char* szFile, unsigned int uiLine) {
    if (!p) return Alloc(ulSize, usCategory, usAlignment, usLibraryBlock, szFile, uiLine);
    const unsigned int uiBlock = m_bUseOsMemory ? m_uiMemBlockAux : m_uiMemBlock;
    const int iOwner = MemGetPointerBlock(p);
    if (iOwner >= 0) {
        // Into a new allocation of the selected block; the old one goes back to its block.
        const unsigned long ulOld = gpoMB[iOwner]->uiAllocationSize(p);
        void* pNew = pBlockAlloc(uiBlock, ulSize, usAlignment);
        // The smaller size is copied: 100 bytes grown to 160 copy 100, shrunk to 40 copy 40. The
        // old memory is released only afterwards.
        MemCopyUsable(pNew, p, ulOld < ulSize ? ulOld : ulSize);
        vFreeing(p);
        return pNew;
    }
    std::map<void*, unsigned long>& roHost = HostAllocations();
    // Found before pHostAlloc adds its entry; inserting into a std::map leaves iterators valid,
    // end() included.
    auto it = roHost.find(p);
    void* pNew = pHostAlloc(ulSize, usAlignment);
    // The old size is unknown, so nothing can be copied: the caller gets zeroed memory and p is
    // left as it is.
    if (it == roHost.end()) {
        WarnNotFromHeap(p);
        std::memset(pNew, 0, ulSize);
        return pNew;
    }
    std::memcpy(pNew, p, it->second < ulSize ? it->second : ulSize);
    HostFree(p);
    return pNew;
}

void CKNMMgr::Free(void* p) {
    if (!p || p == kAllOnes) return;
    if (MemGetPointerBlock(p) >= 0) {
        vFreeing(p);
        return;
    }
    if (HostAllocations().count(p)) {
        HostFree(p);
        return;
    }
    WarnNotFromHeap(p);
}

void CKNMMgr::PushState() {
    if (m_iCurrentStackPtr >= STATE_STACK_SIZE) {
        warning_expanded(ERR_FILE, __LINE__, "CKNMMgr::PushState: the state stack is full (%d)", STATE_STACK_SIZE);
        return;
    }
    // The pointer is the next free slot: a push writes and then steps up, a pop steps down and
    // then reads.
    m_bStateStack[m_iCurrentStackPtr++] = m_bUseOsMemory;
}

void CKNMMgr::PopState() {
    if (m_iCurrentStackPtr <= 0) {
        warning_expanded(ERR_FILE, __LINE__, "CKNMMgr::PopState: the state stack is empty");
        return;
    }
    m_bUseOsMemory = m_bStateStack[--m_iCurrentStackPtr];
}

int CKNMMgr::iGetNbHostAllocations() { return static_cast<int>(HostAllocations().size()); }

CKNMMemoryScope::CKNMMemoryScope()
    : m_uiMemBlock(CKNMMgr::m_uiMemBlock),
      m_uiMemBlockBuffer(CKNMMgr::m_uiMemBlockBuffer),
      m_bUseOsMemory(CKNMMgr::m_bUseOsMemory) {
    MemBlockPush();
    CKNMMgr::PushState();
}

// The saved flag is written after PopState, which sets the same flag from the stack, so the
// scope's own copy has the last word even if pushes and pops inside did not balance.
CKNMMemoryScope::~CKNMMemoryScope() {
    CKNMMgr::PopState();
    CKNMMgr::m_uiMemBlock = m_uiMemBlock;
    CKNMMgr::m_uiMemBlockBuffer = m_uiMemBlockBuffer;
    CKNMMgr::m_bUseOsMemory = m_bUseOsMemory;
    MemBlockPop();
}
