// Flash-storage primitives: blocking calls over the asynchronous flash-storage library, whose
// many results they reduce to the few result codes the save-data flows act on.
//
// Result codes: 0 success, 1 already exists, 2 does not exist, 3 other error, 4 storage
// corrupt, 5 data check failed (also a read that gives fewer bytes than asked), 6 too many
// files, 7 not enough space, 8 file in use, 10 fatal error. One operation runs at a time, on the
// main thread: they share one command block and one pair of completion variables.
#pragma once
#include <atomic>

#include "sdk/nand/nand.h"

struct TPLPalette;

enum {
    NAND_CODE_OK = 0,
    NAND_CODE_EXISTS = 1,
    NAND_CODE_NOT_FOUND = 2,
    NAND_CODE_OTHER = 3,
    NAND_CODE_CORRUPT = 4,
    NAND_CODE_DATA_CHECK = 5,
    NAND_CODE_MAX_FILES = 6,
    NAND_CODE_NO_SPACE = 7,
    NAND_CODE_IN_USE = 8,
    NAND_CODE_FATAL = 10,
};

class RVL_Nand {
public:
    // Once only (later calls return 0): reads the home directory; 3 when that fails.
    static int Start();
    static void SetAllocCallback(void* (*pfAlloc)(unsigned int));
    static void SetFreeCallback(void (*pfFree)(void*));
    static void GetHomeDirectory(char* szOut);

    static int bFileExists(const char* szPath, int* piExists);
    static int iGetFileLength(const char* szPath, unsigned long* pulLength);
    // Writes the file whole; a missing file is created with its contents in one step.
    static int WriteFile(const char* szPath, const void* pvData, unsigned int uiSize);
    static int ReadFile(const char* szPath, void* pvData, unsigned int uiSize);
    static int DeleteUnit(const char* szPath);
    static int bIsThereEnoughSpace(int iFsBlocks, int iInodes, int* piEnough);
    static int bDirectoryExists(const char* szPath, int* piExists);
    static int CreateDirectory(const char* szPath);
    // Builds the save banner from the title, the comment and the palette's textures (0 the
    // banner picture, 1 to 8 the icons) and writes it to "%s/banner.bin" of the home directory.
    static int CreateBanner(TPLPalette* poTextures, const char16_t* wszTitle, const char16_t* wszComment,
                            bool bNoCopy);
    static void ResultCallback(s32 lResult, NANDCommandBlock* poBlock);

    // The result code of a library result.
    static int iMapResult(s32 lResult);

    static int ms_iInitialized;
    static char ms_szHomePath[NAND_MAX_PATH];
    static NANDCommandBlock ms_oNandCommandBlock;
    static std::atomic<bool> ms_bNandCallFinished;
    static std::atomic<s32> ms_s32NandCallResult;
    static void* (*ms_pvAllocCallback)(unsigned int);
    static void (*ms_pvFreeCallback)(void*);
};
