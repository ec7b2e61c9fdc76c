/*
 * Turns the tracker's faults into messages, arrows, sounds and speech, and shows praise in the
 * same place on screen. Update ages the splash, takes a new fault if none is running, advances the
 * running one and then the fades of the error, correction and praise messages. TakeError opens a
 * fault, UpdateInError times its speech and notices a fix, and EndError clears the tracker and
 * closes the fault. Drawing is separate: iGetQuads turns the shared message and splash state into
 * quads without changing it, and Render draws them.
 */
#include "workout/errormgr.h"

#include "foundation/maths.h"
#include "foundation/random.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/effects/psysmgr.h"
#include "render/texture/manager/texmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "vision/vscreenfx.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/vfeedbacks.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

using game_detail::SayVariant;
using game_detail::VARIANT_SPEECH;

bool CErrorMgr::m_bInError = false;
int CErrorMgr::m_eLastError = 0;
int CErrorMgr::m_eLastErrorBodyPart = 1;
float CErrorMgr::m_fTimeInError = 0.0f;
float CErrorMgr::m_fThrowErrorTime = 0.0f;
bool CErrorMgr::m_bPlayerFixedError = false;
bool CErrorMgr::m_bAudioLaunched = false;
bool CErrorMgr::m_bErrorStartedWithinFirst4Seconds = false;
float CErrorMgr::m_fTimeWithoutError = 0.0f;
float CErrorMgr::m_fTimeToRemoveScreenGlow = 0.0f;
CVFeedbacks* CErrorMgr::m_poVFeedbacks = nullptr;
bool CErrorMgr::m_bCooldownPhase = false;
CTex* CErrorMgr::m_poErrorTex[NUM_ERROR_TEX] = {};
CTex* CErrorMgr::m_poPositiveTex[NUM_POSITIVE_TEX] = {};
int CErrorMgr::m_eErrorMessageState = MSG_HIDDEN;
int CErrorMgr::m_eCorrectionMessageState = MSG_HIDDEN;
int CErrorMgr::m_ePositiveMessageState = MSG_HIDDEN;
float CErrorMgr::m_fErrorMessageTime = 0.0f;
float CErrorMgr::m_fCorrectionMessageTime = 0.0f;
float CErrorMgr::m_fPositiveMessageTime = 0.0f;
float CErrorMgr::m_fErrorMessageOffsetY = 0.0f;
float CErrorMgr::m_fCorrectionMessageOffsetY = 0.0f;
float CErrorMgr::m_fPositiveMessageOffsetY = 0.0f;
CTex* CErrorMgr::m_poCurErrorTex = nullptr;
CTex* CErrorMgr::m_poCurCorrectTex = nullptr;
CTex* CErrorMgr::m_poCurPositiveTex = nullptr;
float CErrorMgr::m_fCorrectionTime = 0.0f;
float CErrorMgr::m_fPositiveTime = 0.0f;
CTex* CErrorMgr::m_poMessageSplash = nullptr;
CTex* CErrorMgr::m_poMessageFullSplash = nullptr;
bool CErrorMgr::m_bSplash = false;
float CErrorMgr::m_fSplashTime = 0.0f;
float CErrorMgr::m_fSplashFact = 0.0f;

