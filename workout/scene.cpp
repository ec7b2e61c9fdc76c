/*
 * Loads a workout scene from its archive and description, then animates, draws and releases it.
 * CSceneMgr owns the scene graph, the cameras and the single CScene, which holds the animated
 * objects, their light and the sounds placed in the world. Init must come before bLoad, because it
 * records the memory block and texture group and creates the graph that the objects are attached
 * to. In each frame Update moves the objects, the camera and the sound listener, SetupCamera makes
 * the camera current, and Render copies the device's matrices to the graph before drawing. Finish
 * undoes this, taking the scene down before the graph.
 */
#include "workout/scene.h"
#include "workout/script.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "animation/motioncontroller.h"
#include "foundation/cstr.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "menus/rendertotex.h"
#include "menus/sorvo3dcontroller.h"
#include "render/display/displaycontext.h"
#include "render/material/matmgr.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "render/camera/debugcam.h"
#include "vision/visionhooks.h"

namespace {

const char kSection[] = "Scene";
const MTH_CPoint3 kOrigin(0.0f, 0.0f, 0.0f);
const MTH_Quaternion kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

// The object's motion loops for ever from its start, unblended, at full weight.
// (Started through the library until the model attaches motion controllers itself.)
void StartLoopingMotion(CAnimatedModel* poModel, CMotionController* poController) {
    Kinema::ActorInstance* poInstance = poModel->poGetActorInstance();
    // Without an actor instance or a motion system nothing is started, and the controller keeps
    // its loaded motion with no playing instance attached.
    if (!poInstance || !poInstance->GetMotionSystem()) return;
    Kinema::PlayBackInfo oInfo;
    oInfo.mNumLoops = Kinema::PlayBackInfo::kForever;
    oInfo.mBlendInTime = 0.0f;
    oInfo.mBlendOutTime = 0.0f;
    oInfo.mPlayMode = Kinema::PlayBackInfo::PLAYMODE_FORWARD;
    oInfo.mPlaySpeed = 1.0f;
    oInfo.mBlendMode = Kinema::PlayBackInfo::BLEND_OVERWRITE;
    oInfo.mTargetWeight = 1.0f;
    oInfo.mMix = false;
    oInfo.mMirrorMotion = false;
    Kinema::MotionInstance* poMotion = poInstance->GetMotionSystem()->PlayMotion(poController->poGetMotion(), &oInfo);
    poController->SetKNMMotionInstance(poMotion, 0.0f);
}

// The directory part of the path (empty without one), cut to the buffer.
void FolderOf(const char* szPath, char* szFolder, size_t uiSize) {
    const char* szSlash = std::strrchr(szPath, '/');
    // For "a/b/gym.scn" the last slash is at index 3, so the precision of 3 copies "a/b" without
    // the slash.
    const size_t uiLength = szSlash ? static_cast<size_t>(szSlash - szPath) : 0;
    std::snprintf(szFolder, uiSize, "%.*s", static_cast<int>(uiLength), szPath);
}

}  // namespace

// ---- CScene ---------------------------------------------------------------------------------------------

