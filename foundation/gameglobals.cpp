/*
 * Gives the shared loading screen mode its single storage, zero from program start.
 */
#include "foundation/gameglobals.h"

int CGameGlobals::m_oLoadScreenMode = 0;
