/*
 * Measures spans of time as differences of the time base's tick counter, keeping the last span and
 * a running total in ticks and turning them into seconds when asked.
 */
#include "foundation/deltatime.h"

#include "sdk/os/os.h"

TIME_DeltaTimeNGC goDeltaT;
float gfDeltaT = 0.0f;
float gfRealDeltaT = 0.0f;

static float TicksToSeconds(unsigned int uiTicks) {
    return static_cast<float>(uiTicks) / static_cast<float>(OS_BUS_CLOCK / 4);
}

void TIME_DeltaTimeNGC::Reset() {
    m_uiStart = 0;
    m_uiElapsed = 0;
    m_uiTotal = 0;
}

// Leaves m_uiTotal alone, so several On and Off pairs add up until Reset.
void TIME_DeltaTimeNGC::On() { m_uiStart = OSGetTick(); }

void TIME_DeltaTimeNGC::Off() {
    // Unsigned difference: a wrap of the 32-bit time base still measures right.
    m_uiElapsed = OSGetTick() - m_uiStart;
    m_uiTotal += m_uiElapsed;
}

float TIME_DeltaTimeNGC::fGetElapsedTime() { return TicksToSeconds(m_uiElapsed); }
float TIME_DeltaTimeNGC::fGetTotalTime() { return TicksToSeconds(m_uiTotal); }
unsigned long TIME_DeltaTimeNGC::ulGetSystemTime() { return OSGetTick(); }