bool CScene::bLoad(const char* szPath, SceneGraphManager* poSceneGraph) {
    CINIFile oDescription(szPath);
    char szFolder[FOLDER_SIZE];
    FolderOf(szPath, szFolder, sizeof szFolder);
    // Each load makes a render group of its own. The objects are put into it below, and Render
    // draws them by this number.
    m_iRenderGroup = RenderGroupManager::CreateRenderGroup();
    m_poSceneGraph = poSceneGraph;
    SceneNode* poRoot = poSceneGraph ? poSceneGraph->GetRootSceneNode() : nullptr;

    // A count below zero is malformed: no objects.
    const int iNumObjects = oDescription.iGetInteger(kSection, "NumObjects", 0);
    char szKey[32], szFile[FOLDER_SIZE + 64];
    for (int i = 0; i < iNumObjects; ++i) {
        std::snprintf(szKey, sizeof szKey, "Object%d", i);
        const char* szName = oDescription.szGetString(kSection, szKey, "");
        // A gap in the numbering is allowed: an object with no name is passed over and the loop
        // goes on.
        if (!*szName) continue;
        // The model and its motion share the folder and the name: "floor" in "data/gym" gives
        // "data/gym/floor.xac" here and "data/gym/floor.xsm" below.
        std::snprintf(szFile, sizeof szFile, "%s/%s.xac", szFolder, szName);
        const int iHandle = CActorMgr::iLoadActor(szFile, poRoot, true);
        if (iHandle < 0) {
            warning_expanded(ERR_FILE, __LINE__, "CScene: Can't load requested %s actor", szFile);
            // A skipped object leaves no empty entry, so positions in m_aoObjects can differ from
            // the numbers in the description. If Object0 fails to load, Object1 becomes the first
            // object and carries the light.
            continue;
        }
        // The scene owns the new controller: it is deleted below when no motion loads, otherwise
        // in Finish.
        CSceneObject oObject{iHandle, CActorMgr::poGetActorSceneNode(iHandle), CActorMgr::poGetActorModel(iHandle),
                             new CMotionController};
        oObject.m_poModel->SetRenderGroup(m_iRenderGroup);
        std::snprintf(szFile, sizeof szFile, "%s/%s.xsm", szFolder, szName);
        if (oObject.m_poMotionController->bLoadMotionFromDVD(szFile)) {
            StartLoopingMotion(oObject.m_poModel, oObject.m_poMotionController);
        } else {
            delete oObject.m_poMotionController;
            // The object stays in the scene without a motion. The null matters because Finish
            // deletes the pointer of every entry, and deleting null does nothing.
            oObject.m_poMotionController = nullptr;
        }
        m_aoObjects.iAdd(oObject);
    }

    m_iShadowAlpha = oDescription.iGetInteger(kSection, "ShadowAlpha", 128);
    m_fShadowPlaneHeight = oDescription.fGetFloat(kSection, "ShadowPlaneHeight", 100.0f);
    m_oLightPosition = MTH_CPoint3(oDescription.fGetFloat(kSection, "LightPosX", 5150.0f),
                                   oDescription.fGetFloat(kSection, "LightPosY", -5210.0f),
                                   oDescription.fGetFloat(kSection, "LightPosZ", 5250.0f));
    m_poLight = LightMgr::poCreateLight();
    m_poLightNode = nullptr;
    // The light follows the first object, two nodes below it.
    if (m_aoObjects.iGetNbElem() > 0 && m_aoObjects.poGetAt(0)->m_poSceneNode) {
        // The holder sits on the object without offset or turn, so LightPosX, Y and Z are an
        // offset from the first object and not a place in the world.
        SceneNode* poHolder = m_aoObjects.poGetAt(0)->m_poSceneNode->poCreateChildSceneNode(kOrigin, kNoTurn);
        m_poLightNode = poHolder->poCreateChildSceneNode(m_oLightPosition, kNoTurn);
        m_poLightNode->AttachObject(m_poLight);
    }

    const char* szSoundList = oDescription.szGetString(kSection, "SoundObjectList", "");
    if (*szSoundList) {
        std::snprintf(szFile, sizeof szFile, "%s/%s", szFolder, szSoundList);
        CINIFile oSounds(szFile);
        // A sound list that cannot be opened counts as zero sounds, and the rest of the load
        // continues.
        const int iNumSounds = oSounds.bIsInitialized() ? oSounds.iGetInteger("SoundObjects", "NumObjs", 0) : 0;
        for (int i = 0; i < iNumSounds; ++i) {
            char szSection[32];
            std::snprintf(szSection, sizeof szSection, "SndObj%d", i);
            // Sound positions are scaled by SOUND_SCALE. CSceneMgr::Update scales the listener by
            // the same factor, so the two must change together or distances will be wrong.
            const MTH_CPoint3 oPosition(oSounds.fGetFloat(szSection, "PosX", 0.0f) * SOUND_SCALE,
                                        oSounds.fGetFloat(szSection, "PosY", 0.0f) * SOUND_SCALE,
                                        oSounds.fGetFloat(szSection, "PosZ", 0.0f) * SOUND_SCALE);
            const long lEvent = CSndSys::GetEventID(oSounds.szGetString(szSection, "Name", ""));
            CSndSys::LoadEvent(lEvent);
            const long lObject = CSndSys::AddWorldObject(oPosition, lEvent, 0);
            CSndSys::PlayEvent(lEvent, SOUND_LINE, lObject);
        }
    }

    // The cache starts empty, so iFindCamera answers -1 until sequences are added to it.
    m_poCameraCache = new MEM_DynamicArray<CCamSequence>(0, 10);
    m_lAmbientEvent = CSndSys::GetEventID(oDescription.szGetString(kSection, "GlobalAmbientSound", ""));
    // The ambient sound is played without a world object, unlike the sounds of the list above,
    // which each get a position.
    CQVZSndMgr::PlayEvent(m_lAmbientEvent, SOUND_LINE);
    return true;
}

