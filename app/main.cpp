#include "app/main.h"

#include <cstring>

#include "app/appstate.h"
#include "app/event_handlers.h"
#include "app/persistant.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/peripheral.h"
#include "foundation/random.h"
#include "foundation/setting_scope.h"
#include "foundation/stream.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_nand.h"
#include "platform/rvl_nandhelper.h"
#include "platform/rvl_mem.h"
#include "platform/rvl_system.h"
#include "sdk/mem/mem.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"
#include "sound/engine/data/sndreal.h"
#include "vision/camresource.h"

namespace {

constexpr unsigned int kXfbLines = 528;
constexpr unsigned int kOsHeapSize = 0x700000;
constexpr unsigned int kFifoSize = 0x80000;

inline void* Up32(void* p) { return reinterpret_cast<void*>(OSRoundUp32B(p)); }
inline void* Down32(void* p) { return reinterpret_cast<void*>(OSRoundDown32B(p)); }
inline char* Bytes(void* p) { return static_cast<char*>(p); }

void CreateExpandedHeap(int iIndex, void* pvStart, void* pvEnd, const char* szError) {
    const unsigned int uiSize = static_cast<unsigned int>(Bytes(pvEnd) - Bytes(pvStart));
    MEMHeapHandle hHeap = pvEnd > pvStart ? MEMCreateExpHeapEx(pvStart, uiSize, 0) : nullptr;
    if (!hHeap) OSPanic("main", __LINE__, "%s", szError);
    RVL_Mem::s_a10mhMEMHeap[iIndex] = hHeap;
    RVL_Mem::s_a10mhMEMHeapStartingAddr[iIndex] = pvStart;
    RVL_Mem::s_a10mhMEMHeapSize[iIndex] = uiSize;
    MEMInitAllocatorForExpHeap(&RVL_Mem::s_a10maMEMAllocator[iIndex], hHeap, 32);
}

}  // namespace

void MAIN_InitMemory(int, int, void*) {
    // 1. Two external frame buffers at the bottom of MEM1.
    void* pvLo = OSGetMEM1ArenaLo();
    void* pvHi = OSGetMEM1ArenaHi();
    const unsigned int uiXfbSize = VIPadFrameBufferWidth(RVL_RenderMode::s_pgxRMode->fbWidth) * kXfbLines * 2;
    RVL_Xfb::s_pvFrameBuffer1 = Up32(pvLo);
    RVL_Xfb::s_pvFrameBuffer2 = Up32(Bytes(RVL_Xfb::s_pvFrameBuffer1) + uiXfbSize);
    RVL_Xfb::s_pvCurrentFrameBuffer = RVL_Xfb::s_pvFrameBuffer2;
    pvLo = Up32(Bytes(RVL_Xfb::s_pvFrameBuffer2) + uiXfbSize);
    OSSetMEM1ArenaLo(pvLo);

    // 2. The operating-system heap.
    void* pvOsEnd = Up32(Bytes(pvLo) + kOsHeapSize);
    void* pvHeapLo = OSInitAlloc(pvLo, pvOsEnd, 1);
    OSSetMEM1ArenaLo(pvHeapLo);
    OSSetMEM1ArenaLo(pvOsEnd);
    RVL_Mem::s_hTheHeap = OSCreateHeap(Up32(pvHeapLo), Down32(pvOsEnd));
    RVL_Mem::s_a10hHeap[0] = RVL_Mem::s_hTheHeap;
    RVL_Mem::s_a10pvHeapDown[0] = Up32(pvHeapLo);
    RVL_Mem::s_a10pvHeapUp[0] = Down32(pvOsEnd);

    // 3. Expanded heap 0: the rest of MEM1.
    CreateExpandedHeap(0, OSGetMEM1ArenaLo(), Up32(pvHi), "MEM1 heap allocation error.\n");
    OSSetMEM1ArenaLo(pvHi);

    // 4. Expanded heap 1: MEM2 but its top.
    void* pvLo2 = OSGetMEM2ArenaLo();
    void* pvHi2 = OSGetMEM2ArenaHi();
    void* pvEnd1 = Down32(Bytes(pvHi2) - 0x20000 + 0x701F);
    CreateExpandedHeap(1, pvLo2, pvEnd1, "MEM2 heap allocation error.\n");
    OSSetMEM2ArenaLo(pvEnd1);

    // 5. Expanded heap 2: the top of MEM2, for the remote-controller library.
    CreateExpandedHeap(2, OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi(), "MEM2 heap allocation error.\n");
    OSSetMEM2ArenaLo(OSGetMEM2ArenaHi());

    RVL_Mem::s_a2pvArenaLo[0] = OSGetMEM1ArenaLo();
    RVL_Mem::s_a2pvArenaHi[0] = OSGetMEM1ArenaHi();
    RVL_Mem::s_a2pvArenaLo[1] = OSGetMEM2ArenaLo();
    RVL_Mem::s_a2pvArenaHi[1] = OSGetMEM2ArenaHi();

    // 6. Current heap and graphics FIFO size.
    OSSetCurrentHeap(RVL_Mem::s_hTheHeap);
    RVL_Fifo::s_iFifoSize = kFifoSize;

    // 7. and 8. Allocators of the remote library, then the allocation hooks.
    WPADRegisterAllocator([](u32 uiSize) { return WPADAllocator(uiSize); }, WPADFreeer);
    RVL_Mem::s_pvNewCallback = NewDeleteCallback;
    RVL_Mem::s_pvDeleteCallback = NewDeleteCallback;
}

