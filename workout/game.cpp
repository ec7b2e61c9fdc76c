#include "workout/game.h"

CProfile CGame::m_oCurrentProfile;
