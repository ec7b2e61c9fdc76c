// The sound manager: the coach's voice, the music and foley lines, one request per line.
// Stand-in until the sound manager is built: requests are recorded per line and nothing is
// heard. A voice "plays" for VOICE_LENGTH seconds: the speech table (SpeechHeader.txt) lists
// names only, so every speech variant lasts that fixed time.
#pragma once

#include "foundation/maths.h"

class CQVZSndMgr {
public:
    static constexpr int NUM_LINES = 9;
    static constexpr int VOICE_LINE = 1;
    static constexpr int FOLEY_LINE = 6;
    static constexpr float VOICE_LENGTH = 1.5f;

    // Every line silent.
    static void Init();
    static void Finish();
    // Advances the voice; it stops once it has played VOICE_LENGTH seconds.
    static void Update(float fDeltaT);

    // Creates the world object the coach's voice plays at.
    static void CreateVoice() {}
    // Plays a coach voice event on the voice line (a warning when a voice still plays).
    static void PlayVoice(long lEvent);
    static void StopVoice();
    static bool bIsVoicePlaying();
    // Plays the event on the line in place of the line's previous request; the tempo becomes
    // 128 beats per minute.
    static void PlayMusic(long lEvent, int eLine);
    // Plays the event on the line in place of the line's previous request.
    static void PlayEvent(long lEvent, int eLine);
    // Stops the request of the foley line.
    static void StopFoley();
    // Plays a foley event at a world position on the foley line, in place of the line's previous
    // request. Stand-in: the event and the position are recorded.
    static void PlayFoley(long lEvent, const MTH_CPoint3& roPosition);

    // The event each line plays, -1 for none.
    static long m_alLineEvents[NUM_LINES];
    static float m_fBPMs;
    static MTH_CPoint3 m_oVoicePos;  // where the coach's voice plays, written every frame
    static MTH_CPoint3 m_oFoleyPos;  // where the last foley event played

private:
    static float m_fVoiceTime;  // seconds the voice has played
};
