// The animation table "data/gamedata/skelAnims.txt": for every animation of the coach its name,
// its file and its length. An animation id is an index into the table. On top of it, for each
// exercise pose, fifteen idles to choose from at random, the transitions between the pose and
// standing, and the pose's breathing idle.
#pragma once

#include "workout/exercise.h"
#include "workout/profile_whim.h"

class CAnimDB {
public:
    static constexpr int NAME_SIZE = 64;
    static constexpr int NUM_IDLES = 15;

    // One entry of the table.
    char m_szName[NAME_SIZE];
    char m_szFilename[NAME_SIZE];  // the file word without its extension
    float m_fDuration;             // seconds

    // Reads the table. A missing file is reported and leaves the table empty.
    static void Load();
    // Frees the table. Load forgets a table left by an earlier phase (it went with its memory
    // block); call this first when the table is to go while its block lives on.
    static void Finish();

    // Id of the first entry whose name equals the text without regard to case, or -1.
    static int iGetAnimID(const char* szName);
    // The entry of an id; null when the id is not that of an entry.
    static const CAnimDB* poGetAnimData(int iID);
    // Length of an animation in seconds; 0 for an id that is not that of an entry.
    static float fGetAnimDuration(int iID);
    // A random idle of the pose (the scan starts at a candidate drawn from the shared generator
    // and wraps), not excludeID, lasting from fMinDuration to fMaxDuration (any length with a
    // minimum below 0); -1 when none.
    static int iGetRndIdleAnim(eExPose ePose, float fMinDuration, float fMaxDuration, int iExcludeID);
    // The one or two transitions from one pose to another through standing; the second is -1
    // when one suffices.
    static void GetTransitionAnimIDs(eExPose eFrom, eExPose eTo, int* piFirst, int* piSecond);
    // The file of the pose's breathing idle ("Idle_Stand" standing in a yoga workout); the idle's
    // own name when the table lacks it.
    static const char* pcGetBreathAnimFilename(eExPose ePose, eWhim eWhim);

    // Resolved by Load: the idle candidates and the transitions of each pose (-1 for missing).
    static int m_aiIdleIDs[EXPOSE_COUNT][NUM_IDLES];
    static int m_aiTransFromStandTo[EXPOSE_COUNT];
    static int m_aiTransToStandFrom[EXPOSE_COUNT];

    static CAnimDB* m_poAnimationData;
    static int m_iNumAnimData;
};

// The position just after the first line feed that follows p (the search starts at the
// character after p); the terminator of the text when there is none.
char* NextLine(char* p);
