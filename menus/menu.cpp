#include "menus/menu.h"

// The current profile (CGame::m_oCurrentProfile, a guest until profiles can be loaded) goes to the
// workout as it is, with today's focus and length.
void CMenu::Init() {}
bool CMenu::bLoop(float) { return false; }
void CMenu::Finish() {}
