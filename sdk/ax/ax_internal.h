// Between the voice calls (ax_voice.cpp), the frame (ax_mix.cpp) and the remotes' outputs
// (ax_rmt.cpp) of the host's voice mixer.
#pragma once
#include "sdk/ax/ax.h"
#include "sdk/os/os_thread.h"

namespace ax_internal {

// What the host keeps of a voice beside its public record.
struct VoiceHost {
    bool checked = false;   // addresses checked since they last changed
    const u8* bank = nullptr;  // host memory of the voice's bank and its first physical address
    u32 bankPhysical = 0;
    u32 srcPosition = 0;    // linear resampling: 16.16 position past the newest input sample
    bool clearPlayed = false;
    u64 acquired = 0;       // acquisition order, for taking voices
    bool fadeIn = false;    // stopped mid-wave where it stands: it comes back gradually
    s64 ahead = -1;         // a ring's samples its writer has filled past the position (-1: not told)
    bool starved = false;   // the ring ran dry: faded out until the writer is ahead again
};

// The mix buses of a frame, in the order their volumes lie in the mix record.
constexpr u32 kMixBuses = 12;

struct Mixer {
    bool init = false;
    u32 voiceCount = AX_MAX_VOICES;
    u32 nextVoiceCount = AX_MAX_VOICES;
    u32 mode = AX_MODE_STEREO;
    s32 initMode = -1;
    s32 compressor = -1;
    s32 stepMode = -1;
    u64 frames = 0;
    u64 acquisitions = 0;
    AXUserCallback frameCallback = nullptr;
    AXAuxCallback auxA = nullptr;
    void* auxAContext = nullptr;
    AXVPB voices[AX_MAX_VOICES] = {};
    VoiceHost host[AX_MAX_VOICES];
    // What voices stopped mid-wave still give, fading, to the next frame.
    s32 tail[kMixBuses][AX_IN_SAMPLES_PER_FRAME] = {};
    s32 rmtTail[AX_MAX_REMOTES][AX_IN_SAMPLES_PER_FRAME] = {};
    bool tailPending = false;
};
Mixer& GetMixer();

// Interrupts disabled for the scope's length.
struct IrqScope {
    BOOL level = OSDisableInterrupts();
    ~IrqScope() { OSRestoreInterrupts(level); }
    IrqScope() = default;
    IrqScope(const IrqScope&) = delete;
    IrqScope& operator=(const IrqScope&) = delete;
};

inline u32 Join(u16 hi, u16 lo) { return (static_cast<u32>(hi) << 16) | lo; }
inline void Split(u32 v, u16& hi, u16& lo) {
    hi = static_cast<u16>(v >> 16);
    lo = static_cast<u16>(v);
}

// A voice set to a new position: nothing to come back from, and its ring's writer tells again.
inline void ForgetRing(VoiceHost& h) {
    h.fadeIn = false;
    h.ahead = -1;
    h.starved = false;
}

// The voice's addresses must be checked again before it plays.
inline void Touch(AXVPB* v) { GetMixer().host[v->index].checked = false; }

// A sample x within 16 bits times its gain g of 0 to 0xFFFF: (x g + 0x4000) >> 15. ScaleSamples
// scales x's first n samples in place, each clamped to 16 bits; SendSamples adds a frame of them
// to a bus.
void ScaleSamples(s32* x, const s32* gains, u32 n);
void SendSamples(s32* bus, const s32* x, const s32* gains);

// Mixes one running voice into the frame's buses (12 mix buses, 4 remote buses); `fade`, when
// given, scales its samples after the envelope.
void MixVoice(AXVPB& v, VoiceHost& h, s32 (*bus)[AX_IN_SAMPLES_PER_FRAME], s32 (*rmt)[AX_IN_SAMPLES_PER_FRAME],
              const s32* fade = nullptr);

// A running voice stops (or is freed or taken) between frames: what it would play in the next
// frame is mixed there, fading to nothing over the frame (3 ms), so that no stop makes a step
// larger than the wave's own. The voice itself is not moved; `resumable`: a voice that runs again
// from where it stands comes back over a frame.
void EndVoiceSmoothly(AXVPB& v, bool resumable);

// The remotes' outputs: one frame of each remote's 32000 Hz bus, filtered and taken down to
// 18 samples at 6000 Hz into the ring; and the ring's reset.
void PushRemoteFrame(s32 (*rmt)[AX_IN_SAMPLES_PER_FRAME]);
void ResetRemotes();

}  // namespace ax_internal
