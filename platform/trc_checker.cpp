/*
 * Turns a change of program phase into console settings and runs the checks made after each pass
 * of the main loop. SetupForState picks a row of kRows and hands its columns to the remote,
 * home-menu, dimming and service calls. The error-message flag it sets decides whether
 * CheckUnsupportedExtController, called from bLoop, may take over the screen. The home-menu
 * callbacks are chained in front of the game's through the two saved pointers, so installing and
 * restoring have to stay paired.
 */
#include "platform/trc_checker.h"

#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "platform/rvl_control.h"
#include "platform/rvl_dvderror.h"
#include "platform/rvl_home.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"

ETRCState CTRCChecker::m_eState = 0;
bool CTRCChecker::m_bEnableErrorMsgs = false;
bool CTRCChecker::m_bBurnInEnabled = true;
bool CTRCChecker::m_bSupportedController = false;
int (*CTRCChecker::m_pfOldPreCallback)() = nullptr;
void (*CTRCChecker::m_pfOldPostCallback)(int) = nullptr;
bool CTRCChecker::m_bOwnHandlers = false;
TTRCServices CTRCChecker::ms_oServices = {};

namespace {

constexpr signed char X = -1;  // not touched

// One row of settings: 0 or 1 (handlers: 1 the checker's own, 0 the game's), X not touched.
struct TRow {
    // The order of the columns is the order of the values in kRows, so a new column needs a value
    // at the same place in each row. cHome is 1 where the home menu is prohibited.
    signed char cPointer, cWarn, cCursor, cMsgs, cHome, cHandlers, cIcon, cDimming, cMute;
};

// Indexed directly by state, so a row's position is its meaning. Going from 8 to 11, for example,
// turns the disconnection warning and dimming off and leaves the other seven settings as they
// were.
const TRow kRows[14] = {
    {0, 1, 0, 1, 0, 0, 1, 1, 0},  // 0 default
    {0, 0, 0, 0, 1, 0, X, X, 0},  // 1 start-up
    {X, X, X, X, X, X, X, X, X},  // 2
    {0, 0, 0, 0, 1, 0, 0, 1, 0},  // 3 intro start
    {0, 0, 0, 0, 0, 0, 1, 1, 1},  // 4 intro, home menu allowed
    {0, 0, 0, 0, 0, 0, 1, 1, 1},  // 5 intro movies
    {0, 0, 0, 0, 0, 0, 1, 1, 0},  // 6 intro end
    {0, 1, 0, 1, 0, 0, 1, 1, 0},  // 7 menu phase start
    {1, 1, 1, 1, 0, 1, 1, 1, 1},  // 8 menu phase running
    {0, 1, 0, 1, 0, 0, 1, 1, 0},  // 9 menu phase end
    {0, 0, 0, 1, 0, 0, 1, 1, 0},  // 10 workout start
    {1, 0, 1, 1, 0, 1, 1, 0, 1},  // 11 player exercising
    {1, 1, 1, 1, 0, 1, 1, 1, 1},  // 12 pointer in use
    {0, 1, 0, 1, 0, 0, 1, 1, 0},  // 13 workout end
};

// Never chained in front of themselves: with no game handler before them, "no previous
// handler" cannot tell whether they are installed, so the registered handler is looked at.
void InstallOwnHandlers() {
    // When the checker's handler is already registered, as on the step from state 8 to 12, the
    // saved pointer is kept; registering again would save the checker's own handler as the
    // previous one and make it call itself without end.
    if (RVL_Home::ms_pvPreCallback != CTRCChecker::PreHomeCallback)
        CTRCChecker::m_pfOldPreCallback = RVL_Home::RegisterHomePreCallback(CTRCChecker::PreHomeCallback);
    if (RVL_Home::ms_pvPostCallback != CTRCChecker::PostHomeCallback)
        CTRCChecker::m_pfOldPostCallback = RVL_Home::RegisterHomePostCallback(CTRCChecker::PostHomeCallback);
    CTRCChecker::m_bOwnHandlers = true;
}

// The handlers that were there before go back, none included.
void RestoreHandlers() {
    // Without this test, a row with handlers 0 would register the null saved pointers over the
    // game's handlers whenever the checker's were not installed.
    if (!CTRCChecker::m_bOwnHandlers) return;
    RVL_Home::RegisterHomePreCallback(CTRCChecker::m_pfOldPreCallback);
    RVL_Home::RegisterHomePostCallback(CTRCChecker::m_pfOldPostCallback);
    CTRCChecker::m_pfOldPreCallback = nullptr;
    CTRCChecker::m_pfOldPostCallback = nullptr;
    CTRCChecker::m_bOwnHandlers = false;
}

bool bUnsupportedExtension() {
    const long lKind = RVL_Control::lWhichDevice(0);
    return lKind == WPAD_DEV_CLASSIC || lKind == WPAD_DEV_UNSUPPORTED;
}

void CameraCapture(bool bOn) {
    if (CTRCChecker::ms_oServices.pfCameraCapture) CTRCChecker::ms_oServices.pfCameraCapture(bOn);
}

void PaintBlack() {
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    RVL_Screen::PaintScreen(false, poMode->efbHeight, 0.0f, 0.0f, poMode->fbWidth, 0, 0, 0, 255, true);
}

}  // namespace

