// The sound front end: the one door into the sound engine.
// Stand-in until the sound front end is built: Init reads the event list (".bdel": a count, then
// records of a 36-byte name, the event id, a dependency count, a reserved word and the
// dependency ids, all little-endian) and GetEventID looks names up in it; nothing plays.
#pragma once

class CSndSys {
public:
    static constexpr int MAX_EVENTS = 4096;
    static constexpr int EVENT_NAME_SIZE = 36;

    // Starts sound with the event list at szPath. A missing list is warned about and leaves it
    // empty. → 0.
    static long Init(unsigned int uiMemBlock, const char* szPath);
    static void Finish();
    static void Update(float) {}
    // Id of the event of that name (any case); -1 when unknown or not initialised.
    static long GetEventID(const char* szName);

    // The game's switch callback: the value of a switch, by its identifier; null for none.
    static int (*m_poSwitchCB)(int iSwitch);
    static bool m_bInitialized;
    static int m_iMemBlock;
};
