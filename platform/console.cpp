#include "platform/console.h"

#include "sdk/dvd/dvd.h"
#include "sdk/vi/vi.h"

int RVL_Reset::ms_iAvoidReset = 0;
volatile int RVL_Reset::ms_iShutdown = 0;
int RVL_Reset::ms_iResetButtonPressed = 0;
int RVL_Reset::ms_iPressedReset = 0;
void RVL_Reset::Init() { OSSetPowerCallback([] { ms_iShutdown = 1; }); }
void RVL_Reset::SetResetCallback(TConsoleCallback) {}
void RVL_Reset::CheckAboutResetButton(int iAllowReset) {
    const bool bAct = iAllowReset && !bIsAvoidingReset();
    if (bAct && ms_iShutdown) ResetSystem(2, 0);
    if (OSGetResetButtonState())
        ms_iResetButtonPressed = 1;
    else if (ms_iResetButtonPressed)
        ms_iPressedReset = 1;
    if (bAct && ms_iPressedReset) ResetSystem(0, 0);
}
void RVL_Reset::ResetSystem(int iMode, int iTarget) {
    if (iMode == 0) OSRestart(0);
    else if (iMode == 2) OSShutdownSystem();
    else if (iTarget == 2) OSReturnToDataManager();
    else OSReturnToMenu();
}
void RVL_AsynchronousTRC::Init() {}
void RVL_AsynchronousTRC::StartIdleUpdate() {}
void RVL_DvdError::SetPreCallback(TDvdErrorCallback) {}
void RVL_DvdError::SetPostCallback(TDvdErrorCallback) {}
// No screen yet: waits, a retrace at a time, until the drive is idle again.
void RVL_DvdError::DvdError(int iStatus) {
    while (static_cast<unsigned int>(iStatus) > 2) {
        VIWaitForRetrace();
        iStatus = DVDGetDriveStatus();
    }
}

void RVL_DvdError::CheckDvdError() {
    const int iStatus = DVDGetDriveStatus();
    if (static_cast<unsigned int>(iStatus) > 2) DvdError(iStatus);
}

void RVL_Home::SetHomeRoot(const char*) {}
int RVL_Home::iGetHomeMenuSoundMemSize() { return 0x18700; }
int RVL_Home::iGetHomeMenuMemSize() { return 0x80000; }
void RVL_Home::InitHomeMenu(void*, void*, void*) {}
void RVL_Home::SetPreCallback(TConsoleCallback) {}
void RVL_Home::SetPostCallback(TConsoleCallback) {}
bool RVL_Home::bIsInHome() { return false; }
void RVL_Home::HomeMenu(int) {}
int RVL_Home::ms_iHomeProhibited = 0;
int RVL_Home::ms_iHomeProhibitedState = 0;
unsigned char RVL_Home::ms_iEnableShowProhibitedIcon = 1;
bool RVL_Home::bIsEnabledShowProhibitedIcon() { return ms_iEnableShowProhibitedIcon != 0; }
void RVL_Home::ShowProhibited() {}

void CTRCChecker::SetupForState(int) {}
bool CTRCChecker::bLoop(float) { return true; }
