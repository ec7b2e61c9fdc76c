/*
 * Provides the console's operating system calls on top of a host process: memory arenas, heaps,
 * time, exits, interrupts, alarms, threads and their locks. Memory flows from two reserved banks
 * through the arena bounds to OSInitAlloc, which must run before OSCreateHeap can succeed. Time
 * follows the steady clock or, in fixed step, moves only when told to, and alarms are compared
 * with it only while OSHostServiceAlarms runs. Host objects behind the threads and locks are
 * allocated inside a HostAllocScope, which keeps them out of the game's memory.
 */
#include "sdk/os/os.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "sdk/os/alloc_scope.h"

// ---- Arenas ----------------------------------------------------------------------------------

namespace {

// The block between start and end stays fixed once reserved, while lo and hi are the arena bounds
// that the setters move.
struct Bank {
    u8* start = nullptr;
    u8* end = nullptr;
    void* lo = nullptr;
    void* hi = nullptr;
};
Bank s_banks[2];

void EnsureBanks() {
    // Bank 0 answers for both, since the loop below either fills both banks or exits the process.
    if (s_banks[0].start) return;
    const u32 sizes[2] = {OS_MEM1_SIZE, OS_MEM2_SIZE};
    for (int i = 0; i < 2; ++i) {
        // Leave a little room at the bottom as the console does for its own globals.
        u8* mem = static_cast<u8*>(std::aligned_alloc(4096, sizes[i]));
        if (!mem) {
            std::fprintf(stderr, "fitcoach: cannot reserve %u bytes of host memory\n", sizes[i]);
            std::exit(OS_EXIT_HOST_ERROR);
        }
        s_banks[i].start = mem;
        s_banks[i].end = mem + sizes[i];
        s_banks[i].lo = mem + 0x100;
        s_banks[i].hi = mem + sizes[i];
    }
}

}  // namespace

void* OSGetMEM1ArenaLo() { EnsureBanks(); return s_banks[0].lo; }
void* OSGetMEM1ArenaHi() { EnsureBanks(); return s_banks[0].hi; }
void* OSGetMEM2ArenaLo() { EnsureBanks(); return s_banks[1].lo; }
void* OSGetMEM2ArenaHi() { EnsureBanks(); return s_banks[1].hi; }
void OSSetMEM1ArenaLo(void* p) { EnsureBanks(); s_banks[0].lo = p; }
void OSSetMEM1ArenaHi(void* p) { EnsureBanks(); s_banks[0].hi = p; }
void OSSetMEM2ArenaLo(void* p) { EnsureBanks(); s_banks[1].lo = p; }
void OSSetMEM2ArenaHi(void* p) { EnsureBanks(); s_banks[1].hi = p; }
void* OSGetArenaLo() { return OSGetMEM1ArenaLo(); }
void* OSGetArenaHi() { return OSGetMEM1ArenaHi(); }
void OSSetArenaLo(void* p) { OSSetMEM1ArenaLo(p); }
void OSSetArenaHi(void* p) { OSSetMEM1ArenaHi(p); }

// The test uses the whole bank, not the current arena bounds, and end itself is outside. It
// doesn't reserve the banks: before that, no address belongs to them.
bool OSHostIsArenaAddress(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    for (const Bank& bank : s_banks)
        if (bank.start && b >= bank.start && b < bank.end) return true;
    return false;
}

// The mask keeps the index within the two banks, so bank 2 means bank 0 again.
u8* OSHostBankStart(int bank) { EnsureBanks(); return s_banks[bank & 1].start; }
u8* OSHostBankEnd(int bank) { EnsureBanks(); return s_banks[bank & 1].end; }

// ---- Simple heap allocator ---------------------------------------------------------------------
// Each heap keeps an address-ordered list of chunks. A chunk starts with a 32-byte header so
// that the memory handed out stays 32-byte aligned.

