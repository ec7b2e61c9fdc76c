// `fctool usbcam grab --png`: the frames as the camera layer converts them, the same frames the
// raw grab writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "vision/camconvert.h"

namespace {

// Runs the tool twice on the same synthetic camera, once writing raw frames to one file and once
// writing PNGs, then converts each raw frame itself and demands that the decoded picture match
// byte for byte. This holds only if both runs deliver identical frames in the same order. A last
// run asks for both outputs at once and expects exit status 2.
TEST(CamDeviceTool, GrabbedPicturesAreTheConvertedRawFrames) {
    TempDir dir;
    const std::string fctool = std::string(FC_FCTOOL) + " usbcam grab --camera synth:jacks --frames 3 ";
    CommandResult r = RunCommand(fctool + "--raw " + (dir / "frames.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(fctool + "--png " + (dir / "pictures"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string raw = ReadFileText(dir / "frames.yuv");
    // Two bytes per pixel, so 153600 per frame and 460800 in all. It has to be fatal, since the
    // loop reads at offsets up to the third frame.
    ASSERT_EQ(raw.size(), 3u * 320 * 240 * 2);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> expected(320 * 240 * 4), shown;
        Convert_YUV422_RGBA8_Flip_Slow(reinterpret_cast<const uint8_t*>(raw.data()) + i * 320 * 240 * 2, 320, 240,
                                       expected.data());
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(HostReadPng(dir / ("pictures/frame00" + std::to_string(i) + ".png"), shown, w, h, error)) << error;
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        EXPECT_TRUE(shown == expected) << "frame " << i;
    }
    // One output or the other.
    EXPECT_EQ(RunCommand(fctool + "--png " + (dir / "p") + " --raw " + (dir / "r.yuv")).status, 2);
}

}  // namespace
