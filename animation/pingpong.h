// The game's ping-pong playback of a model: the controller's motion runs forward once, then
// backward once, and again, each run a new motion instance started from the saved record, until
// the rounds are done (-1: for ever).
#pragma once

#include "animation/library/playbackinfo.h"

class CMotionController;

namespace Kinema {
class MotionSystem;
}

class CPingPong {
public:
    // Starts with a forward run already playing (the controller's instance); the controller is
    // given play mode 2 and the maximum rounds.
    void Start(CMotionController* poController, const Kinema::PlayBackInfo& roRecord, int iMaxRounds);
    void Stop() { m_bActive = false; }
    // When the run now playing is over (loops or play time used up, paused, or its time at the
    // motion's end, or at 0 running backward), starts the next run on the motion system, or ends
    // after the last backward run. Ends as well when the controller's instance is gone.
    void Step(Kinema::MotionSystem* poSystem);

    bool bIsActive() const { return m_bActive; }
    bool bIsBackward() const { return m_bBackward; }
    int iGetRoundsDone() const { return m_iRoundsDone; }
    CMotionController* poGetController() const { return m_poController; }

private:
    void StartRun(Kinema::MotionSystem* poSystem);

    bool m_bActive = false;
    int m_iRoundsDone = 0;
    int m_iMaxRounds = 0;
    bool m_bBackward = false;
    Kinema::PlayBackInfo m_oSavedInfo;
    CMotionController* m_poController = nullptr;
};
