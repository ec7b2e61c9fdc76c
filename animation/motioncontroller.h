// The motion of one animation-table entry and the motion instance that plays it: a skeletal
// motion (CMotionController, ".xsm") or a morph motion (CPoseController, ".xpm").
//
// The instance belongs to the actor instance's motion system, which may delete it on its own (a
// faded-out or hidden layer). Every live controller is listed, and ForgetMotionInstance, called
// when the library deletes an instance, clears each controller's pointer to it, so that no
// controller ever reads an instance that is gone.
#pragma once

namespace Kinema {
class MotionInstance;
class PMorphMotion;
class SkeletalMotion;
}  // namespace Kinema

class CMotionController {
public:
    CMotionController();
    ~CMotionController();
    CMotionController(const CMotionController&) = delete;
    CMotionController& operator=(const CMotionController&) = delete;

    // Imports the motion from the loose disc file, else from the archives. false when there is
    // no such file; false with "CMotionController: Cant' load motion" when it cannot be imported.
    bool bLoadMotionFromDVD(const char* szPath);
    // The second argument is ignored.
    void SetKNMMotionInstance(Kinema::MotionInstance* poInstance, float);
    void SetPlayMode(int iMode) { m_iPlayMode = iMode; }
    void SetPingPongLoops(int iLoops) { m_iPingPongLoops = iLoops; }
    void SetPingPongMaxLoops(int iLoops) { m_iPingPongMaxLoops = iLoops; }
    // Whether the motion plays in its play mode (0 forward, 1 backward, 2 ping-pong).
    bool bIsPlaying() const;

    Kinema::MotionInstance* poGetMotionInstance() const { return m_poMotionInstance; }
    Kinema::SkeletalMotion* poGetMotion() const { return m_poMotion; }
    int iGetPlayMode() const { return m_iPlayMode; }
    int iGetPingPongLoops() const { return m_iPingPongLoops; }
    int iGetPingPongMaxLoops() const { return m_iPingPongMaxLoops; }

    // Clears the instance pointer of every live motion and pose controller that holds it.
    static void ForgetMotionInstance(const Kinema::MotionInstance* poInstance);

private:
    Kinema::MotionInstance* m_poMotionInstance = nullptr;
    Kinema::SkeletalMotion* m_poMotion = nullptr;
    int m_iPlayMode = 0;
    int m_iPingPongLoops = 0;
    int m_iPingPongMaxLoops = 0;
    CMotionController* m_poPrevLive = nullptr;
    CMotionController* m_poNextLive = nullptr;
};

class CPoseController {
public:
    CPoseController();
    ~CPoseController();
    CPoseController(const CPoseController&) = delete;
    CPoseController& operator=(const CPoseController&) = delete;

    // Imports the morph motion from the archives; false when there is no such file or it cannot
    // be imported.
    bool bLoadPoseFromDVD(const char* szPath);
    // The second argument is ignored.
    void SetKNMPoseInstance(Kinema::MotionInstance* poInstance, float);

    Kinema::MotionInstance* poGetMotionInstance() const { return m_poMotionInstance; }
    Kinema::PMorphMotion* poGetMotion() const { return m_poMotion; }

private:
    friend class CMotionController;

    Kinema::MotionInstance* m_poMotionInstance = nullptr;
    Kinema::PMorphMotion* m_poMotion = nullptr;
    CPoseController* m_poPrevLive = nullptr;
    CPoseController* m_poNextLive = nullptr;
};
