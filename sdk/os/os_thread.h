// Host implementation of the console operating system: interrupts, threads, mutexes, conditions, semaphores, thread queues
// and the idle function.
#pragma once
#include "sdk/os/os_time.h"
#include "sdk/os/types.h"

// ---- Interrupts ----------------------------------------------------------------------------
// One global lock stands in for disabling interrupts; callbacks of the host layer run under it.
BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);

// ---- Threads, mutexes, semaphores, queues -------------------------------------------------------
struct OSHostThread;
struct OSThread {
    OSHostThread* host = nullptr;
    void* (*func)(void*) = nullptr;
    void* param = nullptr;
    void* result = nullptr;
    s32 priority = 16;
    bool suspended = true;
    bool detached = false;
    void* specific[2] = {nullptr, nullptr};
};
BOOL OSCreateThread(OSThread* thread, void* (*func)(void*), void* param, void* stack, u32 stackSize,
                    s32 priority, u16 attr);
s32 OSResumeThread(OSThread* thread);
BOOL OSJoinThread(OSThread* thread, void** val);
void OSDetachThread(OSThread* thread);
void OSCancelThread(OSThread* thread);
BOOL OSIsThreadTerminated(OSThread* thread);
void OSYieldThread();
// On the main thread of a fixed-step run the time base moves by `ticks` instead of a real wait.
void OSSleepTicks(OSTime ticks);
OSThread* OSGetCurrentThread();
// True on every thread that OSCreateThread did not start: the game's own, a tool's, a test's.
bool OSHostIsMainThread();
constexpr u16 OS_THREAD_ATTR_DETACH = 1;
// Whether a thread of OSCreateThread cannot go on by itself now: it has ended, or it waits on a
// mutex, a condition, a semaphore, a thread queue or another thread. The main thread is never
// parked.
bool OSHostIsThreadParked(OSThread* thread);

struct OSMutex {
    void* impl = nullptr;
};
void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
BOOL OSTryLockMutex(OSMutex* mutex);

struct OSCond {
    void* impl = nullptr;
};
void OSInitCond(OSCond* cond);
void OSWaitCond(OSCond* cond, OSMutex* mutex);
void OSSignalCond(OSCond* cond);

struct OSSemaphore {
    void* impl = nullptr;
};
void OSInitSemaphore(OSSemaphore* sem, s32 count);
s32 OSWaitSemaphore(OSSemaphore* sem);
s32 OSTryWaitSemaphore(OSSemaphore* sem);
s32 OSSignalSemaphore(OSSemaphore* sem);
s32 OSGetSemaphoreCount(OSSemaphore* sem);

struct OSThreadQueue {
    void* impl = nullptr;
};
void OSInitThreadQueue(OSThreadQueue* queue);
void OSSleepThread(OSThreadQueue* queue);
void OSWakeupThread(OSThreadQueue* queue);

// ---- Idle function ---------------------------------------------------------------------------------
typedef void (*OSIdleFunction)(void* param);
// The idle function runs while the game waits (retrace waits, blocking disc and flash waits). On
// the host it must return after one round of its checks; OSHostRunIdle calls it.
OSThread* OSSetIdleFunction(OSIdleFunction func, void* param, void* stack, u32 stackSize);
OSIdleFunction OSGetIdleFunction();
void OSHostRunIdle();
