// The console's services handed down to the runtime foundation.
#include "foundation/language.h"
#include "foundation/stream.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_mem.h"
#include "platform/rvl_system.h"

namespace {

void CheckReset() { RVL_Reset::CheckAboutResetButton(1); }

// A blocking disc read keeps the remotes stepping and opens the HOME menu when asked.
void WhileWaitingForDisc() {
    RVL_Control::Step(0);
    if (RVL_Control::bIsAnyHomeJustPressed() && !RVL_Home::bIsInHome()) RVL_Home::HomeMenu(0);
}

unsigned int FieldRate() { return RVL_RenderMode::s_uiRModeFreq; }

}  // namespace

void RVL_System::InstallServices() {
    RVL_Mem::InstallBlockHeaps();
    STRM_NgcDVD::ms_oConsole = {RVL_DvdError::CheckDvdError, CheckReset, WhileWaitingForDisc, FieldRate};
    CLanguageMgr::m_pfConsoleLanguage = RVL_Messages::eGetLanguage;
}
