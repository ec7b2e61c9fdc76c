/*
 * Builds the reward decorations around the virtual screen from a file of named control points,
 * then steps them by the streak level. Init clears the old set, places a centre node at the
 * screen's anchor and turns each matching point into a vine or a particle emitter, switched off
 * until needed. SetCurrentStreakLevel keeps the previous level beside the new one, and Update
 * compares the two to fire the glow burst before it steps vines, rings and stages.
 */
#include "vision/vscreenfx.h"

#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/random.h"
#include "render/effects/psysmgr.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"

float CVirtualScreenFX::m_fCurrentStreakLevel = 0.0f;
float CVirtualScreenFX::m_fLastStreakLevel = 0.0f;
bool CVirtualScreenFX::m_bError = false;
SceneGraphManager* CVirtualScreenFX::m_poSceneGraph = nullptr;
SceneNode* CVirtualScreenFX::m_poEffectCenterNode = nullptr;
MTH_CPoint3 CVirtualScreenFX::m_oCenterPoint{0.0f, 0.0f, 0.0f};
int CVirtualScreenFX::m_iAnimatedHelperActor = -1;
int CVirtualScreenFX::m_iAnimatedHelperAnim = -1;
MEM_DynamicArray<CVirtualScreenFX::TVineFXElement> CVirtualScreenFX::m_apoVineElements;
MEM_DynamicArray<CVirtualScreenFX::TParticleElement> CVirtualScreenFX::m_apoLV1ParticleElements;
MEM_DynamicArray<CVirtualScreenFX::TParticleElement> CVirtualScreenFX::m_apoLV3ParticleElements;
MEM_DynamicArray<CVirtualScreenFX::TStageElement> CVirtualScreenFX::m_apoLV3StageElements;
int CVirtualScreenFX::m_aiNumEmitters[NUM_KINDS] = {};
CVirtualScreenFX::TParticleElement CVirtualScreenFX::m_oStreakChangeGlow{-1, -1, false, {0.0f, 0.0f, 0.0f}, 0.0f};
int CVirtualScreenFX::m_iTotalNbVines = 0;
int CVirtualScreenFX::m_iMaxReqVines = 0;
int CVirtualScreenFX::m_iMaxParticlesAtonce = 0;
float CVirtualScreenFX::m_fLV3Time = 0.0f;
int CVirtualScreenFX::m_iCurLV3Stage = 0;
int CVirtualScreenFX::m_iPrevLV3Stage = -1;

namespace {

// Emitter keywords in the order the control points are tested, with their kind.
struct TKeyword {
    const char* szKeyword;
    int iKind;
};
// The kinds are not in ascending order here, so the kind must be read from the entry and not from
// its place in the table.
const TKeyword kEmitterKeywords[] = {{"Doves_left", 0},    {"Doves_right", 1},    {"Butterflies_", 2},
                                     {"Circles_", 6},      {"Leaves", 3},         {"Rings_", 4},
                                     {"Stars_", 5},        {"Snowflakes_", 7},    {"Flowers_", 8},
                                     {"Dolphin_left_", 9}, {"Dolphin_right_", 10}};
// Particle type of each kind.
const int kParticleTypes[CVirtualScreenFX::NUM_KINDS] = {29, 30, 28, 26, 27, 31, 32, 37, 38, 39, 40};
const char kPointsSection[] = "QVZ2ControlPoints";
const char kCenterKeyword[] = "CenterReference";
const char kVineKeyword[] = "Vine_";

// A coordinate absent from the file counts as 0.
MTH_CPoint3 oPointPosition(CINIFile& roFile, const char* szSection) {
    return MTH_CPoint3(roFile.fGetFloat(szSection, "PosX", 0.0f), roFile.fGetFloat(szSection, "PosY", 0.0f),
                       roFile.fGetFloat(szSection, "PosZ", 0.0f));
}

}  // namespace

int CVirtualScreenFX::iRand(int n) {
    if (n < 1) return 0;
    // Scales a 30-bit draw to 0 to n - 1, in 64 bits so that the product cannot overflow: for n =
    // 3 a draw of 2^29 gives 3 * 2^29 >> 30 = 1. The next line caps the result at n - 1, should a
    // draw reach 2^30 or more.
    const unsigned long long ullDraw = static_cast<unsigned long long>(n) * FM_uiRandomStep() >> 30;
    return ullDraw < static_cast<unsigned long long>(n - 1) ? static_cast<int>(ullDraw) : n - 1;
}

void CVirtualScreenFX::SetCurrentStreakLevel(float fLevel) {
    // Each call shifts the levels, so a second call with the same value makes both equal and ends
    // the step that Update sees.
    m_fLastStreakLevel = m_fCurrentStreakLevel;
    m_fCurrentStreakLevel = fLevel;
}

// ---- Set-up and tear-down ----------------------------------------------------------------------

