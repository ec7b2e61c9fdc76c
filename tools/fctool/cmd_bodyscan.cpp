// fctool bodyscan: the body scanner run as the body-scan pages drive it, on a camera's pictures,
// without the virtual screen. State 1 watches motion; the background is captured once nothing has
// moved for a second (the player standing aside, or nobody yet), then state 2 runs until the
// scan is done (state 4) or the time is up. Prints the state changes, how the scan ended, the
// fourteen scan points and the widths of the pairs over the reference length.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/bodyscan_sequence.h"
#include "tools/fctool/command.h"
#include "tools/lib/scan_pattern.h"
#include "tools/lib/tool_camera.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"
#include "vision/camera.h"
#include "vision/scanner.h"
#include "vision/tracker.h"

namespace cmd_bodyscan {

namespace {

constexpr const char* kUsage =
    "usage: fctool bodyscan [--disc DIR] --camera SOURCE [--pattern FILE] [--bmi B] [--male] [--seconds S]\n"
    "                       [--png DIR]\n"
    "SOURCE: v4l2[:DEVICE], frames:DIR or synth[:ROUTINE][,lag=S][,limb=LIMB] (as fitcoach --camera).\n"
    "The pose pattern comes from FILE (a TGA picture), else from DIR's menus archive, else the demo disc's.\n"
    "Prints 'state A -> B at T' (seconds), 'ended by analysis' or 'ended by timeout', 'point I X Y' for the\n"
    "fourteen scan points (fractions of the picture) and 'width hips|waist|armpit W' (over the reference\n"
    "length); --png writes DIR/silhouette.png and DIR/operation.png. BMI 22 and female by default; at most\n"
    "S seconds (60).\n";

constexpr int kImageBlock = 16;
// 2 MiB, the size of the block set up for the scanner's images in Run.
constexpr int kImageBlockSize = 0x200000;
// Time is counted in fixed steps and not by a clock: --seconds 60 allows about 3600 updates,
// however long they really take.
constexpr float kGameFrame = 1.0f / 60.0f;
constexpr float kStillBeforeCapture = 1.0f;  // seconds without motion before the room is captured

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool bodyscan: %s\n", text.c_str());
    return 1;
}

struct Args {
    std::string disc, camera, pattern, png;
    float bmi = 22.0f;
    bool male = false;
    float seconds = 60.0f;
};

// Accepts only a whole, finite number within lo and hi. "22x" fails on the text left over, "1e99"
// on errno and "nan" on isfinite. out is written even on failure, so callers must give up on
// false.
bool ParseFloat(const char* v, float lo, float hi, float& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtof(v, &end);
    return !errno && end != v && !*end && std::isfinite(out) && out >= lo && out <= hi;
}

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--male") {
            a.male = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (o == "--disc") a.disc = v;
        else if (o == "--camera") a.camera = v;
        else if (o == "--pattern") a.pattern = v;
        else if (o == "--png") a.png = v;
        else if (o == "--bmi") {
            if (!ParseFloat(v, 5.0f, 100.0f, a.bmi)) return false;
        } else if (o == "--seconds") {
            if (!ParseFloat(v, 0.1f, 3600.0f, a.seconds)) return false;
        } else {
            return false;
        }
    }
    // The camera is the only option without a usable default.
    return !a.camera.empty();
}

// Bytes the archive manager keeps as the disc's file of that name.
void AddPatternFile(const std::vector<uint8_t>& bytes) {
    CMemBlockScope block(CPAKFileMgr::m_iMemBlock);
    // The archive manager is given this copy and not the caller's vector, which is gone when Run
    // returns.
    unsigned char* copy = static_cast<unsigned char*>(pAlignAlloc(32, static_cast<int>(bytes.size())));
    if (!copy) return;
    std::copy(bytes.begin(), bytes.end(), copy);
    CPAKFileMgr::AddDiskFile(SCAN_PATTERN_PATH, copy, static_cast<int>(bytes.size()));
}

