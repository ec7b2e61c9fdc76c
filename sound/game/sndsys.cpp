#include "sound/game/sndsys.h"

#include <cstring>
#include <strings.h>

#include "foundation/error.h"
#include "foundation/pakfile.h"

bool CSndSys::m_bInitialized = false;
int (*CSndSys::m_poSwitchCB)(int) = nullptr;
int CSndSys::m_iMemBlock = 1;

namespace {

struct TEvent {
    char szName[CSndSys::EVENT_NAME_SIZE + 1];
    long lID;
};
TEvent s_aoEvents[CSndSys::MAX_EVENTS];
int s_iEventCount = 0;

}  // namespace

long CSndSys::Init(unsigned int uiMemBlock, const char* szPath) {
    m_iMemBlock = static_cast<int>(uiMemBlock);
    m_bInitialized = true;
    s_iEventCount = 0;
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
    m_bInitialized = false;
    s_iEventCount = 0;
}

long CSndSys::GetEventID(const char* szName) {
    if (!m_bInitialized || !szName) return -1;
    for (int i = 0; i < s_iEventCount; ++i)
        if (strcasecmp(s_aoEvents[i].szName, szName) == 0) return s_aoEvents[i].lID;
    return -1;
}
