/*
 * Hands out the archive manager's file images as numbered handles kept in one table. Opening
 * stores the loaded image there; reading, seeking and sizing look it up through one helper, which
 * reports a handle that names no open file; closing takes it out. The position lives in the image
 * object, so a seek decides where the next read starts.
 */
#include "sound/engine/data/sndfile.h"

#include <algorithm>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"

namespace {

// The reports name the engine's file module.
constexpr const char* kErrFile = "sndfile";

SndHandleTable<CMFile, SND_C_HANDLE_FILE> s_oFiles;

// The open file of a handle, or null after reporting a null file (`szAction`: "read from", ...).
CMFile* poFile(SND_tdhFileHandle hFile, const char* szAction, int iLine) {
    if (CMFile* poOpen = s_oFiles.Get(hFile)) return poOpen;
    SND_vHostError(kErrFile, iLine, "ERROR: attempting to %s a NULL file\n", szAction);
    return nullptr;
}

}  // namespace

SND_tdhFileHandle SND_fn_hOpenFileReadSnd(const char* szName) {
    scr_printf("SND: Trying to open %s : ", szName ? szName : "");
    CMFile* poOpened = szName ? CPAKFileMgr::poLoad(szName) : nullptr;
    scr_printf(poOpened ? "OK\n" : "FAILED\n");
    const uint32_t ulHandle = poOpened ? s_oFiles.Add(poOpened) : 0;
    // Handle 0 means either that no image was found or that the table could not grow. In the
    // second case the image is closed here, since no handle would ever reach it.
    if (!ulHandle) {
        if (poOpened) poOpened->Close();
        return SND_C_INVALID_FILE_HANDLE;
    }
    return static_cast<SND_tdhFileHandle>(ulHandle);
}

uint32_t SND_fn_ulReadFileSnd(SND_tdhFileHandle hFile, uint32_t ulSize, void* pvBuffer) {
    CMFile* poOpen = poFile(hFile, "read from", 90);
    if (!poOpen || !pvBuffer) return 0;
    const uint32_t ulLeft = static_cast<uint32_t>(poOpen->iSize() - poOpen->iGetPos());
    // A request for 100 bytes with 30 left copies 30, so callers detect a short file by comparing
    // the result with the size they asked for.
    const uint32_t ulCopied = std::min(ulSize, ulLeft);
    poOpen->pRead(static_cast<int>(ulCopied), pvBuffer);
    return ulCopied;
}

uint32_t SND_fn_ulSeekFileSnd(SND_tdhFileHandle hFile, int32_t lOffset, int32_t eOrigin) {
    CMFile* poOpen = poFile(hFile, "seek within", 137);
    if (!poOpen) return 0;
    if (eOrigin < SND_C_SEEK_SET || eOrigin > SND_C_SEEK_END)
        SND_vHostError(kErrFile, 155, "Bad _eOrigin parameter for SND_fn_lSeekFileSnd.");
    else
        poOpen->Seek(eOrigin, lOffset);
    return static_cast<uint32_t>(poOpen->iGetPos());
}

void SND_fn_vCloseFileSnd(SND_tdhFileHandle hFile) {
    if (CMFile* poOpen = poFile(hFile, "close", 181)) {
        // The handle ends first, so it no longer names the image when that is closed.
        s_oFiles.Remove(hFile);
        poOpen->Close();
    }
}

uint32_t SND_fn_ulGetFileSize(SND_tdhFileHandle hFile) {
    CMFile* poOpen = poFile(hFile, "get the size of", 265);
    return poOpen ? static_cast<uint32_t>(poOpen->iSize()) : 0;
}

char SND_fn_cGetDirectorySeparator() { return '/'; }

bool SND_fn_bTestFileExistSnd(const char* szName) { return szName && CPAKFileMgr::bExists(szName); }
