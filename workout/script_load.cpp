// The coach script in the game: files loaded from the archives with their errors shown on screen,
// statements added from code, and the resolve step that loads what statements name.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "animation/animmgr.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "platform/console.h"
#include "sound/game/sndsys.h"
#include "workout/campath.h"
#include "workout/scene.h"
#include "workout/script.h"

namespace {

// Script files go into a block of their own, made at the first load when it does not exist.
constexpr int kScriptBlockSize = 0x40000;

// The record a statement from code is parsed into before it takes its place in the ring.
TScrInst s_oCodeParsed;

// The text cut to the buffer.
void CopyText(char* szOut, size_t size, const char* szText) {
    const size_t uiLength = strnlen(szText, size - 1);
    std::memcpy(szOut, szText, uiLength);
    szOut[uiLength] = '\0';
}

// A statement of the file being loaded takes the next slot.
void StoreLoaded(void*, const TScrInst& roInst) {
    TScrInst& roSlot = CScript::m_aoScript[CScript::m_iNumScriptInst++];
    roSlot = roInst;
    roSlot.m_fQueuedTime = CScript::m_fGlobalTime;
    roSlot.m_fStartTime = -1.0f;
}

void ShowLoadError(void*, const char* szMessage) { CScript::DisplayError(szMessage); }

}  // namespace

bool CScript::bResolveResource(TScrInst* poInst) {
    if (poInst->m_iCommand != SCMD_START && poInst->m_iCommand != SCMD_APPEND) return true;
    const char* szName = poInst->m_szResource;
    char szPath[TScrInst::NAME_SIZE];
    int* piHandles = poInst->m_aiHandles;
    switch (poInst->m_iChannel) {
        case SCH_ANIMATION: {
            bResourcePath(SCH_ANIMATION, szName, "", szPath, sizeof szPath);
            piHandles[0] = CAnimMgr::iLoadAnimation(szPath);
            if (piHandles[0] != -1) return true;
            char szRevPath[TScrInst::NAME_SIZE];
            if (!bResourcePath(SCH_ANIMATION, szName, "_rev", szRevPath, sizeof szRevPath))
                return bFail(SPE_PATH_TOO_LONG);
            piHandles[0] = CAnimMgr::iLoadAnimation(szRevPath);
            std::snprintf(poInst->m_szName, sizeof poInst->m_szName, "%.*s_rev",
                          static_cast<int>(sizeof poInst->m_szName) - 5, szName);
            if (piHandles[0] != -1) {
                poInst->m_aiArgs[1] = 1;  // backward
                return true;
            }
            MissingAnimationBanner(szPath);
            return false;
        }
        case SCH_SPEECH:
            piHandles[0] = CAnimMgr::iLoadMorph(poInst->m_szName);  // none: the coach speaks without lip movement
            piHandles[1] = static_cast<int>(CSndSys::GetEventID(szName));
            // With the sound off (its project could not be loaded, which was told) the line is silent.
            return piHandles[1] != -1 || !CSndSys::m_bInitialized || bFail(SPE_RESOURCE_NOT_FOUND);
        case SCH_TRAVELLING: {
            bResourcePath(SCH_TRAVELLING, szName, "", szPath, sizeof szPath);
            CScene* poScene = CSceneMgr::poGetScene();
            MEM_DynamicArray<CCamSequence>* poCache = poScene ? poScene->m_poCameraCache : nullptr;
            if (!poCache) return bFail(SPE_RESOURCE_NOT_FOUND);
            piHandles[0] = poScene->iFindCamera(szPath);
            if (piHandles[0] != -1) return true;
            piHandles[0] = poCache->iAdd(CCamSequence());
            if (piHandles[0] < 0) return bFail(SPE_RESOURCE_NOT_FOUND);
            return CAnimCamera::bImportSequence(szPath, poCache->poGetAt(piHandles[0]), 1.0f) ||
                   bFail(SPE_RESOURCE_NOT_FOUND);
        }
        case SCH_MUSIC:
        case SCH_AMBIENCE:
        case SCH_SOUNDFX: {
            piHandles[0] = static_cast<int>(CSndSys::GetEventID(szName));
            char szStop[TOKEN_SIZE + 8];
            std::snprintf(szStop, sizeof szStop, "Stop_%s", szName);
            piHandles[1] = static_cast<int>(CSndSys::GetEventID(szStop));
            return piHandles[0] != -1 || !CSndSys::m_bInitialized || bFail(SPE_RESOURCE_NOT_FOUND);
        }
        default:
            return true;  // nothing to load
    }
}

void CScript::DisplayError(const char* szMessage) {
    scr_printf("%s", szMessage);
    const int iFontSize = RVL_Screen::iGetFontSize();
    RVL_Screen::DrawMessage(0, 15 * m_iTotalErrors, GXColor{0, 0, 0, 0}, 1, "%s", szMessage);
    RVL_Screen::SetFontSize(iFontSize);
    ++m_iTotalErrors;
}

void CScript::DisplayTotalErrors() {
    if (m_iTotalErrors <= 0) {
        scr_printf("%s : Ok!\n", m_pcFilename);
        return;
    }
    char szMessage[ERROR_MSG_SIZE];
    std::snprintf(szMessage, sizeof szMessage, "%d parse errors found in %s: Stopping execution.\n", m_iTotalErrors,
                  m_pcFilename);
    const int iFontSize = RVL_Screen::iGetFontSize();
    RVL_Screen::DrawMessage(0, 15 * (m_iTotalErrors + 1), GXColor{0, 0, 0, 0}, 1, "%s", szMessage);
    RVL_Screen::SetFontSize(iFontSize);
    RVL_Screen::SwapBuffers(1, 0, 0);
    error_expanded(ERR_FILE, __LINE__, "%s", szMessage);
}

