/*
 * Drives the loading screen from static state shared by its calls. InitPersistant comes first,
 * since Init resets the memory block it makes; Init then picks background and tip and sets
 * STATE_STARTED. After that both bLoop and LoadingHandler go through Frame, where Update moves the
 * state and the fades and Render draws what the state allows. A request to end, from Advance or
 * from the checker's state, leads through a fade to black to STATE_DONE, which bLoop reports as
 * false. Finish drops the screen's textures and unhooks the handler.
 */
#include "app/loadscr.h"

#include <cstdio>
#include <cstring>

#include "app/loop.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/gameglobals.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/peripheral.h"
#include "foundation/random.h"
#include "foundation/stream.h"
#include "platform/console.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/scrfx.h"
#include "render/text/rasterfont.h"
#include "render/textmgr.h"
#include "render/texture/manager/texmgr.h"

CTipList* CLoadScr::m_poTipLst = nullptr;
CRasterFont* CLoadScr::m_poFont = nullptr;
CTex* CLoadScr::m_poAnimation = nullptr;
CTex* CLoadScr::m_poBackground = nullptr;
// Points into the copies held by m_poTipLst, so it is not freed here; null when the mode shows no
// tip.
const char* CLoadScr::m_szCurrentTip = nullptr;
const char* CLoadScr::m_szHeader = nullptr;
// Sum of the capped steps, not of real time: it sets the pace of the sprite.
float CLoadScr::m_fLoadTime = 0.0f;
unsigned int CLoadScr::m_uiCurrentFrame = 0;
bool CLoadScr::m_bWait = false;
int CLoadScr::m_iState = CLoadScr::STATE_NONE;
int CLoadScr::m_iBackground = -1;

