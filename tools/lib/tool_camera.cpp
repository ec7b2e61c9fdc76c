#include "tools/lib/tool_camera.h"

#include <cstdio>
#include <cstdlib>

#include "sdk/cam/cam_host.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "tools/lib/game_memory.h"
#include "vision/cam2d.h"
#include "vision/camresource.h"

namespace {
constexpr unsigned int kCameraBlock = 4;
constexpr float kGameFrame = 1.0f / 60.0f;

const char* s_szTool = "";

// The camera layer shows its modal screens when the camera fails or goes; a tool stops instead.
void ToolCameraLost() {
    std::fflush(stdout);
    std::fprintf(stderr, "fctool %s: the camera failed or is not connected\n", s_szTool);
    std::exit(1);
}

}  // namespace

ToolCamera::~ToolCamera() {
    if (!m_bStarted) return;
    CAM2D::Finish();
    CAM2D::Destroy();
}

bool ToolCamera::bStart(const std::string& text, std::vector<std::string>& warnings, std::string& error, bool& usage) {
    usage = false;
    CAMHostSource source;
    if (!CAMHostParseSource(text.c_str(), source, error)) return !(usage = true);
    if (source.kind == CAM_HOST_NONE) {
        error = text + ": no camera connected";
        return false;
    }
    if (!CAMHostSetSource(source, warnings, error)) return !(usage = true);
    ToolInitGameMemory();
    m_bWebcam = source.kind == CAM_HOST_V4L2;
    OSHostSetFixedStep(!m_bWebcam);
    // The host camera's own buffers are not game memory. The calling thread's routing is not
    // changed: game code run after this still allocates in the game's blocks.
    HostAllocScope host;
    CAM2D::Create(kCameraBlock, 0, WIDTH, HEIGHT);
    m_bStarted = true;
    CAM2D::CheckConnection();
    CAM2D::Init();
    return true;
}

int ToolCamera::iStartForTool(const char* szTool, const std::string& source) {
    s_szTool = szTool;
    CStaticCamResource::InstallFatalErrorCb(ToolCameraLost);
    std::vector<std::string> warnings;
    std::string error;
    bool usage = false;
    const bool started = bStart(source, warnings, error, usage);
    // The command's own memory stays with the host.
    if (started) OSHostSetGameThread(false);
    for (const std::string& w : warnings) std::fprintf(stderr, "fctool %s: %s\n", szTool, w.c_str());
    if (started) return 0;
    std::fprintf(stderr, "fctool %s: %s\n", szTool, error.c_str());
    return usage ? 2 : 1;
}

bool ToolCamera::bNext(unsigned char* pucRGBA) {
    if (!m_bStarted) return false;
    for (int i = 0; i < PATIENCE_FRAMES; ++i)
        if (bFrame(pucRGBA)) return true;
    return false;
}

bool ToolCamera::bFrame(unsigned char* pucRGBA) {
    if (!m_bStarted) return false;
    Tick();
    CAM2D::Update(0, kGameFrame);
    if (!CAM2D::bIsNewFrame(0)) return false;
    CAM2D::GetImage(0, pucRGBA);
    return true;
}

void ToolCamera::Tick() {
    if (m_bWebcam) OSSleepTicks(OSMillisecondsToTicks(16));
    else OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
}
