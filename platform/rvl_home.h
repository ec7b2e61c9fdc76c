// The home-button menu: opened over a frozen picture when HOME is pressed on the first remote,
// or, while it is prohibited, the prohibited icon in the bottom left corner instead.
#pragma once
#include "sdk/hbm/hbm.h"
#include "sdk/os/types.h"
#include "sdk/tpl/tpl.h"

typedef int (*THomePreCallback)();       // 0 keeps the menu shut
typedef void (*THomePostCallback)(int);  // whether the remotes were reassigned

class RVL_Home {
public:
    // A name that does not fit leaves the folder as it was.
    static void SetHomeRoot(const char* szRoot);
    static int iGetHomeMenuMemSize() { return 0x80000; }
    static int iGetHomeMenuSoundMemSize() { return 0x18700; }
    // Reads the menu's files from the root folder (each may be missing) and the prohibited
    // icon (the given palette, else "homeBtnIcon.tpl" of the root folder).
    static void InitHomeMenu(void* pvMem, void* pvSoundMem, TPLPalette* poIcon);
    // Runs the menu until it closes; the milliseconds it was open (plus those of the connection
    // callbacks of its last remote step), 0 when it did not open. A choice of reset or the
    // system menu does not return.
    static int HomeMenu(int bResetToMenu);
    static bool bIsInHome() { return ms_iHome != 0; }
    static THomePreCallback RegisterHomePreCallback(THomePreCallback pfCallback);
    static THomePostCallback RegisterHomePostCallback(THomePostCallback pfCallback);
    // Also clears the pending HOME presses.
    static void SetProhibited(int iProhibited);
    static void EnableShowProhibitedIcon(bool bEnable) { ms_iEnableShowProhibitedIcon = bEnable ? 1 : 0; }
    static bool bIsEnabledShowProhibitedIcon() { return ms_iEnableShowProhibitedIcon != 0; }
    // One step of the prohibited icon, drawn over the current picture (by the screen's swap).
    static void ShowProhibited();
    // A whole disc file in the current operating-system heap (32-byte rounded, the rounding
    // zeroed) and its size; null when it cannot be opened or read. Shows the disc-error screens
    // and checks the reset button while it waits.
    static void* ReadDvdFile(const char* szPath, u32* puiSize);
    // Forgets every state (tests only).
    static void HostReset();

    static char ms_szHomeRoot[256];
    static HBMDataInfo hbmInfo;
    static HBMControllerData conData;
    static void* pvSoundArchive;
    static void* pvSoundMem;
    static int ms_iHomeInitialized;
    static int ms_iHome;
    static THomePreCallback ms_pvPreCallback;
    static THomePostCallback ms_pvPostCallback;
    static int ms_iHomeProhibited;
    static u8 ms_iEnableShowProhibitedIcon;
    static int ms_iHomeProhibitedState;  // 0 idle, 1 fading in, 2 shown, 3 fading out, 4 waiting
    static u32 ms_ulHomeProhibitedStartingTime;
    static u32 ms_ulHomeProhibitedCurrentTime;
    static int ms_iHomeProhibitedForceExit;
    static TPLPalette* ms_tplHomeProhibited;
    static GXTexObj ms_ngcHomeProhibitedTexObj;
    static TPLPalette sIconTpl;

private:
    static void InitHomeButtonInfo();
};
