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
#include "tools/lib/movie_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

using namespace camtest;

constexpr const char* kPath = "/dev/video-fake";
constexpr int kFd = 42;

struct Size {
    u32 w, h;
};

// A capture device offering `formats` at `sizes` (the first size when another is asked), whose
// buffers fill with `picture` (the bytes a buffer receives for a format and size).
struct FakeDevice {
    std::vector<u32> formats;
    std::vector<Size> sizes;
    std::function<std::vector<u8>(u32 format, u32 w, u32 h)> picture;

    bool plugged = true;
    int opens = 0;
    u32 format = 0;
    Size size{0, 0};
    std::vector<std::vector<u8>> buffers;
    std::deque<u32> queued;  // handed to the device, in order
    bool streaming = false;
    int ready = 0;           // pictures taken into queued buffers at the next DQBUF
    bool damageNext = false;
    int openError = 0;    // open answers it (EBUSY: another program has the webcam)
    int formatError = 0;  // S_FMT answers it
    int interrupts = 0;   // the next calls answer EINTR, this many
    size_t shortBy = 0;   // the next picture comes this many bytes short
    v4l2_fract timePerFrame{1, 30};
    struct Control {
        v4l2_queryctrl query;
        s32 value;
        int busy;  // S_CTRL answers EBUSY this many times
    };
    std::map<u32, Control> controls;
    std::vector<std::pair<u32, s32>> sets;

    void AddControl(u32 id, s32 min, s32 max, s32 def) {
        v4l2_queryctrl q{};
        q.id = id;
        q.minimum = min;
        q.maximum = max;
        q.step = 1;
        q.default_value = def;
        controls[id] = {q, def, 0};
    }

    int Ioctl(unsigned long request, void* arg) {
        if (!plugged) return Errno(ENODEV);
        if (interrupts > 0) return --interrupts, Errno(EINTR);
        switch (request) {
            case VIDIOC_QUERYCAP: {
                auto* cap = static_cast<v4l2_capability*>(arg);
                std::memset(cap, 0, sizeof *cap);
                cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
                cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
                return 0;
            }
            case VIDIOC_ENUM_FMT: {
                auto* d = static_cast<v4l2_fmtdesc*>(arg);
                if (d->index >= formats.size()) return Errno(EINVAL);
                d->pixelformat = formats[d->index];
                return 0;
            }
            case VIDIOC_S_FMT: {
                auto* f = static_cast<v4l2_format*>(arg);
                if (formatError) return Errno(formatError);
                v4l2_pix_format& p = f->fmt.pix;
                bool offered = false;
                for (u32 o : formats) offered = offered || o == p.pixelformat;
                if (!offered) p.pixelformat = formats[0];
                Size chosen = sizes[0];
                for (const Size& s : sizes)
                    if (s.w == p.width && s.h == p.height) chosen = s;
                p.width = chosen.w;
                p.height = chosen.h;
                p.bytesperline = p.pixelformat == V4L2_PIX_FMT_YUYV ? chosen.w * 2 : 0;
                p.sizeimage = chosen.w * chosen.h * 2;
                format = p.pixelformat;
                size = chosen;
                return 0;
            }
            case VIDIOC_S_PARM: {
                auto* parm = static_cast<v4l2_streamparm*>(arg);
                parm->parm.capture.timeperframe = timePerFrame;
                return 0;
            }
            case VIDIOC_REQBUFS: {
                auto* req = static_cast<v4l2_requestbuffers*>(arg);
                buffers.assign(req->count, std::vector<u8>(size.w * size.h * 2));
                queued.clear();
                return 0;
            }
            case VIDIOC_QUERYBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                if (b->index >= buffers.size()) return Errno(EINVAL);
                b->length = static_cast<u32>(buffers[b->index].size());
                b->m.offset = b->index * 0x100000u;
                return 0;
            }
            case VIDIOC_QBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                if (b->index >= buffers.size()) return Errno(EINVAL);
                queued.push_back(b->index);
                return 0;
            }
            case VIDIOC_DQBUF: {
                auto* b = static_cast<v4l2_buffer*>(arg);
                if (!streaming || ready == 0 || queued.empty()) return Errno(EAGAIN);
                --ready;
                b->index = queued.front();
                queued.pop_front();
                const std::vector<u8> bytes = picture(format, size.w, size.h);
                std::vector<u8>& buffer = buffers[b->index];
                std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size()));
                b->bytesused = static_cast<u32>(std::min(bytes.size(), buffer.size()) - std::min(shortBy, bytes.size()));
                shortBy = 0;
                b->flags = damageNext ? V4L2_BUF_FLAG_ERROR : 0;
                damageNext = false;
                return 0;
            }
            case VIDIOC_STREAMON: streaming = true; return 0;
            case VIDIOC_STREAMOFF: streaming = false; return 0;
            case VIDIOC_QUERYCTRL: {
                auto* q = static_cast<v4l2_queryctrl*>(arg);
                auto it = controls.find(q->id);
                if (it == controls.end()) return Errno(EINVAL);
                *q = it->second.query;
                return 0;
            }
            case VIDIOC_S_CTRL: {
                auto* c = static_cast<v4l2_control*>(arg);
                auto it = controls.find(c->id);
                if (it == controls.end()) return Errno(EINVAL);
                if (it->second.busy > 0) return --it->second.busy, Errno(EBUSY);
                if (c->value < it->second.query.minimum || c->value > it->second.query.maximum) return Errno(ERANGE);
                it->second.value = c->value;
                sets.push_back({c->id, c->value});
                return 0;
            }
            case VIDIOC_G_CTRL: {
                auto* c = static_cast<v4l2_control*>(arg);
                auto it = controls.find(c->id);
                if (it == controls.end()) return Errno(EINVAL);
                c->value = it->second.value;
                return 0;
            }
            default: return Errno(ENOTTY);
        }
    }

    static int Errno(int e) {
        errno = e;
        return -1;
    }
};

