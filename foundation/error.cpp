#include "foundation/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sdk/os/os.h"

namespace {
TDebugSink s_debugSink = nullptr;
unsigned int gsuiApplicationContextNumber = 0;
constexpr size_t kMessageSize = 1024;
constexpr size_t kLocationSize = 128;
}  // namespace

TErrorCallback gErrorCallback = DefaultErrorCallback;

void ERR_SetDebugSink(TDebugSink pfSink) { s_debugSink = pfSink; }
TDebugSink ERR_GetDebugSink() { return s_debugSink; }

void ERR_StderrDebugSink(const char* szText) {
    std::fputs(szText, stderr);
}

void DefaultErrorCallback(char* szMessage) {
    scr_printf("ERROR: %s\n", szMessage);
    // The error stops the program for good; without the debug sink the message would be lost,
    // so it always reaches stderr.
    if (!s_debugSink) std::fprintf(stderr, "ERROR: %s\n", szMessage);
    OSHostExit(OS_EXIT_PANIC, szMessage);
}

void error_expanded(const char* szFile, int iLine, const char* szFormat, ...) {
    if (!gErrorCallback) return;
    char szMessage[kMessageSize];
    char szLocation[kLocationSize];
    va_list ap;
    va_start(ap, szFormat);
    int n = std::vsnprintf(szMessage, sizeof szMessage, szFormat ? szFormat : "", ap);
    va_end(ap);
    if (n < 0) szMessage[0] = '\0';
    std::snprintf(szLocation, sizeof szLocation, "(file: %s line: %d)", szFile ? szFile : "", iLine);
    // Bounded append: a message that fills the buffer keeps as much of the location as fits.
    size_t used = std::strlen(szMessage);
    std::strncat(szMessage, szLocation, sizeof szMessage - used - 1);
    gErrorCallback(szMessage);
}

void check_expanded(bool, const char*, int, const char*, ...) {}
void warning_expanded(const char*, int, const char*, ...) {}
void warnif_expanded(bool, const char*, int, const char*, ...) {}

void scr_printf(const char* szFormat, ...) {
    if (!s_debugSink) return;
    char szText[4096];
    va_list ap;
    va_start(ap, szFormat);
    std::vsnprintf(szText, sizeof szText, szFormat, ap);
    va_end(ap);
    s_debugSink(szText);
}

unsigned int ApplicationContextGet() { return gsuiApplicationContextNumber; }
unsigned int ApplicationContextNext() { return gsuiApplicationContextNumber++; }
