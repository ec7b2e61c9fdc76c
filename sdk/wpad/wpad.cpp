#include "sdk/wpad/wpad.h"

namespace {
WPADAlloc s_alloc = nullptr;
WPADFree s_free = nullptr;
}  // namespace

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free) {
    s_alloc = alloc;
    s_free = free;
}
WPADAlloc WPADHostGetAlloc() { return s_alloc; }
WPADFree WPADHostGetFree() { return s_free; }