namespace {

constexpr int kLoadBlock = 5;
constexpr int kLoadBlockSize = 1258291;
// Two texture groups keep lifetimes apart: the sprite in group 8 outlives the background in group
// 9, which is destroyed between screens.
constexpr int kPersistentGroup = 8;
constexpr int kScreenGroup = 9;
constexpr float kLoadMaxStep = 0.1f;
constexpr float ANIMATION_XFRAMES = 8.0f;
constexpr float ANIMATION_YFRAMES = 1.0f;
// Width of one sprite frame in texture coordinates: frame 3 runs from u 0.375 to 0.5.
constexpr float ANIMATION_USCALE = 1.0f / 8.0f;
constexpr float ANIMATION_VSCALE = 1.0f;
constexpr unsigned int ANIMATION_REAL_FRAMES[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr float ANIMATION_SCR_X = 570.0f;
constexpr float ANIMATION_SCR_Y = 420.0f;
const E3D_Color COLOR1(28.0f / 255.0f, 58.0f / 255.0f, 137.0f / 255.0f, 1.0f);
const E3D_Color COLOR2(1.0f, 1.0f, 1.0f, 1.0f);
const char kFontName[] = "data/others/fonts/ZeltGame_20pt";

void LinearFilters(CTex* poTex) {
    poTex->m_eMinFilter = E3D_MINF_LINEAR;
    poTex->m_eMagFilter = E3D_MAGF_LINEAR;
}

// The image's size counts while the texture holds one, otherwise the size stored in the texture
// itself.
int iWidthOf(CTex* poTex) { return poTex->m_poImage ? static_cast<int>(poTex->m_poImage->uiWidth()) : poTex->usWidth(); }
int iHeightOf(CTex* poTex) {
    return poTex->m_poImage ? static_cast<int>(poTex->m_poImage->uiHeight()) : poTex->usHeight();
}

// The previous screen's background and archives let go.
void DropLoadScreenResources() {
    CTexMgr::Invalidate(kScreenGroup);
    if (gDC) gDC->DestroyTextureGroup(kScreenGroup);
    CPAKFileMgr::Invalidate(kLoadBlock);
    // Cleared because the texture went with its group; Render tests this pointer before drawing.
    CLoadScr::m_poBackground = nullptr;
}

// The screen filter's colour with its opacity as alpha.
unsigned int uiFilterColour() {
    // The clamp keeps the product within 0 to 255, so the shift fills just the top byte: an
    // opacity of 0.5 gives 127, or 0x7F.
    const float fAlpha = CScreenFilter::m_fAlpha < 0.0f ? 0.0f : (CScreenFilter::m_fAlpha > 1.0f ? 1.0f : CScreenFilter::m_fAlpha);
    return (CScreenFilter::m_uiColor & 0x00FFFFFFu) | (static_cast<unsigned int>(fAlpha * 255.0f) << 24);
}

// One frame of the running screen, the step at most 0.1 s.
void Frame(float fDeltaT) {
    // A long gap between two handler calls would make the fades jump; after 0.7 s the screen moves
    // on by 0.1 s.
    const float dt = fDeltaT < kLoadMaxStep ? fDeltaT : kLoadMaxStep;
    gPeriphController.Step();
    CLoadScr::Update(dt);
    CLoadScr::Render();
    CTRCChecker::bLoop(dt);
}

}  // namespace

// Measures up to the first CR or LF, or the whole string if there is none: "Rest\r\n" takes 4
// characters plus the terminator. When the allocation fails the line is left out, so no null
// enters the list.
void CTipList::ParseCommandLine(char* szLine) {
    const size_t uiLength = std::strcspn(szLine, "\r\n");
    char* szTip = static_cast<char*>(pAllocation(static_cast<int>(uiLength + 1), ERR_FILE, __LINE__));
    if (!szTip) return;
    std::memcpy(szTip, szLine, uiLength);
    szTip[uiLength] = '\0';
    m_oTips.iAdd(szTip);
}

const char* CTipList::szGetTip(int i) const {
    char* const* pszTip = m_oTips.poGetAt(i);
    return pszTip ? *pszTip : nullptr;
}

// Draws 0 to 17 fall in threes on tips 0 to 5; from 18 on each draw has its own tip, 18 giving 6
// and 19 giving 7. Both branches agree at 18.
int CLoadScr::iTipOfDraw(int r) { return r <= 18 ? r / 3 : r - 12; }

int CLoadScr::iChooseTip(int iNbTips) {
    if (iNbTips <= 0) return -1;
    // With fewer than six tips the weighted draw would pick numbers past the list: uniform.
    if (iNbTips < 6) return FM_iRandomBelow(iNbTips);
    // Six tips with three draws and n - 6 with one make n + 12 draws: with 10 tips, r runs from 0
    // to 21 and the highest gives tip 9.
    return iTipOfDraw(FM_iRandomBelow(iNbTips + 12));
}

// Mode 4 picks from 2 to 6 for languages up to 5 and from 2 to 10 for the others; modes 1 and 2
// have one fixed picture each.
int CLoadScr::iChooseBackground(int iMode, unsigned int uiLanguage) {
    const int iRandom = uiLanguage <= 5 ? 5 : 9;
    switch (iMode) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2 + FM_iRandomBelow(iRandom);
        default: return -1;
    }
}

