/*
 * Turns the points of a finished body scan into a posed, morphed 3D figure and moves that figure
 * to its place in the scene. Update waits for the scanner to finish and then runs SetMorphs, which
 * derives height, width and arm values for the model chosen by the profile. RenderOffscreen draws
 * that model into a texture, Render2D measures its outline there once, and Render3D shows the
 * figure only after that measurement. StartFrameAnimation must set the approach rates before
 * Update can carry the figure to its goal. ShowAll skips scan and travel and builds the final
 * scene from saved weights. Most steps act on m_iCurrentModel, so it has to be chosen before
 * weights, scale or arms are applied.
 */
#include "vision/bodymodel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actorinstance.h"
#include "foundation/error.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/matmgr.h"
#include "render/material/mattexunit.h"
#include "render/camera/camera.h"
#include "render/display/displaycontext.h"
#include "foundation/random.h"
#include "sdk/gx/gx.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "render/texture/texutils.h"
#include "vision/bonerotation.h"
#include "vision/mvscreen.h"
#include "vision/shapeselectormat.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

// The order is shared with kMorphMin and kMorphMax: entry k here has its pixel range at entry k
// there, so a change of order has to be made in all three tables.
const char* const cMeshShapeSelector::MORPH_NAMES[NUM_MORPHS] = {
    "BODY_standard", "BODY_tall", "BODY_cabeza", "BODY_cuello",  "BODY_torso",  "BODY_brazos",
    "BODY_slim",     "BODY_cintura", "BODY_caderas", "BODY_piernas", "weightm_low"};
// Each name is used twice: Init compares it with the geometry names inside the model to find the
// part, and adds "_over" to it to get the name of the flash material.
const char* const cMeshShapeSelector::PART_NAMES[NUM_PARTS] = {"legs",      "glutes", "stomach", "breasts",
                                                               "shoulders", "arms",   "weight",  "back"};
// Index 1 is chosen when the profile's iGender is 1; every other value falls to index 0.
const char* const cMeshShapeSelector::MODEL_PATHS[NUM_MODELS] = {
    "data/menus/models/MorphScan/MeshShapeSelector.xac", "data/menus/models/MorphScan/MeshShapeSelectorMan.xac"};
// The order matters to SetArm, which turns arm 0 and arm 1 in opposite directions.
const char* const cMeshShapeSelector::ARM_BONES[NUM_ARMS] = {"armL04", "armL07"};

namespace {

// The morph ranges in pixels of the scan frame; "weightm_low" has none.
constexpr int kMorphMin[cMeshShapeSelector::NUM_MORPHS] = {10, 358, 40, 30, 52, 15, 102, 50, 67, 52, 0};
// Paired with the minimum above it: "BODY_tall" runs from 358 to 440, so a height of 399 pixels is
// a weight of 0.5. An empty range such as 0 to 0 makes fMorphWeight return 0.
constexpr int kMorphMax[cMeshShapeSelector::NUM_MORPHS] = {30, 440, 50, 50, 110, 30, 150, 110, 110, 86, 0};

// Pi/4 in radians, which is 45 degrees. SetArm uses it as an angle, while FixModel uses the same
// number as the arm ratio to settle at.
constexpr float kQuarterTurn = 0.7854f;
constexpr float kBaseTurn = -0.0872222f;    // -5 degrees with pi taken as 3.14
constexpr float kHolderTurn = -0.2966972f;  // -17 degrees
// Each row holds a morph, the scan point at the low-x side and the one at the high-x side; the
// width is the second point's x minus the first's.
constexpr int kWidthPairs[4][3] = {{cMeshShapeSelector::MORPH_TORSO, 3, 4},
                                   {cMeshShapeSelector::MORPH_CINTURA, 5, 6},
                                   {cMeshShapeSelector::MORPH_CADERAS, 7, 8},
                                   {cMeshShapeSelector::MORPH_PIERNAS, 9, 10}};

// Builds the quaternion from the sine and cosine of half the angle. The axis must have length 1,
// because nothing here normalises it. Half a turn about z gives (0, 0, 1, 0).
MTH_Quaternion AboutAxis(float fX, float fY, float fZ, float fAngle) {
    const float s = std::sin(0.5f * fAngle);
    return MTH_Quaternion(fX * s, fY * s, fZ * s, std::cos(0.5f * fAngle));
}

// A missing material is only reported. Callers get null and have to leave the model's present
// material in place, as SetPartMaterial does.
GEOM_Mat* poLoadReported(const char* szName, const char* szFolder) {
    GEOM_Mat* poMaterial = GEOM_MatMgr::poLoadMaterial(szName, szFolder, true, true);
    if (!poMaterial) ERR_Notice("cMeshShapeSelector: Couldn't find %s material", szName);
    return poMaterial;
}

// The cast cuts toward zero, so 0.503 of 640 gives 321 and not 322, and a negative difference of
// the same size gives -321.
int iPixels(float fFraction, int iScale) { return static_cast<int>(static_cast<float>(iScale) * fFraction); }

}  // namespace

// The off-screen camera is placed by code only: it has no bindings.
cMeshShapeSelector::cMeshShapeSelector() : m_oCamera(nullptr) {
    for (int m = 0; m < NUM_MODELS; ++m) {
        // -1 is what bIsModelValid rejects, so until Init has run the methods that touch an actor
        // do nothing to it.
        m_aiActor[m] = -1;
        m_apoHolder[m] = nullptr;
        for (int p = 0; p < NUM_PARTS; ++p) m_apoParts[m][p] = nullptr;
        for (int a = 0; a < NUM_ARMS; ++a) m_apoArms[m][a] = nullptr;
    }
    m_oBaseOrientation = MTH_Quaternion::Unitary;
    m_poRenderTarget = nullptr;
    m_bPictureTiled = false;
    m_iPlatformAnim = m_iEndPlatformAnim = -1;
    m_poWeightTransparent = m_poBaseMaterial = nullptr;
    for (int p = 0; p < NUM_PARTS; ++p) {
        std::snprintf(m_aszPartNames[p], sizeof m_aszPartNames[p], "%s", PART_NAMES[p]);
        m_apoOverMaterials[p] = nullptr;
        m_aiFlashCounters[p] = 0;
    }
    m_iCurrentModel = 0;
    m_iSpotlightActor = -1;
    m_poSpotlightNode = nullptr;
    for (int k = 0; k < NUM_MORPHS; ++k) {
        // Each morph maps to its own number until Init learns the registered index. SetWomanModel
        // writes through this map, so it has to be filled before the call further down.
        for (int m = 0; m < NUM_MODELS; ++m) m_aaiMorphIndex[k][m] = k;
        m_afWeights[k] = 0.0f;
    }
    for (int i = 0; i < 3; ++i) m_afModelPos[i] = 0.0f;
    for (int i = 0; i < 4; ++i) m_afAppearRect[i] = 0.0f;
    m_bDefaultShape = false;
    SetWomanModel();
    ClearState();
}

