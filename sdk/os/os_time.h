// Host implementation of the console operating system: the time base and the calendar.
#pragma once
#include "sdk/os/types.h"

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
// Fixes the calendar date that OSGetTime reports at start (noon of that day plus the
// time base). Without it the host's wall clock is used.
void OSHostSetCalendarBase(int year, int month1, int day);
// Sleeps for real unless in fixed-step mode, where the time base moves instead.
void OSHostSleepTicks(OSTime ticks);
// hook (null: none) runs on the calling thread before each real sleep of OSHostSleepTicks: the
// rendering workers stop spinning for a job while the game waits.
void OSHostSetSleepHook(void (*hook)());
