/*
 * Keeps a started flag, which MIXInit sets only if AXIsInit holds and MIXQuit clears.
 */
#include "sdk/mix/mix.h"

#include <atomic>

#include "sdk/ax/ax.h"

namespace {
std::atomic<bool> s_init{false};
}  // namespace

void MIXInit() {
    AXHostNoteCall("MIXInit");
    if (AXIsInit()) s_init = true;
}

void MIXQuit() { s_init = false; }

BOOL MIXIsInit() { return s_init ? TRUE : FALSE; }
