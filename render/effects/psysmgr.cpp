/*
 * Keeps a fixed table of emitters and, once per update, turns elapsed time into new particles for
 * those that pass the life, view and distance tests. Slots are claimed through iAddPSys, which
 * iAddSHPSys builds on, and an iType of -1 marks a free one. Process reads the matrices, frame
 * time and projection factor that SFXCaptureFrame sets, so the capture has to come first; Render
 * then draws what Process queued.
 */
#include "render/effects/psysmgr.h"

#include <algorithm>
#include <cmath>

#include "render/effects/particles.h"
#include "render/effects/sfxvars.h"

TPSysInstance CPSysMgr::oPSInsts[CPSysMgr::MAX_INSTANCES];
int CPSysMgr::iCurPSysIns = 0;
bool CPSysMgr::bContinuity = true;

namespace {

// Emitters further than this behind the camera, or projected this far outside the screen
// (in normalised units), emit nothing.
constexpr float kBehindLimit = 10.0f;
constexpr float kScreenLimit = 3.0f;

}  // namespace

void CPSysMgr::Init() {
    initparticlesystem();
    killallparticles();
    for (TPSysInstance& roInst : oPSInsts) {
        roInst.iType = -1;
        roInst.bEnabled = false;
    }
    iCurPSysIns = 0;
    bContinuity = true;
}

void CPSysMgr::Finish() { finishparticlesystem(); }

// The cursor stays on the slot just taken, so the next search tests that slot first and steps past
// it if it is still in use. The loop makes at most one full turn, wrapping from 511 to 0.
int CPSysMgr::iAddPSys(int iType, MTH_CPoint3& roPos, MTH_CPoint3& roDir) {
    if (iType < 0 || iType >= PARTICLE_TYPE_COUNT) return -1;
    for (int i = 0; i < MAX_INSTANCES; ++i) {
        if (iCurPSysIns < 0 || iCurPSysIns >= MAX_INSTANCES) iCurPSysIns = 0;
        TPSysInstance& roInst = oPSInsts[iCurPSysIns];
        if (roInst.iType == -1) {
            const float fDistance = fGetPSysTypeDistance(iType);
            roInst = TPSysInstance{iType, roPos, roPos, roDir, 0.0f, true, 1.0f, 1.0f, -1.0f,
                                   fDistance * fDistance, false, -1.0f};
            return iCurPSysIns;
        }
        iCurPSysIns = (iCurPSysIns + 1) % MAX_INSTANCES;
    }
    return -1;
}

int CPSysMgr::iAddSHPSys(int iType, MTH_CPoint3& roPos, float fLife, float fRadius) {
    MTH_CPoint3 oDir(0.0f, 0.0f, 0.0f);
    const int iIndex = iAddPSys(iType, roPos, oDir);
    if (iIndex < 0) return -1;
    TPSysInstance& roInst = oPSInsts[iIndex];
    roInst.fLife = roInst.fLifeTimer = fLife;
    // -1 is kept as a marker instead of being squared to 1; Process then looks up the type's
    // distance. A radius of 0 gives a limit of 0, which emits nothing.
    roInst.fDistance2 = fRadius == -1.0f ? -1.0f : fRadius * fRadius;
    roInst.bOneShot = true;
    return iIndex;
}

TPSysInstance* CPSysMgr::poInstance(int iIndex) {
    if (iIndex < 0 || iIndex >= MAX_INSTANCES || oPSInsts[iIndex].iType == -1) return nullptr;
    return &oPSInsts[iIndex];
}

void CPSysMgr::Enable(int iIndex) {
    if (TPSysInstance* poInst = poInstance(iIndex)) poInst->bEnabled = true;
}

void CPSysMgr::Disable(int iIndex) {
    if (TPSysInstance* poInst = poInstance(iIndex)) {
        poInst->bEnabled = false;
        // Process does not age a disabled emitter, so refilling the timer here gives it a full
        // life when it is enabled again. Even a one-shot keeps its slot meanwhile.
        poInst->fLifeTimer = poInst->fLife;
    }
}

void CPSysMgr::Process() {
    for (TPSysInstance& roInst : oPSInsts) {
        if (!roInst.bEnabled || roInst.iType == -1) continue;
        // Life.
        if (roInst.fLifeTimer > -1.0f) {
            // Time is taken off before the view and distance tests, so an emitter out of sight
            // still expires.
            roInst.fLifeTimer -= fSFXDeltaT;
            if (roInst.fLifeTimer < 0.0f) {
                if (roInst.bOneShot) {
                    roInst.iType = -1;
                    roInst.bEnabled = false;
                    roInst.fLifeTimer = 0.0f;
                } else {
                    roInst.bEnabled = false;
                    roInst.fLifeTimer = roInst.fLife;
                }
                continue;
            }
        }
        // Visibility.
        MTH_CPoint3 v;
        oSFXViewMat.MultVec3(roInst.oPos, v);
        if (v.z > kBehindLimit) continue;
        MTH_CPoint4 oView(v.x, v.y, v.z, 1.0f), oClip;
        oSFXProjMat.MultVec4(oView, oClip);
        if (std::fabs(oClip.x / oClip.w) > kScreenLimit || std::fabs(oClip.y / oClip.w) > kScreenLimit) continue;
        // Distance and rate fade. An emission distance of 0 or less reaches nothing.
        const float fType = fGetPSysTypeDistance(roInst.iType);
        const float fLimit2 = roInst.fDistance2 == -1.0f ? fType * fType : roInst.fDistance2;
        const float e = (v.x * v.x + v.y * v.y + v.z * v.z) * fSFXInvProjFact * fSFXInvProjFact;
        if (!(fLimit2 > 0.0f) || e > fLimit2) continue;
        // Linear in the squared distance: with a limit of 100 and an effective distance of 50, f =
        // 1 - 2500 / 10000 = 0.75.
        const float f = 1.0f - e / fLimit2;
        // Emission.
        roInst.fAmount += f * (fSFXDeltaT * roInst.fRateFactor);
        const float fLeft = createnparticletype(roInst.iType, roInst.fAmount, roInst.oPos,
                                                bContinuity ? roInst.oPrevPos : roInst.oPos, roInst.oDir, roInst.oDir,
                                                roInst.fColourFactor);
        roInst.fAmount = std::min(roInst.fAmount, fLeft);
    }
    procparticles();
}

void CPSysMgr::Render() { drawparticles(); }
