#include "sound/game/sndsys.h"

#include <cstring>
#include <strings.h>

#include "foundation/error.h"
#include "foundation/pakfile.h"

bool CSndSys::m_bInitialized = false;
int CSndSys::m_iEventsPaused = 0;
int (*CSndSys::m_poSwitchCB)(int) = nullptr;
int CSndSys::m_iMemBlock = 1;
CSndSys::TPlayRequest CSndSys::m_aoLastPlayed[CSndSys::NUM_LINES];
int CSndSys::m_iPlayCount = 0;
MTH_CPoint3 CSndSys::m_oMicroPos{0.0f, 0.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroDir{0.0f, 1.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroSide{1.0f, 0.0f, 0.0f};

namespace {

struct TEvent {
    char szName[CSndSys::EVENT_NAME_SIZE + 1];
    long lID;
};
TEvent s_aoEvents[CSndSys::MAX_EVENTS];
int s_iEventCount = 0;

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

void ForgetPlays() {
    for (CSndSys::TPlayRequest& roPlay : CSndSys::m_aoLastPlayed) roPlay = {-1, 0, -1};
    CSndSys::m_iPlayCount = 0;
}

}  // namespace

long CSndSys::Init(unsigned int uiMemBlock, const char* szPath) {
    m_iMemBlock = static_cast<int>(uiMemBlock);
    m_bInitialized = true;
    s_iEventCount = 0;
    s_iLoadedCount = 0;
    s_iWorldObjectCount = 0;
    ForgetPlays();
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        warning_expanded(ERR_FILE, __LINE__, "Unable to load sound event definition file %s", szPath ? szPath : "");
        return 0;
    }
    // Records that do not fit the image end the list.
    const int iCount = poFile->iRead();
    for (int i = 0; i < iCount && !poFile->bFailed() && s_iEventCount < MAX_EVENTS; ++i) {
        TEvent& oEvent = s_aoEvents[s_iEventCount];
        std::memset(oEvent.szName, 0, sizeof oEvent.szName);
        poFile->pcRead(EVENT_NAME_SIZE, oEvent.szName);
        oEvent.lID = static_cast<long>(static_cast<unsigned int>(poFile->iRead()));
        const int iDependencies = poFile->iRead();
        poFile->iRead();
        if (iDependencies < 0 || iDependencies > (poFile->iSize() - poFile->iGetPos()) / 4) break;
        poFile->Seek(1, iDependencies * 4);
        if (poFile->bFailed()) break;
        ++s_iEventCount;
    }
    poFile->Close();
    return 0;
}

void CSndSys::Finish() {
    InvalidateData(-1);
    m_bInitialized = false;
    s_iEventCount = 0;
    s_iWorldObjectCount = 0;
    ForgetPlays();
}

const char* CSndSys::szGetEventName(long lEventID) {
    for (int i = 0; i < s_iEventCount; ++i)
        if (s_aoEvents[i].lID == lEventID) return s_aoEvents[i].szName;
    return nullptr;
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
    if (!m_bInitialized || !szName) return -1;
    for (int i = 0; i < s_iEventCount; ++i)
        if (strcasecmp(s_aoEvents[i].szName, szName) == 0) return s_aoEvents[i].lID;
    return -1;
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
