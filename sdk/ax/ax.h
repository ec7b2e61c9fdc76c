// Host implementation of the console's voice mixer.
//
// Voices play 16-bit PCM or the console's voice ADPCM from the game's memory, addressed by
// physical address (OSCachedToPhysical): PCM in samples (byte address / 2), ADPCM in nibbles
// (byte address * 2). An ADPCM frame is 8 bytes: a header byte (predictor index in the high
// nibble, scale exponent in the low one) and 14 four-bit samples, so every 16-nibble frame starts
// with 2 header nibbles; a voice starts 2 nibbles past its frame's header and reads the header of
// each further frame as it crosses into it. End addresses are inclusive. At the end a looping
// voice jumps to its loop address (an ADPCM voice reloads its predictor, scale and history from
// the loop record); any other voice stops there by itself.
//
// The mixer works in frames of 96 samples at 32000 Hz (3 ms). Each frame every running voice, in
// voice order, is read (resampled linearly by its 16.16 ratio, or not at all), scaled by its
// volume envelope, low-pass filtered (one pole) and added to the twelve buses of its mix record
// and, when its remote output is on, to the four remotes' outputs. The auxiliary-A bus goes to
// the registered callback (the reverb), whose return joins the main mix; auxiliary buses B and C
// have no callback here and are heard only as the surround fold below says. Then the surround
// channels are folded into the stereo output:
//   - stereo mode: the surround bus into left and right at -3 dB each;
//   - surround modes: the surround bus (rear left) into left, auxiliary C left (rear right) into
//     right; before the auxiliary-A callback its surround send joins its left and auxiliary B
//     surround (the rear right's send) its right.
// The remotes' outputs run at 6000 Hz (18 samples a frame, low-pass filtered first) into a ring
// read with AXRmtGetSamples and AXRmtAdvancePtr. Volumes are 16-bit with 0x8000 as unity; the
// deltas move them each sample.
//
// Locking: a frame is mixed with interrupts disabled (OSDisableInterrupts), and every call below
// takes the same lock, so a sequence of calls made with interrupts disabled never straddles a
// frame. The frame callback and the voice-loss callbacks run under that lock: they must take no
// other lock (set atomics and return).
//
// Addresses are checked: a voice whose current, loop or end address leaves the game's memory
// bank (or runs backwards) is stopped before it reads anything, with one message.
#pragma once
#include "sdk/os/types.h"

constexpr u32 AX_SAMPLE_RATE = 32000;
constexpr u32 AX_IN_SAMPLES_PER_FRAME = 96;
constexpr u32 AX_MAX_VOICES = 96;
constexpr u32 AX_RMT_SAMPLE_RATE = 6000;
constexpr u32 AX_RMT_SAMPLES_PER_FRAME = 18;
constexpr s32 AX_MAX_REMOTES = 4;

enum { AX_PB_STATE_STOP = 0, AX_PB_STATE_RUN = 1 };
enum { AX_PB_FORMAT_ADPCM = 0, AX_PB_FORMAT_PCM16 = 10 };
enum { AX_PB_LPF_OFF = 0, AX_PB_LPF_ON = 1 };
enum { AX_SRC_TYPE_NONE = 0, AX_SRC_TYPE_LINEAR = 1 };
enum { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1, AX_MODE_DPL2 = 2 };
// Priorities: a voice of higher priority may take the voice of a lower one; 31 is never taken.
enum { AX_PRIORITY_FREE = 0, AX_PRIORITY_LOWEST = 1, AX_PRIORITY_NODROP = 31 };

// The twelve bus volumes, each with its per-sample delta.
struct AXPBMIX {
    u16 vL;
    s16 vDeltaL;
    u16 vR;
    s16 vDeltaR;
    u16 vAuxAL;
    s16 vDeltaAuxAL;
    u16 vAuxAR;
    s16 vDeltaAuxAR;
    u16 vAuxBL;
    s16 vDeltaAuxBL;
    u16 vAuxBR;
    s16 vDeltaAuxBR;
    u16 vAuxCL;
    s16 vDeltaAuxCL;
    u16 vAuxCR;
    s16 vDeltaAuxCR;
    u16 vS;
    s16 vDeltaS;
    u16 vAuxAS;
    s16 vDeltaAuxAS;
    u16 vAuxBS;
    s16 vDeltaAuxBS;
    u16 vAuxCS;
    s16 vDeltaAuxCS;
};

// Per remote a main and an auxiliary volume (the auxiliary one has no effect here).
struct AXPBRMTMIX {
    u16 vMain0;
    s16 vDeltaMain0;
    u16 vAux0;
    s16 vDeltaAux0;
    u16 vMain1;
    s16 vDeltaMain1;
    u16 vAux1;
    s16 vDeltaAux1;
    u16 vMain2;
    s16 vDeltaMain2;
    u16 vAux2;
    s16 vDeltaAux2;
    u16 vMain3;
    s16 vDeltaMain3;
    u16 vAux3;
    s16 vDeltaAux3;
};

struct AXPBVE {
    u16 currentVolume;
    s16 currentDelta;
};

struct AXPBADDR {
    u16 loopFlag;
    u16 format;
    u16 loopAddressHi;
    u16 loopAddressLo;
    u16 endAddressHi;
    u16 endAddressLo;
    u16 currentAddressHi;
    u16 currentAddressLo;
};

// Eight predictor coefficient pairs (s16, 2048 = 1.0), gain, predictor and scale, history.
struct AXPBADPCM {
    u16 a[8][2];
    u16 gain;
    u16 pred_scale;
    u16 yn1;
    u16 yn2;
};

struct AXPBADPCMLOOP {
    u16 loop_pred_scale;
    u16 loop_yn1;
    u16 loop_yn2;
};

