/*
 * Quitting does nothing here: voices, callbacks and recorded settings stay untouched.
 */
#include "sdk/ax/ax.h"

void AXQuit() {}
