// The webcam: a V4L2 capture device streaming through mapped buffers, opened without blocking.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sdk/av/av_host.h"
#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_internal.h"

namespace {

// open and ioctl take variable arguments, so these wrappers give them the fixed signatures the
// call table needs.
int SysOpen(const char* path, int flags) { return ::open(path, flags); }
int SysClose(int fd) { return ::close(fd); }
int SysIoctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
void* SysMmap(size_t length, int fd, long offset) {
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
}
int SysMunmap(void* address, size_t length) { return ::munmap(address, length); }

const CAMHostV4L2Calls kSystemCalls = {SysOpen, SysClose, SysIoctl, SysMmap, SysMunmap};
// One table for the whole process. Device opens, closes, ioctls and mappings go through it, so a
// replacement can stand in for a real camera.
const CAMHostV4L2Calls* s_calls = &kSystemCalls;

// A call a signal interrupted is made again.
int Ioctl(int fd, unsigned long request, void* arg) {
    int rc;
    do rc = s_calls->ioctl(fd, request, arg);
    while (rc == -1 && errno == EINTR);
    return rc;
}

int OpenDevice(const char* path) {
    int fd;
    // Without O_NONBLOCK a dequeue would wait for the next picture. Take relies on getting EAGAIN
    // instead to learn that no filled buffer is left.
    do fd = s_calls->open(path, O_RDWR | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// kBuffers is only what is asked for; the driver may grant another number, of which at most
// kMaxBuffers are mapped. kMaxSide bounds the picture size accepted from the device.
constexpr u32 kBuffers = 3;
constexpr u32 kMaxBuffers = 8;
constexpr u32 kMaxSide = 4096;

// The capabilities of the device itself (not of the driver's other nodes).
u32 DeviceCaps(const v4l2_capability& cap) {
    return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

bool IsCapture(int fd) {
    v4l2_capability cap{};
    return Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && (DeviceCaps(cap) & V4L2_CAP_VIDEO_CAPTURE);
}

std::string FourccText(u32 f) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The first letter sits in the lowest byte. Padding spaces and zero bytes are dropped, so
        // "Y16 " becomes "Y16", and unprintable bytes show as a question mark.
        const char c = static_cast<char>((f >> (8 * i)) & 0xff);
        if (c != ' ' && c != '\0') text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::string FormatName(u32 f) {
    if (f == V4L2_PIX_FMT_YUYV) return "yuy2";
    std::string text = FourccText(f);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// CAM control -> V4L2 control.
const u32 kControls[CAM_CONTROL_COUNT] = {
    0,
    V4L2_CID_BRIGHTNESS,
    V4L2_CID_EXPOSURE_AUTO,
    V4L2_CID_CONTRAST,
    V4L2_CID_SATURATION,
    V4L2_CID_HUE,
    V4L2_CID_GAIN,
    V4L2_CID_SHARPNESS,
    V4L2_CID_GAMMA,
    V4L2_CID_BACKLIGHT_COMPENSATION,
    V4L2_CID_POWER_LINE_FREQUENCY,
    V4L2_CID_WHITE_BALANCE_TEMPERATURE,
    V4L2_CID_EXPOSURE_ABSOLUTE,
    V4L2_CID_AUTO_WHITE_BALANCE,
};

// Owns the descriptor and the buffer mappings between Open and Close. m_fd is -1 while closed, and
// m_gone latches once a call answers ENODEV, after which Take and the controls report a missing
// device until Close resets it. Copying such an object would release the same handles twice.
class V4L2Source : public CamSource {
public:
    explicit V4L2Source(std::string path) : m_path(std::move(path)) {}
    ~V4L2Source() override { Close(); }

    bool Present() override {
        if (m_fd >= 0) {
            v4l2_capability cap{};
            // Only ENODEV means unplugged; after any other error the open camera still counts as
            // present.
            if (!m_gone && Ioctl(m_fd, VIDIOC_QUERYCAP, &cap) != 0 && errno == ENODEV) m_gone = true;
            return !m_gone;
        }
        const int fd = OpenDevice(m_path.c_str());
        // A webcam another program holds is there all the same: its open says so.
        if (fd < 0) return errno == EBUSY;
        const bool capture = IsCapture(fd);
        s_calls->close(fd);
        return capture;
    }

    std::string Name() const override { return m_path; }

    bool Open(int width, int height, int rate, std::string& error) override {
        // Reopening first releases the earlier stream, since Start overwrites m_fd and the buffer
        // records.
        Close();
        m_width = width;
        m_height = height;
        // Start may fail with the device open and some buffers mapped. Close undoes whatever was
        // reached, guided by m_fd, m_count and m_streaming.
        if (!Start(rate, error)) {
            Close();
            return false;
        }
        return true;
    }

    // The order matters: streaming stops before the mappings go, and the mappings go before the
    // driver is asked to free its buffers, which it may refuse while they are mapped. Calling it
    // again does nothing, since m_fd is then -1.
    void Close() override {
        if (m_fd < 0) return;
        if (m_streaming) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        }
        for (u32 i = 0; i < m_count; ++i) s_calls->munmap(m_maps[i], m_lengths[i]);
        if (m_count > 0 && !m_gone) {
            v4l2_requestbuffers req{};
            req.count = 0;
            req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            req.memory = V4L2_MEMORY_MMAP;
            Ioctl(m_fd, VIDIOC_REQBUFS, &req);
        }
        s_calls->close(m_fd);
        m_fd = -1;
        m_count = 0;
        m_streaming = false;
        m_gone = false;
    }

    // Returns 1 with a picture in `frame`, 0 when none is ready, or an error code. A damaged
    // picture still returns 1, with `damaged` set.
    s32 Take(u8* frame, bool& damaged) override {
        if (m_gone) return CAM_ERR_NO_DEVICE;
        // The newest filled buffer; older ones go straight back to the camera.
        int newest = -1;
        v4l2_buffer got{};
        // At most one dequeued buffer is held at a time. With buffers 0 and 1 filled, round 0
        // takes 0, round 1 takes 1 and requeues 0, and round 2 gets EAGAIN. The round limit ends
        // the loop even if the camera refills buffers as fast as they are returned.
        for (u32 round = 0; round <= m_count; ++round) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(m_fd, VIDIOC_DQBUF, &b) != 0) {
                if (errno == EAGAIN) break;
                // Failure reads errno, so it must run before Requeue, whose own ioctl may change
                // it.
                const s32 failure = Failure();
                if (newest >= 0) Requeue(static_cast<u32>(newest));
                return failure;
            }
            // The index selects from m_maps and m_lengths, of which only the first m_count entries
            // are filled.
            if (b.index >= m_count) {
                if (newest >= 0) Requeue(static_cast<u32>(newest));
                return CAM_ERR_FAILED;
            }
            if (newest >= 0 && !Requeue(static_cast<u32>(newest))) return CAM_ERR_NO_DEVICE;
            newest = static_cast<int>(b.index);
            got = b;
        }
        if (newest < 0) return 0;
        damaged = (got.flags & V4L2_BUF_FLAG_ERROR) != 0;
        // bytesused comes from the driver and is capped at the mapped length, so the conversion is
        // never told of more bytes than are mapped.
        if (!Convert(static_cast<const u8*>(m_maps[newest]), std::min<size_t>(got.bytesused, m_lengths[newest]), frame))
            damaged = true;
        // Requeued only after the conversion, because the driver may overwrite the buffer as soon
        // as it has it back. The result can be ignored: the picture is already copied, and an
        // unplugged camera is remembered in m_gone for the next call.
        Requeue(static_cast<u32>(newest));
        return 1;
    }

    s32 SetControl(u32 control, s32 value) override {
        v4l2_queryctrl q{};
        const s32 known = Query(control, q);
        if (known != CAM_OK) return known;
        if (q.id == V4L2_CID_EXPOSURE_AUTO) {
            // The caller sees a plain 0 or 1, while V4L2 has several exposure modes, so the
            // driver's own range is not used for this control.
            if (value != 0 && value != 1) return CAM_ERR_REFUSED;
            // On: the aperture-priority mode webcams offer, else the full automatic one.
            const s32 modes[] = {value ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_AUTO};
            s32 result = CAM_ERR_REFUSED;
            // The second mode is tried only for value 1 and only after a refusal. Any other
            // failure, such as an unplugged camera, ends the loop at once.
            for (int i = 0; i < (value ? 2 : 1) && result == CAM_ERR_REFUSED; ++i) result = Set(q.id, modes[i]);
            return result;
        }
        // Checked here because a V4L2 driver may quietly clamp a value out of range instead of
        // refusing it. A value that falls between two steps is left to the driver.
        if (value < q.minimum || value > q.maximum) return CAM_ERR_REFUSED;
        return Set(q.id, value);
    }

    s32 GetControl(u32 control, CAMControlInfo& info) override {
        v4l2_queryctrl q{};
        const s32 known = Query(control, q);
        if (known != CAM_OK) return known;
        v4l2_control c{};
        c.id = q.id;
        if (Ioctl(m_fd, VIDIOC_G_CTRL, &c) != 0) return Failure();
        if (q.id == V4L2_CID_EXPOSURE_AUTO) {
            // Every mode except manual reads as 1, the counterpart of the mapping in SetControl.
            info = {0, 1, 1, q.default_value != V4L2_EXPOSURE_MANUAL, c.value != V4L2_EXPOSURE_MANUAL};
        } else {
            info = {q.minimum, q.maximum, q.step, q.default_value, c.value};
        }
        return CAM_OK;
    }

    // Gives the camera's own format, size and rate, then the conversion if there is one, such as
    // "mjpg 1280x720 30fps, decoded and scaled to yuy2 640x480". The values come from the last
    // negotiation, so they mean something only after a successful Open.
    std::string Describe() const override {
        char text[160];
        std::snprintf(text, sizeof text, "%s %ux%u %ufps", FormatName(m_format).c_str(), m_deviceWidth, m_deviceHeight,
                      m_rate);
        std::string out = text;
        char size[32];
        std::snprintf(size, sizeof size, "yuy2 %dx%d", m_width, m_height);
        if (m_format == V4L2_PIX_FMT_MJPEG || m_format == V4L2_PIX_FMT_JPEG)
            out += std::string(", decoded and scaled to ") + size;
        else if (Scaled())
            out += std::string(", scaled to ") + size;
        return out;
    }

private:
    bool Scaled() const {
        return m_deviceWidth != static_cast<u32>(m_width) || m_deviceHeight != static_cast<u32>(m_height);
    }

    // Call it straight after the failed ioctl, while errno is still that call's. ENODEV is latched
    // in m_gone, so later calls need not ask the device again.
    s32 Failure() {
        if (errno == ENODEV) {
            m_gone = true;
            return CAM_ERR_NO_DEVICE;
        }
        return CAM_ERR_FAILED;
    }

    bool Requeue(u32 index) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = index;
        if (Ioctl(m_fd, VIDIOC_QBUF, &b) == 0) return true;
        // Called for its effect on m_gone alone. It leaves errno unchanged, so Stream can still
        // put the reason in its message.
        Failure();
        return false;
    }

    s32 Query(u32 control, v4l2_queryctrl& q) {
        if (m_gone) return CAM_ERR_NO_DEVICE;
        // A zero entry marks a CAM control with no V4L2 counterpart. The bound is tested first, so
        // the table is never read past its end.
        if (control >= CAM_CONTROL_COUNT || kControls[control] == 0) return CAM_ERR_UNSUPPORTED;
        q.id = kControls[control];
        if (Ioctl(m_fd, VIDIOC_QUERYCTRL, &q) != 0)
            return errno == ENODEV ? Failure() : CAM_ERR_UNSUPPORTED;
        // Controls that are disabled or read-only count as unsupported for reading too, because
        // GetControl also passes through here.
        if (q.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) return CAM_ERR_UNSUPPORTED;
        return CAM_OK;
    }

    s32 Set(u32 id, s32 value) {
        v4l2_control c{};
        c.id = id;
        c.value = value;
        if (Ioctl(m_fd, VIDIOC_S_CTRL, &c) == 0) return CAM_OK;
        // These errors mean the device turned the value down for now or for good, not that it
        // failed. SetControl depends on the difference when it goes on to the second exposure
        // mode.
        if (errno == ERANGE || errno == EINVAL || errno == EACCES || errno == EBUSY) return CAM_ERR_REFUSED;
        return Failure();
    }

    // Adds the text of the current errno, so it belongs directly after the failed call. Messages
    // with no system error behind them are built without it.
    std::string Where(const char* what) const { return m_path + ": " + what + " (" + std::strerror(errno) + ")"; }

    bool Start(int rate, std::string& error) {
        m_fd = OpenDevice(m_path.c_str());
        if (m_fd < 0) {
            error = Where(errno == EBUSY ? "the camera is in use by another program" : "cannot be opened");
            return false;
        }
        v4l2_capability cap{};
        if (Ioctl(m_fd, VIDIOC_QUERYCAP, &cap) != 0) {
            error = Where("not a V4L2 device");
            return false;
        }
        const u32 caps = DeviceCaps(cap);
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
            error = m_path + ": not a video capture device that streams";
            return false;
        }
        // Each step needs the ones before: the converter check needs the agreed format and size,
        // buffer sizes follow from the format, and streaming needs mapped buffers. The first
        // failure stops the chain and leaves the clean-up to Open.
        return Negotiate(error) && Converter(error) && Rate(rate) && MapBuffers(error) && Stream(error);
    }

