/*
 * Runs the opening sequence as a frame-driven state machine. Init sets up the memory block and
 * texture group, bLoop is then called each frame until it returns false, and Finish gives back
 * what was current before. Within a frame, Update takes over the state requested by the previous
 * frame and runs its handler, which may request the next one; Render then draws according to the
 * state just run. Setup states only fill the shared timing fields and m_eFNState, and the generic
 * picture and movie states work from those without knowing which step they serve.
 */
#include "app/intro.h"

#include <cstdio>

#include "app/loop.h"
#include "foundation/error.h"
#include "foundation/gameglobals.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/peripheral.h"
#include "platform/console.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/movie/movie.h"
#include "render/texture/manager/texmgr.h"

int CIntroMgr::m_eState = CIntroMgr::STATE_START;
int CIntroMgr::m_eNextState = CIntroMgr::STATE_START;
int CIntroMgr::m_ePrevState = CIntroMgr::STATE_START;
unsigned int CIntroMgr::m_uiFrame = 0;
CTex* CIntroMgr::m_poTex = nullptr;
const char* CIntroMgr::m_szVideoFilename = nullptr;
bool CIntroMgr::m_bSkipWithAny = false;
float CIntroMgr::m_fFadeInTime = 0.0f;
float CIntroMgr::m_fFadeOutTime = 0.0f;
float CIntroMgr::m_fScreenTime = 0.0f;
// Seconds on m_fGlobalTime before a skip is accepted; 0 allows it from the start.
float CIntroMgr::m_fInputTime = 0.0f;
float CIntroMgr::m_fPHInputTime = 0.0f;
// Where the generic states go when their picture or movie ends. Each setup state must set it
// before handing over.
int CIntroMgr::m_eFNState = CIntroMgr::STATE_DONE;
// Runs on through a whole picture or movie, whereas m_fTime restarts with each fade or hold.
float CIntroMgr::m_fGlobalTime = 0.0f;
float CIntroMgr::m_fTime = 0.0f;
float CIntroMgr::m_fFactor = 0.0f;
int CIntroMgr::m_iForceVSync = -1;

namespace {

constexpr int kBlock = 6;
constexpr int kBlockSize = 0x1000000;
constexpr int kTextureGroup = 10;
// A slow frame, such as one spent loading, counts as 0.02 s at most, so a fade of 0.5 s is spread
// over at least 25 frames.
constexpr float kMaxStep = 0.02f;
// The clock cannot get here: with steps of at most 0.02, a float stops growing by 524288, where
// neighbouring values are 0.0625 apart.
constexpr float kNever = 1000000.0f;  // the input time of a step that cannot be skipped
constexpr int kInputA = 7;

// The state after each setup state (and the two start states).
const struct {
    // A new setup state needs a row here, because eNextLogical answers STATE_DONE for an unlisted
    // one and the intro would end after it.
    int eState, eNext;
} gsNextLogicalState[] = {
    {CIntroMgr::STATE_START, CIntroMgr::STATE_START2},
    {CIntroMgr::STATE_START2, CIntroMgr::STATE_SETUP_STRAP},
    {CIntroMgr::STATE_SETUP_STRAP, CIntroMgr::STATE_SETUP_LOGO},
    {CIntroMgr::STATE_SETUP_LOGO, CIntroMgr::STATE_SETUP_SECOND},
    {CIntroMgr::STATE_SETUP_SECOND, CIntroMgr::STATE_SETUP_TUTORIAL},
    {CIntroMgr::STATE_SETUP_TUTORIAL, CIntroMgr::STATE_DONE},
};

// The movie steps: the movie and its input time for the European languages and for the others.
const struct {
    // Each movie setup state needs a row: without one, Update would request no new state and stay
    // in that setup state. An input time of 0 makes the movie skippable at once, so the second
    // movie can be skipped in the European set but not in the other.
    int eState;
    const char* szEMEA;
    float fInputEMEA;
    const char* szOther;
    float fInputOther;
} kMovieSteps[] = {
    {CIntroMgr::STATE_SETUP_LOGO, "data/intro/emea_zelt_kelvrinlogo", kNever, "data/intro/zeltlogo_480", kNever},
    {CIntroMgr::STATE_SETUP_SECOND, "$LANG$/data/intro/quennet", 0.0f, "$LANG$/data/intro/kelvrinlogo_480", kNever},
    {CIntroMgr::STATE_SETUP_TUTORIAL, "$LANG$/data/intro/camera_tutorial", 0.0f, "$LANG$/data/intro/camera_tutorial",
     0.0f},
};

// A picture file on the disc (either form) that did not load has been named by its loader already.
bool bPictureOnDisc(const char* szBase) {
    for (const char* szExtension : {".tga", ".dmct"}) {
        char szName[256];
        std::snprintf(szName, sizeof szName, "%s%s", szBase, szExtension);
        if (CPAKFileMgr::bExists(szName)) return true;
    }
    return false;
}

int eNextLogical(int eState) {
    for (const auto& r : gsNextLogicalState)
        if (r.eState == eState) return r.eNext;
    return CIntroMgr::STATE_DONE;
}

// What was current before the phase, given back when it ends.
int s_iPrevBlock = -1;
// Kept apart from s_iPrevBlock because the archive manager has its own block setting. A negative
// value in either means there is nothing to give back.
int s_iPrevArchiveBlock = -1;

// Clearing m_poTex matters because Render draws it whenever it is set during a picture state, and
// its texture is gone after this.
void DropScreenResources() {
    CTexMgr::Invalidate(kTextureGroup);
    if (gDC) gDC->DestroyTextureGroup(kTextureGroup);
    CPAKFileMgr::Invalidate(kBlock);
    CIntroMgr::m_poTex = nullptr;
}

bool bFourThree() {
    E3D_CScreen* poScreen = gDC ? gDC->poScreen() : nullptr;
    // Without a screen to ask, the 4:3 picture is chosen.
    return !poScreen || poScreen->eMode() == 1;
}

}  // namespace

