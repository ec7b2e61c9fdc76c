// Host implementation of the remote library's reading layer: one status record per sample.
//
// Each video retrace gives every connected remote one new sample; KPADRead hands out the
// samples since the last read, newest first, at most 16 (older ones are lost) and none when no
// retrace passed or the remote is absent, so runs repeat exactly. A button pressed and let go
// between two reads is held (and in trig) in the newest sample handed out, and let go (in
// release) in the next read's newest, so that a reader of the newest sample alone sees it.
// While the window's devices are the remotes, one read every 90 retraces has the pointer a hair
// (2/320) to the side, left and right in turn, as a remote in a hand is never still.
#pragma once
#include "sdk/wpad/wpad.h"

struct KPADVec2 {
    f32 x, y;
};
struct KPADVec3 {
    f32 x, y, z;
};

struct KPADStatus {
    u32 hold;          // buttons held (WPAD_BUTTON_*)
    u32 trig;          // held now, not in the previous sample
    u32 release;       // held in the previous sample, not now
    KPADVec3 acc;      // acceleration in g
    KPADVec2 pos;      // pointer: -1..1 across the picture (y downwards); beyond it off screen
    f32 dist;          // distance from the sensor bar in metres
    s8 dpd_valid_fg;   // above 0 while the pointer sees the sensor bar
    u8 dev_type;       // WPAD_DEV_*
    s8 wpad_err;       // WPAD_ERR_*
    KPADVec3 ex_acc;   // the stick extension's acceleration
    KPADVec2 ex_stick; // the stick extension's stick
};

constexpr s32 KPAD_MAX_READ_BUFS = 16;

// Connection changes: reason 0 connected, -1 disconnected.
typedef void (*KPADConnectCallback)(s32 chan, s32 reason);
// Pointer control: reason 1 when a switch on or off has completed.
typedef void (*KPADControlDpdCallback)(s32 chan, s32 reason);

void KPADInit();
// Copies the samples since the last read into buf, newest first; their number.
s32 KPADRead(s32 chan, KPADStatus* buf, u32 length);
void KPADSetConnectCallback(s32 chan, KPADConnectCallback callback);
void KPADSetControlDpdCallback(s32 chan, KPADControlDpdCallback callback);
// Switch the pointer on or off; the switch completes at the next retrace, with its callback.
void KPADEnableDPD(s32 chan);
void KPADDisableDPD(s32 chan);