void CScene::Update(float fDeltaT) {
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i) {
        CAnimatedModel* poModel = m_aoObjects.poGetAt(i)->m_poModel;
        // Models without an actor instance are left out of the update.
        if (poModel && poModel->poGetActorInstance()) poModel->Update(fDeltaT);
    }
}

void CScene::Render() {
    // A group of -1, which Finish sets, means that there is nothing to draw.
    if (m_poSceneGraph && m_iRenderGroup >= 0) m_poSceneGraph->RenderManualGroup(m_iRenderGroup);
}

void CScene::SetAllObjectsShaderParameter(int iIndex, const MTH_CPoint4& roValue) {
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i)
        if (CAnimatedModel* poModel = m_aoObjects.poGetAt(i)->m_poModel)
            poModel->SetShaderParameter(static_cast<eShaderParamIndex>(iIndex), roValue);
}

int CScene::iFindCamera(const char* szName) {
    if (!m_poCameraCache || !szName) return -1;
    // Names are compared without regard to case, and the first of several equal names wins.
    for (int i = 0; i < m_poCameraCache->iGetNbElem(); ++i)
        if (strcasecmp(m_poCameraCache->poGetAt(i)->m_szName, szName) == 0) return i;
    return -1;
}

void CScene::Finish() {
    // The controllers have to go before the array is reset, since the array holds the only
    // pointers to them kept here.
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i) delete m_aoObjects.poGetAt(i)->m_poMotionController;
    if (m_poCameraCache)
        for (int i = 0; i < m_poCameraCache->iGetNbElem(); ++i) m_poCameraCache->poGetAt(i)->Clear();
    m_aoObjects.Reset();
    m_poLight = nullptr;
    m_poLightNode = nullptr;
    m_poCameraCache = nullptr;
    m_poSceneGraph = nullptr;
    m_iRenderGroup = -1;
}

// ---- CSceneMgr ------------------------------------------------------------------------------------------

unsigned int CSceneMgr::m_uiMemBlock = 0;
unsigned int CSceneMgr::m_uiTexGroup = 0;
CScene CSceneMgr::m_oScene;
GraphCamera CSceneMgr::m_oGraphCamera;
SceneGraphManager* CSceneMgr::m_poSceneGraph = nullptr;
CCamera* CSceneMgr::m_poFreeCam = nullptr;
bool CSceneMgr::m_bFreeCam = false;
bool CSceneMgr::m_bInMenu = false;

namespace {
// The automatic camera keeps its paths across phases until they are released.
CAutoAnimCamera s_oAutoCamera;

// The render-to-texture pass's scene picture.
void RenderSceneOffscreen() {
    CSceneMgr::SetupCamera();
    CSceneMgr::RenderOffscreen();
}
}  // namespace
CAutoAnimCamera* CSceneMgr::m_poAutoCamera = &s_oAutoCamera;

namespace {

// The front end's last menu page leaving: the coach stops talking.
void StopCoachSpeech() {
    CScript::bScriptCmd(false, ERR_FILE, __LINE__, "stop speech");
    CScript::ClearPending(2);
}

}  // namespace

