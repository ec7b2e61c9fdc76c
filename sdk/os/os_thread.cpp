/*
 * Maps the console's threads, interrupt masking and waiting primitives onto the C++ standard
 * library. Disabling interrupts takes one process-wide lock, so it excludes only other threads
 * that disable them too. A thread record is filled by OSCreateThread and starts running at
 * OSResumeThread; from then on a thread-local pointer identifies it, and a null pointer stands for
 * the main thread. Waits on joins, mutexes, conditions, semaphores and queues are counted per
 * thread, which lets OSHostIsThreadParked tell whether a thread is finished or waiting. The idle
 * function has no thread of its own and runs inside OSHostRunIdle.
 */
#include "sdk/os/os_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

// ---- Interrupts ------------------------------------------------------------------------------------------

namespace {
std::recursive_mutex s_interruptLock;
thread_local int t_interruptDepth = 0;
}  // namespace

BOOL OSDisableInterrupts() {
    s_interruptLock.lock();
    // Only the outermost call reports that interrupts were enabled: two nested calls return TRUE,
    // then FALSE.
    return t_interruptDepth++ == 0 ? TRUE : FALSE;
}

BOOL OSEnableInterrupts() {
    BOOL wasEnabled = t_interruptDepth == 0 ? TRUE : FALSE;
    // Drops every level this thread holds, however deeply nested, because the recursive lock is
    // free for others only after as many unlocks as locks.
    while (t_interruptDepth > 0) {
        --t_interruptDepth;
        s_interruptLock.unlock();
    }
    return wasEnabled;
}

// Undoes one OSDisableInterrupts and ignores the level passed in, so the calls must pair up. After
// two disables the first restore leaves the depth at 1 and the lock held; the second releases it.
BOOL OSRestoreInterrupts(BOOL level) {
    BOOL wasEnabled = t_interruptDepth == 0 ? TRUE : FALSE;
    if (t_interruptDepth > 0) {
        --t_interruptDepth;
        s_interruptLock.unlock();
    }
    (void)level;
    return wasEnabled;
}

// ---- Threads ------------------------------------------------------------------------------------------------

struct OSHostThread {
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<int> blocked{0};  // blocking waits it is in
};

namespace {
thread_local OSThread* t_currentThread = nullptr;
OSThread s_mainThread;

// Marks the current thread of OSCreateThread as waiting for the scope's length.
struct BlockedScope {
    // Null on the main thread, whose waits are therefore not counted. It is read once, so the
    // destructor lowers the same counter that the constructor raised.
    OSHostThread* host = t_currentThread ? t_currentThread->host : nullptr;
    BlockedScope() {
        if (host) ++host->blocked;
    }
    ~BlockedScope() {
        if (host) --host->blocked;
    }
    BlockedScope(const BlockedScope&) = delete;
    BlockedScope& operator=(const BlockedScope&) = delete;
};
}  // namespace

bool OSHostIsThreadParked(OSThread* thread) {
    if (!thread || !thread->host) return false;
    // A thread inside OSSleepTicks does not count as parked, as that sleep opens no BlockedScope.
    return thread->host->done.load() || thread->host->blocked.load() > 0;
}

BOOL OSCreateThread(OSThread* thread, void* (*func)(void*), void* param, void*, u32, s32 priority, u16 attr) {
    HostAllocScope host;
    // A record used before: its ended (joined, or never started) host thread goes.
    if (thread->host && !thread->host->thread.joinable() && (thread->host->done.load() || thread->suspended))
        delete thread->host;
    thread->host = new OSHostThread;
    thread->func = func;
    thread->param = param;
    thread->priority = priority;
    // No host thread exists yet; OSResumeThread starts it and clears this mark, so a second resume
    // returns 0 and starts nothing.
    thread->suspended = true;
    thread->detached = (attr & OS_THREAD_ATTR_DETACH) != 0;
    return TRUE;
}

s32 OSResumeThread(OSThread* thread) {
    if (!thread->host || !thread->suspended) return 0;
    thread->suspended = false;
    HostAllocScope host;
    thread->host->thread = std::thread([thread] {
        // Set before the thread function runs, so that OSGetCurrentThread and BlockedScope find
        // this record from its first call on.
        t_currentThread = thread;
        thread->result = thread->func(thread->param);
        // Stored after the result, so whoever sees done as true can also read the result.
        thread->host->done = true;
    });
    if (thread->detached) thread->host->thread.detach();
    return 1;
}

BOOL OSJoinThread(OSThread* thread, void** val) {
    if (!thread->host) return FALSE;
    BlockedScope blocked;
    // A host thread can be joined only once; a later call skips the wait and hands out the stored
    // result again.
    if (thread->host->thread.joinable()) thread->host->thread.join();
    if (val) *val = thread->result;
    return TRUE;
}

void OSDetachThread(OSThread* thread) {
    if (thread->host && thread->host->thread.joinable()) thread->host->thread.detach();
    thread->detached = true;
}

void OSCancelThread(OSThread* thread) {
    // Host threads cannot be stopped from outside; the thread functions poll their own stop flags.
    (void)thread;
}

BOOL OSIsThreadTerminated(OSThread* thread) {
    // A record that was never created counts as terminated, but one created and not yet resumed
    // does not.
    return (!thread->host || thread->host->done.load()) ? TRUE : FALSE;
}

void OSYieldThread() { std::this_thread::yield(); }

void OSSleepTicks(OSTime ticks) {
    if (ticks <= 0) return;
    // The game's own thread sleeps on the time base: with a fixed step, the time base moves instead.
    if (!t_currentThread && OSHostIsFixedStep()) {
        OSHostAdvanceTime(ticks);
        return;
    }
    // Multiplying first keeps the fraction of a second, and the 128-bit type keeps the product
    // from overflowing: above about 9.2 billion ticks it would not fit in 64 signed bits.
    std::this_thread::sleep_for(std::chrono::nanoseconds((static_cast<__int128>(ticks) * 1000000000) / OS_TIMER_CLOCK));
}