void CIntroMgr::Init() {
    CTRCChecker::SetupForState(3);
    // Both old blocks must be read before the intro's block is made current, or Finish would give
    // back the intro's own.
    s_iPrevBlock = MemBlockGet();
    s_iPrevArchiveBlock = CPAKFileMgr::m_iMemBlock;
    MEMSys_ForceSuperBlock(1);
    if (!MemBlockInit(kBlock, kBlockSize, nullptr, MEM_POLICY_LIFO, nullptr))
        warning_expanded(ERR_FILE, __LINE__, "Intro memory block %d not made", kBlock);
    MemBlockSet(kBlock);
    CMovie::SetMemoryBlock(kBlock);
    CPAKFileMgr::m_iMemBlock = kBlock;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CTexMgr::TryTGAFirst(true);
    if (gDC) gDC->TextureGroup(kTextureGroup);
    CTexMgr::SetGroup(kTextureGroup);
    m_eState = m_eNextState = m_ePrevState = STATE_START;
    m_uiFrame = 0;
    m_poTex = nullptr;
    m_iForceVSync = 1;
}

bool CIntroMgr::bLoop(float fDeltaT) {
    const float fStep = fDeltaT < kMaxStep ? fDeltaT : kMaxStep;
    ++m_uiFrame;
    Update(fStep);
    Render();
    // The test uses the state just run, so the frame that enters STATE_DONE still draws a black
    // picture before false is returned. Later calls stay in STATE_DONE.
    return m_eState != STATE_DONE;
}

void CIntroMgr::Finish() {
    if (CMovie::ghVid) CMovie::Finish();  // its memory is in the intro's block
    // Textures and archive data are dropped while their block still exists; only then is it ended
    // and the earlier one made current.
    DropScreenResources();
    if (gpoMB[kBlock]) MemBlockEnd(kBlock, nullptr);
    if (s_iPrevBlock >= 0 && gpoMB[s_iPrevBlock]) MemBlockSet(s_iPrevBlock);
    if (s_iPrevArchiveBlock >= 0) CPAKFileMgr::m_iMemBlock = s_iPrevArchiveBlock;
    CGameGlobals::m_oLoadScreenMode = 1;
    CTRCChecker::SetupForState(6);
    m_iForceVSync = -1;
}

