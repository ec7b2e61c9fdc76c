#include "menus/menu.h"

#include "platform/console.h"

void (*CMenu::ms_pfnBootUpSaveData)() = nullptr;
void (*CMenu::ms_pfnPlayProfile)(const char*) = nullptr;
const char* CMenu::ms_szHostProfile = nullptr;
bool CMenu::ms_bStarted = false;

void CMenu::Init() {
    CTRCChecker::SetupForState(7);
    CTRCChecker::SetupForState(8);
    if (ms_bStarted) return;
    ms_bStarted = true;
    if (ms_pfnBootUpSaveData) ms_pfnBootUpSaveData();
    if (ms_pfnPlayProfile) ms_pfnPlayProfile(ms_szHostProfile);
}

bool CMenu::bLoop(float) { return false; }
void CMenu::Finish() { CTRCChecker::SetupForState(9); }
