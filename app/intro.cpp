#include "app/intro.h"

void CIntroMgr::Init() {}
bool CIntroMgr::bLoop(float) { return false; }
void CIntroMgr::Finish() {}
