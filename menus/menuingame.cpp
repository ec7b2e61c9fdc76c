#include "menus/menuingame.h"

#include <cstddef>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "menu_engine/core/memorycorvane.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "vision/tracker_script.h"
#include "vision/vscreen.h"

int CMenuInGame::m_eQState = 0;
int CMenuInGame::m_iFeelQuestionResult = -1;
int CMenuInGame::m_iSelectedOption = -1;
int CMenuInGame::m_ePage = CMenuInGame::PAGE_NONE;
int CMenuInGame::m_iPagesShown = 0;
const char* CMenuInGame::m_szNewExerciseWOResults = nullptr;
sorvo::Package* CMenuInGame::m_poPackage = nullptr;
std::string CMenuInGame::m_oNewExercise;

namespace {

const TTrackerScript* s_poScript = nullptr;
size_t s_uiNextFeel = 0;
size_t s_uiNextOption = 0;

// An answer drawn from the script (or a default) and on its way: it is given once the page that
// asks for it has waited its delay. A page shown or hidden starts the wait again; an answer of
// the other kind keeps waiting for its own page.
struct TPending {
    bool bDrawn = false;
    TTrackerScriptAnswer oAnswer;
    float fWaited = 0.0f;
};
TPending s_oFeel, s_oOption;

struct TPageName {
    int ePage;
    const char* szName;
};
const TPageName kPages[] = {
    {CMenuInGame::STARTPAGEINGAME_OPTIONS, "STARTPAGEINGAME_OPTIONS"},
    {CMenuInGame::FQ_INIT_WO, "FQ_INIT_WO"},
    {CMenuInGame::FQ_FINISH_WO, "FQ_FINISH_WO"},
    {CMenuInGame::FNISH_WO_CONGRATULATIONS, "FNISH_WO_CONGRATULATIONS"},
    {CMenuInGame::FNISH_WO_CONGRATULATIONSNEW, "FNISH_WO_CONGRATULATIONSNEW"},
    {CMenuInGame::FNISH_WO_YOGA, "FNISH_WO_YOGA"},
    {CMenuInGame::FNISH_WO_ENDEARLY, "FNISH_WO_ENDEARLY"},
    {CMenuInGame::FNISH_WO_ENDEARLY2, "FNISH_WO_ENDEARLY2"},
    {CMenuInGame::RESULTS_PERFORMANCE, "RESULTS_PERFORMANCE"},
    {CMenuInGame::TUTORIAL, "TUTORIAL"},
};

// "InGame.mgb" through the host's loader, when the host has one.
sorvo::Package* poLoadPackage() {
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    SorvoCorvane::SorvoPackageLoader* poLoader = poHost ? poHost->poGetPackageLoader() : nullptr;
    return poLoader ? poLoader->LoadPackage(poLoader->roGetBasePath(), CMenuInGame::PACKAGE) : nullptr;
}

bool bIsFeelPage(int ePage) { return ePage == CMenuInGame::FQ_INIT_WO || ePage == CMenuInGame::FQ_FINISH_WO; }

// The next answer to give on the page: the script's, else the page's default.
TTrackerScriptAnswer oNextAnswer(int ePage) {
    const bool bFeel = bIsFeelPage(ePage);
    if (s_poScript) {
        const std::vector<TTrackerScriptAnswer>& answers = bFeel ? s_poScript->feel : s_poScript->options;
        size_t& uiNext = bFeel ? s_uiNextFeel : s_uiNextOption;
        if (uiNext < answers.size()) return answers[uiNext++];
    }
    TTrackerScriptAnswer oDefault;
    oDefault.fDelay = CMenuInGame::DEFAULT_DELAY;
    oDefault.iValue = bFeel ? 1 : (ePage == CMenuInGame::STARTPAGEINGAME_OPTIONS ? CMenuInGame::OPTION_RESUME : 0);
    return oDefault;
}

void RestartWaits() { s_oFeel.fWaited = s_oOption.fWaited = 0.0f; }

// The workout phase's menu host in the block. Its engine, render targets, background and panels
// come only when the block has room for them and "InGame.mgb"; otherwise the host keeps the user
// data and the input flag, and the workout goes on without pages.
void StartHost(int iMemBlock) {
    CMemBlockScope oBlock(iMemBlock);
    SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    if (!poHost) {
        poHost = new SorvoCorvane::SorvoManager;
        SorvoCorvane::SorvoManager::CreateSingleton(poHost);
    }
    if (poHost->poGetEngine()) return;
    const unsigned int uiFree = MemBlockFree(iMemBlock);
    if (uiFree < CMenuInGame::HOST_BYTES) {
        ERR_Notice("In-workout menu: block %d has %u bytes free, the pages need %u; the workout goes on without pages",
                   iMemBlock, uiFree, CMenuInGame::HOST_BYTES);
        return;
    }
    poHost->Initialize(iMemBlock, CMenuInGame::BASE_PATH);
}

}  // namespace

