// The timeline: the strip of exercises and rests near the bottom of the workout picture. Time
// flows from right to left: each segment is as wide as its duration (20 pixels a second) and the
// strip scrolls left under the cursor arrows at x 275. The name box on the left shows the current
// segment's name, cross-fading to the next one as it reaches the cursor, with an equipment icon
// before names that need one; each change of segment flashes the box and the arrows for a second.
// The timeline also carries the tutorial button and the song panel.
//
// Everything is drawn in the 640 x 480 screen space with screen quads and raster text. Segment
// quads are kept inside a depth band (y 390-460, right of x 150) laid down first. A texture that
// did not load leaves its element out; without the names' font no name is drawn.
#pragma once

class CExercise;
class CProfile;
class CRasterFont;
class CTex;
class DIC_NewDictionary;

struct TTimelineSegment {
    static constexpr int NAME_SIZE = 256;

    float fX;        // left edge on the screen
    float fWidth;    // 20 x duration
    char szName[NAME_SIZE];
    float fDuration;  // seconds
    int iEquipment;   // EXEQUIP_* of the exercise; 0 for a rest
};

class CTimeline {
public:
    static constexpr int MAX_SEGMENTS = 20;
    static constexpr int MUSIC_TRACK_SIZE = 40;
    static constexpr float PIXELS_PER_SECOND = 20.0f;
    static constexpr float REST_UNIT_SECONDS = 15.0f;
    static constexpr float STRIP_TOP = 400.0f;
    static constexpr float STRIP_HEIGHT = 36.0f;
    static constexpr float CURSOR_X = 275.0f;
    static constexpr float FIRST_EXERCISE_X = 120.0f;
    static constexpr float APPROACH_RANGE = 125.0f;
    static constexpr float STRIPE_WIDTH = 17.0f;
    static constexpr float TEXTURE_SPAN = 1280.0f;  // strip pixels a texture repeat covers
    static constexpr float SCROLL_U_PER_SECOND = 0.075f;
    static constexpr float NAME_BOX[4] = {45.0f, 383.0f, 280.0f, 457.0f};
    static constexpr float TOP_ARROW[4] = {260.0f, 390.0f, 276.0f, 406.0f};
    static constexpr float BOTTOM_ARROW[4] = {260.0f, 432.0f, 276.0f, 448.0f};
    static constexpr float NAME_CENTER_X = 162.5f;  // middle of the name box
    static constexpr float NAME_CENTER_Y = 425.0f;  // middle of the name box + 5
    static constexpr float NAME_SLIDE = 18.0f;
    static constexpr float APPARATUS_DISPLACEMENT = 15.0f;
    static constexpr float ICON_SIZE = 32.0f;
    static constexpr float SPLASH_GROWTH = 20.0f;
    static constexpr float TUTORIAL_X = 185.0f, TUTORIAL_Y = 375.0f;
    static constexpr float TUTORIAL_SCALE_X = 1.3f, TUTORIAL_SCALE_Y = 1.2f;
    static constexpr float MUSIC_PARKED_X = -288.0f;
    static constexpr float MUSIC_SPEED = 300.0f;  // pixels a second
    static constexpr float TEXT_SCALE = 0.7f;
    static constexpr float FADE_SPEED = 2.0f;  // alpha a second

    enum EFade { FADE_IN = 0, FADE_OUT = 1, HIDDEN = 2, SHOWN = 3 };
    enum EMusic { MUSIC_PARKED = 0, MUSIC_SLIDE_IN = 1, MUSIC_HOLD = 2, MUSIC_SLIDE_OUT = 3 };

    // Does nothing: Init makes the timeline ready.
    CTimeline() {}

    // Loads the textures, keeps the profile, empties the strip; hidden, the song panel parked,
    // no splash, the tutorial button hidden.
    void Init(CProfile* poProfile);
    // Appends a segment; false, with nothing changed, when the strip holds MAX_SEGMENTS or for a
    // null exercise (no units of rest). The first segment becomes current, an exercise at x 120,
    // a rest at the cursor; each later one follows its predecessor.
    bool bAddExercise(CExercise* poExercise);
    bool bAddRest(int iUnits);
    // Runs the segment clock and scrolls the strip. The current segment is over once the clock
    // is strictly past its duration: the surplus carries into the next one and the splash
    // starts; at most one finished segment stays on the strip.
    void AdvanceHud(float fDeltaTime);
    // Clock back to 0 and the current segment (the next one with bNext, when there is one) to
    // the cursor; bShow starts a fade-in.
    void ReinitExercise(bool bNext, bool bShow);
    // Fades, song panel, approach of the next segment, splash and tutorial button; nothing at
    // all while hidden.
    void Update(float fDeltaTime);
    // bActive: the button fades in; otherwise it hides at once (bImmediate) or fades out.
    void TutorialButtonActive(bool bActive, bool bImmediate);
    // Shows the song's name (its first 39 characters) on the panel, which slides in, holds for
    // the seconds and slides out again.
    void ShowMusicTrack(const char* szName, float fSeconds);
    // Draws the timeline over the picture; nothing while hidden.
    void Render();

    // The sentences and the names' font, handed down at start-up by the persistent data; names
    // fall back on the exercises' own and "Rest" without them.
    static DIC_NewDictionary* ms_poDictionary;
    static DIC_NewDictionary* ms_poExerDictionary;
    static CRasterFont* ms_poNameFont;

    int m_iNumSegments = 0;
    float m_fSegmentTime = 0.0f;
    int m_iCurSegment = -1;
    CTex* m_apoLayers[3] = {};
    CTex* m_poMusicTex = nullptr;
    CTex* m_poNameBoxTex = nullptr;
    CTex* m_poArrowTex = nullptr;
    CTex* m_poArrowSplashTex = nullptr;
    CTex* m_poNameBoxSplashTex = nullptr;
    CTex* m_apoEquipTex[5] = {};
    CTex* m_poTutorialTex = nullptr;
    float m_fScrollU = 0.0f;
    TTimelineSegment m_aoSegments[MAX_SEGMENTS] = {};
    CProfile* m_poProfile = nullptr;
    float m_fAlpha = 0.0f;
    int m_iFadeState = HIDDEN;  // the workout logic writes FADE_IN or FADE_OUT
    char m_szMusicTrack[MUSIC_TRACK_SIZE] = "";
    int m_iMusicState = MUSIC_PARKED;
    float m_fMusicX = MUSIC_PARKED_X;
    float m_fMusicTime = 0.0f;
    float m_fApproach = 1.0f;  // next segment: 1 at x 400 or beyond, 0 at the cursor
    bool m_bSplash = false;
    float m_fSplashTime = 1.0f;
    float m_fSplash = 0.0f;  // strength drawn, 1 down to 0
    int m_iTutorialState = HIDDEN;
    float m_fTutorialAlpha = 0.0f;

private:
    bool bAddSegment(const char* szName, float fDuration, int iEquipment, bool bRest);
    // The current segment's slot when it is on the strip, else null.
    const TTimelineSegment* poCurrent() const;
    const TTimelineSegment* poNext() const;
    void Rechain();
    void DropFirstSegment();
    void RenderDepthMask() const;
    void RenderSegment(int i) const;
    void RenderBoxAndArrows() const;
    void RenderSplash() const;
    void RenderNames() const;
    void RenderMusicPanel() const;
    void RenderTutorialButton() const;
};