namespace {

// Chunks cover a heap without gaps, so the next chunk in the list also begins where this one ends.
// Splitting and merging rely on that. With 8-byte pointers the fields take 24 bytes and pad adds
// 8.
struct Chunk {
    Chunk* next;
    Chunk* prev;
    u32 size;  // whole chunk, header included
    u32 used;
    u8 pad[32 - 2 * sizeof(void*) - 8];
};
static_assert(sizeof(Chunk) == 32, "chunk header must keep 32-byte alignment");

// A slot whose live flag is false is free for the next OSCreateHeap.
struct HeapDesc {
    u8* start;
    u8* end;
    Chunk* first;
    bool live;
};

HeapDesc* s_heaps = nullptr;
int s_maxHeaps = 0;

}  // namespace

volatile OSHeapHandle __OSCurrHeap = -1;

// The descriptor table lives at the start of the arena itself. The returned address is the first
// 32-byte boundary after it, and heaps must begin there or later or they would overwrite the
// table.
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps) {
    s_heaps = static_cast<HeapDesc*>(arenaStart);
    s_maxHeaps = maxHeaps;
    for (int i = 0; i < maxHeaps; ++i) s_heaps[i] = HeapDesc{nullptr, nullptr, nullptr, false};
    __OSCurrHeap = -1;
    return reinterpret_cast<void*>(OSRoundUp32B(static_cast<u8*>(arenaStart) + maxHeaps * sizeof(HeapDesc)));
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    // The start rounds up and the end down, so the heap never leaves the caller's range: 0x1004 to
    // 0x2010 becomes 0x1020 to 0x2000.
    u8* s = reinterpret_cast<u8*>(OSRoundUp32B(start));
    u8* e = reinterpret_cast<u8*>(OSRoundDown32B(end));
    // The smallest heap is 64 bytes, one header and 32 bytes to hand out.
    if (!s_heaps || e <= s || static_cast<size_t>(e - s) < 2 * sizeof(Chunk)) return -1;
    for (int i = 0; i < s_maxHeaps; ++i) {
        if (s_heaps[i].live) continue;
        Chunk* c = reinterpret_cast<Chunk*>(s);
        c->next = c->prev = nullptr;
        c->size = static_cast<u32>(e - s);
        c->used = 0;
        s_heaps[i] = HeapDesc{s, e, c, true};
        // The handle is the index in the table, so a destroyed heap's handle can come back for a
        // new heap.
        return i;
    }
    return -1;
}

void OSDestroyHeap(OSHeapHandle heap) {
    if (heap >= 0 && heap < s_maxHeaps) s_heaps[heap].live = false;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
    OSHeapHandle old = __OSCurrHeap;
    __OSCurrHeap = heap;
    return old;
}

// Gives null for a handle that is out of range or not live, and before OSInitAlloc. The heap
// functions below turn that into their own failure value.
static HeapDesc* HeapOf(OSHeapHandle heap) {
    if (!s_heaps || heap < 0 || heap >= s_maxHeaps || !s_heaps[heap].live) return nullptr;
    return &s_heaps[heap];
}

void* OSAllocFromHeap(OSHeapHandle heap, u32 size) {
    HeapDesc* h = HeapOf(heap);
    if (!h) return nullptr;
    // The sum is made in 64 bits so that a size near the 32-bit limit can't wrap to a small one. A
    // size of 100 becomes 163 and is cut to 160, header included.
    u64 need = (static_cast<u64>(size) + sizeof(Chunk) + 31u) & ~31ull;
    if (need > 0xFFFFFFFFull) return nullptr;
    for (Chunk* c = h->first; c; c = c->next) {
        // The first free chunk that is large enough wins, searched from the lowest address.
        if (c->used || c->size < need) continue;
        // A remainder is split off only if it can hold a header and 32 more bytes. Taking 160 from
        // a chunk of 192 leaves 32, so the whole chunk is handed out and its size stays 192.
        if (c->size - need >= 2 * sizeof(Chunk)) {
            Chunk* rest = reinterpret_cast<Chunk*>(reinterpret_cast<u8*>(c) + need);
            rest->size = c->size - static_cast<u32>(need);
            rest->used = 0;
            rest->prev = c;
            rest->next = c->next;
            if (c->next) c->next->prev = rest;
            c->next = rest;
            c->size = static_cast<u32>(need);
        }
        c->used = 1;
        return reinterpret_cast<u8*>(c) + sizeof(Chunk);
    }
    return nullptr;
}

