// fctool usbcam: the host camera library as the game opens it (yuy2 320x240 30fps): what a
// camera negotiates, its frames written raw or as the game's camera layer converts them, a webcam
// recorded into a frames folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "sdk/host/png.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "tools/fctool/command.h"
#include "vision/camconvert.h"

namespace cmd_usbcam {

namespace {

constexpr const char* kUsage =
    "usage: fctool usbcam probe [--camera SOURCE]\n"
    "       fctool usbcam grab --camera SOURCE --frames N --raw OUT.yuv | --png DIR\n"
    "       fctool usbcam record DIR --frames N [--camera SOURCE]\n"
    "SOURCE: v4l2[:DEVICE], frames:DIR, synth[:ROUTINE][,lag=S][,limb=LIMB] or none (as fitcoach --camera);\n"
    "by default the first webcam.\n";

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Start hands these frames to the camera; Next takes one out at a time and puts it back, so the
// same three go round for the whole session.
constexpr int kBuffers = 3;
constexpr double kPatience = 5.0;  // seconds of the time base without a complete frame: the camera is stuck

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 100
// bytes at alignment 32 become (100 + 31) / 32 * 32 = 128. The alignment must not be zero, as it
// is the divisor.
void* Alloc(unsigned long size, unsigned long alignment) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void Free(void* p) { std::free(p); }

// Empty strings and -1 frames mean "not given"; each subcommand tests for them to demand the
// options it needs and refuse the ones it has no use for.
struct Args {
    std::string camera;
    std::string raw;
    std::string png;
    // Not an option: Record fills it from argv[2].
    std::string dir;
    long frames = -1;
};

// Reads option and value pairs from argv[first] on: 2 for probe and grab, 3 for record, whose
// argv[2] is the directory. An option given twice keeps its last value.
bool ParseArgs(int argc, char** argv, int first, Args& a) {
    for (int i = first; i < argc; ++i) {
        const std::string o = argv[i];
        // Every option takes a value, so a lone last word is refused before it is even looked at.
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (o == "--camera") {
            a.camera = v;
        } else if (o == "--raw") {
            a.raw = v;
        } else if (o == "--png") {
            a.png = v;
        } else if (o == "--frames") {
            char* end = nullptr;
            errno = 0;
            a.frames = std::strtol(v, &end, 10);
            // "12x" leaves end at the x, an empty value leaves it at v, and a number too big for a
            // long sets errno. The range starts at 1, so a parsed count can't be mistaken for the
            // -1 of a missing option.
            if (errno || *end || end == v || a.frames < 1 || a.frames > 1000000) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The library started on `text` (the first webcam when empty) and the camera opened as the game
// opens it, three frames handed over.
class Session {
public:
    // Takes back the frames the camera still holds and frees them before the handle is closed, and
    // the library is shut down last. It also runs after a Start that gave up: if no camera was
    // opened, m_handle is 0 and only the shutdown is left.
    ~Session() {
        if (m_handle > 0) {
            CAMFrame* f = nullptr;
            while (CAMFlushFrame(m_handle, &f) == CAM_OK && f) CAMFreeFrame(f);
            CAMClose(m_handle);
        }
        CAMShutdown();
    }

    // False with the reason printed; `status` is the exit code then.
    bool Start(const std::string& text, int& status) {
        // Stays 1 for trouble with the camera or the library; a source that is refused makes it 2,
        // like a usage error, and it becomes 0 only once all the frames are handed over.
        status = 1;
        CAMHostSource source;
        std::string error;
        if (text.empty()) {
            const std::vector<std::string> webcams = CAMHostFindWebcams();
            if (webcams.empty()) return Say("no camera connected: no /dev/video* opens as a video capture device");
            source.kind = CAM_HOST_V4L2;
            source.path = webcams.front();
        } else if (!CAMHostParseSource(text.c_str(), source, error)) {
            status = 2;
            return Say(error);
        }
        std::vector<std::string> warnings;
        if (!CAMHostSetSource(source, warnings, error)) {
            status = 2;
            return Say(error);
        }
        for (const std::string& w : warnings) std::fprintf(stderr, "fctool usbcam: %s\n", w.c_str());
        // Chooses the clock here and the way Next waits, and the two must agree: a stepped time
        // base needs Next to advance it, a webcam needs real time to pass.
        m_webcam = source.kind == CAM_HOST_V4L2;
        m_name = CAMHostSourceText(source);
        // Recorded and synthetic cameras run on a stepped time base, a frame a step.
        OSHostSetFixedStep(!m_webcam);
        if (CAMInit(Alloc, Free) != CAM_OK) return Say("the camera library does not start");
        CAMProbeInfo info;
        if (CAMProbe(0, &info) != CAM_OK) return Say(m_name + ": no camera connected");
        const CAMOpenParams params = {CAM_FORMAT_YUY2, CAM_SIZE_320x240, CAM_RATE_30, {}};
        m_handle = CAMOpen(0, &params);
        if (m_handle <= 0) {
            // Zero is the value for "no camera open", which the destructor goes by.
            m_handle = 0;
            return Say(CAMHostGetError());
        }
        for (int i = 0; i < kBuffers; ++i) {
            CAMFrame* f = CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240);
            if (!f || CAMPutFrame(m_handle, f) != CAM_OK) {
                // A frame the camera did not accept is still ours to free; those accepted before
                // it are collected by the destructor.
                if (f) CAMFreeFrame(f);
                return Say("the camera does not take its frames");
            }
        }
        status = 0;
        return true;
    }

    // The next complete frame, handed to `use`, then back to the camera; false (said why) when
    // the camera fails or gives no complete frame for a while.
    template <typename Use>
    bool Next(Use use) {
        const OSTime step = OS_TIMER_CLOCK / 30;
        // The limit is counted in the time base, not in loop rounds, and starts anew with each
        // call. On the stepped clock, at 1/30 s a round, 5 seconds pass after about 150 rounds,
        // however quickly these run. Incomplete frames do not extend it.
        const OSTime giveUp = OSGetTime() + static_cast<OSTime>(kPatience * OS_TIMER_CLOCK);
        while (OSGetTime() <= giveUp) {
            CAMFrame* f = nullptr;
            const s32 result = CAMGetFrame(m_handle, &f);
            if (result != CAM_OK) return Say(m_name + ": the camera failed (" + std::to_string(result) + ")");
            // CAM_OK with a null frame means that none is ready yet, so the loop waits and asks
            // again.
            if (f) {
                const bool complete = f->filled == f->size;
                // An incomplete frame never reaches `use` but counts as used, so that it is put
                // back and the loop goes on to the next one.
                const bool used = !complete || use(*f);
                if (!complete) ++m_incomplete;
                // The frame goes back after `use` has finished with its data, and also when `use`
                // failed; only then is that failure returned. Returning earlier would leave the
                // camera one frame short.
                if (CAMPutFrame(m_handle, f) != CAM_OK) return Say(m_name + ": the camera does not take a frame back");
                if (!used) return false;
                if (complete) return true;
            }
            if (m_webcam) OSSleepTicks(OSMillisecondsToTicks(5));
            else OSHostAdvanceTime(step);
        }
        return Say(m_name + ": no complete frame for 5 seconds");
    }

    const std::string& Name() const { return m_name; }
    long Incomplete() const { return m_incomplete; }

    // Always returns false, so that a failure can be told and returned in one expression, as in
    // `written || Say(...)`.
    static bool Say(const std::string& text) {
        std::fprintf(stderr, "fctool usbcam: %s\n", text.c_str());
        return false;
    }

private:
    s32 m_handle = 0;
    bool m_webcam = false;
    std::string m_name;
    long m_incomplete = 0;
};

// Writes the full size of the buffer; Next passes on only frames whose filled count equals it.
bool WriteAll(FILE* out, const CAMFrame& f) { return std::fwrite(f.data, 1, f.size, out) == f.size; }

int Probe(int argc, char** argv) {
    Args a;
    // Only --camera is accepted here: the stream is opened and described, and no frame is fetched.
    if (!ParseArgs(argc, argv, 2, a) || !a.raw.empty() || !a.png.empty() || a.frames >= 0) return Usage();
    Session s;
    int status = 0;
    if (!s.Start(a.camera, status)) return status;
    std::printf("%s: %s\n", s.Name().c_str(), CAMHostDescribeStream().c_str());
    return 0;
}

// The frames as the game shows them (mirrored RGBA), DIR/frame000.png on.
bool GrabPictures(Session& s, const Args& a) {
    std::error_code ec;
    std::filesystem::create_directories(a.png, ec);
    if (ec) return Session::Say(a.png + ": " + ec.message());
    // One picture of 320 * 240 * 4 = 307200 bytes, overwritten by each frame.
    std::vector<u8> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (long n = 0; n < a.frames; ++n) {
        char name[32];
        // Three digits are the least, not the most: picture 7 is frame007.png, picture 1000 is
        // frame1000.png. The highest number ParseArgs lets through still fits the buffer.
        std::snprintf(name, sizeof name, "/frame%03ld.png", n);
        const std::string path = a.png + name;
        const bool ok = s.Next([&](const CAMFrame& f) {
            // Next has compared the frame only with its own size, while the conversion is told
            // 320x240 whatever it gets, so the dimensions are checked first.
            if (!bCamFrameComplete(&f, kWidth, kHeight)) return Session::Say("a frame of the wrong size");
            Convert_YUV422_RGBA8_Flip_Slow(f.data, kWidth, kHeight, rgba.data());
            std::string error;
            return HostWritePng(path, rgba.data(), kWidth, kHeight, error) || Session::Say(error);
        });
        if (!ok) return false;
    }
    return true;
}

bool GrabRaw(Session& s, const Args& a) {
    FILE* out = std::fopen(a.raw.c_str(), "wb");
    if (!out) return Session::Say(a.raw + ": " + std::strerror(errno));
    bool ok = true;
    for (long n = 0; ok && n < a.frames; ++n)
        ok = s.Next([&](const CAMFrame& f) { return WriteAll(out, f) || Session::Say(a.raw + ": cannot be written"); });
    // fclose writes out what is still buffered, so a full disk may show only here. The file is
    // closed after a failure too, but a second message is held back by `ok`.
    if (std::fclose(out) != 0 && ok) ok = Session::Say(a.raw + ": cannot be written");
    return ok;
}

int Grab(int argc, char** argv) {
    Args a;
    // The comparison of the two empty() results refuses both --raw and --png together as well as
    // neither of them.
    if (!ParseArgs(argc, argv, 2, a) || a.camera.empty() || a.raw.empty() == a.png.empty() || a.frames < 0)
        return Usage();
    Session s;
    int status = 0;
    if (!s.Start(a.camera, status)) return status;
    if (!(a.png.empty() ? GrabRaw(s, a) : GrabPictures(s, a))) return 1;
    if (a.png.empty())
        std::printf("%s: %ld frames of yuy2 320x240 from %s", a.raw.c_str(), a.frames, s.Name().c_str());
    else
        std::printf("%s: %ld pictures of 320x240 as the game shows them (frame000.png on) from %s", a.png.c_str(),
                    a.frames, s.Name().c_str());
    if (s.Incomplete()) std::printf(" (%ld incomplete frames left out)", s.Incomplete());
    std::printf("\n");
    return 0;
}

int Record(int argc, char** argv) {
    Args a;
    // The count is tested first because options start at argv[3] and argv[2] is read as the
    // directory below.
    if (argc < 3 || !ParseArgs(argc, argv, 3, a) || !a.raw.empty() || !a.png.empty() || a.frames < 0) return Usage();
    a.dir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(a.dir, ec);
    // Say prints the reason and its false is dropped by the comma; the exit code is 1.
    if (ec) return Session::Say(a.dir + ": " + ec.message()), 1;
    Session s;
    int status = 0;
    if (!s.Start(a.camera, status)) return status;
    for (long n = 0; n < a.frames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05ld.yuv", n);
        const std::string path = a.dir + name;
        const bool ok = s.Next([&](const CAMFrame& f) {
            // The file is opened only once a complete frame is there, so a camera that gives
            // nothing leaves no empty file behind.
            FILE* out = std::fopen(path.c_str(), "wb");
            const bool written = out && WriteAll(out, f);
            // Closed whatever became of the write, and a failed close counts as a failed write. A
            // file that did not open leaves `written` false and ends in the message below.
            if (out && std::fclose(out) != 0) return Session::Say(path + ": cannot be written");
            return written || Session::Say(path + ": cannot be written");
        });
        if (!ok) return 1;
    }
    std::printf("%s: %ld frames of yuy2 320x240 from %s (play them with --camera frames:%s)\n", a.dir.c_str(), a.frames,
                s.Name().c_str(), a.dir.c_str());
    return 0;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "probe") return Probe(argc, argv);
    if (sub == "grab") return Grab(argc, argv);
    if (sub == "record") return Record(argc, argv);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(usbcam, "usbcam", "probe|grab|record ...: the camera library's negotiated stream, frames and recordings",
               Run);

}  // namespace cmd_usbcam
