// Host side of the camera library: where its pictures come from, the pose the synthetic player
// copies, and faults on demand.
//
// Sources (`fitcoach --camera SOURCE`, `fctool usbcam ... --camera SOURCE`):
//   v4l2[:DEVICE]      a V4L2 webcam (default /dev/video0), opened without blocking. It streams
//                      YUYV at the open size and rate through three mapped buffers; a webcam
//                      without that size is scaled, one offering only MJPEG is decoded and scaled
//                      (FFmpeg); one offering neither is refused, naming what it offers. An absent
//                      or unplugged webcam is a camera not connected.
//   frames:DIR         the folder's ".png" pictures (4:3) and raw ".yuv" files in name order, 30
//                      pictures a second, looping. A raw file holds whole 320 x 240 YUYV frames
//                      (153,600 bytes each) as the camera sees them; a PNG picture is the picture as
//                      the game shows it (mirrored, as the player sees herself), scaled to the open
//                      size and encoded so that the game's conversion gives its colours back.
//   synth[:ROUTINE[,lag=S][,limb=LIMB]]
//                      a room (gradient, fixed furniture, light noise from a fixed seed) and a
//                      textured figure of capsules and a head, painted for each picture and
//                      encoded as the PNG pictures are. Routines (CAMHostRoutineName):
//                        follow  copies the pose the game hands over (CAMHostSetPose); stands
//                                without one
//                        still   stands, arms a little away from the body
//                        absent  the room without the player
//                        squat   squats, one every 2 s
//                        jacks   jumping jacks, one a second
//                        scan    the room empty for 2 s, walks in from the left (2-4 s), stands
//                                still in profile on the left (x 0.15-0.35 of the mirrored
//                                picture, to 8 s), steps to the right half (8-9 s) and from 9 s
//                                holds the scan pose there (centred at 0.75, arms away from the
//                                body, within x 0.5-1.0)
//                      lag=S follows S seconds late (0 to 10); limb=LIMB (left-arm, right-arm,
//                      left-leg, right-leg: the player's own) keeps that limb as it stands.
//   none               no camera connected.
//
// Faults (`--camera-fault WHAT@F[+N]`, CAMHostScheduleFault): from frame F (passes of the main
// loop, VIHostFrameCount), for N occurrences or, without +N, for good:
//   init-busy            CAMInit answers CAM_ERR_NOT_READY (N calls)
//   init-error           CAMInit fails (N calls)
//   probe                CAMProbe fails (N calls)
//   unplug               the camera is unplugged for N frames: probes, opens and every call on
//                        its handle fail with CAM_ERR_NO_DEVICE; plugged back, it opens anew
//   open                 CAMOpen fails (N calls)
//   incomplete           delivered frames are incomplete: half their bytes filled (N frames)
//   get, put             CAMGetFrame, CAMPutFrame fail (N calls)
//   control-unsupported  CAMSetControl answers CAM_ERR_UNSUPPORTED (N calls)
//   control-refused      CAMSetControl answers CAM_ERR_REFUSED (N calls)
//   control-error        CAMSetControl fails (N calls)
#pragma once
#include <string>
#include <vector>

#include "sdk/os/types.h"

enum CAMHostSourceKind { CAM_HOST_NONE, CAM_HOST_V4L2, CAM_HOST_FRAMES, CAM_HOST_SYNTH };
enum CAMHostRoutine {
    CAM_HOST_FOLLOW,
    CAM_HOST_STILL,
    CAM_HOST_ABSENT,
    CAM_HOST_SQUAT,
    CAM_HOST_JACKS,
    CAM_HOST_SCAN,
    CAM_HOST_ROUTINE_COUNT
};
enum CAMHostLimb { CAM_HOST_NO_LIMB, CAM_HOST_LEFT_ARM, CAM_HOST_RIGHT_ARM, CAM_HOST_LEFT_LEG, CAM_HOST_RIGHT_LEG };

struct CAMHostSource {
    CAMHostSourceKind kind = CAM_HOST_NONE;
    std::string path;  // v4l2: the device; frames: the folder
    CAMHostRoutine routine = CAM_HOST_FOLLOW;
    float lag = 0.0f;  // seconds
    CAMHostLimb limb = CAM_HOST_NO_LIMB;
};

// Parses a source as above; false with a message naming the accepted forms.
bool CAMHostParseSource(const char* text, CAMHostSource& source, std::string& error);
// The source as CAMHostParseSource takes it.
std::string CAMHostSourceText(const CAMHostSource& source);
const char* CAMHostRoutineName(CAMHostRoutine routine);
// The first /dev/video* that opens as a video capture device when `webcam`, else (and when
// there is none) synth:follow.
CAMHostSource CAMHostDefaultSource(bool webcam);
// The V4L2 devices that open as video capture devices, by number.
std::vector<std::string> CAMHostFindWebcams();

// Makes `source` the camera (closing an open one). A frames folder is read and checked now:
// false with "PATH: what is wrong" when it holds no usable frame or a raw file of partial frames;
// each damaged picture skipped adds a warning "PATH: why".
bool CAMHostSetSource(const CAMHostSource& source, std::vector<std::string>& warnings, std::string& error);
const CAMHostSource& CAMHostGetSource();

