/*
 * Stores error handlers by number, prints reports and panics to stderr, and ends the process.
 * OSPanic formats its message and hands it to OSHostExit, where the exit hook, if one is set, runs
 * before the streams are flushed and the process ends.
 */
#include "sdk/os/os_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdk/os/os.h"

// ---- Errors and exits ----------------------------------------------------------------------------------

namespace {
OSErrorHandler s_errorHandlers[32];
OSHostExitHook s_exitHook = nullptr;
}  // namespace

OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler) {
    // Numbers from 32 up have no slot: nothing is stored and null comes back.
    if (error >= 32) return nullptr;
    OSErrorHandler old = s_errorHandlers[error];
    s_errorHandlers[error] = handler;
    return old;
}

OSErrorHandler OSHostGetErrorHandler(OSError error) { return error < 32 ? s_errorHandlers[error] : nullptr; }

void OSHostSetExitHook(OSHostExitHook hook) { s_exitHook = hook; }

void OSHostExit(int code, const char* message) {
    if (s_exitHook) s_exitHook(code, message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Text past 1023 characters is cut, and the result stays terminated for the strlen below and
    // for the hook.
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
