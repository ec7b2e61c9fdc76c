// Host implementation of the console's USB camera library: one camera, device 0, polled from the
// game's main thread. It delivers packed YUV 4:2:2 frames (Y0 U Y1 V, "yuy2") from the source the
// host chose (cam_host.h): a V4L2 webcam, a folder of recorded frames, a synthetic player or no
// camera at all.
//
// Use, in the order the game's camera layer calls it:
//
//   CAMInit(alloc, free);                      // 0, or CAM_ERR_NOT_READY: sleep 16 ms, try again
//   CAMProbe(0, &info);                        // 0 while a camera is connected
//   s32 h = CAMOpen(0, &params);               // a handle above 0, else the open failed
//   CAMFrame* f = CAMAllocFrame(1, 2);         // three times, each handed over with CAMPutFrame
//   CAMPutFrame(h, f);
//   CAMGetFrame(h, &f);                        // once a frame: 0 and a frame or none; never blocks
//   ... f->filled == f->size: a complete frame; hand it back with CAMPutFrame once read
//   CAMFlushFrame(h, &f) / CAMFreeFrame(f);    // on close: take back what the camera holds
//   CAMClose(h);
//   CAMShutdown();
//
// Memory. Frame records and their pixels come only from the allocation callbacks given to
// CAMInit, one allocation a frame, and only when CAMAllocFrame is called (once an open). The
// library's own state (handles, the source, decoders, recorded frames) lives in the host's
// memory, never in the callbacks': the caller may discard all its callback memory whenever no
// camera is open. The library never frees a frame by itself; CAMClose forgets the frames the
// camera still holds (take them back with CAMFlushFrame first).
//
// Frames. A frame always holds exactly the open size (width x height x 2 bytes): a webcam's
// other sizes are scaled, its MJPEG pictures decoded and scaled. A frame whose picture arrived
// damaged comes back with fewer bytes filled than its size (an incomplete frame). The camera fills
// the frames handed to it in the order they were handed; CAMGetFrame returns at most one frame a
// call, the newest picture the camera has taken since the last frame it returned.
//
// Time. The recorded and synthetic cameras take 30 pictures a second of the OS time base (a
// picture is due every 1/30 s from CAMInit; rate codes 2 to 4 take every 2nd, 3rd or 6th), so
// runs with a fixed step repeat exactly; a webcam takes them when it does.
//
// Results: 0 for success, a negative CAM_ERR_... code for failure. Only the codes the game
// relies on have fixed values: CAM_ERR_NOT_READY (-4), CAM_ERR_UNSUPPORTED (-7) and
// CAM_ERR_REFUSED (-13).
#pragma once
#include "sdk/os/types.h"

enum {
    CAM_OK = 0,
    CAM_ERR_FAILED = -1,       // the call failed (a broken stream, a scheduled fault)
    CAM_ERR_NO_DEVICE = -2,    // no camera at that index, or the camera was unplugged
    CAM_ERR_INVALID = -3,      // a bad argument: unknown handle, code or frame, the library not started
    CAM_ERR_NOT_READY = -4,    // CAMInit: the USB stack is not ready yet; try again later
    CAM_ERR_BUSY = -5,         // the camera is open already, or holds as many frames as it takes
    CAM_ERR_NO_MEMORY = -6,    // the allocation callback gave nothing
    CAM_ERR_UNSUPPORTED = -7,  // CAMSetControl, CAMGetControl: the camera lacks that control
    CAM_ERR_REFUSED = -13,     // CAMSetControl: the camera refuses that value
};

// Open parameters: byte 0 the frame format, byte 1 the size, byte 2 the rate; the rest zero.
enum { CAM_FORMAT_YUY2 = 1 };
enum { CAM_SIZE_640x480 = 1, CAM_SIZE_320x240 = 2, CAM_SIZE_160x120 = 3 };
enum { CAM_RATE_30 = 1, CAM_RATE_15 = 2, CAM_RATE_10 = 3, CAM_RATE_5 = 4 };

struct CAMOpenParams {
    u8 format;
    u8 size;
    u8 rate;
    u8 reserved[13];
};