// The pose pattern where the scanner will look for it: the file's bytes (read already), the
// disc's menus archive, or the demo disc's pattern made here.
bool PreparePattern(const Args& a, std::vector<uint8_t>& bytes, std::string& error) {
    CPAKFileMgr::m_bTryDiskFiles = true;
    // A pattern file wins over the disc: with both given, the disc is not opened here.
    if (a.pattern.empty() && !a.disc.empty()) {
        {
            // The host scope covers only the setting of the root and ends before the archive is
            // loaded, so the archive's memory is not taken inside it.
            HostAllocScope host;
            if (!DVDHostSetRoot(a.disc, error)) return false;
        }
        const char* archive = CLanguageMgr::szProcessLanguageString(SCAN_PATTERN_ARCHIVE);
        // A disc without this archive passes here, as the lookup gives a negative number for a
        // missing file; only an archive that is there but cannot be added is an error.
        if (DVDConvertPathToEntrynum(archive) >= 0 && !CPAKFileMgr::AddPAKFile(archive)) {
            error = std::string(archive) + " cannot be read as an archive";
            return false;
        }
        return true;
    }
    // With a pattern file, bytes already holds its contents from Run, so the pattern is built only
    // when there is neither file nor disc.
    if (a.pattern.empty() && !BuildScanPattern(bytes, error)) return false;
    AddPatternFile(bytes);
    return true;
}

// The reference length is three quarters of the height from head to feet, as a fraction of the
// picture: a head at 0.1 and feet at 0.9 give 0.6.
float Length() {
    return 0.75f * (CScanner::m_aoScanPoints[CScanner::SP_FEET].y - CScanner::m_aoScanPoints[CScanner::SP_HEAD].y);
}

void PrintResults() {
    // Relies on the scan points being numbered without gaps from SP_HEAD to SP_FEET.
    for (int i = CScanner::SP_HEAD; i <= CScanner::SP_FEET; ++i)
        std::printf("point %d %.4f %.4f\n", i, CScanner::m_aoScanPoints[i].x, CScanner::m_aoScanPoints[i].y);
    const float length = Length();
    const struct {
        const char* name;
        int left, right;
    } pairs[] = {{"hips", CScanner::SP_HIPS_L, CScanner::SP_HIPS_R},
                 {"waist", CScanner::SP_WAIST_L, CScanner::SP_WAIST_R},
                 {"armpit", CScanner::SP_ARMPIT_L, CScanner::SP_ARMPIT_R}};
    for (const auto& p : pairs) {
        const float width = CScanner::m_aoScanPoints[p.right].x - CScanner::m_aoScanPoints[p.left].x;
        // Hips at 0.42 and 0.57 with a length of 0.6 print 0.2500. If no points were found the
        // length can be 0, and the width is then printed as 0 to avoid the division.
        std::printf("width %s %.4f\n", p.name, length != 0.0f ? width / length : 0.0f);
    }
}

bool WritePictures(const std::string& dir, std::string& error) {
    HostAllocScope host;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = dir + ": " + ec.message();
        return false;
    }
    // The names begin with a slash so that they can be added straight to dir; name + 1 drops it
    // for the message.
    for (const auto& [name, tex] : {std::pair<const char*, CTex*>{"/silhouette.png", CScanner::m_poSilhouette},
                                    {"/operation.png", CScanner::m_poOperation}}) {
        // Each link from texture to pixels may be null. The first missing picture ends the
        // function, though one written before it stays on disk.
        const unsigned char* pixels = tex && tex->m_poImage ? tex->m_poImage->pucImage() : nullptr;
        if (!pixels) {
            error = "no picture for " + std::string(name + 1);
            return false;
        }
        if (!HostWritePng(dir + name, pixels, CScanner::WIDTH, CScanner::HEIGHT, error)) return false;
    }
    return true;
}

