/*
 * Makes the asynchronous calls of the NAND library look like blocking ones and translates their
 * results into the NAND_CODE values. The file operations pass through iIssue, which starts a
 * request and runs the idle function until ResultCallback reports its end. The command block, the
 * finished flag and the result are shared by all of them, so only one request may be in progress
 * at a time. Start has to run before CreateBanner, whose path begins with the home directory that
 * Start fetches.
 */
#include "platform/rvl_nand.h"

#include <cstdio>
#include <cstring>

#include "platform/rvl_nandbanner.h"
#include "sdk/os/os.h"

int RVL_Nand::ms_iInitialized = 0;
char RVL_Nand::ms_szHomePath[NAND_MAX_PATH] = {};
NANDCommandBlock RVL_Nand::ms_oNandCommandBlock;
std::atomic<bool> RVL_Nand::ms_bNandCallFinished{false};
std::atomic<s32> RVL_Nand::ms_s32NandCallResult{0};
void* (*RVL_Nand::ms_pvAllocCallback)(unsigned int) = nullptr;
void (*RVL_Nand::ms_pvFreeCallback)(void*) = nullptr;

namespace {

// One library call: issued again while the library is busy, then waited for. The result code,
// or the library's own non-negative completion result in *plDone (bytes read or written).
template <typename Call>
int iIssue(Call call, s32* plDone = nullptr) {
    // Cleared before the request is issued, because the callback may come before the call has even
    // returned; clearing it afterwards could wipe out that signal and leave the wait below
    // endless.
    RVL_Nand::ms_bNandCallFinished = false;
    s32 lAnswer;
    do {
        lAnswer = call(&RVL_Nand::ms_oNandCommandBlock);
    } while (lAnswer == NAND_RESULT_BUSY);
    // A request that was refused has nothing to wait for, so its error is returned without
    // entering the wait.
    if (lAnswer != NAND_RESULT_OK) return RVL_Nand::iMapResult(lAnswer);
    // The game waits for flash storage: the idle function runs meanwhile.
    do {
        OSHostRunIdle();
    } while (!RVL_Nand::ms_bNandCallFinished);
    const s32 lResult = RVL_Nand::ms_s32NandCallResult;
    if (plDone) {
        *plDone = lResult;
        // A count is not an error code. With 64 bytes written, *plDone becomes 64 and the answer
        // is NAND_CODE_OK; sent through iMapResult, 64 would not be recognised as a success.
        if (lResult >= 0) return NAND_CODE_OK;
    }
    return RVL_Nand::iMapResult(lResult);
}

int iOpen(const char* szPath, NANDFileInfo* poInfo, u8 ucAccess) {
    // Capturing by reference and passing the caller's local poInfo is sound because iIssue returns
    // only once the request has ended or been refused.
    return iIssue([&](NANDCommandBlock* b) {
        return NANDOpenAsync(szPath, poInfo, ucAccess, RVL_Nand::ResultCallback, b);
    });
}

int iClose(NANDFileInfo* poInfo) {
    return iIssue([&](NANDCommandBlock* b) { return NANDCloseAsync(poInfo, RVL_Nand::ResultCallback, b); });
}

}  // namespace

int RVL_Nand::iMapResult(s32 lResult) {
    switch (lResult) {
        case NAND_RESULT_OK: return NAND_CODE_OK;
        case NAND_RESULT_EXISTS: return NAND_CODE_EXISTS;
        case NAND_RESULT_NOEXISTS: return NAND_CODE_NOT_FOUND;
        case NAND_RESULT_CORRUPT: return NAND_CODE_CORRUPT;
        case NAND_RESULT_AUTHENTICATION:
        case NAND_RESULT_ECC_CRIT: return NAND_CODE_DATA_CHECK;
        case NAND_RESULT_MAXFILES: return NAND_CODE_MAX_FILES;
        case NAND_RESULT_MAXBLOCKS: return NAND_CODE_NO_SPACE;
        case NAND_RESULT_OPENFD: return NAND_CODE_IN_USE;
        case NAND_RESULT_FATAL_ERROR: return NAND_CODE_FATAL;
        default: return NAND_CODE_OTHER;
    }
}

