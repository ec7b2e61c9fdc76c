/*
 * Runs the home menu over the stopped game and shows a fading icon when the menu is prohibited.
 * InitHomeMenu reads the files and creates the menu; until then HomeMenu returns 0. HomeMenu keeps
 * its own frame loop, feeding the remotes' records to HBMCalc and drawing until the menu closes,
 * then puts back the picture, projection, graphics and wanted pointer states. ShowProhibited moves
 * the icon one step per call, and its state also keeps HomeMenu from opening while the icon is up.
 * Files come through ReadDvdFile, which blocks until the drive is idle.
 */
#include "platform/rvl_home.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "platform/rvl_control.h"
#include "platform/rvl_dvderror.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "platform/rvl_tpl.h"
#include "sdk/dvd/dvd.h"
#include "sdk/mtx/mtx.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"

char RVL_Home::ms_szHomeRoot[256] = "HomeButton2";
HBMDataInfo RVL_Home::hbmInfo;
HBMControllerData RVL_Home::conData;
void* RVL_Home::pvSoundArchive = nullptr;
void* RVL_Home::pvSoundMem = nullptr;
int RVL_Home::ms_iHomeInitialized = 0;
int RVL_Home::ms_iHome = 0;
THomePreCallback RVL_Home::ms_pvPreCallback = nullptr;
THomePostCallback RVL_Home::ms_pvPostCallback = nullptr;
int RVL_Home::ms_iHomeProhibited = 0;
// Only stored in this code; ShowProhibited does not test it.
u8 RVL_Home::ms_iEnableShowProhibitedIcon = 1;
// 0 hidden, 1 fading in, 2 shown, 3 fading out, 4 gone but waiting for HOME to be let go.
int RVL_Home::ms_iHomeProhibitedState = 0;
// Holds an OSTick, not milliseconds; it is set when the fade in starts and again when the fade out
// starts.
u32 RVL_Home::ms_ulHomeProhibitedStartingTime = 0;
u32 RVL_Home::ms_ulHomeProhibitedCurrentTime = 0;
int RVL_Home::ms_iHomeProhibitedForceExit = 0;
// Null means there is no icon to show, and ShowProhibited then does nothing.
TPLPalette* RVL_Home::ms_tplHomeProhibited = nullptr;
GXTexObj RVL_Home::ms_ngcHomeProhibitedTexObj;
TPLPalette RVL_Home::sIconTpl;