int Run(int argc, char** argv) {
    // --sequence anywhere on the line hands all the arguments to the other runner. This comes
    // before ParseArgs, which does not know that option and would refuse the line.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--sequence") return RunBodyScanSequence(argc, argv);
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    std::vector<uint8_t> pattern;
    std::string error;
    // Read before the camera starts, so a bad path is reported without opening a device.
    if (!a.pattern.empty() && !ReadToolFileOrSay("bodyscan", a.pattern, pattern)) return kToolFileRefused;
    ToolCamera camera;
    if (const int status = camera.iStartForTool("bodyscan", a.camera)) return status;
    if (!PreparePattern(a, pattern, error)) return Fail(error);
    ToolDisplay display;
    if (!MemBlockInit(kImageBlock, kImageBlockSize, "SCANNER_IMAGES", MEM_POLICY_LIFO, nullptr))
        return Fail("no memory for the scanner's images");
    // From here the scanner's textures are meant to come from the block just set up, so it must
    // exist before this scope and before CScanner::Init.
    CMemBlockScope block(kImageBlock);
    std::vector<unsigned char> picture(ToolCamera::WIDTH * ToolCamera::HEIGHT * 4, 0);
    CTex* camTex = CTexMgr::poCreate(nullptr, ToolCamera::WIDTH, ToolCamera::HEIGHT, TEX_PF_RGBA32, 1);
    if (!camTex) return Fail("no memory for the camera texture");
    // The scanner's side of the program finds the camera picture through this static pointer,
    // while bFrame fills the same buffer in the loop. It is set back to null at the end, before
    // the vector is freed.
    C2DCamMgr::m_frame_buffer = picture.data();
    CTracker::Init(camTex, nullptr, nullptr);
    CScanner::Init();
    // A texture still missing after Init is taken as lack of memory, since the loop and
    // WritePictures use all or some of them.
    if (!CScanner::m_poOperation || !CScanner::m_poSilhouette || !CScanner::m_poBackground)
        return Fail("no memory for the scanner's images");
    // Set after Init, so that it cannot overwrite them, and before the first Update.
    CScanner::m_fBMI = a.bmi;
    CScanner::m_bIsFemale = !a.male;

    float time = 0.0f, still = 0.0f;
    // state is the last one reported and previous the one before it; together they tell at the end
    // which state led to STATE_DONE.
    int state = CScanner::m_eState, previous = state;
    while (CScanner::m_eState != CScanner::STATE_DONE && time < a.seconds) {
        const bool newFrame = camera.bFrame(picture.data());
        // The scanner is updated on each step even when the camera has no new picture; newFrame
        // tells it which case it is.
        CScanner::Update(newFrame, kGameFrame);
        time += kGameFrame;
        if (CScanner::m_eState == CScanner::STATE_WAITING) {
            // One step with a moving group starts the count again, so the second of stillness must
            // be unbroken, about sixty steps in a row.
            still = CScanner::m_poValidMovingGroup ? 0.0f : still + kGameFrame;
            if (still >= kStillBeforeCapture) {
                // The background is taken while nothing moves and before the state changes, so the
                // pose state starts with the room already captured.
                CScanner::CaptureBackground(CScanner::m_poBackground, CScanner::m_poOperation, nullptr, false);
                CScanner::m_bUpdateTracker = false;
                CScanner::SetState(CScanner::STATE_POSE);
            }
        }
        // Compared once per step, after both Update and the capture, so if the state changes twice
        // within a step, one line shows the first and the last value.
        if (CScanner::m_eState != state) {
            std::printf("state %d -> %d at %.2f\n", state, CScanner::m_eState, time);
            previous = state;
            state = CScanner::m_eState;
        }
    }
    int status = 0;
    if (state == CScanner::STATE_DONE) {
        // Only a scan that reached STATE_DONE straight from STATE_ANALYSE counts as ended by
        // analysis; from any other state it is reported as a timeout.
        std::printf("ended by %s\n", previous == CScanner::STATE_ANALYSE ? "analysis" : "timeout");
    } else {
        // The time given by --seconds ran out. The exit code is 1, but the points and pictures
        // reached so far are still put out.
        std::printf("not ended after %.2f s\n", time);
        status = 1;
    }
    PrintResults();
    if (!a.png.empty() && !WritePictures(a.png, error)) status = Fail(error);
    CScanner::Finish();
    CTracker::Finish();
    C2DCamMgr::m_frame_buffer = nullptr;
    return status;
}

}  // namespace

FCTOOL_COMMAND(bodyscan, "bodyscan", "--camera SOURCE ...: the body scanner's points on a camera's pictures", Run);

}  // namespace cmd_bodyscan
