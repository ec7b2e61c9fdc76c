// The webcam over a fake V4L2 device: the format negotiated (YUYV at the size taken as it is,
// another size scaled, MJPEG decoded, neither refused, nor the last two without FFmpeg), frames
// not ready, damaged and lost with the device, the device's faults, and the controls mapped onto
// the device's.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sdk/av/av_host.h"
#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "tests/sdk/camhost_support.h"
#include "tests/sdk/fake_v4l2.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

using namespace camtest;
using namespace fakev4l2;

class CamV4L2Test : public CamHostTest {
protected:
    void SetUp() override {
        CamHostTest::SetUp();
        s_device = &m_device;
        CAMHostSetV4L2Calls(&kFakeCalls);
        UseSource((std::string("v4l2:") + kPath).c_str());
    }
    void TearDown() override {
        CamHostTest::TearDown();
        EXPECT_EQ(m_device.opens, 0) << "the device is closed";
        s_device = nullptr;
    }
    // The next frame the device takes.
    CAMFrame* Take() {
        m_device.ready = 1;
        CAMFrame* f = nullptr;
        EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
        return f;
    }

    FakeDevice m_device;
};

struct Negotiation {
    const char* name;
    std::vector<u32> formats;
    std::vector<Size> sizes;
    const char* stream;  // CAMHostDescribeStream, or the open's error when it is refused
    int tolerance;       // of the delivered luma against the device's (-1: bytes exactly as sent)
};

TEST_F(CamV4L2Test, TheWebcamsFormatIsNegotiated) {
    const Negotiation cases[] = {
        {"yuyv 320x240 taken", {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}, {{640, 480}, {320, 240}}, "yuy2 320x240 30fps", -1},
        {"only 640x480 scaled", {V4L2_PIX_FMT_YUYV}, {{640, 480}}, "yuy2 640x480 30fps, scaled to yuy2 320x240", 1},
        {"only mjpeg decoded", {V4L2_PIX_FMT_MJPEG}, {{640, 480}}, "mjpg 640x480 30fps, decoded and scaled to yuy2 320x240", 2},
        {"mjpeg at the size", {V4L2_PIX_FMT_H264, V4L2_PIX_FMT_MJPEG}, {{320, 240}}, "mjpg 320x240 30fps, decoded and scaled to yuy2 320x240", 2},
        {"neither refused", {V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_H264}, {{320, 240}},
         "/dev/video-fake: the camera offers neither YUYV nor MJPEG pictures (it offers NV12, H264)", 0},
    };
    for (const Negotiation& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.formats = c.formats;
        m_device.sizes = c.sizes;
        m_device.picture = [](u32 format, u32 w, u32 h) {
            return format == V4L2_PIX_FMT_YUYV ? Halves(w, h, 60, 180) : JpegHalves(w, h, 60, 180);
        };
        ASSERT_EQ(Start(), CAM_OK);
        EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
        const CAMOpenParams params = {1, 2, 1, {}};
        m_handle = CAMOpen(0, &params);
        if (c.formats[0] == V4L2_PIX_FMT_NV12) {
            EXPECT_LE(m_handle, 0);
            EXPECT_EQ(CAMHostGetError(), c.stream);
            m_handle = 0;
            EXPECT_EQ(m_device.opens, 0);
            continue;
        }
        ASSERT_GT(m_handle, 0) << CAMHostGetError();
        EXPECT_EQ(CAMHostDescribeStream(), c.stream);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(CAMPutFrame(m_handle, CAMAllocFrame(1, 2)), CAM_OK);
        CAMFrame* f = Take();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->filled, kFrameBytes);
        if (c.tolerance < 0) {
            EXPECT_EQ(std::vector<u8>(f->data, f->data + f->size), Halves(320, 240, 60, 180));
        } else {
            // Luma in video range: a JPEG grey g is Y = 16 + g * 219 / 255.
            const bool jpeg = c.formats[0] != V4L2_PIX_FMT_YUYV;
            const int left = jpeg ? 16 + 60 * 219 / 255 : 60, right = jpeg ? 16 + 180 * 219 / 255 : 180;
            for (int y = 0; y < 240; y += 30) {
                EXPECT_NEAR(f->data[(y * 320 + 40) * 2], left, c.tolerance);
                EXPECT_NEAR(f->data[(y * 320 + 280) * 2], right, c.tolerance);
                EXPECT_NEAR(f->data[(y * 320 + 40) * 2 + 1], 128, c.tolerance);
            }
        }
        EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
        Close();
        CAMShutdown();
    }
}

