/*
 * Advances a small text cycle and bakes its current state into a texture: Update moves the panels
 * and the cycle on, then RenderOffscreen draws what that state says. The cycle lives in
 * m_iCurDisplay, m_fShowTime and m_fHold; fGetDisplayAlpha derives the opacity from the time left
 * and stores nothing. Much of this state is static, so all CHud3D objects share it and Init resets
 * it for them. Init has to run first: handles, nodes and the render target start out as missing,
 * and the drawing skips whatever is missing.
 */
#include "workout/hud3d.h"

#include <algorithm>
#include <cstdio>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/fastmath.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "vision/vscreen.h"
#include "workout/game.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

int CHud3D::m_aiBackgroundHandlers[NUM_BACKGROUNDS] = {-1, -1, -1};
SceneNode* CHud3D::m_apoBackgroundNodes[NUM_BACKGROUNDS] = {};
int CHud3D::m_aiAnimHandlers[2 * NUM_BACKGROUNDS] = {-1, -1, -1, -1, -1, -1};
float CHud3D::m_afDisplayTimes[2] = {6.0f, 6.0f};
int CHud3D::m_iCurDisplay = DISPLAY_TIME;
float CHud3D::m_fShowTime = 0.0f;
bool CHud3D::m_bWaitToDisplay = false;
float CHud3D::m_fTimeToDisplay = 0.0f;
float CHud3D::m_fClock = 0.0f;

