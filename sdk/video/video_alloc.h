// The video kit's allocation pair (BinkSetMemory), shared by its files.
#pragma once
#include "sdk/os/types.h"

void* BinkHostAlloc(u32 bytes);
void BinkHostFree(void* p);
