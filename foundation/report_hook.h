// The report hook: told the text of every error and failed assertion (with its location), whether
// or not the debug sink is on and whatever the error callback does. Null by default; the tests
// fail on the reports that show a fault (tests/support/test_main.cpp).
#pragma once

typedef void (*TReportHook)(const char* szKind, const char* szMessage);
void ERR_SetReportHook(TReportHook pfHook);
