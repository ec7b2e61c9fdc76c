// Error reporting and the application context.
//
// Errors are formatted, given the location text "(file: %s line: %d)" and handed to the error
// callback, whose default writes "ERROR: %s\n" and stops the program. Assertions, warnings and
// debug text have no effect on behaviour; when the debug sink is on, the debug text and the texts
// of failed assertions ("CHECK: ...") and warnings ("WARNING: ...") go to it. Every text is
// bounded: a message and its location are cut at 1023 characters.
#pragma once

typedef void (*TErrorCallback)(char* szMessage);
extern TErrorCallback gErrorCallback;

void DefaultErrorCallback(char* szMessage);

void error_expanded(const char* szFile, int iLine, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
void check_expanded(bool bCondition, const char* szFile, int iLine, const char* szFormat, ...)
    __attribute__((format(printf, 4, 5)));
void warning_expanded(const char* szFile, int iLine, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
void warnif_expanded(bool bCondition, const char* szFile, int iLine, const char* szFormat, ...)
    __attribute__((format(printf, 4, 5)));
void scr_printf(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// Notices: one line telling the user about a damaged or missing file, seen whether or not the
// debug sink is on. The line goes to the notice sink (standard error unless one is set) and,
// when the debug sink is on, to the debug text as well (once, when both are standard error).
void ERR_Notice(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
// The same, told only the first time in the run (its line, in any case): a file that is asked for
// again and again is named once. ERR_ForgetNotices lets every line be told again.
void ERR_NoticeOnce(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
void ERR_ForgetNotices();
typedef void (*TNoticeSink)(const char* szLine);
// Null gives standard error back.
void ERR_SetNoticeSink(TNoticeSink pfSink);

// The debug sink: off in the game; the host's --trace switches it to stderr.
typedef void (*TDebugSink)(const char* szText);
void ERR_SetDebugSink(TDebugSink pfSink);
TDebugSink ERR_GetDebugSink();
void ERR_StderrDebugSink(const char* szText);
// With a clock, the stderr sink leads each line with its time, "[SECONDS] " (three decimals);
// null: no time.
void ERR_SetTraceClock(double (*pfSeconds)());

unsigned int ApplicationContextGet();
unsigned int ApplicationContextNext();

// The caller's own file name without its directory.
#define ERR_FILE (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)
