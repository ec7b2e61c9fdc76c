// The motion tracker: compares the player seen by the camera with the coach's motion and reports
// a fault, the body part to blame, the player's performance and whether the player is in view.
// Stand-in until camera vision is built: the results follow a tracker script (see
// vision/tracker_script.h) over the time since Init, and the script's presses hold the remote
// button bound to the command (goCmdBinder) from the next video retrace, so the game sees them
// through the remotes in the next frame. Without a script the player performs steadily.
#pragma once

class CAnimatedModel;
class CExercise;
class CTex;
class SceneGraphManager;
struct TTrackerScript;

class CTracker {
public:
    // How long ClearError holds state 1 before the script's state comes back, in seconds.
    static constexpr float CLEAR_STATE_TIME = 1.0f;

    // The set-up with the camera texture, the coach's model and the scene graph, which are kept
    // (none is used by the stand-in); then as Init().
    static void Init(CTex* poCamTexture, CAnimatedModel* poCoachModel, SceneGraphManager* poGraph);
    // The script clock starts again and the results take their first values.
    static void Init();
    // Forgets the exercise and the set-up's pointers.
    static void Finish();
    // Once a frame, bNewFrame when a camera frame arrived: advances the script clock by the frame
    // time, applies the results that fell due and presses the commands due in this frame (those
    // of the last frame are released).
    static void Update(bool bNewFrame, float fDeltaT);
    // The exercise about to start.
    static void SetNewExercise(CExercise* poExercise);
    // Clears the fault and the fixed and ready flags and enters state 1 (for CLEAR_STATE_TIME);
    // the script's next fault comes with its next key that sets one.
    static void ClearError(float fImmunity);

    // The script played from the next Init; null plays none. The script stays the caller's.
    static void HostSetScript(const TTrackerScript* poScript);

    static int m_eError;                   // 0 none, 1 not moving ... 6 out of the screen
    static int m_eBadPerformanceBodyPart;  // body part of a fault of kind 4
    static bool m_bPlayerHasFixedError;
    static bool m_bReadyToFixError;
    static int m_eState;
    static float m_fExercisePerformance;  // 0 to 1
    static float m_fPlayerAreaRatio;      // above 0 while the player is in view
    static CExercise* m_poExercise;       // the exercise given last, null after Init
    static CTex* m_poCamTexture;          // as given to Init, null after Finish
    static CAnimatedModel* m_poCoachModel;
    static SceneGraphManager* m_poGraph;
    static float m_fScriptTime;           // seconds since Init
    static float m_fCameraDeltaT;         // seconds since the last camera frame
};
