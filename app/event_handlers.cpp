/*
 * Brackets each console interruption by stopping what the game has running and starting it again
 * afterwards. The handlers work in pairs (home menu before and after, disc error before and after,
 * camera lost and back), and the second of a pair relies on what the first one stopped or saved in
 * the file's static variables. Movie calls go through g_oMovieHooks, which InstallConsoleServices
 * fills, so it has to run before an interruption can reach the movie player. The screen for a lost
 * remote is different: it runs its own loop and returns only when a device is found on the
 * channel.
 */
#include "app/event_handlers.h"

#include "app/appstate.h"
#include "foundation/deltatime.h"
#include "platform/console.h"
#include "platform/console_events.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/movie/movie.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "vision/camera.h"
#include "workout/loadsave.h"

TMovieHooks g_oMovieHooks = {};

namespace {

// The pointer states and dimming when the home menu opened.
unsigned int siDPDStatus[RVL_Control::NB_CHANNELS];
// Holds whether dimming was on before the menu, so PostHomeCallback switches it off only if
// PreHomeCallback had to switch it on.
bool s_bDimmingEnabled = false;
// Guards against re-entry: the screen's loop steps the remotes and can open the home menu, and a
// nested call returns at once.
int s_iShowingInterrupted = 0;

// The line levels while the home menu is open. Not gsfLines: a flash-storage screen that
// silences the sound keeps its own levels there, and the home menu opens over such a screen.
float s_afHomeLines[SND_LINE_COUNT];

const GXColor kMaterialColour = {255, 255, 255, 255};
const GXColor kAmbientColour = {0, 0, 0, 0};

bool bMoviePlaying() { return g_oMovieHooks.pfbIsPlaying && g_oMovieHooks.pfbIsPlaying(); }
// Resuming passes the same test as pausing, so a paused movie is resumed only if pfbIsPlaying
// still reports true for it.
void MovieCall(void (*pf)()) {
    if (pf && bMoviePlaying()) pf();
}

bool bShowingNandError() { return g_pLoadSave && g_pLoadSave->bIsShowingNANDError(); }

// What the home menu leaves changed in the graphics state.
void RestoreGraphicsAfterHome() {
    // One active generator means only the first texture coordinate is used, although both are set
    // back to identity.
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetNumChans(1);
    GXSetChanMatColor(GX_ALPHA0, kMaterialColour);
    GXSetChanAmbColor(GX_ALPHA0, kAmbientColour);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZCompLoc(GX_FALSE);
    // The GX calls above need no display context; these two do, so they are skipped while gDC is
    // null.
    if (gDC) {
        gDC->Disable(E3D_S_LIGHTING);
        gDC->ResetContext();
    }
}

// The compliance checker's services.
void SaveSystemMute(int iMute) {
    if (g_pLoadSave) g_pLoadSave->MuteSounds(iMute != 0);
}

void HomeSound(bool bSilence) {
    if (bSilence) {
        // The levels must be copied before Down takes them to 0. The resume branch hands this copy
        // back, so it relies on an earlier silencing call having filled it.
        for (int i = 0; i < SND_LINE_COUNT; ++i) s_afHomeLines[i] = CSndMixer::m_oMFS[0].m_afCurVols[i];
        CSndMixer::Down(0.0f, 0);
        CSndSys::PauseEvents();
    } else {
        CSndSys::ResumeEvents();
        CSndMixer::Set(s_afHomeLines, 0.0f, 0);
    }
}

void CameraCapture(bool bOn) {
    if (bOn)
        CAM2D::Enable();
    else
        CAM2D::Disable();
}

}  // namespace

void ResetCallback() { C2DCamMgr::Destroy(); }

void ControllerConnectCallback(long lChannel, long lResult, int iPolled) {
    if (lChannel != 0) return;
    // The result is recorded before any of the returns below, so the queryable state stays current
    // even while another screen suppresses the message.
    SetControllerState(0, static_cast<int>(lResult));
    if (RVL_DvdError::ms_iDisplayingDvdError || RVL_Reset::bIsResetting() || RVL_Reset::bIsInShutdown() ||
        RVL_Home::bIsInHome())
        return;
    if (lResult == -1 && iPolled == 1) ShowCommunicationInterruptedMessage(0);
}