void CLoadScr::InitPersistant() {
    CTexMgr::TryTGAFirst(false);
    CPAKFileMgr::m_bTryDiskFiles = false;
    // The group is chosen before the font and sprite load, so that dropping the screen group
    // leaves them alone.
    CTexMgr::SetGroup(kPersistentGroup);
    if (gDC) gDC->TextureGroup(kPersistentGroup);

    m_poTipLst = new CTipList;
    // A missing file is no error: with an empty list iChooseTip returns -1 and no tip is shown.
    if (!m_poTipLst->bExec("data/others/LoadScr/Tips.txt")) warning_expanded("CLoadScr", __LINE__, "TIP List not found \n");

    m_poFont = new CRasterFont;
    m_poFont->Init(kFontName);
    m_poAnimation = CTexMgr::poLoad("data/others/LoadScr/Animation", true);
    if (m_poAnimation) LinearFilters(m_poAnimation);

    // Super block 1 is MEM2, as in the set-up in app/main.cpp; the choice has to precede
    // MemBlockInit.
    MEMSys_ForceSuperBlock(1);
    MemBlockInit(kLoadBlock, kLoadBlockSize, "LOADSCR_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr);
    m_iState = STATE_NONE;
}

void CLoadScr::Init() {
    FM_giXn_1 = static_cast<unsigned int>(goDeltaT.ulGetSystemTime());
    m_iBackground = iChooseBackground(CGameGlobals::m_oLoadScreenMode, CLanguageMgr::uiGetLanguage());
    // Mode 4, which CLoop::Finish sets, is the one mode that draws a tip.
    const int iTip = CGameGlobals::m_oLoadScreenMode == 4 && m_poTipLst ? iChooseTip(m_poTipLst->iGetNbTips()) : -1;
    m_szCurrentTip = iTip >= 0 ? m_poTipLst->szGetTip(iTip) : nullptr;

    // The texture and archive managers let go of the old screen before its block is emptied, or
    // they would keep pointers into reused memory.
    DropLoadScreenResources();
    MemBlockReset(kLoadBlock);
    MemBlockSet(kLoadBlock);
    CPAKFileMgr::m_bLogging = true;
    CPAKFileMgr::m_iMemBlock = kLoadBlock;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CTexMgr::TryTGAFirst(false);
    CTexMgr::SetGroup(kScreenGroup);
    if (gDC) gDC->TextureGroup(kScreenGroup);

    if (m_iBackground >= 0) {
        char szName[64];
        // Two digits with a leading zero: background 3 ends in "loading03".
        std::snprintf(szName, sizeof szName, "$LANG$/data/others/LoadScr/background_loading%02d", m_iBackground);
        m_poBackground = CTexMgr::poLoad(CLanguageMgr::szProcessLanguageString(szName), true);
        if (m_poBackground) LinearFilters(m_poBackground);
    }

    RASTER_SetFont(m_poFont);
    CTextMgr::Clear();
    if (m_szCurrentTip) {
        // The tip goes in twice, the blue copy offset by 2 and 1 from the white one, which gives
        // the letters a shadow.
        CTextMgr::bAddText(m_szCurrentTip, 270.0f, 94.0f, COLOR1, 0.7f);
        CTextMgr::bAddText(m_szCurrentTip, 268.0f, 93.0f, COLOR2, 0.7f);
    }

    // Hooked up after the background is loaded, when the data a frame draws is ready. Finish
    // undoes both settings.
    STRM_File::m_pLoadingHandler = LoadingHandler;
    STRM_File::m_bLHEnabled = true;
    CScreenFilter::SetColor(0xFF000000u);
    CScreenFilter::On();
    m_fLoadTime = 0.0f;
    m_uiCurrentFrame = 0;
    m_iState = STATE_STARTED;
}

void CLoadScr::Advance() {
    // Works from any running state, even in the middle of the fade-in, and does nothing when no
    // screen runs.
    if (m_iState != STATE_NONE) m_iState = STATE_END_REQUESTED;
}

bool CLoadScr::bLoop(float fDeltaT) {
    if (m_iState == STATE_NONE) return false;
    Frame(fDeltaT);
    // The frame that reaches STATE_DONE has still been drawn when false is returned.
    return m_iState != STATE_DONE;
}

void CLoadScr::LoadingHandler(float fDeltaT) {
    if (m_iState == STATE_NONE) return;
    Frame(fDeltaT);
}

void CLoadScr::Finish() {
    DropLoadScreenResources();
    STRM_File::m_bLHEnabled = false;
    STRM_File::m_pLoadingHandler = nullptr;
    CScreenFilter::Off();
    // With STATE_NONE, bLoop and LoadingHandler return at once. The block and the persistent data
    // stay for the next Init.
    m_iState = STATE_NONE;
}

// Changes state at most once per call. A fade starts in one state and its end is tested in the
// next, so bIsPlaying is not asked before the fade exists.
void CLoadScr::Update(float fDeltaT) {
    m_fLoadTime += fDeltaT;
    switch (m_iState) {
        case STATE_STARTED:
            CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 2.5f);
            m_iState = STATE_FADING_IN;
            break;
        case STATE_FADING_IN:
            if (!CScrFXMgr::bIsPlaying()) m_iState = STATE_SHOWN;
            break;
        case STATE_SHOWN:
            // CLoop::bInit sets checker state 11 near its end, so the screen can close without a
            // call to Advance.
            if (CTRCChecker::m_eState == 8 || CTRCChecker::m_eState == 11) m_iState = STATE_END_REQUESTED;
            break;
        case STATE_END_REQUESTED:
            // Starts from the filter's present colour, as the end may be requested before the
            // fade-in is over; a fixed start would make the picture jump.
            CScrFXMgr::Fade(uiFilterColour(), 0xFF000000u, 1.0f);
            m_iState = STATE_FADING_OUT;
            break;
        case STATE_FADING_OUT:
            if (!CScrFXMgr::bIsPlaying()) m_iState = STATE_DONE;
            break;
        default:
            break;
    }
    // A new frame every 0.1 s, a full round in 0.8 s: at 1.25 s the step is 12, and 12 % 8 shows
    // frame 4.
    m_uiCurrentFrame = ANIMATION_REAL_FRAMES[static_cast<unsigned int>(m_fLoadTime / 0.1f) % 8u];
    CTextMgr::Update(fDeltaT);
    CScrFXMgr::Update(fDeltaT);
}

