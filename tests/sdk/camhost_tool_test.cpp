// `fctool usbcam` and `fitcoach --camera`: a synthetic player grabbed raw, a recorded folder
// played back, a negotiated stream printed, bad camera options refused before the game starts;
// with a webcam (skipped without one), its negotiation against v4l2-ctl and its recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sdk/camhost_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace camtest;

std::string Fctool(const std::string& args) { return std::string(FC_FCTOOL) + " usbcam " + args; }

// Converting char to u8 keeps each byte's value modulo 256, so bytes from 0x80 up survive even
// where char is signed.
std::vector<u8> ReadBytes(const std::string& path) {
    const std::string text = ReadFileText(path);
    return std::vector<u8>(text.begin(), text.end());
}

// Counts n from 0: frame 3 runs from byte 460,800 up to 614,400. Nothing here checks the length,
// so the bytes must hold at least n + 1 frames.
std::vector<u8> FrameOf(const std::vector<u8>& bytes, int n) {
    return std::vector<u8>(bytes.begin() + static_cast<long>(n) * kFrameBytes,
                           bytes.begin() + static_cast<long>(n + 1) * kFrameBytes);
}

// Looks for a name in /dev that begins with "video". That shows a device node exists, not that it
// delivers pictures, so a test may still have to skip later. An unreadable /dev counts as no
// webcam.
bool HaveWebcam() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec))
        if (e.path().filename().string().rfind("video", 0) == 0) return true;
    return false;
}

