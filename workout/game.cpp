#include "workout/game.h"

CProfile CGame::m_oCurrentProfile;
int g_iBallHandler = -1;
