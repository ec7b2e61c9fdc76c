// Stand-in until the sound lines and mixer are built: only the user volumes exist.
#pragma once

enum TSndLine : int {
    SND_LINE_COUNT = 9,
};

class CSndMixer {
public:
    // Stores the user volume (0 to 1) of a line; it reaches the engine with the next push.
    static void SetUserVol(TSndLine eLine, float fVolume);

    static float m_afUserVols[SND_LINE_COUNT];
};