void OSFreeToHeap(OSHeapHandle heap, void* ptr) {
    HeapDesc* h = HeapOf(heap);
    if (!h || !ptr) return;
    u8* p = static_cast<u8*>(ptr);
    // The lowest address ever handed out lies one header past the start, so anything below it is
    // refused before the header address is computed.
    if (p < h->start + sizeof(Chunk) || p >= h->end) return;
    Chunk* c = reinterpret_cast<Chunk*>(p - sizeof(Chunk));
    // Only a live chunk of this heap is released; anything else is ignored.
    bool found = false;
    for (Chunk* it = h->first; it; it = it->next)
        if (it == c) { found = true; break; }
    if (!found || !c->used) return;
    c->used = 0;
    // Merging forward comes first, so the step below passes the combined size to the previous
    // chunk. Freeing 96 between free chunks of 64 and 128 makes 224 and then 288. No two free
    // chunks are left side by side.
    if (c->next && !c->next->used) {
        Chunk* n = c->next;
        c->size += n->size;
        c->next = n->next;
        if (n->next) n->next->prev = c;
    }
    if (c->prev && !c->prev->used) {
        Chunk* pr = c->prev;
        pr->size += c->size;
        pr->next = c->next;
        if (c->next) c->next->prev = pr;
    }
}

// Gives the largest block that can be had in one piece, not the sum of free memory: 0 when nothing
// is free, -1 for a bad handle.
long OSCheckHeap(OSHeapHandle heap) {
    HeapDesc* h = HeapOf(heap);
    if (!h) return -1;
    long best = 0;
    for (Chunk* c = h->first; c; c = c->next)
        if (!c->used && static_cast<long>(c->size - sizeof(Chunk)) > best) best = c->size - sizeof(Chunk);
    return best;
}

// True for headers and free memory too; it doesn't show that the address was allocated.
bool OSHostHeapContains(OSHeapHandle heap, const void* ptr) {
    HeapDesc* h = HeapOf(heap);
    const u8* p = static_cast<const u8*>(ptr);
    return h && p >= h->start && p < h->end;
}

// Restores the arena bounds and forgets the heap table without clearing the memory. OSInitAlloc
// has to run again before new heaps can be made.
void OSHostResetArenas() {
    EnsureBanks();
    for (Bank& b : s_banks) {
        b.lo = b.start + 0x100;
        b.hi = b.end;
    }
    s_heaps = nullptr;
    s_maxHeaps = 0;
    __OSCurrHeap = -1;
}

// ---- Time base ------------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;
// Guards the time variables below. NowLocked, Rebase and CalendarOffsetLocked expect the caller to
// hold it and must not lock it themselves, as it isn't recursive.
std::mutex s_timeMutex;
bool s_fixedStep = false;
OSTime s_timeBase = 0;          // ticks since power-on at s_realAnchor
Clock::time_point s_realAnchor = Clock::now();
OSTime s_calendarOffset = 0;     // ticks from 2000-01-01 to power-on (negative before 2000)
bool s_calendarDecided = false;  // false until the wall clock or a fixed date sets the offset

constexpr s64 kSecondsFrom1970To2000 = 946684800;

