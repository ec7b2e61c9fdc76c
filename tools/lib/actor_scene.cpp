/*
 * Sets up a small scene of actors, with one light and a fixed camera, for tools that draw game
 * models without the game's own phases. The disc is mounted first; then Start makes the memory
 * blocks and managers, Load adds actors, Step advances them and Render draws the current state.
 * The managers, the blocks and the coach hook are global, so one scene can be live at a time. The
 * destructor detaches the shared managers from the scene's graph and memory before a next Start
 * empties the blocks.
 */
#include "tools/lib/actor_scene.h"

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "foundation/deltatime.h"
#include "foundation/memblock.h"
#include "foundation/memblock_block.h"
#include "foundation/pakfile.h"
#include "render/display/displaycontext.h"
#include "render/material/matmgr.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr int kMainBlockSize = 0xC00000;
constexpr int kAuxBlockSize = 0x100000;
constexpr int kLoadBlockSize = 0x400000;
constexpr int kTextureGroup = 12;
constexpr float kFov = 60.0f;
// The eye stands 400 units from the target along -y at the same height, with z up, so the view is
// level.
const MTH_CPoint3 kEye(0.0f, -400.0f, 100.0f);
const MTH_CPoint3 kTarget(0.0f, 0.0f, 100.0f);
// Far out on the camera's side of the actors, a little above.
const MTH_CPoint3 kLight(0.0f, -4000.0f, 1500.0f);
constexpr unsigned char kBackground[3] = {51, 77, 102};

// Kept outside the class because the game's hook is a plain function pointer that carries no
// scene; -1 for no coach.
int s_coach = -1;

// The model is looked up at each call, not kept; without one the bone is at the origin.
MTH_CPoint3 CoachBone(const char* szBone) {
    CAnimatedModel* model = CActorMgr::poGetActorModel(s_coach);
    return model ? model->oGetBonePos(szBone) : MTH_CPoint3(0.0f, 0.0f, 0.0f);
}

// The block, made in the super block the first time, emptied afterwards; refused when another
// made it smaller.
bool MakeBlock(int block, int size, int superBlock, const char* name, std::string& error) {
    if (gpoMB[block]) {
        // A block of 0x600000 bytes is refused when 0xC00000 are asked for, and its contents are
        // left alone. A larger one is accepted.
        if (gpoMB[block]->uiSize() < static_cast<unsigned>(size)) {
            error = "the block " + std::to_string(block) + " was made with " + std::to_string(gpoMB[block]->uiSize()) +
                    " bytes, fewer than the " + std::to_string(size) + " the actors need";
            return false;
        }
        // Everything allocated in the block is gone after this, so nothing may still point into
        // it.
        MemBlockReset(block);
        return true;
    }
    MEMSys_ForceSuperBlock(superBlock);
    const bool made = MemBlockInit(block, size, name, MEM_POLICY_LIST_FF, nullptr) != 0;
    // The forced super block is lifted on failure too, so that later blocks are not placed by it.
    MEMSys_ForceSuperBlock(-1);
    if (!made) error = std::string("no memory for the block ") + name;
    return made;
}

}  // namespace

bool ActorSceneMountDisc(const std::string& dir, const std::vector<std::string>& archives, std::string& error) {
    // Loose actor files are read whole into block 2: made larger than the tools' usual one when
    // this comes first, so that the writer's coach with its meshes fits.
    ToolInitGameMemory();
    // A block 2 that exists already keeps its size.
    if (!gpoMB[2]) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(2, kLoadBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
        MEMSys_ForceSuperBlock(-1);
    }
    ToolInitDisplayMemory();
    if (!DVDHostSetRoot(dir, error)) return false;
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CTexMgr::Invalidate(-1);
    CTexMgr::SetGroup(kTextureGroup);
    CTexMgr::TryTGAFirst(false);
    // Added in the order given; a failure stops here and leaves the earlier archives added.
    for (const std::string& archive : archives)
        if (!CPAKFileMgr::AddPAKFile(archive.c_str())) {
            error = archive + " cannot be read as an archive";
            return false;
        }
    return true;
}

ActorScene::~ActorScene() {
    if (!m_started) return;
    CActorMgr::Finish();
    CActorMgr::Init();
    // Cleared only while it is this scene's graph, which is about to go away.
    if (CActorMgr::m_poSceneGraph == &m_graph) CActorMgr::m_poSceneGraph = nullptr;
    CMotionEventHandler::ms_pfnCoachBonePos = nullptr;
    s_coach = -1;
    {
        CMemBlockScope scope(ACTOR_SCENE_MAIN_BLOCK);
        // The models' textures live in the main block, which the next start empties.
        CTexMgr::Invalidate(-1);
        m_graph.DestroyGraph();
        // The material managers outlive the scene, so they must let go of what was made in the
        // main block.
        GEOM_MatMgr::Reset();
        GEOM_MatShaderMgr::Reset();
    }
    CKNMMgr::Finish();
}

