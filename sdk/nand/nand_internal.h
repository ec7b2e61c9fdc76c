// Shared between the host flash storage's files.
#pragma once
#include "sdk/nand/nand.h"

// Counts a call of that kind; the result of the fault that strikes it, or NAND_RESULT_OK.
s32 NANDHostTakeFault(NANDHostCall call);
// Forgets the faults and the call counts.
void NANDHostResetFaults();
