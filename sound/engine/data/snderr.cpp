/*
 * Prints the engine's errors as single lines through scr_printf, after looking up the text of a
 * numbered code in a fixed table. SND_fn_vDisplayErrorEx filters by a flag per code, while
 * SND_fn_vDisplayError and the load errors print unconditionally. The load functions share a file
 * name and a reported mark, which SND_fn_vSetLoadingFile resets and a caller can read after the
 * load. Host reports bypass the table and format their own text.
 */
#include "sound/engine/data/snderr.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/error.h"

// The texts are the engine's own, blanks and spelling included.
const SND_tdstSndErr g_a_stSndTabErr[] = {
    {0, "Sound Engine Fatal Error"},
    {1, "Cannot allocate main memory-block for sound engine"},
    {2, "Possible DeadLock with Sound Engine"},
    {3, "Detected Re-entrance in SoundLibrary"},
    {4, "Sound Engine cannot be used before initialization"},
    {5, "Sound Engine cannot be runned on this Machine. Missing component:"},
    {6, " text of the error # E_uwSndFatalError4"},
    {7, "Start of warning (this string should never be called)"},
    {8, "Warning: an error occured in SND library"},
    {9, "This sound file is obsolet"},
    {10, "Cannot allocate memory for sound data"},
    {11, "Cannot (re)allocate memory for sound data"},
    {12, "Cannot open file"},
    {13, "Error reading file"},
    {14, "INI file for Sound options cannot be found"},
    {15, "error while loading from script "},
    {16, "Cannot dynamically resolve function "},
    {17, "Cannot load DLL "},
    {19, "Missing Windows-Resource for Sound Library"},
    {20, "Resource has not been loaded"},
    {21, "Too many Events for SOUND3D "},
    {22, "Invalid type of Sound Event "},
    {23, "Too many Voices for SNDPLAY "},
    {24, "Invalid type of Sound Resource "},
    {25, "Too many Voices for SNDSEQ"},
    {26, "Too many Voices for SNDXD "},
    {27, "Too many Voices for SNDSwitch"},
    {28, "Too many Voices for SNDSplits"},
    {29, "Invalid dynamic parameters for resource "},
    {30, "Invalid static parameters for resource "},
    {31, "Multi-threading not allowed with SoundLibrary"},
    {32, "Problem with your sound card"},
    {33, "Cannot create Wave thread"},
    {34, "Cannot create thread"},
    {35, "Cannot create user bank"},
    {36, "Mixer : No mixer available"},
    {37, "Mixer : No mixer Id available"},
    {38, "Mixer : Open command"},
    {39, "Mixer : Getcaps command"},
    {40, "Mixer : close command"},
    {41, "Sound Event is in no sound bank"},
    {42, "Bank containing sound event is not loaded"},
    {SND_C_ERROR_END, ""},
};

namespace {

// Written when the engine starts, read by every engine thread.
std::atomic<uint32_t> SND_gs_abDisplayError[SND_C_NB_DISPLAY_ERROR];

constexpr size_t kReportSize = 1024;
constexpr size_t kLocationSize = 128;

}  // namespace

void SND_fn_vInitErrorSnd(_SND_tdstInitStruct*) {
    // The flags are zero until this runs, so SND_fn_vDisplayErrorEx prints nothing before it.
    for (std::atomic<uint32_t>& flag : SND_gs_abDisplayError) flag.store(1);
}

void SND_fn_vDesInitErrorSnd() {}

const char* SND_fn_szGetErrorCategorySnd(uint32_t ulCode) {
    // The search stops at the end row, not at a count, so that row must stay last. Code 18 has no
    // row and gives "Unknown error".
    for (const SND_tdstSndErr* p = g_a_stSndTabErr; p->uwCode != SND_C_ERROR_END; ++p)
        if (p->uwCode == ulCode) return p->szText;
    return "Unknown error";
}

bool SND_fn_bIsErrorDisplayedSnd(uint32_t ulCode) {
    // The range test comes first so that a code of 44 or more never indexes the flags.
    return ulCode < SND_C_NB_DISPLAY_ERROR && SND_gs_abDisplayError[ulCode].load() != 0;
}

void SND_fn_vDisplayError(uint32_t ulCode, const char* szDetail) {
    scr_printf("ERROR: %s -- %s\n", SND_fn_szGetErrorCategorySnd(ulCode), szDetail ? szDetail : "");
}

void SND_fn_vDisplayErrorEx(uint32_t ulCode, const char* szDetail, int32_t) {
    if (SND_fn_bIsErrorDisplayedSnd(ulCode)) SND_fn_vDisplayError(ulCode, szDetail);
}

namespace {

// Only the pointer is kept: the text must stay valid until another file or null is set.
const char* s_szLoadingFile = nullptr;
bool s_bLoadErrorReported = false;

}  // namespace

void SND_fn_vSetLoadingFile(const char* szFile) {
    s_szLoadingFile = szFile;
    // Setting null clears the mark too, so SND_fn_bLoadErrorReported must be asked before the file
    // is reset.
    s_bLoadErrorReported = false;
}

void SND_fn_vDisplayLoadError(uint32_t ulCode, const char* szDetail) {
    s_bLoadErrorReported = true;
    if (!s_szLoadingFile) {
        SND_fn_vDisplayError(ulCode, szDetail);
        return;
    }
    scr_printf("ERROR: %s -- %s: %s\n", SND_fn_szGetErrorCategorySnd(ulCode), s_szLoadingFile, szDetail ? szDetail : "");
}

bool SND_fn_bLoadErrorReported() { return s_bLoadErrorReported; }

void _snd_assert(bool bCondition, const char* szFile, int iLine) {
    if (!bCondition) SND_vHostError("snderr", 218, "ASSERT: in file %s at line %d;", szFile ? szFile : "", iLine);
}

void SND_vHostError(const char* szFile, int iLine, const char* szFormat, ...) {
    char szText[kReportSize];
    va_list ap;
    va_start(ap, szFormat);
    // A failed format leaves the buffer's content unknown, so it is emptied for the strlen below;
    // a long text is cut to 1023 characters.
    if (std::vsnprintf(szText, sizeof szText, szFormat ? szFormat : "", ap) < 0) szText[0] = '\0';
    va_end(ap);
    char szLocation[kLocationSize];
    std::snprintf(szLocation, sizeof szLocation, "(file: %s line: %d)", szFile ? szFile : "", iLine);
    // strncat adds its zero beyond the limit, hence the minus 1: after a text of 1000 characters,
    // 23 of the location still fit.
    std::strncat(szText, szLocation, sizeof szText - std::strlen(szText) - 1);
    scr_printf("ERROR: %s\n", szText);
}