namespace {

// HomeMenu gives this size to HBMCreateSound, so the sound memory passed to InitHomeMenu must hold
// at least 100096 bytes.
constexpr u32 kSoundMemSize = 100096;
constexpr int kFadeMs = 250;
constexpr int kShownMs = 1000;

// The statuses handed to the menu (a busy one cleared but for its device and error).
KPADStatus s_aoStatus[RVL_Control::NB_CHANNELS];

// The root folder's file; false when the path does not fit.
bool bRootPath(char (&szPath)[256], const char* szName) {
    // snprintf returns the length the whole text needs, so 256 or more means it was cut.
    // "HomeButton2" and "/config.txt" need 11 + 11 = 22 characters and fit.
    const int n = std::snprintf(szPath, sizeof szPath, "%s%s", RVL_Home::ms_szHomeRoot, szName);
    return n > 0 && n < static_cast<int>(sizeof szPath);
}

// A file the menu cannot have is named once; the menu goes on without it.
void* pvReadRootFile(const char* szName, u32* puiSize = nullptr) {
    char szPath[256];
    u32 uiSize = 0;
    void* pv = bRootPath(szPath, szName) ? RVL_Home::ReadDvdFile(szPath, &uiSize) : nullptr;
    // A missing file gives size 0 with its null pointer, so the two agree in hbmInfo.
    if (puiSize) *puiSize = pv ? uiSize : 0;
    if (!pv) ERR_NoticeOnce("%s: the home menu's file cannot be read: the menu goes on without it", szPath);
    return pv;
}

const char* szLayoutArchive(u8 ucLanguage) {
    switch (ucLanguage) {
        case SC_LANG_ENGLISH: return "/homeBtn_ENG.arc";
        case SC_LANG_GERMAN: return "/homeBtn_GER.arc";
        case SC_LANG_FRENCH: return "/homeBtn_FRA.arc";
        case SC_LANG_SPANISH: return "/homeBtn_SPA.arc";
        case SC_LANG_ITALIAN: return "/homeBtn_ITA.arc";
        case SC_LANG_DUTCH: return "/homeBtn_NED.arc";
        // A language without an archive of its own gets the plain one.
        default: return "/homeBtn.arc";
    }
}

// The graphics state the rest of the program expects.
void DefaultGraphics() {
    // HomeMenu calls this after its loop to undo MenuGraphics: one texture multiplied by the
    // vertex colour, no blending, depth test and writing on, no culling.
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
}

// The menu's own: flat colours from the vertices, an orthographic picture by aspect and rate.
void MenuGraphics() {
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    GXSetViewport(0.0f, 0.0f, poMode->fbWidth, poMode->efbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, poMode->fbWidth, poMode->efbHeight);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    // No texture coordinates are generated, and the one TEV stage passes the vertex colour through
    // unchanged.
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, GXColor{0, 0, 0, 0});
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    const bool bWide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    // Half sizes around a centred origin. A 16:9 picture at 50 Hz spans -416 to 416 by -228 to
    // 228, that is 832 by 456 units; 4:3 at another rate spans 608 by 486.
    const f32 fX = bWide ? 416.0f : 304.0f;
    const f32 fY = RVL_RenderMode::s_uiRModeFreq == 50 ? 228.0f : 243.0f;
    Mtx44 m;
    C_MTXOrtho(m, fY, -fY, -fX, fX, 0.0f, 500.0f);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    HBMSetAdjustFlag(bWide ? TRUE : FALSE);
}

}  // namespace

void RVL_Home::SetHomeRoot(const char* szRoot) {
    // A null root or one of 256 characters or more is refused whole, and the old root stays; a cut
    // path would name another folder.
    if (!szRoot || std::strlen(szRoot) >= sizeof ms_szHomeRoot) return;
    std::snprintf(ms_szHomeRoot, sizeof ms_szHomeRoot, "%s", szRoot);
}

THomePreCallback RVL_Home::RegisterHomePreCallback(THomePreCallback pfCallback) {
    // The old callback is returned so that the caller can put it back later.
    const THomePreCallback pfOld = ms_pvPreCallback;
    ms_pvPreCallback = pfCallback;
    return pfOld;
}

THomePostCallback RVL_Home::RegisterHomePostCallback(THomePostCallback pfCallback) {
    const THomePostCallback pfOld = ms_pvPostCallback;
    ms_pvPostCallback = pfCallback;
    return pfOld;
}

void RVL_Home::SetProhibited(int iProhibited) {
    ms_iHomeProhibited = iProhibited;
    // Pending presses are dropped both when the ban starts and when it ends, so HOME pressed under
    // a ban does not open the menu once it is lifted.
    RVL_Control::SetHomeInputProcessed();
}

void RVL_Home::InitHomeButtonInfo() {
    const u8 ucLanguage = SCGetLanguage();
    // Clears the whole structure, so InitHomeMenu has to call this before it fills in its own
    // members.
    hbmInfo = HBMDataInfo{};
    hbmInfo.layoutArchive = pvReadRootFile(szLayoutArchive(ucLanguage));
    hbmInfo.speakerSoundArchive = pvReadRootFile("/SpeakerSe.arc");
    hbmInfo.messageTable = pvReadRootFile("/home.csv", &hbmInfo.messageTableSize);
    hbmInfo.config = pvReadRootFile("/config.txt", &hbmInfo.configSize);
    u32 uiIconSize = 0;
    void* pvIcon = pvReadRootFile("/homeBtnIcon.tpl", &uiIconSize);
    // Emptied first, so a missing file does not leave an earlier icon's palette here.
    sIconTpl = TPLPalette{};
    if (pvIcon) {
        TPLHostInitPalette(&sIconTpl, static_cast<u8*>(pvIcon), uiIconSize);
        TPLBind(&sIconTpl);
        if (!TPLGet(&sIconTpl, 0))
            ERR_NoticeOnce("%s/homeBtnIcon.tpl: the home menu's icon is damaged: it is not shown",
                           ms_szHomeRoot);
    }
    hbmInfo.messageLanguage = RVL_Messages::eGetLanguage();
}

