// The camera library's calls: start, probe, open, the frames circulating between the caller and
// the camera, and the controls. The pictures come from the source (cam_source.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "sdk/cam/cam_internal.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_error.h"

namespace {

constexpr size_t kMaxQueued = 16;  // frames the camera holds at most
constexpr unsigned long kAlignment = 32;
constexpr u32 kHeaderBytes = 32;  // the record, padded so that the pixels stay aligned
static_assert(sizeof(CAMFrame) <= kHeaderBytes, "the frame record fits its header");

// The open state hangs on handle: width, height, lost and queued mean something only while it is
// not 0. Each queued frame is also in frames, because CAMPutFrame asks Known first and
// CAMFreeFrame removes a frame from both.
struct Library {
    bool started = false;
    CAMAllocFunc alloc = nullptr;
    CAMFreeFunc free = nullptr;
    OSTime startTime = 0;
    s32 handle = 0;  // the open camera's handle, 0 when none is open
    s32 lastHandle = 0;
    bool lost = false;  // the open camera was unplugged: its handle only closes and flushes
    int width = 0, height = 0;
    u8 params[3] = {};
    std::deque<CAMFrame*> queued;  // the frames handed over, filled oldest first
    std::vector<CAMFrame*> frames;  // the frames allocated and not freed
    std::unique_ptr<CamSource> source;
    CAMHostSource config;
    std::string error;
    void (*tell)(const char*) = nullptr;
    std::string told;  // the reason told last, since the last open
};

Library& L() {
    static Library library;
    return library;
}

const char* const kFormats[] = {"yuy2"};
const char* const kSizes[] = {"640x480", "320x240", "160x120"};
const char* const kRates[] = {"30fps", "15fps", "10fps", "5fps"};
// Has to keep the order of kRates, as the same rate code indexes both.
const int kRateValues[] = {30, 15, 10, 5};

// Codes start at 1, so size code 2 gives "320x240", while 0 or a code past the table gives
// "unknown".
template <size_t N>
const char* NameOf(const char* const (&names)[N], u8 code) {
    return code >= 1 && code <= N ? names[code - 1] : "unknown";
}

// Tells the reason unless it was told last; a camera absent, whether unplugged or never there,
// is one reason.
void Tell(const std::string& reason, bool absent = false) {
    Library& l = L();
    // The leading control character keeps this key apart from ordinary reason texts, and
    // differently worded messages about an absent camera share it.
    const std::string key = absent ? std::string("\1absent") : reason;
    if (!l.tell || !l.source || reason.empty() || key == l.told) return;
    l.told = key;
    l.tell(reason.c_str());
}

std::string SourceName() { return L().source ? L().source->Name() : std::string(); }

// Device 0 is the only one there is, and a simulated unplugging overrides what the source says.
bool Present(s32 device) {
    Library& l = L();
    if (device != 0 || CamUnplugged() || !l.source) return false;
    return l.source->Present();
}

// Closes the stream and forgets the frames the camera holds.
void CloseOpen() {
    Library& l = L();
    if (l.handle == 0) return;
    if (l.source) l.source->Close();
    // The frames are neither freed nor handed back; they stay in the allocated list, so the caller
    // can still free them or queue them after the next open.
    l.queued.clear();
    l.handle = 0;
    l.lost = false;
}

// The open camera behind a handle, or why there is none. An unplugged camera loses its stream.
s32 Check(s32 handle) {
    Library& l = L();
    if (!l.started || handle <= 0 || handle != l.handle) return CAM_ERR_INVALID;
    // The loss sticks: plugging the camera in again does not revive the handle, and the caller has
    // to close and open again. The flag also makes the stream close and the reason be told just
    // once.
    if (!l.lost && (CamUnplugged() || !l.source || !l.source->Present())) {
        l.lost = true;
        if (l.source) l.source->Close();
        Tell(SourceName() + ": unplugged", true);
    }
    return l.lost ? CAM_ERR_NO_DEVICE : CAM_OK;
}

// Whether the frame is one the library allocated and has not freed; reported when not.
bool Known(const CAMFrame* frame, const char* call) {
    // Compares addresses only and never reads the frame, so it can be asked about any pointer
    // before its fields are used.
    const std::vector<CAMFrame*>& frames = L().frames;
    if (std::find(frames.begin(), frames.end(), frame) != frames.end()) return true;
    OSReport("%s: the frame is not one CAMAllocFrame gave and CAMFreeFrame has not taken back; refused\n", call);
    return false;
}

// Two bytes per pixel, so 640x480 takes 614400 bytes. An unknown size gives 0, which CAMAllocFrame
// refuses.
u32 FrameBytes(u8 size) {
    int w = 0, h = 0;
    return CamSizeOfCode(size, w, h) ? static_cast<u32>(w * h * 2) : 0;
}

}  // namespace