// Why the last CAMOpen failed (empty after a successful one).
const std::string& CAMHostGetError();
// Told why the camera cannot be had, once for each reason until a camera opens again: the open's
// error, or "NAME: unplugged" / "NAME: no camera connected" when the camera goes or is not there
// (these two count as one reason). Null (the default) tells nobody.
void CAMHostTellReasons(void (*tell)(const char* reason));
// The open camera's stream, as the camera gives it and, when the library converts it, as it is
// delivered: "yuy2 320x240 30fps", "mjpg 640x480 30fps, decoded and scaled to yuy2 320x240".
// Empty when no camera is open.
std::string CAMHostDescribeStream();

// False only when CAMGetFrame on the handle, called before the time base moves on, would certainly
// return no picture: no open camera there, no frame handed over to fill, or (with a fixed step) no
// picture due yet. True with a webcam or in real time. Scheduled faults are neither consulted nor
// used up (a fault only ever takes a picture away).
bool CAMHostFrameDue(s32 handle);

// ---- The synthetic player's pose -------------------------------------------------------------

// Joints of the figure, the player's own left and right.
enum CAMHostJoint {
    CAM_HOST_HEAD,  // the head's centre
    CAM_HOST_NECK,  // the neck's base, between the shoulders
    CAM_HOST_LEFT_SHOULDER,
    CAM_HOST_LEFT_ELBOW,
    CAM_HOST_LEFT_HAND,
    CAM_HOST_RIGHT_SHOULDER,
    CAM_HOST_RIGHT_ELBOW,
    CAM_HOST_RIGHT_HAND,
    CAM_HOST_LEFT_HIP,
    CAM_HOST_LEFT_KNEE,
    CAM_HOST_LEFT_FOOT,
    CAM_HOST_RIGHT_HIP,
    CAM_HOST_RIGHT_KNEE,
    CAM_HOST_RIGHT_FOOT,
    CAM_HOST_JOINT_COUNT
};

// A pose: each joint as fractions of the picture as the game shows it (mirrored: the player's
// left side appears on the left), x from the left, y from the top. Body sizes (limb thickness,
// the head, the clothes' stripes) follow the player's height: `height`, the player's height
// standing straight as a fraction of the picture's height, or when it is 0 the distance from the
// head to the feet (which shrinks as a knee comes up or the player crouches).
struct CAMHostPose {
    float x[CAM_HOST_JOINT_COUNT];
    float y[CAM_HOST_JOINT_COUNT];
    float height = 0.0f;
};

// The pose the `follow` routine copies from now on (the game hands one over each frame); stamped
// with the time base. Without a pose for the last quarter second the figure stands.
void CAMHostSetPose(const CAMHostPose& pose);
// The pose a routine takes `seconds` after the library started (limb and lag not applied); while
// the player is not in the picture (absent, the start of scan) a standing pose left of it.
CAMHostPose CAMHostRoutinePose(CAMHostRoutine routine, float seconds);

// The synthetic camera's picture of a routine `seconds` after the library started, as painted
// before the camera encodes it (the picture as the game shows it): width x height pixels R, G, B,
// A (A 255), rows top to bottom.
void CAMHostPaintRoutine(CAMHostRoutine routine, float seconds, int width, int height, u8* rgba);
// The figure of a pose alone, every part grown by `grow` body units (the player's height is 1):
// width x height pixels, white with alpha 255 where the figure lies, alpha 0 elsewhere.
void CAMHostPaintFigureMask(const CAMHostPose& pose, float grow, int width, int height, u8* rgba);
// The synthetic camera's instruction set: 1 SSE2, 2 AVX2 where the processor has it, 0 the best it
// has. Returns the set in use (1 or 2). Frames are the same with either.
int CAMHostSetSimd(int level);

// ---- Faults ------------------------------------------------------------------------------------

enum CAMHostFaultKind {
    CAM_FAULT_INIT_BUSY,
    CAM_FAULT_INIT_ERROR,
    CAM_FAULT_PROBE,
    CAM_FAULT_UNPLUG,
    CAM_FAULT_OPEN,
    CAM_FAULT_INCOMPLETE,
    CAM_FAULT_GET,
    CAM_FAULT_PUT,
    CAM_FAULT_CONTROL_UNSUPPORTED,
    CAM_FAULT_CONTROL_REFUSED,
    CAM_FAULT_CONTROL_ERROR,
    CAM_FAULT_KIND_COUNT
};

struct CAMHostFault {
    CAMHostFaultKind kind;
    long frame;  // the first frame it applies to
    long count;  // calls, frames delivered or (unplug) frames; -1 for good
};

bool CAMHostParseFault(const char* text, CAMHostFault& fault);
void CAMHostScheduleFault(const CAMHostFault& fault);
// Forgets every fault: an unplugged camera is plugged back in.
void CAMHostClearFaults();

// ---- V4L2 system calls ---------------------------------------------------------------------------

// The calls the webcam goes through: the system's, or a fake device's (tests).
struct CAMHostV4L2Calls {
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* arg);  // -1 with errno on failure
    void* (*mmap)(size_t length, int fd, long offset);       // MAP_FAILED on failure
    int (*munmap)(void* address, size_t length);
};
// Null: the system's calls.
void CAMHostSetV4L2Calls(const CAMHostV4L2Calls* calls);