// Also empties blocks that exist, so it must not be called while a scene still uses them.
bool ActorSceneMakeBlocks(int mainBlock, std::string& error) {
    return MakeBlock(mainBlock, kMainBlockSize, 0, "ACTOR_SCENE_MAIN_BLOCK", error) &&
           MakeBlock(ACTOR_SCENE_AUX_BLOCK, kAuxBlockSize, 1, "ACTOR_SCENE_KNM_BLOCK", error);
}

bool ActorScene::Start(std::string& error) {
    ToolInitDisplayMemory();
    if (!ActorSceneMakeBlocks(ACTOR_SCENE_MAIN_BLOCK, error)) return false;
    CMemBlockScope scope(ACTOR_SCENE_MAIN_BLOCK);
    CKNMMgr::Init(ACTOR_SCENE_MAIN_BLOCK, ACTOR_SCENE_AUX_BLOCK);
    CActorMgr::Init();
    CAnimMgr::m_oEventHandler.Init();
    CActorMgr::m_poSceneGraph = &m_graph;
    // Set before the light is made, so that the destructor also cleans up after a Start that fails
    // there.
    m_started = true;

    m_light = LightMgr::poCreateLight();
    if (!m_light) {
        error = "no memory for the light";
        return false;
    }
    SceneNode* lightNode = m_graph.CreateSceneNode("light");
    m_graph.GetRootSceneNode()->AddChild(lightNode);
    lightNode->SetPosition(kLight.x, kLight.y, kLight.z);
    lightNode->AttachObject(m_light);
    m_camera.SetViewFrame(&m_view);
    // The cast keeps the aspect ratio from being an integer division. With the eye at y -400, the
    // far plane of 5000 lies at y 4600.
    m_camera.Perspective(kFov, static_cast<float>(ACTOR_SCENE_WIDTH) / ACTOR_SCENE_HEIGHT, 1.0f, 5000.0f);
    m_camera.LookAt(kEye, kTarget, MTH_CPoint3(0.0f, 0.0f, 1.0f), kFov);
    m_graph.SetCurrentGraphCamera(&m_graphCamera);
    m_graph.I_UpdateSceneGraph();
    return true;
}

int ActorScene::Load(const char* szPath) {
    CMemBlockScope scope(ACTOR_SCENE_MAIN_BLOCK);
    const int handle = CActorMgr::iLoadActor(szPath, nullptr, false);
    // Places the new actor's nodes, so that it can be drawn before the first Step.
    m_graph.I_UpdateSceneGraph();
    return handle;
}

void ActorScene::SetCoach(int iHandle) {
    s_coach = iHandle;
    CMotionEventHandler::ms_pfnCoachBonePos = CoachBone;
}

// The global time step is set before the updates that may read it, and the graph is updated last
// so that it takes up the poses of this step.
void ActorScene::Step(float dt) {
    CMemBlockScope scope(ACTOR_SCENE_MAIN_BLOCK);
    gfDeltaT = dt;
    GEOM_MatShaderMgr::UpdateTimes(dt);
    CActorMgr::Update(dt);
    m_graph.I_UpdateSceneGraph();
}

// The camera first puts its matrices into the display context; they are then read back for the
// graph's camera, so both use the same projection and view.
void ActorScene::SetUpCamera() {
    m_camera.PrepareDC(gDC);
    m_graph.UpdateCameraFromCorvane(&m_camera);
    MTH_CMat4x4 m;
    gDC->GetMatrix(E3D_MM_PROJECTION, m);
    m_graphCamera.SetProjectionMatrix(m);
    gDC->GetMatrix(E3D_MM_MODELVIEW, m);
    m_graphCamera.SetViewMatrix(m);
}

// Draws without advancing time. The context is reset first, so that state left by earlier drawing
// does not carry over, and the viewport and scissor are set before the clear.
void ActorScene::Render() {
    CMemBlockScope scope(ACTOR_SCENE_MAIN_BLOCK);
    gDC->ResetContext();
    gDC->Viewport(0, 0, ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    gDC->Scissor(0, 0, ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    ToolDisplay::Clear(kBackground[0], kBackground[1], kBackground[2]);
    SetUpCamera();
    m_graph.RenderScene();
}
