// The timeline: the strip of coming exercises and rests under the picture, with the tutorial
// button and the song panel.
// Stand-in until the timeline is built: it keeps its fade state and tutorial-button state and
// counts the segments given to it; nothing is drawn.
#pragma once

class CExercise;
class CProfile;

class CTimeline {
public:
    static constexpr int MAX_SEGMENTS = 20;

    // Empty strip, hidden (fade state 2), tutorial button hidden.
    void Init(CProfile* poProfile);
    void Update(float) {}
    void Render() {}
    // An exercise segment; false for null.
    bool bAddExercise(CExercise* poExercise);
    // A rest of iUnits x 15 s; false for no units.
    bool bAddRest(int iUnits);
    void AdvanceHud(float) {}
    void ReinitExercise(bool, bool bShow);
    // bActive: the button fades in (0); otherwise it hides at once (2) or fades out (1).
    void TutorialButtonActive(bool bActive, bool bImmediate);
    void ShowMusicTrack(const char*, float) {}

    int m_iFadeState = 2;  // 0 fading in, 1 fading out, 2 hidden
    int m_iTutorialState = 2;
    int m_iSegmentsAdded = 0;  // every segment given since Init
};
