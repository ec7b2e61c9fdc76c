// fctool tracker groups: the player's half of the motion tracker's delta update on a camera's
// pictures as the camera device layer gives them (mirrored), and the moving groups found in each.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "sdk/host/png.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_camera.h"
#include "tools/lib/tracker_pass.h"

// fctool tracker run (cmd_tracker_run.cpp).
int TrackerRun(int argc, char** argv);

namespace cmd_tracker {

namespace {

// Feeds camera pictures one at a time to the player's half of the tracker and prints the moving
// groups it finds. Run chooses between Groups here and TrackerRun. Groups parses its options,
// starts the camera, sets up the tracker's images in their own memory block, and then for each
// frame takes a picture, steps the pass and prints the result. PrintFrame and WriteDebugPicture
// both read what the latest step left in the pass, so they must follow it.
constexpr const char* kUsage =
    "usage: fctool tracker groups --camera SOURCE --frames N [--merge D] [--png DIR]\n"
    "SOURCE: v4l2[:DEVICE], frames:DIR or synth[:ROUTINE][,lag=S][,limb=LIMB] (as fitcoach --camera).\n"
    "Prints for each camera frame 'frame K: G groups', then each group's box (x0 y0 x1 y1, fractions of\n"
    "the picture) and cell count, the biggest at least 0.125 wide or high marked '*'; --png writes the\n"
    "80 x 60 delta pictures DIR/delta000.png on.\n"
    "       fctool tracker run ... (fctool tracker run --help)\n";

constexpr int kImageBlock = 16;              // the workout phase's block, where the tracker's images live
constexpr int kImageBlockSize = 0x100000;
constexpr unsigned char kMotionValue = 30;   // a camera of 30 frames a second
constexpr float kDefaultMerge = 0.175f;      // the player's merge distance for most exercises

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool tracker: %s\n", text.c_str());
    return 1;
}

// The frame count starts at -1 so that ParseArgs can tell it was never given; the merge distance
// has a default and may be left out.
struct Args {
    std::string camera;
    std::string png;
    long frames = -1;
    float merge = kDefaultMerge;
};

// Starts at argv[2], after the subcommand. Every option takes a value, so a last word standing
// alone is refused. The camera and the frame count are required.
bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 2; i < argc; ++i) {
        const std::string o = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        errno = 0;
        if (o == "--camera") {
            a.camera = v;
        } else if (o == "--png") {
            a.png = v;
        } else if (o == "--frames") {
            a.frames = std::strtol(v, &end, 10);
            if (errno || *end || end == v || a.frames < 1 || a.frames > 1000000) return false;
        } else if (o == "--merge") {
            a.merge = std::strtof(v, &end);
            // strtof accepts "nan", which would pass both range comparisons because they are false
            // for it; isfinite is what stops it.
            if (errno || *end || end == v || !std::isfinite(a.merge) || a.merge < 0.0f || a.merge > 1.0f) return false;
        } else {
            return false;
        }
    }
    return !a.camera.empty() && a.frames > 0;
}

// The biggest group is recognised by its address, so poBiggest has to point into m_aoGroups; with
// a null pointer no line gets the star.
void PrintFrame(long frame, TrackerPlayerPass& pass) {
    const CMovingGroup* biggest = pass.poBiggest();
    std::printf("frame %ld: %d groups\n", frame, pass.m_iGroups);
    for (int g = 0; g < pass.m_iGroups; ++g) {
        const CMovingGroup& o = pass.m_aoGroups[g];
        std::printf("  %.4f %.4f %.4f %.4f %d%s\n", o.m_oMin.x, o.m_oMin.y, o.m_oMax.x, o.m_oMax.y, o.m_iCount,
                    &o == biggest ? " *" : "");
    }
}

bool WriteDebugPicture(const std::string& dir, long frame, TrackerPlayerPass& pass) {
    char name[32];
    // Pads to three digits and grows beyond them: frame 7 gives delta007.png and frame 1000
    // delta1000.png. ParseArgs keeps the frame number below 1000000, so the longest name still
    // fits the buffer.
    std::snprintf(name, sizeof name, "/delta%03ld.png", frame);
    std::string error;
    const unsigned char* rgba = pass.pucDebugPicture(0, kMotionValue);
    if (rgba && HostWritePng(dir + name, rgba, CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT, error)) return true;
    // A null picture and a failed write share this exit; the pointer tells which message applies.
    Fail(rgba ? error : "no memory for the delta picture");
    return false;
}

int Groups(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    if (!a.png.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a.png, ec);
        if (ec) return Fail(a.png + ": " + ec.message());
    }
    ToolCamera camera;
    // Zero means the camera has started; any other status becomes the command's exit code.
    if (const int status = camera.iStartForTool("tracker", a.camera)) return status;
    TrackerPlayerPass pass;
    {
        // The block has to exist before the scope on the next line selects it. The braces limit
        // that selection to bInit, while the pass itself lives on through the frame loop.
        const bool made = MemBlockInit(kImageBlock, kImageBlockSize, "TRACKER_IMAGES", MEM_POLICY_LIFO, nullptr) != 0;
        CMemBlockScope block(kImageBlock);
        if (!made || !pass.bInit()) return Fail("no memory for the tracker's images");
    }
    // One RGBA buffer, four bytes a pixel, filled anew for each frame.
    std::vector<unsigned char> picture(ToolCamera::WIDTH * ToolCamera::HEIGHT * 4);
    for (long frame = 0; frame < a.frames; ++frame) {
        if (!camera.bNext(picture.data())) return Fail(a.camera + ": no camera picture for 5 seconds");
        pass.Step(picture.data(), kMotionValue, a.merge);
        PrintFrame(frame, pass);
        if (!a.png.empty() && !WriteDebugPicture(a.png, frame, pass)) return 1;
    }
    return 0;
}

// Both subcommands get the whole argument list, since their parsers start at argv[2].
int Run(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "groups") return Groups(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "run") return TrackerRun(argc, argv);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(tracker, "tracker",
               "groups ...: the moving groups the motion tracker finds in a camera's pictures; run ...: the "
               "tracker scoring a camera's player against the coach playing an exercise",
               Run);

}  // namespace cmd_tracker
