#include "sound/engine/data/sndthread.h"

#include <atomic>
#include <new>

#include "sdk/os/os_thread.h"
#include "sound/engine/data/snderr.h"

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
    bool TryEnter() {
        if (!OSTryLockMutex(&oMutex)) return false;
        ++ulNesting;
        return true;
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

// This thread's holds of each lock: the API lock is never taken by a thread that holds only the
// tool lock (the order is API, then tool).
thread_local uint32_t t_ulApiHeld = 0;
thread_local uint32_t t_ulToolHeld = 0;

void vCheckOrder() {
    if (t_ulToolHeld && !t_ulApiHeld) SND_vHostError("sndthread.cpp", __LINE__, "the API lock is taken under the tool lock");
}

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
    vCheckOrder();
    ApiLock().Enter();
    ++t_ulApiHeld;
}

void SND_fn_vQuitCriticalSectionThreadSnd() {
    --t_ulApiHeld;
    ApiLock().Quit();
}

bool SND_fn_bTryEnterCriticalSectionThreadSnd() {
    if (!s_bInitialised.load()) SND_fn_vInitThreadSnd();
    vCheckOrder();
    if (!ApiLock().TryEnter()) return false;
    ++t_ulApiHeld;
    return true;
}

void _Zorv_EnterCriticalSectionThreadSnd() { SND_fn_vEnterCriticalSectionThreadSnd_(); }
void _Zorv_QuitCriticalSectionThreadSnd() { SND_fn_vQuitCriticalSectionThreadSnd(); }

void EnterCriticalSectionTool_() {
    if (!s_bInitialised.load()) SND_fn_vInitThreadSnd();
    ToolLock().Enter();
    ++t_ulToolHeld;
}

void QuitCriticalSectionTool() {
    --t_ulToolHeld;
    ToolLock().Quit();
}