void CommunicationInterruptedScreen(long lChannel) {
    if (s_iShowingInterrupted) return;
    s_iShowingInterrupted = 1;
    RVL_Reset::CheckAboutResetButton(1);

    RVL_SystemScreenScope oScreen;
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    const int eLanguage = RVL_Messages::eGetLanguage();
    const int iChannel = static_cast<int>(lChannel);
    // If a device is already present the loop is skipped, but the restoring and the input clean-up
    // below still run.
    long lDevice = RVL_Control::lWhichDevice(iChannel);
    CAM2D::Disable();
    while (lDevice == WPAD_DEV_NOT_FOUND) {
        RVL_Reset::CheckAboutResetButton(1);
        RVL_Control::Step(1);
        lDevice = RVL_Control::lWhichDevice(iChannel);
        RVL_Screen::PaintScreen(false, poMode->efbHeight, 0.0f, 0.0f, poMode->fbWidth, 0, 0, 0, 255, true);
        RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", RVL_Messages::ms_szControllerCommunicationInterrupted[eLanguage]);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        if (RVL_Control::bIsAnyHomeJustPressed() && !RVL_Home::bIsInHome()) RVL_Home::HomeMenu(0);
    }
    CAM2D::Enable();
    RVL_Control::ResetUnconnectedTime(iChannel);
    oScreen.Restore();

    // The two sleeps add up to 150 ms. The button clean-up and both control steps come after them,
    // and the guard is cleared last, so a call arriving during this stage is still ignored.
    OSHostSleepTicks(OSMillisecondsToTicks(100));
    OSHostSleepTicks(OSMillisecondsToTicks(50));
    RVL_Control::CleanButtons(-1);
    RVL_Control::Step(0);
    RVL_Control::Step(0);
    RVL_Control::SetHomeInputProcessed();
    s_iShowingInterrupted = 0;
}

int PreHomeCallback() {
    // PostHomeCallback makes the same test, which pairs its restore with this save as long as the
    // answer stays the same while the menu is open.
    if (!bShowingNandError()) {
        for (unsigned int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) siDPDStatus[ch] = RVL_Control::uiGetDPDState(ch);
        s_bDimmingEnabled = RVL_Dimming::bEnabled();
        if (!s_bDimmingEnabled) RVL_Dimming::Enable();
    }
    CAM2D::Disable();
    MovieCall(g_oMovieHooks.pfPause);
    goDeltaT.Off();
    return 1;
}

void PostHomeCallback(int) {
    RestoreGraphicsAfterHome();
    if (!bShowingNandError()) {
        for (unsigned int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::SetDPDState(ch, siDPDStatus[ch]);
        if (!s_bDimmingEnabled) RVL_Dimming::Disable();
    }
    CAM2D::Enable();
    MovieCall(g_oMovieHooks.pfUnPause);
    goDeltaT.On();
}

void DvdErrorPreCallback() {
    MovieCall(g_oMovieHooks.pfPauseAtIOError);
    CSndSys::PauseEvents();
    // The clock is left alone in APP_STATE_NONE; DvdErrorPostCallback applies the same condition
    // to keep Off and On matched.
    if (geAppState != APP_STATE_NONE) goDeltaT.Off();
    CAM2D::Disable();
}

void DvdErrorPostCallback() {
    MovieCall(g_oMovieHooks.pfRestoreAfterIOError);
    CSndSys::ResumeEvents();
    if (geAppState != APP_STATE_NONE) goDeltaT.On();
    CAM2D::Enable();
}

void CameraFatalError() {
    CSndSys::PauseEvents();
    MovieCall(g_oMovieHooks.pfPause);
}

void CameraReconnected() {
    CSndSys::ResumeEvents();
    MovieCall(g_oMovieHooks.pfUnPause);
    goDeltaT.On();
}

void InstallConsoleServices() {
    SetCommunicationInterruptedScreen(CommunicationInterruptedScreen);
    // Zeroing the structure first leaves any service not assigned below null.
    TTRCServices oServices = {};
    oServices.pfCursor = [](bool bEnable) {
        if (bEnable)
            CCursor::Enable();
        else
            CCursor::Disable();
    };
    oServices.pfSaveSystemMute = SaveSystemMute;
    oServices.pfHomeSound = HomeSound;
    oServices.pfCheckCamera = CAM2D::CheckConnection;
    oServices.pfCameraCapture = CameraCapture;
    CTRCChecker::SetServices(oServices);
    // The entries are positional and must follow the field order of TMovieHooks: playing, pause,
    // unpause, pause at error, restore after error.
    g_oMovieHooks = {[] { return CMovie::m_bPlaying; }, [] { CMovie::Pause(); }, [] { CMovie::UnPause(); },
                     CMovie::PauseAtIOError, [] { CMovie::RestoreAfterIOError(); }};
}
