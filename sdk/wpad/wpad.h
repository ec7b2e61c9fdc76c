// Host implementation of the remote-controller library.
#pragma once
#include "sdk/os/types.h"

typedef void* (*WPADAlloc)(u32 size);
typedef u8 (*WPADFree)(void* ptr);

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
// The allocator pair registered last (the host's remote layer allocates through it).
WPADAlloc WPADHostGetAlloc();
WPADFree WPADHostGetFree();
