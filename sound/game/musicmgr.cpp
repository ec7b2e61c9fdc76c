// Stand-in until the workout music is built.
#include "sound/game/musicmgr.h"

float CQVZMusicMgr::m_fMusicBPMs = 128.0f;
