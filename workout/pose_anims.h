// The coach's animations of each exercise pose, resolved against the animation table (CAnimDB):
// fifteen idles to choose from at random, the transitions between the pose and standing, and the
// pose's breathing idle.
#pragma once

#include "workout/exercise.h"
#include "workout/profile_whim.h"

class CPoseAnims {
public:
    static constexpr int NUM_IDLES = 15;

    // Reads the animation table and resolves the poses' animations in it; a missing table is
    // reported and leaves every idle and transition at -1.
    static void Load();
    // Resolves the poses' animations in the table as it stands; each missing idle is reported.
    static void Resolve();

    // A random idle of the pose (the scan starts at candidate 15 x / 2^30 after one step x of the
    // shared generator, and wraps), not excludeID, lasting from fMinDuration to fMaxDuration
    // inclusive (any length with a minimum below 0); -1 when none or for a pose outside the table.
    static int iGetRndIdleAnim(eExPose ePose, float fMinDuration, float fMaxDuration, int iExcludeID);
    // The one or two transitions from one pose to another through standing; the second is -1
    // when one suffices.
    static void GetTransitionAnimIDs(eExPose eFrom, eExPose eTo, int* piFirst, int* piSecond);
    // The file of the pose's breathing idle ("Idle_Stand" standing in a yoga workout); the idle's
    // own name when the table lacks it; null for a pose outside the table.
    static const char* pcGetBreathAnimFilename(eExPose ePose, eWhim eWhim);

    // The idle candidates and the transitions of each pose (-1 for missing).
    static int m_aiIdleIDs[EXPOSE_COUNT][NUM_IDLES];
    static int m_aiTransFromStandTo[EXPOSE_COUNT];
    static int m_aiTransToStandFrom[EXPOSE_COUNT];
};