FakeDevice* s_device = nullptr;

const CAMHostV4L2Calls kFakeCalls = {
    [](const char* path, int) {
        if (!s_device || std::strcmp(path, kPath) != 0) return FakeDevice::Errno(ENOENT);
        if (!s_device->plugged) return FakeDevice::Errno(ENODEV);
        if (s_device->interrupts > 0) return --s_device->interrupts, FakeDevice::Errno(EINTR);
        if (s_device->openError) return FakeDevice::Errno(s_device->openError);
        ++s_device->opens;
        return kFd;
    },
    [](int fd) {
        if (fd == kFd) --s_device->opens;
        return 0;
    },
    [](int fd, unsigned long request, void* arg) {
        return fd == kFd ? s_device->Ioctl(request, arg) : FakeDevice::Errno(EBADF);
    },
    [](size_t length, int fd, long offset) -> void* {
        const size_t index = static_cast<size_t>(offset) / 0x100000u;
        if (fd != kFd || index >= s_device->buffers.size() || length > s_device->buffers[index].size()) return MAP_FAILED;
        return s_device->buffers[index].data();
    },
    [](void*, size_t) { return 0; },
};

// YUYV whose luma is `left` on the left half of the camera's view and `right` on the right.
std::vector<u8> Halves(u32 w, u32 h, u8 left, u8 right) {
    std::vector<u8> bytes(static_cast<size_t>(w) * h * 2);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            u8* p = &bytes[(static_cast<size_t>(y) * w + x) * 2];
            p[0] = x < w / 2 ? left : right;
            p[1] = 128;
        }
    return bytes;
}

// A JPEG picture of w x h: grey `left` on the left half, `right` on the right.
std::vector<u8> JpegHalves(u32 w, u32 h, u8 left, u8 right) {
    Picture p;
    p.Resize(static_cast<int>(w), static_cast<int>(h));
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            u8* px = p.At(static_cast<int>(x), static_cast<int>(y));
            px[0] = px[1] = px[2] = x < w / 2 ? left : right;
            px[3] = 255;
        }
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(BuildJpegPicture(p, 2, bytes, error)) << error;
    return bytes;
}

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
        {"busy at the open", EBUSY, 0, 0, 0, 0, "/dev/video-fake: cannot be opened (Device or resource busy)"},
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
