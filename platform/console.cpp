#include "platform/console.h"

#include "sdk/sc/sc.h"

int RVL_Messages::eGetLanguage() { return SCGetLanguage(); }
void RVL_Messages::RegisterGameName(const char*) {}
void RVL_NandName::SetGameNandBannerTitle(const char16_t*) {}
void RVL_NandName::SetGameNandBannerComment(const char16_t*) {}

int RVL_Screen::ms_gxPixelFmt = 0;
void RVL_Screen::Init() {}
void RVL_Screen::FullScreen(bool, GXColor, bool) {}

void RVL_Reset::Init() {}
void RVL_Reset::SetResetCallback(TConsoleCallback) {}
void RVL_Control::Init() {}
void RVL_Control::SetConnectCallback(TConnectCallback) {}
void RVL_AsynchronousTRC::Init() {}
void RVL_AsynchronousTRC::StartIdleUpdate() {}
void RVL_DvdError::SetPreCallback(TDvdErrorCallback) {}
void RVL_DvdError::SetPostCallback(TDvdErrorCallback) {}
void RVL_DvdError::DvdError(int) {}

void RVL_Home::SetHomeRoot(const char*) {}
int RVL_Home::iGetHomeMenuSoundMemSize() { return 0x18700; }
int RVL_Home::iGetHomeMenuMemSize() { return 0x80000; }
void RVL_Home::InitHomeMenu(void*, void*, void*) {}
void RVL_Home::SetPreCallback(TConsoleCallback) {}
void RVL_Home::SetPostCallback(TConsoleCallback) {}

void RVL_Nand::SetAllocCallback(void* (*)(unsigned int)) {}
void RVL_Nand::SetFreeCallback(void (*)(void*)) {}
void RVL_Nand::Start() {}

void CTRCChecker::SetupForState(int) {}
bool CTRCChecker::bLoop(float) { return true; }
