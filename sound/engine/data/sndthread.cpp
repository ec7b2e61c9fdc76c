#include "sound/engine/data/sndthread.h"

#include <atomic>
#include <new>

#include "sdk/os/os_thread.h"

namespace {

// One engine lock: the operating system's re-entrant mutex (a thread waiting on it counts as
// waiting for the host's fixed-step pacing), and its nesting counter, changed only by the thread
// holding the lock.
struct SndLock {
    OSMutex oMutex;
    uint32_t ulNesting = 0;

    SndLock() { OSInitMutex(&oMutex); }
    void Enter() {
        OSLockMutex(&oMutex);
        ++ulNesting;
    }
    void Quit() {
        --ulNesting;
        OSUnlockMutex(&oMutex);
    }
};

// Made at the first use and never ended: an engine thread may still hold one while the process
// ends.
template <int Which>
SndLock& Lock() {
    alignas(SndLock) static unsigned char s_aucStorage[sizeof(SndLock)];
    static SndLock* s_poLock = new (s_aucStorage) SndLock;
    return *s_poLock;
}
SndLock& ApiLock() { return Lock<0>(); }
SndLock& ToolLock() { return Lock<1>(); }

std::atomic<bool> s_bInitialised{false};

}  // namespace

void SND_fn_vInitThreadSnd() {
    ApiLock();
    ToolLock();
    s_bInitialised.store(true);
}

void SND_fn_vDesInitThreadSnd() { s_bInitialised.store(false); }

bool SND_fn_bIsThreadSndInitialised() { return s_bInitialised.load(); }

void SND_fn_vEnterCriticalSectionThreadSnd_() {
    if (!s_bInitialised.load()) SND_fn_vInitThreadSnd();
    ApiLock().Enter();
}

void SND_fn_vQuitCriticalSectionThreadSnd() { ApiLock().Quit(); }

void _Zorv_EnterCriticalSectionThreadSnd() { SND_fn_vEnterCriticalSectionThreadSnd_(); }
void _Zorv_QuitCriticalSectionThreadSnd() { SND_fn_vQuitCriticalSectionThreadSnd(); }

void EnterCriticalSectionTool_() {
    if (!s_bInitialised.load()) SND_fn_vInitThreadSnd();
    ToolLock().Enter();
}

void QuitCriticalSectionTool() { ToolLock().Quit(); }
