// The camera library's start, the connection checks and the modal camera screens.
#include "foundation/error.h"
#include "platform/rvl_control.h"
#include "platform/rvl_home.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os_thread.h"
#include "sdk/vi/vi.h"
#include "vision/camresource.h"

namespace {

void Sleep16() { OSSleepTicks(OSMillisecondsToTicks(CStaticCamResource::PACE_MS)); }

// The screen's text in the message language: kind 1 the camera failed, 2 and 3 it is required.
const char* szScreenText(int iKind) {
    const int eLanguage = RVL_Messages::eGetLanguage();
    if (iKind == 1) return RVL_Messages::ms_szUSBCameraFatalError[eLanguage];
    if (iKind == 2 || iKind == 3) return RVL_Messages::ms_szUSBCameraNotConnected[eLanguage];
    return "";
}

void PaintBlack() {
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    RVL_Screen::PaintScreen(false, poMode->efbHeight, 0.0f, 0.0f, poMode->fbWidth, 0, 0, 0, 255, true);
}

}  // namespace

bool CStaticCamResource::bFindCamera() {
    for (int i = 0; i < START_PROBES; ++i) {
        if (bProbe()) return true;
        Sleep16();
    }
    return false;
}

bool CStaticCamResource::bCameraBack() {
    if (!bProbe()) return false;
    // A camera lost while open opens anew; one that is paused or not wanted opens when it is.
    if (m_iHandle != -1) Close();
    if (m_iDisableCount > 0 || !m_bInitialised) return true;
    return OpenCamera(iDevice()) == 0;
}

void CStaticCamResource::CheckConnection() {
    if (m_bIgnoreCamera) return;
    if (m_bLibraryStarted) {
        if (bProbe())
            m_iFailedProbes = 0;
        else if (++m_iFailedProbes > MAX_FAILURES)
            ShowDisconnectMessage(3, false);
        return;
    }
    scr_printf("Creating CAM device...\n");
    for (int i = 0; i < MAX_INIT_TRIES; ++i) {
        const s32 iResult = CAMInit(my_alloc, my_free);
        if (iResult == CAM_OK) {
            m_bLibraryStarted = true;
            if (!bFindCamera()) ShowDisconnectMessage(2, false);
            return;
        }
        if (iResult != CAM_ERR_NOT_READY) break;
        Sleep16();
    }
    scr_printf("CAM Init error!\n");
    ShowDisconnectMessage(1, false);
}

void CStaticCamResource::ShowDisconnectMessage(int iKind, bool bRetry) {
    if (ms_pfnFatalErrorCb) ms_pfnFatalErrorCb();
    const bool bDimmingWasOn = RVL_Dimming::bEnabled();
    RVL_Dimming::Enable();
    const int iWasProhibited = RVL_Home::ms_iHomeProhibited;
    const bool bIconWasOn = RVL_Home::bIsEnabledShowProhibitedIcon();
    RVL_Home::EnableShowProhibitedIcon(false);
    RVL_Home::SetProhibited(1);

    RVL_SystemScreenScope oScreen;
    const char* szText = szScreenText(iKind);
    bool bPluggedBack = false;
    for (;;) {
        if (bRetry) {
            if (m_iHandle != -1) {
                scr_printf("Close the camera before openning it!\n");
                Close();
            }
            m_iFailedOpens = 0;
            if (OpenCamera(iDevice()) == 0 || m_bIgnoreCamera) break;
        }
        // On the host the camera may come back: the game goes on where it was.
        if (iKind == 3 && bCameraBack()) {
            bPluggedBack = true;
            break;
        }
        RVL_Reset::CheckAboutResetButton(1);
        RVL_Control::Step(1);
        PaintBlack();
        RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", szText);
        RVL_Screen::SwapBuffers(1, 1, 0);
        // A pass of the screen is a frame of the run: the window, the frame limits, screenshots.
        VIHostEndOfPass();
    }
    oScreen.Restore();
    RVL_Home::SetProhibited(iWasProhibited);
    RVL_Home::EnableShowProhibitedIcon(bIconWasOn);
    if (!bDimmingWasOn) RVL_Dimming::Disable();
    if (!bPluggedBack) return;
    m_iFailedProbes = 0;
    m_iFailedOpens = 0;
    if (ms_pfnReconnectedCb) ms_pfnReconnectedCb();
}
