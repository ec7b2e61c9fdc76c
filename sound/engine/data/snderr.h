// The sound engine's error display and its host reports.
//
// Engine errors name a numbered category of the error table (codes 0 to 42, 18 missing) and
// carry a detail text the caller has formatted: "ERROR: <category> -- <detail>\n" goes to the
// debug text (seen with the host's --trace). Codes outside the table show "Unknown error".
//
// Host reports (assertions, misuse of a file or stream handle) carry the file and line of the
// engine source they stand for, formatted as the game's errors are: "ERROR: <text>(file: F line:
// L)\n" to the debug text. Unlike the game's errors they never stop the program: the engine goes
// on after every one of them.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"

// One row of the error table; the table ends with code SND_C_ERROR_END (and an empty text).
struct SND_tdstSndErr {
    uint16_t uwCode;
    const char* szText;
};
constexpr uint16_t SND_C_ERROR_END = 0xFFFF;
extern const SND_tdstSndErr g_a_stSndTabErr[];

// One display flag per code 0 to 43.
constexpr uint32_t SND_C_NB_DISPLAY_ERROR = 44;

// Sets every display flag; the record is not read.
void SND_fn_vInitErrorSnd(_SND_tdstInitStruct* pstInit);
void SND_fn_vDesInitErrorSnd();
// The category text of a code: the first table row with that code, or "Unknown error".
const char* SND_fn_szGetErrorCategorySnd(uint32_t ulCode);
// Whether SND_fn_vDisplayErrorEx shows the code: its flag is set (codes past 43 have none).
bool SND_fn_bIsErrorDisplayedSnd(uint32_t ulCode);
// "ERROR: <category> -- <detail>\n" to the debug text; a null detail shows as "".
void SND_fn_vDisplayError(uint32_t ulCode, const char* szDetail);
// The same, only while the code's display flag is set; the level is not used.
void SND_fn_vDisplayErrorEx(uint32_t ulCode, const char* szDetail, int32_t lLevel = 3);

// Loads from a file: while an object's image is built, the file it came from (null: none). A
// loader that refuses something of the object (a table, a marker list) reports it once with
// SND_fn_vDisplayLoadError: the detail led by "<file>: " when a file is set, and the load noted
// as reported, so that whoever loads the object adds no second message.
void SND_fn_vSetLoadingFile(const char* szFile);
void SND_fn_vDisplayLoadError(uint32_t ulCode, const char* szDetail);
// Whether a load error was reported since the loading file was set.
bool SND_fn_bLoadErrorReported();

// Reports "ASSERT: in file <file> at line <line>;" when the condition is false.
void _snd_assert(bool bCondition, const char* szFile, int iLine);

// A host report (see above): the formatted text, then "(file: <file> line: <line>)".
void SND_vHostError(const char* szFile, int iLine, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