void RVL_Home::InitHomeMenu(void* pvMem, void* pvSoundMemory, TPLPalette* poIcon) {
    // 1. and 2. The files and the menu's set-up.
    InitHomeButtonInfo();
    const u8 ucLanguage = SCGetLanguage();
    // The caller's memory must hold iGetHomeMenuMemSize() bytes, the size given to the menu below.
    hbmInfo.memory = pvMem;
    hbmInfo.soundCallback = nullptr;
    hbmInfo.closeWithB = 1;
    // Languages after Dutch in the system's list fall back to 0.
    hbmInfo.language = ucLanguage > SC_LANG_DUTCH ? 0 : ucLanguage;
    hbmInfo.firstFocus = 0;
    hbmInfo.buttons = 3;
    hbmInfo.memorySize = static_cast<u32>(iGetHomeMenuMemSize());
    // A 50 Hz picture has fewer frames a second, so each one advances the menu further: 60 / 50 =
    // 1.2.
    hbmInfo.frameRate = VIGetTvFormat() == VI_PAL ? 1.2f : 1.0f;
    // The ratio of the two picture widths in MenuGraphics, 832 / 608, about 1.37.
    hbmInfo.adjustX = 832.0f / 608.0f;
    hbmInfo.adjustY = 1.0f;
    hbmInfo.allocator = nullptr;
    // 3. Sound (read first: the set-up tells the menu the archive's size).
    hbmInfo.soundArchiveSize = 0;
    // Without sound memory the archive is not read and its size stays 0.
    if (pvSoundMemory) {
        pvSoundArchive = pvReadRootFile("/HomeButtonSe.arc", &hbmInfo.soundArchiveSize);
        pvSoundMem = pvSoundMemory;
    }
    HBMCreate(&hbmInfo);

    // 4. The prohibited icon: the first texture of its palette.
    ms_tplHomeProhibited = poIcon;
    // A palette given by the caller takes precedence; the file in the root folder is read only
    // without one.
    if (!ms_tplHomeProhibited) {
        char szPath[256];
        if (std::snprintf(szPath, sizeof szPath, "%s/homeBtnIcon.tpl", ms_szHomeRoot) < static_cast<int>(sizeof szPath)) {
            RVL_Tpl oIcon;
            oIcon.Init(szPath);
            ms_tplHomeProhibited = oIcon.m_poPalette;
        }
    }
    // A palette whose first texture cannot be had counts as no icon, so the texture object is
    // never set up from it.
    if (!TPLGet(ms_tplHomeProhibited, 0)) ms_tplHomeProhibited = nullptr;
    if (ms_tplHomeProhibited) TPLGetGXTexObjFromPalette(ms_tplHomeProhibited, &ms_ngcHomeProhibitedTexObj, 0);
    // Set last, since it is what lets HomeMenu open.
    ms_iHomeInitialized = 1;
}