    // MJPEG pictures and pictures of another size go through FFmpeg's decoder and scaler.
    bool Converter(std::string& error) {
        std::string why;
        // The library is loaded only when needed, so a camera that sends YUYV in the requested
        // size works without FFmpeg.
        if ((m_format == V4L2_PIX_FMT_YUYV && !Scaled()) || AVHostLoad(why)) return true;
        error = m_path + ": its pictures cannot be converted (" + why + ")";
        return false;
    }

    // YUYV when the webcam offers it, else MJPEG; any size, scaled afterwards.
    bool Negotiate(std::string& error) {
        std::vector<u32> offered;
        for (u32 i = 0; i < 64; ++i) {
            v4l2_fmtdesc d{};
            d.index = i;
            d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            // The driver reports an error for the first index past its last format, which ends the
            // list; the bound of 64 covers a driver that never does.
            if (Ioctl(m_fd, VIDIOC_ENUM_FMT, &d) != 0) break;
            offered.push_back(d.pixelformat);
        }
        auto offers = [&](u32 f) { return std::find(offered.begin(), offered.end(), f) != offered.end(); };
        std::string refusal;  // why the last format offered was not taken
        for (u32 wanted : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_JPEG}) {
            if (!offers(wanted)) continue;
            v4l2_format f{};
            f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            f.fmt.pix.width = static_cast<u32>(m_width);
            f.fmt.pix.height = static_cast<u32>(m_height);
            f.fmt.pix.pixelformat = wanted;
            f.fmt.pix.field = V4L2_FIELD_ANY;
            if (Ioctl(m_fd, VIDIOC_S_FMT, &f) != 0) {
                // An unplugged or busy camera would fail for every format, so the search ends
                // here. Other errors rule out only this format.
                if (errno == ENODEV || errno == EBUSY) {
                    error = Where(errno == ENODEV ? "unplugged" : "the camera is in use by another program");
                    return false;
                }
                refusal = std::strerror(errno);
                continue;
            }
            const v4l2_pix_format& p = f.fmt.pix;
            char answer[64];
            std::snprintf(answer, sizeof answer, "it answers %s %ux%u", FourccText(p.pixelformat).c_str(), p.width,
                          p.height);
            refusal = answer;
            // S_FMT may succeed and still change the request, so the answer in f is what counts.
            // Another size is accepted within kMaxSide, another pixel format is not.
            if (p.pixelformat != wanted || p.width == 0 || p.height == 0 || p.width > kMaxSide || p.height > kMaxSide)
                continue;
            // YUYV stores two pixels in four bytes, so an odd width would split a pair. A reported
            // stride shorter than a row is turned down as well, while a stride of 0 is taken as
            // not given.
            if (wanted == V4L2_PIX_FMT_YUYV && (p.width % 2 != 0 || (p.bytesperline > 0 && p.bytesperline < p.width * 2)))
                continue;
            m_format = wanted;
            m_deviceWidth = p.width;
            m_deviceHeight = p.height;
            // Fills in a stride of 0: a width of 640 gives 1280 bytes. Convert uses it only for
            // YUYV.
            m_stride = std::max(p.bytesperline, p.width * 2);
            return true;
        }
        if (!refusal.empty()) {
            error = m_path + ": the camera refuses to send YUYV or MJPEG pictures (" + refusal + ")";
            return false;
        }
        std::string list;
        for (u32 f : offered) list += (list.empty() ? "" : ", ") + FourccText(f);
        error = m_path + ": the camera offers neither YUYV nor MJPEG pictures (it offers " +
                (list.empty() ? std::string("none") : list) + ")";
        return false;
    }

    // Asks for the rate; the rate the webcam takes is kept for Describe.
    bool Rate(int rate) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = 1;
        parm.parm.capture.timeperframe.denominator = static_cast<u32>(rate);
        m_rate = static_cast<u32>(rate);
        // Both calls write the interval in force into parm. If neither works, the requested rate
        // stays in m_rate, and since this always returns true, a camera with a fixed rate still
        // opens.
        if (Ioctl(m_fd, VIDIOC_S_PARM, &parm) == 0 || Ioctl(m_fd, VIDIOC_G_PARM, &parm) == 0) {
            const v4l2_fract& t = parm.parm.capture.timeperframe;
            // Turns seconds per picture into pictures per second, rounded to nearest: 1001/30000
            // gives (30000 + 500) / 1001 = 30, where plain division would give 29.
            if (t.numerator > 0 && t.denominator > 0) m_rate = (t.denominator + t.numerator / 2) / t.numerator;
        }
        return true;
    }

    bool MapBuffers(std::string& error) {
        v4l2_requestbuffers req{};
        req.count = kBuffers;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) {
            error = Where("gives no mapped buffers");
            return false;
        }
        // The driver writes the number it granted into req.count, which may be below or above the
        // request. Buffers beyond kMaxBuffers are neither mapped nor queued.
        const u32 count = std::min(req.count, kMaxBuffers);
        for (u32 i = 0; i < count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (Ioctl(m_fd, VIDIOC_QUERYBUF, &b) != 0) {
                error = Where("cannot describe its buffers");
                return false;
            }
            void* map = s_calls->mmap(b.length, m_fd, static_cast<long>(b.m.offset));
            if (map == MAP_FAILED) {
                error = Where("cannot map its buffers");
                return false;
            }
            m_maps[i] = map;
            m_lengths[i] = b.length;
            // Raised after each successful mapping, so if a later buffer fails, Close unmaps
            // exactly those that exist.
            m_count = i + 1;
        }
        return true;
    }

    bool Stream(std::string& error) {
        // All buffers are handed over before streaming starts, so the camera has somewhere to put
        // its first pictures.
        for (u32 i = 0; i < m_count; ++i) {
            if (!Requeue(i)) {
                error = Where("does not take its buffers");
                return false;
            }
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(m_fd, VIDIOC_STREAMON, &type) != 0) {
            error = Where("does not start streaming");
            return false;
        }
        // Set only once streaming has started, so that Close sends STREAMOFF only when there is a
        // stream to stop.
        m_streaming = true;
        return true;
    }

    // A buffer of `used` bytes into the frame; false when it does not hold a whole picture.
    bool Convert(const u8* data, size_t used, u8* frame) {
        if (m_format != V4L2_PIX_FMT_YUYV) {
            std::string error;
            // The decoder is given the requested size, so it also covers scaling. Its message is
            // dropped, and the caller learns only that the picture is damaged.
            return m_jpeg.Decode(data, used, frame, m_width, m_height, error);
        }
        // The last row needs only its pixels, not the padding after them. For 640x480 with a
        // stride of 1344 that is 1344 * 479 + 1280 = 645056 bytes. Negotiate turned down a height
        // of 0, so the subtraction cannot wrap.
        const size_t needed = static_cast<size_t>(m_stride) * (m_deviceHeight - 1) + m_deviceWidth * 2;
        if (used < needed) return false;
        if (Scaled()) return m_scaler.ScaleFrame(data, static_cast<int>(m_stride), static_cast<int>(m_deviceWidth),
                                                 static_cast<int>(m_deviceHeight), frame, m_width, m_height);
        // Copied row by row because the camera's rows may carry padding, while the frame's rows
        // are packed at two bytes a pixel.
        for (int y = 0; y < m_height; ++y)
            std::memcpy(frame + static_cast<size_t>(y) * m_width * 2, data + static_cast<size_t>(y) * m_stride,
                        static_cast<size_t>(m_width) * 2);
        return true;
    }

    std::string m_path;
    int m_fd = -1;
    bool m_gone = false;  // the device answered ENODEV: unplugged
    bool m_streaming = false;
    // The size the caller asked for, and so the size of each frame. The device sizes on the next
    // line are what the camera agreed to send, and Scaled compares the two.
    int m_width = 0, m_height = 0;
    u32 m_format = 0, m_deviceWidth = 0, m_deviceHeight = 0, m_stride = 0, m_rate = 0;
    // Only the first m_count entries of both arrays are valid; a buffer's driver index is its
    // position here.
    void* m_maps[kMaxBuffers] = {};
    size_t m_lengths[kMaxBuffers] = {};
    u32 m_count = 0;
    CAMHostScaler m_scaler;
    CAMHostJpegDecoder m_jpeg;
};

}  // namespace

