/*
 * Loads a text whole into memory, cuts it into lines in place and hands the ones that are not
 * comments to a virtual handler, which does nothing in this class.
 */
#include "foundation/batchfile.h"

#include <climits>

#include "foundation/memblock.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "foundation/stringutils.h"

bool CBatchFile::bIsComment(const char* szLine) {
    return szLine[0] == '#' || szLine[0] == ';' || (szLine[0] == '/' && szLine[1] == '/');
}

char* CBatchFile::pcLoadText(const char* szPath) {
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) return nullptr;
    const int iSize = poFile->iSize();
    // The size test keeps iSize + 1, the room for the terminator, from overflowing; a refused size
    // takes the same path as a failed allocation.
    char* pcText = iSize < INT_MAX ? static_cast<char*>(pTryAllocation(iSize + 1)) : nullptr;
    if (pcText) {
        poFile->Seek(0, 0);
        poFile->pcRead(iSize, pcText);
        pcText[iSize] = '\0';
    } else {
        ERR_Notice("File %s refused: its %d bytes do not fit in memory block %s", szPath, iSize,
                   MemBlockName(MemBlockGet()));
    }
    poFile->Close();
    return pcText;
}

bool CBatchFile::bExec(const char* szPath) {
    char* pcText = pcLoadText(szPath);
    if (!pcText) return false;
    ExecText(pcText);
    vFreeing(pcText);
    return true;
}

void CBatchFile::ExecText(char* pcText) {
    char* p = pcText;
    while (*p) {
        char* szLine = szSkipBlanksMultiline(p);
        if (!*szLine) break;
        // p moves on before the handler runs, so a handler may write terminators inside its own
        // line.
        p = szSkipLine(szLine);
        if (!bIsComment(szLine)) ParseCommandLine(szLine);
    }
}

void CBatchFile::ParseCommandLine(char*) {}