// The gate for every use of an actor's model: it checks the range, the stored index, the model and
// its actor instance, so callers that pass it may use the model pointer without testing it again.
bool cMeshShapeSelector::bIsModelValid(int iModel) const {
    if (iModel < 0 || iModel >= NUM_MODELS || m_aiActor[iModel] < 0) return false;
    CAnimatedModel* poModel = CActorMgr::poGetActorModel(m_aiActor[iModel]);
    return poModel && poModel->poGetActorInstance();
}

// Null stands for a model that did not load, which lets callers skip it with a single if.
SceneNode* cMeshShapeSelector::poActorNode(int iModel) const {
    return bIsModelValid(iModel) ? CActorMgr::poGetActorSceneNode(m_aiActor[iModel]) : nullptr;
}

void cMeshShapeSelector::Init() {
    // 1-3. Materials.
    m_iCurrentModel = 0;
    CTexMgr::m_bTextureSharing = true;
    m_poBaseMaterial = poLoadReported("MeshShapeSelector", MATERIAL_FOLDER);
    m_poWeightTransparent = poLoadReported("weight_transparent", MATERIAL_FOLDER);
    for (int p = 0; p < NUM_PARTS; ++p) {
        std::snprintf(m_aszPartNames[p], sizeof m_aszPartNames[p], "%s", PART_NAMES[p]);
        char szName[64];
        // For example, "legs" leads to the material "legs_over". Update puts it on the part for a
        // moment during the travel.
        std::snprintf(szName, sizeof szName, "%s_over", m_aszPartNames[p]);
        m_apoOverMaterials[p] = poLoadReported(szName, MATERIAL_FOLDER);
        m_aiFlashCounters[p] = 0;
    }

    // 4. The holders and the two actors; an actor that does not load leaves its model inert.
    SceneGraphManager* poGraph = CActorMgr::m_poSceneGraph;
    SceneNode* poRoot = poGraph ? poGraph->GetRootSceneNode() : nullptr;
    for (int m = 0; m < NUM_MODELS; ++m) {
        // The holder carries the place in the scene and the display scale, while the actor's own
        // node carries the spin and the body scale. The two scales therefore multiply without
        // overwriting each other.
        m_apoHolder[m] =
            poRoot ? poRoot->poCreateChildSceneNode(MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_Quaternion::Unitary) : nullptr;
        m_aiActor[m] = m_apoHolder[m] ? CActorMgr::iLoadActor(MODEL_PATHS[m], m_apoHolder[m], true) : -1;
        if (!bIsModelValid(m)) {
            m_aiActor[m] = -1;
            ERR_Notice("cMeshShapeSelector: Couldn't load the body model %s", MODEL_PATHS[m]);
        } else if (m_poBaseMaterial) {
            CActorMgr::poGetActorModel(m_aiActor[m])->SetMaterial(m_poBaseMaterial, -1, -1);
        }
        if (m_apoHolder[m]) m_apoHolder[m]->Hide();
    }

    // 5. Base orientation, read back from the man's actor node once the holders are updated.
    m_oBaseOrientation = AboutAxis(0.0f, 0.0f, 1.0f, kBaseTurn);
    for (int m = NUM_MODELS - 1; m >= 0; --m)
        if (SceneNode* poNode = poActorNode(m)) poNode->SetOrientation(m_oBaseOrientation);
    for (int m = 0; m < NUM_MODELS; ++m)
        if (m_apoHolder[m]) m_apoHolder[m]->I_UpdateNode(true, true);
    // If the man's model did not load, the orientation computed above stays in force. ShowAll
    // later puts this value back on the actor after any turning.
    if (SceneNode* poMan = poActorNode(1)) m_oBaseOrientation = poMan->oGetOrientation();

    // 6. Platform animations.
    m_iPlatformAnim = CAnimMgr::iLoadAnimation(PLATFORM_ANIM);
    m_iEndPlatformAnim = CAnimMgr::iLoadAnimation(END_PLATFORM_ANIM);

    // 7. The off-screen camera.
    MTH_CPoint3 oCameraPos(1.0f, 1.0f, 1.0f), oCameraTarget(0.0f, 0.0f, 0.0f);
    // The eye and target given here do not last: RenderOffscreen sets eye, direction, target and
    // up before each drawing.
    m_oCamera.Init(oCameraPos, oCameraTarget, 30.0f, 1.3333333f);

    // 8. Holders turned.
    for (int m = 0; m < NUM_MODELS; ++m)
        if (m_apoHolder[m]) m_apoHolder[m]->SetOrientation(AboutAxis(0.0f, 0.0f, 1.0f, kHolderTurn));

    // 9. The render target, registered under its name.
    CTexMgr::m_bTextureSharing = true;
    m_poRenderTarget = new GEOM_MatTexUnitManual;
    m_bPictureTiled = false;
    if (m_poRenderTarget &&
        !m_poRenderTarget->bInit(RENDER_TARGET_NAME, TARGET_WIDTH, TARGET_HEIGHT, TEX_PF_RGBA32, 1)) {
        ERR_Notice("cMeshShapeSelector: Couldn't create the render target %s", RENDER_TARGET_NAME);
        // Null means that there is no picture. RenderOffscreen then draws nothing and Render2D
        // never completes its measurement, so Render3D does not show the figure.
        m_poRenderTarget = nullptr;
    }
    if (m_poRenderTarget) m_poRenderTarget->SetName(RENDER_TARGET_NAME);

    // 10. Part instances, arm controllers and morphs of each model. The part table starts empty
    // so that a part missing from this phase's model keeps no entry of an earlier phase.
    for (int m = 0; m < NUM_MODELS; ++m) {
        for (int p = 0; p < NUM_PARTS; ++p) m_apoParts[m][p] = nullptr;
        for (int a = 0; a < NUM_ARMS; ++a) m_apoArms[m][a] = nullptr;
        for (int k = 0; k < NUM_MORPHS; ++k) m_aaiMorphIndex[k][m] = k;
        if (!bIsModelValid(m)) continue;
        CAnimatedModel* poModel = CActorMgr::poGetActorModel(m_aiActor[m]);
        // Looks through every instance of every entity by geometry name. If two instances share a
        // part's name, the one found last is kept.
        for (int e = 0; e < poModel->iGetNbEntities(); ++e) {
            GeomEntity* poEntity = poModel->poGetEntity(e);
            for (int i = 0; poEntity && i < poEntity->iGetNbCurrentInstances(); ++i) {
                GeomSimpleInstance* poInstance = poEntity->poGetGeomSimpleInstance(static_cast<unsigned int>(i));
                const char* szName = poInstance && poInstance->m_poGeometry ? poInstance->m_poGeometry->m_szName : nullptr;
                for (int p = 0; szName && p < NUM_PARTS; ++p)
                    if (std::strcmp(szName, m_aszPartNames[p]) == 0) m_apoParts[m][p] = poInstance;
            }
        }
        Kinema::ActorInstance* poInstance = poModel->poGetActorInstance();
        for (int a = 0; a < NUM_ARMS; ++a) {
            BoneRotationController* poArm = new BoneRotationController(poInstance, ARM_BONES[a]);
            // A controller that the actor instance does not accept is deleted here and its slot
            // stays null, which SetArm tests for.
            if (!poArm || !poInstance->AddLocalSpaceController(poArm)) {
                delete poArm;
                continue;
            }
            m_apoArms[m][a] = poArm;
            MTH_CMat4x4 oWorld;
            oWorld.Identity();
            poModel->bGetBoneTransform(ARM_BONES[a], &oWorld, false);
            // Elements 12 to 14 are the translation of the bone's matrix, so the controller
            // receives the bone's position.
            poArm->SetBonePosition(MTH_CPoint3(oWorld.m[12], oWorld.m[13], oWorld.m[14]));
            if (poArm->bIsValid()) poArm->Activate(100, 0.3f);
        }
        // The animation manager works on a selected actor: without this call the morphs would be
        // registered for whichever actor was selected before.
        CAnimMgr::SetActor(m_aiActor[m]);
        for (int k = 0; k < NUM_MORPHS; ++k) {
            const int iIndex = CAnimMgr::iRegisterManualMorph(MORPH_NAMES[k]);
            // The index is later used to address the range tables, so a result outside 0 to
            // NUM_MORPHS - 1 is replaced by the morph's own number; a failed registration of morph
            // 3 leaves 3.
            m_aaiMorphIndex[k][m] = iIndex >= 0 && iIndex < NUM_MORPHS ? iIndex : k;
        }
    }

    // 11-14.
    SetWomanModel();
    ClearState();
    for (int m = 0; m < NUM_MODELS; ++m)
        if (SceneNode* poNode = poActorNode(m)) poNode->SetScale(1.0f, 1.0f, 1.0f);
    SetWeightTransparent();

    // 15. The spotlight prop.
    m_poSpotlightNode =
        poRoot ? poRoot->poCreateChildSceneNode(MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_Quaternion::Unitary) : nullptr;
    m_iSpotlightActor = m_poSpotlightNode ? CActorMgr::iLoadActor(SPOTLIGHT_PATH, m_poSpotlightNode, true) : -1;
    if (m_iSpotlightActor < 0) ERR_Notice("cMeshShapeSelector: Couldn't load the spotlight %s", SPOTLIGHT_PATH);
    else if (GEOM_Mat* poLight = poLoadReported("SS_SpotLight", SPOTLIGHT_FOLDER))
        CActorMgr::poGetActorModel(m_iSpotlightActor)->SetMaterial(poLight, -1, -1);
    if (m_poSpotlightNode) {
        // A first place only: FixModel and ShowAll move the node along with the scene camera.
        m_poSpotlightNode->SetPosition(121.55f, 55.72f, 79.02f);
        m_poSpotlightNode->Hide();
    }
}