void CScript::Load(const char* fileName, bool bFullReinit) {
    m_iNumScriptInst = 0;
    m_iParsedLine = 1;
    m_bSemiColonRequired = true;
    const char* szName = fileName ? fileName : "";

    const int iBlock = static_cast<int>(m_uiMemBlock);
    if (iBlock >= 0 && iBlock < MEM_BLOCK_COUNT && !gpoMB[iBlock])
        MemBlockInit(iBlock, kScriptBlockSize, "SCRIPT_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr);
    CMFile* poFile = nullptr;
    if (iBlock >= 0 && iBlock < MEM_BLOCK_COUNT && gpoMB[iBlock]) {
        CPAKFileMgr::Invalidate(iBlock);
        MemBlockReset(iBlock);
        CSettingScope oArchiveBlock(CPAKFileMgr::m_iMemBlock, iBlock);
        poFile = CPAKFileMgr::poLoad(szName);
    }
    // Without a file, or with an empty one, the script is empty; the runtime must not go on with
    // the statements of the previous script.
    if (!poFile) {
        Reinit(bFullReinit);
        error_expanded(ERR_FILE, __LINE__, "Can't load script file %s.\n", szName);
        return;
    }
    const char* pcText = static_cast<const char*>(poFile->pGetPointer());
    const int iSize = poFile->iSize();
    if (iSize <= 0 || !pcText) {
        poFile->Close();
        Reinit(bFullReinit);
        return;
    }

    // A file is stored from slot 0 and never wraps.
    m_iTotalErrors = 0;
    const TTextParse oCalls = {MAX_INST, bResolveResource, StoreLoaded, ShowLoadError, nullptr};
    iParseText(szName, pcText, iSize, oCalls);
    poFile->Close();

    Reinit(bFullReinit);
    DisplayTotalErrors();
}

int CScript::iOldestLiveInst() {
    int iOldest = m_iCurInst;
    for (int iChannel = 0; iChannel < SCH_COUNT; ++iChannel) {
        // Entries after the current one have not been started: their records are still read.
        for (int i = m_aiCurPendingIdx[iChannel] + 1; i <= m_aiPendingInstLast[iChannel] && i < MAX_INST; ++i)
            if (i >= 0 && m_aaiPendingInst[iChannel][i] < iOldest) iOldest = m_aaiPendingInst[iChannel][i];
    }
    return iOldest;
}

bool CScript::bQueueHasRoom(int iChannel, int iFirst, int iLast, bool bRuntimeQueues) {
    // At most: the entries the queue holds now, every append still to come, and this one.
    int iEntries = bRuntimeQueues ? m_aiPendingInstLast[iChannel] + 1 : 0;
    for (int i = iFirst; i < iLast; ++i) {
        const TScrInst* poInst = poGetInst(i);
        if (poInst->m_iChannel == iChannel && poInst->m_iCommand == SCMD_APPEND) ++iEntries;
    }
    return iEntries + 1 <= MAX_INST;
}

bool CScript::bScriptCmd(bool bInsert, const char* srcFile, int srcLine, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const bool bAdded = bScriptCmdV(bInsert, srcFile, srcLine, format, ap);
    va_end(ap);
    return bAdded;
}

bool CScript::bScriptCmdV(bool bInsert, const char* srcFile, int srcLine, const char* format, va_list ap) {
    char szText[STATEMENT_SIZE];
    const int n = std::vsnprintf(szText, sizeof szText, format ? format : "", ap);
    TScrInst& roParsed = s_oCodeParsed;

    bool bParsed = false;
    bool bReport = true;
    if (n < 0 || n >= STATEMENT_SIZE) {
        CopyText(m_szParsedToken, sizeof m_szParsedToken, n < 0 ? "" : szText);
        bFail(SPE_STATEMENT_TOO_LONG);
    } else if (m_iNumScriptInst - iOldestLiveInst() >= MAX_INST) {
        CopyText(m_szParsedToken, sizeof m_szParsedToken, szText);
        bFail(SPE_SCRIPT_FULL);
    } else {
        const int iResult = iParseStatementText(szText, n, &roParsed, bResolveResource, &bReport);
        if (iResult < 0) {
            warning_expanded(ERR_FILE, __LINE__, "Script command 'end' ignored (%s, line %d).\n", srcFile ? srcFile : "",
                             srcLine);
            return false;
        }
        bParsed = iResult > 0;
        if (bParsed && roParsed.m_iCommand == SCMD_APPEND &&
            !bQueueHasRoom(roParsed.m_iChannel, m_iCurInst, m_iNumScriptInst, true)) {
            CopyText(m_szParsedToken, sizeof m_szParsedToken, szText);
            bParsed = bFail(SPE_QUEUE_FULL);
        }
    }
    if (!bParsed) {
        if (bReport) {
            char szMessage[ERROR_MSG_SIZE];
            GetErrorMsg(szMessage, true, srcFile, srcLine);
            error_expanded(ERR_FILE, __LINE__, "%s", szMessage);
        }
        return false;
    }

    roParsed.m_fQueuedTime = m_fGlobalTime;
    roParsed.m_fStartTime = -1.0f;
    if (bInsert) {
        const int iPosition = iBeginInsert();
        for (int i = m_iNumScriptInst; i > iPosition; --i) *poGetInst(i) = *poGetInst(i - 1);
        *poGetInst(iPosition) = roParsed;
        ++m_iInsertOffset;
    } else {
        *poGetInst(m_iNumScriptInst) = roParsed;
    }
    ++m_iNumScriptInst;
    return true;
}
