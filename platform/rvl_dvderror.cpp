/*
 * Watches the disc drive and the RESET button, and takes over the display while the disc cannot be
 * read. The idle function only raises ms_iDvdError; InfoAboutDvdError acts on it later through
 * CheckDvdError and DvdError, outside the idle function. DvdError runs its own frame loop until
 * the drive is idle, and ms_iDisplayingDvdError keeps the idle function from polling meanwhile.
 * Code that has started a read calls WaitForDrive, which enters the same screen directly.
 */
#include "platform/rvl_dvderror.h"

#include "platform/rvl_control.h"
#include "platform/rvl_home.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/ax/ax.h"
#include "sdk/gx/gx.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"

char RVL_AsynchronousTRC::ms_acIdleStack[4096];
int RVL_AsynchronousTRC::ms_iIdleUpdateActivated = 0;
OSAlarm RVL_AsynchronousTRC::ms_oPeriodicAlarm;
int RVL_AsynchronousTRC::ms_iPeriodicUpdateActivated = 0;

// Volatile because the idle function raises it while the code outside reads and clears it.
volatile int RVL_DvdError::ms_iDvdError = 0;
volatile int RVL_DvdError::ms_iDisplayingDvdError = 0;
TDvdErrorCallback RVL_DvdError::ms_pvPreCallback = nullptr;
TDvdErrorCallback RVL_DvdError::ms_pvPostCallback = nullptr;
int RVL_DvdError::ms_iBytesRead = 0;

namespace {

constexpr u32 kPollPeriodMs = 1000;

// The idle function's clock: the tick of the last drive poll, and whether a poll is under way
// (on the host each round reads the drive once, until it is idle).
OSTick s_uiLastPoll = 0;
bool s_bPolling = false;

// The cast makes negative statuses count as errors too: -1 becomes 4294967295, which is above
// DVD_STATE_WAITING.
bool bAboveWaiting(s32 iStatus) { return static_cast<u32>(iStatus) > DVD_STATE_WAITING; }

// The message for a status; null for a black screen, pcLast for the statuses that keep it.
const char* szMessage(s32 iStatus, const char* pcLast) {
    const int eLanguage = RVL_Messages::eGetLanguage();
    switch (iStatus) {
        case DVD_STATE_FATAL_ERROR: return RVL_Messages::ms_szDvdFatal[eLanguage];
        case DVD_STATE_BUSY: return RVL_Messages::ms_szDvdReadingDisc[eLanguage];
        case DVD_STATE_NO_DISK: return RVL_Messages::ms_szDvdNoDisc[eLanguage];
        case DVD_STATE_WRONG_DISK: return RVL_Messages::ms_szDvdWrongDisc[eLanguage];
        case DVD_STATE_RETRY: return RVL_Messages::ms_szDvdRetry[eLanguage];
        case DVD_STATE_WAITING:
        case DVD_STATE_MOTOR_STOPPED:
        case DVD_STATE_NO_INPUT: return pcLast;
        default: return nullptr;
    }
}

// Leaves the error screen for the system menu, or switches off after POWER.
void LeaveFromErrorScreen() {
    // The idle function and the alarm go first, so neither runs during the shutdown. GXDrawDone
    // then waits for the graphics processor, and black takes effect only after the flush and the
    // next retrace, so the picture is dark before the sound stops and the program is left.
    RVL_AsynchronousTRC::StopIdleUpdate();
    RVL_AsynchronousTRC::StopPeriodicUpdate();
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    AXQuit();
    if (RVL_Reset::bIsInShutdown())
        OSShutdownSystem();
    else
        OSReturnToMenu();
}

}  // namespace

void RVL_AsynchronousTRC::Init() {
    OSCreateAlarm(&ms_oPeriodicAlarm);
    ms_iPeriodicUpdateActivated = 1;
}

void RVL_AsynchronousTRC::StartIdleUpdate() {
    // Restarting the clock puts the first poll more than a second away.
    s_uiLastPoll = OSGetTick();
    s_bPolling = false;
    // The stack grows downwards, so the address passed is the end of the array, not its start.
    OSSetIdleFunction(IdleUpdate, nullptr, ms_acIdleStack + sizeof ms_acIdleStack, sizeof ms_acIdleStack);
    ms_iIdleUpdateActivated = 1;
}