void CVirtualScreenFX::Init(SceneGraphManager* poSceneGraph, SceneNode* poAnchor) {
    // Clearing first lets Init run again for each phase: the emitter counts start from 0, and the
    // centre point is the origin if the file names none.
    Finish();
    m_apoVineElements.Init(0, 10);
    m_apoLV1ParticleElements.Init(0, 10);
    m_apoLV3ParticleElements.Init(0, 10);
    m_apoLV3StageElements.Init(0, 10);
    m_poSceneGraph = poSceneGraph;
    SceneNode* poRoot = poSceneGraph ? poSceneGraph->GetRootSceneNode() : nullptr;

    MTH_CPoint3 oPosition(0.0f, 0.0f, 0.0f);
    MTH_Quaternion oOrientation = MTH_Quaternion::Unitary;
    // The anchor's position and orientation are copied once and the centre node hangs under the
    // graph's root, so the decorations do not follow when the screen model later takes another
    // pose.
    if (poAnchor) {
        MTH_CMat4x4 oMatrix = poAnchor->oGetExtraXFromMatrix();
        oMatrix.GetCol3(&oPosition);
        oOrientation.FromMatrix(oMatrix);
    }
    m_poEffectCenterNode = poRoot ? poRoot->poCreateChildSceneNode(ROOT_NAME, oPosition, oOrientation) : nullptr;

    CINIFile oFile;
    oFile.Init(HELPERS_PATH);

    SceneNode* poSplineNode =
        poRoot ? poRoot->poCreateChildSceneNode(MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_Quaternion::Unitary) : nullptr;
    m_iAnimatedHelperActor = poSplineNode ? CActorMgr::iLoadActor(SPLINE_MODEL_PATH, poSplineNode, true) : -1;
    m_iAnimatedHelperAnim = CAnimMgr::iLoadAnimation(SPLINE_ANIM_PATH);
    // The animation manager plays on its selected actor, so the helper is selected first. It stays
    // selected afterwards, and the caller has to select its own actor again.
    if (m_iAnimatedHelperActor >= 0 && m_iAnimatedHelperAnim >= 0) {
        CAnimMgr::SetActor(m_iAnimatedHelperActor);
        CAnimMgr::SetNumLoops(-1);
        CAnimMgr::PlayAnimation(m_iAnimatedHelperAnim);
    }

    if (oFile.bIsInitialized()) ReadControlPoints(oFile);
    else ERR_Notice("%s: no vines and no emitters", HELPERS_PATH);

    MTH_CPoint3 oRootPos = m_poEffectCenterNode ? m_poEffectCenterNode->oGetPosition() : oPosition;
    MTH_CPoint3 oNoDirection(0.0f, 0.0f, 0.0f);
    m_oStreakChangeGlow = TParticleElement{-1, CPSysMgr::iAddPSys(BURST_TYPE, oRootPos, oNoDirection), false, oRootPos,
                                           0.0f};
    // The burst system is created once and kept disabled; Update enables it when the level steps
    // up.
    CPSysMgr::Disable(m_oStreakChangeGlow.iHandle);

    // The control points must have been read by now, since this and the steps below work on the
    // elements they produced.
    CorrectVineOrientations();
    m_fLV3Time = 0.0f;
    m_iCurLV3Stage = 0;
    m_iPrevLV3Stage = -1;
    ReadLevel3Configuration();
    SetupVines();
    // Whole-number division: 20 ring emitters give 2 per level, and fewer than 7 give 0.
    m_iMaxParticlesAtonce = m_apoLV1ParticleElements.iGetNbElem() / RINGS_PER_LEVEL_DIVISOR;
}

void CVirtualScreenFX::ReadControlPoints(CINIFile& roFile) {
    const int iCount = roFile.iGetInteger(kPointsSection, "NumControlPoints", 0);
    char szSection[32];
    // The centre is looked for in a pass of its own because every other point is stored relative
    // to it, and it may stand anywhere in the file. The first match wins.
    for (int i = 0; i < iCount; ++i) {
        std::snprintf(szSection, sizeof szSection, "ControlPoint%d", i);
        if (std::strstr(roFile.szGetString(szSection, "Name", ""), kCenterKeyword)) {
            m_oCenterPoint = oPointPosition(roFile, szSection);
            break;
        }
    }
    for (int i = 0; i < iCount; ++i) {
        std::snprintf(szSection, sizeof szSection, "ControlPoint%d", i);
        const char* szName = roFile.szGetString(szSection, "Name", "");
        MTH_CPoint3 oPoint = oPointPosition(roFile, szSection);
        // Only the decorations are raised, not the centre. With the centre at (0, 100, 0), a point
        // at (50, 120, 0) is raised to y = 135 and stored as (50, 35, 0).
        oPoint.y += POINT_RAISE;
        const MTH_CPoint3 oRelative = oPoint - m_oCenterPoint;
        if (std::strstr(szName, kVineKeyword)) AddVine(szName, oRelative);
        // The loop does not stop at a match, so a name holding two keywords gets an emitter for
        // each, and a vine's name may add emitters as well.
        for (const TKeyword& roKeyword : kEmitterKeywords)
            if (std::strstr(szName, roKeyword.szKeyword)) AddEmitter(roKeyword.iKind, oRelative);
    }
}

