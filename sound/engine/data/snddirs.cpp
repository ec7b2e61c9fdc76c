/*
 * Turns a bare file name into a path by joining it to the known directories and taking the first
 * result that exists. SND_fn_vResolveFileName starts the search, bSearch sets the order of
 * directories, and bTry builds and tests one candidate in its caller's buffer. The master
 * directory, the partial list and the language are shared statics. Names are appended to
 * directories as they stand, so a directory that is not empty must end in a separator.
 */
#include "sound/engine/data/snddirs.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndfile.h"
#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndthread.h"

namespace {

struct PartialDirectory {
    char acPath[SND_kPathSize];
};

char s_acMaster[SND_kPathSize] = "";
sndCList<PartialDirectory*> s_oPartial;
sndCString s_oLanguage;

// directory [language separator] name into the 256 bytes of szOut; false when it does not fit.
bool fn_bGeneratePath(const char* szDirectory, const char* szName, char* szOut, bool bLanguage) {
    const char* szLanguage = bLanguage ? static_cast<const char*>(s_oLanguage) : "";
    // With language "fr" and separator '/', "data/" and "a.bnk" give "data/fr/a.bnk"; without the
    // language they give "data/a.bnk".
    const int iLength = bLanguage ? std::snprintf(szOut, SND_kPathSize, "%s%s%c%s", szDirectory, szLanguage,
                                                  SND_fn_cGetDirectorySeparator(), szName)
                                  : std::snprintf(szOut, SND_kPathSize, "%s%s", szDirectory, szName);
    // snprintf returns the length the full path needs, so 255 still fits with its final zero and
    // 256 was cut.
    return iLength >= 0 && static_cast<uint32_t>(iLength) < SND_kPathSize;
}

// Tries one candidate: false when it cannot be built (the search then gives up), bFound when it exists.
bool bTry(const char* szDirectory, const char* szName, bool bLanguage, char* szCandidate, bool& bFound) {
    if (!fn_bGeneratePath(szDirectory, szName, szCandidate, bLanguage)) return false;
    bFound = SND_fn_bTestFileExistSnd(szCandidate);
    return true;
}

// The search; false when a candidate could not be built or none exists.
bool bSearch(const char* szName, char* szCandidate) {
    const bool bLanguage = *static_cast<const char*>(s_oLanguage) != '\0';
    bool bFound = false;
    // The partial directories are all tried plain, then all with the language, before the master
    // directory is tried in the same two ways; with no language the second tries are left out.
    for (int iPass = 0; iPass < (bLanguage ? 2 : 1); ++iPass)
        for (auto* p = s_oPartial.GetHeadNode(); p; p = p->pNext) {
            // A path too long for the buffer ends the whole search, even if a later directory
            // holds the file.
            if (!bTry(p->data->acPath, szName, iPass == 1, szCandidate, bFound)) return false;
            if (bFound) return true;
        }
    if (!bTry(s_acMaster, szName, false, szCandidate, bFound)) return false;
    if (bFound || !bLanguage) return bFound;
    return bTry(s_acMaster, szName, true, szCandidate, bFound) && bFound;
}

}  // namespace

void SND_fn_vSetMasterDirectory(const char* szPath) {
    if (!szPath) {
        SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string");
        return;
    }
    sndCString oPath(szPath);
    // An empty copy of a non-empty path means that its memory could not be had; an empty path
    // itself is accepted.
    if (*szPath && oPath.GetLength() == 0) {
        SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : Memory Allocation failed");
        return;
    }
    char acPath[SND_kPathSize];
    SND_fn_vStrncpy(acPath, oPath, SND_kPathSize);
    const char cSeparator = SND_fn_cGetDirectorySeparator();
    for (char* pc = acPath; *pc; ++pc)
        if (*pc == '/' || *pc == '\\') *pc = cSeparator;
    const size_t uLength = std::strlen(acPath);
    // Tested after the cut to 255 characters and the change of separators: either slash passes,
    // and a longer path passes only if its 255th character is one.
    if (uLength && acPath[uLength - 1] != cSeparator) {
        SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /.");
        return;
    }
    SND_CApiLockScope oLock;
    std::memcpy(s_acMaster, acPath, SND_kPathSize);
}

const char* SND_fn_szGetMasterDirectory() { return s_acMaster; }

const char* SND_fn_csGetCurrentLangDirectory() { return s_oLanguage; }

void SND_fn_vPurgeAllDirectories() {
    s_acMaster[0] = '\0';
    while (!s_oPartial.IsEmpty()) ZorvExt::Memory::Delete(s_oPartial.RemoveHead());
}

void SND_fn_vDesInitSndData() {
    s_oLanguage = "";
    SND_fn_vPurgeAllDirectories();
}

void SND_fn_vResolveFileName(const char* szName, char* szOut, uint32_t ulSize) {
    if (!szOut || ulSize == 0) return;
    std::memset(szOut, 0, ulSize);
    if (!szName) return;
    char acCandidate[SND_kPathSize];
    if (bSearch(szName, acCandidate)) {
        SND_fn_vStrncpy(szOut, acCandidate, ulSize - 1);
        return;
    }
    char acDetail[SND_kPathSize + 64];
    std::snprintf(acDetail, sizeof acDetail, "File %s cannot be found in any DataDirectory", szName);
    SND_fn_vDisplayError(12, acDetail);
    SND_fn_vStrncpy(szOut, szName, ulSize - 1);
}
