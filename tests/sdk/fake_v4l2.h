// A fake V4L2 webcam for the camera library's system-call table (CAMHostSetV4L2Calls): a capture
// device of the formats and sizes given, whose buffers fill with a picture of the test's, and the
// faults a real one gives (unplugged, busy at the open or the format, a refused format, calls a
// signal interrupts, a damaged or short picture); and pictures in halves of two greys, as YUYV or
// as a JPEG picture.
#pragma once
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <string>

#include "sdk/cam/cam_host.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/texture_writer.h"

namespace fakev4l2 {

inline constexpr const char* kPath = "/dev/video-fake";
inline constexpr int kFd = 42;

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

inline FakeDevice* s_device = nullptr;

inline const CAMHostV4L2Calls kFakeCalls = {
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
inline std::vector<u8> Halves(u32 w, u32 h, u8 left, u8 right) {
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
inline std::vector<u8> JpegHalves(u32 w, u32 h, u8 left, u8 right) {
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

}  // namespace fakev4l2