void CVirtualScreenFX::AddVine(const char* szName, const MTH_CPoint3& roRelative) {
    // Picks a model from 1 to 17, so the paths run from swirls_01.xac to swirls_17.xac. The draw
    // comes before the node check, so the shared generator advances even when no vine can be made.
    const int iModel = iRand(NUM_VINE_MODELS) + 1;
    if (!m_poEffectCenterNode) return;
    SceneNode* poNode = m_poEffectCenterNode->poCreateChildSceneNode(szName, roRelative, MTH_Quaternion::Unitary);
    if (!poNode) return;
    poNode->SetScale(VINE_SCALE, VINE_SCALE, VINE_SCALE);
    char szPath[CActorMgr::PATH_SIZE];
    std::snprintf(szPath, sizeof szPath, VINE_MODEL_PATH, iModel);
    const int iActor = CActorMgr::iLoadActor(szPath, poNode, false);
    // The vine is added even if its model did not load, so iActor can be negative. It starts at
    // growth 0, unlit and marked as growing, with its speed still 0.
    m_apoVineElements.iAdd(TVineFXElement{iActor, 0.0f, poNode, false, true, 0.0f});
}

void CVirtualScreenFX::AddEmitter(int iKind, const MTH_CPoint3& roRelative) {
    MTH_CPoint3 oWorld = roRelative;
    // Vines hang under the centre node and keep the relative position, but a particle system is
    // given a world position, so the offset is turned by the node's orientation and added to its
    // position. With an unrotated node at (0, 100, 0), the offset (50, 35, 0) becomes (50, 135,
    // 0). Without a node the offset itself is used.
    if (m_poEffectCenterNode) oWorld = m_poEffectCenterNode->oGetPosition() + m_poEffectCenterNode->oGetOrientation() * roRelative;
    MTH_CPoint3 oNoDirection(0.0f, 0.0f, 0.0f);
    const int iHandle = CPSysMgr::iAddPSys(kParticleTypes[iKind], oWorld, oNoDirection);
    CPSysMgr::Disable(iHandle);
    const TParticleElement oElement{iKind, iHandle, false, oWorld, 0.0f};
    // Rings go into their own array and are not counted in m_aiNumEmitters, whose entry for this
    // kind stays 0.
    if (iKind == KIND_RINGS) {
        m_apoLV1ParticleElements.iAdd(oElement);
        return;
    }
    // Counted only when stored: the stages search the array for that many of the kind.
    if (m_apoLV3ParticleElements.iAdd(oElement) >= 0) ++m_aiNumEmitters[iKind];
}

void CVirtualScreenFX::Finish() {
    // Init calls this before it sets up the arrays, so it has to work on arrays not yet
    // initialised. Nodes are only forgotten here, not destroyed.
    m_bError = false;
    m_fCurrentStreakLevel = m_fLastStreakLevel = 0.0f;
    m_apoVineElements.DeleteAll();
    m_apoVineElements.Reset();
    m_oCenterPoint = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_poSceneGraph = nullptr;
    m_apoLV1ParticleElements.DeleteAll();
    m_apoLV1ParticleElements.Reset();
    m_apoLV3ParticleElements.DeleteAll();
    m_apoLV3ParticleElements.Reset();
    for (int& riCount : m_aiNumEmitters) riCount = 0;
    m_apoLV3StageElements.DeleteAll();
    m_apoLV3StageElements.Reset();
    m_poEffectCenterNode = nullptr;
    m_iTotalNbVines = m_iMaxReqVines = 0;
    m_iMaxParticlesAtonce = 0;
    m_oStreakChangeGlow = TParticleElement{-1, -1, false, {0.0f, 0.0f, 0.0f}, 0.0f};
}

// ---- Per frame ---------------------------------------------------------------------------------

void CVirtualScreenFX::SwitchOff(TParticleElement& roElement) {
    // The flag and the particle system change together, so bActive tells whether the emitter is
    // lit. The time is left to the caller.
    roElement.bActive = false;
    CPSysMgr::Disable(roElement.iHandle);
}

void CVirtualScreenFX::SwitchOn(TParticleElement& roElement) {
    roElement.bActive = true;
    CPSysMgr::Enable(roElement.iHandle);
}

void CVirtualScreenFX::Update(float fDeltaT) {
    TParticleElement& roBurst = m_oStreakChangeGlow;
    // Whole levels are compared: 0.9 to 1.1 fires a burst, 1.1 to 1.9 does not, and neither does a
    // fall. While the two levels differ this way each frame restarts the clock, so the 1.2 s begin
    // to count only once SetCurrentStreakLevel has been called again without a further step up.
    if (static_cast<int>(m_fCurrentStreakLevel) > static_cast<int>(m_fLastStreakLevel)) {
        CPSysMgr::Enable(roBurst.iHandle);
        roBurst.fTime = 0.0f;
        roBurst.bActive = true;
    } else if (roBurst.bActive) {
        roBurst.fTime += fDeltaT;
        if (roBurst.fTime >= BURST_TIME) SwitchOff(roBurst);
    }
    UpdateVineElements(fDeltaT);
    UpdateLV1Stage(fDeltaT);
    UpdateLV3Stage(fDeltaT);
}
