/*
 * Supplies a tick count at 60,750,000 ticks per second and converts between ticks and calendar
 * dates. The count comes from a tick value and the steady-clock instant it belongs to, or in
 * fixed-step mode from the tick value alone. Calendar time adds an offset, taken from the wall
 * clock on first need or set from a fixed date. One non-recursive mutex guards this state: Rebase
 * and the helpers ending in Locked expect the caller to hold it, so they must not call the public
 * functions that take it.
 */
#include "sdk/os/os_time.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "sdk/os/os.h"

// ---- Time base ------------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;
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
    // The product needs 128 bits: in 64 bits it would overflow after about 152 seconds.
    return s_timeBase + static_cast<OSTime>((static_cast<__int128>(ns) * OS_TIMER_CLOCK) / 1000000000);
}

void Rebase() {
    s_timeBase = NowLocked();
    s_realAnchor = Clock::now();
}

OSTime CalendarOffsetLocked() {
    if (!s_calendarDecided) {
        // The wall clock's local time, as the console keeps local time.
        std::time_t now = std::time(nullptr);
        std::tm lt{};
        localtime_r(&now, &lt);
        s64 local = static_cast<s64>(now) + lt.tm_gmtoff;
        // Subtracting the current reading makes offset plus time base equal local time now. From
        // then on only the time base moves the calendar; the wall clock is not read again.
        s_calendarOffset = static_cast<OSTime>(local - kSecondsFrom1970To2000) * OS_TIMER_CLOCK - NowLocked();
        s_calendarDecided = true;
    }
    return s_calendarOffset;
}

}  // namespace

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
    // Must come before the flag changes, because NowLocked reads by the old mode. Entering fixed
    // step keeps the real time elapsed so far, and leaving it starts from a fresh anchor.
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
    const OSTime cal = s_calendarOffset + NowLocked();
    s_timeBase = ticks;
    s_realAnchor = Clock::now();
    // Keeps calendar time steady while the time base jumps: with offset 100 and reading 50,
    // setting 20 gives offset 130, so the sum stays 150.
    if (s_calendarDecided) s_calendarOffset = cal - ticks;
}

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

static std::atomic<void (*)()> s_sleepHook{nullptr};

void OSHostSetSleepHook(void (*hook)()) { s_sleepHook.store(hook); }

void OSHostSleepTicks(OSTime ticks) {
    if (ticks <= 0) return;
    if (OSHostIsFixedStep()) {
        OSHostAdvanceTime(ticks);
        return;
    }
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the hook.
    if (void (*const hook)() = s_sleepHook.load()) hook();
    std::this_thread::sleep_for(std::chrono::nanoseconds((static_cast<__int128>(ticks) * 1000000000) / OS_TIMER_CLOCK));
}

// Days from 2000-01-01 to a civil date (proleptic Gregorian).
static s64 DaysFromCivil(s64 y, unsigned m, unsigned d) {
    // Years start in March here, so a leap day falls at the end of its year.
    y -= m <= 2;
    const s64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<s64>(doe) - 719468 - 10957;
}

static bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* td) {
    s64 totalUs = static_cast<s64>((static_cast<__int128>(ticks) * 1000000) / OS_TIMER_CLOCK);
    s64 secs = totalUs / 1000000;
    s64 us = totalUs % 1000000;
    // Division truncates toward zero, so negative times borrow: half a second before 2000 gives
    // secs 0 and us -500000, which become -1 and 500000. The day borrow below then yields 23:59:59
    // on 31 December 1999.
    if (us < 0) { us += 1000000; --secs; }
    s64 days = secs / 86400;
    s64 rem = secs % 86400;
    if (rem < 0) { rem += 86400; --days; }
    td->hour = static_cast<int>(rem / 3600);
    td->min = static_cast<int>((rem % 3600) / 60);
    td->sec = static_cast<int>(rem % 60);
    td->msec = static_cast<int>(us / 1000);
    td->usec = static_cast<int>(us % 1000);
    td->wday = static_cast<int>(((days % 7) + 7 + 6) % 7);  // 2000-01-01 was a Saturday
    // Civil from days (shifted to 1970 epoch arithmetic).
    s64 z = days + 10957 + 719468;
    const s64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    s64 y = static_cast<s64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    td->year = static_cast<int>(y);
    td->mon = static_cast<int>(m) - 1;
    td->mday = static_cast<int>(d);
    td->yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
    (void)IsLeap;
}

OSTime OSCalendarTimeToTicks(const OSCalendarTime* td) {
    s64 days = DaysFromCivil(td->year, static_cast<unsigned>(td->mon + 1), static_cast<unsigned>(td->mday));
    s64 secs = days * 86400 + td->hour * 3600 + td->min * 60 + td->sec;
    // The weekday and day of the year are not read. Microseconds truncate to whole ticks: 1 gives
    // 486 / 8 = 60.
    return secs * OS_TIMER_CLOCK + OSMillisecondsToTicks(static_cast<OSTime>(td->msec)) +
           OSMicrosecondsToTicks(static_cast<OSTime>(td->usec));
}
