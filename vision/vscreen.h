// The virtual screen: the screen model standing in the workout scene that shows the camera
// picture of the player. It glows red for a fault and green for a correction (the error
// feedback writes m_iMsgState), takes one of three change poses at random when the workout
// sweeps it, pauses the camera while hidden, and carries the streak reward effects
// (CVirtualScreenFX) on its node "Dummy_Vscreen". All members are static; Init sets them up
// again at each workout phase.
#pragma once

#include "foundation/maths.h"

class CTex;
class GEOM_MatTexUnitManual;
class SceneNode;

// A node at the origin under the actor scene graph's root, which carries a screen model (null
// without a graph).
SceneNode* poNewScreenNode();

class CGVirtualScreen {
public:
    static constexpr const char* MODEL_PATH = "data/gamedata/models/VirtualScreen/VScreen.xac";
    static constexpr const char* MATERIAL_FOLDER = "data/gamedata/models/VirtualScreen";
    static constexpr const char* MATERIAL_NAME = "vscreen";
    static constexpr const char* CHANGE_POSE_PATH = "data/gamedata/models/Virtualscreen/VS_anim_0%d.xsm";
    static constexpr const char* ANCHOR_NODE = "Dummy_Vscreen";
    static constexpr int NUM_CHANGE_POSES = 3;
    static constexpr float GLOW_RISE = 25.5f;  // intensity per second
    static constexpr float GLOW_FALL = 2.5f;
    static constexpr float SWEEP_TIME = 2.5f;  // seconds a sweep counts as running
    static constexpr int WORKOUT_END_STATE = 17;

    // The screen node under the scene graph's root (CActorMgr::m_poSceneGraph), the model with
    // its material, the reward effects on its anchor, the change poses. A missing model leaves
    // the screen out with a message; the rest goes on.
    static void Init();
    // The reward effects, the glow (shader parameter 3), parameter 2, the sweep's clock.
    // bNewFrame is not consulted.
    static void Update(bool bNewFrame, float fDeltaT);
    // State 0: the intensity falls to 0; 1 or 2: that state's colour, the intensity rises to 1.
    static void UpdateMessages(float fDeltaT);
    // A random change pose, unless the workout is at its end.
    static void TriggerBurnInSweep();
    // Unless the workout is at its end: two camera resumes, then the node shown.
    static void Show();
    // Reward level 0, one camera pause, the node hidden.
    static void Hide();
    // The exit pose at its last frame, when one is loaded (m_iAnimExit); otherwise the screen
    // stays as it is.
    static void MoveAway();
    // Forgets the node, the unit and the texture, and finishes the reward effects.
    static void Finish();

    // The workout logic's state, handed down by the workout (null: never at its end).
    static int (*m_pfiWorkoutState)();

    static int m_iFloorHandler;
    static SceneNode* m_poPlayerCamSceneNode;
    static GEOM_MatTexUnitManual* m_poPlayerCamTexture;
    static CTex* m_poCamTexture;
    static MTH_CPoint4 m_oMsgCustomParam;  // glow red, green, blue, intensity
    static int m_iMsgState;                // 0 no message, 1 error glow, 2 correction glow
    static int m_iAnimExit;                // -1: no exit pose loaded
    static float m_fBurnInSweepTime;
    static bool m_bBurnInSweeping;
    static int m_aoChangeAnimations[NUM_CHANGE_POSES];

private:
    static bool bWorkoutAtEnd() { return m_pfiWorkoutState && m_pfiWorkoutState() == WORKOUT_END_STATE; }
    // The screen model as the animation manager's target, the call with the library's
    // allocations in its auxiliary block.
    static void PlayLastFrame(int iAnim);
};
