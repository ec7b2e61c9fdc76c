/*
 * Keeps a table of armed alarms and runs their handlers when polled. Arming writes the due time
 * into the caller's own alarm and stores a pointer to it, so the alarm must stay alive while it
 * holds a slot. Nothing fires by itself: OSHostServiceAlarms compares the due times with the time
 * base and calls the handlers on its caller's thread.
 */
#include "sdk/os/os_alarm.h"

#include <mutex>

#include "sdk/os/os.h"

// ---- Alarms -----------------------------------------------------------------------------------------------

namespace {
constexpr int kMaxAlarms = 64;
OSAlarm* s_alarms[kMaxAlarms];
std::mutex s_alarmMutex;

void AddAlarm(OSAlarm* a) {
    std::lock_guard<std::mutex> lock(s_alarmMutex);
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
    alarm->fire = OSGetTime() + tick;
    alarm->period = 0;
    alarm->active = true;
    AddAlarm(alarm);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
    alarm->handler = handler;
    alarm->fire = start + period;
    // A period of zero marks a one-shot alarm, so anything below 1 becomes 1.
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

void OSHostServiceAlarms() {
    OSTime now = OSGetTime();
    for (int i = 0; i < kMaxAlarms; ++i) {
        OSAlarm* a;
        {
            std::lock_guard<std::mutex> lock(s_alarmMutex);
            a = s_alarms[i];
        }
        // A periodic alarm that fell behind fires once per missed period, as the interrupt would.
        while (a && a->active && a->fire <= now) {
            OSAlarmHandler h = a->handler;
            if (a->period > 0) {
                // Moved on before the handler runs: with fire 100, period 30 and now 170, the
                // handler runs for 100, 130 and 160, and fire ends at 190.
                a->fire += a->period;
            } else {
                a->active = false;
                std::lock_guard<std::mutex> lock(s_alarmMutex);
                s_alarms[i] = nullptr;
            }
            // The lock is not held here, since a handler may set or cancel alarms and those calls
            // take it.
            if (h) h(a, nullptr);
            if (a->period == 0) break;
        }
    }
}