void CLoadScr::Render() {
    if (!gDC) return;
    LOOP_SetScreenViewport();
    gDC->ResetContext();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->LoadIdentity();
    gDC->Enable(E3D_S_COLOR_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    gDC->ClearColor(E3D_Color(0.1f, 0.1f, 0.1f, 0.0f));
    gDC->ClearBuffer(3);

    // The handler can draw in the middle of another phase's set-up, so the font found here is put
    // back at the end.
    CRasterFont* poFont = RASTER_poGetCurrentRasterFont();
    RASTER_SetFont(m_poFont);

    if (m_poBackground) RenderQUAD(m_poBackground, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    if (m_szCurrentTip) CTextMgr::Render();
    if ((m_iState == STATE_FADING_IN || m_iState == STATE_SHOWN) && m_poAnimation) {
        gDC->Enable(E3D_S_BLEND);
        gDC->BlendMode(E3D_BM_ALPHA);
        const unsigned int n = m_uiCurrentFrame;
        const float fU = static_cast<float>(n % 8u) * ANIMATION_USCALE;
        const float fV = static_cast<float>(n / 8u) * ANIMATION_VSCALE;
        const float w = static_cast<float>(iWidthOf(m_poAnimation)) / ANIMATION_XFRAMES;
        const float h = static_cast<float>(iHeightOf(m_poAnimation)) / ANIMATION_YFRAMES;
        // Centred on (570, 420) with inclusive corners: a frame of 64 by 64 covers 538 to 601
        // across and 388 to 451 down.
        RenderQUAD(m_poAnimation, ANIMATION_SCR_X - w / 2.0f, ANIMATION_SCR_Y - h / 2.0f, ANIMATION_SCR_X + w / 2.0f - 1.0f,
                   ANIMATION_SCR_Y + h / 2.0f - 1.0f, fU, fV, fU + ANIMATION_USCALE, fV + ANIMATION_VSCALE, 0xFFFFFF, 1.0f);
    }
    // Drawn last so that the fade covers background, tip and sprite alike.
    CScreenFilter::Render();

    RASTER_SetScaling(1.0f);
    RASTER_SetFont(poFont);
    gDC->Flush();
    gDC->SwapBuffers();
}
