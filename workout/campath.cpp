#include "workout/campath.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/pakfile.h"

bool CAnimCamera::bImportSequence(const char* szPath, CCamSequence* poSequence, float) {
    if (!poSequence || !szPath) return false;
    poSequence->Clear();
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        warning_expanded(ERR_FILE, __LINE__, "Can't open '%s'\n", szPath);
        return false;
    }
    std::snprintf(poSequence->m_szName, sizeof poSequence->m_szName, "%s", szPath);
    char acMagic[4] = {0, 0, 0, 0};
    poFile->Seek(0, 0);
    poFile->pcRead(4, acMagic);
    const int iVersion = poFile->cRead();
    const bool bFailed = poFile->bFailed();
    poFile->Close();
    int iKind = CCamSequence::KIND_EMPTY;
    if (!bFailed && !std::memcmp(acMagic, "ACAM", 4)) iKind = CCamSequence::KIND_ACAM;
    if (!bFailed && !std::memcmp(acMagic, "ACAF", 4)) iKind = CCamSequence::KIND_ACAF;
    if (iKind == CCamSequence::KIND_EMPTY) {
        error_expanded(ERR_FILE, __LINE__, "Invalid CAM file '%s'\n", szPath);
        return false;
    }
    if (iVersion != 1) {
        error_expanded(ERR_FILE, __LINE__, "Unsupported version in '%s', version %d is required", szPath, 1);
        return false;
    }
    poSequence->m_iKind = iKind;
    return true;
}