int RVL_Home::HomeMenu(int bResetToMenu) {
    // 1. Allowed?
    if (!ms_iHomeInitialized || ms_iHomeProhibited || ms_iHomeProhibitedState != 0) return 0;
    ms_iHome = 1;
    // A pre-callback returning 0 refuses the menu; without a callback it opens.
    if (ms_pvPreCallback && ms_pvPreCallback() == 0) {
        // The press is answered: it does not ask again every frame.
        RVL_Control::SetHomeInputProcessed();
        ms_iHome = 0;
        return 0;
    }

    // 2. The picture, the projection, the time.
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    // Frame buffer lines are padded to 16 pixels of 2 bytes each: a width of 650 counts as 656,
    // and 640 by 480 takes 614400 bytes.
    const u32 uiPictureSize = ((poMode->fbWidth + 15u) & ~15u) * poMode->xfbHeight * 2u;
    void* const pvShown = VIGetCurrentFrameBuffer();
    // The menu draws over the game's picture, so a copy is kept. If the heap has no room the menu
    // still opens, and the picture is simply not put back.
    void* pvPicture = pvShown ? OSAllocFromHeap(__OSCurrHeap, uiPictureSize) : nullptr;
    if (pvPicture) std::memcpy(pvPicture, pvShown, uiPictureSize);
    f32 afProjection[7];
    GXGetProjectionv(afProjection);
    const OSTick uiStart = OSGetTick();

    // 3. Motors off, every pointer on, the menu's sound.
    for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::Rumble(ch, 0);
    // Must come before the loop below, which overwrites the wanted states that RestoreDPDState
    // brings back.
    RVL_Control::SaveDPDState();
    for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) {
        RVL_Control::SetDPDState(static_cast<unsigned int>(ch), 1);
        // Applies the wish at once instead of waiting for the first Step of the loop.
        RVL_Control::UpdateDPDState(ch);
    }
    HBMCreateSound(pvSoundArchive, pvSoundMem, kSoundMemSize);

    // 4. Graphics and the menu's start.
    MenuGraphics();
    HBMInit();
    std::memset(&conData, 0, sizeof conData);

    // 5. Until the menu closes.
    unsigned int uiStepMs = 0;
    for (bool bOpen = true; bOpen;) {
        RVL_Screen::PaintScreen(false, poMode->efbHeight, 0.0f, 0.0f, poMode->fbWidth, 0, 0, 0, 255, true);
        uiStepMs = RVL_Control::Step(0);
        for (int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) {
            const long lProbe = RVL_Control::lGetLastProbe(ch);
            // Null tells the menu there is no remote on the channel; it stays null unless the last
            // probe was good, busy or a transfer error.
            conData.remotes[ch].status = nullptr;
            if (lProbe != WPAD_ERR_NONE && lProbe != WPAD_ERR_BUSY && lProbe != WPAD_ERR_TRANSFER) continue;
            // A copy, because a busy record is blanked below and the shared one in RVL_Control
            // must keep its contents.
            s_aoStatus[ch] = RVL_Control::sGetKPADStatus(ch);
            if (lProbe == WPAD_ERR_BUSY) {
                const KPADStatus oBusy = s_aoStatus[ch];
                // A busy remote still counts as present, but its old buttons and pointer are
                // dropped, so a button held in the last record does not act again.
                s_aoStatus[ch] = KPADStatus{};
                s_aoStatus[ch].dev_type = oBusy.dev_type;
                s_aoStatus[ch].wpad_err = oBusy.wpad_err;
            }
            conData.remotes[ch].status = &s_aoStatus[ch];
        }
        // Closing is the one choice that ends the loop here; the two others hand over to
        // RVL_Reset.
        switch (HBMCalc(&conData)) {
            case HBM_SELECT_CLOSE: bOpen = false; break;
            case HBM_SELECT_SYSTEM_MENU: RVL_Reset::ResetSystem(1, 1); break;
            case HBM_SELECT_RESET:
                if (bResetToMenu)
                    RVL_Reset::ResetSystem(1, 0);
                else
                    RVL_Reset::ResetSystem(0, 0);
                break;
            default: break;
        }
        HBMUpdateSound();
        HBMDraw();
        RVL_SyncMngr::ForceVSync(0);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        // The loop holds up the rest of the program, so RESET has to be checked here each frame.
        RVL_Reset::CheckAboutResetButton(1);
    }

    // 6. Back to the game.
    GXSetProjectionv(afProjection);
    DefaultGraphics();
    // Comes before the latch is cleared: this read may itself record a HOME press, which would
    // open the menu again.
    RVL_Control::Step(0);
    RVL_Control::SetHomeInputProcessed();
    // Restores only the wanted states; the next Step or UpdateDPDState switches the pointers.
    RVL_Control::RestoreDPDState();
    if (ms_pvPostCallback) ms_pvPostCallback(HBMIsReassignedControllers() ? 1 : 0);
    HBMDeleteSound();
    // Asked for again, because the swaps in the loop may have left another buffer showing than the
    // one copied.
    void* const pvCurrent = VIGetCurrentFrameBuffer();
    if (pvPicture) {
        if (pvCurrent) {
            std::memcpy(pvCurrent, pvPicture, uiPictureSize);
            // The copy may still sit in the processor's cache, while the video hardware reads main
            // memory.
            DCStoreRange(pvCurrent, uiPictureSize);
        }
        OSFreeToHeap(__OSCurrHeap, pvPicture);
    }
    ms_iHome = 0;
    return static_cast<int>(OSTicksToMilliseconds(OSGetTick() - uiStart) + uiStepMs);
}