// Stores each pixel range under the morph's registered index and not under its own number. If
// "BODY_tall" is registered as 4, then entry 4 gets 358 and 440.
void cMeshShapeSelector::SetWomanModel() {
    for (int k = 0; k < NUM_MORPHS; ++k) {
        const int iIndex = m_aaiMorphIndex[k][0];
        m_aiMorphMin[iIndex] = kMorphMin[k];
        m_aiMorphMax[iIndex] = kMorphMax[k];
    }
}

// Clears what belongs to one scan and one showing. The weights, the current model and m_afModelPos
// are kept. With m_bMorphsSet cleared, Update runs SetMorphs again if the scanner is still done,
// and Render3D waits for a new measurement.
void cMeshShapeSelector::ClearState() {
    m_bMorphsSet = m_bAppearRectReady = m_bPlatformStarted = m_bPlatformShown = false;
    m_iBodyCentreX = 0;
    m_fTurnAngle = 0.0f;
    m_fTallWeight = 0.0f;
    m_fSpotlightFade = 0.0f;
    for (int i = 0; i < 3; ++i) m_afApproachRates[i] = 0.0f;
    for (int a = 0; a < NUM_ARMS; ++a) m_afArmRatios[a] = DEFAULT_ARM_RATIO;
    m_fScale = 1.0f;
    m_fScaleCorrection = 0.0f;
}

// Searches entity 1 of the current model only. StartFrameAnimation and ShowAll later give the same
// part the base material, which makes it visible.
void cMeshShapeSelector::SetWeightTransparent() {
    if (!bIsModelValid(m_iCurrentModel) || !m_poWeightTransparent) return;
    GeomEntity* poEntity = CActorMgr::poGetActorModel(m_aiActor[m_iCurrentModel])->poGetEntity(1);
    for (int i = 0; poEntity && i < poEntity->iGetNbCurrentInstances(); ++i) {
        GeomSimpleInstance* poInstance = poEntity->poGetGeomSimpleInstance(static_cast<unsigned int>(i));
        if (poInstance && poInstance->m_poGeometry && poInstance->m_poGeometry->m_szName &&
            std::strcmp(poInstance->m_poGeometry->m_szName, PART_NAMES[PART_WEIGHT]) == 0)
            poInstance->m_poMaterial = m_poWeightTransparent;
    }
}

