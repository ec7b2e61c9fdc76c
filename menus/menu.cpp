#include "menus/menu.h"

void CMenu::Init() {}
bool CMenu::bLoop(float) { return false; }
void CMenu::Finish() {}
