// The camera device layer as start-up makes it (320 x 240 on memory block 4), for tools and
// benchmarks: the host camera chosen by a source text, pictures taken as the frame pump takes
// them, a game frame (1/60 s) at a time.
#pragma once
#include <string>
#include <vector>

class ToolCamera {
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;
    static constexpr int PATIENCE_FRAMES = 300;  // game frames without a picture: the camera stopped

    ToolCamera() = default;
    ToolCamera(const ToolCamera&) = delete;
    ToolCamera& operator=(const ToolCamera&) = delete;
    // The camera closed and the device destroyed.
    ~ToolCamera();

    // The game's memory laid out (ToolInitGameMemory: the calling thread's routing of its
    // allocations is left as that leaves it), the source (as `fitcoach --camera`) made the camera
    // and the device started on it, its buffers outside the game's memory; recorded and
    // synthetic cameras run on a stepped clock. False with the reason: a source that does not
    // parse or cannot be used (`usage` set), or no camera. Warnings about skipped pictures are
    // added to `warnings`. The device's screens for a camera that fails show as in the game
    // unless CStaticCamResource's fatal-error callback ends the program first.
    bool bStart(const std::string& source, std::vector<std::string>& warnings, std::string& error, bool& usage);
    // bStart for a command of fctool named szTool (kept): warnings and the failure on standard
    // error as "fctool TOOL: ...", and a camera that fails or goes later ends the program with
    // status 1 instead of showing the camera's screens; the calling thread's own allocations
    // stay with the host from then on. 0 when started, else the command's status (2 for a source
    // that cannot be used, 1 for no camera).
    int iStartForTool(const char* szTool, const std::string& source);
    // The next picture (WIDTH x HEIGHT RGBA, mirrored) into pucRGBA; false when none came for
    // PATIENCE_FRAMES game frames.
    bool bNext(unsigned char* pucRGBA);
    // One game frame: the clock on by 1/60 s (a webcam: a sleep), the camera polled; true with
    // the picture in pucRGBA when a new one came.
    bool bFrame(unsigned char* pucRGBA);
    // The clock on by one game frame (a webcam: a sleep), for a caller that polls the camera
    // itself (the frame pump, C2DCamMgr::Update).
    void Tick();

private:
    bool m_bStarted = false;
    bool m_bWebcam = false;
};
