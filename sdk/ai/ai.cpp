/*
 * Produces sound output by mixing one frame of N stereo samples at a time and handing it out in
 * pieces of whatever size is asked for. Deliver is the single path out: Pull calls it from the
 * device's thread, AIHostRetrace by elapsed time and AIHostRender on demand, and it calls MixFrame
 * whenever the current frame is used up. Mixer position, files, captures and clock live in one
 * Output behind its mutex. That mutex is not recursive, so the helpers taking an Output expect it
 * held, while CloseDevice and TryDevice lock it themselves and must be called without it.
 */
#include "sdk/ai/ai.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "sdk/ax/ax.h"
#include "sdk/host/display.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"

namespace {

constexpr u32 N = AX_IN_SAMPLES_PER_FRAME;
constexpr u32 R = AX_RMT_SAMPLES_PER_FRAME;
constexpr const char* kNoDevice = "no audio device: sound is not heard (--audio-wav FILE writes it)";

// Here `clock` and an open device exclude each other: TryDevice clears the flag when a device
// takes over and CloseDevice sets it again, so the mix is not advanced by both at once.
struct Output {
    std::mutex mutex;
    bool clock = false;  // the time base paces the mix
    OSTime anchorTime = 0;
    u64 anchorFrames = 0;
    u64 out = 0;  // frames delivered
    // The frame being delivered: as the television gets it, and with the speakers for a device.
    s16 tv[2 * N] = {};
    s16 heard[2 * N] = {};
    // Frames of tv and heard already handed out. N means nothing is left, so the first Deliver
    // mixes before it copies.
    u32 used = N;
    // Last sample of each speaker's previous frame, from which the upsampling of the next frame
    // starts so that the frames join without a step.
    s16 speakerLast[WPAD_MAX_CONTROLLERS] = {};
    AIHostWavWriter tvWav;
    AIHostWavWriter remoteWav[WPAD_MAX_CONTROLLERS];
    std::vector<s16>* tvCapture = nullptr;
    std::vector<s16>* remoteCapture[WPAD_MAX_CONTROLLERS] = {};
    bool aiInit = false;
    bool exitHandler = false;
    u32 deviceDelay = 0;  // output frames the device's stream and buffer held at its last pull
};

Output& Out() {
    // Allocated once and never deleted, so the exit handler and the device's thread can still use
    // it while static objects are being destroyed.
    static Output* s_output = [] {
        HostAllocScope host;
        return new Output;
    }();
    return *s_output;
}

// The device, touched only by the main thread (the device's own thread runs Pull).
SDL_AudioDeviceID s_device = 0;
SDL_AudioStream* s_stream = nullptr;
SDL_AudioSpec s_deviceSpec{};
bool s_audioSubsystem = false;

// Mixes one frame; the speakers' samples go to their files and, upsampled, into what is heard.
void MixFrame(Output& o) {
    AXHostMixFrame(o.tv);
    std::memcpy(o.heard, o.tv, sizeof o.tv);
    for (s32 r = 0; r < WPAD_MAX_CONTROLLERS; ++r) {
        // One slot more than a frame: index 0 holds the previous frame's last sample and the new
        // samples follow from index 1.
        s16 speaker[R + 1];
        speaker[0] = o.speakerLast[r];
        const bool sound = WPADHostPlaySpeaker(r, speaker + 1, R);
        o.remoteWav[r].Write(speaker + 1, R);
        if (o.remoteCapture[r]) {
            HostAllocScope host;
            o.remoteCapture[r]->insert(o.remoteCapture[r]->end(), speaker + 1, speaker + 1 + R);
        }
        // A frame without sound is still mixed in when the one before ended off zero, so the
        // interpolation starts from that value instead of dropping it at once.
        if (sound || speaker[0] != 0) {
            // Output k lies at speaker position k * 3 / 16, one sample behind.
            for (u32 k = 0; k < N; ++k) {
                // This relies on R being N * 3 / 16, which keeps at + 1 within R. For k = 6 the
                // position is 18 / 16: at = 1 and frac = 2, so the output is speaker[1] plus 2/16
                // of the way to speaker[2].
                const u32 at = k * 3 / 16, frac = (k * 3) % 16;
                // The cast keeps the product signed; with an unsigned frac a falling step would
                // wrap. From 100 to 20 at frac 8 this gives 100 + (-80 * 8 / 16) = 60.
                const s32 v = speaker[at] + (speaker[at + 1] - speaker[at]) * static_cast<s32>(frac) / 16;
                for (int c = 0; c < 2; ++c)
                    o.heard[2 * k + c] = static_cast<s16>(std::clamp(o.heard[2 * k + c] + v, -32768, 32767));
            }
        }
        o.speakerLast[r] = speaker[R];
    }
    o.used = 0;
}

// Delivers `frames` output frames: the television's to its file, what is heard to `heard`.
void Deliver(Output& o, u64 frames, s16* heard) {
    // Each round takes what is left of the current frame. Asked for N + 4 frames with used = N, it
    // mixes and copies N, mixes again and copies 4, and leaves N - 4 for the next caller.
    while (frames > 0) {
        if (o.used == N) MixFrame(o);
        const u32 n = static_cast<u32>(std::min<u64>(frames, N - o.used));
        o.tvWav.Write(o.tv + 2 * o.used, n);
        // The vector may grow here, possibly on the device's thread, so the allocation is made
        // under HostAllocScope.
        if (o.tvCapture) {
            HostAllocScope host;
            o.tvCapture->insert(o.tvCapture->end(), o.tv + 2 * o.used, o.tv + 2 * (o.used + n));
        }
        if (heard) {
            std::memcpy(heard, o.heard + 2 * o.used, sizeof(s16) * 2 * n);
            heard += 2 * n;
        }
        o.used += n;
        o.out += n;
        frames -= n;
    }
}

// Anchors the present time to the frames already delivered, so that none are due at this instant
// and the time a device was pacing the mix is not made up in a burst.
void StartClock(Output& o) {
    o.clock = true;
    o.anchorTime = OSGetTime();
    o.anchorFrames = o.out;
}

void Pull(void*, Uint8* stream, int length) {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    // SDL asks for `length` bytes in the device's format, and the stream counts its converted
    // bytes the same way. Whole mixer frames are put in until that is covered, and the surplus
    // stays in the stream for the next pull. A failed put ends the loop, which could otherwise
    // spin without end.
    while (SDL_AudioStreamAvailable(s_stream) < length) {
        s16 frame[2 * N];
        Deliver(o, N, frame);
        if (SDL_AudioStreamPut(s_stream, frame, sizeof frame) != 0) break;
    }
    const int got = SDL_AudioStreamGet(s_stream, stream, length);
    // SDL_AudioStreamGet returns -1 on failure, which counts as zero bytes here; whatever was not
    // filled is cleared so that old buffer contents are not played.
    if (got < length) std::memset(stream + (got > 0 ? got : 0), 0, static_cast<size_t>(length - (got > 0 ? got : 0)));
    // What the stream keeps and the buffer just handed over are heard before the next mix.
    const int frameBytes = SDL_AUDIO_BITSIZE(s_deviceSpec.format) / 8 * s_deviceSpec.channels;
    if (frameBytes > 0 && s_deviceSpec.freq > 0) {
        // Device frames are converted to 32000 Hz output frames. At 48000 Hz with 4-byte frames,
        // 400 bytes left in the stream and a 4096-byte buffer make 100 + 1024 = 1124 device
        // frames, or 749 output frames.
        const u64 deviceFrames = static_cast<u64>(SDL_AudioStreamAvailable(s_stream) / frameBytes) + length / frameBytes;
        o.deviceDelay = static_cast<u32>(deviceFrames * AX_SAMPLE_RATE / static_cast<u64>(s_deviceSpec.freq));
    }
}

// The device is closed before the stream is freed, because a running Pull still uses the stream,
// and before the mutex is taken, because that Pull may be waiting for it and the close would then
// never return. Without a device it does nothing, so the clock keeps its anchor.
void CloseDevice() {
    if (!s_device) return;
    SDL_CloseAudioDevice(s_device);  // waits for a pull under way
    s_device = 0;
    SDL_FreeAudioStream(s_stream);
    s_stream = nullptr;
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.deviceDelay = 0;
    StartClock(o);
}

bool TryDevice() {
    HostAllocScope host;
    // SDL counts subsystem initialisations; the flag keeps repeated attempts to find a device from
    // adding to that count.
    if (!s_audioSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        s_audioSubsystem = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Pull;
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    if (!device) return false;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, AX_SAMPLE_RATE, have.format, have.channels, have.freq);
    if (!stream) {
        SDL_CloseAudioDevice(device);
        return false;
    }
    {
        // The clock stops in the same locked step that installs the stream, so AIHostRetrace
        // delivers nothing more once the device is to do the pulling.
        Output& o = Out();
        std::lock_guard<std::mutex> lock(o.mutex);
        o.clock = false;
        o.deviceDelay = 0;
        s_stream = stream;
        s_device = device;
        s_deviceSpec = have;
    }
    // SDL opens devices paused. Pull can run only from here on, when the stream and the format it
    // reads are in place.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// The device goes first so that no Pull is still writing when the files are closed.
void AtExit() {
    CloseDevice();
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.tvWav.Close();
    for (AIHostWavWriter& w : o.remoteWav) w.Close();
}

// The output runs: from now on its frames are due by the time base unless a device pulls them.
void Start(Output& o) {
    // A clock already running keeps its anchor, so opening a file or starting a capture midway
    // does not shift the frames due.
    if (!o.clock && !s_device) StartClock(o);
    VIHostSetAudioHook(AIHostRetrace);
    // atexit adds a handler on each call, so the flag, which AIHostShutdown leaves set, limits it
    // to one registration.
    if (!o.exitHandler) {
        o.exitHandler = true;
        std::atexit(AtExit);
    }
}

}  // namespace

void AIInit(u8*) {
    AXHostNoteCall("AIInit");
    Output& o = Out();
    {
        std::lock_guard<std::mutex> lock(o.mutex);
        if (o.aiInit) return;
        o.aiInit = true;
        Start(o);
    }
    if (HostDisplayIsHeadless()) return;
    HostSetAudioEventHook(AIHostDeviceEvent);
    AIHostOpenDevice();
}

bool AIHostOpenDevice() {
    if (s_device) return true;
    if (TryDevice()) return true;
    std::fprintf(stderr, "fitcoach: %s\n", kNoDevice);
    return false;
}

u32 AIHostDevice() { return s_device; }

void AIHostDeviceEvent(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    // In a removal event `which` is the id of an opened device and can be compared with s_device.
    // In an added event it is only an index, so the branch below ignores it and tries the default
    // device.
    if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture && s_device && e.adevice.which == s_device) {
        CloseDevice();
        std::fprintf(stderr, "fitcoach: the audio device went away: sound is not heard (--audio-wav FILE writes it)\n");
    } else if (e.type == SDL_AUDIODEVICEADDED && !e.adevice.iscapture && !s_device && AICheckInit()) {
        if (TryDevice()) std::fprintf(stderr, "fitcoach: sound is heard on the audio device\n");
    }
}

