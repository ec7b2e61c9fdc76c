// Host implementation of the console operating system calls the game relies on:
// memory arenas and the simple heap allocator, the time base, panics, error handlers,
// interrupts, alarms, threads, mutexes and the power/reset/restart exits.
#pragma once
#include "sdk/os/types.h"

#ifdef __cplusplus
extern "C++" {
#endif

// ---- Memory arenas -------------------------------------------------------------------
// Sizes of the two memory banks. They are allocated once, at the first arena query.
constexpr u32 OS_MEM1_SIZE = 24u * 1024u * 1024u;
constexpr u32 OS_MEM2_SIZE = 64u * 1024u * 1024u;

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM1ArenaLo(void* p);
void OSSetMEM1ArenaHi(void* p);
void OSSetMEM2ArenaLo(void* p);
void OSSetMEM2ArenaHi(void* p);
void* OSGetArenaLo();  // MEM1
void* OSGetArenaHi();
void OSSetArenaLo(void* p);
void OSSetArenaHi(void* p);

// True when p lies in one of the two banks.
bool OSHostIsArenaAddress(const void* p);
// Start and end of bank 0 (MEM1) or 1 (MEM2).
u8* OSHostBankStart(int bank);
u8* OSHostBankEnd(int bank);
// Puts the arenas back to their initial bounds and forgets every heap (tests only).
void OSHostResetArenas();

#define OSRoundUp32B(x) ((((uintptr_t)(x)) + 31u) & ~(uintptr_t)31u)
#define OSRoundDown32B(x) (((uintptr_t)(x)) & ~(uintptr_t)31u)

// ---- Simple heap allocator -------------------------------------------------------------
typedef int OSHeapHandle;
extern volatile OSHeapHandle __OSCurrHeap;

// Initialises the allocator over [lo, hi) for up to maxHeaps heaps; returns the new arena low
// (past the heap descriptors, which live at the start of the range).
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
// Creates a heap over [start, end); returns its handle or -1.
OSHeapHandle OSCreateHeap(void* start, void* end);
void OSDestroyHeap(OSHeapHandle heap);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
// Returns null when the heap cannot satisfy the request. Blocks are 32-byte aligned.
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);
// Bytes still allocatable in the largest free chunk of a heap.
long OSCheckHeap(OSHeapHandle heap);
// True when ptr lies inside the given heap's range.
bool OSHostHeapContains(OSHeapHandle heap, const void* ptr);
#define OSAlloc(sz) OSAllocFromHeap(__OSCurrHeap, (sz))
#define OSFree(p) OSFreeToHeap(__OSCurrHeap, (p))

// ---- Time base ---------------------------------------------------------------------------
typedef s64 OSTime;
typedef u32 OSTick;

constexpr u32 OS_BUS_CLOCK = 243000000u;
constexpr u32 OS_CORE_CLOCK = 729000000u;
constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;  // 60,750,000 ticks per second

#define OSTicksToSeconds(ticks) ((ticks) / OS_TIMER_CLOCK)
#define OSTicksToMilliseconds(ticks) ((ticks) / (OS_TIMER_CLOCK / 1000))
#define OSTicksToMicroseconds(ticks) (((ticks) * 8) / (OS_TIMER_CLOCK / 125000))
#define OSSecondsToTicks(sec) ((sec) * OS_TIMER_CLOCK)
#define OSMillisecondsToTicks(msec) ((msec) * (OS_TIMER_CLOCK / 1000))
#define OSMicrosecondsToTicks(usec) (((usec) * (OS_TIMER_CLOCK / 125000)) / 8)

// Lower 32 bits of the time base; wraps about every 70.7 s.
OSTick OSGetTick();
// The 64-bit time base, counted from 2000-01-01 00:00:00.
OSTime OSGetTime();
OSTime OSGetSystemTime();

struct OSCalendarTime {
    int sec;   // 0..59
    int min;   // 0..59
    int hour;  // 0..23
    int mday;  // 1..31
    int mon;   // 0..11
    int year;  // e.g. 2026
    int wday;  // 0..6, Sunday first
    int yday;  // 0..365
    int msec;
    int usec;
};
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td);
OSTime OSCalendarTimeToTicks(const OSCalendarTime* td);

