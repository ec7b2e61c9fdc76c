// The video kit's allocation pair (VidSetMemory), shared by its files.
#pragma once
#include "sdk/os/types.h"

void* VidHostAlloc(u32 bytes);
void VidHostFree(void* p);