namespace {

constexpr int kFeedbackLine = 3;  // the sound line of feedback cues
constexpr int kFollowMe = 6;      // picture index of the follow-me picture

// One row of the fault table; body part 0 matches any.
struct TErrorRow {
    int iError;
    int iBodyPart;
    const char* szSpeech;  // null: nothing is said
    // Index into m_poErrorTex of the correction picture; FAULT_TEX_SLOT is added to get the fault
    // picture.
    int iPicture;
    int eArrow;
};

// The first matching row wins, so a row with body part 0 must stay below the specific rows of its
// fault. Fault 4 with part 5 finds the left arm row, while part 9 falls through to the follow-me
// row. The last row must remain the catch-all.
const TErrorRow kErrorRows[] = {
    {1, 0, "S_ConvErrorNotMoving", 7, NEGFB_OTHER},
    {2, 0, "S_ConvNotAnExercise", kFollowMe, NEGFB_OTHER},
    {3, 0, "S_ConvErrorWrongExercise", kFollowMe, NEGFB_OTHER},
    {4, 1, "S_ConvErrorArmsAndLegs", kFollowMe, NEGFB_OTHER},
    {4, 2, nullptr, kFollowMe, NEGFB_OTHER},
    {4, 3, "S_ConvErrorArms", 2, NEGFB_BOTH_ARMS},
    {4, 4, "S_ConvErrorArmRight", 0, NEGFB_RIGHT_ARM},
    {4, 5, "S_ConvErrorArmLeft", 1, NEGFB_LEFT_ARM},
    {4, 6, "S_ConvErrorLegs", 5, NEGFB_BOTH_LEGS},
    {4, 7, "S_ConvErrorLegRight", 4, NEGFB_RIGHT_LEG},
    {4, 8, "S_ConvErrorLegLeft", 3, NEGFB_LEFT_LEG},
    {4, 0, nullptr, kFollowMe, NEGFB_OTHER},  // 9 and any other body part
    {5, 0, "S_ConvErrorTooFast", 8, NEGFB_OTHER},
    {6, 0, "S_ConvErrorOutOfScreen", 9, NEGFB_OTHER},
    {0, 0, nullptr, kFollowMe, NEGFB_OTHER},  // any other fault
};
constexpr int kNumErrorRows = sizeof kErrorRows / sizeof kErrorRows[0];

const TErrorRow& roErrorRow() {
    // The last row is left out of the search because it is the result when nothing matches.
    for (int i = 0; i < kNumErrorRows - 1; ++i) {
        const TErrorRow& r = kErrorRows[i];
        if (r.iError == CErrorMgr::m_eLastError &&
            (r.iBodyPart == 0 || r.iBodyPart == CErrorMgr::m_eLastErrorBodyPart))
            return r;
    }
    return kErrorRows[kNumErrorRows - 1];
}

struct TSlotPath {
    int iSlot;
    const char* szPath;
};
// Slots without an entry stay null. Fault 4 with part 4, for instance, selects picture 0, which
// has no file here: its message draws no picture, but still gives the splash a rectangle.
const TSlotPath kErrorTexPaths[] = {
    {2, "data/gamedata/feedbacks/pos/pos_arms.tga"},
    {5, "data/gamedata/feedbacks/pos/pos_legs.tga"},
    {6, "data/gamedata/feedbacks/pos/pos_follow_me.tga"},
    {7, "data/gamedata/feedbacks/pos/pos_keep_moving.tga"},
    {12, "data/gamedata/feedbacks/neg/neg_arms.tga"},
    {15, "data/gamedata/feedbacks/neg/neg_legs.tga"},
    {16, "data/gamedata/feedbacks/neg/neg_follow_me.tga"},
    {17, "data/gamedata/feedbacks/neg/neg_keep_moving.tga"},
};
const char* const kPositiveTexPaths[CErrorMgr::NUM_POSITIVE_TEX] = {
    "data/gamedata/feedbacks/pos/superpos_wonderful.tga", "data/gamedata/feedbacks/pos/superpos_perfect.tga",
    "data/gamedata/feedbacks/pos/superpos_nice.tga",      "data/gamedata/feedbacks/pos/superpos_great.tga",
    "data/gamedata/feedbacks/pos/superpos_fantastic.tga", "data/gamedata/feedbacks/pos/superpos_good.tga",
};

CVFeedbacks* poArrows() { return CErrorMgr::m_poVFeedbacks; }

// The arrow is looked up from m_eLastError and m_eLastErrorBodyPart, so switching it off reaches
// the same arrow only while these still describe the fault that switched it on.
void SetArrow(bool bOn) {
    if (poArrows()) poArrows()->SetError(static_cast<eDefineNegFeedback>(CErrorMgr::eGetNegFeedback()), bOn);
}

void PlayCue(const char* szEvent) { CSndSys::PlayEvent(CSndSys::GetEventID(szEvent), kFeedbackLine, -1); }

// A message starts appearing from nothing; one appearing or shown starts disappearing. A hidden
// message stays hidden (it has nothing left to fade out).
void Appear(int& reState, float& rfTime, float& rfDrift) {
    reState = CErrorMgr::MSG_APPEARING;
    rfTime = 0.0f;
    rfDrift = 0.0f;
}
void Disappear(int& reState) {
    if (reState == CErrorMgr::MSG_APPEARING || reState == CErrorMgr::MSG_SHOWN) reState = CErrorMgr::MSG_DISAPPEARING;
}

// One message's fade: shown after FADE_TIME, for fShowTime (0: until told), then fading out.
void UpdateMessage(int& reState, float& rfTime, float& rfDrift, float* pfShowTime, float fShowTime, float fMaxDrift,
                   float dt) {
    switch (reState) {
        case CErrorMgr::MSG_APPEARING:
            rfTime += dt;
            if (rfTime > CErrorMgr::FADE_TIME) {
                // rfTime doubles as the opacity, since iGetQuads divides it by FADE_TIME; holding
                // it at the limit keeps a shown message at exactly 1.
                rfTime = CErrorMgr::FADE_TIME;
                reState = CErrorMgr::MSG_SHOWN;
                if (pfShowTime) *pfShowTime = fShowTime;
            }
            break;
        case CErrorMgr::MSG_SHOWN:
            // The drift grows by 2 units a second. The limit is tested before the step, so the
            // final value may pass it by up to one step.
            if (rfDrift < fMaxDrift) rfDrift += 2.0f * dt;
            // Without a show time, as for the error message, the state stays MSG_SHOWN until other
            // code changes it.
            if (pfShowTime) {
                *pfShowTime -= dt;
                if (*pfShowTime < 0.0f) {
                    *pfShowTime = 0.0f;
                    reState = CErrorMgr::MSG_DISAPPEARING;
                }
            }
            break;
        case CErrorMgr::MSG_DISAPPEARING:
            // The fade runs back from wherever rfTime stands, so a message dismissed halfway
            // through appearing fades from half opacity without a jump.
            rfTime -= dt;
            if (rfTime < 0.0f) {
                rfTime = 0.0f;
                reState = CErrorMgr::MSG_HIDDEN;
                CErrorMgr::m_bSplash = false;
            }
            break;
        default:
            break;
    }
}

// A picture's size in the 640 x 480 space; false for none.
bool bPictureSize(const CTex* poTex, float& rfWidth, float& rfHeight) {
    // On failure the outputs are left untouched, which lets a caller try another picture with the
    // same variables.
    if (!poTex || poTex->usWidth() == 0 || poTex->usHeight() == 0) return false;
    rfWidth = poTex->usWidth();
    rfHeight = poTex->usHeight();
    return true;
}

// The size of the follow-me picture of the slot, else of the other follow-me picture.
bool bFollowMeSize(int iSlot, float& rfWidth, float& rfHeight) {
    // Swaps between the two follow-me slots, the correction one and the fault one, so either can
    // stand in for the other's size.
    const int iOther = iSlot == kFollowMe ? CErrorMgr::FAULT_TEX_SLOT + kFollowMe : kFollowMe;
    return bPictureSize(CErrorMgr::m_poErrorTex[iSlot], rfWidth, rfHeight) ||
           bPictureSize(CErrorMgr::m_poErrorTex[iOther], rfWidth, rfHeight);
}

// A fault begun in the first seconds of the exercise waits while the coach speaks.
bool bWaitForCoach() { return CErrorMgr::m_bErrorStartedWithinFirst4Seconds && CQVZSndMgr::bIsVoicePlaying(); }

}  // namespace