void cMeshShapeSelector::Reset() {
    ClearState();
    for (int m = 0; m < NUM_MODELS; ++m)
        if (SceneNode* poNode = poActorNode(m)) poNode->SetScale(1.0f, 1.0f, 1.0f);
    SetWeightTransparent();
}

// The pointers are dropped, not deleted. Reset still reaches the actors by index through the actor
// manager, so this must run while the manager can answer.
void cMeshShapeSelector::Finish() {
    for (int m = 0; m < NUM_MODELS; ++m) m_apoHolder[m] = nullptr;
    m_poRenderTarget = nullptr;
    m_bPictureTiled = false;
    Reset();
}

// iMorph is a registered index here, not a MORPH_ constant. The value is held to the range and
// mapped linearly to 0..1: for 358 to 440, a value of 385 gives 27/82, about 0.33. The first test
// also prevents a division by zero.
float cMeshShapeSelector::fMorphWeight(int iMorph, unsigned int uiValue) const {
    const unsigned int uiMin = static_cast<unsigned int>(m_aiMorphMin[iMorph]);
    const unsigned int uiMax = static_cast<unsigned int>(m_aiMorphMax[iMorph]);
    if (uiMax <= uiMin) return 0.0f;
    if (uiValue < uiMin) uiValue = uiMin;
    if (uiValue > uiMax) uiValue = uiMax;
    return static_cast<float>(uiValue - uiMin) / static_cast<float>(uiMax - uiMin);
}

// iMorph is a MORPH_ constant here; the registered index is looked up for the current model. The
// weight goes to m_afWeights and to the profile even when no model is loaded, so the result of a
// scan is kept.
void cMeshShapeSelector::ApplyWeight(int iMorph, float fWeight) {
    m_afWeights[iMorph] = fWeight;
    if (bIsModelValid(m_iCurrentModel)) {
        CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
        CAnimMgr::bSetManualMorph(m_aaiMorphIndex[iMorph][m_iCurrentModel], fWeight, 0.0f);
    }
    CVisionHooks::SetProfileMorph(iMorph, fWeight);
}

void cMeshShapeSelector::SetCurrentScale(float fScale) {
    m_fScale = fScale;
    if (SceneNode* poNode = poActorNode(m_iCurrentModel)) poNode->SetScale(fScale, fScale, fScale);
}

// The ratio is the arm's horizontal reach divided by its length, so its arcsine is the angle from
// the vertical. A ratio of 0.5 gives 0.5236 - 0.7854 = -0.2618 radians for arm 0 and +0.2618 for
// arm 1. The ratio has to lie within -1..1, outside which asin has no result.
void cMeshShapeSelector::SetArm(int iArm, float fRatio) {
    m_afArmRatios[iArm] = fRatio;
    const float fAngle = iArm == 0 ? std::asin(fRatio) - kQuarterTurn : kQuarterTurn - std::asin(fRatio);
    if (BoneRotationController* poArm = bIsModelValid(m_iCurrentModel) ? m_apoArms[m_iCurrentModel][iArm] : nullptr)
        poArm->m_oRotation = AboutAxis(0.0f, 1.0f, 0.0f, fAngle);
}

// Works in a fixed order: the model first, because all the helpers act on it, then the height,
// whose correction c the widths need, then the widths, whose mean drives the remaining morphs.
void cMeshShapeSelector::SetMorphs() {
    TProfileBody oBody;
    CVisionHooks::GetProfileBody(&oBody);
    m_iCurrentModel = oBody.iGender == 1 ? 1 : 0;
    m_iBodyCentreX = 0;
    m_bDefaultShape = false;
    if (bIsModelValid(m_iCurrentModel)) CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
    // Scan points are fractions of the frame. With point 0 at y 0.125 and point 13 at y 0.9375,
    // the height h below is 450 - (60 + 5) = 385 pixels.
    const MTH_CPoint3* p = CScanner::m_aoScanPoints;

    // Height and the uniform scale outside the tall range.
    const int h = iPixels(p[13].y, 480) - static_cast<int>(480.0f * p[0].y + 5.0f);
    const int iTall = m_aaiMorphIndex[MORPH_TALL][m_iCurrentModel];
    float c = 0.0f;
    m_fScaleCorrection = 0.0f;
    // Covers bodies that the tall morph cannot reach. At h = 340 with the bound 358, s is about
    // 0.95 and c about 0.05, provided that s lies within SCALE_MIN and SCALE_MAX. The widths are
    // later multiplied by 1 + c to make up for the smaller figure.
    auto Scale = [&](int iBound) {
        float s = static_cast<float>(h) / static_cast<float>(iBound);
        if (s > SCALE_MAX) s = SCALE_MAX;
        if (s < SCALE_MIN) s = SCALE_MIN;
        c = 1.0f - s;
        SetCurrentScale(s);
    };
    if (h > 0 && h < m_aiMorphMin[iTall]) Scale(m_aiMorphMin[iTall]);
    if (h > 0 && h > m_aiMorphMax[iTall]) Scale(m_aiMorphMax[iTall]);
    m_fScaleCorrection = c;

    // Height: the tall weight, its twin, and the arms.
    const int x0 = iPixels(p[0].x, 640), x13 = iPixels(p[13].x, 640);
    // The first of five midpoints. The width loop adds four more, and the division by 5 after it
    // gives the mean centre of the body.
    m_iBodyCentreX += x0 + (x13 - x0) / 2;
    m_fTallWeight = fMorphWeight(iTall, static_cast<unsigned int>(h));
    ApplyWeight(MORPH_TALL, m_fTallWeight);
    ApplyWeight(MORPH_WEIGHTM_LOW, m_fTallWeight);
    // The subtractions are mirrored, so both values are positive when points 1 and 2 lie outside
    // points 3 and 4. One ratio then means the same spread on either side.
    const int aiArmDx[NUM_ARMS] = {iPixels(p[3].x - p[1].x, 640), iPixels(p[2].x - p[4].x, 640)};
    const int aiArmDy[NUM_ARMS] = {iPixels(p[1].y - p[3].y, 640), iPixels(p[2].y - p[4].y, 640)};
    for (int a = 0; a < NUM_ARMS; ++a) {
        // The products are formed in double and only the root is cut to an int. Reaches of 96 and
        // 128 give a length of 160 and a ratio of 0.6.
        const int d = static_cast<int>(std::sqrt(static_cast<double>(aiArmDx[a]) * aiArmDx[a] +
                                                 static_cast<double>(aiArmDy[a]) * aiArmDy[a]));
        // Coinciding points give no direction: the arm keeps its resting ratio.
        float fRatio = d > 0 ? static_cast<float>(aiArmDx[a]) / static_cast<float>(d) : DEFAULT_ARM_RATIO;
        if (fRatio > ARM_RATIO_MAX) fRatio = ARM_RATIO_MAX;
        if (fRatio < ARM_RATIO_MIN) fRatio = ARM_RATIO_MIN;
        SetArm(a, fRatio);
    }

    // Widths.
    float fSum = 0.0f;
    for (const auto& aiPair : kWidthPairs) {
        const int xa = iPixels(p[aiPair[1]].x, 640), xb = iPixels(p[aiPair[2]].x, 640);
        const int w = xb - xa;
        m_iBodyCentreX += xa + w / 2;
        // A width of 80 with c = 0.05 becomes 84, which on the torso range of 52 to 110 is a
        // weight of 32/58, about 0.55. Crossed points give a negative width, which the next line
        // turns into 0 before the unsigned cast.
        const float fValue = static_cast<float>(w) * (1.0f + c);
        const unsigned int u = fValue > 0.0f ? static_cast<unsigned int>(fValue) : 0u;
        const float fWeight = fMorphWeight(m_aaiMorphIndex[aiPair[0]][m_iCurrentModel], u);
        ApplyWeight(aiPair[0], fWeight);
        fSum += fWeight;
    }
    m_iBodyCentreX /= 5;

    // Derived morphs from the mean width weight; "BODY_slim" keeps its weight.
    const float fAverage = fSum * 0.25f;
    // The mean weight is laid over each morph's own range, cut to whole pixels and turned back
    // into a weight, so short ranges move in coarse steps. For "BODY_cabeza", 40 to 50, a mean of
    // 0.56 with c = 0 gives 45.6, then 45, then 0.5.
    for (int k : {MORPH_STANDARD, MORPH_CABEZA, MORPH_CUELLO, MORPH_BRAZOS}) {
        const int i = m_aaiMorphIndex[k][m_iCurrentModel];
        const float fValue =
            static_cast<float>(m_aiMorphMin[i]) + (fAverage + c) * static_cast<float>(m_aiMorphMax[i] - m_aiMorphMin[i]);
        const unsigned int u = fValue > 0.0f ? static_cast<unsigned int>(fValue) : 0u;
        ApplyWeight(k, fMorphWeight(i, u));
    }
}

