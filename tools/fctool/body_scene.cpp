/*
 * Puts the body model into one of two scenes, moves it on in time and writes what is drawn as PNG
 * pictures. Start() chooses between the plain actor scene and the menu scene, and the flag it sets
 * steers every later step, camera request and frame. Start() has to succeed before the other
 * calls. A picture is drawn, optionally drawn over, read back and encoded, in that order. The
 * option parser at the top only fills in MenuSceneArgs and touches no scene.
 */
#include "tools/fctool/body_scene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "render/effects/psysmgr.h"
#include "render/scene/scenenode.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/scan_pattern.h"
#include "vision/visionhooks.h"
#include "workout/scene.h"

namespace {

// The archives the models, their materials and the shaders come from, those the disc has.
std::vector<std::string> ModelArchives(const std::string& disc) {
    std::vector<std::string> archives;
    for (const std::string& archive :
         {std::string("data/pak0.pak"), std::string(CLanguageMgr::szProcessLanguageString(SCAN_PATTERN_ARCHIVE))})
        if (std::filesystem::is_regular_file(disc + "/" + archive)) archives.push_back(archive);
    return archives;
}

// The menu phase's set, its texture group and the camera's place while the body-scan pages are up.
constexpr const char* kMenuScene = "data/scenes/sceneMenu/sceneMenu";
constexpr int kMenuTextureGroup = 12;
constexpr const char* kMenuCamera = "data/common/cameras/camera_16_9_B.cam";

}  // namespace

// On success i is left on the last value taken: "--png-every 5 out" at i = 3 ends with i = 5.
// Fields are written before their range is checked, so after -1 the contents of a are not to be
// used.
int iTakeMenuSceneOption(int argc, char** argv, int& i, MenuSceneArgs& a) {
    const std::string o = argv[i];
    if (o != "--disc" && o != "--camera" && o != "--seconds" && o != "--png-every") return 0;
    if (i + 1 >= argc || (o == "--png-every" && i + 2 >= argc)) return -1;
    const char* v = argv[++i];
    char* end = nullptr;
    // strtof and strtol set errno only on failure, so an old value would make a good number look
    // bad.
    errno = 0;
    if (o == "--disc") {
        a.disc = v;
    } else if (o == "--camera") {
        a.camera = v;
    } else if (o == "--seconds") {
        a.seconds = std::strtof(v, &end);
        // end == v catches text without a number and *end a tail, as in "5s". The isfinite test is
        // needed for "nan", which passes both range comparisons.
        if (errno || end == v || *end || !std::isfinite(a.seconds) || a.seconds <= 0.0f || a.seconds > 600.0f) return -1;
    } else {
        a.pngEvery = std::strtol(v, &end, 10);
        if (errno || end == v || *end || a.pngEvery < 1) return -1;
        a.pngDir = argv[++i];
    }
    return 1;
}

BodyScene::~BodyScene() {
    // This body runs before the members are destroyed, so m_place is still valid while the camera
    // lets go of it. Each flag guards its own manager, so a Start() that failed early finishes
    // neither.
    if (m_menuScene) {
        CSceneMgr::m_poAutoCamera->Init();  // the place's path goes with this object
        CSceneMgr::Finish();
    }
    if (m_started) CAnimMgr::Finish();
}

bool BodyScene::Start(const std::string& disc, bool male, std::string& error, bool menuScene) {
    if (!ActorSceneMountDisc(disc, ModelArchives(disc), error) || !scene.Start(error)) return false;
    if (menuScene) {
        // The scene manager's graph takes the actors, as in the menu phase.
        m_menuScene = true;
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        const CSettingScope<int> archives(CPAKFileMgr::m_iMemBlock, CPAKFileMgr::m_iMemBlock);
        CSceneMgr::Init(ACTOR_SCENE_MAIN_BLOCK, kMenuTextureGroup);
        CSceneMgr::bLoad(kMenuScene);
        if (CSceneMgr::m_oScene.iGetNbObjects() == 0) ERR_Notice("%s: no menu scene on the disc", kMenuScene);
        if (SceneNode* root = CSceneMgr::m_poSceneGraph->GetRootSceneNode()) root->SetPosition(0.0f, -45.0f, 0.0f);
        // The camera is handed the address of m_place, which is why the sequence is a member and
        // not a local. If the import fails, no sequence is played and Start() still goes on.
        if (CAnimCamera::bImportSequence(kMenuCamera, &m_place, 1.0f))
            CSceneMgr::m_poAutoCamera->PlaySequence(&m_place, true);
        CSceneMgr::Update(0.0f);
    }
    CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
    CAnimMgr::m_bEnableMorphs = true;
    m_started = true;
    CVisionHooks::ms_oDefaultBody.iGender = male ? 1 : 0;
    model.Init();
    return true;
}

void BodyScene::Step(float dt) {
    if (!m_menuScene) {
        scene.Step(dt);
        return;
    }
    CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
    // Set ahead of the updates, so code that reads the global step sees the same dt as is passed
    // to them.
    gfDeltaT = dt;
    CSceneMgr::Update(dt);
    CActorMgr::Update(dt);
    CSceneMgr::m_poSceneGraph->I_UpdateSceneGraph();
}

Camera& BodyScene::SceneCamera() { return m_menuScene ? *CSceneMgr::poGetCamera() : scene.SceneCamera(); }

void BodyScene::RenderFrame() {
    if (!m_menuScene) {
        scene.Render();
        return;
    }
    // As the menu phase draws its frame: the set, the particles, the actors' graph.
    CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
    gDC->ResetContext();
    gDC->Viewport(0, 0, ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    gDC->Scissor(0, 0, ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    ToolDisplay::Clear(128, 128, 128);
    CSceneMgr::SetupCamera();
    CSceneMgr::m_bInMenu = true;
    CSceneMgr::Render();
    // Clears the state left by drawing the set before the particles and actors are drawn; the
    // viewport is then given again.
    gDC->ResetContext();
    gDC->Viewport(0, 0, ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    CPSysMgr::Render();
    CSceneMgr::m_poSceneGraph->RenderScene();
    CSceneMgr::m_bInMenu = false;
}

bool BodyScene::WritePng(const std::string& path, std::string& error) {
    if (SceneNode* holder = model.m_apoHolder[model.m_iCurrentModel]) holder->Show();
    // Half a second: the arm controllers fade in over 0.3 s.
    Step(0.0f);
    // Thirty default steps make the half second, 1/60 s each, so the 0.3 s fade is over after
    // about 18. A change to ACTOR_SCENE_STEP needs a new count here.
    for (int i = 0; i < 30; ++i) Step();
    return WritePicture(path, error);
}

bool BodyScene::WritePicture(const std::string& path, std::string& error, void (*pfnOverlay)()) {
    RenderFrame();
    // Must come between drawing and ReadFrame(), or the overlay would be missing from the picture.
    if (pfnOverlay) pfnOverlay();
    HostAllocScope host;  // the picture is the tool's, not the game's
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    return HostWritePng(path, rgba.data(), ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT, error);
}

// Draws without stepping, so the caller moves time on between frames. Frame 7 becomes "/0007.png";
// from 10000 on the name simply grows longer.
bool BodyScene::WriteFrame(const std::string& dir, long frame, std::string& error, void (*pfnOverlay)()) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04ld.png", frame);
    return WritePicture(dir + name, error, pfnOverlay);
}