void CTRCChecker::SetupForState(ETRCState eState) {
    // Settings are applied on a change of state only. As m_eState starts at 0, asking for state 0
    // first applies nothing.
    if (eState == m_eState) return;
    scr_printf("TRC state %d -> %d\n", m_eState, eState);
    m_eState = eState;
    // A value outside the table is kept in m_eState as given, but takes its settings from row 0.
    const TRow& r = kRows[eState >= 0 && eState <= 13 ? eState : 0];
    const TTRCServices& s = ms_oServices;

    if (r.cPointer != X) {
        // The row governs the first remote's pointer; the other channels are switched off whenever
        // the column is set.
        RVL_Control::SetDPDState(0, static_cast<unsigned int>(r.cPointer));
        for (unsigned int ch = 1; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::SetDPDState(ch, 0);
    }
    if (r.cWarn != X) RVL_Control::WarnAboutDisconnection(static_cast<unsigned int>(r.cWarn));
    if (r.cCursor != X && s.pfCursor) s.pfCursor(r.cCursor == 1);
    if (r.cMsgs != X) m_bEnableErrorMsgs = r.cMsgs == 1;
    if (r.cHome != X) RVL_Home::SetProhibited(r.cHome);
    // X is -1 and matches neither test, so such a row leaves the handlers alone.
    if (r.cHandlers == 1) InstallOwnHandlers();
    if (r.cHandlers == 0) RestoreHandlers();
    if (r.cIcon != X) RVL_Home::EnableShowProhibitedIcon(r.cIcon == 1);
    if (r.cDimming != X) {
        m_bBurnInEnabled = r.cDimming == 1;
        if (m_bBurnInEnabled)
            RVL_Dimming::Enable();
        else
            RVL_Dimming::Disable();
    }
    if (r.cMute != X && s.pfSaveSystemMute) s.pfSaveSystemMute(r.cMute);
}

bool CTRCChecker::bLoop(float) {
    // This call can hold the loop for as long as its screen is up, so the checks below wait until
    // the extension is gone.
    CheckUnsupportedExtController();
    if (m_eState >= 5 && ms_oServices.pfCheckCamera) ms_oServices.pfCheckCamera();
    RVL_DvdError::InfoAboutDvdError();
    RVL_Reset::CheckAboutResetButton(1);
    return true;
}

void CTRCChecker::CheckUnsupportedExtController() {
    // The flag is refreshed even with error messages off; only the screen depends on them.
    m_bSupportedController = bUnsupportedExtension();
    if (!m_bSupportedController || !m_bEnableErrorMsgs) return;

    // Effects are stopped and disabled before the wait, since the main loop does not run again
    // until it ends. They are enabled again as the last step.
    for (int i = 0; i < IPT_PeripheralControllerNGC::NB_SLOTS; ++i) {
        IPT_Peripheral* poPeriph = gPeriphController.poGetPeripheral(i);
        poPeriph->StopEffect();
        poPeriph->DisableEffects();
    }
    RVL_Home::SetProhibited(1);
    CameraCapture(false);

    RVL_SystemScreenScope oScreen;
    const char* szText = RVL_Messages::ms_szControllerUnsupportedExternal[RVL_Messages::eGetLanguage()];
    // The loop stands in for the main loop: it steps the peripherals, checks the reset button and
    // presents a frame itself, then reads the extension again to decide whether to go on.
    while (m_bSupportedController) {
        gPeriphController.Step();
        RVL_Reset::CheckAboutResetButton(1);
        PaintBlack();
        RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", szText);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        m_bSupportedController = bUnsupportedExtension();
    }
    // Restored by hand ahead of the end of the block, so that the closing of the home menu below
    // runs with the screen state already back.
    oScreen.Restore();

    RVL_Home::SetProhibited(0);
    // A home menu still active is told to leave, and black frames are presented until its state
    // reaches 0; camera capture and effects come back after that.
    if (RVL_Home::ms_iHomeProhibitedState != 0) {
        RVL_Home::ms_iHomeProhibitedForceExit = 1;
        while (RVL_Home::ms_iHomeProhibitedState != 0) {
            PaintBlack();
            RVL_Screen::SwapBuffers(1, 1, 1);
        }
    }
    CameraCapture(true);
    for (int i = 0; i < IPT_PeripheralControllerNGC::NB_SLOTS; ++i) gPeriphController.poGetPeripheral(i)->EnableEffects();
}

int CTRCChecker::PreHomeCallback() {
    // The earlier handler runs first and its result is dropped; the answer is 1 whatever it
    // returned.
    if (m_pfOldPreCallback) m_pfOldPreCallback();
    if (ms_oServices.pfHomeSound) ms_oServices.pfHomeSound(true);
    return 1;
}

void CTRCChecker::PostHomeCallback(int iReassigned) {
    if (m_pfOldPostCallback) m_pfOldPostCallback(iReassigned);
    if (ms_oServices.pfHomeSound) ms_oServices.pfHomeSound(false);
}

void CTRCChecker::HostReset() {
    m_eState = 0;
    m_bEnableErrorMsgs = false;
    m_bBurnInEnabled = true;
    m_bSupportedController = false;
    m_pfOldPreCallback = nullptr;
    m_pfOldPostCallback = nullptr;
    m_bOwnHandlers = false;
    ms_oServices = TTRCServices{};
}