// On an unknown code the outputs are left as they were.
bool CamSizeOfCode(u8 size, int& width, int& height) {
    static const int kWidths[] = {640, 320, 160};
    if (size < 1 || size > 3) return false;
    width = kWidths[size - 1];
    height = width * 3 / 4;
    return true;
}

OSTime CamStartTime() { return L().startTime; }

// A repeated call replaces the two functions but keeps the start time. CAMFreeFrame uses the
// function set last, also for frames allocated earlier.
s32 CAMInit(CAMAllocFunc alloc, CAMFreeFunc free) {
    Library& l = L();
    if (!alloc || !free) return CAM_ERR_INVALID;
    // The faults are taken before anything is stored, so a failed start changes nothing.
    if (CamTakeFault(CAM_FAULT_INIT_BUSY)) return CAM_ERR_NOT_READY;
    if (CamTakeFault(CAM_FAULT_INIT_ERROR)) return CAM_ERR_FAILED;
    l.alloc = alloc;
    l.free = free;
    if (!l.started) {
        l.started = true;
        l.startTime = OSGetTime();
    }
    return CAM_OK;
}

// The memory functions and the frame list survive, so frames can still be freed after the
// shutdown.
void CAMShutdown() {
    HostAllocScope host;
    CloseOpen();
    L().started = false;
}

s32 CAMProbe(s32 device, CAMProbeInfo* info) {
    HostAllocScope host;
    Library& l = L();
    if (!l.started) return CAM_ERR_INVALID;
    if (CamTakeFault(CAM_FAULT_PROBE) || !Present(device)) {
        // Other device numbers fail quietly, since no camera can be there.
        if (device == 0) Tell(SourceName() + (l.handle != 0 ? ": unplugged" : ": no camera connected"), true);
        return CAM_ERR_NO_DEVICE;
    }
    if (info) {
        std::memset(info, 0, sizeof *info);
        // A name too long for the field is cut, and still ends in a zero.
        std::snprintf(info->name, sizeof info->name, "%s", l.source->Name().c_str());
    }
    return CAM_OK;
}

s32 CAMOpen(s32 device, const CAMOpenParams* params) {
    HostAllocScope host;
    Library& l = L();
    // Cleared on entry, so CAMHostGetError speaks of the last open only.
    l.error.clear();
    int width = 0, height = 0;
    if (!l.started || !params || params->format != CAM_FORMAT_YUY2 || !CamSizeOfCode(params->size, width, height) ||
        params->rate < 1 || params->rate > 4) {
        l.error = "bad open parameters";
        return CAM_ERR_INVALID;
    }
    // A lost camera still counts as open, so it has to be closed before it can be opened again.
    if (l.handle != 0) {
        l.error = "the camera is open already";
        return CAM_ERR_BUSY;
    }
    if (CamTakeFault(CAM_FAULT_OPEN)) {
        l.error = "the open failed (a scheduled fault)";
        return CAM_ERR_FAILED;
    }
    if (!Present(device)) {
        l.error = "no camera connected";
        Tell(SourceName() + ": " + l.error, true);
        return CAM_ERR_NO_DEVICE;
    }
    // The source writes its own reason into the error. The library's open state is set only after
    // this succeeds, so a failed open leaves no handle behind.
    if (!l.source->Open(width, height, kRateValues[params->rate - 1], l.error)) {
        Tell(l.error);
        return CAM_ERR_FAILED;
    }
    // After a successful open, the same reason is worth telling again.
    l.told.clear();
    l.width = width;
    l.height = height;
    l.params[0] = params->format;
    l.params[1] = params->size;
    l.params[2] = params->rate;
    // Each open gets a new number, so a handle kept from an earlier open does not match the new
    // one. After 0x7fffffff the count returns to 1, which avoids overflow and skips 0, the mark
    // for none open.
    l.lastHandle = l.lastHandle >= 0x7fffffff ? 1 : l.lastHandle + 1;
    l.handle = l.lastHandle;
    l.lost = false;
    return l.handle;
}

