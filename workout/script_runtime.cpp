// Coach script: the execution state and its (re)initialisation, and where an inserted statement
// goes. Stand-in until the coach script runtime is built: statements are not executed yet.
#include <cstring>

#include "workout/script.h"

int CScript::m_iCurInst = 0;
int CScript::m_iInsertOffset = 0;
int CScript::m_iScriptState = 0;
unsigned char CScript::m_ucWaitingChannel = 0;
float CScript::m_fWaitTime = 0.0f;
float CScript::m_fWaitMaxTime = 0.0f;
float CScript::m_fGlobalTime = 0.0f;
float CScript::m_fScriptTime = 0.0f;
bool CScript::m_bLastUpdateReturnValue = false;
int CScript::m_aaiPendingInst[SCH_COUNT][CScript::MAX_INST];
int CScript::m_aiCurPendingIdx[SCH_COUNT];
int CScript::m_aiPendingInstLast[SCH_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {
constexpr int kRunning = 0;
constexpr int kWaiting = 1;
}  // namespace

void CScript::Init(unsigned int uiMemBlock) {
    m_uiMemBlock = uiMemBlock;
    m_fGlobalTime = 0.0f;
    Reinit(true);
}

void CScript::Clear(bool bFull) {
    m_iNumScriptInst = 0;
    m_iParsedLine = 1;
    m_iTotalErrors = 0;
    ResetParseTimeVariables();
    Reinit(bFull);
}

void CScript::Reinit(bool) {
    m_fWaitTime = 0.0f;
    m_fScriptTime = 0.0f;
    m_iCurInst = 0;
    m_iInsertOffset = 0;
    m_iScriptState = kRunning;
    for (int i = 0; i < SCH_COUNT; ++i) {
        m_aiCurPendingIdx[i] = 0;
        m_aiPendingInstLast[i] = -1;
    }
    m_bLastUpdateReturnValue = false;
}

int CScript::iBeginInsert() {
    // A wait just executed is interrupted so that it runs again after the inserted statements,
    // a timed wait for the time it still had to run.
    const TScrInst* poPrevious = m_iCurInst > 0 ? poGetInst(m_iCurInst - 1) : nullptr;
    if (poPrevious && poPrevious->m_iCommand == SCMD_WAIT && m_iInsertOffset == 0 && m_iScriptState == kWaiting) {
        TScrInst* poWait = poGetInst(m_iCurInst - 1);
        if (poWait->m_iChannel == SCH_TIMER) {
            poWait->m_afArgs[0] = m_fWaitMaxTime - m_fWaitTime;
            m_fWaitTime = 0.0f;
        }
        --m_iCurInst;
        m_iScriptState = kRunning;
        return m_iCurInst;
    }
    return m_iCurInst + m_iInsertOffset;
}
