// The reward vines, the first-level rings and the third-level stages of CVirtualScreenFX.
#include <cstdio>

#include "animation/actormgr.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/random.h"
#include "render/effects/psysmgr.h"
#include "render/scene/scenenode.h"
#include "vision/vscreenfx.h"

namespace {

// Indexed by emitter kind, so the order must match the kind numbers held in iKind and used to
// index aiCounts. The null entry is a kind that cannot be configured, and its count is 0 in each
// stage read.
const char* const kStageKeys[CVirtualScreenFX::NUM_KINDS] = {
    "Doves Left", "Doves Right", "Butterflies", "Leaves",        nullptr,         "Stars",
    "Circles",    "Snowflakes",  "Flowers",     "Dolphins left", "Dolphins right"};
constexpr int kStageDefaultCount = 10;
constexpr float kStageDefaultTime = 10.0f;

constexpr float sfMaxGrowth = 1.0f;
constexpr float sfMinGrowth = 0.0f;
constexpr float sfIncreaseSpeed = 0.5f;
constexpr float sfDecreaseSpeed = 0.2f;
constexpr float sfParamOffset = 0.2f;

// The shared generator's next value over 2^30.
float fRandomUnit() { return static_cast<float>(FM_uiRandomStep()) / 1073741824.0f; }

}  // namespace

// ---- Vines -------------------------------------------------------------------------------------

void CVirtualScreenFX::CorrectVineOrientations() {
    // Each rotation is built from the roZ() vector and the vector from the centre point to the
    // node, so it has to be redone if a vine or the centre moves. Vines without a scene node are
    // skipped.
    for (int i = 0; i < m_apoVineElements.iGetNbElem(); ++i) {
        SceneNode* poNode = m_apoVineElements.poGetAt(i)->poNode;
        if (!poNode) continue;
        MTH_CPoint3 oDirection = poNode->oGetPosition() - m_oCenterPoint;
        MTH_CPoint3 oFrom = MTH_CPoint3::roZ();
        MTH_Quaternion oRotation;
        oRotation.roGetVectorRotations(oFrom, oDirection, MTH_CPoint3(0.0f, 0.0f, 0.0f));
        poNode->SetOrientation(oRotation);
    }
}

// Draws vines at random until one is unselected, so the search ends only while an unselected vine
// exists or a null element comes back. SetupVines keeps to that by lighting no more than half of
// them.
void CVirtualScreenFX::ChooseAndLightVine() {
    TVineFXElement* poVine = nullptr;
    do poVine = m_apoVineElements.poGetAt(iRand(m_iTotalNbVines));
    while (poVine && poVine->bSelected);
    if (!poVine) return;
    poVine->bSelected = poVine->bGrowing = true;
    poVine->fGrowth = 0.0f;
    const int m = static_cast<int>(100.0f * fRandomUnit());
    // The cap at 99 keeps the speed between 1.5 and 2.49 even if the random unit reaches 1. A unit
    // of 0.5 gives m = 50 and a speed of 2.0.
    poVine->fSpeed = 1.5f + static_cast<float>(m < 99 ? m : 99) / 100.0f;
}

void CVirtualScreenFX::SetupVines() {
    m_iTotalNbVines = m_apoVineElements.iGetNbElem();
    // Rounds down: 7 vines give 3 lit ones, and a single vine gives none.
    m_iMaxReqVines = static_cast<int>(m_iTotalNbVines * 0.5f);
    for (int i = 0; i < m_iMaxReqVines; ++i) ChooseAndLightVine();
}

void CVirtualScreenFX::UpdateVineElements(float fDeltaT) {
    static MTH_CPoint4 oPtSwirlParam(sfParamOffset, 0.0f, 0.0f, 0.0f);
    // The vines fade in between streak levels 1 and 2: level 1.5 gives a visibility of 0.5, and
    // level 2 or more gives 1.
    float fVisibility = m_fCurrentStreakLevel - 1.0f;
    fVisibility = fVisibility < 0.0f ? 0.0f : (fVisibility > 1.0f ? 1.0f : fVisibility);
    int iRetired = 0;
    for (int i = 0; i < m_apoVineElements.iGetNbElem(); ++i) {
        TVineFXElement& roVine = *m_apoVineElements.poGetAt(i);
        if (roVine.bSelected && roVine.bGrowing) {
            // Growth runs faster than decay. At speed 2.0 a vine gains 1.0 per unit of time and
            // later loses 0.4, so it takes 1 unit to grow and 2.5 to shrink.
            roVine.fGrowth += roVine.fSpeed * fDeltaT * sfIncreaseSpeed;
            if (roVine.fGrowth > sfMaxGrowth) {
                roVine.fGrowth = sfMaxGrowth;
                roVine.bGrowing = false;
            }
        } else if (roVine.bSelected) {
            roVine.fGrowth -= roVine.fSpeed * fDeltaT * sfDecreaseSpeed;
            if (roVine.fGrowth < sfMinGrowth) {
                roVine.fGrowth = sfMinGrowth;
                // Clearing bSelected puts the vine back among those ChooseAndLightVine may draw.
                roVine.bSelected = roVine.bGrowing = false;
                ++iRetired;
            }
        }
        // The shader value runs from -0.2 (no growth or no visibility) to 0.8 (both full).
        // Unselected vines are written too, so a retired one stays at -0.2.
        oPtSwirlParam.x = roVine.fGrowth * fVisibility - sfParamOffset;
        if (roVine.iActor >= 0)
            CActorMgr::poGetActorModel(roVine.iActor)->SetShaderParameter(SHADER_PARAM_CUSTOM1, oPtSwirlParam);
    }
    // Replacements are lit after the loop, one for each retired vine, which keeps the number of
    // selected vines constant. Lighting them inside the loop would let a vine with a higher index
    // grow in the update that chose it.
    for (int i = 0; i < iRetired; ++i) ChooseAndLightVine();
}

