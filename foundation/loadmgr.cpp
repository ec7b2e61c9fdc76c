/*
 * Feeds archive requests one by one to the asynchronous loading of CPAKFileMgr. LoadFile fills the
 * slot at the write position, Update takes the slot at the read position from queued through
 * loading to loaded or failed, and Invalidate empties slots out of turn. The queue only advances
 * while Update is called repeatedly.
 */
#include "foundation/loadmgr.h"

#include <strings.h>

#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"

TLoadRequest CLoadMgr::m_oReq[CLoadMgr::NUM_REQUESTS];
int CLoadMgr::m_iReadPos = 0;
int CLoadMgr::m_iWritePos = 0;

namespace {

// The queue's trace lines start with eleven middle dots.
#define LOAD_DOTS "\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7"

// Zero bytes give LRS_EMPTY, which is 0, and an empty name.
void Empty(TLoadRequest& roReq) { std::memset(&roReq, 0, sizeof roReq); }

int iNext(int iPos) { return (iPos + 1) % CLoadMgr::NUM_REQUESTS; }

}  // namespace

void CLoadMgr::Init() {
    for (TLoadRequest& roReq : m_oReq) Empty(roReq);
    m_iReadPos = m_iWritePos = 0;
}

// A slot still waiting for its archive is never overwritten: its archive would be loaded with
// nobody to register its sound events or to invalidate it.
bool CLoadMgr::LoadFile(const char* szName, int iMemBlock, int iFlags) {
    if (!szName) return false;
    // At most 255 characters pass, which leaves room for the terminator copied along below.
    if (std::strlen(szName) >= static_cast<size_t>(TLoadRequest::NAME_SIZE)) {
        scr_printf(LOAD_DOTS ": PAK file name too long, not loaded: %.64s...\n", szName);
        return false;
    }
    TLoadRequest& roReq = m_oReq[m_iWritePos];
    if (roReq.m_eState == LRS_QUEUED || roReq.m_eState == LRS_LOADING) {
        scr_printf(LOAD_DOTS ": PAK file %s not queued: the load queue is full\n", szName);
        return false;
    }
    if (roReq.m_eState != LRS_EMPTY)
        warning_expanded(ERR_FILE, __LINE__, "A file loading request is overwriting an old request\n");
    Empty(roReq);
    std::memcpy(roReq.m_szName, szName, std::strlen(szName) + 1);
    roReq.m_iMemBlock = iMemBlock;
    roReq.m_eState = LRS_QUEUED;
    roReq.m_uiFlags = static_cast<unsigned int>(iFlags);
    m_iWritePos = iNext(m_iWritePos);
    scr_printf(LOAD_DOTS ": Loading PAK file %s\n", szName);
    return true;
}

int CLoadMgr::eGetLRS(const char* szName) {
    if (!szName) return LRS_EMPTY;
    // The slot at the write position is the next to be reused, hence the oldest, so the scan
    // starts there. When an archive was queued twice, the earlier request answers.
    for (int i = 0; i < NUM_REQUESTS; ++i) {
        const TLoadRequest& roReq = m_oReq[(m_iWritePos + i) % NUM_REQUESTS];
        if (roReq.m_eState != LRS_EMPTY && strcasecmp(roReq.m_szName, szName) == 0) return roReq.m_eState;
    }
    return LRS_EMPTY;
}

void CLoadMgr::Update(float fSeconds) {
    TLoadRequest* poReq = &m_oReq[m_iReadPos];
    if (poReq->m_eState == LRS_LOADING) {
        poReq->m_fLoadingTime += fSeconds;
        if (CPAKFileMgr::bLoadAsyncComplete()) {
            if (CPAKFileMgr::bFinishLoadAsync()) {
                poReq->m_eState = LRS_LOADED;
                scr_printf(LOAD_DOTS ": PAK file %s loading succesful in (%.2f) secs. \n", poReq->m_szName,
                           static_cast<double>(poReq->m_fLoadingTime));
                m_iReadPos = iNext(m_iReadPos);
            } else {
                poReq->m_eState = LRS_FAILED;
                scr_printf(LOAD_DOTS ": PAK file %s loading failed\n", poReq->m_szName);
            }
        }
    }
    // Fetched again because the read position may have moved: the next request can start in the
    // same call that finished the last one.
    poReq = &m_oReq[m_iReadPos];
    if (poReq->m_eState == LRS_QUEUED) {
        // The block is a static of the archive manager, not an argument, so it must be set before
        // the call.
        CPAKFileMgr::m_iMemBlock = poReq->m_iMemBlock;
        if (CPAKFileMgr::AddPAKFileAsync(poReq->m_szName)) {
            poReq->m_eState = LRS_LOADING;
        } else {
            // Refused before any read (too short, too large), or not on the disc.
            poReq->m_eState = LRS_FAILED;
            if (CPAKFileMgr::szGetRefusal()) {
                scr_printf(LOAD_DOTS ": PAK file %s loading failed\n", poReq->m_szName);
            } else {
                scr_printf(LOAD_DOTS ": PAK file %s not found\n", poReq->m_szName);
                ERR_Notice("%s: the archive is not on the disc: what it holds is missing", poReq->m_szName);
            }
        }
    }
    if (m_oReq[m_iReadPos].m_eState == LRS_FAILED && m_iReadPos != m_iWritePos) m_iReadPos = iNext(m_iReadPos);
    // Steps over a slot emptied by Invalidate, one per call, but rests on an empty slot at the
    // write position, where LoadFile puts the next request.
    if (m_oReq[m_iReadPos].m_eState == LRS_EMPTY && m_iReadPos != m_iWritePos) m_iReadPos = iNext(m_iReadPos);
}

void CLoadMgr::Invalidate(int iMemBlock) {
    if (iMemBlock == -1) return;
    for (TLoadRequest& roReq : m_oReq)
        if (roReq.m_eState != LRS_EMPTY && roReq.m_iMemBlock == iMemBlock) Empty(roReq);
    // The archives are dropped before the memory that holds them is reset.
    CPAKFileMgr::Invalidate(iMemBlock);
    MemBlockReset(iMemBlock);
}

void CLoadMgr::Finish() {
    while (!CPAKFileMgr::bLoadAsyncComplete()) {
    }
    // The result is not needed: Init clears this request together with those still queued.
    CPAKFileMgr::bFinishLoadAsync();
    Init();
}

#undef LOAD_DOTS