s32 CAMClose(s32 handle) {
    HostAllocScope host;
    Library& l = L();
    // Tests the handle itself instead of calling Check, which would refuse a lost camera that
    // still has to be closed.
    if (!l.started || handle <= 0 || handle != l.handle) return CAM_ERR_INVALID;
    CloseOpen();
    return CAM_OK;
}

const char* CAMGetFormatName(u8 format) { return NameOf(kFormats, format); }
const char* CAMGetSizeName(u8 size) { return NameOf(kSizes, size); }
const char* CAMGetRateName(u8 rate) { return NameOf(kRates, rate); }

CAMFrame* CAMAllocFrame(u8 format, u8 size) {
    Library& l = L();
    const u32 bytes = FrameBytes(size);
    if (!l.started || format != CAM_FORMAT_YUY2 || bytes == 0) return nullptr;
    // One block holds the record and then the pixels: a 160x120 frame takes 32 + 38400 bytes. The
    // record lies at its start, so the frame pointer is also what CAMFreeFrame gives back.
    void* block = l.alloc(kHeaderBytes + bytes, kAlignment);
    if (!block) return nullptr;
    CAMFrame* frame = static_cast<CAMFrame*>(block);
    frame->size = bytes;
    frame->filled = 0;
    frame->data = static_cast<u8*>(block) + kHeaderBytes;
    // The caller may have discarded a frame's memory without freeing it: its address is this one's.
    HostAllocScope host;
    // A second entry for one address would outlast CAMFreeFrame, which erases one, and Known would
    // then accept a freed frame.
    if (std::find(l.frames.begin(), l.frames.end(), frame) == l.frames.end()) l.frames.push_back(frame);
    return frame;
}

s32 CAMFreeFrame(CAMFrame* frame) {
    HostAllocScope host;
    Library& l = L();
    // Does not ask whether the library is started, so frames can be returned after CAMShutdown.
    if (!frame || !l.free) return CAM_ERR_INVALID;
    if (!Known(frame, "CAMFreeFrame")) return CAM_ERR_INVALID;
    l.frames.erase(std::find(l.frames.begin(), l.frames.end(), frame));
    // A frame may be freed while the camera holds it. It leaves the queue before its memory goes,
    // or CAMGetFrame would later fill freed memory.
    auto it = std::find(l.queued.begin(), l.queued.end(), frame);
    if (it != l.queued.end()) l.queued.erase(it);
    l.free(frame);
    return CAM_OK;
}

s32 CAMPutFrame(s32 handle, CAMFrame* frame) {
    HostAllocScope host;
    Library& l = L();
    const s32 state = Check(handle);
    if (state != CAM_OK) return state;
    // Known comes before the fields are read. The size must match the open stream exactly, so a
    // 320x240 frame of 153600 bytes is refused at 640x480. A frame already queued is refused too,
    // as it would be filled and returned twice.
    if (!frame || !Known(frame, "CAMPutFrame") || !frame->data || frame->size != static_cast<u32>(l.width * l.height * 2) ||
        std::find(l.queued.begin(), l.queued.end(), frame) != l.queued.end())
        return CAM_ERR_INVALID;
    if (CamTakeFault(CAM_FAULT_PUT)) return CAM_ERR_FAILED;
    // The queue takes 16 frames; the next gets busy until one is taken back.
    if (l.queued.size() >= kMaxQueued) return CAM_ERR_BUSY;
    frame->filled = 0;
    l.queued.push_back(frame);
    return CAM_OK;
}

s32 CAMGetFrame(s32 handle, CAMFrame** frame) {
    HostAllocScope host;
    Library& l = L();
    if (!frame) return CAM_ERR_INVALID;
    *frame = nullptr;
    const s32 state = Check(handle);
    if (state != CAM_OK) return state;
    if (CamTakeFault(CAM_FAULT_GET)) return CAM_ERR_FAILED;
    // An empty queue is no error: the caller gets CAM_OK and a null frame.
    if (l.queued.empty()) return CAM_OK;
    CAMFrame* f = l.queued.front();
    bool damaged = false;
    // The frame is only looked at here and leaves the queue once it has been filled, so a failed
    // attempt does not lose it.
    const s32 taken = l.source->Take(f->data, damaged);
    if (taken == CAM_ERR_NO_DEVICE) {
        // Marked here so that Check does not close the source a second time.
        l.lost = true;
        l.source->Close();
    }
    // Zero or an error goes back as it is, with the output still null and the frame first in line
    // for the next call.
    if (taken <= 0) return taken;
    l.queued.pop_front();
    if (CamTakeFault(CAM_FAULT_INCOMPLETE)) damaged = true;
    // A damaged picture shows as filled below size: 307200 of 614400 bytes at 640x480.
    f->filled = damaged ? f->size / 2 : f->size;
    *frame = f;
    return CAM_OK;
}