TEST(CamHostTool, GrabWritesTheSyntheticPlayersFramesRaw) {
    TempDir dir;
    // The / binds tighter than +, so the path in the temporary folder is built first and then
    // joined to the options.
    const CommandResult r = RunCommand(Fctool("grab --camera synth:jacks --frames 30 --raw " + dir / "j.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<u8> bytes = ReadBytes(dir / "j.yuv");
    // Raw means pixels alone: 30 times 320 x 240 x 2 bytes, with no header or padding between
    // frames.
    ASSERT_EQ(bytes.size(), 30u * 153600u);
    // The figure moves: closed at frame 0, open at frame 15, closed again at frame 29 or so.
    EXPECT_GT(Changed(FrameOf(bytes, 0), FrameOf(bytes, 15), kWidth, kHeight), 1500);
    // Of 76,800 pixels, fewer than 300 may differ, which allows for a figure not quite back in its
    // first pose. The open pose must change more than 1,500.
    EXPECT_LT(Changed(FrameOf(bytes, 0), FrameOf(bytes, 29), kWidth, kHeight), 300);
}

TEST(CamHostTool, ARecordedFolderPlaysBackAsRecorded) {
    TempDir dir;
    CommandResult r = RunCommand(Fctool("record " + dir / "rec" + " --frames 4 --camera synth:squat"));
    ASSERT_EQ(r.status, 0) << r.err;
    // A second run stands in for what was recorded, which works because the synthetic player draws
    // the same frames each time it is started.
    r = RunCommand(Fctool("grab --camera synth:squat --frames 4 --raw " + dir / "live.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(Fctool("grab --camera frames:" + dir / "rec" + " --frames 8 --raw " + dir / "played.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<u8> live = ReadBytes(dir / "live.yuv");
    const std::vector<u8> played = ReadBytes(dir / "played.yuv");
    ASSERT_EQ(played.size(), 8u * kFrameBytes);
    // Eight frames are asked of a folder of four, so playback has to start over: frame 5 must
    // equal live frame 1. The comparison is wrapped in EXPECT_TRUE, so a mismatch names the frame
    // and prints no bytes.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(FrameOf(played, i) == FrameOf(live, i % 4)) << "frame " << i;
}

TEST(CamHostTool, ProbePrintsTheNegotiatedStreamOrWhyNone) {
    struct Case {
        const char* camera;
        int status;
        const char* out;  // stdout for status 0, else the stderr's
    } cases[] = {
        {"synth:still", 0, "synth:still: yuy2 320x240 30fps (synthetic player: still)\n"},
        {"none", 1, "fctool usbcam: none: no camera connected\n"},
        {"synth:sideways", 2, "fctool usbcam: --camera takes"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunCommand(Fctool(std::string("probe --camera ") + c.camera));
        EXPECT_EQ(r.status, c.status) << c.camera << r.err;
        // rfind at position 0 tests for a beginning, so the table may give just the start of a
        // long message.
        EXPECT_EQ((c.status ? r.err : r.out).rfind(c.out, 0), 0u) << c.camera << ": " << r.out << r.err;
    }
    // The status for bad usage, as for the unknown motion above.
    EXPECT_EQ(RunCommand(Fctool("grab --frames 3")).status, 2);
}

TEST(CamHostTool, BadCameraOptionsStopTheGameBeforeItStarts) {
    TempDir dir;
    // A frame takes 153,600 bytes, so a file of 1,000 cannot hold even one.
    dir.Write("partial/f.yuv", std::string(1000, 'x'));
    struct Case {
        std::string options;
        std::string message;
    } cases[] = {
        {"--camera webcam", "fitcoach: --camera takes v4l2[:DEVICE], frames:DIR"},
        {"--camera-fault unplug", "fitcoach: --camera-fault takes WHAT@FRAME[+N] (see --help), not 'unplug'"},
        {"--camera frames:" + dir / "partial", "fitcoach: " + dir / "partial/f.yuv" + ": 1000 bytes is not a whole number"},
    };
    for (const Case& c : cases) {
        // Should a bad option be accepted after all, a headless run of one frame ends by itself
        // and the status check reports it.
        const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --headless --frames 1 --disc " +
                                           DemoDiscPath() + " --nand " + dir / "nand" + " " + c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        // The message has to open stderr, so nothing may be printed ahead of it.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.options << ": " << r.err;
    }
}

TEST(CamHostWebcam, ProbeAgreesWithV4l2Ctl) {
    if (!HaveWebcam()) GTEST_SKIP() << "no /dev/video*";
    if (RunCommand("command -v v4l2-ctl").status != 0) GTEST_SKIP() << "no v4l2-ctl (package v4l-utils)";
    const CommandResult probe = RunCommand(Fctool("probe"));
    ASSERT_EQ(probe.status, 0) << probe.err;
    // "v4l2:/dev/videoN: FORMAT WxH Rfps[, ...]"
    const size_t colon = probe.out.find(": ");
    ASSERT_NE(colon, std::string::npos) << probe.out;
    const std::string device = probe.out.substr(5, colon - 5);
    const CommandResult ctl = RunCommand("v4l2-ctl -d " + device + " --get-fmt-video");
    ASSERT_EQ(ctl.status, 0) << ctl.err;
    unsigned w = 0, h = 0;
    char format[8] = {};
    // Reads on after the colon and space. The limit of 7 characters leaves room for the closing
    // zero in format[8].
    ASSERT_EQ(std::sscanf(probe.out.c_str() + colon + 2, "%7s %ux%u", format, &w, &h), 3) << probe.out;
    EXPECT_NE(ctl.out.find("Width/Height      : " + std::to_string(w) + "/" + std::to_string(h)), std::string::npos)
        << ctl.out;
    EXPECT_NE(ctl.out.find(std::string(format) == "yuy2" ? "'YUYV'" : "'MJPG'"), std::string::npos) << ctl.out;
}

TEST(CamHostWebcam, ARecordingPlaysBack) {
    if (!HaveWebcam()) GTEST_SKIP() << "no /dev/video*";
    TempDir dir;
    CommandResult r = RunCommand(Fctool("record " + dir / "rec" + " --frames 10"));
    // A video node can exist with no usable camera behind it. That one outcome skips the test; any
    // other failure is reported below.
    if (r.status == 1 && r.err.find("no camera connected") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(Fctool("grab --camera frames:" + dir / "rec" + " --frames 10 --raw " + dir / "p.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<u8> played = ReadBytes(dir / "p.yuv");
    ASSERT_EQ(played.size(), 10u * kFrameBytes);
    // Compared with the recorded file, since a webcam never gives the same picture twice. File
    // numbers start at 0, so played frame 3 is frame00003.
    EXPECT_TRUE(FrameOf(played, 3) == ReadBytes(dir / "rec/frame00003.yuv"));
}

}  // namespace
