/*
 * Keeps a game-thread mark and a scope depth per thread, so nested scopes end only with the
 * outermost one.
 */
#include "sdk/os/alloc_scope.h"

namespace {
thread_local bool t_gameThread = false;
thread_local int t_hostDepth = 0;
}  // namespace

void OSHostSetGameThread(bool isGameThread) { t_gameThread = isGameThread; }
bool OSHostRoutesGameAllocations() { return t_gameThread && t_hostDepth == 0; }
HostAllocScope::HostAllocScope() { ++t_hostDepth; }
HostAllocScope::~HostAllocScope() { --t_hostDepth; }
