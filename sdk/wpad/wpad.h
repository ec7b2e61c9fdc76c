// Host implementation of the remote-controller library: four channels, each with a remote that
// may carry an extension, probed for its kind, with a pointer (the sensor-bar camera) that is
// switched on and off and a rumble motor.
//
// The remotes' state comes from the host's sources (wpad_host.h): input scripts, or the
// window's keyboard, mouse and game controllers; without either, remote 0 is a plain remote
// pointing at the centre. It moves at video retraces: each retrace gives every connected remote
// one new sample, which the KPAD layer (kpad.h) hands out.
#pragma once
#include "sdk/os/types.h"

constexpr s32 WPAD_MAX_CONTROLLERS = 4;

// Results of WPADProbe and error codes of the samples.
enum {
    WPAD_ERR_NONE = 0,
    WPAD_ERR_NO_CONTROLLER = -1,
    WPAD_ERR_BUSY = -2,
    WPAD_ERR_TRANSFER = -3,
    WPAD_ERR_INVALID = -4,
};

// Device kinds.
enum {
    WPAD_DEV_REMOTE = 0,         // a remote alone
    WPAD_DEV_STICK = 1,          // a remote with a stick extension
    WPAD_DEV_CLASSIC = 2,        // a remote with a pad extension
    WPAD_DEV_UNSUPPORTED = 252,  // an extension the game does not support
    WPAD_DEV_NOT_FOUND = 253,
    WPAD_DEV_UNKNOWN = 255,      // connected, not yet identified
};

// Button bits of the held, pressed and released masks.
enum : u32 {
    WPAD_BUTTON_LEFT = 0x0001,
    WPAD_BUTTON_RIGHT = 0x0002,
    WPAD_BUTTON_DOWN = 0x0004,
    WPAD_BUTTON_UP = 0x0008,
    WPAD_BUTTON_PLUS = 0x0010,
    WPAD_BUTTON_2 = 0x0100,
    WPAD_BUTTON_1 = 0x0200,
    WPAD_BUTTON_B = 0x0400,
    WPAD_BUTTON_A = 0x0800,
    WPAD_BUTTON_MINUS = 0x1000,
    WPAD_BUTTON_Z = 0x2000,  // the stick extension's
    WPAD_BUTTON_C = 0x4000,  // the stick extension's
    WPAD_BUTTON_HOME = 0x8000,
};

// Data formats the game asks for, by device kind.
enum { WPAD_FMT_REMOTE = 2, WPAD_FMT_STICK = 5, WPAD_FMT_CLASSIC = 8 };

// WPADGetStatus: the library is ready.
constexpr s32 WPAD_STATE_READY = 3;

typedef void* (*WPADAlloc)(u32 size);
typedef u8 (*WPADFree)(void* ptr);

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
// The allocator pair registered last.
WPADAlloc WPADHostGetAlloc();
WPADFree WPADHostGetFree();

s32 WPADGetStatus();
// WPAD_ERR_NONE with the device kind, WPAD_ERR_NO_CONTROLLER when the channel is empty.
s32 WPADProbe(s32 chan, u32* type);
void WPADSetDataFormat(s32 chan, u32 format);
u32 WPADGetDataFormat(s32 chan);
void WPADControlMotor(s32 chan, u32 on);
// Drops the remote's connection (it connects again when its source says so).
void WPADDisconnect(s32 chan);
BOOL WPADIsDpdEnabled(s32 chan);

// ---- Speaker ---------------------------------------------------------------------------------
// A connected remote's speaker is on (an input script can turn it off and on again; a new
// connection turns it on). It plays at 6000 Hz what WPADSendStreamData sends: the speaker
// encoder's 4-bit codes (sdk/wenc), two samples a byte.
BOOL WPADIsSpeakerEnabled(s32 chan);
// WPAD_ERR_NONE when the speaker took the data; WPAD_ERR_NO_CONTROLLER without a remote,
// WPAD_ERR_INVALID for a bad channel or data or a speaker that is off.
s32 WPADSendStreamData(s32 chan, const void* data, u16 length);