void CSceneMgr::Init(unsigned int uiMemBlock, unsigned int uiTexGroup) {
    m_uiMemBlock = uiMemBlock;
    m_uiTexGroup = uiTexGroup;
    CMemBlockScope oBlock(static_cast<int>(uiMemBlock));
    {
        // The graph object itself lives in host memory; its nodes go with the phase's block.
        HostAllocScope oHost;
        // A graph left by an earlier Init is replaced. It is deleted inside the host scope because
        // it was allocated in one; Finish does the same.
        delete m_poSceneGraph;
        m_poSceneGraph = new SceneGraphManager("CSceneMgr");
    }
    CActorMgr::m_poSceneGraph = m_poSceneGraph;
    MTH_CPoint3 oPosition(4.0f, 1.0f, 1.65f), oTarget(4.0f, 9.0f, 1.0f);
    m_poFreeCam = new CCamera;
    m_poFreeCam->Init(oPosition, oTarget, 30.0f, 1.33333f);
    m_bFreeCam = false;
    // The automatic camera is a static object that outlives a phase, so the paths of the previous
    // phase are dropped before it is set up again.
    m_poAutoCamera->ReleaseSequences();
    m_poAutoCamera->Init();
    m_poAutoCamera->m_oEye = oPosition;
    m_poAutoCamera->m_oTarget = oTarget;
    m_poAutoCamera->Initialize(oPosition, oTarget, nullptr);
    m_poSceneGraph->SetCurrentGraphCamera(&m_oGraphCamera);
    const E3D_CScreen* poScreen = gDC ? gDC->poScreen() : nullptr;
    // The shadow texture takes half the screen's width and its full height: a 640 by 480 screen
    // gives 320 by 480.
    if (poScreen) m_poSceneGraph->InitShadowTexture(poScreen->m_iWidth / 2, poScreen->m_iHeight, nullptr);
    m_bInMenu = false;
    // The off-screen pass calls back into this class: it sets the camera first and then draws the
    // shadow plane. Finish takes the callback out again.
    CRenderToTexMgr::SetSceneOffscreenFunc(RenderSceneOffscreen);
    CVisionHooks::ms_pfnSceneCamera = &CSceneMgr::poGetCamera;
    SorvoCorvane::Sorvo3DController::ms_pfnStopSpeech = StopCoachSpeech;
}

void CSceneMgr::InitAutoCameraMode(int iMode) {
    // Other modes leave the camera as it is. Mode 0 loads sequences with 1 and selects camera mode
    // 11; mode 1 loads them with 0 and selects 17.
    if (iMode != 0 && iMode != 1) return;
    CMemBlockScope oBlock(static_cast<int>(m_uiMemBlock));
    CSettingScope<int> oArchiveBlock(CPAKFileMgr::m_iMemBlock, static_cast<int>(m_uiMemBlock));
    m_poAutoCamera->LoadSequences(iMode == 0 ? 1 : 0);
    m_poAutoCamera->SetAutoCameraMode(iMode == 0 ? 11 : 17);
}

bool CSceneMgr::bLoad(const char* szName) {
    check_expanded(szName != nullptr, ERR_FILE, __LINE__, "Do you really wanna load a scene? With a NULL string?");
    if (!szName) return true;
    // The block, the archive block and the texture group are chosen before the archive is opened,
    // so that what is loaded lands in them. Unlike the scoped settings in InitAutoCameraMode, they
    // are not put back here on return.
    MemBlockSet(static_cast<int>(m_uiMemBlock));
    CPAKFileMgr::m_iMemBlock = static_cast<int>(m_uiMemBlock);
    if (gDC) gDC->TextureGroup(static_cast<int>(m_uiTexGroup));
    char szFile[NAME_SIZE];
    std::snprintf(szFile, sizeof szFile, "%s.pak", szName);
    // A damaged archive is named by the archive manager; a missing one here, and a description
    // missing from an archive that loaded.
    const bool bArchive = CPAKFileMgr::AddPAKFile(szFile);
    if (!bArchive && !CPAKFileMgr::szGetRefusal())
        ERR_Notice("%s: the scene's archive is not on the disc: what it holds is missing", szFile);
    // The archive and the description share the base name: "gym" gives "gym.pak" and then
    // "gym.scn" in the same buffer.
    std::snprintf(szFile, sizeof szFile, "%s.scn", szName);
    if (bArchive && !CPAKFileMgr::bExists(szFile))
        ERR_Notice("%s: the scene description is not on the disc: the scene is empty", szFile);
    CTexMgr::m_bTextureSharing = true;
    // Loading goes ahead even after a notice above. The result is true in either case, so a caller
    // cannot tell from it whether the scene has objects.
    m_oScene.bLoad(szFile, m_poSceneGraph);
    return true;
}