void RVL_Nand::ResultCallback(s32 lResult, NANDCommandBlock*) {
    // The result is stored before the flag is raised, so the waiting loop cannot see the flag and
    // then read an old result.
    ms_s32NandCallResult = lResult;
    ms_bNandCallFinished = true;
}

int RVL_Nand::Start() {
    if (ms_iInitialized) return NAND_CODE_OK;
    ms_iInitialized = 1;
    return NANDGetCurrentDir(ms_szHomePath) == NAND_RESULT_OK ? NAND_CODE_OK : NAND_CODE_OTHER;
}

void RVL_Nand::SetAllocCallback(void* (*pfAlloc)(unsigned int)) { ms_pvAllocCallback = pfAlloc; }
void RVL_Nand::SetFreeCallback(void (*pfFree)(void*)) { ms_pvFreeCallback = pfFree; }
// szOut must have room for NAND_MAX_PATH bytes. Before Start it receives an empty string.
void RVL_Nand::GetHomeDirectory(char* szOut) { std::snprintf(szOut, NAND_MAX_PATH, "%s", ms_szHomePath); }

int RVL_Nand::bFileExists(const char* szPath, int* piExists) {
    *piExists = 0;
    NANDFileInfo oInfo;
    const int iCode = iOpen(szPath, &oInfo, NAND_ACCESS_READ);
    // A missing file is an answer here and not a failure: the code is NAND_CODE_OK and *piExists
    // stays 0. Other errors leave the question open and are returned.
    if (iCode == NAND_CODE_NOT_FOUND) return NAND_CODE_OK;
    if (iCode != NAND_CODE_OK) return iCode;
    *piExists = 1;
    return iClose(&oInfo);
}

int RVL_Nand::iGetFileLength(const char* szPath, unsigned long* pulLength) {
    NANDFileInfo oInfo;
    int iCode = iOpen(szPath, &oInfo, NAND_ACCESS_READ);
    if (iCode != NAND_CODE_OK) return iCode;
    u32 uiLength = 0;
    iCode = iIssue([&](NANDCommandBlock* b) { return NANDGetLengthAsync(&oInfo, &uiLength, ResultCallback, b); });
    if (iCode != NAND_CODE_OK) {
        // The result of this close is ignored so that the caller gets the error that came first.
        NANDClose(&oInfo);  // the file is not left open
        return iCode;
    }
    *pulLength = uiLength;
    return iClose(&oInfo);
}

int RVL_Nand::WriteFile(const char* szPath, const void* pvData, unsigned int uiSize) {
    NANDFileInfo oInfo;
    int iCode = iOpen(szPath, &oInfo, NAND_ACCESS_WRITE);
    if (iCode == NAND_CODE_NOT_FOUND) {
        // Made whole in one step: a file that was created but not yet written would be left
        // empty at its final path by an interruption.
        iCode = iIssue(
            [&](NANDCommandBlock* b) { return NANDHostCreateFileAsync(szPath, pvData, uiSize, ResultCallback, b); });
        // NAND_CODE_OK ends the work here, since the creation also wrote the data.
        // NAND_CODE_EXISTS means the file appeared after the failed open, so it is opened and
        // written like an existing one.
        if (iCode != NAND_CODE_EXISTS) return iCode;
        iCode = iOpen(szPath, &oInfo, NAND_ACCESS_WRITE);
    }
    if (iCode != NAND_CODE_OK) return iCode;
    s32 lWritten = 0;
    iCode = iIssue([&](NANDCommandBlock* b) { return NANDWriteAsync(&oInfo, pvData, uiSize, ResultCallback, b); },
                   &lWritten);
    // A short write counts as lack of space: 64 bytes written out of 100 give NAND_CODE_NO_SPACE
    // although the library reported no error.
    if (iCode == NAND_CODE_OK && static_cast<u32>(lWritten) != uiSize) iCode = NAND_CODE_NO_SPACE;
    if (iCode != NAND_CODE_OK) {
        NANDClose(&oInfo);
        return iCode;
    }
    // The close can still fail, so its result decides whether the write succeeded.
    return iClose(&oInfo);
}

