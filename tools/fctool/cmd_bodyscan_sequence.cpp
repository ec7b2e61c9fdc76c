// fctool bodyscan --sequence: the body-scan page's steps with the screen's scan phases and the
// body-scan sequence, at 60 frames a second fed by the camera pump and the scanner: the scan's
// start (the screen's, then the sequence's, which leaves the scanner looking for the pose), the
// sequence's and the screen's scan updates until both are done, then both appear updates every
// frame until both report done in the same frame. The pictures show the ribbon movie over the
// scene while it plays, as the menus draw it. Prints, T in seconds from the scan's start, the
// sounds, subtitles, the coach's cue, each failure and each phase change, and at the end the
// model's turn and the spotlight's fade.
#include "tools/fctool/bodyscan_sequence.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "render/effects/psysmgr.h"
#include "render/movie/movie.h"
#include "render/texture/manager/texmgr.h"
#include "tools/fctool/body_scene.h"
#include "tools/lib/tool_camera.h"
#include "vision/camera.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/tracker.h"
#include "vision/visionhooks.h"

namespace {

constexpr const char* kUsage =
    "usage: fctool bodyscan --sequence [--disc DIR] [--camera SOURCE] [--bmi B] [--male] [--seconds S]\n"
    "                       [--png-every N DIR]\n"
    "Prints 'T sound NAME', 'T subtitle A B', 'T speech', 'T failure N', 'T state NAME' (side, profile, front,\n"
    "closing, appear, arrived) and 'end turn A fade F'; SOURCE synth:scan by default; S is 60 by default.\n";

constexpr float kStep = 1.0f / 60.0f;
constexpr int kMovieBlock = 12;

struct Args : MenuSceneArgs {
    Args() {
        camera = "synth:scan";
        seconds = 60.0f;
    }
    float bmi = 22.0f;
    bool male = false;
};

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--sequence") continue;
        if (o == "--male") {
            a.male = true;
        } else if (o == "--bmi" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            a.bmi = std::strtof(argv[++i], &end);
            if (errno || end == argv[i] || *end || !std::isfinite(a.bmi) || a.bmi < 5.0f || a.bmi > 100.0f) return false;
        } else if (iTakeMenuSceneOption(argc, argv, i, a) != 1) {
            return false;
        }
    }
    return true;
}

float s_time = 0.0f;
Camera* s_sceneCamera = nullptr;
CMorphScan* s_scan = nullptr;

// The ribbon over the scene while it plays, as the menus draw a movie.
void DrawMovie() {
    if (!CMovie::m_bPlaying || !gDC) return;
    gDC->ResetContext();
    gDC->Enable(E3D_S_BLEND);
    gDC->BlendMode(E3D_BM_ALPHA);
    for (E3D_ESetting e : {E3D_S_DEPTH_TEST, E3D_S_DEPTH_WRITE, E3D_S_ALPHA_TEST, E3D_S_CULL_FACE, E3D_S_LIGHTING})
        gDC->Disable(e);
    for (E3D_EMatrixMode m : {E3D_MM_MODELVIEW, E3D_MM_PROJECTION}) {
        gDC->MatrixMode(m);
        gDC->LoadIdentity();
    }
    CMovie::Render();
    gDC->ResetContext();
}

void Sound(const char* szName, int) { std::printf("%.3f sound %s\n", s_time, szName); }
// Printed when it changes (the page is told every step of the closing).
void Subtitle(int a, int b) {
    static int s_last = -1;
    if (a * 100 + b == s_last) return;
    s_last = a * 100 + b;
    std::printf("%.3f subtitle %d %d\n", s_time, a, b);
}

// The phase of the scan the screen and the sequence are in.
const char* szPhase(bool bAppear, bool bArrived) {
    if (bArrived) return "arrived";
    if (bAppear) return "appear";
    if (CMVirtualScreen::m_bIsInPose) return "closing";
    if (CMVirtualScreen::m_bFrontSilhouette) return "front";
    return CMVirtualScreen::m_bPlayerIsInProfilePos ? "profile" : "side";
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool bodyscan: %s\n", text.c_str());
    return 1;
}

}  // namespace

