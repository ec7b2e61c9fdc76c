#include "foundation/error.h"
#include "foundation/report_hook.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sdk/os/os.h"

namespace {
TDebugSink s_debugSink = nullptr;
TNoticeSink s_noticeSink = nullptr;
TReportHook s_reportHook = nullptr;
unsigned int gsuiApplicationContextNumber = 0;
constexpr size_t kMessageSize = 1024;
constexpr size_t kLocationSize = 128;

// Formats the text and appends "(file: %s line: %d)" with no separator. Both parts are bounded:
// a text that fills the buffer keeps as much of the location as fits.
void FormatReport(char (&szMessage)[kMessageSize], const char* szFile, int iLine, const char* szFormat, va_list ap) {
    int n = std::vsnprintf(szMessage, sizeof szMessage, szFormat ? szFormat : "", ap);
    if (n < 0) szMessage[0] = '\0';
    char szLocation[kLocationSize];
    std::snprintf(szLocation, sizeof szLocation, "(file: %s line: %d)", szFile ? szFile : "", iLine);
    size_t used = std::strlen(szMessage);
    std::strncat(szMessage, szLocation, sizeof szMessage - used - 1);
}

// Assertions and warnings have no effect; with the debug sink on, their text goes to it. A failed
// assertion is told to the report hook too.
void TraceReport(const char* szKind, const char* szFile, int iLine, const char* szFormat, va_list ap) {
    const bool bHook = s_reportHook && szKind[0] == 'C';
    if (!s_debugSink && !bHook) return;
    char szMessage[kMessageSize];
    FormatReport(szMessage, szFile, iLine, szFormat, ap);
    if (bHook) s_reportHook(szKind, szMessage);
    scr_printf("%s: %s\n", szKind, szMessage);
}
}  // namespace

TErrorCallback gErrorCallback = DefaultErrorCallback;

void ERR_SetDebugSink(TDebugSink pfSink) { s_debugSink = pfSink; }
void ERR_SetReportHook(TReportHook pfHook) { s_reportHook = pfHook; }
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
    if (!gErrorCallback && !s_reportHook) return;
    char szMessage[kMessageSize];
    va_list ap;
    va_start(ap, szFormat);
    FormatReport(szMessage, szFile, iLine, szFormat, ap);
    va_end(ap);
    if (s_reportHook) s_reportHook("ERROR", szMessage);
    if (gErrorCallback) gErrorCallback(szMessage);
}

void check_expanded(bool bCondition, const char* szFile, int iLine, const char* szFormat, ...) {
    if (bCondition) return;
    va_list ap;
    va_start(ap, szFormat);
    TraceReport("CHECK", szFile, iLine, szFormat, ap);
    va_end(ap);
}

void warning_expanded(const char* szFile, int iLine, const char* szFormat, ...) {
    va_list ap;
    va_start(ap, szFormat);
    TraceReport("WARNING", szFile, iLine, szFormat, ap);
    va_end(ap);
}

void warnif_expanded(bool bCondition, const char* szFile, int iLine, const char* szFormat, ...) {
    if (!bCondition) return;
    va_list ap;
    va_start(ap, szFormat);
    TraceReport("WARNING", szFile, iLine, szFormat, ap);
    va_end(ap);
}

void ERR_SetNoticeSink(TNoticeSink pfSink) { s_noticeSink = pfSink; }

void ERR_Notice(const char* szFormat, ...) {
    char szLine[kMessageSize];
    va_list ap;
    va_start(ap, szFormat);
    const int n = std::vsnprintf(szLine, sizeof szLine - 1, szFormat ? szFormat : "", ap);
    va_end(ap);
    if (n < 0) return;
    // One line, ending with its line feed.
    size_t uiLength = std::strcspn(szLine, "\n");
    szLine[uiLength++] = '\n';
    szLine[uiLength] = '\0';
    const bool bStderr = !s_noticeSink;
    if (s_noticeSink)
        s_noticeSink(szLine);
    else
        std::fputs(szLine, stderr);
    if (s_debugSink && !(bStderr && s_debugSink == ERR_StderrDebugSink)) s_debugSink(szLine);
}

void scr_printf(const char* szFormat, ...) {
    if (!s_debugSink) return;
    char szText[4096];
    va_list ap;
    va_start(ap, szFormat);
    int n = std::vsnprintf(szText, sizeof szText, szFormat ? szFormat : "", ap);
    va_end(ap);
    if (n < 0) return;
    s_debugSink(szText);
}

unsigned int ApplicationContextGet() { return gsuiApplicationContextNumber; }
unsigned int ApplicationContextNext() { return gsuiApplicationContextNumber++; }