// What a probe tells of the device: its name, zero-terminated.
struct CAMProbeInfo {
    char name[257];
};

// A frame: the buffer's size in bytes, the bytes the camera filled and the YUV 4:2:2 pixels
// (rows top to bottom, no padding, as the camera sees: not mirrored).
struct CAMFrame {
    u32 size;
    u32 filled;
    u8* data;
};

// Camera controls. Values are those of the webcam's own control; on/off controls take 1 and 0.
enum {
    CAM_CONTROL_BRIGHTNESS = 1,
    CAM_CONTROL_AUTO_EXPOSURE = 2,
    CAM_CONTROL_CONTRAST = 3,
    CAM_CONTROL_SATURATION = 4,
    CAM_CONTROL_HUE = 5,
    CAM_CONTROL_GAIN = 6,
    CAM_CONTROL_SHARPNESS = 7,
    CAM_CONTROL_GAMMA = 8,
    CAM_CONTROL_BACKLIGHT = 9,
    CAM_CONTROL_POWER_LINE = 10,  // 0 off, 1 50 Hz, 2 60 Hz
    CAM_CONTROL_WHITE_BALANCE = 11,
    CAM_CONTROL_EXPOSURE = 12,
    CAM_CONTROL_AUTO_WHITE_BALANCE = 13,
    CAM_CONTROL_COUNT = 14,
};

struct CAMControlInfo {
    s32 min;
    s32 max;
    s32 step;
    s32 def;
    s32 value;
};

typedef void* (*CAMAllocFunc)(unsigned long size, unsigned long alignment);
typedef void (*CAMFreeFunc)(void* ptr);

// Starts the library. 0, CAM_ERR_NOT_READY (try again), or another failure. Starting it again
// while it runs keeps it running with the new callbacks.
s32 CAMInit(CAMAllocFunc alloc, CAMFreeFunc free);
// Closes the open camera and stops the library.
void CAMShutdown();

// 0 while the camera `device` is connected; CAM_ERR_NO_DEVICE otherwise. Cheap and never blocks.
s32 CAMProbe(s32 device, CAMProbeInfo* info);
// Opens the camera: a handle above 0, or a result of 0 or below (why: CAMHostGetError).
s32 CAMOpen(s32 device, const CAMOpenParams* params);
s32 CAMClose(s32 handle);

// The names of the open parameters' codes ("yuy2"; "640x480", "320x240", "160x120"; "30fps",
// "15fps", "10fps", "5fps"); "unknown" for another code.
const char* CAMGetFormatName(u8 format);
const char* CAMGetSizeName(u8 size);
const char* CAMGetRateName(u8 rate);

// A frame for that format and size, from the allocation callback (its pixels 32-byte aligned),
// or null. Needs the library started.
CAMFrame* CAMAllocFrame(u8 format, u8 size);
// Gives the frame back to the free callback (a frame the camera still holds is taken back first).
// A frame that CAMAllocFrame did not give, or that was freed already, is refused with
// CAM_ERR_INVALID and a line on the debug text; so is it by CAMPutFrame.
s32 CAMFreeFrame(CAMFrame* frame);

// Hands an empty frame to the camera to fill. The frame must be of the open size.
s32 CAMPutFrame(s32 handle, CAMFrame* frame);
// Never blocks: 0 with *frame a filled frame, or 0 with *frame null when none is ready; a
// failure (the camera unplugged: CAM_ERR_NO_DEVICE) with *frame null.
s32 CAMGetFrame(s32 handle, CAMFrame** frame);
// Takes back the oldest frame the camera holds unfilled: 0 with *frame that frame, or null when
// it holds none. Works also on a handle whose camera was unplugged.
s32 CAMFlushFrame(s32 handle, CAMFrame** frame);

// 0 done, CAM_ERR_UNSUPPORTED when the camera lacks the control, CAM_ERR_REFUSED for a value it
// does not take, another failure otherwise.
s32 CAMSetControl(s32 handle, u32 control, s32 value);
// The control's range, step, default and value: 0, or a failure (info unchanged).
s32 CAMGetControl(s32 handle, u32 control, CAMControlInfo* info);