OSTime NowLocked() {
    if (s_fixedStep) return s_timeBase;
    auto elapsed = Clock::now() - s_realAnchor;
    s64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // The product is made in 128 bits because nanoseconds times the clock rate can exceed 64 bits
    // on a long run. Dividing last keeps the fractions of a second.
    return s_timeBase + static_cast<OSTime>((static_cast<__int128>(ns) * OS_TIMER_CLOCK) / 1000000000);
}

// Folds the elapsed time into the base and starts measuring anew, without changing what NowLocked
// reports.
void Rebase() {
    s_timeBase = NowLocked();
    s_realAnchor = Clock::now();
}

OSTime CalendarOffsetLocked() {
    // The wall clock is read at most once, so later changes to the host's clock don't move the
    // game's calendar. A date set by OSHostSetCalendarBase beforehand means it isn't read at all.
    if (!s_calendarDecided) {
        // The wall clock's local time, as the console keeps local time.
        std::time_t now = std::time(nullptr);
        std::tm lt{};
        localtime_r(&now, &lt);
        s64 local = static_cast<s64>(now) + lt.tm_gmtoff;
        // The time since power-on is taken off because OSGetTime adds it again. If local time is
        // 1000 seconds into 2000 and power-on was 10 seconds ago, the offset is 990 seconds.
        s_calendarOffset = static_cast<OSTime>(local - kSecondsFrom1970To2000) * OS_TIMER_CLOCK - NowLocked();
        s_calendarDecided = true;
    }
    return s_calendarOffset;
}

}  // namespace

// Counts from power-on without the calendar offset that OSGetTime adds.
OSTick OSGetTick() {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    return static_cast<OSTick>(NowLocked());
}

OSTime OSGetTime() {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    return CalendarOffsetLocked() + NowLocked();
}

OSTime OSGetSystemTime() { return OSGetTime(); }

void OSHostSetFixedStep(bool fixed) {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    // This must precede the new flag, because NowLocked reads the old one. Entering fixed step
    // freezes the time at its present value; leaving it starts the clock from there, without the
    // real time that passed meanwhile.
    Rebase();
    s_fixedStep = fixed;
}

bool OSHostIsFixedStep() {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    return s_fixedStep;
}

void OSHostAdvanceTime(OSTime ticks) {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    if (s_fixedStep) s_timeBase += ticks;
}

void OSHostSetTime(OSTime ticks) {
    std::lock_guard<std::mutex> lock(s_timeMutex);
    // The calendar time is saved before the base moves and the offset is then adjusted to it. So
    // OSGetTick jumps to the new value while OSGetTime goes on unbroken.
    const OSTime cal = s_calendarOffset + NowLocked();
    s_timeBase = ticks;
    s_realAnchor = Clock::now();
    if (s_calendarDecided) s_calendarOffset = cal - ticks;
}

// Sets the present moment to noon on the given date by changing the offset alone; the ticks since
// power-on are untouched. The month counts from 1 here but from 0 in OSCalendarTime.
void OSHostSetCalendarBase(int year, int month1, int day) {
    OSCalendarTime td{};
    td.year = year;
    td.mon = month1 - 1;
    td.mday = day;
    td.hour = 12;
    OSTime t = OSCalendarTimeToTicks(&td);
    std::lock_guard<std::mutex> lock(s_timeMutex);
    s_calendarOffset = t - NowLocked();
    s_calendarDecided = true;
}

// In fixed step the sleep moves the clock and returns at once; otherwise the thread really waits.
void OSHostSleepTicks(OSTime ticks) {
    if (ticks <= 0) return;
    if (OSHostIsFixedStep()) {
        OSHostAdvanceTime(ticks);
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds((static_cast<__int128>(ticks) * 1000000000) / OS_TIMER_CLOCK));
}

