// Host implementation of the console's mixing helper over the voice mixer. The game only starts
// it (the sound engine drives its voices itself).
#pragma once
#include "sdk/os/types.h"

// Starts the helper; the voice mixer must be started. Again: nothing.
void MIXInit();
void MIXQuit();
BOOL MIXIsInit();
