// Host implementation of the console operating system calls the game relies on, one header per
// chapter: memory arenas and the simple heap allocator, the time base, errors and panics, the
// process exits (restart, reset, power), interrupts and threads, alarms.
#pragma once
#include "sdk/os/os_alarm.h"
#include "sdk/os/os_alloc.h"
#include "sdk/os/os_error.h"
#include "sdk/os/os_reset.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "sdk/os/types.h"