int CErrorMgr::eGetErrorTexture() { return roErrorRow().iPicture; }
int CErrorMgr::eGetNegFeedback() { return roErrorRow().eArrow; }
const char* CErrorMgr::szGetErrorSpeech() { return roErrorRow().szSpeech; }

void CErrorMgr::Init(CVFeedbacks* poArrows) {
    m_bInError = false;
    m_eLastError = 0;
    m_eLastErrorBodyPart = 1;
    m_fTimeInError = 0.0f;
    m_fThrowErrorTime = 0.0f;
    m_bPlayerFixedError = false;
    m_bAudioLaunched = false;
    m_bErrorStartedWithinFirst4Seconds = false;
    m_fTimeWithoutError = 0.0f;
    m_fTimeToRemoveScreenGlow = 0.0f;
    m_bCooldownPhase = false;
    m_eErrorMessageState = m_eCorrectionMessageState = m_ePositiveMessageState = MSG_HIDDEN;
    m_fErrorMessageTime = m_fCorrectionMessageTime = m_fPositiveMessageTime = 0.0f;
    m_fErrorMessageOffsetY = m_fCorrectionMessageOffsetY = m_fPositiveMessageOffsetY = 0.0f;
    m_poCurErrorTex = m_poCurCorrectTex = m_poCurPositiveTex = nullptr;
    m_fCorrectionTime = m_fPositiveTime = 0.0f;
    m_bSplash = false;
    m_fSplashTime = 0.0f;
    m_fSplashFact = 0.0f;

    // kErrorTexPaths fills just some slots; the rest must be null, because null is how the drawing
    // code recognises a missing picture.
    for (CTex*& po : m_poErrorTex) po = nullptr;
    for (const TSlotPath& r : kErrorTexPaths) m_poErrorTex[r.iSlot] = CTexMgr::poLoad(r.szPath, true);
    for (int i = 0; i < NUM_POSITIVE_TEX; ++i) m_poPositiveTex[i] = CTexMgr::poLoad(kPositiveTexPaths[i], true);
    m_poMessageSplash = CTexMgr::poLoad("data/gamedata/feedbacks/textures/MsgSplash.tga", true);
    m_poMessageFullSplash = CTexMgr::poLoad("data/gamedata/feedbacks/textures/MsgFullSplash.tga", true);
    for (CTex* po : {m_poMessageSplash, m_poMessageFullSplash}) {
        if (!po) continue;
        po->m_eSWrapMode = po->m_eTWrapMode = E3D_WM_REPEAT;
        po->m_eMinFilter = E3D_MINF_LINEAR;
        po->m_eMagFilter = E3D_MAGF_LINEAR;
    }
    // May be null: SetArrow and ClearError test it before use.
    m_poVFeedbacks = poArrows;
}

