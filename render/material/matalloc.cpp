/*
 * Routes new and delete of the derived classes to the memory blocks, passing null on.
 */
#include "render/material/matalloc.h"

#include "foundation/error.h"
#include "foundation/memblock.h"

void* GEOM_MatBlockObject::operator new(std::size_t uiSize) noexcept {
    return pAllocation(static_cast<int>(uiSize), ERR_FILE, __LINE__);
}

void GEOM_MatBlockObject::operator delete(void* p) noexcept { vFreeing(p); }