// Null restores the system calls. Change the table only while no source is open, since a
// descriptor or mapping is released through whichever table is set at that moment.
void CAMHostSetV4L2Calls(const CAMHostV4L2Calls* calls) { s_calls = calls ? calls : &kSystemCalls; }

std::unique_ptr<CamSource> CamMakeV4L2Source(const std::string& path) { return std::make_unique<V4L2Source>(path); }

std::vector<std::string> CAMHostFindWebcams() {
    std::vector<std::pair<long, std::string>> nodes;
    std::error_code ec;
    // The error code form keeps a missing or unreadable /dev from throwing; the loop ends and
    // whatever was found so far is used.
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Accepts "video" followed by digits only, so "video" alone and "video0a" are passed over.
        if (name.compare(0, 5, "video") != 0 || name.size() == 5 ||
            name.find_first_not_of("0123456789", 5) != std::string::npos)
            continue;
        nodes.push_back({std::strtol(name.c_str() + 5, nullptr, 10), it->path().string()});
    }
    // Sorted by number rather than by text, which puts video2 before video10.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> found;
    for (const auto& node : nodes) {
        const int fd = OpenDevice(node.second.c_str());
        // A node that cannot be opened is left out, even one that answers EBUSY, which Present
        // would count as there.
        if (fd < 0) continue;
        if (IsCapture(fd)) found.push_back(node.second);
        s_calls->close(fd);
    }
    return found;
}