// Gives a standing figure without using any scan points. m_bDefaultShape makes Render2D centre the
// picture on the scanner's last axis and leave out the foot lift.
void cMeshShapeSelector::SetDefaultMorph() {
    TProfileBody oBody;
    CVisionHooks::GetProfileBody(&oBody);
    m_iCurrentModel = oBody.iGender == 1 ? 1 : 0;
    m_bDefaultShape = true;
    if (bIsModelValid(m_iCurrentModel)) CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
    SetCurrentScale(1.0f);
    m_fScaleCorrection = 0.0f;
    // Everything below MORPH_WEIGHTM_LOW is zeroed first; the calls that follow set only the
    // morphs that differ, so they must stay after this loop.
    for (int k = MORPH_STANDARD; k < MORPH_WEIGHTM_LOW; ++k) ApplyWeight(k, 0.0f);
    m_fTallWeight = 0.5f;
    ApplyWeight(MORPH_TALL, 0.5f);
    ApplyWeight(MORPH_WEIGHTM_LOW, 0.5f);
    ApplyWeight(MORPH_PIERNAS, 0.25f);
    ApplyWeight(MORPH_BRAZOS, 0.5f);
    ApplyWeight(MORPH_SLIM, 0.5f);
    ApplyWeight(MORPH_STANDARD, 1.0f);
    ApplyWeight(MORPH_CABEZA, 0.45f);
    m_iBodyCentreX = 320;
    for (int a = 0; a < NUM_ARMS; ++a) SetArm(a, DEFAULT_ARM_RATIO);
}

namespace {

constexpr float kDegree = 0.0174444f;  // pi taken as 3.14
// The eye position for which the fixed stage coordinates hold. oCameraOffset returns the scene
// camera's distance from it, and the figure and the spotlight are shifted by that amount.
const MTH_CPoint3 kCameraReference(40.14f, -264.0f, 125.7428f);

// Moves v toward target by step without passing it.
float fApproach(float v, float target, float step) {
    // Stopping exactly on the target is what allows Update to test for arrival with plain float
    // comparisons. A step of 0 leaves v where it is.
    if (v > target) {
        v -= step;
        if (v < target) v = target;
    } else if (v < target) {
        v += step;
        if (v > target) v = target;
    }
    return v;
}

}  // namespace

// Does nothing when the model, the part or the material is absent, so callers need not check what
// Init managed to load.
void cMeshShapeSelector::SetPartMaterial(int iPart, GEOM_Mat* poMaterial) {
    GeomSimpleInstance* poPart = bIsModelValid(m_iCurrentModel) ? m_apoParts[m_iCurrentModel][iPart] : nullptr;
    if (poPart && poMaterial) poPart->m_poMaterial = poMaterial;
}

void cMeshShapeSelector::SetSpotlightFade(float fFade) {
    CAnimatedModel* poLight = m_iSpotlightActor >= 0 ? CActorMgr::poGetActorModel(m_iSpotlightActor) : nullptr;
    if (poLight) poLight->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(fFade, 0.0f, 0.0f, 0.0f));
}

// Without a hook or a camera the offset is zero and the figure stands at the fixed coordinates.
MTH_CPoint3 cMeshShapeSelector::oCameraOffset() const {
    Camera* poCamera = CVisionHooks::ms_pfnSceneCamera ? CVisionHooks::ms_pfnSceneCamera() : nullptr;
    if (!poCamera) return MTH_CPoint3(0.0f, 0.0f, 0.0f);
    const MTH_CPoint3& roEye = poCamera->roGetEye();
    return MTH_CPoint3(roEye.x - kCameraReference.x, roEye.y - kCameraReference.y, roEye.z - kCameraReference.z);
}

