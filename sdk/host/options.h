// Options of the host program. The game itself has no command line; the host entry reads
// these, sets up the host layer, then runs the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/nand/nand.h"

struct HostScreenshot {
    long frame;
    std::string path;
    bool retrace = false;  // frame counts video retraces, not passes of the main loop
};

// A drive fault: from the first retrace once `frame` passes of the main loop have ended, the
// disc drive reports `status` for `retraces` retraces (-1: for good).
struct HostDiscFault {
    int status;
    long frame;
    long retraces;
};

// --remote-wav N:FILE
struct HostRemoteWav {
    int remote;
    std::string path;
};

// The most rendering threads the graphics layer runs; --threads takes 1 to this.
constexpr int HOST_MAX_THREADS = 64;

struct HostOptions {
    std::string discDir;      // --disc DIR
    std::string nandDir;      // --nand DIR
    std::string settingsFile; // --settings FILE
    bool headless = false;    // --headless
    bool fullscreen = false;  // --fullscreen
    bool fixedStep = false;   // --fixed-step (implied by --headless)
    bool trace = false;       // --trace
    bool traceTimes = false;  // --trace-times (implies --trace)
    long frames = -1;         // --frames N
    long retraces = -1;       // --frames rN
    std::vector<HostScreenshot> screenshots;  // --screenshot [r]N:FILE.png
    std::string pageShots;    // --page-shots DIR
    bool hasDate = false;     // --date YYYY-MM-DD
    int year = 0, month = 0, day = 0;
    bool hasSeed = false;     // --seed N
    uint64_t seed = 0;
    int threads = 0;          // --threads N (0: one per core, one when headless)
    std::vector<HostDiscFault> discFaults;  // --disc-fault STATUS@FRAME[+RETRACES]
    double discSpeed = 0.0;     // --disc-speed MBPS (0: reads take no time)
    std::string trackerScript;  // --tracker-script FILE
    std::string startState;     // --start STATE (checked by the program: an application state's name)
    std::string workoutFile;    // --workout FILE
    long nandQuotaBlocks = -1;  // --nand-quota BLOCKS:FILES
    long nandQuotaFiles = -1;
    std::vector<NANDHostFault> nandFaults;  // --nand-fault RESULT@CALL[#N]
    std::vector<std::string> inputScripts;  // --input-script FILE, repeatable
    std::string bindingsFile;   // --bindings FILE
    std::string profileName;    // --profile NAME
    std::string audioWav;       // --audio-wav FILE
    std::vector<HostRemoteWav> remoteWavs;  // --remote-wav N:FILE, repeatable
    std::string camera;         // --camera SOURCE (checked by the camera library: sdk/cam/cam_host.h)
    std::vector<std::string> cameraFaults;  // --camera-fault WHAT@FRAME[+N], repeatable
};

HostOptions& HostGetOptions();

enum HostParseResult { HOST_PARSE_OK, HOST_PARSE_HELP, HOST_PARSE_ERROR };
// Parses argv into opts. On HOST_PARSE_ERROR, error says what is wrong.
HostParseResult HostParseOptions(int argc, char** argv, HostOptions& opts, std::string& error);
std::string HostUsage(const char* program);