void MAIN_InitConsole() {
    g_pfMemInitializationCallback = MAIN_InitMemory;
    RVL_System::InitConsole();
}

void* NewDeleteCallback(int bFree, int iSize, void* pvMem) {
    if (!bFree) {
        if (MemBlockGet() != -1) return pAllocation(iSize, nullptr, 0);
        void* p = OSAllocFromHeap(RVL_Mem::s_hTheHeap, static_cast<u32>(iSize));
        if (!p) OSPanic("main", __LINE__, "Out of memory in the OS heap (%d bytes).\n", iSize);
        return p;
    }
    if (!pvMem) return nullptr;
    // Memory goes back to its owner, whatever block is selected now; a pointer that neither a
    // block nor the OS heap holds is reported by the block system.
    if (MemGetPointerBlock(pvMem) < 0 && OSHostHeapContains(RVL_Mem::s_hTheHeap, pvMem))
        OSFreeToHeap(RVL_Mem::s_hTheHeap, pvMem);
    else
        vFreeing(pvMem);
    return nullptr;
}

void* WPADAllocator(unsigned long ulSize) {
    return MEMAllocFromAllocator(&RVL_Mem::s_a10maMEMAllocator[2], static_cast<u32>(ulSize));
}

unsigned char WPADFreeer(void* pvMem) {
    MEMFreeToAllocator(&RVL_Mem::s_a10maMEMAllocator[2], pvMem);
    return 1;
}

void* NandAllocCallback(unsigned int uiSize) { return pAllocation(static_cast<int>(uiSize), "main.cpp", __LINE__); }
void NandFreeCallback(void* pvMem) { vFreeing(pvMem); }

static void MAIN_MEMProtectionHandler(OSError, OSContext*, ...) {}

namespace {
int s_eHostFirstAppState = APP_STATE_NONE;
}  // namespace

void MAIN_HostSetFirstAppState(int eState) { s_eHostFirstAppState = eState; }

void MAIN_ReadFirstAppState() {
    if (s_eHostFirstAppState != APP_STATE_NONE) {
        geFirstAppState = s_eHostFirstAppState;
        return;
    }
    CSettingScope oLooseFiles(CPAKFileMgr::m_bTryDiskFiles, true);
    CINIFile* poIni = new CINIFile("QVZ2.ini");
    if (poIni->bIsInitialized()) {
        char szName[128];
        const char* szValue = poIni->szGetString("General", "InitialState", nullptr);
        if (!szValue) {
            ERR_Notice("QVZ2.ini names no InitialState: the game starts with the intro");
            szValue = "APP_STATE_NONE";
        }
        int i = 0;
        for (; szValue[i] && i < static_cast<int>(sizeof szName) - 1; ++i) szName[i] = szValue[i];
        szName[i] = '\0';
        geFirstAppState = MAIN_eString2AppState(szName);
        if (geFirstAppState == APP_STATE_NONE && std::strcmp(szName, "APP_STATE_NONE") != 0)
            ERR_Notice("QVZ2.ini: InitialState '%s' names no start state: the game starts with the intro", szName);
    } else {
        ERR_Notice("QVZ2.ini cannot be read: the game starts with the intro");
    }
    delete poIni;
}

