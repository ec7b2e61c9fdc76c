// The sound front end: the one door into the sound engine.
// Each phase starts the engine with its sound block and the project (the settings object
// 0x40000000 and every object read as "data/sound/%x.bao" through the archives), makes the nine
// lines (a volume line and an object type each), installs the listener and object callbacks and
// loads the event list. Events are loaded with the objects they depend on, counted: every
// LoadEvent takes one engine load of each, every UnloadEvent drops one, so an object two events
// share stays until its last user unloads it. Finish unloads what the front end loaded and shuts
// the engine down.
#pragma once

#include "foundation/maths.h"

class CSndBinEvtList;

class CSndSys {
public:
    // Starts sound with the event list at szPath, made in memory block uiMemBlock (the current
    // block when there is no such block). A missing list leaves it empty; a project that does
    // not load is reported ("Unable to initialize sound system") and leaves sound off.
    // → 0, or SND_FAILURE.
    static long Init(unsigned int uiMemBlock, const char* szPath);
    static void Finish();
    // The engine's per-frame update.
    static void Update(float fDt);
    // Id of the event of that name (any case); -1 when unknown or not initialised.
    static long GetEventID(const char* szName);
    // Name of the event of that id as the list gives it; null when unknown (tools).
    static const char* szGetEventName(long lEventID);

    // Loads the event and its dependencies (one engine load each) and records it with the sound
    // block. SND_FAILURE when not initialised, for -1, or when the event is not loaded afterwards
    // (still recorded, so that Finish unloads what did load); else 0.
    static long LoadEvent(long lEventID);
    // Drops one engine load of the dependencies (last first) and of the event, and forgets the
    // first record of it. SND_FAILURE when not initialised or for -1; else 0.
    static long UnloadEvent(long lEventID);
    // Unloads every record of the block (-1: every record). Records carry the sound block, so
    // another block finds nothing.
    static void InvalidateData(int iMemBlock);
    // Plays the event on the line at the world object (-1: the listener); an event not loaded is
    // loaded with a warning. → the engine's request, or SND_FAILURE when not initialised, for -1,
    // an id that is not an event, or a request the engine refuses.
    static long PlayEvent(long lEventID, int eLine, long lWorldObject);
    // Plays at a fixed place (metres), read once when the request starts.
    static long PlayEvent(long lEventID, const MTH_CPoint3& roPosition, int eLine);
    // Stops a request at once; an unknown one is ignored. → 0.
    static long StopEvent(long lRequestID);
    // The line's volume in dB.
    static void SetLineDbs(int eLine, float fDb);

    // A sound placed in the world (metres); → its index, kept until Finish, or -1 when the list of
    // MAX_WORLD_OBJECTS is full. The tag is the event a scene plays there, the kind 0 for scene
    // objects and 1 for the voice object.
    static long AddWorldObject(const MTH_CPoint3& roPosition, long lTag, int iKind);
    static void UpdateWorldObject(long lObject, const MTH_CPoint3& roPosition);
    static constexpr int MAX_WORLD_OBJECTS = 256;
    struct TWorldObject {
        MTH_CPoint3 oPosition;
        long lEventID;  // the tag
        int iKind;
        long lRequest;  // -1
    };
    static int iGetNbWorldObjects();
    // Null for an index that is not in the list.
    static const TWorldObject* poGetWorldObject(long lObject);
    // The listener: position (metres), view direction and side.
    static MTH_CPoint3 m_oMicroPos;
    static MTH_CPoint3 m_oMicroDir;
    static MTH_CPoint3 m_oMicroSide;

    // Records of the event in the loaded-event list.
    static int iGetLoadCount(long lEventID);
    // Every request of every line held still and let go again; the engine counts nested pauses.
    static void PauseEvents();
    static void ResumeEvents();
    static bool bEventsPaused() { return m_iEventsPaused > 0; }

    static constexpr long SND_FAILURE = 0x80004005L;
    static constexpr int NUM_LINES = 9;

    // A play request.
    struct TPlayRequest {
        long lEventID;
        int eLine;
        long lWorldObject;
    };
    // The last request sent on each line (event -1 for none) and the number of requests sent.
    static TPlayRequest m_aoLastPlayed[NUM_LINES];
    static int m_iPlayCount;

    // The game's switch callback: the value of a switch, by its identifier; null for none.
    static int (*m_poSwitchCB)(int iSwitch);
    static bool m_bInitialized;
    static int m_iMemBlock;
    static CSndBinEvtList* m_poSndEvtLst;  // owned; null outside Init .. Finish
    static int m_iEventsPaused;
    // One per line (an object type's handle is its number), -1 when sound is off.
    static void* m_hVolLine[NUM_LINES];
    static void* m_hOutputLine[NUM_LINES];

    // The engine's callbacks (tests call them).
    static void CBWorldObjectPos(void* pObject, struct _SND_tdstVectorFloat* pstOut);
    static float ObjectCB_MultiLayerParameterTest(void* pObject, int iIndex);
    static int ObjectCB_MultiLayerActivationFlagTest(void* pObject, int iIndex);
    static void ObjectCB_ExtraCoefTest(void* pObject, float* pfPitch, float* pfPan, float* pfVolume);

private:
    static long InitZORV();
    // Loads one object counted; false when it is not loaded afterwards (named in a notice unless
    // the caller tells it).
    static bool LoadAtom(unsigned int uiID, bool bNamed = true);
};