namespace {

constexpr const char* kFont = "data/others/fonts/Rhomdex20";
constexpr const char* kTarget = "(HUD)";
constexpr const char* kBackgrounds[CHud3D::NUM_BACKGROUNDS] = {
    "data/gamedata/HUD/hud_bg01.xac", "data/gamedata/HUD/hud_bg02.xac", "data/gamedata/HUD/hud_bg03.xac"};
// Two motions per panel, in before out and in the panels' order: panel i finds its pair at 2 * i
// and 2 * i + 1, which PlayBackgroundMotions relies on.
constexpr const char* kAnims[2 * CHud3D::NUM_BACKGROUNDS] = {
    "data/gamedata/HUD/hud_bg01_in.xsm", "data/gamedata/HUD/hud_bg01_out.xsm", "data/gamedata/HUD/hud_bg02_in.xsm",
    "data/gamedata/HUD/hud_bg02_out.xsm", "data/gamedata/HUD/hud_bg03_in.xsm", "data/gamedata/HUD/hud_bg03_out.xsm"};
// PERCENT_TEXTURE is an index into this list, so entry 9 has to stay the percent icon.
constexpr const char* kTextures[CHud3D::NUM_TEXTURES] = {
    "data/gamedata/HUD/Goal_Cardio.tga", "data/gamedata/HUD/Goal_Upper.tga", "data/gamedata/HUD/Goal_Core.tga",
    "data/gamedata/HUD/Goal_Lower.tga",  "data/gamedata/HUD/Goal_Warmup.tga", "data/gamedata/HUD/Time.tga",
    "data/gamedata/HUD/Calories.tga",    "data/gamedata/HUD/Length.tga",     "data/gamedata/HUD/Weight.tga",
    "data/gamedata/HUD/Percent.tga",     "data/gamedata/HUD/Tick.tga"};
constexpr unsigned int kTargetFormat = 9;  // RGBA32
constexpr unsigned int kTargetLevels = 1;
// Must not be less than FADE_TIME: the hold freezes the fade-in where it stands. At 0.5 s the text
// has just reached full opacity; a cut of 0.3 s would leave it at 0.3 / 0.5 = 0.6.
constexpr float kHoldCut = 0.5f;  // a held display stays this far into its time

E3D_Color White(float fAlpha) { return E3D_Color(1.0f, 1.0f, 1.0f, fAlpha); }

// Cell height of the current font at the scale.
float fCellHeight(float fScale) {
    // The scaling stays in force after the return, so a caller sets its own before it draws.
    RASTER_SetScaling(fScale);
    return static_cast<float>(RASTER_iGetCurFontHeight());
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------------------------

void CHud3D::Init(SceneNode* poRoot) {
    m_oFont.Init(kFont);
    // The texts are drawn enlarged, at 1.5 and 2.8, hence the linear filters. A font without a
    // texture is passed over.
    if (m_oFont.m_poTexture) {
        m_oFont.m_poTexture->m_eMinFilter = E3D_MINF_LINEAR;
        m_oFont.m_poTexture->m_eMagFilter = E3D_MAGF_LINEAR;
    }
    CTexMgr::m_bTextureSharing = true;
    // A target left from an earlier Init is kept. If bInit fails, Finish drops the object and
    // leaves null, which RenderOffscreen takes as no baking.
    if (!m_poOffscreen) {
        m_poOffscreen = new GEOM_MatTexUnitManual;
        if (!m_poOffscreen->bInit(kTarget, TARGET_WIDTH, TARGET_HEIGHT, kTargetFormat, kTargetLevels)) Finish();
    }
    for (int i = 0; i < NUM_BACKGROUNDS; ++i) {
        m_aiBackgroundHandlers[i] = CActorMgr::iLoadActor(kBackgrounds[i], poRoot, true);
        const int iHandle = m_aiBackgroundHandlers[i];
        // A negative handle gives a null node, which the code below and Update test before each
        // use.
        m_apoBackgroundNodes[i] = iHandle >= 0 ? CActorMgr::poGetActorSceneNode(iHandle) : nullptr;
    }
    // The third panel stays out of the picture; nothing shows it again.
    if (m_apoBackgroundNodes[2]) m_apoBackgroundNodes[2]->Hide();
    for (int i = 0; i < 2 * NUM_BACKGROUNDS; ++i) m_aiAnimHandlers[i] = CAnimMgr::iLoadAnimation(kAnims[i]);
    for (int i = 0; i < NUM_TEXTURES; ++i) m_apoTextures[i] = CTexMgr::poLoad(kTextures[i], true);

    m_poCurExercise = nullptr;
    m_bHidden = false;
    m_fHideTimer = 0.0f;
    m_bCoolDownMode = false;
    m_bStarted = false;
    m_iCalorieStep = 0;
    m_fRemainingTime = INITIAL_REMAINING_TIME;
    m_fHold = 1.0f;
    m_bWaitToDisplay = false;
    m_fTimeToDisplay = 0.0f;
    m_iCurDisplay = DISPLAY_TIME;
    // With no time left the opacity works out as 0, so the text stays invisible until the first
    // Update starts the display.
    m_fShowTime = 0.0f;
    m_fClock = 0.0f;
}

void CHud3D::Finish() {
    delete m_poOffscreen;
    // Null lets a later Init make a new target and turns a second Finish into a no-op.
    m_poOffscreen = nullptr;
}

// ---- Showing and hiding -------------------------------------------------------------------------

void CHud3D::PlayBackgroundMotions(int iOffset) {
    for (int i = 0; i < NUM_BACKGROUNDS; ++i) {
        // iOffset is 0 for the in motion and 1 for the out motion: panel 1 going out takes entry 2
        // * 1 + 1 = 3.
        const int iAnim = m_aiAnimHandlers[2 * i + iOffset];
        if (m_aiBackgroundHandlers[i] < 0 || iAnim < 0) continue;
        // PlayAnimation is given no actor, so the actor and the loop count have to be chosen
        // before it.
        CAnimMgr::SetActor(m_aiBackgroundHandlers[i]);
        CAnimMgr::SetNumLoops(1);
        CAnimMgr::PlayAnimation(iAnim);
    }
}

// iDisplay indexes m_afDisplayTimes, so it must be 0 or 1. m_fHold is left alone: the caller
// decides whether the display is held.
void CHud3D::StartDisplay(int iDisplay) {
    m_bWaitToDisplay = false;
    m_fTimeToDisplay = 0.0f;
    m_iCurDisplay = iDisplay;
    m_fShowTime = m_afDisplayTimes[iDisplay];
}

void CHud3D::CutShowTime() {
    m_bWaitToDisplay = false;
    // The minimum shortens but never prolongs: 5.5 s becomes 0.5 s, while 0.2 s of a fade already
    // under way stays 0.2 s.
    m_fShowTime = std::min(m_fShowTime, FADE_TIME);
}

void CHud3D::Show() {
    if (!m_bHidden) return;
    // m_fHold keeps its value. If a calorie step came while hidden, the time display therefore
    // runs its 6 s and the calories follow.
    StartDisplay(DISPLAY_TIME);
    PlayBackgroundMotions(0);
    m_bHidden = false;
}

void CHud3D::Hide() {
    // A repeated call must not refill the timer, or the fading text would jump back to full
    // opacity.
    if (m_bHidden) return;
    m_bHidden = true;
    m_fHideTimer = FADE_TIME;
    PlayBackgroundMotions(1);
}

void CHud3D::EnterCoolDownMode() {
    CutShowTime();
    m_bCoolDownMode = true;
}

void CHud3D::AdvanceWorkout(float fDeltaTime) { m_fRemainingTime = std::max(m_fRemainingTime - fDeltaTime, 0.0f); }

// ---- Per frame ----------------------------------------------------------------------------------

void CHud3D::Update(float fDeltaTime) {
    // The clock is read before it advances, so the first frame after Init puts both panels at the
    // origin. x and z swing at different rates, which gives a wandering path instead of a straight
    // line; y stays 0.
    const float t = m_fClock;
    if (m_apoBackgroundNodes[0]) m_apoBackgroundNodes[0]->SetPosition(3.0f * fSin(1.5f * t), 0.0f, 5.0f * fSin(t));
    if (m_apoBackgroundNodes[1])
        m_apoBackgroundNodes[1]->SetPosition(5.0f * fSin(0.9f * t), 0.0f, 3.0f * fSin(1.2f * t));
    m_fClock += fDeltaTime;

    // The 0.4 makes a step count slightly early: about 4.6 calories already give (4.6 + 0.4) / 5 =
    // 1. Comparing for any difference also catches a total that falls back to 0.
    const int iStep = static_cast<int>((CWorkoutCheck::m_oStats.m_fCalories + 0.4f) / CALORIE_STEP);
    if (iStep != m_iCalorieStep) {
        m_iCalorieStep = iStep;
        m_fHold = 0.0f;
        CutShowTime();
    }

    CExercise* poExercise = CWorkoutMgr::poGetCurExercise();
    // True on the first Update after Init. That frame only starts the display; its time is not
    // taken off.
    if (!m_poCurExercise && !m_bStarted) {
        m_bStarted = true;
        StartDisplay(DISPLAY_TIME);
    } else if (m_bHidden) {
        // While hidden the cycle stands still and just the hide fade runs on.
        m_fHideTimer -= fDeltaTime;
    } else {
        UpdateDisplayCycle(fDeltaTime);
    }
    m_poCurExercise = poExercise;
}

// Alternates between running a display down and a pause before the next one. The pause is set to
// 0, so the change comes on the next update that has a positive time step.
void CHud3D::UpdateDisplayCycle(float fDeltaTime) {
    if (m_bWaitToDisplay) {
        m_fTimeToDisplay -= fDeltaTime;
        if (m_fTimeToDisplay >= 0.0f) return;
        int iNext = m_iCurDisplay + 1;
        if (iNext > DISPLAY_CALORIES) {
            iNext = DISPLAY_TIME;
            // Back at the time display the hold returns, so the calories show once per step.
            m_fHold = 1.0f;
        }
        // In the cool-down every change leads to the held time display, even when the calories
        // would be next.
        if (m_bCoolDownMode) {
            iNext = DISPLAY_TIME;
            m_fHold = 1.0f;
        }
        StartDisplay(iNext);
        return;
    }
    m_fShowTime -= fDeltaTime;
    if (m_fShowTime < 0.0f) {
        m_bWaitToDisplay = true;
        m_fTimeToDisplay = 0.0f;
    }
    // The hold pins the time left at 6 - 0.5 = 5.5 s. It comes after the expiry test and clears
    // the wait flag, so even one very long frame cannot end a held display. Once a calorie step
    // sets m_fHold to 0, the time runs out normally.
    const float fHeld = m_afDisplayTimes[m_iCurDisplay] - kHoldCut;
    if (m_fHold != 0.0f && m_fShowTime < fHeld) {
        m_fShowTime = fHeld;
        m_bWaitToDisplay = false;
    }
}

float CHud3D::fGetDisplayAlpha() const {
    // e is the time since the display started. With 6 s in all, 5.8 s left gives 0.2 / 0.5 = 0.4,
    // 3 s left gives 1, and 0.2 s left gives 0.4 again.
    const float e = m_afDisplayTimes[m_iCurDisplay] - m_fShowTime;
    float fAlpha = e < FADE_TIME ? e / FADE_TIME : (m_fShowTime > FADE_TIME ? 1.0f : m_fShowTime / FADE_TIME);
    if (m_bHidden) fAlpha *= m_fHideTimer / FADE_TIME;
    // The hide timer goes on falling below 0: a faded-out text stays invisible.
    return std::max(fAlpha, 0.0f);
}

// ---- The picture --------------------------------------------------------------------------------

void CHud3D::FormatTime(float fSeconds, char* szOut, int iSize) {
    // Fractions are cut off: 65.9 s becomes 65, is printed as " 1: 5" and ends up as "01:05".
    const int iWhole = static_cast<int>(std::max(fSeconds, 0.0f));
    std::snprintf(szOut, static_cast<size_t>(iSize), "%2i:%2i", iWhole / 60, iWhole % 60);
    for (int i = 0; i < 8 && i < iSize && szOut[i]; ++i)
        if (szOut[i] == ' ') szOut[i] = '0';
}

int CHud3D::iGetPercent() {
    const CWorkoutStats& s = CWorkoutCheck::m_oStats;
    // Avoids dividing by 0. A sum of 45 over 60 frames gives 0.75 and so 75; the result is cut to
    // a whole number and has no upper limit.
    if (s.m_iFramesCounted <= 0) return 0;
    const float fRatio = s.m_fPerformanceSum / static_cast<float>(s.m_iFramesCounted);
    return fRatio < 0.0f ? 0 : static_cast<int>(100.0f * fRatio);
}

void CHud3D::RenderOffscreen() {
    if (!gDC) return;
    gDC->ResetContext();
    RASTER_SetScaling(SMALL_SCALE);
    // The raster font is global state, so the previous one is kept and put back below, whether or
    // not the baking starts.
    CRasterFont* poPrevious = RASTER_poGetCurrentRasterFont();
    RASTER_SetFont(&m_oFont);
    if (m_poOffscreen && m_poOffscreen->bStartBaking(E3D_TRS_COLOR, false)) {
        gDC->Enable(E3D_S_BLEND);
        gDC->BlendMode(E3D_BM_ALPHA);
        gDC->Disable(E3D_S_DEPTH_TEST);
        // Covers the whole target with opaque black. Blending is on, so without this the last
        // frame's text would show through.
        RenderQUAD(nullptr, 0.0f, 0.0f, static_cast<float>(TARGET_WIDTH), static_cast<float>(TARGET_HEIGHT), 0.0f,
                   0.0f, 1.0f, 1.0f, 0u, 1.0f);
        // The percent ignores the display's own fades, so it does not blink when time and calories
        // change places.
        const float fFixedAlpha = m_bHidden ? std::max(m_fHideTimer / FADE_TIME, 0.0f) : 1.0f;
        DrawTexts(fGetDisplayAlpha(), fFixedAlpha);
        m_poOffscreen->bEndBaking(true, E3D_TRS_COLOR, false);
    }
    RASTER_SetFont(poPrevious);
    RASTER_SetScaling(1.0f);

    // Runs even when nothing was baked, so the panel's colours keep following the messages.
    const int iPanel = m_aiBackgroundHandlers[0];
    if (CAnimatedModel* poModel = iPanel >= 0 ? CActorMgr::poGetActorModel(iPanel) : nullptr) {
        // The virtual screen's message colour: a fault tints the panel, a correction glows green.
        poModel->SetShaderParameter(SHADER_PARAM_CUSTOM2, CGVirtualScreen::m_oMsgCustomParam);
        poModel->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

// The display's text, then the percent and its icon, all at scale 2.8 but "Cal.".
void CHud3D::DrawTexts(float fAlpha, float fFixedAlpha) {
    // Measuring leaves the large scale set, so each text below sets its scale again. Half a cell
    // height is taken off to centre a line on its y.
    const float fSmall = fCellHeight(SMALL_SCALE), fLarge = fCellHeight(LARGE_SCALE);
    char szText[32];
    if (m_iCurDisplay == DISPLAY_TIME) {
        FormatTime(m_fRemainingTime, szText, sizeof szText);
        RASTER_SetScaling(LARGE_SCALE);
        RASTER_TextXY(0.0f, 64.0f - fLarge / 2.0f, szText, White(fAlpha), true, true);
    } else {
        RASTER_SetScaling(SMALL_SCALE);
        RASTER_TextXY(0.0f, 32.0f - fSmall / 2.0f, "Cal.", White(fAlpha), true, true);
        std::snprintf(szText, sizeof szText, " %.1f", CWorkoutCheck::m_oStats.m_fCalories);
        RASTER_SetScaling(LARGE_SCALE);
        RASTER_TextXY(0.0f, 12.0f + fSmall / 2.0f, szText, White(fAlpha), true, true);
    }

    RASTER_SetScaling(LARGE_SCALE);
    std::snprintf(szText, sizeof szText, "%d", iGetPercent());
    // The width of three digits is reserved and the number is pushed to its right edge. If "000"
    // took 120 and "75" took 80, the number would start at 40 and still end at 120, where the icon
    // begins, so the icon does not move as digits come and go. The icon's span of 147 to 237 has
    // its middle at 192, like the number.
    const float fW = static_cast<float>(RASTER_iGetTextLen("000", -1));
    const float fX = fW - static_cast<float>(RASTER_iGetTextLen(szText, -1));
    RASTER_TextXY(fX, 192.0f - fLarge / 2.0f, szText, White(fFixedAlpha), true, true);
    if (CTex* poIcon = m_apoTextures[PERCENT_TEXTURE])
        RenderQUAD(poIcon, fW, 147.0f, fW + 90.0f, 237.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFu, fFixedAlpha);
}

void CHud3D::RenderToTexture() { CGame::m_oHud3D.RenderOffscreen(); }
