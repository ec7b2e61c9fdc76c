// The menu phase.
// Stand-in until the game menus are built: no page is shown. Every start sets the compliance
// states 7 and 8, starts the pointer and gives the movie player block 12 (9 and the loading
// screen after the menus when it finishes); its first start runs the save data's boot-up check
// and chooses the profile that plays (the one the host names, else a guest); every start hands
// the current profile over to a workout at once.
#pragma once

class CMenu {
public:
    static void Init();
    static bool bLoop(float fDeltaT);
    static void Finish();

    // Services of the layers above, set at start-up; a null hook does nothing.
    static void (*ms_pfnBootUpSaveData)();
    // Makes the named profile the current one (null: a guest).
    static void (*ms_pfnPlayProfile)(const char* szName);
    // The profile to play (--profile); null for a guest. The text stays the caller's.
    static void HostSetProfile(const char* szName) { ms_szHostProfile = szName; }

private:
    static const char* ms_szHostProfile;
    static bool ms_bStarted;
};
