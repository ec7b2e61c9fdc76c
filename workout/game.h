// Stand-in until the workout logic is built: only the current player profile exists.
#pragma once
#include "workout/profile.h"

class CGame {
public:
    static CProfile m_oCurrentProfile;
};