void CErrorMgr::StartSplash() {
    m_bSplash = true;
    m_fSplashTime = SPLASH_TIME;
    m_fSplashFact = 1.0f;
}

void CErrorMgr::Update(float dt) {
    if (m_bSplash) {
        m_fSplashTime -= dt;
        if (m_fSplashTime < 0.0f) {
            m_fSplashTime = 0.0f;
            m_bSplash = false;
        }
        // Falls evenly from 1 to 0 over SPLASH_TIME and drives both the size and the opacity of
        // the splash quads.
        m_fSplashFact = m_fSplashTime / SPLASH_TIME;
    }
    if (!m_bInError) {
        if (CTracker::m_eError != 0)
            TakeError();
        else
            m_fTimeWithoutError += dt;
    }
    // Tested again rather than joined to the branch above, so a fault taken in this call is
    // already advanced by dt.
    if (m_bInError) UpdateInError(dt);
    UpdateMessages(dt);
    if (m_fTimeToRemoveScreenGlow > 0.0f) {
        m_fTimeToRemoveScreenGlow -= dt;
        if (m_fTimeToRemoveScreenGlow < 0.0f) CGVirtualScreen::m_iMsgState = 0;
    }
    CVirtualScreenFX::SetCurrentStreakLevel(CWorkoutCheck::m_fStreakLevel);
    CVirtualScreenFX::SetError(m_bInError);
}