int RVL_Nand::ReadFile(const char* szPath, void* pvData, unsigned int uiSize) {
    NANDFileInfo oInfo;
    int iCode = iOpen(szPath, &oInfo, NAND_ACCESS_READ);
    if (iCode != NAND_CODE_OK) return iCode;
    s32 lRead = 0;
    iCode = iIssue([&](NANDCommandBlock* b) { return NANDReadAsync(&oInfo, pvData, uiSize, ResultCallback, b); },
                   &lRead);
    // A file shorter than uiSize fails with NAND_CODE_DATA_CHECK, and pvData may already hold the
    // part that was read. A longer file succeeds with its first uiSize bytes.
    if (iCode == NAND_CODE_OK && static_cast<u32>(lRead) != uiSize) iCode = NAND_CODE_DATA_CHECK;
    if (iCode != NAND_CODE_OK) {
        NANDClose(&oInfo);
        return iCode;
    }
    return iClose(&oInfo);
}

int RVL_Nand::DeleteUnit(const char* szPath) {
    return iIssue([&](NANDCommandBlock* b) { return NANDDeleteAsync(szPath, ResultCallback, b); });
}

int RVL_Nand::bIsThereEnoughSpace(int iFsBlocks, int iInodes, int* piEnough) {
    *piEnough = 0;
    u32 uiAnswer = 0;
    // Negative amounts become 0 before the conversion; otherwise -1 would ask for 4294967295
    // blocks.
    const u32 uiBlocks = iFsBlocks > 0 ? static_cast<u32>(iFsBlocks) : 0;
    const u32 uiInodes = iInodes > 0 ? static_cast<u32>(iInodes) : 0;
    const int iCode = iIssue(
        [&](NANDCommandBlock* b) { return NANDCheckAsync(uiBlocks, uiInodes, &uiAnswer, ResultCallback, b); });
    if (iCode != NAND_CODE_OK) return iCode;
    if (uiAnswer == 0) {
        *piEnough = 1;
        return NAND_CODE_OK;
    }
    // The answer is a set of bits, and several may be set at once. Space is tested first, so a
    // lack of both blocks and inodes is reported as NAND_CODE_NO_SPACE. A shortage thus comes back
    // as an error code, with *piEnough still 0.
    if (uiAnswer & (NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE)) return NAND_CODE_NO_SPACE;
    if (uiAnswer & (NAND_CHECK_HOME_NO_INODES | NAND_CHECK_SYS_NO_INODES)) return NAND_CODE_MAX_FILES;
    return NAND_CODE_OTHER;
}

int RVL_Nand::bDirectoryExists(const char* szPath, int* piExists) {
    *piExists = 0;
    u32 uiCount = 0;
    const int iCode =
        iIssue([&](NANDCommandBlock* b) { return NANDReadDirAsync(szPath, nullptr, &uiCount, ResultCallback, b); });
    if (iCode == NAND_CODE_NOT_FOUND) return NAND_CODE_OK;
    if (iCode == NAND_CODE_OK) *piExists = 1;
    return iCode;
}

int RVL_Nand::CreateDirectory(const char* szPath) {
    return iIssue([&](NANDCommandBlock* b) {
        return NANDCreateDirAsync(szPath, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0, ResultCallback, b);
    });
}

int RVL_Nand::CreateBanner(TPLPalette* poTextures, const char16_t* wszTitle, const char16_t* wszComment,
                           bool bNoCopy) {
    // Both callbacks are required before anything is allocated, since a block without a way to
    // free it would be lost.
    if (!ms_pvAllocCallback || !ms_pvFreeCallback) return NAND_CODE_OTHER;
    NANDBanner* poBanner = static_cast<NANDBanner*>(ms_pvAllocCallback(sizeof(NANDBanner)));
    if (!poBanner) return NAND_CODE_OTHER;
    NANDInitBanner(poBanner, bNoCopy ? NAND_BANNER_FLAG_NOCOPY : 0, wszTitle, wszComment);
    // The textures go in after the banner is initialised, so that initialising cannot overwrite
    // them.
    FillBannerTextures(poBanner, poTextures);
    // The doubled size leaves room for the 11 characters of "/banner.bin" after the longest home
    // path.
    char szPath[NAND_MAX_PATH * 2];
    std::snprintf(szPath, sizeof szPath, "%s/banner.bin", ms_szHomePath);
    const int iCode = WriteFile(szPath, poBanner, sizeof(NANDBanner));
    // Freed whether or not the write succeeded. WriteFile has waited for its requests to end, so
    // the library no longer reads from the block.
    ms_pvFreeCallback(poBanner);
    return iCode;
}