OSThread* OSGetCurrentThread() { return t_currentThread ? t_currentThread : &s_mainThread; }
bool OSHostIsMainThread() { return t_currentThread == nullptr; }

void OSInitMutex(OSMutex* mutex) {
    HostAllocScope host;
    if (!mutex->impl) mutex->impl = new std::recursive_mutex;
}
void OSLockMutex(OSMutex* mutex) {
    if (!mutex->impl) OSInitMutex(mutex);
    auto* m = static_cast<std::recursive_mutex*>(mutex->impl);
    // Tried first so that a free mutex, or one this thread already holds, is taken without marking
    // the thread as blocked.
    if (m->try_lock()) return;
    BlockedScope blocked;
    m->lock();
}
void OSUnlockMutex(OSMutex* mutex) { static_cast<std::recursive_mutex*>(mutex->impl)->unlock(); }
BOOL OSTryLockMutex(OSMutex* mutex) {
    if (!mutex->impl) OSInitMutex(mutex);
    return static_cast<std::recursive_mutex*>(mutex->impl)->try_lock() ? TRUE : FALSE;
}

void OSInitCond(OSCond* cond) {
    HostAllocScope host;
    if (!cond->impl) cond->impl = new std::condition_variable_any;
}
void OSWaitCond(OSCond* cond, OSMutex* mutex) {
    if (!cond->impl) OSInitCond(cond);
    auto* m = static_cast<std::recursive_mutex*>(mutex->impl);
    // The caller must already hold the mutex, and only once: adopt_lock takes over that hold
    // without locking again, and the wait gives up a single level.
    std::unique_lock<std::recursive_mutex> lock(*m, std::adopt_lock);
    BlockedScope blocked;
    // May return without a signal, so callers test their condition again in a loop.
    static_cast<std::condition_variable_any*>(cond->impl)->wait(lock);
    // Leaves the mutex locked for the caller; otherwise the destructor of the lock would unlock
    // it.
    lock.release();
}
void OSSignalCond(OSCond* cond) {
    if (cond->impl) static_cast<std::condition_variable_any*>(cond->impl)->notify_all();
}

namespace {
struct Semaphore {
    std::mutex m;
    std::condition_variable cv;
    s32 count = 0;
};
}  // namespace

void OSInitSemaphore(OSSemaphore* sem, s32 count) {
    HostAllocScope host;
    if (!sem->impl) sem->impl = new Semaphore;
    // Written without the lock and without waking waiters, so initialise before other threads use
    // the semaphore. A repeated call keeps the object and only sets the count.
    static_cast<Semaphore*>(sem->impl)->count = count;
}
s32 OSWaitSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::unique_lock<std::mutex> lock(s->m);
    BlockedScope blocked;
    s->cv.wait(lock, [s] { return s->count > 0; });
    // Returns the count from before the decrement: with 2 available it returns 2 and leaves 1.
    return s->count--;
}
s32 OSTryWaitSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::lock_guard<std::mutex> lock(s->m);
    s32 c = s->count;
    // A result of zero or less means that nothing was taken.
    if (c > 0) --s->count;
    return c;
}
s32 OSSignalSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::lock_guard<std::mutex> lock(s->m);
    s32 c = s->count++;
    s->cv.notify_one();
    return c;
}
s32 OSGetSemaphoreCount(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::lock_guard<std::mutex> lock(s->m);
    return s->count;
}

namespace {
struct ThreadQueue {
    std::mutex m;
    std::condition_variable cv;
    u64 generation = 0;
};
}  // namespace

void OSInitThreadQueue(OSThreadQueue* queue) {
    HostAllocScope host;
    if (!queue->impl) queue->impl = new ThreadQueue;
}
void OSSleepThread(OSThreadQueue* queue) {
    auto* q = static_cast<ThreadQueue*>(queue->impl);
    std::unique_lock<std::mutex> lock(q->m);
    // Wakeups are told apart by number. A sleeper that reads 4 waits until the value differs, so a
    // spurious wakeup sends it back to waiting; OSWakeupThread makes it 5 and frees every thread
    // that slept at 4. A wakeup that came before the sleep is not remembered.
    u64 gen = q->generation;
    BlockedScope blocked;
    q->cv.wait(lock, [q, gen] { return q->generation != gen; });
}
void OSWakeupThread(OSThreadQueue* queue) {
    auto* q = static_cast<ThreadQueue*>(queue->impl);
    std::lock_guard<std::mutex> lock(q->m);
    ++q->generation;
    q->cv.notify_all();
}

// ---- Idle function --------------------------------------------------------------------------------------------

namespace {
OSIdleFunction s_idleFunction = nullptr;
void* s_idleParam = nullptr;
bool s_inIdle = false;
}  // namespace

OSThread* OSSetIdleFunction(OSIdleFunction func, void* param, void*, u32) {
    s_idleFunction = func;
    s_idleParam = param;
    // No thread is created; the main thread's record serves as the handle, and null tells that the
    // idle function was removed.
    return func ? &s_mainThread : nullptr;
}

OSIdleFunction OSGetIdleFunction() { return s_idleFunction; }

void OSHostRunIdle() {
    if (!s_idleFunction || s_inIdle) return;
    // Not re-entered from the waits inside its own round; ready again however the round ends.
    struct Round {
        Round() { s_inIdle = true; }
        ~Round() { s_inIdle = false; }
    } round;
    s_idleFunction(s_idleParam);
}
