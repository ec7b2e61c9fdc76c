/*
 * Runs the phase as a single pass: Init prepares the pointer, movie memory and profile, and the
 * first bLoop call already reports the end.
 */
#include "menus/menu.h"

#include "foundation/gameglobals.h"
#include "platform/console.h"
#include "render/cursor.h"
#include "render/movie/movie.h"

void (*CMenu::ms_pfnBootUpSaveData)() = nullptr;
void (*CMenu::ms_pfnPlayProfile)(const char*) = nullptr;
const char* CMenu::ms_szHostProfile = nullptr;
bool CMenu::ms_bStarted = false;

namespace {

constexpr unsigned int kMovieBlock = 12;

}  // namespace

void CMenu::Init() {
    CTRCChecker::SetupForState(7);
    CTRCChecker::SetupForState(8);
    if (!ms_bStarted && ms_pfnBootUpSaveData) ms_pfnBootUpSaveData();
    CCursor::Init();
    CCursor::Scale(1.0f);
    CCursor::Offset(2, 0.0f, 0.0f);
    CCursor::m_bHandleCursorOut = false;
    CCursor::InactivityCheck(true);
    CMovie::SetMemoryBlock(kMovieBlock);
    // The hooks and the host's profile are read on the first start only, so they must be set
    // before it. Save data comes up before the profile is chosen.
    if (ms_bStarted) return;
    ms_bStarted = true;
    if (ms_pfnPlayProfile) ms_pfnPlayProfile(ms_szHostProfile);
}

bool CMenu::bLoop(float) { return false; }
void CMenu::Finish() {
    CTRCChecker::SetupForState(9);
    CGameGlobals::m_oLoadScreenMode = 2;
}
