// The coach on screen: its actor, behaviours and pause.
// Stand-in until the coach is built: the coach is an actor slot with its three manual morphs;
// behaviours and the pause are stored and nothing moves on its own.
#pragma once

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
    static void Pause(bool bPause);
    static void AddBehaviour(unsigned int uiBits);
    static void RemoveBehaviour(unsigned int uiBits);

    static int m_iActorHandler;
    static unsigned int m_uiBehaviour;
    static bool m_bPause;
};