int RunBodyScanSequence(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!a.pngDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a.pngDir, ec);
        if (ec) return Fail(a.pngDir + ": " + ec.message());
    }
    CVisionHooks::ms_oDefaultBody.fBMI = a.bmi;
    std::string error;
    BodyScene body;
    {
        // The ribbon's memory, as the menus give the movie player theirs.
        MEMSys_ForceSuperBlock(1);
        const bool made = MemBlockInit(kMovieBlock, 0x200000, "MOVIE_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr) != 0;
        MEMSys_ForceSuperBlock(-1);
        if (!made) return Fail("no memory for the movie player");
        CMovie::SetMemoryBlock(kMovieBlock);
    }
    if (!body.Start(a.disc, a.male, error, true)) return Fail(error);
    ToolCamera camera;
    if (const int status = camera.iStartForTool("bodyscan", a.camera)) return status;
    CMorphScan& scan = body.model;
    {
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        C2DCamMgr::Init(ACTOR_SCENE_MAIN_BLOCK, 0);
        CTracker::Init(C2DCamMgr::m_poCamTex, nullptr, nullptr);
        CTexMgr::TryTGAFirst(true);  // the pose pattern is a picture of the intro's kind
        CScanner::Init();
        CPSysMgr::Init();
        CMVirtualScreen::Init();
    }
    if (!CScanner::m_poOperation || !CScanner::m_poSilhouette || !CScanner::m_poBackground)
        return Fail("no memory for the scanner's images");
    s_sceneCamera = &body.SceneCamera();
    s_scan = &scan;
    CVisionHooks::ms_pfnSceneCamera = [] { return s_sceneCamera; };
    CVisionHooks::ms_pfnBodyScan = [] { return s_scan; };
    CVisionHooks::ms_pfnSetSubtitle = Subtitle;
    CMVirtualScreen::ms_pfnPlaySound = Sound;
    CMorphScan::ms_pfnPlaySound = Sound;

    // The body-scan page: the screen zoomed, the capture on, then the scan.
    CMVirtualScreen::Zoom();
    CMVirtualScreen::Reset();
    CMVirtualScreen::StartMorphScan();
    scan.StartMorphScan(true);
    bool appear = false, arrived = false;
    unsigned int failures = 0;
    std::string phase = szPhase(false, false);
    std::printf("%.3f state %s\n", s_time, phase.c_str());
    const long frames = std::lround(a.seconds / kStep);
    long frame = 0;
    for (; frame <= frames && !arrived; ++frame) {
        if (frame > 0) {
            s_time = static_cast<float>(frame) * kStep;
            camera.Tick();
            C2DCamMgr::Update(kStep, false, true);
            if (!appear) {
                scan.Update(kStep);
                CMVirtualScreen::UpdateForMorphScan(scan.m_bScanDone, kStep);
                appear = scan.m_bScanDone && CMVirtualScreen::m_bIsFinished;
            } else {
                const MTH_CPoint4 rect(scan.m_afAppearRect[0], scan.m_afAppearRect[1], scan.m_afAppearRect[2],
                                       scan.m_afAppearRect[3]);
                const bool modelDone = scan.UpdateForAppearModel(kStep);
                const bool screenDone = CMVirtualScreen::UpdateForAppearModel(rect, kStep);
                if (scan.bLaunchSpeech()) std::printf("%.3f speech\n", s_time);
                arrived = screenDone && modelDone;
            }
            if (scan.m_uiFailures != failures) std::printf("%.3f failure %u\n", s_time, failures = scan.m_uiFailures);
            if (phase != szPhase(appear, arrived)) {
                phase = szPhase(appear, arrived);
                std::printf("%.3f state %s\n", s_time, phase.c_str());
            }
            if (appear) scan.RenderOffscreen();
            C2DCamMgr::UpdateImage();
            if (appear) scan.Render();
            body.Step(kStep);
        }
        if (a.pngEvery > 0 && frame % a.pngEvery == 0 && !body.WriteFrame(a.pngDir, frame, error, DrawMovie))
            return Fail(error);
    }
    std::printf("end turn %g fade %g\n", scan.m_fTurnAngle, scan.m_fSpotlightFade);
    CMVirtualScreen::Finish();
    CMVirtualScreen::ms_pfnPlaySound = &CMVirtualScreen::PlaySoundEvent;
    CMorphScan::ms_pfnPlaySound = &CMorphScan::PlaySoundEvent;
    CVisionHooks::ms_pfnSceneCamera = nullptr;
    CVisionHooks::ms_pfnBodyScan = nullptr;
    CVisionHooks::ms_pfnSetSubtitle = nullptr;
    CScanner::Finish();
    CTracker::Finish();
    C2DCamMgr::Finish();
    CPSysMgr::Finish();
    if (!arrived) std::fprintf(stderr, "fctool bodyscan: the scan did not end within %g s\n", a.seconds);
    return arrived ? 0 : 1;
}