// Open files and captures go on, and the frame count is kept; only the device and the initialised
// flag go, so a later AIInit opens a device again.
void AIReset() {
    CloseDevice();
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.aiInit = false;
}

BOOL AICheckInit() {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.aiInit ? TRUE : FALSE;
}

bool AIHostOpenWav(const std::string& path, std::string& error) {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    HostAllocScope host;
    if (!o.tvWav.Open(path, AX_SAMPLE_RATE, 2, error)) return false;
    Start(o);
    return true;
}

bool AIHostOpenRemoteWav(int remote, const std::string& path, std::string& error) {
    if (remote < 0 || remote >= WPAD_MAX_CONTROLLERS) {
        error = "there is no remote " + std::to_string(remote) + " (0 to 3)";
        return false;
    }
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    HostAllocScope host;
    if (!o.remoteWav[remote].Open(path, AX_RMT_SAMPLE_RATE, 1, error)) return false;
    Start(o);
    return true;
}

void AIHostRetrace() {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (!o.clock) return;
    // An elapsed time of zero or less has to stop here: converted to unsigned it would turn into
    // an enormous number of frames due.
    const OSTime elapsed = OSGetTime() - o.anchorTime;
    if (elapsed <= 0) return;
    // The total is computed from the anchor each time, so rounding does not add up. Retraces 1/60
    // s apart give totals of 533, 1066 and 1600 frames, and so deliver 533, 533 and 534. The
    // 128-bit product keeps long runs from overflowing.
    const u64 due = o.anchorFrames + static_cast<u64>((static_cast<__int128>(elapsed) * AX_SAMPLE_RATE) / OS_TIMER_CLOCK);
    // After AIHostRender has run ahead of the clock nothing is due until the time base catches up.
    if (due > o.out) Deliver(o, due - o.out, nullptr);
}