// Days from 2000-01-01 to a civil date (proleptic Gregorian).
static s64 DaysFromCivil(s64 y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so January and February belong to the year before and a
    // leap day comes last.
    y -= m <= 2;
    const s64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January 306. Adding -3 to the unsigned
    // month wraps round to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. The constants move day zero from 0000-03-01 to 1970 and
    // then to 2000. For 2000-01-01, era 4 and day 146037 within it give 730425, which the two
    // subtractions bring to 0.
    return era * 146097 + static_cast<s64>(doe) - 719468 - 10957;
}

static bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td) {
    s64 totalUs = static_cast<s64>((static_cast<__int128>(ticks) * 1000000) / OS_TIMER_CLOCK);
    s64 secs = totalUs / 1000000;
    s64 us = totalUs % 1000000;
    // Division truncates towards zero, so times before 2000 leave negative remainders that borrow
    // from the next larger unit. One microsecond before 2000 becomes second -1 with 999999, and
    // below that day -1 with 86399 seconds: 23:59:59 on 31 December 1999.
    if (us < 0) { us += 1000000; --secs; }
    s64 days = secs / 86400;
    s64 rem = secs % 86400;
    if (rem < 0) { rem += 86400; --days; }
    td->hour = static_cast<int>(rem / 3600);
    td->min = static_cast<int>((rem % 3600) / 60);
    td->sec = static_cast<int>(rem % 60);
    td->msec = static_cast<int>(us / 1000);
    td->usec = static_cast<int>(us % 1000);
    // Sunday is 0. Day 0 gives 6, day 1 gives 0, and day -1 gives 5; the added 7 keeps a negative
    // remainder from showing.
    td->wday = static_cast<int>(((days % 7) + 7 + 6) % 7);  // 2000-01-01 was a Saturday
    // Civil from days (shifted to 1970 epoch arithmetic).
    s64 z = days + 10957 + 719468;
    // This rounds down for negative days too, so the day within the era stays between 0 and
    // 146096.
    const s64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365, giving a year of the era from
    // 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    s64 y = static_cast<s64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the civil year that the March-based count had moved them out
    // of.
    y += m <= 2;
    td->year = static_cast<int>(y);
    td->mon = static_cast<int>(m) - 1;
    td->mday = static_cast<int>(d);
    td->yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
    (void)IsLeap;
}

OSTime OSCalendarTimeToTicks(const OSCalendarTime* td) {
    // Reads neither wday nor yday, so callers may leave them unset. The month is stored from 0,
    // hence the added 1.
    s64 days = DaysFromCivil(td->year, static_cast<unsigned>(td->mon + 1), static_cast<unsigned>(td->mday));
    s64 secs = days * 86400 + td->hour * 3600 + td->min * 60 + td->sec;
    return secs * OS_TIMER_CLOCK + OSMillisecondsToTicks(static_cast<OSTime>(td->msec)) +
           OSMicrosecondsToTicks(static_cast<OSTime>(td->usec));
}

// ---- Errors and exits ----------------------------------------------------------------------------------

namespace {
OSErrorHandler s_errorHandlers[32];
OSHostExitHook s_exitHook = nullptr;
OSPowerCallback s_powerCallback = nullptr;
std::atomic<bool> s_resetHeld{false};
}  // namespace

// Returns the handler it replaces so that the caller can put it back; error numbers from 32 up are
// ignored and give null.
OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler) {
    if (error >= 32) return nullptr;
    OSErrorHandler old = s_errorHandlers[error];
    s_errorHandlers[error] = handler;
    return old;
}

OSErrorHandler OSHostGetErrorHandler(OSError error) { return error < 32 ? s_errorHandlers[error] : nullptr; }

void OSHostSetExitHook(OSHostExitHook hook) { s_exitHook = hook; }

