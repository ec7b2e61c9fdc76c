// Stand-in until the workout logic is built: only the current player profile and the ball
// prop's actor exist.
#pragma once
#include "workout/profile.h"

class CGame {
public:
    static CProfile m_oCurrentProfile;
};

// Actor handle of the ball prop; -1 until it is loaded.
extern int g_iBallHandler;
