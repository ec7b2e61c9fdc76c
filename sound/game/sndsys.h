// The sound front end: the one door into the sound engine.
// Stand-in until the sound front end is built: Init creates the event list (CSndBinEvtList) in the
// sound block and GetEventID looks names up in it. Loading an event only records it with the
// sound block (the loaded-event list); playing one records the request.
// Nothing is heard. World objects are kept as a table of positions; the listener is the three
// vectors the scene manager writes every frame.
#pragma once

#include "foundation/maths.h"

class CSndBinEvtList;

class CSndSys {
public:
    // Starts sound with the event list at szPath, made in memory block uiMemBlock (the current
    // block when there is no such block). A missing list is warned about and leaves it empty. → 0.
    static long Init(unsigned int uiMemBlock, const char* szPath);
    static void Finish();
    static void Update(float) {}
    // Id of the event of that name (any case); -1 when unknown or not initialised.
    static long GetEventID(const char* szName);
    // Name of the event of that id as the list gives it; null when unknown (tools).
    static const char* szGetEventName(long lEventID);

    // Records the event in the loaded-event list with the sound block. SND_FAILURE when not
    // initialised or for -1; else 0.
    static long LoadEvent(long lEventID);
    // Forgets the first record of the event. SND_FAILURE when not initialised or for -1; else 0.
    static long UnloadEvent(long lEventID);
    // Forgets every record of the block (-1: every record). Records carry the sound block, so
    // another block finds nothing.
    static void InvalidateData(int iMemBlock);
    // Plays the event on the line at the world object (-1: none); an event not loaded is loaded
    // with a warning. → the request, or SND_FAILURE when not initialised, for -1 or an id that is
    // not an event.
    static long PlayEvent(long lEventID, int eLine, long lWorldObject);
    // A sound placed in the world (metres) for the event; → its number, or -1 when the table of
    // MAX_WORLD_OBJECTS is full. Finish forgets them all.
    static long AddWorldObject(const MTH_CPoint3& roPosition, long lEventID, int iFlags);
    static constexpr int MAX_WORLD_OBJECTS = 64;
    struct TWorldObject {
        MTH_CPoint3 oPosition;
        long lEventID;
    };
    static int iGetNbWorldObjects();
    // Null for a number that is not in the table.
    static const TWorldObject* poGetWorldObject(long lObject);
    // The listener: position (metres), view direction and side.
    static MTH_CPoint3 m_oMicroPos;
    static MTH_CPoint3 m_oMicroDir;
    static MTH_CPoint3 m_oMicroSide;

    // Records of the event in the loaded-event list.
    static int iGetLoadCount(long lEventID);
    // The sound events held still and let go again; pauses nest (a disc error inside the home
    // menu), the events go on when every pause has been resumed.
    static void PauseEvents() { ++m_iEventsPaused; }
    static void ResumeEvents() {
        if (m_iEventsPaused > 0) --m_iEventsPaused;
    }
    static bool bEventsPaused() { return m_iEventsPaused > 0; }

    static constexpr long SND_FAILURE = 0x80004005L;
    static constexpr int NUM_LINES = 9;

    // A play request.
    struct TPlayRequest {
        long lEventID;
        int eLine;
        long lWorldObject;
    };
    // The last request of each line (event -1 for none) and the number of requests played.
    static TPlayRequest m_aoLastPlayed[NUM_LINES];
    static int m_iPlayCount;

    // The game's switch callback: the value of a switch, by its identifier; null for none.
    static int (*m_poSwitchCB)(int iSwitch);
    static bool m_bInitialized;
    static int m_iMemBlock;
    static CSndBinEvtList* m_poSndEvtLst;  // owned; null outside Init .. Finish
    static int m_iEventsPaused;
};