void OSHostExit(int code, const char* message) {
    // The hook sees the exit before anything is flushed. If it returns, the process ends with the
    // code.
    if (s_exitHook) s_exitHook(code, message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer messages are cut to 1023 characters. The text is formatted into a buffer because the
    // exit hook receives it as well.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "OSPanic in %s at line %d:\n%s", file ? file : "?", line, text);
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
    OSHostExit(OS_EXIT_PANIC, text);
}

void OSReport(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

// The arguments of OSRestart and OSResetSystem are dropped; OSGetResetCode reports only what
// OSHostSetResetCode stored.
void OSRestart(u32) { OSHostExit(OS_EXIT_RESTART, "restart"); }
void OSReturnToMenu() { OSHostExit(OS_EXIT_RETURN_TO_MENU, "return to the system menu"); }
void OSReturnToDataManager() { OSHostExit(OS_EXIT_RETURN_TO_DATA_MANAGER, "return to the data manager"); }
void OSShutdownSystem() { OSHostExit(OS_EXIT_SHUTDOWN, "power off"); }
void OSResetSystem(int, u32, BOOL) { OSHostExit(OS_EXIT_RESET, "reset"); }
namespace {
std::atomic<u32> s_resetCode{0};
}  // namespace
u32 OSGetResetCode() { return s_resetCode.load(); }
void OSHostSetResetCode(u32 code) { s_resetCode = code; }
BOOL OSGetResetButtonState() { return s_resetHeld.load() ? TRUE : FALSE; }
void OSHostSetResetButton(bool held) { s_resetHeld = held; }

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    OSPowerCallback old = s_powerCallback;
    s_powerCallback = callback;
    return old;
}

// The callback runs directly on the calling thread.
void OSHostPressPower() {
    if (s_powerCallback) s_powerCallback();
}

// ---- Interrupts ------------------------------------------------------------------------------------------

namespace {
// Disabling interrupts means holding this one lock. It keeps out other threads that disable them
// too, but doesn't halt threads that never do.
std::recursive_mutex s_interruptLock;
// How many times this thread holds the lock; interrupts count as enabled at zero.
thread_local int t_interruptDepth = 0;
}  // namespace

BOOL OSDisableInterrupts() {
    s_interruptLock.lock();
    return t_interruptDepth++ == 0 ? TRUE : FALSE;
}

// Gives up every level at once, however deeply the disables were nested.
BOOL OSEnableInterrupts() {
    BOOL wasEnabled = t_interruptDepth == 0 ? TRUE : FALSE;
    while (t_interruptDepth > 0) {
        --t_interruptDepth;
        s_interruptLock.unlock();
    }
    return wasEnabled;
}

// Undoes one OSDisableInterrupts and ignores the level passed in, so calls must pair up. After two
// disables, the first restore returns FALSE and still holds the lock.
BOOL OSRestoreInterrupts(BOOL level) {
    BOOL wasEnabled = t_interruptDepth == 0 ? TRUE : FALSE;
    if (t_interruptDepth > 0) {
        --t_interruptDepth;
        s_interruptLock.unlock();
    }
    (void)level;
    return wasEnabled;
}

// ---- Alarms -----------------------------------------------------------------------------------------------

namespace {
constexpr int kMaxAlarms = 64;
// The table borrows the callers' alarms, so an alarm must stay in memory until it has fired or
// been cancelled.
OSAlarm* s_alarms[kMaxAlarms];
std::mutex s_alarmMutex;

void AddAlarm(OSAlarm* a) {
    std::lock_guard<std::mutex> lock(s_alarmMutex);
    // An alarm already in the table keeps its slot; a second entry would have it serviced twice.
    // With all slots taken, a new alarm isn't stored.
    for (OSAlarm*& slot : s_alarms)
        if (slot == a) return;
    for (OSAlarm*& slot : s_alarms)
        if (!slot) { slot = a; return; }
}
}  // namespace

void OSCreateAlarm(OSAlarm* alarm) {
    alarm->handler = nullptr;
    alarm->active = false;
    alarm->fire = 0;
    alarm->period = 0;
}

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler) {
    alarm->handler = handler;
    // The tick is a delay from now, whereas the periodic alarm below takes a start on the scale of
    // OSGetTime.
    alarm->fire = OSGetTime() + tick;
    alarm->period = 0;
    alarm->active = true;
    AddAlarm(alarm);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
    alarm->handler = handler;
    alarm->fire = start + period;
    // A period of 0 marks a one-shot alarm, so periodic ones get at least 1. The first firing is
    // one period after start.
    alarm->period = period > 0 ? period : 1;
    alarm->active = true;
    AddAlarm(alarm);
}

