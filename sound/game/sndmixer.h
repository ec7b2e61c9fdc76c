// Stand-in until the sound lines and mixer are built: the user volumes and the levels a fade
// goes to are stored; nothing fades.
#pragma once

enum TSndLine : int {
    SND_LINE_COUNT = 9,
};

class CSndMixer {
public:
    static constexpr int NUM_FADE_STATES = 2;  // 0 the user mix, 1 the voice ducking

    static void Init();
    static void Update(float) {}
    // All nine lines of the fade state to 0 (Down) or to 1 (Reset) over the time.
    static void Down(float fTime, int iFadeState);
    static void Reset(float fTime, int iFadeState);
    // Stores the user volume (0 to 1) of a line; it reaches the engine with the next push.
    static void SetUserVol(TSndLine eLine, float fVolume);
    // Fades the nine lines of the fade state to the levels over the time.
    static void Set(const float* pfLevels, float fTime, int iFadeState);

    static float m_afUserVols[SND_LINE_COUNT];
    // The levels the last Set of each fade state goes to, and its fade time.
    static float m_aafLevels[NUM_FADE_STATES][SND_LINE_COUNT];
    static float m_afFadeTimes[NUM_FADE_STATES];
};