void CMenuInGame::HostSetScript(const TTrackerScript* poScript) { s_poScript = poScript; }

void CMenuInGame::Init(int iMemBlock) {
    // The engine allocates from the workout phase's menu block from here on (the workout's end
    // publishes its results as engine strings).
    sorvo::InitializeSorvoMemory(static_cast<unsigned int>(iMemBlock));
    StartHost(iMemBlock);
    m_eQState = 0;
    m_iFeelQuestionResult = -1;
    m_iSelectedOption = -1;
    m_ePage = PAGE_NONE;
    m_iPagesShown = 0;
    SetNewExerciseWOResults(nullptr);
    m_poPackage = poLoadPackage();
    s_uiNextFeel = 0;
    s_uiNextOption = 0;
    s_oFeel = TPending();
    s_oOption = TPending();
}

const char* CMenuInGame::szPageName(int ePage) {
    for (const TPageName& o : kPages)
        if (o.ePage == ePage) return o.szName;
    return nullptr;
}

void CMenuInGame::SetNewExerciseWOResults(const char* szText) {
    m_oNewExercise = szText ? szText : "";
    m_szNewExerciseWOResults = szText ? m_oNewExercise.c_str() : nullptr;
}

void CMenuInGame::Finish() {
    m_ePage = PAGE_NONE;
    m_eQState = 0;
    m_poPackage = nullptr;  // unloaded with the host
    if (SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton()) {
        poHost->Release3D();
        poHost->Release();
        SorvoCorvane::SorvoManager::DestroySingleton();
    }
}

void CMenuInGame::ShowPage(int ePage) {
    if (!m_poPackage) m_poPackage = poLoadPackage();
    if (const char* szName = szPageName(ePage)) {
        m_ePage = ePage;
        ++m_iPagesShown;
        // Without a menu engine the page counts as shown (the scripted answers still come).
        SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
        sorvo::Page* poPage = nullptr;
        if (poHost && poHost->poGetEngine()) poPage = SorvoCorvane::SorvoManager::poFindPage(szName);
        if (poPage) poHost->PushPage(poPage, false, 0);
        const bool bShown = poPage || !poHost || !poHost->poGetEngine();
        if (bShown && ePage != TUTORIAL) CGVirtualScreen::Hide();
    }
    m_eQState = 1;
    m_iFeelQuestionResult = -1;
    RestartWaits();
}

void CMenuInGame::HidePage() {
    m_eQState = 0;
    m_ePage = PAGE_NONE;
    RestartWaits();
    if (SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton()) poHost->PopPage(true, 0, false);
    CGVirtualScreen::Show();
    CGVirtualScreen::TriggerBurnInSweep();
}

void CMenuInGame::Update(float fDeltaTime) {
    if (m_ePage == PAGE_NONE) return;
    const bool bFeel = bIsFeelPage(m_ePage);
    int& iResult = bFeel ? m_iFeelQuestionResult : m_iSelectedOption;
    if (iResult >= 0) return;  // answered, not taken yet
    TPending& p = bFeel ? s_oFeel : s_oOption;
    if (!p.bDrawn) {
        p.oAnswer = oNextAnswer(m_ePage);
        p.bDrawn = true;
        p.fWaited = 0.0f;
    }
    if (fDeltaTime > 0.0f) p.fWaited += fDeltaTime;
    if (p.fWaited < p.oAnswer.fDelay) return;
    iResult = p.oAnswer.iValue;
    p.bDrawn = false;
}
