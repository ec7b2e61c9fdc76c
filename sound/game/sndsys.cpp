/*
 * Runs the sound engine for one phase at a time and turns event ids into loaded objects and play
 * requests. Init starts the engine through InitZORV and then reads the event list; m_bInitialized
 * is set last, and loading, unloading and playing refuse to work without it. LoadEvent and
 * UnloadEvent keep the engine's load counts in step with the records in s_aoLoaded, which Finish
 * uses to give everything back before it stops the engine. While sounds play, the engine asks for
 * positions and settings through the callbacks, which read the listener fields, the world object
 * list and the fixed place held here.
 */
#include "sound/game/sndsys.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/output/sndenginelinks.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndtype.h"
#include "sound/engine/runtime/sndvolumeline.h"
#include "sound/game/sndbinevtlist.h"

bool CSndSys::m_bInitialized = false;
int CSndSys::m_iEventsPaused = 0;
int (*CSndSys::m_poSwitchCB)(int) = nullptr;
int CSndSys::m_iMemBlock = 1;
CSndBinEvtList* CSndSys::m_poSndEvtLst = nullptr;
CSndSys::TPlayRequest CSndSys::m_aoLastPlayed[CSndSys::NUM_LINES];
int CSndSys::m_iPlayCount = 0;
void* CSndSys::m_hVolLine[CSndSys::NUM_LINES];
void* CSndSys::m_hOutputLine[CSndSys::NUM_LINES];
MTH_CPoint3 CSndSys::m_oMicroPos{0.0f, 0.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroDir{0.0f, 1.0f, 0.0f};
MTH_CPoint3 CSndSys::m_oMicroSide{1.0f, 0.0f, 0.0f};

namespace {

constexpr unsigned int kProjectID = 0x40000000u;
// PlayEvent refuses an id without this bit: 0x10000001 passes, while the project's own 0x40000000
// does not.
constexpr unsigned int kEventKindBit = 0x10000000u;
constexpr int kMultiLayerCount = 32;
// Negative object numbers are reserved for these two places; numbers from 0 up are indices into
// s_aoWorldObjects. CBWorldObjectPos tells them apart.
constexpr long kListenerObject = -1;
constexpr long kFixedPlaceObject = -2;
void* const kNoHandle = reinterpret_cast<void*>(intptr_t{-1});

// The loaded-event list: the event and the block it was loaded with, in load order.
struct TLoadedEvent {
    long lID;
    int iMemBlock;
};
// Fixed storage: the phase's blocks are reset under the lists, which must not keep storage there.
template <class T, int N>
class TFixedList {
public:
    size_t size() const { return static_cast<size_t>(m_iCount); }
    // A full list refuses the item and stays as it was, so callers have to check the result.
    bool push_back(const T& roItem) {
        if (m_iCount >= N) return false;
        m_aItems[m_iCount++] = roItem;
        return true;
    }
    // Closes the gap by moving the later items down one place, which keeps the load order. The
    // index is not checked and must be below size().
    void erase(int i) {
        for (int j = i + 1; j < m_iCount; ++j) m_aItems[j - 1] = m_aItems[j];
        --m_iCount;
    }
    void clear() { m_iCount = 0; }
    T& operator[](size_t i) { return m_aItems[i]; }

private:
    T m_aItems[N];
    int m_iCount = 0;
};
constexpr int kMaxLoadedEvents = 4096;
TFixedList<TLoadedEvent, kMaxLoadedEvents> s_aoLoaded;
TFixedList<CSndSys::TWorldObject, CSndSys::MAX_WORLD_OBJECTS> s_aoWorldObjects;

MTH_CPoint3 s_oVolObjPos{0.0f, 0.0f, 0.0f};
// True only while the fixed-place PlayEvent is sending its request; s_oVolObjPos has a meaning
// only during that time.
bool s_bVolObjEvRequest = false;
const float s_fExtraPitch = 0.0f;
const long s_lExtraPan = 64;
const long s_lSwitchValue = 0;
const long s_lMultiLayerFlags = 0;
const float s_afMultiLayerParam[kMultiLayerCount] = {};

// The engine is handed the addresses of these callback tables, not of locals in InitZORV, so they
// outlive the call that fills them.
_SND_tdstAllRetSoundObject s_astRetObjetSound[CSndSys::NUM_LINES];
_SND_tdstAllRetSoundMicro s_stRetMicroSound;

bool bBlockExists(int iBlock) { return iBlock >= 0 && iBlock < MEM_BLOCK_COUNT && gpoMB[iBlock]; }

// Makes the sound block current for the scope when it exists.
class CSoundBlockScope {
public:
    // Remembers whether it pushed, so that the destructor pops exactly when there was a push; a
    // block that does not exist leaves the current one in force.
    explicit CSoundBlockScope(int iBlock) : m_bPushed(bBlockExists(iBlock)) {
        if (m_bPushed) {
            MemBlockPush();
            MemBlockSet(iBlock);
        }
    }
    ~CSoundBlockScope() {
        if (m_bPushed) MemBlockPop();
    }
    CSoundBlockScope(const CSoundBlockScope&) = delete;
    CSoundBlockScope& operator=(const CSoundBlockScope&) = delete;

private:
    bool m_bPushed;
};

void Put(_SND_tdstVectorFloat* pstOut, const MTH_CPoint3& roPoint) {
    if (!pstOut) return;
    pstOut->x = roPoint.x;
    pstOut->y = roPoint.y;
    pstOut->z = roPoint.z;
}

// The engine's object pointer is never an address here: PlayEvent packs the world object number
// into it and this takes it out again.
long lObjectOf(void* pObject) { return static_cast<long>(reinterpret_cast<intptr_t>(pObject)); }

void CBMicroPos(void*, _SND_tdstVectorFloat* pstOut) { Put(pstOut, CSndSys::m_oMicroPos); }
void CBMicroDir(void*, _SND_tdstVectorFloat* pstOut) { Put(pstOut, CSndSys::m_oMicroDir); }
void CBMicroSide(void*, _SND_tdstVectorFloat* pstOut) { Put(pstOut, CSndSys::m_oMicroSide); }
void CBMicroSpeed(void*, _SND_tdstVectorFloat* pstOut) { Put(pstOut, MTH_CPoint3{0.0f, 0.0f, 0.0f}); }
void CBWorldObjectSpeed(void*, _SND_tdstVectorFloat* pstOut) { Put(pstOut, MTH_CPoint3{0.0f, 0.0f, 0.0f}); }

void RetMTT3DSonorePOS(void*, _SND_tdstMultitrack3DPos* pstOut) {
    if (!pstOut) return;
    pstOut->ulCount = 2;
    for (uint32_t i = 0; i < 2; ++i) {
        pstOut->a_stTracks[i].stPosition = {0.0f, 0.0f, 0.0f};
        pstOut->a_stTracks[i].ulTrackId = i;
    }
}

void ExtraCoef(void* pObject, SNDObjectHandle, float* pfPitch, float* pfPan, float* pfVolume) {
    CSndSys::ObjectCB_ExtraCoefTest(pObject, pfPitch, pfPan, pfVolume);
}

// Asks the game's callback when one is installed; otherwise every switch reads as 0.
int32_t ObjectCB_SwitchTest(void*, int32_t lSwitch) {
    return CSndSys::m_poSwitchCB ? CSndSys::m_poSwitchCB(lSwitch) : static_cast<int32_t>(s_lSwitchValue);
}

float MultiLayerParameter(void* pObject, int32_t lIndex) { return CSndSys::ObjectCB_MultiLayerParameterTest(pObject, lIndex); }
int32_t MultiLayerFlag(void* pObject, int32_t lIndex) { return CSndSys::ObjectCB_MultiLayerActivationFlagTest(pObject, lIndex); }

int32_t CBWorldObjectOccObst(void*, _SND_tdstOccObstParam* pstOut) {
    if (pstOut) {
        pstOut->ulNbEntries = 0;
        pstOut->fObstruction = 0.0f;
    }
    return 0;
}

int32_t ObjectCB_MicroLinkTest(void*, void*) { return 1; }

void WorldObjectPos(void* pObject, _SND_tdstVectorFloat* pstOut) { CSndSys::CBWorldObjectPos(pObject, pstOut); }

// Ends data loading and the engine.
void StopEngine() {
    SND_fn_bDesInitDataLoadSnd();
    SND_fn_vDesInitSound();
}

// A program that ends inside a phase stops the engine's render thread before the statics it
// waits on go (handlers registered later run first).
void StopEngineAtExit() { CSndSys::Finish(); }

}  // namespace

// Answers the engine's question where an object is. A world object is looked up at each call, so a
// sound follows UpdateWorldObject, and the listener object follows m_oMicroPos. A fixed place is
// answered only while its request is being sent; after that, and for an unknown index, the output
// is left untouched.
void CSndSys::CBWorldObjectPos(void* pObject, _SND_tdstVectorFloat* pstOut) {
    const long lObject = lObjectOf(pObject);
    if (lObject == kFixedPlaceObject) {
        if (s_bVolObjEvRequest) Put(pstOut, s_oVolObjPos);
    } else if (lObject == kListenerObject) {
        Put(pstOut, m_oMicroPos);
    } else if (const TWorldObject* poObject = poGetWorldObject(lObject)) {
        Put(pstOut, poObject->oPosition);
    }
}

float CSndSys::ObjectCB_MultiLayerParameterTest(void*, int iIndex) {
    return iIndex >= 0 && iIndex < kMultiLayerCount ? s_afMultiLayerParam[iIndex] : 0.0f;
}

int CSndSys::ObjectCB_MultiLayerActivationFlagTest(void*, int iIndex) {
    // The range check comes before the shift, so an index outside 0 to 31 gives 0 and never
    // reaches the shift.
    return iIndex >= 0 && iIndex < kMultiLayerCount ? static_cast<int>((s_lMultiLayerFlags >> iIndex) & 1) : 0;
}

void CSndSys::ObjectCB_ExtraCoefTest(void*, float* pfPitch, float* pfPan, float* pfVolume) {
    if (pfPitch) *pfPitch = s_fExtraPitch;
    if (pfPan) *pfPan = static_cast<float>(s_lExtraPan);
    if (pfVolume) *pfVolume = 128.0f;
}

// Tries the plain path first and the language folder second, so an object found in the first is
// never looked up by language. Id 0x10000a2f, for example, becomes data/sound/10000a2f.bao. An
// object already loaded is not read again but counted once more, which is why each successful call
// needs its own unload.
bool CSndSys::LoadAtom(unsigned int uiID, bool bNamed) {
    if (SND_IsLoadedAtomicObject(uiID, 0, 0)) {
        SND_LoadAtomicObject(uiID, nullptr, 0);  // one more load of the same object
        return true;
    }
    char szName[CLanguageMgr::PATH_SIZE];
    std::snprintf(szName, sizeof szName, "%s%x.bao", "data/sound/", uiID);
    CMFile* poFile = CPAKFileMgr::poLoad(szName);
    if (!poFile) {
        char szLanguage[CLanguageMgr::PATH_SIZE];
        std::snprintf(szLanguage, sizeof szLanguage, "%s%x.bao", "$LANG$/data/sound/", uiID);
        // The processed path is copied into szName, so the notice about a damaged object below
        // names the file that was really read.
        std::snprintf(szName, sizeof szName, "%s", CLanguageMgr::szProcessLanguageString(szLanguage));
        poFile = CPAKFileMgr::poLoad(szName);
    }
    // A sound object the disc lacks, or one the engine refuses, is named once: its sound is not heard.
    if (!poFile) {
        if (bNamed) ERR_NoticeOnce("data/sound/%x.bao: the sound object is not on the disc: its sound is not heard", uiID);
        return false;
    }
    SND_LoadAtomicObject(uiID, poFile->pGetPointer(), static_cast<uint32_t>(poFile->iSize()));
    poFile->Close();
    const bool bLoaded = SND_IsLoadedAtomicObject(uiID, 0, 0);
    if (!bLoaded && bNamed) ERR_NoticeOnce("%s: the sound object is damaged: its sound is not heard", szName);
    return bLoaded;
}

long CSndSys::InitZORV() {
    // Every handle is set to -1 before anything can fail. A start that fails then leaves lines
    // that SetLineDbs skips, and the mixer may go on pushing levels.
    for (int i = 0; i < NUM_LINES; ++i) {
        s_astRetObjetSound[i] = {};
        m_hVolLine[i] = kNoHandle;
        m_hOutputLine[i] = kNoHandle;
    }
    s_stRetMicroSound = {};
    // A static local is initialised once, so the exit handler is registered a single time however
    // many phases start the engine.
    static const bool s_bAtExit = std::atexit(StopEngineAtExit) == 0;
    (void)s_bAtExit;
    SND_fn_vInstallEngineLinks();
    SND_fn_vInstallMixingDataHooks();
    if (SND_fn_eInitSound(nullptr) != 1) {  // the engine's init record holds nothing the game sets
        SND_fn_vDesInitSound();
        return SND_FAILURE;
    }
    m_oMicroPos = {0.0f, 0.0f, 0.0f};
    m_oMicroDir = {0.0f, 1.0f, 0.0f};
    SND_fn_vSetMasterDirectory("data/sound/");
    const bool bProject = LoadAtom(kProjectID, false);  // told below
    SND_ForceFullAtomicPrefetch(1);
    SNDObjectHandle oProject = SND_GetAtomicObject(kProjectID);
    // The data loader needs the project object, so both failures share one way out: the handle is
    // let go, the project unloaded if it did load, and the engine stopped, leaving nothing running
    // for a phase without sound.
    if (!bProject || SND_fn_bInitDataLoadSnd(oProject) != 1) {
        // The phase goes on without sound.
        ERR_Notice("Unable to initialize sound system: data/sound/%08x.bao, the sound project, cannot be loaded",
                   kProjectID);
        oProject = SNDObjectHandle();
        if (SND_IsLoadedAtomicObject(kProjectID, 0, 0)) SND_UnloadAtomicObject(kProjectID);
        StopEngine();
        return SND_FAILURE;
    }
    s_stRetMicroSound = {CBMicroPos, CBMicroSpeed, CBMicroDir, CBMicroSide};
    SND_fn_vSetRetSoundMicros(&s_stRetMicroSound);
    for (int i = 0; i < NUM_LINES; ++i) {
        _SND_tdstAllRetSoundObject& rst = s_astRetObjetSound[i];
        rst.pfnRetPos = WorldObjectPos;
        rst.pfnRetMultitrack3DPos = RetMTT3DSonorePOS;
        rst.pfnRetSpeed = CBWorldObjectSpeed;
        rst.pfnRetExtraCoef = ExtraCoef;
        rst.pfnRetSwitch = ObjectCB_SwitchTest;
        rst.pfnRetMultiLayerParameter = MultiLayerParameter;
        rst.pfnRetMultiLayerActivationFlag = MultiLayerFlag;
        rst.pfnRetOccObst = CBWorldObjectOccObst;
        rst.pfnRetMicroLink = ObjectCB_MicroLinkTest;
    }
    for (int i = 0; i < NUM_LINES; ++i) {
        // The volume line has to exist before the object type that is bound to it. Each line
        // starts at 0 dB, full level, until the mixer pushes its own.
        m_hVolLine[i] = SND_fn_hAddSoundVolumeLine();
        SND_fn_vSetSoundVolumeLine(m_hVolLine[i], 0.0f);
        m_hOutputLine[i] = SND_fn_hAddSoundObjectType(&s_astRetObjetSound[i], m_hVolLine[i]);
    }
    return 0;
}

long CSndSys::Init(unsigned int uiMemBlock, const char* szPath) {
    if (m_bInitialized) Finish();  // a phase that was not finished
    delete m_poSndEvtLst;
    m_poSndEvtLst = nullptr;
    m_iMemBlock = static_cast<int>(uiMemBlock);
    m_iEventsPaused = 0;
    s_aoLoaded.clear();
    s_aoWorldObjects.clear();
    for (TPlayRequest& roPlay : m_aoLastPlayed) roPlay = {-1, 0, -1};
    m_iPlayCount = 0;
    // The engine's memory block is chosen before InitZORV starts it, and the scope below lasts to
    // the end of Init, so the event list is made in the same block.
    ZorvExt_Memory_SetMemBlock(uiMemBlock);
    CSoundBlockScope oBlock(m_iMemBlock);
    if (bBlockExists(m_iMemBlock)) CPAKFileMgr::m_iMemBlock = m_iMemBlock;
    // On failure m_bInitialized stays false and no list is made, so later loads and plays return
    // SND_FAILURE and Update does nothing.
    if (InitZORV() != 0) return SND_FAILURE;
    m_poSndEvtLst = new CSndBinEvtList;
    m_poSndEvtLst->Init(szPath);
    m_bInitialized = true;
    return 0;
}

// Takes the phase down in the reverse of its start. A second call returns at once, which lets the
// exit handler and Init call it freely.
void CSndSys::Finish() {
    if (!m_bInitialized) return;
    {
        SND_CApiLockScope oLock;
        fn_vKillAllSoundObjectTypesWithFade(0.0f, 0, nullptr, 0);  // nothing plays what is unloaded next
    }
    // Has to run while m_bInitialized is still true and the event list still exists: UnloadEvent
    // refuses without the first and finds the dependencies through the second.
    InvalidateData(m_iMemBlock);
    s_aoLoaded.clear();
    s_aoWorldObjects.clear();
    delete m_poSndEvtLst;
    m_poSndEvtLst = nullptr;
    if (SND_IsLoadedAtomicObject(kProjectID, 0, 0)) SND_UnloadAtomicObject(kProjectID);
    StopEngine();
    for (int i = 0; i < NUM_LINES; ++i) m_hVolLine[i] = m_hOutputLine[i] = kNoHandle;
    m_iEventsPaused = 0;
    m_bInitialized = false;
}

void CSndSys::Update(float) {
    if (m_bInitialized) SND_fn_vSynchroSound();
}

const char* CSndSys::szGetEventName(long lEventID) {
    const TZorvEventProps* poProps = m_poSndEvtLst ? m_poSndEvtLst->poGetProps(lEventID) : nullptr;
    return poProps ? poProps->m_acName : nullptr;
}

long CSndSys::AddWorldObject(const MTH_CPoint3& roPosition, long lTag, int iKind) {
    if (!s_aoWorldObjects.push_back({roPosition, lTag, iKind, -1})) return -1;
    return static_cast<long>(s_aoWorldObjects.size()) - 1;
}

// An index out of range is ignored, so the -1 that AddWorldObject returns for a full list can be
// passed on here.
void CSndSys::UpdateWorldObject(long lObject, const MTH_CPoint3& roPosition) {
    if (lObject >= 0 && lObject < static_cast<long>(s_aoWorldObjects.size())) s_aoWorldObjects[lObject].oPosition = roPosition;
}

int CSndSys::iGetNbWorldObjects() { return static_cast<int>(s_aoWorldObjects.size()); }

// Points into the list's own storage, so the caller sees later position updates through it.
const CSndSys::TWorldObject* CSndSys::poGetWorldObject(long lObject) {
    return lObject >= 0 && lObject < static_cast<long>(s_aoWorldObjects.size()) ? &s_aoWorldObjects[lObject] : nullptr;
}

long CSndSys::GetEventID(const char* szName) {
    if (!m_bInitialized || !m_poSndEvtLst) return -1;
    return m_poSndEvtLst->iGetAtomicID(szName);
}

long CSndSys::LoadEvent(long lEventID) {
    if (!m_bInitialized || lEventID == -1) return SND_FAILURE;
    const unsigned int uiID = static_cast<unsigned int>(lEventID);
    // The archive reader's block is switched to the sound block for these reads and put back
    // afterwards, so other loading carries on in the block it had.
    const int iDiscBlock = CPAKFileMgr::m_iMemBlock;
    if (bBlockExists(m_iMemBlock)) CPAKFileMgr::m_iMemBlock = m_iMemBlock;
    {
        CSoundBlockScope oBlock(m_iMemBlock);
        LoadAtom(uiID);
        // The result of a dependency's load is not looked at; the return value below depends on
        // the event object alone.
        if (const TZorvEventProps* poProps = m_poSndEvtLst->poGetProps(lEventID))
            for (unsigned int i = 0; i < poProps->m_uiNbDependencies; ++i) LoadAtom(poProps->m_puiDependencies[i]);
    }
    CPAKFileMgr::m_iMemBlock = iDiscBlock;
    if (!s_aoLoaded.push_back({lEventID, m_iMemBlock})) {
        warning_expanded("CSndSys", __LINE__, "0x%x Event couldn't be recorded.", uiID);
        return SND_FAILURE;
    }
    return SND_IsLoadedAtomicObject(uiID, 0, 0) ? 0 : SND_FAILURE;
}

// Undoes one LoadEvent. With two records of an event, the first call leaves one record and one
// engine load, and the sound can still play. An event without a record changes nothing and still
// returns 0.
long CSndSys::UnloadEvent(long lEventID) {
    if (!m_bInitialized || lEventID == -1) return SND_FAILURE;
    for (size_t i = 0; i < s_aoLoaded.size(); ++i) {
        if (s_aoLoaded[i].lID != lEventID) continue;
        s_aoLoaded.erase(static_cast<int>(i));
        // One engine load of what this record loaded: the dependencies last first, then the event.
        CSoundBlockScope oBlock(m_iMemBlock);
        if (const TZorvEventProps* poProps = m_poSndEvtLst->poGetProps(lEventID))
            for (unsigned int j = poProps->m_uiNbDependencies; j-- > 0;)
                if (SND_IsLoadedAtomicObject(poProps->m_puiDependencies[j], 0, 0)) SND_UnloadAtomicObject(poProps->m_puiDependencies[j]);
        const unsigned int uiID = static_cast<unsigned int>(lEventID);
        if (SND_IsLoadedAtomicObject(uiID, 0, 0)) SND_UnloadAtomicObject(uiID);
        break;
    }
    return 0;
}

void CSndSys::InvalidateData(int iMemBlock) {
    // The index stands still after an unload because the list has closed up. The loop ends because
    // each UnloadEvent removes one record, which holds only while sound is initialised; Finish
    // empties the list before clearing that flag.
    for (size_t i = 0; i < s_aoLoaded.size();) {
        if (iMemBlock == -1 || s_aoLoaded[i].iMemBlock == iMemBlock)
            UnloadEvent(s_aoLoaded[i].lID);  // the next record moves to i
        else
            ++i;
    }
}

int CSndSys::iGetLoadCount(long lEventID) {
    int iCount = 0;
    for (size_t i = 0; i < s_aoLoaded.size(); ++i)
        if (s_aoLoaded[i].lID == lEventID) ++iCount;
    return iCount;
}

// Checks the id and line first, since eLine indexes the handle and record arrays below. An event
// that is not loaded goes through LoadEvent, so it also gets a record and is unloaded by Finish.
// Only a request the engine accepted is noted in m_aoLastPlayed and counted.
long CSndSys::PlayEvent(long lEventID, int eLine, long lWorldObject) {
    const unsigned int uiID = static_cast<unsigned int>(lEventID);
    if (!m_bInitialized || lEventID == -1 || !(uiID & kEventKindBit) || eLine < 0 || eLine >= NUM_LINES) return SND_FAILURE;
    if (!SND_IsLoadedAtomicObject(uiID, 0, 0)) {
        LoadEvent(lEventID);
        warning_expanded("CSndSys", 619, "0x%x Event automatically loaded. Event will not be freed!.", uiID);
        if (!SND_IsLoadedAtomicObject(uiID, 0, 0)) {
            warning_expanded("CSndSys", 622, "0x%x Event couldn't be loaded.", uiID);
            return SND_FAILURE;
        }
    }
    int32_t lRequest;
    {
        SNDObjectHandle oEvent = SND_GetAtomicObject(uiID);
        lRequest = SND_fn_lSendSoundRequest(reinterpret_cast<void*>(static_cast<intptr_t>(lWorldObject)), m_hOutputLine[eLine],
                                            oEvent, 0, 0.0f, 0, 0xFFF);
    }
    if (lRequest == -1) return SND_FAILURE;
    m_aoLastPlayed[eLine] = {lEventID, eLine, lWorldObject};
    ++m_iPlayCount;
    scr_printf("Event: 0x%x\n", uiID);
    return lRequest;
}

// The position travels through file statics because a request carries only an object number. It
// can be read only between setting and clearing the flag, so the order of these lines matters, and
// one such play must end before the next begins.
long CSndSys::PlayEvent(long lEventID, const MTH_CPoint3& roPosition, int eLine) {
    s_bVolObjEvRequest = true;
    s_oVolObjPos = roPosition;
    const long lResult = PlayEvent(lEventID, eLine, kFixedPlaceObject);
    s_bVolObjEvRequest = false;
    return lResult;
}

long CSndSys::StopEvent(long lRequestID) {
    SND_fn_vStopSoundRequest(static_cast<int32_t>(lRequestID));
    return 0;
}

void CSndSys::SetLineDbs(int eLine, float fDb) {
    // The mixer pushes every frame whether or not sound is on; lines holding -1, as Finish leaves
    // them, are skipped here.
    if (eLine >= 0 && eLine < NUM_LINES && m_hVolLine[eLine] != kNoHandle) SND_fn_vSetSoundVolumeLine(m_hVolLine[eLine], fDb);
}

void CSndSys::PauseEvents() {
    // Pauses nest: after two pauses and one resume the count is 1 and bEventsPaused still answers
    // true.
    ++m_iEventsPaused;
    SND_fn_vPauseAllSoundObjectTypes();
}

void CSndSys::ResumeEvents() {
    // The count stops at 0, because Init and Finish clear it and a resume may arrive after its
    // pause was forgotten.
    if (m_iEventsPaused > 0) --m_iEventsPaused;
    SND_fn_vResumeAllSoundObjectTypes();
}
