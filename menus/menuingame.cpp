// Stand-in until the game menus are built.
#include "menus/menuingame.h"

#include <cstddef>

#include "vision/tracker_script.h"
#include "workout/vscreen.h"

int CMenuInGame::m_eQState = 0;
int CMenuInGame::m_iFeelQuestionResult = -1;
int CMenuInGame::m_iSelectedOption = -1;
int CMenuInGame::m_ePage = CMenuInGame::PAGE_NONE;
int CMenuInGame::m_iPagesShown = 0;
const char* CMenuInGame::m_szNewExerciseWOResults = nullptr;

namespace {

const TTrackerScript* s_poScript = nullptr;
size_t s_uiNextFeel = 0;
size_t s_uiNextOption = 0;
bool s_bPending = false;  // an answer is on its way
TTrackerScriptAnswer s_oPending;
float s_fWaited = 0.0f;

bool bIsKnownPage(int ePage) {
    switch (ePage) {
        case CMenuInGame::STARTPAGEINGAME_OPTIONS:
        case CMenuInGame::FQ_INIT_WO:
        case CMenuInGame::FQ_FINISH_WO:
        case CMenuInGame::FNISH_WO_CONGRATULATIONS:
        case CMenuInGame::FNISH_WO_CONGRATULATIONSNEW:
        case CMenuInGame::FNISH_WO_YOGA:
        case CMenuInGame::FNISH_WO_ENDEARLY:
        case CMenuInGame::FNISH_WO_ENDEARLY2:
        case CMenuInGame::RESULTS_PERFORMANCE:
        case CMenuInGame::TUTORIAL:
            return true;
        default:
            return false;
    }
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

}  // namespace

void CMenuInGame::HostSetScript(const TTrackerScript* poScript) { s_poScript = poScript; }

void CMenuInGame::Init(int) {
    m_eQState = 0;
    m_iFeelQuestionResult = -1;
    m_iSelectedOption = -1;
    m_ePage = PAGE_NONE;
    m_iPagesShown = 0;
    m_szNewExerciseWOResults = nullptr;
    s_uiNextFeel = 0;
    s_uiNextOption = 0;
    s_bPending = false;
    s_fWaited = 0.0f;
}

void CMenuInGame::Finish() {
    m_ePage = PAGE_NONE;
    m_eQState = 0;
    s_bPending = false;
}

void CMenuInGame::ShowPage(int ePage) {
    if (bIsKnownPage(ePage)) {
        m_ePage = ePage;
        ++m_iPagesShown;
        if (ePage != TUTORIAL) CGVirtualScreen::Hide();
    }
    m_eQState = 1;
    m_iFeelQuestionResult = -1;
    s_bPending = false;
}

void CMenuInGame::HidePage() {
    m_eQState = 0;
    m_ePage = PAGE_NONE;
    s_bPending = false;
    CGVirtualScreen::Show();
    CGVirtualScreen::TriggerBurnInSweep();
}

void CMenuInGame::Update(float fDeltaTime) {
    if (m_ePage == PAGE_NONE) return;
    const bool bFeel = bIsFeelPage(m_ePage);
    if ((bFeel ? m_iFeelQuestionResult : m_iSelectedOption) >= 0) return;  // answered, not taken yet
    if (!s_bPending) {
        s_oPending = oNextAnswer(m_ePage);
        s_bPending = true;
        s_fWaited = 0.0f;
    }
    if (fDeltaTime > 0.0f) s_fWaited += fDeltaTime;
    if (s_fWaited < s_oPending.fDelay) return;
    (bFeel ? m_iFeelQuestionResult : m_iSelectedOption) = s_oPending.iValue;
    s_bPending = false;
}