// Sets an absolute angle about the vertical axis; it replaces the node's orientation and does not
// add to it.
void cMeshShapeSelector::SetTurn(float fDegrees) {
    if (SceneNode* poNode = poActorNode(m_iCurrentModel)) poNode->SetOrientation(AboutAxis(0.0f, 0.0f, 1.0f, fDegrees * kDegree));
}

// Returns true only when the figure has reached its place and finished its full turn; until then,
// and whenever no travel is under way, it returns false.
bool cMeshShapeSelector::Update(float fDeltaT) {
    if (CScanner::m_eState == CScanner::STATE_DONE) {
        // The flag makes SetMorphs run once per scan. It is cleared as soon as the scanner leaves
        // the done state, so the next scan is measured anew.
        if (!m_bMorphsSet) {
            SetMorphs();
            m_bMorphsSet = true;
        }
    } else {
        m_bMorphsSet = false;
    }
    if (m_bPlatformShown) {
        // The fade is exactly 0 only before its first step, so the node is shown at the start of
        // the fade. The fade then takes two units of fDeltaT.
        if (m_fSpotlightFade == 0.0f && m_poSpotlightNode) m_poSpotlightNode->Show();
        if (m_fSpotlightFade < 1.0f) {
            m_fSpotlightFade += 0.5f * fDeltaT;
            if (m_fSpotlightFade > 1.0f) m_fSpotlightFade = 1.0f;
        }
        SetSpotlightFade(m_fSpotlightFade);
    }
    if (!CMVirtualScreen::m_bGoingToSS) return false;

    const float zT = fTravelHeight();
    // The rate is the starting distance divided by 50, so the factor 50 cancels and x and y arrive
    // after one unit of fDeltaT. With rates still at 0 they would not move at all. The height
    // gains 10 more on each call, whatever the frame time.
    m_afModelPos[0] = fApproach(m_afModelPos[0], TRAVEL_X, 50.0f * fDeltaT * m_afApproachRates[0]);
    m_afModelPos[1] = fApproach(m_afModelPos[1], TRAVEL_Y, 50.0f * fDeltaT * m_afApproachRates[1]);
    m_afModelPos[2] = fApproach(m_afModelPos[2], zT, 50.0f * fDeltaT * m_afApproachRates[2] + 10.0f);

    if (m_fTurnAngle < 360.0f) {
        m_fTurnAngle += 200.0f * fDeltaT;
        if (m_fTurnAngle > 360.0f) m_fTurnAngle = 360.0f;
        SetTurn(m_fTurnAngle);
    }

    for (int i = 0; i < 4; ++i) {
        // The shift leaves 0 to 7 from a 30-bit state, one number for each part; a state of 2^29
        // gives 4. A part that is already flashing is not started again.
        const int p = static_cast<int>(FM_uiRandomStep() >> 27);  // int(8 * state / 2^30)
        if (m_aiFlashCounters[p] == 0) {
            m_aiFlashCounters[p] = 3;
            SetPartMaterial(p, m_apoOverMaterials[p]);
        }
    }
    for (int p = 0; p < NUM_PARTS; ++p) {
        // A counter set to 3 above drops to 2 in the same call, so the flash material stays on
        // through the next call and the base material returns on the one after.
        if (m_aiFlashCounters[p] > 0) --m_aiFlashCounters[p];
        if (m_aiFlashCounters[p] == 0) SetPartMaterial(p, m_poBaseMaterial);
    }

    if (m_afModelPos[0] != TRAVEL_X || m_afModelPos[1] != TRAVEL_Y || m_afModelPos[2] != zT || m_fTurnAngle < 360.0f)
        return false;
    m_fSpotlightFade = 1.0f;
    for (int p = 0; p < NUM_PARTS; ++p) {
        m_aiFlashCounters[p] = 0;
        SetPartMaterial(p, m_poBaseMaterial);
    }
    m_fTurnAngle = 360.0f;
    SetTurn(360.0f);
    return true;
}

void cMeshShapeSelector::FixModel(float fDeltaT) {
    const MTH_CPoint3 d = oCameraOffset();
    m_afModelPos[0] = TRAVEL_X + d.x;
    m_afModelPos[1] = TRAVEL_Y + d.y;
    // A smaller body stands lower, by up to 23 units. A tall weight of 0.5 gives 92.02 + 2.6 -
    // 11.5 + 10 = 93.12 before the camera shift.
    m_afModelPos[2] = 92.02f + 2.6f - 23.0f * (1.0f - m_fTallWeight) + 10.0f + d.z;
    if (bIsModelValid(m_iCurrentModel) && m_apoHolder[m_iCurrentModel])
        m_apoHolder[m_iCurrentModel]->SetPosition(MTH_CPoint3(m_afModelPos[0], m_afModelPos[1], m_afModelPos[2]));
    if (m_poSpotlightNode) m_poSpotlightNode->SetPosition(MTH_CPoint3(TRAVEL_X + d.x, TRAVEL_Y + d.y, 92.02f + d.z - 23.0f + 10.0f));
    // Both arms drift toward the same ratio at 0.2 per unit of fDeltaT. fApproach ends exactly on
    // it, so this test eventually stops the work.
    if (m_afArmRatios[0] == kQuarterTurn && m_afArmRatios[1] == kQuarterTurn) return;
    for (int a = 0; a < NUM_ARMS; ++a) SetArm(a, fApproach(m_afArmRatios[a], kQuarterTurn, 0.2f * fDeltaT));
}

// A pixel belongs to the figure when its first byte is not 0. The bottom is reset by every figure
// pixel and set again by the next empty one, so gaps inside the figure do not end it. Left and
// right come from the top row alone: with columns 300 to 330 filled, left is 300 and right is 332.
void cMeshShapeSelector::FindOutline(const unsigned char* pucImage, int* piTop, int* piBottom, int* piLeft, int* piRight) {
    int iTop = 0, iBottom = 0, iLeft = 0, iRight = 0;
    for (int y = 0; y < TARGET_HEIGHT; ++y)
        for (int x = 0; x < TARGET_WIDTH; ++x) {
            if (pucImage[(y * TARGET_WIDTH + x) * 4] != 0) {
                if (iTop == 0) iTop = y;
                iBottom = 0;
            } else if (iBottom == 0) {
                iBottom = y + 1;
            }
        }
    const unsigned char* pucRow = pucImage + iTop * TARGET_WIDTH * 4;
    for (int x = 0; x < TARGET_WIDTH; ++x) {
        if (pucRow[x * 4] != 0) {
            if (iLeft == 0) iLeft = x;
            iRight = 0;
        } else if (iRight == 0) {
            iRight = x + 1;
        }
    }
    *piTop = iTop;
    *piBottom = iBottom;
    *piLeft = iLeft;
    *piRight = iRight;
}

