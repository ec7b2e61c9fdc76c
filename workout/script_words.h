// The words of the coach script language: commands, channels and variables with the values they
// take. One table for the parser and the tools.
#pragma once

#include "workout/script.h"

// Kinds of values.
enum eScrValueKind { SCR_KIND_FLAG, SCR_KIND_INT, SCR_KIND_REAL, SCR_KIND_LOOPS, SCR_KIND_MODE };

struct TScrVariableWord {
    const char* szName;
    int iValues;
    eScrValueKind eKind;
    float fMin, fMax;  // both 0: no range
};

// Indexed by code; the entry of a code without a word (SCMD_NONE, SCH_TIMER) is null.
extern const char* const g_apszScrCommandWords[SCMD_NEXT + 1];
extern const char* const g_apszScrChannelWords[SCH_COUNT];
extern const TScrVariableWord g_aoScrVariables[SVAR_COUNT];

// The word of a code; null for a code without a word or out of range.
const char* szScrCommandWord(int iCommand);
const char* szScrChannelWord(int iChannel);
const char* szScrVariableWord(int iVariable);