void RVL_Home::ShowProhibited() {
    if (!ms_tplHomeProhibited) return;
    // The icon answers the press, so the latch is cleared; the state machine below looks at HOME
    // being held, which this leaves alone.
    RVL_Control::SetHomeInputProcessed();
    const OSTick uiNow = OSGetTick();
    // Counted from the old starting time, so the cases that set a new one also put t back to 0.
    int t = static_cast<int>(OSTicksToMilliseconds(OSGetTick() - ms_ulHomeProhibitedStartingTime));
    switch (ms_iHomeProhibitedState) {
        case 0:
            if (RVL_Control::bIsAnyHomePressed()) {
                ms_ulHomeProhibitedStartingTime = uiNow;
                ms_iHomeProhibitedState = 1;
                t = 0;
            }
            break;
        case 1:
            if (t >= kFadeMs) ms_iHomeProhibitedState = 2;
            break;
        case 2:
            // t still runs from the start of the fade in, so the 1000 ms include its 250. A lifted
            // ban starts the fade out early.
            if (!ms_iHomeProhibited || t > kShownMs) {
                ms_iHomeProhibitedState = 3;
                ms_ulHomeProhibitedStartingTime = uiNow;
                t = 0;
            }
            break;
        case 3:
            if (t >= kFadeMs) ms_iHomeProhibitedState = 4;
            break;
        default:
            // Holding HOME keeps state 4, so one long press shows the icon once; a forced exit
            // does not wait for the release.
            if (!RVL_Control::bIsAnyHomePressed() || ms_iHomeProhibitedForceExit) ms_iHomeProhibitedState = 0;
            break;
    }

    float fOpacity = 0.0f;
    // Linear over 250 ms: at t = 125 the opacity is 0.5, and 0.5 * 255 cut to a whole number gives
    // alpha 127.
    if (ms_iHomeProhibitedState == 1) fOpacity = t >= kFadeMs ? 1.0f : static_cast<float>(t) / kFadeMs;
    if (ms_iHomeProhibitedState == 2) fOpacity = 1.0f;
    if (ms_iHomeProhibitedState == 3) fOpacity = t >= kFadeMs ? 0.0f : 1.0f - static_cast<float>(t) / kFadeMs;
    const u8 ucAlpha = static_cast<u8>(fOpacity * 255.0f);
    // Nothing is drawn at alpha 0, which covers the hidden and waiting states.
    if (ucAlpha > 0) {
        // Pixels from the bottom left, the icon kept square by rate and aspect.
        f32 fLeft = 50.0f, fTop = 106.0f;
        // The bottom stays at 50 and the right edge at 106. A 4:3 picture at 50 Hz gives 56 wide
        // by 60 high, 16:9 at 50 Hz 40 by 56, and at other rates the width is 46 for 16:9 and 58
        // for 4:3.
        const bool bWide = RVL_Screen::ms_u8AspectRatio != 0;
        if (RVL_RenderMode::s_uiRModeFreq == 50) {
            if (bWide)
                fLeft = 66.0f;
            else
                fTop = 110.0f;
        } else {
            fLeft = bWide ? 60.0f : 48.0f;
        }
        GXLoadTexObj(&ms_ngcHomeProhibitedTexObj, GX_TEXMAP0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        RVL_Screen::PaintScreen(true, fTop, 50.0f, fLeft, 106.0f, 255, 255, 255, ucAlpha, true);
        // Blending goes off again, as DefaultGraphics has it, so later drawing is not mixed by
        // alpha.
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    }
    if (ms_iHomeProhibitedState != 0) ms_ulHomeProhibitedCurrentTime = uiNow;
    // A request to leave holds until the icon has gone.
    if (ms_iHomeProhibitedState == 0) ms_iHomeProhibitedForceExit = 0;
}

// The memory returned comes from the current heap and belongs to the caller, who frees it with
// OSFreeToHeap.
void* RVL_Home::ReadDvdFile(const char* szPath, u32* puiSize) {
    // Set first, so every failure below reports a size of 0.
    if (puiSize) *puiSize = 0;
    DVDFileInfo oInfo;
    if (!szPath || !DVDOpen(szPath, &oInfo)) return nullptr;
    const u32 uiLength = oInfo.length;
    // DVD reads go in blocks of 32 bytes: a file of 100 bytes takes 128.
    const u32 uiRounded = (uiLength + 31u) & ~31u;
    // A length so near the top of the range that rounding wraps gives a smaller number and is
    // refused. An empty file rounds to 0 and also ends as null.
    u8* pucData = uiRounded >= uiLength && uiRounded > 0 ? static_cast<u8*>(OSAllocFromHeap(__OSCurrHeap, uiRounded))
                                                         : nullptr;
    bool bRead = false;
    if (pucData) {
        std::memset(pucData + uiLength, 0, uiRounded - uiLength);
        if (DVDReadAsyncPrio(&oInfo, pucData, static_cast<s32>(uiRounded), 0, nullptr, 2)) {
            // Blocks until the drive is idle, showing the error screen if needed, so oInfo and the
            // buffer outlive the transfer.
            RVL_DvdError::WaitForDrive(true);
            // The transfer must cover the file's real length; a shorter one counts as a failure,
            // and the buffer is freed below.
            bRead = oInfo.cb.transferredSize >= static_cast<s32>(uiLength);
        }
    }
    DVDClose(&oInfo);
    if (!bRead) {
        if (pucData) OSFreeToHeap(__OSCurrHeap, pucData);
        return nullptr;
    }
    // The real length is reported, without the padding.
    if (puiSize) *puiSize = uiLength;
    return pucData;
}

void RVL_Home::HostReset() {
    std::snprintf(ms_szHomeRoot, sizeof ms_szHomeRoot, "%s", "HomeButton2");
    hbmInfo = HBMDataInfo{};
    std::memset(&conData, 0, sizeof conData);
    pvSoundArchive = pvSoundMem = nullptr;
    // With this at 0, HomeMenu returns 0 until InitHomeMenu has run again.
    ms_iHomeInitialized = 0;
    ms_iHome = 0;
    ms_pvPreCallback = nullptr;
    ms_pvPostCallback = nullptr;
    ms_iHomeProhibited = 0;
    ms_iEnableShowProhibitedIcon = 1;
    ms_iHomeProhibitedState = 0;
    ms_ulHomeProhibitedStartingTime = ms_ulHomeProhibitedCurrentTime = 0;
    ms_iHomeProhibitedForceExit = 0;
    ms_tplHomeProhibited = nullptr;
    sIconTpl = TPLPalette{};
}