void CIntroMgr::SetupScreen(const char* szPicture, float fFadeIn, float fHold, float fFadeOut, float fInputTime,
                            bool bSkipWithAny, float fPHInputTime) {
    const char* szPath = CLanguageMgr::szProcessLanguageString(szPicture);
    m_poTex = CTexMgr::poLoad(szPath);
    if (m_poTex) {
        m_poTex->m_eMinFilter = E3D_MINF_LINEAR;
        m_poTex->m_eMagFilter = E3D_MAGF_LINEAR;
    } else if (!bPictureOnDisc(szPath)) {
        ERR_Notice("%s: the picture is missing; its screen stays black", szPath);
    }
    // The timings are set even when no picture loaded, so a black screen lasts as long as the
    // picture would have. The strap screen takes 0.5 + 20 + 0.5 = 21 s if nobody skips it.
    m_fFadeInTime = fFadeIn;
    m_fScreenTime = fHold;
    m_fFadeOutTime = fFadeOut;
    m_fInputTime = fInputTime;
    m_bSkipWithAny = bSkipWithAny;
    m_fPHInputTime = fPHInputTime;
    m_fGlobalTime = m_fTime = 0.0f;
    m_eNextState = STATE_FADE_IN;
}

void CIntroMgr::SetupMovie(const char* szMovie, float fInputTime) {
    // Only the pointer is kept and it is read a frame later, so the string must outlive this call;
    // the literals in kMovieSteps do.
    m_szVideoFilename = szMovie;
    m_fInputTime = fInputTime;
    m_bSkipWithAny = false;
    m_fGlobalTime = m_fTime = 0.0f;
    m_eNextState = STATE_MOVIE_START;
}

bool CIntroMgr::bSkipPressed() {
    const IPT_Inputs* poInput = gPeriphController.poGetInput(0);
    // No input object counts as not pressed. The any-button entry is consulted only where the step
    // allows it.
    if (!poInput) return false;
    return poInput->m_aucPressed[kInputA] || (m_bSkipWithAny && poInput->m_aucPressed[IPT_INPUT_ANY]);
}

void CIntroMgr::UpdateScreen(float dt) {
    switch (m_eState) {
        case STATE_FADE_IN:
            m_fTime += dt;
            m_fGlobalTime += dt;
            // A fade time of 0 avoids the division and moves on to the hold in the same update.
            // With 0.5 s, a time of 0.1 s gives a factor of 0.2.
            m_fFactor = m_fFadeInTime > 0.0f ? m_fTime / m_fFadeInTime : 1.0f;
            if (m_fTime >= m_fFadeInTime) {
                m_fTime = 0.0f;
                m_fFactor = 1.0f;
                m_eNextState = STATE_HOLD;
            }
            break;
        case STATE_HOLD:
            m_fTime += dt;
            m_fFactor = 1.0f;
            if (m_fTime >= m_fScreenTime) {
                m_fTime = 0.0f;
                m_eNextState = STATE_FADE_OUT;
            }
            m_fGlobalTime += dt;
            // Skipping is tested only during the hold, but against the time since the fade-in
            // began. For the strap screen, 1.5 s falls about 1 s into the hold, and the full 0.5 s
            // fade-out still follows.
            if (m_fGlobalTime >= m_fInputTime && bSkipPressed()) {
                m_fTime = 0.0f;
                m_eNextState = STATE_FADE_OUT;
            }
            break;
        case STATE_FADE_OUT:
            m_fTime += dt;
            m_fGlobalTime += dt;
            // Counts down from 1: after 0.1 s of a 0.5 s fade the factor is 0.8.
            m_fFactor = m_fFadeOutTime > 0.0f ? 1.0f - m_fTime / m_fFadeOutTime : 0.0f;
            if (m_fTime >= m_fFadeOutTime) {
                m_fFactor = 0.0f;
                m_fTime = 0.0f;
                m_eNextState = STATE_SCREEN_END;
            }
            break;
        default: return;
    }
    // Once the time is reached this is repeated on every remaining frame of the picture, not just
    // once.
    if (m_fGlobalTime >= m_fPHInputTime) CTRCChecker::SetupForState(4);
}

