#include "app/loop.h"

bool CLoop::bInit(TInitParams&) { return true; }
bool CLoop::bLoop(float) { return false; }
void CLoop::Finish() {}
