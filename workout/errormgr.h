// The error feedback: turns a movement fault the tracker reports into a sound cue, a message
// picture that fades in with a splash, an arrow on the coach, a glow of the virtual screen and,
// when the fault lasts, a spoken correction; answers a fix with a correction message and a
// positive cue, and shows the praise pictures the workout logic and the streaks ask for.
//
// Faults (CTracker::m_eError): 1 not moving, 2 not an exercise, 3 wrong exercise, 4 a body part
// (CTracker::m_eBadPerformanceBodyPart 1 arms and legs, 2, 3 arms, 4 right arm, 5 left arm,
// 6 legs, 7 right leg, 8 left leg, 9), 5 too fast, 6 out of the screen. Each fault and body part
// gives a speech group, a picture index (0 to 9) and an arrow kind (eDefineNegFeedback); a fault
// or body part outside the table takes its last row. Picture slots 0 to 9 hold the correction
// pictures and 10 to 19 the fault pictures of each index; only indexes 2, 5, 6 and 7 have
// pictures, and an empty slot is never drawn: its message shows only its splash, around a
// rectangle of the follow-me picture's size.
#pragma once

class CTex;
class CVFeedbacks;

class CErrorMgr {
public:
    static constexpr int NUM_ERROR_TEX = 20;
    static constexpr int FAULT_TEX_SLOT = 10;  // fault pictures follow the correction pictures
    static constexpr int NUM_POSITIVE_TEX = 6;
    static constexpr float ANCHOR_X = 467.0f;
    static constexpr float ANCHOR_Y = 125.0f;
    static constexpr float THROW_ERROR_TIME = 6.0f;   // a fault not fixed is dropped after it
    static constexpr float SPEECH_DELAY = 1.0f;       // a fault lasting longer is spoken about
    static constexpr float FIRST_SECONDS = 4.0f;      // a fault begun this early waits for the coach
    static constexpr float FADE_TIME = 0.2f;          // messages fade in and out
    static constexpr float CORRECTION_TIME = 0.5f;    // the correction message is shown
    static constexpr float POSITIVE_TIME = 2.0f;      // the praise message is shown
    static constexpr float MAX_ERROR_DRIFT = 6.0f;    // the fault message rises no higher
    static constexpr float SPLASH_TIME = 0.5f;
    static constexpr float SCREEN_GLOW_TIME = 2.5f;   // the correction glow of the virtual screen
    static constexpr int PRAISE_PARTICLES = 43;

    enum eMessageState { MSG_APPEARING = 0, MSG_SHOWN = 1, MSG_DISAPPEARING = 2, MSG_HIDDEN = 3 };

    // Resets every member, loads the pictures (a missing one leaves its slot empty), sets the
    // splash pictures' sampling and keeps the arrows (may be null).
    static void Init(CVFeedbacks* poArrows);
    static void Update(float dt);
    // The messages and the splash in screen space, the depth test off.
    static void Render();
    // The fault and correction messages go, a random praise picture comes with a splash and a
    // burst of particles.
    static void ShowPositiveMessage();
    // Drops the current fault at once: nothing shown, no arrow, no glow.
    static void ClearError();
    // Faults are answered with the cool-down's own speech and nothing else; until the next Init.
    static void EnterCoolDown() { m_bCooldownPhase = true; }

    // The fault table for m_eLastError and m_eLastErrorBodyPart: the picture index, the arrow
    // kind and the speech group (null: the coach says nothing).
    static int eGetErrorTexture();
    static int eGetNegFeedback();
    static const char* szGetErrorSpeech();

    // One quad Render draws: picture (null for none), corners in the 640 x 480 space, opacity.
    struct TQuad {
        CTex* poTex;
        float fLeft, fTop, fRight, fBottom;
        float fAlpha;
    };
    static constexpr int MAX_QUADS = 7;
    // The quads of the current frame in drawing order; their count.
    static int iGetQuads(TQuad* aoQuads);

    static bool m_bInError;
    static int m_eLastError;
    static int m_eLastErrorBodyPart;
    static float m_fTimeInError;
    static float m_fThrowErrorTime;
    static bool m_bPlayerFixedError;
    static bool m_bAudioLaunched;
    static bool m_bErrorStartedWithinFirst4Seconds;
    static float m_fTimeWithoutError;
    static float m_fTimeToRemoveScreenGlow;
    static CVFeedbacks* m_poVFeedbacks;
    static bool m_bCooldownPhase;
    static CTex* m_poErrorTex[NUM_ERROR_TEX];
    static CTex* m_poPositiveTex[NUM_POSITIVE_TEX];

    static int m_eErrorMessageState;
    static int m_eCorrectionMessageState;
    static int m_ePositiveMessageState;
    static float m_fErrorMessageTime;
    static float m_fCorrectionMessageTime;
    static float m_fPositiveMessageTime;
    static float m_fErrorMessageOffsetY;
    static float m_fCorrectionMessageOffsetY;
    static float m_fPositiveMessageOffsetY;
    static CTex* m_poCurErrorTex;
    static CTex* m_poCurCorrectTex;
    static CTex* m_poCurPositiveTex;
    static float m_fCorrectionTime;
    static float m_fPositiveTime;

    static CTex* m_poMessageSplash;
    static CTex* m_poMessageFullSplash;
    static bool m_bSplash;
    static float m_fSplashTime;
    static float m_fSplashFact;

private:
    static void TakeError();
    static void UpdateInError(float dt);
    static void EndError();
    static void ShowCorrection();
    static void UpdateMessages(float dt);
    static void StartSplash();
};
