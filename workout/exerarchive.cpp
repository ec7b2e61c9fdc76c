/*
 * Builds an exercise's archive path in the caller's buffer, replacing blanks in the name but not
 * in the language folder.
 */
#include "workout/exerarchive.h"

#include <cstdio>
#include <cstring>

bool bExerciseArchivePath(char* szOut, size_t uiSize, const char* szLanguage, const char* szExerciseName) {
    if (!szOut || uiSize == 0) return false;
    szOut[0] = '\0';
    if (!szLanguage || !szExerciseName) return false;
    const int iPrefix = std::snprintf(szOut, uiSize, "%s/data/actors/anims/exercises/", szLanguage);
    const size_t uiName = std::strlen(szExerciseName);
    const char kExtension[] = ".pak";
    // snprintf returns the full length even when it cut the prefix, so that case fails here too;
    // sizeof kExtension is 5, terminator included.
    if (iPrefix < 0 || static_cast<size_t>(iPrefix) + uiName + sizeof kExtension > uiSize) {
        szOut[0] = '\0';
        return false;
    }
    char* p = szOut + iPrefix;
    for (size_t i = 0; i < uiName; ++i) *p++ = szExerciseName[i] == ' ' ? '_' : szExerciseName[i];
    std::memcpy(p, kExtension, sizeof kExtension);
    return true;
}
