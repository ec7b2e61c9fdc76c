/*
 * Serves the load queue and keeps the sound front end in step with the archives in memory. Update
 * and the synchronous load both note the queue's read position, serve the queue once, then let a
 * helper register the event objects of the slot just passed. A flag on the request records that
 * registration. Invalidate relies on the flag to unregister the same objects before the block is
 * given up.
 */
#include "sound/game/qvzloadmgr.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/loadmgr.h"
#include "foundation/pakfile.h"
#include "sound/game/sndsys.h"

namespace {

constexpr size_t kDigits = 8;
constexpr char kExtension[] = ".bao";

// The request the queue has just moved past, when it is loaded with sound events not yet
// registered, gets them registered.
void RegisterPassed(int iReadBefore) {
    // An unchanged read position means that no request was passed in this step.
    if (CLoadMgr::m_iReadPos == iReadBefore) return;
    TLoadRequest& roReq = CLoadMgr::m_oReq[iReadBefore];
    if (roReq.m_eState != LRS_LOADED || !(roReq.m_uiFlags & TLoadRequest::FLAG_EVENTS) ||
        (roReq.m_uiFlags & TLoadRequest::FLAG_EVENTS_REGISTERED))
        return;
    CQVZLoadMgr::ProcessEvents(roReq.m_szName, 1);
    // Prevents a second registration and tells Invalidate that there is something to undo.
    roReq.m_uiFlags |= TLoadRequest::FLAG_EVENTS_REGISTERED;
}

}  // namespace

// For "x_1000ABCD.bao" the eight characters before the extension give 0x1000ABCD. The leading 1
// keeps the result positive even in a 32-bit long, so it cannot be mistaken for -1.
long CQVZLoadMgr::lGetEventObjectID(const char* szEntry) {
    if (!szEntry) return -1;
    const size_t uiLength = std::strlen(szEntry);
    const size_t uiExtension = sizeof kExtension - 1;
    if (uiLength < kDigits + uiExtension || strcasecmp(szEntry + uiLength - uiExtension, kExtension) != 0) return -1;
    const char* pcDigits = szEntry + uiLength - uiExtension - kDigits;
    if (pcDigits[0] != '1') return -1;
    // On its own, %x would accept fewer than eight digits. The cast is needed because isxdigit is
    // undefined for negative char values.
    for (size_t i = 0; i < kDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(pcDigits[i]))) return -1;
    unsigned int uiID = 0;
    if (std::sscanf(pcDigits, "%x", &uiID) != 1) return -1;
    return static_cast<long>(uiID);
}

void CQVZLoadMgr::Update(float fSeconds) {
    const int iRead = CLoadMgr::m_iReadPos;
    CLoadMgr::Update(fSeconds);
    RegisterPassed(iRead);
}

int CQVZLoadMgr::LoadFileSync(const char* szName, int iMemBlock, int iFlags) {
    if (!CLoadMgr::LoadFile(szName, iMemBlock, iFlags)) return LRS_FAILED;
    int eState;
    do {
        const int iRead = CLoadMgr::m_iReadPos;
        CLoadMgr::Update(0.0f);
        // Requests queued ahead of this one are passed in the same loop, and their events need
        // registering too.
        RegisterPassed(iRead);
        eState = CLoadMgr::eGetLRS(szName);
    } while (eState == LRS_QUEUED || eState == LRS_LOADING);
    return eState;
}

void CQVZLoadMgr::Invalidate(int iMemBlock) {
    if (iMemBlock == -1) return;
    const unsigned int uiRegistered = TLoadRequest::FLAG_EVENTS | TLoadRequest::FLAG_EVENTS_REGISTERED;
    for (TLoadRequest& roReq : CLoadMgr::m_oReq) {
        if (roReq.m_eState == LRS_EMPTY || roReq.m_iMemBlock != iMemBlock) continue;
        if ((roReq.m_uiFlags & uiRegistered) != uiRegistered) continue;
        // The ids come from the archive's directory, so this must run before the queue drops the
        // block.
        ProcessEvents(roReq.m_szName, 0);
        roReq.m_uiFlags &= ~TLoadRequest::FLAG_EVENTS_REGISTERED;
    }
    CLoadMgr::Invalidate(iMemBlock);
}

void CQVZLoadMgr::ProcessEvents(const char* szArchive, int iMode) {
    const CPAKFile* poArchive = CPAKFileMgr::poGetPAKFile(szArchive);
    if (!poArchive) return;
    for (int i = 0; i < poArchive->iGetFileCount(); ++i) {
        const long lID = lGetEventObjectID(poArchive->szGetFileName(i));
        if (lID == -1) continue;
        if (iMode == 1)
            CSndSys::LoadEvent(lID);
        else
            CSndSys::UnloadEvent(lID);
    }
}