void OSCancelAlarm(OSAlarm* alarm) {
    std::lock_guard<std::mutex> lock(s_alarmMutex);
    alarm->active = false;
    for (OSAlarm*& slot : s_alarms)
        if (slot == alarm) slot = nullptr;
}

// Handlers run here, on the calling thread. The time is read once, so an alarm that falls due
// during the pass waits for the next.
void OSHostServiceAlarms() {
    OSTime now = OSGetTime();
    for (int i = 0; i < kMaxAlarms; ++i) {
        OSAlarm* a;
        {
            // The lock covers only the table access. Handlers run without it, since setting or
            // cancelling an alarm takes the same lock.
            std::lock_guard<std::mutex> lock(s_alarmMutex);
            a = s_alarms[i];
        }
        // A periodic alarm that fell behind fires once per missed period, as the interrupt would.
        while (a && a->active && a->fire <= now) {
            OSAlarmHandler h = a->handler;
            if (a->period > 0) {
                // The next time is set before the handler runs, so the handler may cancel or set
                // its own alarm. With period 10, due at 100 and now 125, it fires for 100, 110 and
                // 120 and is next due at 130.
                a->fire += a->period;
            } else {
                a->active = false;
                std::lock_guard<std::mutex> lock(s_alarmMutex);
                s_alarms[i] = nullptr;
            }
            if (h) h(a, nullptr);
            // A one-shot alarm leaves the loop even if its handler has set it again.
            if (a->period == 0) break;
        }
    }
}

// ---- Threads ------------------------------------------------------------------------------------------------

struct OSHostThread {
    std::thread thread;
    std::atomic<bool> done{false};
};

namespace {
// Null on threads that OSResumeThread didn't start; OSGetCurrentThread reports those as the main
// thread.
thread_local OSThread* t_currentThread = nullptr;
OSThread s_mainThread;
}  // namespace

// Only records what to run; no host thread exists until OSResumeThread. The stack arguments are
// ignored, as the host thread brings its own.
BOOL OSCreateThread(OSThread* thread, void* (*func)(void*), void* param, void*, u32, s32 priority, u16 attr) {
    HostAllocScope host;
    thread->host = new OSHostThread;
    thread->func = func;
    thread->param = param;
    thread->priority = priority;
    thread->suspended = true;
    thread->detached = (attr & OS_THREAD_ATTR_DETACH) != 0;
    return TRUE;
}

s32 OSResumeThread(OSThread* thread) {
    // Only the first resume after creation starts the thread and returns 1; later ones return 0.
    if (!thread->host || !thread->suspended) return 0;
    thread->suspended = false;
    HostAllocScope host;
    thread->host->thread = std::thread([thread] {
        t_currentThread = thread;
        thread->result = thread->func(thread->param);
        // Set after the result is stored, so a thread reported as terminated has its result in
        // place.
        thread->host->done = true;
    });
    if (thread->detached) thread->host->thread.detach();
    return 1;
}

BOOL OSJoinThread(OSThread* thread, void** val) {
    if (!thread->host) return FALSE;
    // A thread already joined isn't joinable, so a second join returns at once with the same
    // result.
    if (thread->host->thread.joinable()) thread->host->thread.join();
    if (val) *val = thread->result;
    return TRUE;
}

// On a thread not yet resumed only the flag is set, and OSResumeThread detaches it when it starts.
void OSDetachThread(OSThread* thread) {
    if (thread->host && thread->host->thread.joinable()) thread->host->thread.detach();
    thread->detached = true;
}

