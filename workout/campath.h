// Camera paths: eight key-framed curves loaded from ".cam" files and played by an animated camera.
// Stand-in until camera paths are built: a path keeps its name, kind and duration (the curves
// are read for their key times only); the animated camera runs the playback clock of a path
// with its eased starts and stops, and evaluates nothing.
#pragma once

class CCamSequence {
public:
    static constexpr int NAME_SIZE = 128;
    static constexpr int NUM_CURVES = 8;
    enum { KIND_EMPTY = 0, KIND_ACAM = 1, KIND_ACAF = 2 };

    CCamSequence() { Clear(); }
    // Empty: kind 0, duration 0; the name stays.
    void Clear() {
        m_fDuration = 0.0f;
        m_iKind = KIND_EMPTY;
    }

    float m_fDuration = 0.0f;  // the greatest last-key time of the curves once each starts at 0
    int m_iKind = KIND_EMPTY;
    char m_szName[NAME_SIZE] = "";
};

class CAnimCamera {
public:
    CAnimCamera() { Init(); }
    // No path, not paused, ease times 2.5 s, no easing running.
    void Init();
    // Advances the playback clock by the frame time, scaled while easing in or out.
    void Update(float fDeltaT);

    // Plays the path from its start (eased in over the smooth-in time).
    void PlaySequence(CCamSequence* poSequence, bool bLoop);
    // Eases out over the smooth-out time, then drops the path.
    void StopSequence();
    // true: eases out, then pauses; false: eases in again.
    void PauseSequence(bool bPause);
    void SetSmoothInTime(float fSeconds) { m_fEaseInTime = fSeconds; }
    void SetSmoothOutTime(float fSeconds) { m_fEaseOutTime = fSeconds; }

    CCamSequence* poGetSequence() const { return m_poSequence; }
    float fGetTime() const { return m_fTime; }
    bool bIsPaused() const { return m_bPaused; }

    // Loads the path into the sequence: the file must be found, start with "ACAM" or "ACAF" and
    // version 1, and hold its eight curves. false on failure, the sequence then empty.
    static bool bImportSequence(const char* szPath, CCamSequence* poSequence, float fScale);

private:
    CCamSequence* m_poSequence = nullptr;
    float m_fTime = 0.0f;
    bool m_bPaused = false;
    bool m_bStopWhenEasedOut = false;
    bool m_bLoop = false;
    float m_fEaseInTime = 2.5f;
    float m_fEaseOutTime = 2.5f;
    float m_fEaseInElapsed = -1.0f;  // -1: not easing
    float m_fEaseOutElapsed = -1.0f;
};