// Host control of the time base. In real mode it follows the host's monotonic clock; in
// fixed-step mode it only moves when OSHostAdvanceTime is called (by the video retrace).
void OSHostSetFixedStep(bool fixed);
bool OSHostIsFixedStep();
void OSHostAdvanceTime(OSTime ticks);
// Sets the time base's value now (the time base start of a run).
void OSHostSetTime(OSTime ticks);
// Fixes the calendar date that OSGetTime reports at start (midnight of that day plus the
// time base). Without it the host's wall clock is used.
void OSHostSetCalendarBase(int year, int month1, int day);
// Sleeps for real unless in fixed-step mode, where the time base moves instead.
void OSHostSleepTicks(OSTime ticks);

// ---- Errors, panics ----------------------------------------------------------------------
typedef u16 OSError;
struct OSContext;
typedef void (*OSErrorHandler)(OSError error, OSContext* context, ...);
constexpr OSError OS_ERROR_PROTECTION = 15;
OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler);
OSErrorHandler OSHostGetErrorHandler(OSError error);

[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the process exit behind OSPanic and the system exits (tests only). The hook may
// return to make the call return to its caller; it receives the exit code.
typedef void (*OSHostExitHook)(int code, const char* message);
void OSHostSetExitHook(OSHostExitHook hook);

// ---- Process exits -------------------------------------------------------------------------
// Distinct exit codes of the host process for the console's ways of leaving the game.
enum OSHostExitCode {
    OS_EXIT_OK = 0,
    OS_EXIT_HOST_ERROR = 2,  // bad host option or unusable host folder
    OS_EXIT_PANIC = 3,
    OS_EXIT_RESTART = 10,
    OS_EXIT_RETURN_TO_MENU = 11,
    OS_EXIT_SHUTDOWN = 12,
    OS_EXIT_RETURN_TO_DATA_MANAGER = 13,
    OS_EXIT_RESET = 14,
};
[[noreturn]] void OSHostExit(int code, const char* message);

void OSRestart(u32 resetCode);
void OSReturnToMenu();
void OSReturnToDataManager();
void OSShutdownSystem();
void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);
u32 OSGetResetCode();
BOOL OSGetResetButtonState();
void OSHostSetResetButton(bool held);
// The reset code OSGetResetCode reports (0 unless set; the console's restart passes its own).
void OSHostSetResetCode(u32 code);

typedef void (*OSPowerCallback)();
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
// Presses the power button: calls the registered callback.
void OSHostPressPower();

// ---- Interrupts ----------------------------------------------------------------------------
// One global lock stands in for disabling interrupts; callbacks of the host layer run under it.
BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);

// ---- Caches ---------------------------------------------------------------------------------
inline void DCFlushRange(void*, u32) {}
inline void DCStoreRange(void*, u32) {}
inline void DCInvalidateRange(void*, u32) {}
inline void DCFlushRangeNoSync(void*, u32) {}
inline void DCStoreRangeNoSync(void*, u32) {}
inline void ICInvalidateRange(void*, u32) {}
inline void PPCSync() {}

// ---- Alarms -----------------------------------------------------------------------------------
struct OSAlarm;
typedef void (*OSAlarmHandler)(OSAlarm* alarm, OSContext* context);
struct OSAlarm {
    OSAlarmHandler handler = nullptr;
    OSTime fire = 0;
    OSTime period = 0;
    bool active = false;
    void* userData = nullptr;
};
void OSCreateAlarm(OSAlarm* alarm);
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm* alarm);
inline void OSSetAlarmUserData(OSAlarm* alarm, void* data) { alarm->userData = data; }
inline void* OSGetAlarmUserData(const OSAlarm* alarm) { return alarm->userData; }
// Runs the handlers of every alarm due at the current time base (called by the retrace).
void OSHostServiceAlarms();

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
void OSSleepTicks(OSTime ticks);
OSThread* OSGetCurrentThread();
constexpr u16 OS_THREAD_ATTR_DETACH = 1;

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

#ifdef __cplusplus
}
#endif
