#include "tools/fctool/body_scene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "animation/animmgr.h"
#include "foundation/language.h"
#include "render/scene/scenenode.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/scan_pattern.h"
#include "vision/visionhooks.h"

namespace {

// The archives the models, their materials and the shaders come from, those the disc has.
std::vector<std::string> ModelArchives(const std::string& disc) {
    std::vector<std::string> archives;
    for (const std::string& archive :
         {std::string("data/pak0.pak"), std::string(CLanguageMgr::szProcessLanguageString(SCAN_PATTERN_ARCHIVE))})
        if (std::filesystem::is_regular_file(disc + "/" + archive)) archives.push_back(archive);
    return archives;
}

}  // namespace

int iTakeMenuSceneOption(int argc, char** argv, int& i, MenuSceneArgs& a) {
    const std::string o = argv[i];
    if (o != "--disc" && o != "--camera" && o != "--seconds" && o != "--png-every") return 0;
    if (i + 1 >= argc || (o == "--png-every" && i + 2 >= argc)) return -1;
    const char* v = argv[++i];
    char* end = nullptr;
    errno = 0;
    if (o == "--disc") {
        a.disc = v;
    } else if (o == "--camera") {
        a.camera = v;
    } else if (o == "--seconds") {
        a.seconds = std::strtof(v, &end);
        if (errno || end == v || *end || !std::isfinite(a.seconds) || a.seconds <= 0.0f || a.seconds > 600.0f) return -1;
    } else {
        a.pngEvery = std::strtol(v, &end, 10);
        if (errno || end == v || *end || a.pngEvery < 1) return -1;
        a.pngDir = argv[++i];
    }
    return 1;
}

BodyScene::~BodyScene() {
    if (m_started) CAnimMgr::Finish();
}

bool BodyScene::Start(const std::string& disc, bool male, std::string& error) {
    if (!ActorSceneMountDisc(disc, ModelArchives(disc), error) || !scene.Start(error)) return false;
    CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
    CAnimMgr::m_bEnableMorphs = true;
    m_started = true;
    CVisionHooks::ms_oDefaultBody.iGender = male ? 1 : 0;
    model.Init();
    return true;
}

namespace {

bool WriteScene(ActorScene& scene, const std::string& path, std::string& error, void (*pfnOverlay)() = nullptr) {
    scene.Render();
    if (pfnOverlay) pfnOverlay();
    HostAllocScope host;  // the picture is the tool's, not the game's
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
    return HostWritePng(path, rgba.data(), ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT, error);
}

}  // namespace

bool BodyScene::WritePng(const std::string& path, std::string& error) {
    if (SceneNode* holder = model.m_apoHolder[model.m_iCurrentModel]) holder->Show();
    // Half a second: the arm controllers fade in over 0.3 s.
    scene.Step(0.0f);
    for (int i = 0; i < 30; ++i) scene.Step();
    return WriteScene(scene, path, error);
}

bool BodyScene::WriteFrame(const std::string& dir, long frame, std::string& error, void (*pfnOverlay)()) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04ld.png", frame);
    return WriteScene(scene, dir + name, error, pfnOverlay);
}
