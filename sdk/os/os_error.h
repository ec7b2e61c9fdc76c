// Host implementation of the console operating system: error handlers, panics and reports.
#pragma once
#include "sdk/os/types.h"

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
