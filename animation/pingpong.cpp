/*
 * Plays a motion back and forth by starting a new instance whenever the current run is over. Start
 * takes over a run already playing, and Step, called repeatedly, turns the direction and hands the
 * new instance to the controller through StartRun.
 */
#include "animation/pingpong.h"

#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/skeletalmotion.h"
#include "animation/motioncontroller.h"

void CPingPong::Start(CMotionController* poController, const Kinema::PlayBackInfo& roRecord, int iMaxRounds) {
    // Active implies a controller, which is why Step uses the pointer unchecked.
    m_bActive = poController != nullptr;
    m_iRoundsDone = 0;
    m_iMaxRounds = iMaxRounds;
    m_bBackward = false;
    m_oSavedInfo = roRecord;
    m_poController = poController;
    if (!poController) return;
    poController->SetPlayMode(2);
    poController->SetPingPongMaxLoops(iMaxRounds);
}

void CPingPong::Step(Kinema::MotionSystem* poSystem) {
    if (!m_bActive) return;
    const Kinema::MotionInstance* poInst = m_poController->poGetMotionInstance();
    if (!poInst || !poSystem || !m_poController->poGetMotion()) {
        // The run was removed by the library (another motion took the actor over).
        m_bActive = false;
        return;
    }
    const float fTime = poInst->GetCurrentTime();
    const bool bOver = poInst->HasEnded() || poInst->IsPaused() ||
                       (m_bBackward ? fTime <= 0.0f : fTime >= m_poController->poGetMotion()->GetMaxTime());
    if (!bOver) return;
    if (!m_bBackward) {
        m_bBackward = true;
        m_oSavedInfo.mPlayMode = Kinema::PlayBackInfo::PLAYMODE_BACKWARD;
    } else {
        // The limit is tested only after a backward run, and the count rises as the next forward
        // run starts. With a maximum of 1 the runs are forward, backward, forward, backward, then
        // the end.
        if (m_iMaxRounds != -1 && m_iRoundsDone == m_iMaxRounds) {
            m_bActive = false;
            return;
        }
        m_bBackward = false;
        m_oSavedInfo.mPlayMode = Kinema::PlayBackInfo::PLAYMODE_FORWARD;
        m_poController->SetPingPongLoops(++m_iRoundsDone);
    }
    StartRun(poSystem);
}

void CPingPong::StartRun(Kinema::MotionSystem* poSystem) {
    // PlayMotion gets a copy, so the saved record stays intact for later runs. A null result is
    // stored too, and the next Step then ends the ping-pong.
    Kinema::PlayBackInfo oInfo = m_oSavedInfo;
    Kinema::MotionInstance* poInst = poSystem->PlayMotion(m_poController->poGetMotion(), &oInfo);
    if (poInst) poInst->SetBlendMode(0);
    m_poController->SetKNMMotionInstance(poInst, 0.0f);
}