// The tracker's new fault.
void CErrorMgr::TakeError() {
    m_fTimeInError = 0.0f;
    m_bAudioLaunched = false;
    m_bErrorStartedWithinFirst4Seconds = CWorkoutMgr::m_fCurTime <= FIRST_SECONDS;
    m_bPlayerFixedError = false;
    // The fault is copied because the speech, picture and arrow lookups must keep giving the same
    // row until it ends, whatever the tracker reports meanwhile.
    m_eLastError = CTracker::m_eError;
    m_eLastErrorBodyPart = CTracker::m_eBadPerformanceBodyPart;
    m_bInError = true;
    m_fThrowErrorTime = THROW_ERROR_TIME;
    CTracker::m_bReadyToFixError = true;
    m_fTimeWithoutError = 0.0f;
    // In the cool-down a fault is timed and may be spoken about, but gets no cue, picture, splash,
    // arrow or screen state. UpdateInError and EndError make the same distinction.
    if (m_bCooldownPhase) return;
    PlayCue("FB_negative");
    Appear(m_eErrorMessageState, m_fErrorMessageTime, m_fErrorMessageOffsetY);
    // All messages share one anchor, so praise still on screen has to make way for the fault.
    if (m_ePositiveMessageState != MSG_HIDDEN) m_ePositiveMessageState = MSG_DISAPPEARING;
    StartSplash();
    m_poCurErrorTex = m_poErrorTex[FAULT_TEX_SLOT + eGetErrorTexture()];
    SetArrow(true);
    CGVirtualScreen::m_iMsgState = 1;
}

void CErrorMgr::UpdateInError(float dt) {
    m_fTimeInError += dt;
    if (m_fTimeInError > SPEECH_DELAY && !m_bAudioLaunched) {
        if (!bWaitForCoach()) {
            // Some table rows have no speech; the talk timer is reset for them all the same.
            const char* szGroup = m_bCooldownPhase ? "S_ConvCoolDownBad" : szGetErrorSpeech();
            if (szGroup) SayVariant("append speech '%s'", szGroup, VARIANT_SPEECH);
            CGame::ResetTimeToTalkAgain();
        }
        // Set whether or not anything was said, so each fault gets a single chance to speak.
        m_bAudioLaunched = true;
    }
    m_fThrowErrorTime -= dt;
    if (CTracker::m_bPlayerHasFixedError && !m_bPlayerFixedError) {
        // Pushes the countdown below 0, so the fault ends in this same call unless the coach is
        // being waited for. m_bPlayerFixedError keeps the block from running twice for one fault.
        m_fThrowErrorTime = -1.0f;
        m_bPlayerFixedError = true;
        // When the fix comes before the speech is due, the correction replaces the fault message
        // here, because EndError may be held back by the coach's voice.
        if (m_fTimeInError < SPEECH_DELAY && !m_bCooldownPhase) {
            Disappear(m_eErrorMessageState);
            SetArrow(false);
            ShowCorrection();
        }
    }
    // A fault also ends without a fix once THROW_ERROR_TIME has run out; if the tracker then
    // reports one again, Update takes it as new.
    if (m_fThrowErrorTime <= 0.0f && !bWaitForCoach()) EndError();
}

void CErrorMgr::ShowCorrection() {
    Appear(m_eCorrectionMessageState, m_fCorrectionMessageTime, m_fCorrectionMessageOffsetY);
    // The same table row as the fault, without FAULT_TEX_SLOT: fault 4 with part 3 shows slot 2,
    // pos_arms.tga.
    m_poCurCorrectTex = m_poErrorTex[eGetErrorTexture()];
    if (m_ePositiveMessageState != MSG_HIDDEN) m_ePositiveMessageState = MSG_DISAPPEARING;
    StartSplash();
}

