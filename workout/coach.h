// The coach on screen: its actor, behaviours and pause.
// Stand-in until the coach is built: the coach is an actor slot with its three manual morphs;
// behaviours, the pause and whether it is hidden are stored and nothing moves on its own; every
// bone stands at the height of the coach's face.
#pragma once

#include "foundation/maths.h"

class CCoachMgr {
public:
    enum : unsigned int {
        BEHAVIOUR_FACE_CAMERA = 1,
        BEHAVIOUR_LOOK_AT_CAMERA = 2,
        BEHAVIOUR_BLINK = 4,
    };

    // Stand-in for the set-up: the coach is the given actor, with behaviour 4, not paused, and
    // its manual morphs "mesh_morph_blink", "mesh_morph_smile" and "mesh_morph_wink".
    static void Init(int iActorHandler);
    static void Finish() { m_iActorHandler = -1; }
    static void Update(float) {}
    static void Hide() { m_bHidden = true; }
    static void Pause(bool bPause);
    // The world position of a bone of the coach.
    static MTH_CPoint3 oGetBonePos(const char* szBone);
    // The position and rotation of the coach's root bone "Long_Hips"; false when it has none.
    static bool GetRootTransform(MTH_CPoint3* poPosition, MTH_CPoint3* poRotation, bool bFlag);
    static void AddBehaviour(unsigned int uiBits);
    static void RemoveBehaviour(unsigned int uiBits);

    static int m_iActorHandler;
    static unsigned int m_uiBehaviour;
    static bool m_bPause;
    static bool m_bHidden;
};
