// Host implementation of the console operating system: alarms on the time base.
#pragma once
#include "sdk/os/os_error.h"
#include "sdk/os/os_time.h"
#include "sdk/os/types.h"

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