// Without FFmpeg's libraries a webcam whose pictures need decoding or scaling is refused at the
// open, the library named and the device closed; YUYV at the size asked needs none.
TEST_F(CamV4L2Test, WithoutALibraryOnlyYuyvAtTheSizeAskedOpens) {
    const struct {
        const char* name;
        u32 format;
        Size size;
        bool opens;
    } cases[] = {{"yuyv at the size", V4L2_PIX_FMT_YUYV, {320, 240}, true},
                 {"yuyv scaled", V4L2_PIX_FMT_YUYV, {640, 480}, false},
                 {"mjpeg at the size", V4L2_PIX_FMT_MJPEG, {320, 240}, false}};
    AVHostMissingScope missing("libswscale");
    m_device.picture = [](u32, u32 w, u32 h) { return Halves(w, h, 60, 180); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.formats = {c.format};
        m_device.sizes = {c.size};
        ASSERT_EQ(Start(), CAM_OK);
        const CAMOpenParams params = {1, 2, 1, {}};
        m_handle = CAMOpen(0, &params);
        if (c.opens) {
            ASSERT_GT(m_handle, 0) << CAMHostGetError();
            ASSERT_EQ(CAMPutFrame(m_handle, CAMAllocFrame(1, 2)), CAM_OK);
            CAMFrame* f = Take();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(std::vector<u8>(f->data, f->data + f->filled), Halves(320, 240, 60, 180));
            EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
            Close();
        } else {
            EXPECT_LE(m_handle, 0);
            EXPECT_EQ(CAMHostGetError().find(std::string(kPath) + ": its pictures cannot be converted (cannot load libswscale.so."),
                      0u)
                << CAMHostGetError();
            m_handle = 0;
            EXPECT_EQ(m_device.opens, 0);
        }
        CAMShutdown();
    }
}

TEST_F(CamV4L2Test, FramesNotReadyDamagedAndLostWithTheDevice) {
    m_device.formats = {V4L2_PIX_FMT_YUYV};
    m_device.sizes = {{320, 240}};
    u8 n = 0;
    m_device.picture = [&n](u32, u32 w, u32 h) { return std::vector<u8>(static_cast<size_t>(w) * h * 2, ++n); };
    ASSERT_GT(Open(), 0);
    // EAGAIN: no frame yet, and success.
    CAMFrame* f = reinterpret_cast<CAMFrame*>(1);
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
    EXPECT_EQ(f, nullptr);
    // Two pictures taken since the last get: the newest comes, the older buffer goes back.
    m_device.ready = 2;
    ASSERT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->data[0], 2);
    EXPECT_EQ(m_device.queued.size(), 3u);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    // A buffer flagged as damaged: an incomplete frame.
    m_device.damageNext = true;
    f = Take();
    ASSERT_NE(f, nullptr);
    EXPECT_LT(f->filled, f->size);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    // Unplugged mid-stream: the get fails, so do the probe and the handle's calls.
    m_device.plugged = false;
    m_device.ready = 1;
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(CAMSetControl(m_handle, 10, 1), CAM_ERR_NO_DEVICE);
    const CAMOpenParams params = {1, 2, 1, {}};
    EXPECT_EQ(CAMOpen(0, &params), CAM_ERR_BUSY);
    Close();
    EXPECT_EQ(m_device.opens, 0);
    EXPECT_LE(CAMOpen(0, &params), 0);
    // Plugged back in.
    m_device.plugged = true;
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
    ASSERT_GT(Open(), 0);
    f = Take();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->filled, f->size);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
}