void RVL_AsynchronousTRC::StopIdleUpdate() {
    OSSetIdleFunction(nullptr, nullptr, nullptr, 0);
    ms_iIdleUpdateActivated = 0;
}

void RVL_AsynchronousTRC::StopPeriodicUpdate() {
    OSCancelAlarm(&ms_oPeriodicAlarm);
    ms_iPeriodicUpdateActivated = 0;
}

void RVL_AsynchronousTRC::IdleUpdate(void*) {
    // Checked on each round, before the test of the poll clock, so RESET is not tied to the
    // one-second period.
    RVL_Reset::CheckAboutResetButton(0);
    if (RVL_Reset::bIsResetting()) return;
    const OSTick uiNow = OSGetTick();
    if (!s_bPolling && OSTicksToMilliseconds(uiNow - s_uiLastPoll) > kPollPeriodMs) s_bPolling = true;
    if (!s_bPolling) return;
    // While the error screen is up it asks the drive itself, so this round just ends the poll.
    // Otherwise a status other than idle leaves s_bPolling set, and the next round asks again
    // without waiting a second.
    if (!RVL_DvdError::ms_iDisplayingDvdError) {
        const s32 iStatus = DVDGetDriveStatus();
        if (bAboveWaiting(iStatus)) RVL_DvdError::ms_iDvdError = 1;
        if (iStatus != DVD_STATE_END) return;
    }
    s_bPolling = false;
    // The next second counts from the end of this poll, not from its start.
    s_uiLastPoll = OSGetTick();
}

void RVL_DvdError::DvdError(int iStatus) {
    if (!bAboveWaiting(iStatus)) return;
    // 1. Callbacks, the home menu held off, the motors stopped.
    ms_iDisplayingDvdError = 1;
    if (ms_pvPreCallback) ms_pvPreCallback();
    // Kept so that a ban already in force before the error is still in force after it.
    const int iWasProhibited = RVL_Home::ms_iHomeProhibited;
    RVL_Home::SetProhibited(1);
    for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::Rumble(ch, 0);

    // 2. The whole frame, the icon allowed, dimming on.
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    GXSetViewport(0.0f, 0.0f, poMode->fbWidth, poMode->efbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, poMode->fbWidth, poMode->efbHeight);
    GXSetScissorBoxOffset(0, 0);
    // GX packs a projection into seven floats, the type and six parameters; it is put back after
    // the loop.
    f32 afProjection[7];
    GXGetProjectionv(afProjection);
    // The loop goes by this fresh status, not by iStatus. If the drive has recovered meanwhile, no
    // message is drawn, but both callbacks still run.
    s32 lStatus = DVDGetDriveStatus();
    RVL_Screen::SetFontSize(0);
    const bool bIconWasAllowed = RVL_Home::bIsEnabledShowProhibitedIcon();
    RVL_Home::EnableShowProhibitedIcon(true);
    const bool bDimmingWasOn = RVL_Dimming::bEnabled();
    RVL_Dimming::Enable();

    // 3. and 4. The message until the drive is idle; RESET leaves.
    const char* pcLast = nullptr;
    bool bResetPressed = false, bResetReleased = false;
    while (lStatus != DVD_STATE_END) {
        const float fW = poMode->fbWidth, fH = poMode->efbHeight;
        RVL_Screen::PaintScreen(false, fH, 0.0f, 0.0f, fW, 0, 0, 0, 255, true);
        if (lStatus == DVD_STATE_FATAL_ERROR) RVL_Home::EnableShowProhibitedIcon(false);
        // After the no-disc text, for example, a stopped motor returns pcLast and the same text
        // stays up. On the first frame pcLast is null, so such a status draws no text.
        const char* pcMessage = szMessage(lStatus, pcLast);
        if (pcMessage) {
            RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, pcMessage, RVL_Messages::ms_szGameName);
            pcLast = pcMessage;
        }
        RVL_Control::Step(0);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();  // one frame a retrace: the host's drive and clock move on with them
        // A lost remote's record would otherwise keep the buttons it last reported as held.
        for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch)
            if (RVL_Control::lWhichDevice(ch) == WPAD_DEV_NOT_FOUND) RVL_Control::CleanButtons(ch);
        lStatus = DVDGetDriveStatus();

        // RESET counts once it has been pressed and let go: one frame sees it down, and a later
        // frame sees it up.
        if (OSGetResetButtonState())
            bResetPressed = true;
        else if (bResetPressed)
            bResetReleased = true;
        // A press already recorded elsewhere, or a shutdown under way, leaves at once. During a
        // fatal error none of these leaves the loop.
        if ((bResetReleased || RVL_Reset::bHasBeenPressedReset() || RVL_Reset::bIsInShutdown()) &&
            lStatus != DVD_STATE_FATAL_ERROR)
            LeaveFromErrorScreen();
    }

    // 5. Everything as it was; an icon still up is sent away.
    if (!bDimmingWasOn) RVL_Dimming::Disable();
    RVL_Home::EnableShowProhibitedIcon(bIconWasAllowed);
    GXSetProjectionv(afProjection);
    RVL_Home::SetProhibited(iWasProhibited);
    if (!iWasProhibited && RVL_Home::ms_iHomeProhibitedState != 0) {
        // Lets the icon finish even if HOME is still held; black frames are shown until its state
        // is back to 0.
        RVL_Home::ms_iHomeProhibitedForceExit = 1;
        while (RVL_Home::ms_iHomeProhibitedState != 0) {
            RVL_Screen::PaintScreen(false, poMode->efbHeight, 0.0f, 0.0f, poMode->fbWidth, 0, 0, 0, 255, true);
            RVL_Screen::SwapBuffers(1, 1, 1);
        }
    }

    // 6.
    if (ms_pvPostCallback) ms_pvPostCallback();
    // Cleared last, so the idle function does not poll the drive until the post callback has
    // returned.
    ms_iDisplayingDvdError = 0;
}