// The 16.16 ratio (input samples per output sample), the position between input samples and
// the last input samples.
struct AXPBSRC {
    u16 ratioHi;
    u16 ratioLo;
    u16 currentAddressFrac;
    u16 last_samples[4];
};

// One pole: y = (a0 * x + b0 * y1) >> 15.
struct AXPBLPF {
    u16 on;
    u16 yn1;
    u16 a0;
    u16 b0;
};

struct AXPB {
    u16 state;
    u16 srcSelect;
    u16 rmtOn;
    AXPBMIX mix;
    AXPBRMTMIX rmtMix;
    AXPBVE ve;
    AXPBADDR addr;
    AXPBADPCM adpcm;
    AXPBSRC src;
    AXPBADPCMLOOP adpcmLoop;
    AXPBLPF lpf;
};

// A voice. Read its fields with interrupts disabled; change them only through the calls below.
struct AXVPB;
typedef void (*AXVoiceCallback)(void* vpb);
struct AXVPB {
    u32 index;
    u32 priority;  // AX_PRIORITY_FREE while not acquired
    AXVoiceCallback callback;
    u32 userContext;
    AXPB pb;
};

typedef void (*AXUserCallback)();
// data: s32* buffers[3] (left, right, surround), 96 samples each, replaced by the effect's
// return.
typedef void (*AXAuxCallback)(void* data, void* context);

void AXInit();
// AXInit; the host has one mixing mode, so `mode` is only kept.
void AXInitEx(u32 mode);
void AXQuit();
BOOL AXIsInit();
AXUserCallback AXRegisterCallback(AXUserCallback callback);
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);
void AXGetAuxACallback(AXAuxCallback* callback, void** context);
void AXSetMode(u32 mode);
u32 AXGetMode();
// The output compressor and the volume ramps' step mode: recorded only (the host mixer has no
// compressor and always ramps per sample). Both survive AXQuit and AXInit.
void AXSetCompressor(u32 on);
void AXSetStepMode(u32 mode);

// A free voice, else the one of lowest priority below `priority` (the oldest among equals),
// whose callback is told first; null when there is none.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void AXFreeVoice(AXVPB* voice);
void AXSetVoicePriority(AXVPB* voice, u32 priority);
void AXSetVoiceState(AXVPB* voice, u16 state);
void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceLoop(AXVPB* voice, u16 loop);
void AXSetVoiceLoopAddr(AXVPB* voice, u32 address);
void AXSetVoiceEndAddr(AXVPB* voice, u32 address);
void AXSetVoiceCurrentAddr(AXVPB* voice, u32 address);
u32 AXGetVoiceCurrentAddr(const AXVPB* voice);
void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop);
void AXSetVoiceVe(AXVPB* voice, const AXPBVE* ve);
void AXSetVoiceSrcType(AXVPB* voice, u32 type);
void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
// The ratio is clamped to [1/512, 4].
void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio);
void AXSetVoiceMix(AXVPB* voice, const AXPBMIX* mix);
void AXSetVoiceRmtMix(AXVPB* voice, const AXPBRMTMIX* mix);
void AXSetVoiceRmtOn(AXVPB* voice, u16 on);
void AXSetVoiceLpf(AXVPB* voice, const AXPBLPF* lpf);
void AXSetVoiceLpfCoefs(AXVPB* voice, u16 a0, u16 b0);
// Coefficients of a one-pole low-pass whose corner lies at `frequency` Hz.
void AXGetLpfCoefs(u16 frequency, u16* a0, u16* b0);

// Up to `samples` of a remote's output not yet passed by AXRmtAdvancePtr; the count copied.
s32 AXRmtGetSamples(s32 chan, s16* buffer, s32 samples);
// Passes `samples` of every remote's output (at most what is there).
s32 AXRmtAdvancePtr(s32 samples);

// ---- Host side -------------------------------------------------------------------------------
// The records a voice's 64-byte big-endian channel header holds at bytes 16 (40 bytes) and 56
// (6 bytes), read by byte order.
void AXHostReadAdpcm(const u8* bytes, AXPBADPCM* adpcm);
void AXHostReadAdpcmLoop(const u8* bytes, AXPBADPCMLOOP* loop);
// Voices of the mixer, 1 to AX_MAX_VOICES (96 by default); taken at the next AXInit.
void AXHostSetVoiceCount(u32 count);
// A looping 16-bit voice told so clears each sample once it has read it, so that a ring its
// writer fills too late plays silence rather than its last pass again.
void AXHostSetClearPlayed(AXVPB* voice, BOOL clear);
// A looping voice's writer tells where what it has filled ends (`address`, on the loop, not
// included). A voice about to reach that end fades out over a mixer frame, as a stopped one does,
// and fades back in once its writer is ahead again: a ring filled too late makes no step. Told
// again after the voice's addresses are set.
void AXHostSetRingFilled(AXVPB* voice, u32 address);
// Mixes one frame: 96 stereo samples, interleaved left first, into `out`. Silence while the mixer is not
// started; false then.
bool AXHostMixFrame(s16* out);
// Frames mixed since AXInit.
u64 AXHostFrameCount();
// What AXInitEx, AXSetCompressor and AXSetStepMode recorded (-1: never called).
s32 AXHostInitMode();
s32 AXHostCompressor();
s32 AXHostStepMode();
// The audio start-up calls (AIInit, AXInit, AXInitEx, AXSetCompressor, MIXInit, AXSetStepMode)
// by name in the order made (at most 64 kept); the arguments are what the calls above recorded.
const char* const* AXHostCallLog(u32* count);
void AXHostNoteCall(const char* call);
void AXHostClearCallLog();