void cMeshShapeSelector::Render2D() {
    if (m_bAppearRectReady) return;
    if (gDC) {
        gDC->Disable(static_cast<E3D_ESetting>(16));
        gDC->BlendMode(static_cast<E3D_EBlendMode>(11));
    }
    const unsigned char* pucImage = m_poRenderTarget ? m_poRenderTarget->m_pucImage : nullptr;
    // Measuring waits for both a picture and the morphs, since an earlier picture would show the
    // wrong shape. Until then each call tries again.
    if (!pucImage || !m_bMorphsSet) return;
    // A drawn picture is in the hardware's tile layout: read in rows, then tiled again for drawing.
    E3D_TextureDesc* poTiled = m_bPictureTiled && m_poRenderTarget->m_poTexture ? m_poRenderTarget->m_poTexture->m_poImage : nullptr;
    if (poTiled) CTexUtils::UnSwizzleTexture(poTiled);
    int iTop, iBottom, iLeft, iRight;
    FindOutline(pucImage, &iTop, &iBottom, &iLeft, &iRight);
    if (poTiled) CTexUtils::SwizzleTexture(poTiled);
    const int iMid = iLeft + (iRight - iLeft) / 2;
    int iLift = static_cast<int>(480.0f - 480.0f * CScanner::m_aoScanPoints[13].y - 5.0f);
    if (m_bDefaultShape) {
        iLift = 0;
        m_iBodyCentreX = static_cast<int>(640.0f * CScanner::m_fLastScanAxis);
    }
    // With the centre at 320, iMid at 316, iBottom at 470 and a lift of 25, the rectangle becomes
    // -56, -495, 613.2 and -15.75.
    const int cx = m_iBodyCentreX;
    m_afAppearRect[0] = static_cast<float>(cx - iMid - 60);
    m_afAppearRect[1] = static_cast<float>(-(iBottom + iLift));
    m_afAppearRect[2] = 1.05f * static_cast<float>(cx + 640 - iMid - 60);
    m_afAppearRect[3] = 1.05f * static_cast<float>(480 - iBottom - iLift);
    m_bAppearRectReady = true;
}

// Takes two stages over several calls. The first starts the animation and fixes the travel rates
// from the present position, so it has to come before the travel moves the figure. Later calls
// wait until the animation is playing, then reveal the weight part and let Update begin the
// spotlight fade.
void cMeshShapeSelector::StartFrameAnimation() {
    const bool bValid = bIsModelValid(m_iCurrentModel);
    if (!m_bPlatformStarted) {
        m_bPlatformStarted = true;
        if (bValid && m_iPlatformAnim >= 0) {
            CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
            CAnimMgr::SetNumLoops(1);
            CAnimMgr::PlayAnimation(m_iPlatformAnim);
        }
        m_afApproachRates[0] = std::fabs(m_afModelPos[0] - TRAVEL_X) / 50.0f;
        m_afApproachRates[1] = std::fabs(m_afModelPos[1] - TRAVEL_Y) / 50.0f;
        m_afApproachRates[2] = std::fabs(m_afModelPos[2] - fRateHeight()) / 50.0f;
        return;
    }
    if (m_bPlatformShown) return;
    if (bValid) CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
    if (m_iPlatformAnim >= 0 && CAnimMgr::bIsPlayingAnimation(m_iPlatformAnim)) {
        SetPartMaterial(PART_WEIGHT, m_poBaseMaterial);
        m_bPlatformShown = true;
    }
}

void cMeshShapeSelector::HideAll() {
    m_fTurnAngle = 0.0f;
    for (int m = 0; m < NUM_MODELS; ++m)
        if (m_apoHolder[m]) m_apoHolder[m]->Hide();
    if (m_poSpotlightNode) m_poSpotlightNode->Hide();
    // Also lets ShowAll work again, since it returns early while this flag is set.
    m_bPlatformShown = false;
    SetSpotlightFade(0.0f);
}

void cMeshShapeSelector::Render3D() {
    if (!m_bAppearRectReady) return;
    const MTH_CPoint3 o = CMVirtualScreen::oGetOffsetPos();
    // Before the travel the figure follows the virtual screen's offset. During the travel Update
    // owns m_afModelPos, and writing it here would undo each step.
    if (!CMVirtualScreen::m_bGoingToSS) {
        m_afModelPos[0] = 30.0f + o.x;
        m_afModelPos[1] = 25.0f + o.y;
        m_afModelPos[2] = 21.0f + o.z / 3.0f;
    }
    SceneNode* poHolder = bIsModelValid(m_iCurrentModel) ? m_apoHolder[m_iCurrentModel] : nullptr;
    if (!poHolder) return;
    poHolder->SetPosition(MTH_CPoint3(m_afModelPos[0], m_afModelPos[1], m_afModelPos[2]));
    poHolder->I_UpdateNode(true, true);
    poHolder->SetScale(0.6f, 0.6f, 0.6f);
    poHolder->Show();
}

