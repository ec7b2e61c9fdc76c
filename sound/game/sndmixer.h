// The levels of the nine sound lines: a user volume per line times two mix-fade states that
// move all nine lines together over a timed linear fade (state 0 the master mix: phase fades,
// muting, movies, the coach script's amplitudes, the workout music's crossfade; state 1 the
// ducking under the coach's voice). Every change is pushed to the lines' engine volumes in dB.
#pragma once

enum TSndLine : int {
    SND_LINE_COUNT = 9,
};

// A mix-fade state. Callers copy state 0's current volumes as nine consecutive floats before
// they lower the mix and hand the copy back to Set afterwards.
struct TSndMixFadeState {
    float m_afTargetVols[SND_LINE_COUNT];
    float m_afStartVols[SND_LINE_COUNT];  // the current volumes when the fade began
    float m_afCurVols[SND_LINE_COUNT];
    float m_fElapsed;   // seconds
    float m_fDuration;  // seconds
    bool m_bActive;     // a fade is in progress
};

class CSndMixer {
public:
    static constexpr int NUM_FADE_STATES = 2;  // 0 the master mix, 1 the voice ducking
    static constexpr float SILENCE_DB = -96.0f;

    // Every volume of both states and every user volume 1.0, no fade; pushed.
    static void Init();
    // Sets the state's nine volumes: as a fade over fTime when |fTime| > 0.001 s, else at once
    // (the current volumes only: a fade of the state still running puts its own back at the next
    // Update). Pushed.
    static void Set(const float* pfVolumes, float fTime, int iState);
    // Set with all nine volumes 1.0 (Reset) or 0.0 (Down).
    static void Reset(float fTime, int iState);
    static void Down(float fTime, int iState);
    // Advances both states' fades by the frame time and pushes: a fade's current volumes come
    // from the elapsed time before it advances, so the first Update after a Set leaves them at
    // the start volumes.
    static void Update(float fDt);
    // Stores the user volume (0 to 1) of a line; it is heard from the next push on.
    static void SetUserVol(TSndLine eLine, float fVolume);

    // The level a final linear volume is sent at: -96 dB up to 0.001, else 10 × ln(volume). The
    // natural logarithm gives a slightly steeper curve than 20 × log10; 0.8 is about -2.23 dB.
    static float fVolumeToDb(float fVolume);
    // A level in dB as a linear volume for Set: the inverse of fVolumeToDb, 0 at -96 dB and below.
    static float fDbToVolume(float fDb);

    static float m_afUserVols[SND_LINE_COUNT];
    static TSndMixFadeState m_oMFS[NUM_FADE_STATES];
    static float m_afFinalVols[SND_LINE_COUNT];  // the last final volume of each line
    // The levels last sent to the lines (dB) and the number of pushes (tools).
    static float m_afLineDbs[SND_LINE_COUNT];
    static long m_lPushCount;

private:
    static void Push();
};
