// The sound engine's files: whole-file images that the archive manager finds by name (its disc
// cache, the disc, the loaded archives), read and sought like a file.
//
// A handle names one open file until it is closed (sndhandles.h); SND_C_INVALID_FILE_HANDLE
// stands for no file (a failed open), 0 is the null file. Every other number, a closed file's
// handle too, is reported as a null file and nothing is read. The archive manager belongs to the
// game thread: these calls are made there (the engine's threads read through the streams of
// sndstrmfile.h).
#pragma once

#include <cstdint>

typedef int32_t SND_tdhFileHandle;
constexpr SND_tdhFileHandle SND_C_INVALID_FILE_HANDLE = -1;

// Seek origins.
enum : int32_t { SND_C_SEEK_SET = 0, SND_C_SEEK_CUR = 1, SND_C_SEEK_END = 2 };

// Traces "SND: Trying to open <name> : " and "OK\n" or "FAILED\n" to the debug text. The file at
// its start, or SND_C_INVALID_FILE_HANDLE.
SND_tdhFileHandle SND_fn_hOpenFileReadSnd(const char* szName);
// Copies what is asked from the position, or what is left when less is, and advances. → the
// bytes copied.
uint32_t SND_fn_ulReadFileSnd(SND_tdhFileHandle hFile, uint32_t ulSize, void* pvBuffer);
// Origin 0: to the offset; 1: by the offset; 2: to size - offset; always within 0 .. size. Another
// origin is reported and the position kept. → the position.
uint32_t SND_fn_ulSeekFileSnd(SND_tdhFileHandle hFile, int32_t lOffset, int32_t eOrigin);
// Closes the file; its image stays with the archive manager.
void SND_fn_vCloseFileSnd(SND_tdhFileHandle hFile);
uint32_t SND_fn_ulGetFileSize(SND_tdhFileHandle hFile);
// '/' on every platform.
char SND_fn_cGetDirectorySeparator();
// Whether the archive manager can find the file.
bool SND_fn_bTestFileExistSnd(const char* szName);