void CErrorMgr::EndError() {
    // Update takes a fault whenever the tracker's m_eError is not 0, so the tracker is cleared
    // together with m_bInError.
    CTracker::ClearError(-1.0f);
    m_bInError = false;
    // The fix is praised in words only if the fault lasted long enough for its own speech to be
    // due; a quicker fix gets the cue and the picture alone.
    if (m_bPlayerFixedError && m_fTimeInError > SPEECH_DELAY) {
        SayVariant("append speech '%s'", m_bCooldownPhase ? "S_ConvCoolDownA" : "S_ConvCorrectingError", VARIANT_SPEECH);
        CGame::ResetTimeToTalkAgain();
    }
    if (m_bCooldownPhase) return;
    if (m_bPlayerFixedError) {
        PlayCue("FB_positive");
        CGVirtualScreen::m_iMsgState = 2;
        // Update counts this down and then sets the screen state back to 0.
        m_fTimeToRemoveScreenGlow = SCREEN_GLOW_TIME;
    } else {
        CGVirtualScreen::m_iMsgState = 0;
    }
    Disappear(m_eErrorMessageState);
    SetArrow(false);
    if (m_bPlayerFixedError) ShowCorrection();
}

void CErrorMgr::UpdateMessages(float dt) {
    // The null show time keeps the fault message up until the fault ends or praise replaces it;
    // its drift stops at MAX_ERROR_DRIFT.
    UpdateMessage(m_eErrorMessageState, m_fErrorMessageTime, m_fErrorMessageOffsetY, nullptr, 0.0f, MAX_ERROR_DRIFT,
                  dt);
    // A limit of 1e30 is never reached in practice, so the correction and the praise drift for as
    // long as they are shown.
    UpdateMessage(m_eCorrectionMessageState, m_fCorrectionMessageTime, m_fCorrectionMessageOffsetY, &m_fCorrectionTime,
                  CORRECTION_TIME, 1e30f, dt);
    UpdateMessage(m_ePositiveMessageState, m_fPositiveMessageTime, m_fPositiveMessageOffsetY, &m_fPositiveTime,
                  POSITIVE_TIME, 1e30f, dt);
}

void CErrorMgr::ShowPositiveMessage() {
    Disappear(m_eErrorMessageState);
    Disappear(m_eCorrectionMessageState);
    SetArrow(false);
    // With six pictures a random 0.7 gives 4.2, cut to index 4, the "fantastic" picture.
    int i = static_cast<int>(static_cast<float>(NUM_POSITIVE_TEX) * FM_fRandomUnit());
    if (i >= NUM_POSITIVE_TEX) i = NUM_POSITIVE_TEX - 1;  // a unit value rounded up to 1
    m_poCurPositiveTex = m_poPositiveTex[i];
    Appear(m_ePositiveMessageState, m_fPositiveMessageTime, m_fPositiveMessageOffsetY);
    StartSplash();
    MTH_CPoint3 oPosition(320.0f, 0.0f, 200.0f);
    CPSysMgr::iAddSHPSys(PRAISE_PARTICLES, oPosition, 0.5f, -1.0f);
}

void CErrorMgr::ClearError() {
    CTracker::ClearError(-1.0f);
    m_bInError = false;
    // Hides everything at once, without the fade, cue or correction message that EndError gives.
    m_eErrorMessageState = m_eCorrectionMessageState = m_ePositiveMessageState = MSG_HIDDEN;
    m_fErrorMessageTime = m_fCorrectionMessageTime = m_fPositiveMessageTime = 0.0f;
    CGVirtualScreen::m_iMsgState = 0;
    if (m_poVFeedbacks) m_poVFeedbacks->ClearError();
    m_bSplash = false;
}

