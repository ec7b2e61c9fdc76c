// Where materials and their parts live: in the memory block that is current when they are made
// (whatever thread makes them), as everything the game makes with new. They go with that block:
// only a material is ever destroyed on its own (GEOM_MatMgr::Reset); techniques, passes and
// texture units are reclaimed with their block.
#pragma once
#include <cstddef>

struct GEOM_MatBlockObject {
    // Null when the current block has no room (a new-expression then gives null).
    static void* operator new(std::size_t uiSize) noexcept;
    static void operator delete(void* p) noexcept;
};
