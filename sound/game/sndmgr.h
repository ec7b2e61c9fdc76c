// The sound manager over the front end: one request per sound line, a new play on a line
// stopping what it played. The coach speaks on line 1, one voice at a time, at the voice object
// that follows the coach (at the listener while there is none); while a voice speaks the mixer's
// ducking state takes foley and both music lines to 0.8, and the duck is lifted when the voice
// reaches its end-of-phrase marker "SYMEOP", when its request ends or when it is stopped. Music,
// foley (line 6, at a fixed place) and plain events play at the listener.
#pragma once

#include "foundation/maths.h"

struct _SND_tdstWaveMarkerOccurence;

class CQVZSndMgr {
public:
    static constexpr int NUM_LINES = 9;
    static constexpr int VOICE_LINE = 1;
    static constexpr int FOLEY_LINE = 6;
    static constexpr float DUCK_TIME = 0.25f;  // seconds, down and back
    static const float gsafDuckingVols[NUM_LINES];

    // Registers the voice marker callback for line 1's object type; every line empty, no voice,
    // no voice object, its position the origin.
    static void Init();
    // Stops every line's request.
    static void Finish();
    // The voice object moved to m_oVoicePos; the duck lifted once the voice ended (its marker
    // passed, or its request over).
    static void Update(float fDeltaT);

    // Adds the voice object at m_oVoicePos.
    static void CreateVoice();
    // Ducks the other lines and plays the voice event on line 1 in place of the voice before
    // (stopped and unloaded; a warning when it had not reached its marker). A voice that does not
    // play lifts the duck again at once.
    static void PlayVoice(long lEvent);
    // Stops the voice at once and lifts the duck.
    static void StopVoice();
    // A voice plays and has not reached its end-of-phrase marker.
    static bool bIsVoicePlaying();
    // Play the event on the line at the listener in place of the line's request.
    static void PlayMusic(long lEvent, int eLine);
    static void PlayEvent(long lEvent, int eLine);
    // Plays the event on line 6 at a fixed place in place of its request.
    static void PlayFoley(long lEvent, const MTH_CPoint3& roPosition);
    static void StopFoley();
    static void StopLine(int eLine);

    // The engine's markers of line 1's voices: "SYMEOP" ends the phrase. Only notes it: the duck
    // is lifted by the next Update, outside the engine's marker delivery.
    static void VoiceWaveMarkerCB(unsigned long ulCount, const _SND_tdstWaveMarkerOccurence* pstFirst);

    // The request playing on each line, -1 for none (a failed play keeps the failure status,
    // which stops harmlessly), and the event last started on it.
    static long m_S32LineEventRequest[NUM_LINES];
    static long m_S32LineEvent[NUM_LINES];
    static bool m_bVoicePlaying;
    static long m_iVoicePos;          // the voice object, -1 while there is none
    static MTH_CPoint3 m_oVoicePos;   // where the coach's voice plays, written every frame
    static MTH_CPoint3 m_oFoleyPos;   // where the last foley event played

private:
    static void StopRequest(int eLine);
    static bool m_bPhraseEnded;  // the voice passed its marker; Update lifts the duck
};