// Returns the number of quads written. The caller's array needs room for seven: three messages,
// three splash layers and the full splash.
int CErrorMgr::iGetQuads(TQuad* aoQuads) {
    struct TMessage {
        int eState;
        float fTime, fDrift;
        CTex* poTex;
        int iFollowMeSlot;  // sizes a message without picture
    };
    const TMessage aoMessages[3] = {
        {m_eErrorMessageState, m_fErrorMessageTime, m_fErrorMessageOffsetY, m_poCurErrorTex,
         FAULT_TEX_SLOT + kFollowMe},
        {m_eCorrectionMessageState, m_fCorrectionMessageTime, m_fCorrectionMessageOffsetY, m_poCurCorrectTex, kFollowMe},
        {m_ePositiveMessageState, m_fPositiveMessageTime, m_fPositiveMessageOffsetY, m_poCurPositiveTex, kFollowMe},
    };
    int n = 0;
    bool bRect = false;
    float l = 0.0f, t = 0.0f, r = 0.0f, b = 0.0f;
    // The array order is the drawing order. The last visible message that has a size also leaves
    // its rectangle in l, t, r and b for the splash.
    for (const TMessage& m : aoMessages) {
        if (m.eState == MSG_HIDDEN) continue;
        float w, h;
        if (!bPictureSize(m.poTex, w, h) && !bFollowMeSize(m.iFollowMeSlot, w, h)) continue;
        // A third to each side of the anchor draws the picture at two thirds of its size: 300
        // units wide becomes 200.
        const float hw = w / 3.0f, hh = h / 3.0f;
        l = ANCHOR_X - hw;
        r = ANCHOR_X + hw;
        t = ANCHOR_Y - hh;
        b = ANCHOR_Y + hh;
        bRect = true;
        // The drift shifts the picture towards the top, while the splash keeps the undrifted
        // rectangle.
        if (m.poTex) aoQuads[n++] = {m.poTex, l, t - m.fDrift, r, b - m.fDrift, m.fTime / FADE_TIME};
    }
    if (!m_bSplash || !bRect) return n;
    const float f = m_fSplashFact;
    const float afShare[3] = {1.0f, 0.5f, 0.25f};
    for (float s : afShare) {
        // Three layers spread outwards as they fade. At f = 1 they reach 0, 10 and 15 units beyond
        // the picture with opacities 1, 0.5 and 0.25; as f nears 0 all approach 20 units and
        // vanish.
        const float g = 20.0f * (1.0f - f * s);
        aoQuads[n++] = {m_poMessageSplash, l - g, t - g, r + g, b + g, f * s};
    }
    const float g = 4.0f * (SPLASH_TIME - m_fSplashTime);
    // Here g is four times the seconds elapsed. The opacity starts at 0.5, peaks at 1 after 0.125
    // s and is back at 0 after 0.375 s; from then on -1 suppresses the quad.
    const float fFull = g <= 0.5f ? g + 0.5f : (g <= 1.5f ? 1.0f - (g - 0.5f) : -1.0f);
    if (fFull >= 0.0f) {
        const float e = 20.0f * (1.0f - f);
        aoQuads[n++] = {m_poMessageFullSplash, l - e, t - e, r + e, b + e, fFull};
    }
    return n;
}

void CErrorMgr::Render() {
    if (!gDC) return;
    // Drawn over the scene, whose last material may have left lighting on and several stages and
    // constants programmed that the context's texturing setting does not know of: start from the
    // context's own state (unlit).
    gDC->ResetContext();
    // The messages must cover the scene whatever its depth; the test is enabled again at the end
    // for later drawing.
    gDC->Disable(E3D_S_DEPTH_TEST);
    TQuad aoQuads[MAX_QUADS];
    const int n = iGetQuads(aoQuads);
    if (n > 0) gDC->BlendMode(E3D_BM_ALPHA);
    for (int i = 0; i < n; ++i) {
        const TQuad& q = aoQuads[i];
        // A splash picture that failed to load is left out like any other missing picture.
        if (!q.poTex) continue;
        RenderQUAD(q.poTex, q.fLeft, q.fTop, q.fRight, q.fBottom, 0.0f, 0.0f, 1.0f, 1.0f, 0x00FFFFFFu, q.fAlpha);
    }
    gDC->Enable(E3D_S_DEPTH_TEST);
}
