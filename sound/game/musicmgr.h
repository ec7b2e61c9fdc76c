// The workout music player.
// Stand-in until the workout music is built: only the fixed tempo exists.
#pragma once

class CQVZMusicMgr {
public:
    // The tempo in beats per minute.
    static float fGetBPMs() { return m_fMusicBPMs; }

    static float m_fMusicBPMs;
};
