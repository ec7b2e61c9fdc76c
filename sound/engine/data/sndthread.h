// The sound engine's two locks: the engine API lock, which guards every public engine operation
// and the engine's data, and the tool-graph lock, which guards the mixing graph and the data load
// mode store. Whoever needs both takes the API lock first and the tool-graph lock second, never
// the other way round.
//
// Both are the operating system's re-entrant mutexes (a std::recursive_mutex on the host): the
// thread that holds one may take it again, and releases it after as many quits as entries. They
// are made once per process and live as long as it: ending and starting the lock module again
// only clears and sets its flag, so a lock another thread holds is never made anew. The engine's
// nesting counters record the depth; nothing reads them.
#pragma once

#include <cstdint>

void SND_fn_vInitThreadSnd();
// Clears the module's flag only; the locks stay as they are.
void SND_fn_vDesInitThreadSnd();
bool SND_fn_bIsThreadSndInitialised();

void SND_fn_vEnterCriticalSectionThreadSnd_();
void SND_fn_vQuitCriticalSectionThreadSnd();
// The same API lock under the names the object manager and the event handles call.
void _Zorv_EnterCriticalSectionThreadSnd();
void _Zorv_QuitCriticalSectionThreadSnd();

void EnterCriticalSectionTool_();
void QuitCriticalSectionTool();

// Holds a lock for the scope's life: SND_CApiLockScope the API lock, SND_CToolLockScope the
// tool-graph lock.
template <void (*Enter)(), void (*Quit)()>
class SND_CLockScope {
public:
    SND_CLockScope() { Enter(); }
    ~SND_CLockScope() { Quit(); }
    SND_CLockScope(const SND_CLockScope&) = delete;
    SND_CLockScope& operator=(const SND_CLockScope&) = delete;
};
typedef SND_CLockScope<SND_fn_vEnterCriticalSectionThreadSnd_, SND_fn_vQuitCriticalSectionThreadSnd> SND_CApiLockScope;
typedef SND_CLockScope<EnterCriticalSectionTool_, QuitCriticalSectionTool> SND_CToolLockScope;