void MAIN_RegisterNames() {
    const int eLanguage = RVL_Messages::eGetLanguage();
    RVL_Messages::RegisterGameName(MAIN_szGameName);
    RVL_NandName::SetGameNandBannerTitle(u"Kelvrin");
    if (eLanguage == 6 || eLanguage == 7 || eLanguage == 8)
        RVL_NandName::SetGameNandBannerComment(u"Featuring Nerya Holvast");
    else
        RVL_NandName::SetGameNandBannerComment(u"Dravonic Entertainment");
}

void MAIN_Start() {
    // 1. The console, which lays out memory through MAIN_InitMemory.
    MAIN_InitConsole();

    // 2. Game name and save banner texts by the message language.
    MAIN_RegisterNames();

    // 3. to 8. Screen, reset, remotes, error handler, idle-time checks, disc errors.
    RVL_Screen::Init();
    RVL_Screen::ms_gxPixelFmt = 0;
    RVL_Reset::Init();
    RVL_Reset::RegisterResetCallback(ResetCallback);
    RVL_Control::Init();
    RVL_Control::RegisterConnectCallback(ControllerConnectCallback);
    InstallConsoleServices();
    OSSetErrorHandler(OS_ERROR_PROTECTION, MAIN_MEMProtectionHandler);
    RVL_AsynchronousTRC::Init();
    RVL_AsynchronousTRC::StartIdleUpdate();
    RVL_DvdError::RegisterDvdErrorPreCallback(DvdErrorPreCallback);
    RVL_DvdError::RegisterDvdErrorPostCallback(DvdErrorPostCallback);

    // 9. A cleared, opaque black screen.
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);

    // 10. Home-button menu, its memory from the current OS heap.
    RVL_Home::SetHomeRoot("data/system/HomeButton2");
    void* pvHomeSound = OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(RVL_Home::iGetHomeMenuSoundMemSize()));
    void* pvHome = OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(RVL_Home::iGetHomeMenuMemSize()));
    RVL_Home::InitHomeMenu(pvHome, pvHomeSound, nullptr);
    RVL_Home::RegisterHomePreCallback(PreHomeCallback);
    RVL_Home::RegisterHomePostCallback(PostHomeCallback);

    // 11. to 14. Compliance checker, camera fatal errors, flash storage, random seed.
    CTRCChecker::SetupForState(1);
    CStaticCamResource::InstallFatalErrorCb(CameraFatalError);
    CStaticCamResource::InstallReconnectedCb(CameraReconnected);
    RVL_Nand::SetAllocCallback(NandAllocCallback);
    RVL_Nand::SetFreeCallback(NandFreeCallback);
    RVL_Nand::Start();
    FM_giXn_1 = OSGetTick();
    SND_fn_vSeedRandomSnd(FM_giXn_1);  // the sound engine's own generator, from the same seed

    // 15. The short-lived work block in MEM1.
    MEMSys_ForceSuperBlock(0);
    MemBlockInit(2, 0x14CCCC, nullptr, MEM_POLICY_LIFO, nullptr);

    // 16. The input controller and its four ports.
    gPeriphController.Initialize();
    for (int i = 0; i < 4; ++i) {
        gPeriphController.SetInput(i, &gaInput[i]);
        IPT_Peripheral* poPeriph = gPeriphController.poGetPeripheral(i);
        poPeriph->SetVariable(&gaInput[i]);
        poPeriph->DisableEffects();
    }

    // 17. Disc stream errors go to the disc-error screen.
    STRM_NgcDVD::ms_pFnErrorHandler = RVL_DvdError::DvdError;

    // 18. and 19. The display context's block in MEM2, then the persistent data.
    MEMSys_ForceSuperBlock(1);
    MemBlockInit(28, 0x100000, "DISPLAY_CONTEXT_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    CPersistant::Init(28, nullptr);

    // 20. and 21. The first application state.
    MAIN_ReadFirstAppState();
    geAppState = geFirstAppState;
    goDeltaT.On();
}

void MAIN_Pass() {
    MAIN_ProcessState();
    CTRCChecker::bLoop(gfDeltaT);
    VIHostEndOfPass();
}

void GameMain() {
    MAIN_Start();
    // 22. The main loop.
    for (;;) MAIN_Pass();
}