// ---- Rings -------------------------------------------------------------------------------------

void CVirtualScreenFX::UpdateLV1Stage(float fDeltaT) {
    const int iRings = m_apoLV1ParticleElements.iGetNbElem();
    int iLit = 0;
    for (int i = 0; i < iRings; ++i) {
        TParticleElement& roRing = *m_apoLV1ParticleElements.poGetAt(i);
        if (roRing.fTime < 0.0f) {
            SwitchOff(roRing);
        } else if (roRing.bActive) {
            ++iLit;
            // A ring whose time drops below zero here still counts as lit in this update and is
            // switched off by the next one.
            roRing.fTime -= fDeltaT;
        }
    }
    // The fraction is dropped: with m_iMaxParticlesAtonce at 4, level 2.5 asks for 10 rings. Rings
    // already lit beyond that number are left to run out.
    int iWanted = static_cast<int>(m_fCurrentStreakLevel * static_cast<float>(m_iMaxParticlesAtonce));
    if (iWanted > iRings) iWanted = iRings;  // a level above 7 would ask for more than exist
    for (; iLit < iWanted; ++iLit) {
        TParticleElement* poRing = nullptr;
        // Redraws until an unlit ring turns up. The cap on iWanted guarantees one, because iLit is
        // still below the number of rings.
        do poRing = m_apoLV1ParticleElements.poGetAt(iRand(iRings));
        while (poRing->bActive);
        SwitchOn(*poRing);
        const int m = static_cast<int>(20.0f * fRandomUnit());
        // Gives a burning time from 0.0 to 1.9 in steps of 0.1, so rings lit together go out at
        // different moments.
        poRing->fTime = static_cast<float>(m < 19 ? m : 19) / 10.0f;
    }
}

// ---- Third-level stages ------------------------------------------------------------------------

void CVirtualScreenFX::ReadLevel3Configuration() {
    CINIFile oFile;
    oFile.Init(STAGES_PATH);
    int iStages = oFile.iGetInteger("VS_FX_CONFIG", "NumStages", 1);
    if (iStages > MAX_STAGES) {
        ERR_Notice("%s: %d stages, only the first %d are read", STAGES_PATH, iStages, MAX_STAGES);
        iStages = MAX_STAGES;
    }
    char szSection[32];
    // Sections are numbered from 1 but stored from index 0. Stages are appended to the list, so a
    // second call would add them again, and a stage count of 0 or less adds none.
    for (int s = 1; s <= iStages; ++s) {
        std::snprintf(szSection, sizeof szSection, "Stage %d", s);
        TStageElement oStage{oFile.fGetFloat(szSection, "Time", kStageDefaultTime), {}};
        for (int k = 0; k < NUM_KINDS; ++k)
            oStage.aiCounts[k] = kStageKeys[k] ? oFile.iGetInteger(szSection, kStageKeys[k], kStageDefaultCount) : 0;
        m_apoLV3StageElements.iAdd(oStage);
    }
}

void CVirtualScreenFX::UpdateLV3Stage(float fDeltaT) {
    const int iEmitters = m_apoLV3ParticleElements.iGetNbElem();
    const int iStages = m_apoLV3StageElements.iGetNbElem();
    // Below level 2, or without any stage, the third level is dark.
    if (m_fCurrentStreakLevel < 2.0f || iStages < 1) {
        for (int i = 0; i < iEmitters; ++i) SwitchOff(*m_apoLV3ParticleElements.poGetAt(i));
        return;
    }
    // Only the whole part of the level matters: going from 2.4 to 2.9 lets the stages run on,
    // while 2.9 to 3.0 restarts them. The previous stage of -1 forces the emitters to be chosen
    // again even if stage 0 was already showing.
    if (static_cast<int>(m_fCurrentStreakLevel) != static_cast<int>(m_fLastStreakLevel)) {
        m_fLV3Time = 0.0f;
        m_iCurLV3Stage = 0;
        m_iPrevLV3Stage = -1;
    } else {
        m_fLV3Time += fDeltaT;
        // The last stage has no successor, so it stays until the whole level changes.
        if (m_fLV3Time > m_apoLV3StageElements.poGetAt(m_iCurLV3Stage)->fTime && m_iCurLV3Stage < iStages - 1) {
            ++m_iCurLV3Stage;
            m_fLV3Time = 0.0f;
        }
    }
    if (m_iCurLV3Stage != m_iPrevLV3Stage) {
        // All emitters go dark before any is chosen, so the search below starts with each emitter
        // of a kind free.
        for (int i = 0; i < iEmitters; ++i) SwitchOff(*m_apoLV3ParticleElements.poGetAt(i));
        const TStageElement& roStage = *m_apoLV3StageElements.poGetAt(m_iCurLV3Stage);
        for (int t = 0; t < NUM_KINDS; ++t) {
            // Asking for more emitters of a kind than exist would make the search below endless,
            // so m_aiNumEmitters has to agree with the kinds in the emitter list.
            const int iCount = roStage.aiCounts[t] < m_aiNumEmitters[t] ? roStage.aiCounts[t] : m_aiNumEmitters[t];
            for (int n = 0; n < iCount; ++n) {
                TParticleElement* poEmitter = nullptr;
                do poEmitter = m_apoLV3ParticleElements.poGetAt(iRand(iEmitters));
                while (poEmitter->iKind != t || poEmitter->bActive);
                SwitchOn(*poEmitter);
            }
        }
    }
    m_iPrevLV3Stage = m_iCurLV3Stage;
}