void cMeshShapeSelector::RenderOffscreen() {
    if (!bIsModelValid(m_iCurrentModel) || !m_poRenderTarget || !gDC) return;
    SceneNode* poNode = poActorNode(m_iCurrentModel);
    const MTH_Quaternion oTurn = poNode ? poNode->oGetOrientation() : MTH_Quaternion::Unitary;
    // The eye is turned together with the actor, so the picture shows the same side of the figure
    // however far it has been turned.
    const MTH_CPoint3 oPos = oTurn * MTH_CPoint3(0.0f, -460.0f, 77.0f);
    // The z part is left at 0 to keep the view level at the eye's height.
    MTH_CPoint3 oDir(0.0f - oPos.x, 0.0f - oPos.y, 0.0f);
    const float fLength = std::sqrt(oDir.x * oDir.x + oDir.y * oDir.y);
    if (fLength > 0.0f) oDir = MTH_CPoint3(oDir.x / fLength, oDir.y / fLength, 0.0f);
    m_oCamera.m_oEye = oPos;
    m_oCamera.m_oViewDir = oDir;
    m_oCamera.m_oTarget = oPos + oDir;
    m_oCamera.m_oUp = MTH_CPoint3(0.0f, 0.0f, 1.0f);
    m_oCamera.SetAsCurrent();

    // Render2D reads the pixels back once the scan is done, until it has measured the appear
    // rectangle: drawn then even when nobody sees the frame. Otherwise only a drawn frame shows them.
    const GXBool bPixelWork = GXHostGetPixelWork();
    const bool bRead = !m_bAppearRectReady && (m_bMorphsSet || CScanner::m_eState == CScanner::STATE_DONE);
    if (!bPixelWork && !bRead) {
        gDC->ResetContext();
        return;
    }
    GXHostSetPixelWork(GX_TRUE);
    if (m_poRenderTarget->bStartBaking(E3D_TRS_COLOR, false)) {
        // The first colour component is 0 so that the background does not count as figure in
        // FindOutline.
        m_poRenderTarget->Clear(E3D_Color(0.0f, 0.7f, 0.7f, 1.0f));
        E3D_CRect oViewport = gDC->roViewport();
        // Leaves a border of one pixel in the background colour. FindOutline needs empty pixels
        // after the figure to close its edges, and it reads a position of 0 as not found yet.
        oViewport.left += 1;
        oViewport.top += 1;
        oViewport.right -= 1;
        oViewport.bottom -= 1;
        gDC->Viewport(oViewport);
        // The camera looks at the model's own axis: the model is drawn at the origin in its own
        // size, wherever and however large its holder stands in the scene (beside the screen,
        // on its travel), as in the picture its rectangle was measured on.
        const MTH_CPoint3 oOrigin(0.0f, 0.0f, 0.0f), oOne(1.0f, 1.0f, 1.0f);
        SceneNode* poHolder = m_apoHolder[m_iCurrentModel];
        const MTH_CPoint3 oPlace = poHolder ? poHolder->oGetPosition() : oOrigin;
        const MTH_CPoint3 oScale = poHolder ? poHolder->oGetScale() : oOne;
        if (oPlace.x == 0.0f && oPlace.y == 0.0f && oPlace.z == 0.0f && oScale.x == 1.0f && oScale.y == 1.0f &&
            oScale.z == 1.0f)
            poHolder = nullptr;  // there already
        if (poHolder) {
            poHolder->SetPosition(oOrigin);
            poHolder->SetScale(oOne);
            poHolder->I_UpdateNode(true, true);
        }
        CActorMgr::poGetActorModel(m_aiActor[m_iCurrentModel])->Render(true);
        // The holder gets its place and scale back before anything else draws it; without the
        // update the scene would still use the origin.
        if (poHolder) {
            poHolder->SetPosition(oPlace);
            poHolder->SetScale(oScale);
            poHolder->I_UpdateNode(true, true);
        }
        m_poRenderTarget->bEndBaking(true, E3D_TRS_COLOR, false);
        // Tells Render2D that the pixels now have to be untiled before they are read.
        m_bPictureTiled = true;
    }
    // Restores the earlier setting whether or not the drawing could start.
    GXHostSetPixelWork(bPixelWork);
    gDC->ResetContext();
}

void cMeshShapeSelector::ShowAll() {
    TProfileBody oBody;
    CVisionHooks::GetProfileBody(&oBody);
    m_iCurrentModel = oBody.iGender == 1 ? 1 : 0;
    if (m_bPlatformShown) return;
    CMVirtualScreen::GoToLastFrame();
    const MTH_CPoint3 d = oCameraOffset();
    SetPartMaterial(PART_WEIGHT, m_poBaseMaterial);
    SetSpotlightFade(1.0f);

    // Weights from a damaged save: not a number counts as 0, the rest is held to 0..1.
    for (int k = 0; k < NUM_MORPHS; ++k) {
        float fWeight = oBody.afMorphs[k];
        // Written as a negated test because a value that is not a number fails every comparison; a
        // plain test for less than 0 would let it through.
        if (!(fWeight >= 0.0f)) fWeight = 0.0f;
        if (fWeight > 1.0f) fWeight = 1.0f;
        m_afWeights[k] = fWeight;
        if (bIsModelValid(m_iCurrentModel)) {
            CAnimMgr::SetActor(m_aiActor[m_iCurrentModel]);
            CAnimMgr::bSetManualMorph(k, fWeight, 0.0f);
        }
    }
    // SetMorphs and SetDefaultMorph give this morph the same weight as the tall one, so the height
    // can be recovered from it.
    m_fTallWeight = m_afWeights[MORPH_WEIGHTM_LOW];

    m_afModelPos[0] = TRAVEL_X + d.x;
    m_afModelPos[1] = TRAVEL_Y + d.y;
    m_afModelPos[2] = 92.02f + 2.6f - 23.0f * (1.0f - m_fTallWeight) + 10.0f + d.z;
    SceneNode* poHolder = bIsModelValid(m_iCurrentModel) ? m_apoHolder[m_iCurrentModel] : nullptr;
    if (poHolder) {
        poHolder->SetPosition(MTH_CPoint3(m_afModelPos[0], m_afModelPos[1], m_afModelPos[2]));
        // Undoes whatever angle SetTurn left on the actor.
        if (SceneNode* poNode = poActorNode(m_iCurrentModel)) poNode->SetOrientation(m_oBaseOrientation);
        poHolder->SetScale(0.6f, 0.6f, 0.6f);
        poHolder->I_UpdateNode(true, true);
        // Plays on the actor selected in the weight loop above; a non-null holder means that the
        // model was valid there too.
        if (m_iEndPlatformAnim >= 0) CAnimMgr::PlayAnimation(m_iEndPlatformAnim);
    }
    if (m_poSpotlightNode) {
        m_poSpotlightNode->SetPosition(MTH_CPoint3(TRAVEL_X + d.x, TRAVEL_Y + d.y, 92.02f + d.z - 23.0f + 10.0f));
        m_poSpotlightNode->Show();
    }
    if (poHolder) poHolder->Show();
    // The picker is optional and is called last, when the figure has its weights and its final
    // place.
    if (CShapeSelectorMat* poPicker = CVisionHooks::ms_pfnPicker ? CVisionHooks::ms_pfnPicker() : nullptr) poPicker->CheckModel();
}
