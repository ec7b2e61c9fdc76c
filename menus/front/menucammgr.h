// The menu camera: moves the menu scene's camera between four fixed places, A to D, through
// coach-script camera statements, turns the coach's head to the camera after a move, and keeps
// the coach alive between speeches with idle motions (gesture motions while she speaks), chosen
// by the shared random generator. One-shot motions played on request resume the idle or gesture
// motion they interrupted.
//
// Camera sequences are named by place: "camera_16_9_X.cam" holds the camera still at X,
// "camera_16_9_X_to_Y.cam" travels from X to Y; only the travels between B and D are used.
#pragma once

class CMenuCamMgr {
public:
    enum MenuCamPos { MCP_A = 0, MCP_B = 1, MCP_C = 2, MCP_D = 3, MCP_NONE = 4 };

    static constexpr int NUM_ANIMS = 4;
    static constexpr float BLEND_IN_TIME = 0.3f;
    static constexpr float IDLE_CHECK_TIME = 0.375f;  // after a motion starts
    static constexpr float LOOK_AT_TIME = 0.5f;       // after a move to a place other than A

    static const char* const aszTalkAnims[NUM_ANIMS];
    static const char* const aszIdleAnims[NUM_ANIMS];
    // Indexed by from * 4 + to: the diagonal holds the still sequences.
    static const char* const aszCamMenuPosAnims[16];

    // No place (MCP_NONE), the idle check due, no motion loaded.
    CMenuCamMgr();
    virtual ~CMenuCamMgr();
    // Loads the idle and gesture motions and moves to A.
    virtual void Initialize();

    // Issues the camera statement of the move from the current place to ePos: the travel between
    // B and D, else the still sequence of ePos; nothing when ePos is MCP_NONE or the current
    // place. A sets the coach's head free at once; any other place turns it to the camera
    // LOOK_AT_TIME later. bWaitTravelling makes the script wait for the travel. The third argument
    // is unused.
    void RequestStateChange(MenuCamPos ePos, bool bWaitTravelling, bool);
    // Plays a one-shot coach motion; the idle or gesture motion it interrupts resumes after it.
    void LaunchSpecialAnim(const char* szFile);
    // True while the coach is busy with a motion of this class. When a one-shot has ended, the
    // motion it interrupted starts again (true), or false when there is none.
    bool CheckAnimEnded();
    // One frame: the look-at timer and, when the idle check is due and the coach is free, a new
    // idle or gesture motion.
    void Update(float dt);

    MenuCamPos ePos() const { return m_ePos; }
    float fLookAtTimer() const { return m_fLookAtTimer; }
    float fIdleTimer() const { return m_fIdleTimer; }
    int iTalkAnim(int i) const { return m_aiTalkAnims[i]; }
    int iIdleAnim(int i) const { return m_aiIdleAnims[i]; }
    int iSpecialAnim() const { return m_iSpecialAnim; }
    int iResumeAnim() const { return m_iResumeAnim; }

    // The one instance of the menu phase, null outside it; the phase sets and clears it.
    static CMenuCamMgr* poGetSingleton() { return ms_poSingleton; }
    static void SetSingleton(CMenuCamMgr* poMgr) { ms_poSingleton = poMgr; }

private:
    // Plays the motion on the coach: 0.3 s blend-in, one loop, morphs off and the exercise flag
    // on while it starts; the idle check is due IDLE_CHECK_TIME later.
    void PlayCoachAnim(int iHandle);

    MenuCamPos m_ePos;
    float m_fIdleTimer;
    int m_aiTalkAnims[NUM_ANIMS];
    int m_aiIdleAnims[NUM_ANIMS];
    int m_iSpecialAnim;
    int m_iResumeAnim;
    float m_fLookAtTimer;

    static CMenuCamMgr* ms_poSingleton;
};