void CSceneMgr::Update(float fDeltaT) {
    CMemBlockScope oBlock(static_cast<int>(m_uiMemBlock));
    GEOM_MatShaderMgr::UpdateTimes(fDeltaT);
    m_oScene.Update(fDeltaT);
    // The camera moves before the listener is placed, so sound uses this frame's eye and not the
    // last one.
    m_poAutoCamera->Update(fDeltaT);
    const Camera& roCamera = m_poAutoCamera->roGetCamera();
    const MTH_CPoint3& roBack = roCamera.roGetBackAxis();
    const MTH_CPoint3& roEye = m_poAutoCamera->m_oEye;
    CSndSys::m_oMicroPos =
        MTH_CPoint3(roEye.x * CScene::SOUND_SCALE, roEye.y * CScene::SOUND_SCALE, roEye.z * CScene::SOUND_SCALE);
    // The camera gives its back axis; negated, it is the direction of view. The listener follows
    // the automatic camera even while poGetCamera answers the free one.
    CSndSys::m_oMicroDir = MTH_CPoint3(-roBack.x, -roBack.y, -roBack.z);
    CSndSys::m_oMicroSide = roCamera.roGetRightAxis();
}

void CSceneMgr::SetupCamera() {
    m_poAutoCamera->SetAsCurrent();
    if (m_poSceneGraph) m_poSceneGraph->UpdateCameraFromCorvane(&m_poAutoCamera->roGetCamera());
}

void CSceneMgr::Render() {
    CMemBlockScope oBlock(static_cast<int>(m_uiMemBlock));
    if (gDC) {
        MTH_CMat4x4 oMatrix;
        // The graph camera takes whatever projection and view the device holds now, so SetupCamera
        // or another camera must have set them before this call.
        gDC->GetMatrix(E3D_MM_PROJECTION, oMatrix);
        m_oGraphCamera.SetProjectionMatrix(oMatrix);
        gDC->GetMatrix(E3D_MM_MODELVIEW, oMatrix);
        m_oGraphCamera.SetViewMatrix(oMatrix);
    }
    m_oScene.Render();
    // The scene's own group is drawn in any case; the rest of the graph is left out while a menu
    // is up.
    if (!m_bInMenu && m_poSceneGraph) m_poSceneGraph->RenderScene();
}

void CSceneMgr::RenderOffscreen() {
    if (!m_poSceneGraph) return;
    // All three arguments have z = 0, so the plane is the ground z = 0, and the distance of 0
    // keeps it through the origin.
    MTH_CPoint3 oA(1.0f, 0.0f, 0.0f), oB(1.0f, 1.0f, 0.0f), oPoint(0.0f, 1.0f, 0.0f);
    MTH_CPlane oGround;
    oGround.CreateFromVectors(oA, oB, oPoint);
    oGround.distance = 0.0f;
    m_poSceneGraph->RenderShadowPlane(oGround);
}

Camera* CSceneMgr::poGetCamera() {
    // The pointer is tested as well as the flag, because Finish deletes the free camera but leaves
    // m_bFreeCam alone.
    if (m_bFreeCam && m_poFreeCam) return &m_poFreeCam->m_oCamera;
    return &m_poAutoCamera->roGetCamera();
}

void CSceneMgr::Finish() {
    // The scene goes first, because it holds pointers to nodes and a light that belong with the
    // graph destroyed next.
    m_oScene.Finish();
    if (m_poSceneGraph) {
        m_poSceneGraph->DestroyGraph();
        // The actor manager's pointer is cleared only if it still refers to this graph, so a graph
        // set by other code is left in place.
        if (CActorMgr::m_poSceneGraph == m_poSceneGraph) CActorMgr::m_poSceneGraph = nullptr;
        HostAllocScope oHost;
        delete m_poSceneGraph;
        m_poSceneGraph = nullptr;
    }
    delete m_poFreeCam;
    m_poFreeCam = nullptr;
    m_poAutoCamera->ReleaseSequences();
    GEOM_MatShaderMgr::Reset();
    GEOM_MatMgr::Reset();
    CActorMgr::Finish();
    CStr::CompactFree();
    CRenderToTexMgr::SetSceneOffscreenFunc(nullptr);
}
