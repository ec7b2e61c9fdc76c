#include "sound/game/sndsys.h"

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "sound/game/sndbinevtlist.h"

bool CSndSys::m_bInitialized = false;
int CSndSys::m_iEventsPaused = 0;
int (*CSndSys::m_poSwitchCB)(int) = nullptr;
int CSndSys::m_iMemBlock = 1;
CSndBinEvtList* CSndSys::m_poSndEvtLst = nullptr;
CSndSys::TPlayRequest CSndSys::m_aoLastPlayed[CSndSys::NUM_LINES];
int CSndSys::m_iPlayCount = 0;
MTH_CPoint3 CSndSys::m_oMicroPos{0.0f, 0.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroDir{0.0f, 1.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroSide{1.0f, 0.0f, 0.0f};

namespace {

// The loaded-event list: the event and the block it was loaded with, in load order.
struct TLoadedEvent {
    long lID;
    int iMemBlock;
};
constexpr int kMaxLoadedEvents = 4096;
TLoadedEvent s_aoLoaded[kMaxLoadedEvents];
int s_iLoadedCount = 0;

CSndSys::TWorldObject s_aoWorldObjects[CSndSys::MAX_WORLD_OBJECTS];
int s_iWorldObjectCount = 0;

CSndBinEvtList* poMakeEventList(const char* szPath) {
    CSndBinEvtList* poList = new CSndBinEvtList;
    poList->Init(szPath);
    return poList;
}

void ForgetPlays() {
    for (CSndSys::TPlayRequest& roPlay : CSndSys::m_aoLastPlayed) roPlay = {-1, 0, -1};
    CSndSys::m_iPlayCount = 0;
}

}  // namespace

long CSndSys::Init(unsigned int uiMemBlock, const char* szPath) {
    delete m_poSndEvtLst;  // a phase that was not finished
    m_poSndEvtLst = nullptr;
    m_iMemBlock = static_cast<int>(uiMemBlock);
    m_bInitialized = true;
    s_iLoadedCount = 0;
    s_iWorldObjectCount = 0;
    ForgetPlays();
    if (m_iMemBlock >= 0 && m_iMemBlock < MEM_BLOCK_COUNT && gpoMB[m_iMemBlock]) {
        CMemBlockScope oBlock(m_iMemBlock);
        m_poSndEvtLst = poMakeEventList(szPath);
    } else {
        m_poSndEvtLst = poMakeEventList(szPath);
    }
    return 0;
}

void CSndSys::Finish() {
    InvalidateData(-1);
    m_bInitialized = false;
    delete m_poSndEvtLst;
    m_poSndEvtLst = nullptr;
    s_iWorldObjectCount = 0;
    ForgetPlays();
}

const char* CSndSys::szGetEventName(long lEventID) {
    const TZorvEventProps* poProps = m_poSndEvtLst ? m_poSndEvtLst->poGetProps(lEventID) : nullptr;
    return poProps ? poProps->m_acName : nullptr;
}

long CSndSys::AddWorldObject(const MTH_CPoint3& roPosition, long lEventID, int) {
    if (s_iWorldObjectCount >= MAX_WORLD_OBJECTS) return -1;
    s_aoWorldObjects[s_iWorldObjectCount] = {roPosition, lEventID};
    return s_iWorldObjectCount++;
}

int CSndSys::iGetNbWorldObjects() { return s_iWorldObjectCount; }

const CSndSys::TWorldObject* CSndSys::poGetWorldObject(long lObject) {
    return lObject >= 0 && lObject < s_iWorldObjectCount ? &s_aoWorldObjects[lObject] : nullptr;
}

long CSndSys::GetEventID(const char* szName) {
    if (!m_bInitialized || !m_poSndEvtLst) return -1;
    return m_poSndEvtLst->iGetAtomicID(szName);
}

long CSndSys::LoadEvent(long lEventID) {
    if (!m_bInitialized || lEventID == -1) return SND_FAILURE;
    if (s_iLoadedCount >= kMaxLoadedEvents) {
        warning_expanded(ERR_FILE, __LINE__, "0x%lx Event couldn't be loaded.", lEventID);
        return SND_FAILURE;
    }
    s_aoLoaded[s_iLoadedCount++] = {lEventID, m_iMemBlock};
    return 0;
}

long CSndSys::UnloadEvent(long lEventID) {
    if (!m_bInitialized || lEventID == -1) return SND_FAILURE;
    for (int i = 0; i < s_iLoadedCount; ++i) {
        if (s_aoLoaded[i].lID != lEventID) continue;
        for (int j = i + 1; j < s_iLoadedCount; ++j) s_aoLoaded[j - 1] = s_aoLoaded[j];
        --s_iLoadedCount;
        break;
    }
    return 0;
}

void CSndSys::InvalidateData(int iMemBlock) {
    for (int i = 0; i < s_iLoadedCount;) {
        if (iMemBlock == -1 || s_aoLoaded[i].iMemBlock == iMemBlock)
            UnloadEvent(s_aoLoaded[i].lID);  // the next record moves to i
        else
            ++i;
    }
}

int CSndSys::iGetLoadCount(long lEventID) {
    int iCount = 0;
    for (int i = 0; i < s_iLoadedCount; ++i)
        if (s_aoLoaded[i].lID == lEventID) ++iCount;
    return iCount;
}

long CSndSys::PlayEvent(long lEventID, int eLine, long lWorldObject) {
    const bool bEvent = (static_cast<unsigned long>(lEventID) & 0x10000000ul) != 0;
    if (!m_bInitialized || lEventID == -1 || !bEvent || eLine < 0 || eLine >= NUM_LINES) return SND_FAILURE;
    if (iGetLoadCount(lEventID) == 0) {
        LoadEvent(lEventID);
        warning_expanded(ERR_FILE, __LINE__, "0x%lx Event automatically loaded. Event will not be freed!.", lEventID);
        if (iGetLoadCount(lEventID) == 0) {
            warning_expanded(ERR_FILE, __LINE__, "0x%lx Event couldn't be loaded.", lEventID);
            return SND_FAILURE;
        }
    }
    m_aoLastPlayed[eLine] = {lEventID, eLine, lWorldObject};
    scr_printf("Event: 0x%lx\n", lEventID);
    return ++m_iPlayCount;
}
