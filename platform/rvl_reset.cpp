#include "platform/rvl_reset.h"

#include "platform/rvl_control.h"
#include "platform/rvl_dvderror.h"
#include "platform/rvl_home.h"
#include "platform/rvl_screen.h"
#include "sdk/ax/ax.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"

int RVL_Reset::ms_iResetting = 0;
volatile int RVL_Reset::ms_iShutdown = 0;
int RVL_Reset::ms_iResetButtonPressed = 0;
int RVL_Reset::ms_iPressedReset = 0;
int RVL_Reset::ms_iAvoidReset = 0;
TResetCallback RVL_Reset::ms_pvResetCallback = nullptr;

namespace {

// Drive states in which a restart cannot find the disc: no disc, cover open, wrong disc, motor
// stopped, retry.
bool bDiscGone(s32 iStatus) { return (iStatus >= DVD_STATE_NO_DISK && iStatus <= DVD_STATE_MOTOR_STOPPED) || iStatus == DVD_STATE_RETRY; }

DVDCommandBlock s_oDiskCheck;
s32 s_iDiskCheckResult = -1;  // -1 until the check has run

void DiskCheckCallback(s32 iResult, DVDCommandBlock*) { s_iDiskCheckResult = iResult; }

}  // namespace

void RVL_Reset::Init() { OSSetPowerCallback(DefaultPowerCallback); }

void RVL_Reset::CheckAboutResetButton(int bFull) {
    if (ms_iResetting) return;
    // 1. Power.
    if (bFull && !bIsAvoidingReset() && ms_iShutdown) ResetSystem(2, 0);
    // 2. Reset, on the release of the button.
    const bool bHeld = OSGetResetButtonState() != FALSE;
    if (bHeld) ms_iResetButtonPressed = 1;
    if ((!bHeld && ms_iResetButtonPressed) || ms_iPressedReset) {
        ms_iPressedReset = 1;
        if (bFull && !bIsAvoidingReset()) ResetSystem(0, 0);
    }
    // 3. HOME on the first remote opens the menu; the system serves one remote, so HOME on
    // another disconnects that remote. Remotes whose HOME was not pressed are left alone.
    if (!bFull || RVL_Home::bIsInHome()) return;
    for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) {
        if (!RVL_Control::bIsHomeJustPressed(ch)) continue;
        const long lKind = RVL_Control::lWhichDevice(ch);
        if (ch == 0) {
            if (lKind != WPAD_DEV_UNSUPPORTED && lKind != WPAD_DEV_NOT_FOUND &&
                RVL_Control::sGetKPADStatus(0).wpad_err == WPAD_ERR_NONE &&
                RVL_Control::sGetPreviousKPADStatus(0).wpad_err == WPAD_ERR_NONE && !RVL_Home::ms_iHomeProhibited) {
                RVL_Home::HomeMenu(0);
                return;
            }
        } else {
            RVL_Control::SetHomeInputProcessed(ch);
            if (lKind != WPAD_DEV_NOT_FOUND) RVL_Control::Disconnect(ch);
        }
    }
}

void RVL_Reset::ResetSystem(int iMode, int iTarget) {
    if (ms_iResetting) return;
    // 1. Nothing else runs from now on.
    ms_iResetting = 1;
    RVL_AsynchronousTRC::StopIdleUpdate();
    RVL_AsynchronousTRC::StopPeriodicUpdate();
    if (ms_pvResetCallback) ms_pvResetCallback();
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);

    // 2. A restart needs the disc.
    if (iMode == 0) {
        if (bDiscGone(DVDGetDriveStatus())) {
            OSReturnToMenu();
            return;
        }
        s_iDiskCheckResult = -1;
        if (DVDCheckDiskAsync(&s_oDiskCheck, DiskCheckCallback)) {
            for (;;) {
                const s32 iStatus = DVDGetCommandBlockStatus(&s_oDiskCheck);
                if (iStatus == DVD_STATE_END || s_iDiskCheckResult >= 0) break;
                if (bDiscGone(iStatus)) {
                    OSReturnToMenu();
                    return;
                }
                VIWaitForRetrace();  // the host's drive moves on with the retraces
            }
        }
        if (s_iDiskCheckResult == 0) iMode = 1;
    }

    // 3. Sound, graphics, video and the motors stop.
    AXQuit();
    GXSetCurrentGXThread();
    GXFlush();
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) WPADControlMotor(ch, 0);

    // 4. Out.
    if (iMode == 1) {
        if (iTarget == 2)
            OSReturnToDataManager();
        else
            OSReturnToMenu();
    } else if (iMode == 0) {
        OSRestart(0);
    } else {
        OSShutdownSystem();
    }
}

void RVL_Reset::HostReset() {
    ms_iResetting = 0;
    ms_iShutdown = 0;
    ms_iResetButtonPressed = 0;
    ms_iPressedReset = 0;
    ms_iAvoidReset = 0;
    ms_pvResetCallback = nullptr;
    s_iDiskCheckResult = -1;
    s_oDiskCheck = DVDCommandBlock{};
}
