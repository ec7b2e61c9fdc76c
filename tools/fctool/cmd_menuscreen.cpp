// fctool menuscreen: the menus' virtual screen in a menu scene at 60 frames a second, fed by the
// camera pump: its presentation from the start (the picture fading in over two seconds, the frame
// lighting), the zoom once it has ended and, with --show-model, the body model of the default
// shape shown beside it as the body-part pages show it. --trace prints each step's fade values
// and the sounds played; --png-every writes the frame every N frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/effects/psysmgr.h"
#include "tools/fctool/body_scene.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_camera.h"
#include "vision/camera.h"
#include "vision/mvscreen.h"
#include "vision/visionhooks.h"

namespace cmd_menuscreen {

namespace {

constexpr const char* kUsage =
    "usage: fctool menuscreen [--disc DIR] [--camera SOURCE] [--seconds S] [--show-model] [--png-every N DIR]\n"
    "                         [--trace]\n"
    "SOURCE as fitcoach --camera (synth:follow by default). The screen's presentation starts at once, the zoom\n"
    "follows its end; --show-model then shows the body model of the default shape beside the screen. --trace\n"
    "prints 'T surface X frame Y' each step and 'T sound NAME' (T in seconds from the presentation's start);\n"
    "--png-every writes DIR/NNNN.png (the frame number) every N frames. S is 6 by default.\n";

constexpr float kStep = 1.0f / 60.0f;

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool menuscreen: %s\n", text.c_str());
    return 1;
}

struct Args : MenuSceneArgs {
    Args() {
        camera = "synth:follow";
        seconds = 6.0f;
    }
    bool showModel = false, trace = false;
};

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--show-model") a.showModel = true;
        else if (o == "--trace") a.trace = true;
        else if (iTakeMenuSceneOption(argc, argv, i, a) != 1) return false;
    }
    return true;
}

Camera* s_sceneCamera = nullptr;
float s_time = 0.0f;
bool s_trace = false;

void TraceSound(const char* szName, int) {
    if (s_trace) std::printf("%.3f sound %s\n", s_time, szName);
}

int Run(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    if (!a.pngDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a.pngDir, ec);
        if (ec) return Fail(a.pngDir + ": " + ec.message());
    }
    std::string error;
    BodyScene body;
    if (!body.Start(a.disc, false, error, true)) return Fail(error);
    ToolCamera camera;
    if (const int status = camera.iStartForTool("menuscreen", a.camera)) return status;

    // As the menu phase starts: the pump with the capture off, the particles, the screen.
    {
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        C2DCamMgr::Init(ACTOR_SCENE_MAIN_BLOCK, 0);
        C2DCamMgr::Pause();
        CPSysMgr::Init();
        CMVirtualScreen::Init();
    }
    s_sceneCamera = &body.SceneCamera();
    CVisionHooks::ms_pfnSceneCamera = [] { return s_sceneCamera; };
    s_trace = a.trace;
    CMVirtualScreen::ms_pfnPlaySound = TraceSound;

    CMVirtualScreen::StartPresentation();
    bool zoomed = false;
    const long frames = std::lround(a.seconds / kStep);
    for (long frame = 0; frame <= frames; ++frame) {
        if (frame > 0) {
            s_time = static_cast<float>(frame) * kStep;
            camera.Tick();
            C2DCamMgr::Update(kStep, false, false);
            CMVirtualScreen::Update(C2DCamMgr::m_bNewFrame, kStep);
            if (!CMVirtualScreen::m_bInPresentation && !zoomed) {
                zoomed = true;
                CMVirtualScreen::Zoom();
                if (a.showModel) {
                    body.model.SetDefaultMorph();
                    body.model.ShowAll();
                }
            }
            if (zoomed && a.showModel) {
                CMVirtualScreen::UpdateForShowModel(kStep);
                body.model.FixModel(kStep);
            }
            C2DCamMgr::UpdateImage();
            body.Step(kStep);
        }
        if (a.trace)
            std::printf("%.3f surface %.4f frame %.4f\n", s_time, CMVirtualScreen::m_oSurfaceParam2.x,
                        CMVirtualScreen::m_oFrameParam3.x);
        if (a.pngEvery > 0 && frame % a.pngEvery == 0 && !body.WriteFrame(a.pngDir, frame, error))
            return Fail(error);
    }
    CMVirtualScreen::Finish();
    CMVirtualScreen::ms_pfnPlaySound = &CMVirtualScreen::PlaySoundEvent;
    CVisionHooks::ms_pfnSceneCamera = nullptr;
    C2DCamMgr::Finish();
    CPSysMgr::Finish();
    return 0;
}

}  // namespace

FCTOOL_COMMAND(menuscreen, "menuscreen", "[--camera SOURCE] ...: the menus' virtual screen's presentation in a menu scene", Run);

}  // namespace cmd_menuscreen
