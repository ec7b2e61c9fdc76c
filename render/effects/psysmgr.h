// The particle-systems manager: up to 512 emitters, each of one particle type at a fixed world
// position, optionally with a limited life. Every update it lets each enabled emitter that is
// near enough to the camera and roughly in view emit, its rate fading out with distance, then
// updates and queues all particles; Render draws them.
#pragma once
#include "foundation/maths.h"

struct TPSysInstance {
    int iType;               // -1: free slot
    MTH_CPoint3 oPos;
    MTH_CPoint3 oPrevPos;
    MTH_CPoint3 oDir;        // velocity offset of every particle it creates
    float fAmount;           // accumulated fractional particle count
    bool bEnabled;
    float fColourFactor;
    float fRateFactor;
    float fLifeTimer;        // seconds left; -1 unlimited
    float fDistance2;        // emission distance squared; -1: the type's
    bool bOneShot;           // frees its slot when its life runs out
    float fLife;             // what the timer restarts from
};

class CPSysMgr {
public:
    static constexpr int MAX_INSTANCES = 512;

    // The particle system started and emptied; every slot free, the search at slot 0,
    // continuity on.
    static void Init();
    static void Finish();
    // A free slot from the search position on (wrapping), or -1 when all are used or the type
    // is outside the table.
    static int iAddPSys(int iType, MTH_CPoint3& roPos, MTH_CPoint3& roDir);
    // A one-shot emitter of that life; radius -1: the type's emission distance.
    static int iAddSHPSys(int iType, MTH_CPoint3& roPos, float fLife, float fRadius);
    // Nothing for -1 or a free slot.
    static void Enable(int iIndex);
    // Stops emission and restarts the life timer; live particles stay.
    static void Disable(int iIndex);
    static void Process();
    static void Render();

    static TPSysInstance oPSInsts[MAX_INSTANCES];
    static int iCurPSysIns;
    static bool bContinuity;

private:
    static TPSysInstance* poInstance(int iIndex);
};