void OSCancelThread(OSThread* thread) {
    // Host threads cannot be stopped from outside; the thread functions poll their own stop flags.
    (void)thread;
}

// A thread that was created but never resumed counts as not terminated.
BOOL OSIsThreadTerminated(OSThread* thread) {
    return (!thread->host || thread->host->done.load()) ? TRUE : FALSE;
}

void OSYieldThread() { std::this_thread::yield(); }

// Waits in real time even in fixed step, unlike OSHostSleepTicks.
void OSSleepTicks(OSTime ticks) {
    if (ticks <= 0) return;
    std::this_thread::sleep_for(std::chrono::nanoseconds((static_cast<__int128>(ticks) * 1000000000) / OS_TIMER_CLOCK));
}

OSThread* OSGetCurrentThread() { return t_currentThread ? t_currentThread : &s_mainThread; }

// An existing lock is kept, so a repeated call can't replace one that a thread holds. The lock is
// recursive: its owner may take it again.
void OSInitMutex(OSMutex* mutex) {
    HostAllocScope host;
    if (!mutex->impl) mutex->impl = new std::recursive_mutex;
}
void OSLockMutex(OSMutex* mutex) {
    // Makes the lock on first use for a mutex that was never initialised.
    if (!mutex->impl) OSInitMutex(mutex);
    static_cast<std::recursive_mutex*>(mutex->impl)->lock();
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
    // The caller must already hold the mutex, exactly once, because the wait gives up a single
    // level. It is adopted here rather than locked again.
    std::unique_lock<std::recursive_mutex> lock(*m, std::adopt_lock);
    static_cast<std::condition_variable_any*>(cond->impl)->wait(lock);
    // Lets go without unlocking, so the caller still holds the mutex on return. The wait can end
    // without a signal, so callers must test their condition again.
    lock.release();
}
// Wakes every waiter. Without an impl nobody has waited yet, so there is nothing to do.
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
    static_cast<Semaphore*>(sem->impl)->count = count;
}
s32 OSWaitSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::unique_lock<std::mutex> lock(s->m);
    // The predicate sends a thread back to waiting if it woke early or another took the count
    // first.
    s->cv.wait(lock, [s] { return s->count > 0; });
    // Returns the count before taking one: from 2 it returns 2 and leaves 1.
    return s->count--;
}
// Returns the count it found; zero or less means nothing was taken.
s32 OSTryWaitSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::lock_guard<std::mutex> lock(s->m);
    s32 c = s->count;
    if (c > 0) --s->count;
    return c;
}
s32 OSSignalSemaphore(OSSemaphore* sem) {
    auto* s = static_cast<Semaphore*>(sem->impl);
    std::lock_guard<std::mutex> lock(s->m);
    s32 c = s->count++;
    // One signal adds one unit, so waking a single waiter is enough.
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
    // Goes up with each wakeup, which lets a sleeper tell a real one from a spurious return.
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
    // Only a wakeup after this point ends the sleep; earlier ones aren't remembered. A single
    // OSWakeupThread releases all threads sleeping at the time.
    u64 gen = q->generation;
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

// Starts no thread: the function runs only when OSHostRunIdle is called, on that caller's thread.
// The stack arguments are ignored.
OSThread* OSSetIdleFunction(OSIdleFunction func, void* param, void*, u32) {
    s_idleFunction = func;
    s_idleParam = param;
    return func ? &s_mainThread : nullptr;
}

OSIdleFunction OSGetIdleFunction() { return s_idleFunction; }

void OSHostRunIdle() {
    // The flag stops an idle function that itself reaches OSHostRunIdle from being entered again.
    if (!s_idleFunction || s_inIdle) return;
    s_inIdle = true;
    s_idleFunction(s_idleParam);
    s_inIdle = false;
}
