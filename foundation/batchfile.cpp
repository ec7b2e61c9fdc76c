#include "foundation/batchfile.h"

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
    char* pcText = static_cast<char*>(pAllocation(iSize + 1, ERR_FILE, __LINE__));
    if (pcText) {
        poFile->Seek(0, 0);
        poFile->pcRead(iSize, pcText);
        pcText[iSize] = '\0';
    }
    poFile->Close();
    return pcText;
}

bool CBatchFile::bExec(const char* szPath) {
    char* pcText = pcLoadText(szPath);
    if (!pcText) return false;
    char* p = pcText;
    while (*p) {
        char* szLine = szSkipBlanksMultiline(p);
        if (!*szLine) break;
        p = szSkipLine(szLine);
        if (!bIsComment(szLine)) ParseCommandLine(szLine);
    }
    vFreeing(pcText);
    return true;
}

void CBatchFile::ParseCommandLine(char*) {}