void AIHostRender(u32 frames, s16* out) {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    Deliver(o, frames, out);
}

u64 AIHostFramesOut() {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.out;
}

u32 AIHostOutputDelay() {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    // While the clock runs no device holds any sound, so only the undelivered rest of the frame
    // counts. With used = N that rest is 0.
    return (N - o.used) + (o.clock ? 0 : o.deviceDelay);
}

// Only the pointers are kept: the vectors stay the caller's and must live until another call
// replaces them or AIHostShutdown drops them. A null `remotes` ends the capture of all speakers.
void AIHostCapture(std::vector<s16>* tv, std::vector<s16>* const* remotes) {
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.tvCapture = tv;
    for (s32 r = 0; r < WPAD_MAX_CONTROLLERS; ++r) o.remoteCapture[r] = remotes ? remotes[r] : nullptr;
    Start(o);
}

void AIHostShutdown() {
    CloseDevice();
    Output& o = Out();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.tvCapture = nullptr;
    for (auto& c : o.remoteCapture) c = nullptr;
    o.tvWav.Close();
    for (AIHostWavWriter& w : o.remoteWav) w.Close();
    // This has to follow CloseDevice, which starts the clock again when it closes a device.
    o.clock = false;
    o.out = 0;
    // Drops the undelivered rest of the last frame, so the next run begins with a freshly mixed
    // one.
    o.used = N;
    o.aiInit = false;
    std::memset(o.speakerLast, 0, sizeof o.speakerLast);
    VIHostSetAudioHook(nullptr);
}