void CIntroMgr::UpdateMovie(float dt) {
    switch (m_eState) {
        case STATE_MOVIE_START:
            CMovie::Create();
            if (CMovie::bInit(m_szVideoFilename, false, false, -1.0f)) {
                CMovie::Play();
                m_eNextState = STATE_MOVIE_PLAYING;
            } else {
                // A movie that cannot be opened goes straight to the end state, which still pairs
                // Finish and Destroy with the Create above and then continues the sequence.
                m_eNextState = STATE_MOVIE_END;
            }
            break;
        case STATE_MOVIE_PLAYING:
            CMovie::Update(dt);
            m_fGlobalTime += dt;
            // A movie that ran out and one that was skipped leave by the same route, so Stop is
            // called for both.
            if (!CMovie::m_bPlaying || (m_fGlobalTime >= m_fInputTime && bSkipPressed())) {
                CMovie::Stop();
                m_eNextState = STATE_MOVIE_END;
            }
            break;
        case STATE_MOVIE_END:
            CMovie::Finish();
            CMovie::Destroy();
            m_eNextState = m_eFNState;
            break;
        default: break;
    }
}

void CIntroMgr::Update(float dt) {
    m_ePrevState = m_eState;
    // A state requested by a handler takes effect on the next call, never within the same one.
    m_eState = m_eNextState;
    RVL_SyncMngr::ForceVSync(static_cast<unsigned int>(m_iForceVSync));
    const bool bEMEA = CLanguageMgr::IsEMEAVersion();
    switch (m_eState) {
        case STATE_START:
        case STATE_START2: m_eNextState = eNextLogical(m_eState); return;
        case STATE_SETUP_STRAP:
            m_eFNState = eNextLogical(m_eState);
            SetupScreen(bFourThree() ? "$LANG$/data/intro/strap_1" : "$LANG$/data/intro/strap_1b", 0.5f, 20.0f, 0.5f,
                        1.5f, true, 1.5f);
            return;
        case STATE_SETUP_LOGO:
        case STATE_SETUP_SECOND:
        case STATE_SETUP_TUTORIAL:
            if (m_eState == STATE_SETUP_LOGO) CTRCChecker::SetupForState(5);
            m_eFNState = eNextLogical(m_eState);
            for (const auto& s : kMovieSteps)
                if (s.eState == m_eState)
                    SetupMovie(bEMEA ? s.szEMEA : s.szOther, bEMEA ? s.fInputEMEA : s.fInputOther);
            return;
        case STATE_SCREEN_END:
            // The textures and archive data must be let go before the block holding them is reset
            // for the next step.
            DropScreenResources();
            MemBlockReset(kBlock);
            m_eNextState = m_eFNState;
            return;
        case STATE_FADE_IN:
        case STATE_HOLD:
        case STATE_FADE_OUT: UpdateScreen(dt); return;
        // Covers the three movie states and also STATE_DONE, which UpdateMovie ignores.
        default: UpdateMovie(dt); return;
    }
}

void CIntroMgr::Render() {
    if (!gDC) return;
    gDC->ResetContext();
    gDC->ClearColor(E3D_Color(0.0f, 0.0f, 0.0f, 1.0f));
    gDC->Enable(E3D_S_COLOR_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    gDC->Viewport(0, 0, SCR_WIDTH, SCR_HEIGHT);
    gDC->Scissor(0, 0, SCR_WIDTH, SCR_HEIGHT);
    gDC->ClearBuffer(3);
    // Set after the clear, so that the clear covers the whole screen rather than the movie's
    // viewport.
    if (m_eState == STATE_MOVIE_PLAYING) LOOP_SetScreenViewport();

    gDC->Enable(E3D_S_TEXTURE);
    gDC->Enable(E3D_S_BLEND);
    gDC->BlendMode(E3D_BM_ALPHA);
    for (E3D_ESetting e :
         {E3D_S_DEPTH_TEST, E3D_S_DEPTH_WRITE, E3D_S_ALPHA_TEST, E3D_S_CULL_FACE, E3D_S_LIGHTING, E3D_S_FOG})
        gDC->Disable(e);
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->LoadIdentity();

    if (m_eState == STATE_FADE_IN || m_eState == STATE_HOLD || m_eState == STATE_FADE_OUT) {
        // The picture is blended over the black clear using m_fFactor, which is what makes it
        // fade. With no texture the clear alone is shown.
        if (m_poTex) RenderQUAD(m_poTex, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, m_fFactor);
    } else if (m_eState == STATE_MOVIE_PLAYING) {
        CMovie::Render();
    } else {
        // Setup, start and end states have nothing to show, so the frames between steps are black.
        RenderQUAD(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x000000, 1.0f);
    }
    gDC->Flush();
    gDC->SwapBuffers();
}
