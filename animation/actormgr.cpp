// Stand-in until the actor layer is built.
#include "animation/actormgr.h"

#include "animation/animmgr.h"

void CActorMgr::Update(float fDeltaT) { CAnimMgr::UpdatePlayback(fDeltaT); }
