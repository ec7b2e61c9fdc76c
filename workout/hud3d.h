// The heads-up display: three animated background panels floating beside the coach, and the
// render target "(HUD)" that the first panel's material shows, redrawn every frame with the
// remaining workout time or the calories burnt, and the player's percent.
//
// The time display is held on screen; each time the calories cross a step of 5 it fades out
// within half a second, the calories show for 6 s, and the time comes back and is held again.
// In the cool-down the time returns and stays. Show and Hide play the panels' in and out
// motions; while hidden the texts fade out over the hide timer's half second.
//
// A missing texture or font leaves its element undrawn; a missing panel leaves that panel unseen
// while the picture is still baked.
#pragma once

#include "render/text/rasterfont.h"

class CExercise;
class CTex;
class GEOM_MatTexUnitManual;
class SceneNode;

class CHud3D {
public:
    static constexpr int NUM_BACKGROUNDS = 3;
    static constexpr int NUM_TEXTURES = 11;
    static constexpr int PERCENT_TEXTURE = 9;
    static constexpr int TARGET_WIDTH = 640;
    static constexpr int TARGET_HEIGHT = 480;
    static constexpr float INITIAL_REMAINING_TIME = 900.0f;
    static constexpr float FADE_TIME = 0.5f;  // display fades, the hide timer
    static constexpr float CALORIE_STEP = 5.0f;
    static constexpr float SMALL_SCALE = 1.5f;
    static constexpr float LARGE_SCALE = 2.8f;
    enum EDisplay { DISPLAY_TIME = 0, DISPLAY_CALORIES = 1 };

    // Does nothing: Init makes the display ready.
    CHud3D() {}
    CHud3D(const CHud3D&) = delete;
    CHud3D& operator=(const CHud3D&) = delete;

    // Loads the font, the render target, the panels under the node (the third one hidden), their
    // motions and the textures; shown, 900 s remaining, the time display held.
    void Init(SceneNode* poRoot);
    // Lets go of the render target.
    void Finish();
    // Only while hidden: the time display from its start, the panels' in motions.
    void Show();
    // Only while shown: the hide timer starts, the panels' out motions.
    void Hide();
    // The current display ends within half a second; from then on only the time shows.
    void EnterCoolDownMode();
    void SetWorkoutLength(float fSeconds) { m_fRemainingTime = fSeconds; }
    // Counts the elapsed time off the remaining time, not below 0.
    void AdvanceWorkout(float fDeltaTime);
    float fGetRemainingWorkoutTime() const { return m_fRemainingTime; }
    // Sway of the panels, the calorie step and the display cycle.
    void Update(float fDeltaTime);
    // Opacity of the current display's text: fades of half a second at its start and its end,
    // times the hide fade while hidden; never below 0.
    float fGetDisplayAlpha() const;
    // Bakes the picture into the render target and sets the first panel's shader parameters.
    void RenderOffscreen();
    // The render-to-texture pass's entry: RenderOffscreen of the workout logic's display.
    static void RenderToTexture();

    // "MM:SS" of the whole seconds, blanks as zeros; the remaining time past the end is 0.
    static void FormatTime(float fSeconds, char* szOut, int iSize);
    // Whole percent of the workout's mean performance; 0 before any counted frame.
    static int iGetPercent();

    CRasterFont m_oFont;
    CTex* m_apoTextures[NUM_TEXTURES] = {};
    CExercise* m_poCurExercise = nullptr;
    bool m_bHidden = true;
    float m_fHideTimer = 0.0f;
    float m_fRemainingTime = INITIAL_REMAINING_TIME;
    bool m_bCoolDownMode = false;
    float m_fHold = 1.0f;  // not 0: the time display stays
    int m_iCalorieStep = 0;
    bool m_bStarted = false;
    GEOM_MatTexUnitManual* m_poOffscreen = nullptr;

    static int m_aiBackgroundHandlers[NUM_BACKGROUNDS];  // actor handles, -1 missing
    static SceneNode* m_apoBackgroundNodes[NUM_BACKGROUNDS];
    static int m_aiAnimHandlers[2 * NUM_BACKGROUNDS];  // in and out of each panel
    static float m_afDisplayTimes[2];
    static int m_iCurDisplay;
    static float m_fShowTime;  // left for the current display
    static bool m_bWaitToDisplay;
    static float m_fTimeToDisplay;  // pause between displays
    static float m_fClock;          // drives the sway

private:
    void PlayBackgroundMotions(int iOffset);
    void StartDisplay(int iDisplay);
    void CutShowTime();
    void UpdateDisplayCycle(float fDeltaTime);
    void DrawTexts(float fAlpha, float fFixedAlpha);
};