// Only looks: unlike Check, it neither marks the camera lost nor closes the source.
bool CAMHostFrameDue(s32 handle) {
    Library& l = L();
    // CAMGetFrame would fail or find nothing to fill.
    if (!l.started || handle <= 0 || handle != l.handle || l.lost || !l.source || l.queued.empty()) return false;
    // A webcam, or time that moves on by itself, may bring a picture at any moment.
    return !OSHostIsFixedStep() || l.source->Due();
}

// Hands back the oldest queued frame without filling it, one per call, until the output is null.
// It works on a lost camera as well. CAMClose empties the queue, so a caller that wants its frames
// from here flushes before closing.
s32 CAMFlushFrame(s32 handle, CAMFrame** frame) {
    Library& l = L();
    if (!frame) return CAM_ERR_INVALID;
    *frame = nullptr;
    if (!l.started || handle <= 0 || handle != l.handle) return CAM_ERR_INVALID;
    if (!l.queued.empty()) {
        *frame = l.queued.front();
        l.queued.pop_front();
    }
    return CAM_OK;
}

s32 CAMSetControl(s32 handle, u32 control, s32 value) {
    HostAllocScope host;
    const s32 state = Check(handle);
    if (state != CAM_OK) return state;
    if (CamTakeFault(CAM_FAULT_CONTROL_UNSUPPORTED)) return CAM_ERR_UNSUPPORTED;
    if (CamTakeFault(CAM_FAULT_CONTROL_REFUSED)) return CAM_ERR_REFUSED;
    if (CamTakeFault(CAM_FAULT_CONTROL_ERROR)) return CAM_ERR_FAILED;
    // Check has returned CAM_OK, so there is a source behind this pointer.
    return L().source->SetControl(control, value);
}

s32 CAMGetControl(s32 handle, u32 control, CAMControlInfo* info) {
    HostAllocScope host;
    const s32 state = Check(handle);
    if (state != CAM_OK) return state;
    if (!info) return CAM_ERR_INVALID;
    // Filled aside first, so the caller's struct stays untouched when the source fails.
    CAMControlInfo got{};
    const s32 result = L().source->GetControl(control, got);
    if (result == CAM_OK) *info = got;
    return result;
}

// ---- Host side -----------------------------------------------------------------------------------

bool CAMHostSetSource(const CAMHostSource& source, std::vector<std::string>& warnings, std::string& error) {
    HostAllocScope host;
    std::unique_ptr<CamSource> made;
    switch (source.kind) {
        case CAM_HOST_NONE: break;
        case CAM_HOST_V4L2: made = CamMakeV4L2Source(source.path); break;
        case CAM_HOST_SYNTH: made = CamMakeSynthSource(source); break;
        case CAM_HOST_FRAMES:
            // A failure returns before anything is replaced, so the former source and its open
            // stream carry on.
            made = CamMakeFramesSource(source.path, warnings, error);
            if (!made) return false;
            break;
    }
    Library& l = L();
    // Comes before the new source moves in, because it closes the stream on the old one. A handle
    // the caller still holds becomes invalid.
    CloseOpen();
    l.source = std::move(made);
    l.config = source;
    return true;
}

const CAMHostSource& CAMHostGetSource() { return L().config; }

const std::string& CAMHostGetError() { return L().error; }

void CAMHostTellReasons(void (*tell)(const char* reason)) {
    L().tell = tell;
    // A new listener hears the current reason even if the former one was told it already.
    L().told.clear();
}

std::string CAMHostDescribeStream() {
    HostAllocScope host;
    Library& l = L();
    // Gives an empty string when no stream runs, including after the camera was lost.
    if (l.handle == 0 || l.lost || !l.source) return std::string();
    return l.source->Describe();
}
