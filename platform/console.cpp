#include "platform/console.h"

#include "platform/rvl_system.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"

// The message language from the console's language setting and TV format: the European formats
// (PAL, EuRGB60) have six languages, the others three.
int RVL_Messages::eGetLanguage() {
    const u8 ucLanguage = SCGetLanguage();
    const u32 uiFormat = VIGetTvFormat();
    if (uiFormat == 1 || uiFormat == 5) {
        switch (ucLanguage) {
            case SC_LANG_SPANISH: return 0;
            case SC_LANG_FRENCH: return 2;
            case SC_LANG_ITALIAN: return 3;
            case SC_LANG_GERMAN: return 4;
            case SC_LANG_DUTCH: return 5;
            default: return 1;
        }
    }
    if (ucLanguage == SC_LANG_SPANISH) return 6;
    if (ucLanguage == SC_LANG_FRENCH) return 8;
    return 7;
}
void RVL_Messages::RegisterGameName(const char*) {}

int RVL_Screen::ms_gxPixelFmt = 0;
u8 RVL_Screen::ms_u8AspectRatio = 0;
void RVL_Screen::Init() { ms_u8AspectRatio = SCGetAspectRatio(); }
void RVL_Screen::FullScreen(bool, GXColor, bool) {}
static unsigned char s_bFontSize = 0;
void RVL_Screen::SetFontSize(int iSize) { s_bFontSize = static_cast<unsigned char>(iSize); }
int RVL_Screen::iGetFontSize() { return s_bFontSize; }
int RVL_Screen::DrawMessage(int, int, GXColor, int, const char*, ...) { return 0; }

namespace {
u8 s_bFirstFrame = 1;
}  // namespace

void RVL_Screen::SwapBuffers(u8, u8 bClear, u8 bDirectRetrace) {
    GXSetDrawDone();
    GXWaitDrawDone();
    GXCopyDisp(RVL_Xfb::s_pvCurrentFrameBuffer, bClear ? GX_TRUE : GX_FALSE);
    VISetNextFrameBuffer(RVL_Xfb::s_pvCurrentFrameBuffer);
    if (s_bFirstFrame) {
        VISetBlack(FALSE);
        s_bFirstFrame = 0;
    }
    VIFlush();
    if (bDirectRetrace == 1) VIWaitForRetrace();
    RVL_Xfb::s_pvCurrentFrameBuffer = RVL_Xfb::s_pvCurrentFrameBuffer != RVL_Xfb::s_pvFrameBuffer1
                                          ? RVL_Xfb::s_pvFrameBuffer1
                                          : RVL_Xfb::s_pvFrameBuffer2;
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
}

void RVL_Screen::ShowAllText() {}

void RVL_Reset::Init() {}
void RVL_Reset::SetResetCallback(TConsoleCallback) {}
void RVL_Reset::CheckAboutResetButton(int) {}
int RVL_Reset::ms_iAvoidReset = 0;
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

void CTRCChecker::SetupForState(int) {}
bool CTRCChecker::bLoop(float) { return true; }
