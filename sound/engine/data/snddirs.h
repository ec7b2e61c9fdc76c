// The data directories by which the engine finds its files (maps, banks, packages, atomic
// objects): the master directory, the partial directories (none are added in this system, but the
// search walks them) and the current language directory (never set: "").
#pragma once

#include <cstdint>

// Room for a path the engine builds, its final zero included.
constexpr uint32_t SND_kPathSize = 256;

// Sets the master directory: separators normalised, a final separator required (code 47 reports
// a null path or one without it, which changes nothing). At most 255 characters are kept.
void SND_fn_vSetMasterDirectory(const char* szPath);
const char* SND_fn_szGetMasterDirectory();
const char* SND_fn_csGetCurrentLangDirectory();
// Clears the master directory and frees every partial directory.
void SND_fn_vPurgeAllDirectories();
// The language directory becomes "" and every directory is purged.
void SND_fn_vDesInitSndData();
// The full path of the first candidate that exists (partial directories, with the language, then
// the master directory), cut to ulSize - 2 characters; otherwise the name itself and one code-12
// report "File %s cannot be found in any DataDirectory".
void SND_fn_vResolveFileName(const char* szName, char* szOut, uint32_t ulSize);
