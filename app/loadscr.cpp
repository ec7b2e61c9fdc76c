#include "app/loadscr.h"

void CLoadScr::Init() {}
void CLoadScr::Advance() {}
bool CLoadScr::bLoop(float) { return false; }
void CLoadScr::Finish() {}