void RVL_DvdError::CheckDvdError() {
    // Asks the drive again, because an error the idle function noted may have cleared since.
    const s32 iStatus = DVDGetDriveStatus();
    if (bAboveWaiting(iStatus)) DvdError(iStatus);
}

void RVL_DvdError::InfoAboutDvdError() {
    if (!ms_iDvdError) return;
    CheckDvdError();
    ms_iDvdError = 0;
}

bool RVL_DvdError::bTryFile(const char* szPath) {
    const s32 iEntry = DVDConvertPathToEntrynum(szPath);
    if (iEntry < 0) return false;
    DVDFileInfo oInfo;
    if (!DVDFastOpen(iEntry, &oInfo)) return false;
    // DVD reads need a buffer aligned to 32 bytes and a length that is a multiple of 32.
    alignas(32) u8 aucBuffer[32];
    // The wait must end before the function returns, since the transfer writes to this stack
    // buffer and uses oInfo.
    if (DVDReadAsyncPrio(&oInfo, aucBuffer, sizeof aucBuffer, 0, DvdResultCallback, 2)) WaitForDrive(false);
    DVDClose(&oInfo);
    return true;
}

void RVL_DvdError::DvdResultCallback(s32 iResult, DVDFileInfo*) { ms_iBytesRead = iResult; }

void RVL_DvdError::WaitForDrive(bool bCheckReset) {
    for (s32 iStatus; (iStatus = DVDGetDriveStatus()) != DVD_STATE_END;) {
        if (bAboveWaiting(iStatus))
            DvdError(iStatus);
        else
            VIWaitForRetrace();
        // Runs after the error screen as well as after a plain wait, so a long read still notices
        // RESET.
        if (bCheckReset) RVL_Reset::CheckAboutResetButton(1);
    }
}

void RVL_DvdError::HostReset() {
    ms_iDvdError = 0;
    ms_iDisplayingDvdError = 0;
    ms_pvPreCallback = nullptr;
    ms_pvPostCallback = nullptr;
    ms_iBytesRead = 0;
    s_bPolling = false;
    s_uiLastPoll = OSGetTick();
}