// A webcam another program holds (refusing the open or the format), one that refuses the formats
// it lists, calls a signal
// interrupts and a picture cut short: one message for a refused open, no fault for a call made
// again, an incomplete frame and then whole ones for the short picture.
TEST_F(CamV4L2Test, TheWebcamsFaults) {
    const struct {
        const char* name;
        int openError, formatError, interruptsAtOpen, interruptsAtTake;
        size_t shortBy;
        const char* error;  // of the open; null: it opens
    } cases[] = {
        {"busy at the open", EBUSY, 0, 0, 0, 0,
         "/dev/video-fake: the camera is in use by another program (Device or resource busy)"},
        {"busy at the format", 0, EBUSY, 0, 0, 0,
         "/dev/video-fake: the camera is in use by another program (Device or resource busy)"},
        {"format refused", 0, EINVAL, 0, 0, 0,
         "/dev/video-fake: the camera refuses to send YUYV or MJPEG pictures (Invalid argument)"},
        {"interrupted while opening", 0, 0, 3, 0, 0, nullptr},
        {"interrupted while taking", 0, 0, 0, 2, 0, nullptr},
        {"short picture", 0, 0, 0, 0, 100, nullptr},
    };
    m_device.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
    m_device.sizes = {{320, 240}};
    m_device.picture = [](u32, u32 w, u32 h) { return Halves(w, h, 60, 180); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.openError = c.openError;
        m_device.formatError = c.formatError;
        m_device.interrupts = c.interruptsAtOpen;
        ASSERT_EQ(Start(), CAM_OK);
        const CAMOpenParams params = {1, 2, 1, {}};
        m_handle = CAMOpen(0, &params);
        if (c.error) {
            EXPECT_LE(m_handle, 0);
            EXPECT_EQ(CAMHostGetError(), c.error);
            m_handle = 0;
            EXPECT_EQ(m_device.opens, 0);
            CAMShutdown();
            continue;
        }
        ASSERT_GT(m_handle, 0) << CAMHostGetError();
        for (int i = 0; i < 2; ++i) ASSERT_EQ(CAMPutFrame(m_handle, CAMAllocFrame(1, 2)), CAM_OK);
        m_device.interrupts = c.interruptsAtTake;
        m_device.shortBy = c.shortBy;
        CAMFrame* f = Take();
        ASSERT_NE(f, nullptr);
        if (c.shortBy) {
            EXPECT_LT(f->filled, f->size);
            EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
            f = Take();
            ASSERT_NE(f, nullptr);
        }
        EXPECT_EQ(std::vector<u8>(f->data, f->data + f->filled), Halves(320, 240, 60, 180));
        EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
        Close();
        CAMShutdown();
    }
}

TEST_F(CamV4L2Test, ControlsMapOntoTheWebcamsOwn) {
    m_device.formats = {V4L2_PIX_FMT_YUYV};
    m_device.sizes = {{320, 240}};
    m_device.picture = [](u32, u32 w, u32 h) { return std::vector<u8>(static_cast<size_t>(w) * h * 2, 0); };
    m_device.AddControl(V4L2_CID_POWER_LINE_FREQUENCY, 0, 2, 1);
    m_device.AddControl(V4L2_CID_EXPOSURE_AUTO, 0, 3, V4L2_EXPOSURE_APERTURE_PRIORITY);
    m_device.AddControl(V4L2_CID_AUTO_WHITE_BALANCE, 0, 1, 1);
    m_device.AddControl(V4L2_CID_BRIGHTNESS, -64, 64, 0);
    m_device.controls[V4L2_CID_BRIGHTNESS].busy = 1;
    ASSERT_GT(Open(), 0);
    ExpectControls(m_handle, {
        {CAM_CONTROL_POWER_LINE, 2, CAM_OK},
        {CAM_CONTROL_AUTO_EXPOSURE, 0, CAM_OK},
        {CAM_CONTROL_AUTO_EXPOSURE, 1, CAM_OK},
        {CAM_CONTROL_AUTO_WHITE_BALANCE, 0, CAM_OK},
        {CAM_CONTROL_BRIGHTNESS, 10, CAM_ERR_REFUSED},  // busy
        {CAM_CONTROL_BRIGHTNESS, 10, CAM_OK},
        {CAM_CONTROL_BRIGHTNESS, 65, CAM_ERR_REFUSED},
        {CAM_CONTROL_GAMMA, 100, CAM_ERR_UNSUPPORTED},  // the webcam lacks it
        {0, 1, CAM_ERR_UNSUPPORTED},
    });
    const std::vector<std::pair<u32, s32>> sent = {{V4L2_CID_POWER_LINE_FREQUENCY, 2},
                                                   {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                                                   {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY},
                                                   {V4L2_CID_AUTO_WHITE_BALANCE, 0},
                                                   {V4L2_CID_BRIGHTNESS, 10}};
    EXPECT_EQ(m_device.sets, sent);
    CAMControlInfo info{};
    ASSERT_EQ(CAMGetControl(m_handle, CAM_CONTROL_BRIGHTNESS, &info), CAM_OK);
    EXPECT_EQ(info.min, -64);
    EXPECT_EQ(info.max, 64);
    EXPECT_EQ(info.value, 10);
    ASSERT_EQ(CAMGetControl(m_handle, CAM_CONTROL_AUTO_EXPOSURE, &info), CAM_OK);
    EXPECT_EQ(info.max, 1);
    EXPECT_EQ(info.value, 1);
}

}  // namespace
