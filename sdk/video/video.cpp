#include "sdk/video/video.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sdk/av/av_host.h"
#include "sdk/ax/ax.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/os/os_time.h"
#include "sdk/video/video_alloc.h"

namespace {

VIDMEMALLOC s_alloc = nullptr;
VIDMEMFREE s_free = nullptr;
VIDSNDSYSOPEN s_soundOpen = nullptr;
char s_error[256] = "";

constexpr int kIoBufferSize = 32768;
constexpr u32 kDiscChunk = 65536;  // a multiple of the drive's 32-byte length unit

void* KitAlloc(u32 bytes) {
    if (s_alloc) return s_alloc(bytes);
    return std::aligned_alloc(32, (bytes + 31u) & ~31u);
}

void KitFree(void* p) {
    if (!p) return;
    if (s_free)
        s_free(p);
    else
        std::free(p);
}

void SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_error, sizeof s_error, format, args);
    va_end(args);
}

const char* AvText(int code, char (&text)[128]) {
    if (AVHost().av_strerror(code, text, sizeof text) < 0) std::snprintf(text, sizeof text, "error %d", code);
    return text;
}

}  // namespace

struct VIDINTERNAL {
    // Where the bytes come from: memory, or a disc file read in chunks.
    const u8* memory = nullptr;
    DVDFileInfo disc;
    bool discOpen = false;
    u8* chunk = nullptr;  // the disc chunk at chunkOffset, chunkBytes of it valid
    s64 chunkOffset = -1;
    s32 chunkBytes = 0;
    s64 size = 0;
    s64 position = 0;
    VID* owner = nullptr;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    u8* rgb = nullptr;  // the picture as the scaler converts it, 8-bit RGBA rows rgbStride apart
    int rgbStride = 0;
    bool pending = false;  // frame holds the picture the next VidDoFrame delivers
    bool drained = false;  // the demuxer reached its end
    bool flushed = false;  // and the picture decoder was told
    s64 firstPts = 0;
    AVRational timeBase = {1, 1};

    VIDFRAMEBUFFERS* buffers = nullptr;
    OSTime start = 0;  // when frame 1 was due
    OSTime pausedAt = 0;
    s32 volume[VID_TRACKS] = {VID_FULL_VOLUME, VID_FULL_VOLUME};

    // Picture packets read ahead while looking for the sound that goes with the frames.
    AVPacket* queued[64] = {};
    int queueHead = 0, queueCount = 0;
    // The sound track, converted to the mixer's rate in stereo: samples numbered on the movie's
    // clock at AX_SAMPLE_RATE (0 at frame 1 of the first round).
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1, resamplerRate = 0;
    AVChannelLayout resamplerLayout = {};
    s16* sound = nullptr;  // interleaved, not yet in the rings
    size_t pendingCount = 0, pendingCapacity = 0;  // stereo samples
    s64 pendingStart = 0;    // the clock's number of pending[0]
    s64 nextSample = -1;     // where the next decoded samples follow on, -1 after a jump
    s64 roundBase = 0;       // the clock's number of the current round's first sample
    // The two voices (left, right) playing looping rings in the game's memory. Played samples
    // are counted by the mixer's frames while the voices run; the clock's sample `played +
    // clockAtStart` is the one the voices play next.
    AXVPB* voices[2] = {};
    u32 voiceTag = 0;
    s16* rings[2] = {};
    OSHeapHandle ringHeap = -1;
    bool voicesRunning = false;
    bool audioStarted = false;
    u64 playedBase = 0;
    u64 framesAtRun = 0;
    s64 clockAtStart = 0;
    s64 fadeIn = 0;  // samples still to rise: sound that starts elsewhere than at silence rises
    bool audioBroken = false;
};

namespace {

// ---- Reading -----------------------------------------------------------------------------------

bool DiscFault() {
    const s32 status = DVDGetDriveStatus();
    return status < 0 || status > DVD_STATE_WAITING;
}

// The chunk holding `offset`, read from the disc; false on a disc fault or a refused read.
bool LoadChunk(VIDINTERNAL& in, s64 offset) {
    const s64 base = offset / kDiscChunk * kDiscChunk;
    if (in.chunkOffset == base) return true;
    in.chunkOffset = -1;
    if (in.owner->ReadError) return false;
    if (!DVDReadAsyncPrio(&in.disc, in.chunk, static_cast<s32>(kDiscChunk), static_cast<s32>(base), nullptr, 2)) {
        in.owner->ReadError = 1;
        return false;
    }
    for (;;) {
        const s32 status = DVDGetFileInfoStatus(&in.disc);
        if (status == DVD_STATE_END) break;
        if (status < 0 || DiscFault()) {
            // The read stays queued until the movie is closed; the caller reopens it.
            in.owner->ReadError = 1;
            return false;
        }
    }
    in.chunkBytes = in.disc.cb.transferredSize;
    if (in.chunkBytes < 0) {
        in.owner->ReadError = 1;
        return false;
    }
    in.chunkOffset = base;
    return true;
}

int Read(void* opaque, uint8_t* out, int bytes) {
    VIDINTERNAL& in = *static_cast<VIDINTERNAL*>(opaque);
    if (in.position >= in.size) return AVERROR_EOF;
    const s64 left = in.size - in.position;
    int n = static_cast<int>(left < bytes ? left : bytes);
    if (in.memory) {
        std::memcpy(out, in.memory + in.position, static_cast<size_t>(n));
    } else {
        if (!LoadChunk(in, in.position)) return AVERROR(EIO);
        const s64 within = in.position - in.chunkOffset;
        const s64 have = in.chunkBytes - within;
        if (have <= 0) return AVERROR(EIO);
        if (n > have) n = static_cast<int>(have);
        std::memcpy(out, in.chunk + within, static_cast<size_t>(n));
    }
    in.position += n;
    return n;
}

// A movie is its own bytes: a container that names other files or addresses (a concatenation
// list, a playlist, a numbered picture pattern) gets nothing opened for it.
int OpenNothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

int64_t Seek(void* opaque, int64_t offset, int whence) {
    VIDINTERNAL& in = *static_cast<VIDINTERNAL*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return in.size;
        case SEEK_SET: break;
        case SEEK_CUR: offset += in.position; break;
        case SEEK_END: offset += in.size; break;
        default: return AVERROR(EINVAL);
    }
    if (offset < 0 || offset > in.size) return AVERROR(EINVAL);
    in.position = offset;
    return offset;
}

// ---- Decoding ----------------------------------------------------------------------------------

AVCodecContext* OpenDecoder(const AVStream* stream, int& error) {
    const AVCodec* codec = AVHost().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    AVCodecContext* context = AVHost().avcodec_alloc_context3(codec);
    if (!context) {
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    context->thread_count = 1;  // the same pictures on every machine
    error = AVHost().avcodec_parameters_to_context(context, stream->codecpar);
    if (error >= 0) error = AVHost().avcodec_open2(context, codec, nullptr);
    if (error < 0) AVHost().avcodec_free_context(&context);
    return context;
}

// 0-based frame index of a presentation time.
s64 FrameIndex(const VIDINTERNAL& in, const VID& vid, s64 pts) {
    const AVRational period = {static_cast<int>(vid.FrameRateDiv), static_cast<int>(vid.FrameRate)};
    return AVHost().av_rescale_q(pts - in.firstPts, in.timeBase, period);
}


// ---- Sound -------------------------------------------------------------------------------------

OSTime FrameDue(const VID& vid, u32 frame);

constexpr u32 kRing = 16384;                 // samples a channel: about half a second
constexpr size_t kMaxPending = 10 * AX_SAMPLE_RATE;  // read ahead at most 10 seconds
constexpr s64 kJump = AX_SAMPLE_RATE / 10;   // a gap in the time stamps above 100 ms is kept
constexpr s64 kFadeIn = AX_SAMPLE_RATE / 200;  // 5 ms: the rise of sound that does not start at silence
constexpr s32 kQuietStart = 256;  // a start this near silence is no click: it plays as it is
constexpr u32 kVoicePriority = 30;
const double kMonoToStereo[2] = {1.0, 1.0};
u32 s_voiceTags = 0;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("fitcoach: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

void VoiceLost(void* voice) {
    // Taken by a sound of higher priority: the movie's sound stops.
    static_cast<AXVPB*>(voice)->userContext = 0;
}

bool Ours(const VIDINTERNAL& in, int c) {
    const AXVPB* v = in.voices[c];
    return v && v->priority == kVoicePriority && v->callback == VoiceLost && v->userContext == in.voiceTag;
}

bool HaveVoices(const VIDINTERNAL& in) { return Ours(in, 0) && Ours(in, 1); }

// The movie's clock in samples now.
s64 ClockSample(const VIDINTERNAL& in) {
    return in.roundBase + static_cast<s64>((static_cast<__int128>(OSGetTime() - in.start) * AX_SAMPLE_RATE) / OS_TIMER_CLOCK);
}

// Samples the voices have played (interrupts disabled by the caller).
u64 Played(const VIDINTERNAL& in) {
    return in.playedBase + (in.voicesRunning ? (AXHostFrameCount() - in.framesAtRun) * AX_IN_SAMPLES_PER_FRAME : 0);
}

void ApplyVolume(VIDINTERNAL& in) {
    if (!HaveVoices(in)) return;
    const s32 volume = in.volume[0];
    const u16 level = static_cast<u16>(volume < 0 ? 0 : volume > 0xFFFF ? 0xFFFF : volume);  // 32768 is unity
    for (int c = 0; c < 2; ++c) {
        AXPBMIX mix{};
        (c == 0 ? mix.vL : mix.vR) = level;
        AXSetVoiceMix(in.voices[c], &mix);
    }
}

void RunVoices(VIDINTERNAL& in, bool run) {
    if (!HaveVoices(in) || run == in.voicesRunning) return;
    const BOOL level = OSDisableInterrupts();
    if (run) {
        in.framesAtRun = AXHostFrameCount();
    } else {
        in.playedBase = Played(in);
    }
    in.voicesRunning = run;
    for (AXVPB* v : in.voices) AXSetVoiceState(v, run ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
    OSRestoreInterrupts(level);
}

void FreeVoices(VIDINTERNAL& in) {
    for (int c = 0; c < 2; ++c) {
        if (Ours(in, c)) AXFreeVoice(in.voices[c]);
        in.voices[c] = nullptr;
        if (in.rings[c]) OSFreeToHeap(in.ringHeap, in.rings[c]);
        in.rings[c] = nullptr;
    }
    in.voicesRunning = false;
}

// Two voices over looping rings of silence, stopped, at the movie's track volume. False (the
// movie silent) when the mixer is not running or has no voice or memory for them.
bool AcquireVoices(VIDINTERNAL& in) {
    if (!AXIsInit()) return false;
    in.ringHeap = __OSCurrHeap;
    in.voiceTag = ++s_voiceTags ? s_voiceTags : ++s_voiceTags;
    for (int c = 0; c < 2; ++c) {
        in.rings[c] = in.ringHeap >= 0 ? static_cast<s16*>(OSAllocFromHeap(in.ringHeap, kRing * sizeof(s16))) : nullptr;
        in.voices[c] = in.rings[c] ? AXAcquireVoice(kVoicePriority, VoiceLost, in.voiceTag) : nullptr;
        if (!in.voices[c]) {
            FreeVoices(in);
            return false;
        }
        std::memset(in.rings[c], 0, kRing * sizeof(s16));
        const u32 first = OSCachedToPhysical(in.rings[c]) / 2, last = first + kRing - 1;
        AXPBADDR addr{};
        addr.format = AX_PB_FORMAT_PCM16;
        addr.loopFlag = 1;
        addr.loopAddressHi = addr.currentAddressHi = static_cast<u16>(first >> 16);
        addr.loopAddressLo = addr.currentAddressLo = static_cast<u16>(first);
        addr.endAddressHi = static_cast<u16>(last >> 16);
        addr.endAddressLo = static_cast<u16>(last);
        AXSetVoiceAddr(in.voices[c], &addr);
        AXSetVoiceSrcType(in.voices[c], AX_SRC_TYPE_NONE);
        const AXPBVE ve{0x8000, 0};
        AXSetVoiceVe(in.voices[c], &ve);
        AXHostSetClearPlayed(in.voices[c], TRUE);  // a ring filled too late plays silence
    }
    ApplyVolume(in);
    return true;
}

// Back to the rings' start, silent: the sound starts again at the next frame shown.
void ResetSound(VIDINTERNAL& in) {
    RunVoices(in, false);
    in.audioStarted = false;
    in.pendingCount = 0;
    in.nextSample = -1;
    if (in.resampler) AVHost().swr_init(in.resampler);  // drops what it held
    if (!HaveVoices(in)) return;
    for (int c = 0; c < 2; ++c) {
        std::memset(in.rings[c], 0, kRing * sizeof(s16));
        AXSetVoiceCurrentAddr(in.voices[c], OSCachedToPhysical(in.rings[c]) / 2);
    }
    in.playedBase = 0;
}

void StopSound(VIDINTERNAL& in, const char* why) {
    Say("the movie's sound track cannot be played (%s): the movie goes on silent", why);
    in.audioBroken = true;
    FreeVoices(in);
    AVHost().avcodec_free_context(&in.audio);
    in.audioIndex = -1;
}

bool GrowPending(VIDINTERNAL& in, size_t more) {
    if (in.pendingCount + more <= in.pendingCapacity) return true;
    const size_t capacity = (in.pendingCount + more) * 2;
    void* grown = AVHost().av_realloc(in.sound, capacity * 2 * sizeof(s16));
    if (!grown) return false;
    in.sound = static_cast<s16*>(grown);
    in.pendingCapacity = capacity;
    return true;
}

// Converts a decoded sound frame to the mixer's rate in stereo and appends it to what waits.
void TakeSoundFrame(VIDINTERNAL& in, const AVFrame& frame) {
    AVChannelLayout layout = {};
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame.ch_layout.nb_channels > 0)
        AVHost().av_channel_layout_copy(&layout, &frame.ch_layout);
    else
        AVHost().av_channel_layout_default(&layout, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 1);
    if (!in.resampler || in.resamplerFormat != frame.format || in.resamplerRate != frame.sample_rate ||
        AVHost().av_channel_layout_compare(&layout, &in.resamplerLayout) != 0) {
        AVHost().swr_free(&in.resampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (frame.sample_rate <= 0 ||
            AVHost().swr_alloc_set_opts2(&in.resampler, &stereo, AV_SAMPLE_FMT_S16, AX_SAMPLE_RATE, &layout,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
            // A single channel is heard at its own level on both sides.
            (layout.nb_channels == 1 && AVHost().swr_set_matrix(in.resampler, kMonoToStereo, 1) < 0) ||
            AVHost().swr_init(in.resampler) < 0) {
            AVHost().av_channel_layout_uninit(&layout);
            StopSound(in, "its sample format cannot be converted");
            return;
        }
        in.resamplerFormat = frame.format;
        in.resamplerRate = frame.sample_rate;
        AVHost().av_channel_layout_uninit(&in.resamplerLayout);
        AVHost().av_channel_layout_copy(&in.resamplerLayout, &layout);
    }
    AVHost().av_channel_layout_uninit(&layout);

    // Where the frame lies on the movie's clock.
    const AVStream* stream = in.format->streams[in.audioIndex];
    const s64 pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    if (pts != AV_NOPTS_VALUE) {
        const AVRational clock = {1, static_cast<int>(AX_SAMPLE_RATE)};
        const s64 at = in.roundBase + AVHost().av_rescale_q(pts, stream->time_base, clock) -
                       AVHost().av_rescale_q(in.firstPts, in.timeBase, clock) - AVHost().swr_get_delay(in.resampler, AX_SAMPLE_RATE);
        if (in.nextSample < 0 || at > in.nextSample + kJump || at < in.nextSample - kJump) in.nextSample = at;
    } else if (in.nextSample < 0) {
        in.nextSample = in.roundBase;
    }
    const int most = AVHost().swr_get_out_samples(in.resampler, frame.nb_samples);
    if (most <= 0) return;
    if (in.pendingCount + static_cast<size_t>(most) > kMaxPending || !GrowPending(in, static_cast<size_t>(most))) return;
    if (in.pendingCount == 0) in.pendingStart = in.nextSample;
    // A jump leaves a gap of silence (or drops what overlaps).
    const s64 gap = in.nextSample - (in.pendingStart + static_cast<s64>(in.pendingCount));
    if (gap != 0) {
        in.pendingCount = 0;
        in.pendingStart = in.nextSample;
        in.fadeIn = kFadeIn;
    }
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(in.sound + 2 * in.pendingCount)};
    const int got = AVHost().swr_convert(in.resampler, out, most, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (got <= 0) return;
    in.pendingCount += static_cast<size_t>(got);
    in.nextSample += got;
}

void TakeSoundPacket(VIDINTERNAL& in, const AVPacket* packet) {
    if (!in.audio) return;
    const int sent = AVHost().avcodec_send_packet(in.audio, packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
        char text[128];
        StopSound(in, AvText(sent, text));
        return;
    }
    while (in.audio && AVHost().avcodec_receive_frame(in.audio, in.audioFrame) >= 0) {
        if (HaveVoices(in)) TakeSoundFrame(in, *in.audioFrame);
        AVHost().av_frame_unref(in.audioFrame);
    }
}

// The clock's sample up to which sound may be given to the voices: the end of the frame after
// the one shown last, so that a late picture never lets the sound run further ahead.
s64 SoundLimit(const VID& vid) {
    const VIDINTERNAL& in = *vid.internal;
    const u32 shown = vid.LastFrameNum ? vid.LastFrameNum : 1;
    const OSTime end = FrameDue(vid, shown + 2) - in.start;
    return in.roundBase + static_cast<s64>((static_cast<__int128>(end) * AX_SAMPLE_RATE) / OS_TIMER_CLOCK);
}

int ReadPacket(VIDINTERNAL& in);
// Moves the waiting sound into the rings, up to the limit and never over samples not yet played;
// reads ahead in the file (picture packets queued) while the sound does not reach the limit.
void FeedSound(VID& vid) {
    VIDINTERNAL& in = *vid.internal;
    if (!in.audioStarted || !HaveVoices(in)) return;
    const s64 limit = SoundLimit(vid);
    while (in.audio && !in.drained && in.queueCount < static_cast<int>(std::size(in.queued)) &&
           in.pendingStart + static_cast<s64>(in.pendingCount) < limit) {
        if (ReadPacket(in) < 0) break;
    }
    const BOOL level = OSDisableInterrupts();
    const s64 played = static_cast<s64>(Played(in)) + in.clockAtStart;  // the clock's next sample to play
    OSRestoreInterrupts(level);
    const s64 room = played + kRing - 2 * AX_IN_SAMPLES_PER_FRAME;
    // Late samples are dropped: the sound keeps to the pictures.
    if (in.pendingStart < played) {
        const s64 drop = std::min<s64>(played - in.pendingStart, static_cast<s64>(in.pendingCount));
        std::memmove(in.sound, in.sound + 2 * drop, (in.pendingCount - static_cast<size_t>(drop)) * 2 * sizeof(s16));
        in.pendingCount -= static_cast<size_t>(drop);
        in.pendingStart += drop;
        if (drop > 0) in.fadeIn = kFadeIn;  // the sound goes on mid-wave: it rises, with no step
    }
    const s64 upTo = std::min(limit, room);
    const s64 n = std::min<s64>(upTo - in.pendingStart, static_cast<s64>(in.pendingCount));
    if (n <= 0) return;
    if (in.fadeIn == kFadeIn && std::abs(in.sound[0]) < kQuietStart && std::abs(in.sound[1]) < kQuietStart) in.fadeIn = 0;
    for (s64 i = 0; i < n; ++i) {
        const u64 at = static_cast<u64>(in.pendingStart + i - in.clockAtStart) % kRing;
        const s32 gain = in.fadeIn > 0 ? static_cast<s32>(kFadeIn - in.fadeIn--) : static_cast<s32>(kFadeIn);
        in.rings[0][at] = static_cast<s16>(in.sound[2 * i] * gain / kFadeIn);
        in.rings[1][at] = static_cast<s16>(in.sound[2 * i + 1] * gain / kFadeIn);
    }
    in.pendingCount -= static_cast<size_t>(n);
    std::memmove(in.sound, in.sound + 2 * n, in.pendingCount * 2 * sizeof(s16));
    in.pendingStart += n;
    // Where the rings' sound ends: reached before the next fill, the voices fade out there.
    const u32 end = static_cast<u32>(static_cast<u64>(in.pendingStart - in.clockAtStart) % kRing);
    for (int c = 0; c < 2; ++c) AXHostSetRingFilled(in.voices[c], OSCachedToPhysical(in.rings[c]) / 2 + end);
}

// The frame shown first (or first again after a jump) starts the voices on the movie's clock.
void StartSound(VID& vid) {
    VIDINTERNAL& in = *vid.internal;
    if (in.audioStarted || !HaveVoices(in)) return;
    in.audioStarted = true;
    in.clockAtStart = ClockSample(in);
    in.playedBase = 0;
    in.fadeIn = kFadeIn;  // the track's first samples may lie mid-wave (cut by the coding)
    FeedSound(vid);
    if (!vid.Paused) RunVoices(in, true);
}

constexpr int kQueue = 64;

// Reads the file's next packet: sound goes to the sound decoder, a picture packet to the queue.
// 0; AVERROR_EOF at the end (drained is set then); another averror.
int ReadPacket(VIDINTERNAL& in) {
    const int result = AVHost().av_read_frame(in.format, in.packet);
    if (result == AVERROR_EOF) in.drained = true;
    if (result < 0) return result;
    if (in.packet->stream_index == in.videoIndex && in.queueCount < kQueue) {
        AVPacket* queued = AVHost().av_packet_alloc();
        if (!queued) {
            AVHost().av_packet_unref(in.packet);
            return AVERROR(ENOMEM);
        }
        AVHost().av_packet_move_ref(queued, in.packet);
        in.queued[(in.queueHead + in.queueCount++) % kQueue] = queued;
        return 0;
    }
    if (in.packet->stream_index == in.audioIndex) TakeSoundPacket(in, in.packet);
    AVHost().av_packet_unref(in.packet);
    return 0;
}

void ClearQueue(VIDINTERNAL& in) {
    for (; in.queueCount > 0; --in.queueCount, in.queueHead = (in.queueHead + 1) % kQueue)
        AVHost().av_packet_free(&in.queued[in.queueHead]);
    in.queueHead = 0;
}

// The next picture of the decoder into in.frame; an averror (AVERROR_EOF past the last one).
int NextPicture(VIDINTERNAL& in) {
    for (;;) {
        int result = AVHost().avcodec_receive_frame(in.video, in.frame);
        if (result != AVERROR(EAGAIN)) return result;
        if (in.queueCount > 0) {
            AVPacket* packet = in.queued[in.queueHead];
            in.queued[in.queueHead] = nullptr;
            in.queueHead = (in.queueHead + 1) % kQueue;
            --in.queueCount;
            result = AVHost().avcodec_send_packet(in.video, packet);
            AVHost().av_packet_free(&packet);
            if (result < 0 && result != AVERROR_INVALIDDATA) return result;
            continue;
        }
        if (in.drained) {
            if (in.flushed) return AVERROR_EOF;
            in.flushed = true;
            AVHost().avcodec_send_packet(in.video, nullptr);
            continue;
        }
        result = ReadPacket(in);
        if (result < 0 && result != AVERROR_EOF) return result;
    }
}

// Back to the key frame at or before pts, decoders emptied.
int Rewind(VIDINTERNAL& in, s64 pts) {
    in.pending = false;
    in.drained = false;
    in.flushed = false;
    ClearQueue(in);
    in.nextSample = -1;
    const int result = AVHost().av_seek_frame(in.format, in.videoIndex, pts, AVSEEK_FLAG_BACKWARD);
    AVHost().avcodec_flush_buffers(in.video);
    if (in.audio) AVHost().avcodec_flush_buffers(in.audio);
    return result;
}

// Counts the pictures (packets of the picture stream) and finds the first presentation time.
int Scan(VIDINTERNAL& in, u32& count) {
    count = 0;
    bool first = true;
    for (;;) {
        const int result = AVHost().av_read_frame(in.format, in.packet);
        if (result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        if (in.packet->stream_index == in.videoIndex) {
            ++count;
            const s64 pts = in.packet->pts != AV_NOPTS_VALUE ? in.packet->pts : in.packet->dts;
            if (pts != AV_NOPTS_VALUE && (first || pts < in.firstPts)) {
                in.firstPts = pts;
                first = false;
            }
        }
        AVHost().av_packet_unref(in.packet);
    }
}

// ---- Pictures ----------------------------------------------------------------------------------

bool IsYuv(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = AVHost().av_pix_fmt_desc_get(format);
    return desc && desc->nb_components >= 3 && !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

bool IsGrey(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = AVHost().av_pix_fmt_desc_get(format);
    return desc && desc->nb_components <= 2 && !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

// Whether the picture's samples span the full 0 .. 255: as marked, else as its format's convention
// (the JPEG formats, grey and RGB full, other YUV limited to 16 .. 235).
bool FullRange(const AVFrame& frame) {
    if (frame.color_range != AVCOL_RANGE_UNSPECIFIED) return frame.color_range == AVCOL_RANGE_JPEG;
    switch (frame.format) {
        case AV_PIX_FMT_YUVJ411P:
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ444P: return true;
        default: return !IsYuv(static_cast<AVPixelFormat>(frame.format));
    }
}

// A scaler from the picture's own format and range to full-range 8-bit RGBA of the same size.
SwsContext* Scaler(VIDINTERNAL& in, const AVFrame& frame) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame.format);
    in.scaler = AVHost().sws_getCachedContext(in.scaler, frame.width, frame.height, format, frame.width, frame.height,
                                     AV_PIX_FMT_RGBA, SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
                                     nullptr);
    if (!in.scaler || !IsYuv(format)) return in.scaler;
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    const int full = FullRange(frame) ? 1 : 0;
    if (AVHost().sws_getColorspaceDetails(in.scaler, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) < 0)
        return nullptr;
    if ((srcRange != full || dstRange != 1) &&
        AVHost().sws_setColorspaceDetails(in.scaler, inverse, full, table, 1, brightness, contrast, saturation) < 0)
        return nullptr;
    return in.scaler;
}

// 0 .. 255 to n bits, rounded to the nearest.
inline u32 ToBits(u32 v, u32 max) { return (v * max + 127) / 255; }

// Converts the picture into the frame buffer (same size). False when the scaler cannot take it.
bool ConvertPicture(VIDINTERNAL& in, const AVFrame& frame, VIDFRAMEBUFFERS& out) {
    const int stride = (frame.width * 4 + 63) & ~63;
    if (!in.rgb) {
        in.rgb = static_cast<u8*>(AVHost().av_malloc(static_cast<size_t>(stride) * frame.height));
        in.rgbStride = stride;
    }
    if (!in.rgb || in.rgbStride != stride || !Scaler(in, frame)) return false;
    uint8_t* planes[4] = {in.rgb, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (AVHost().sws_scale(in.scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) != frame.height)
        return false;
    // The scaler reads grey as full range whatever the picture says: limited grey is stretched here.
    const bool stretch = IsGrey(static_cast<AVPixelFormat>(frame.format)) && !FullRange(frame);
    u8 level[256];
    for (int v = 0; v < 256; ++v) {
        const int full = stretch ? ((v - 16) * 255 + 109) / 219 : v;
        level[v] = static_cast<u8>(full < 0 ? 0 : full > 255 ? 255 : full);
    }
    for (int y = 0; y < frame.height; ++y) {
        const u8* src = in.rgb + static_cast<size_t>(y) * stride;
        u8* dst = out.Linear + static_cast<size_t>(y) * out.Stride;
        for (int x = 0; x < frame.width; ++x, src += 4, dst += 2) {
            const u32 texel = ToBits(level[src[0]], 31) << 11 | ToBits(level[src[1]], 63) << 5 | ToBits(level[src[2]], 31);
            dst[0] = static_cast<u8>(texel >> 8);
            dst[1] = static_cast<u8>(texel);
        }
    }
    return true;
}

void Destroy(VID* vid) {
    if (!vid) return;
    VIDINTERNAL* in = vid->internal;
    if (in) {
        FreeVoices(*in);
        ClearQueue(*in);
        AVHost().swr_free(&in->resampler);
        AVHost().av_channel_layout_uninit(&in->resamplerLayout);
        AVHost().av_freep(&in->sound);
        AVHost().sws_freeContext(in->scaler);
        AVHost().av_freep(&in->rgb);
        AVHost().av_packet_free(&in->packet);
        AVHost().av_frame_free(&in->frame);
        AVHost().av_frame_free(&in->audioFrame);
        AVHost().avcodec_free_context(&in->video);
        AVHost().avcodec_free_context(&in->audio);
        AVHost().avformat_close_input(&in->format);
        if (in->io) {
            AVHost().av_freep(&in->io->buffer);
            AVHost().avio_context_free(&in->io);
        }
        if (in->discOpen) DVDClose(&in->disc);
        KitFree(in->chunk);
        in->~VIDINTERNAL();
        KitFree(in);
    }
    KitFree(vid);
}

OSTime FrameDue(const VID& vid, u32 frame) {
    const s64 ticks = static_cast<s64>(frame - 1) * OS_TIMER_CLOCK * vid.FrameRateDiv / vid.FrameRate;
    return vid.internal->start + ticks;
}

// Refuses the movie with a message. → null.
HVID Refuse(VID* vid, const char* what, int code) {
    char text[128];
    if (code)
        SetError("%s: %s", what, AvText(code, text));
    else
        SetError("%s", what);
    Destroy(vid);
    return nullptr;
}

}  // namespace

void VidSetMemory(VIDMEMALLOC alloc, VIDMEMFREE free) {
    s_alloc = alloc;
    s_free = free;
}

s32 VidOpenAX(u32) { return 1; }

s32 VidSetSoundSystem(VIDSNDSYSOPEN open, u32 param) {
    s_soundOpen = open;
    return open ? open(param) : 0;
}

const char* VidGetError() { return s_error; }

HVID VidOpen(const char* name, u32 flags) {
    s_error[0] = '\0';
    if (!name) return Refuse(nullptr, "no movie named", 0);
    std::string why;
    if (!AVHostLoad(why)) return Refuse(nullptr, why.c_str(), 0);
    AVHost().av_log_set_level(AV_LOG_QUIET);
    VID* vid = static_cast<VID*>(KitAlloc(sizeof(VID)));
    if (!vid) return Refuse(nullptr, "out of memory", 0);
    std::memset(vid, 0, sizeof *vid);
    void* raw = KitAlloc(sizeof(VIDINTERNAL));
    if (!raw) return Refuse(vid, "out of memory", 0);
    VIDINTERNAL& in = *new (raw) VIDINTERNAL;
    vid->internal = &in;
    in.owner = vid;

    if (flags & VID_FROM_MEMORY) {
        const VIDMEMORYFILE* file = reinterpret_cast<const VIDMEMORYFILE*>(name);
        if (!file->data) return Refuse(vid, "no movie in memory", 0);
        in.memory = static_cast<const u8*>(file->data);
        in.size = file->size;
    } else {
        if (!DVDOpen(name, &in.disc)) {
            SetError("%s: not on the disc", name);
            Destroy(vid);
            return nullptr;
        }
        in.discOpen = true;
        in.size = in.disc.length;
        in.chunk = static_cast<u8*>(KitAlloc(kDiscChunk));
        if (!in.chunk) return Refuse(vid, "out of memory", 0);
    }

    u8* ioBuffer = static_cast<u8*>(AVHost().av_malloc(kIoBufferSize));
    in.io = ioBuffer ? AVHost().avio_alloc_context(ioBuffer, kIoBufferSize, 0, &in, Read, nullptr, Seek) : nullptr;
    if (!in.io) {
        AVHost().av_free(ioBuffer);
        return Refuse(vid, "out of memory", 0);
    }
    in.format = AVHost().avformat_alloc_context();
    if (!in.format) return Refuse(vid, "out of memory", 0);
    in.format->pb = in.io;
    in.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    in.format->io_open = OpenNothing;
    // Nested readers (a concatenation's own inputs) open through the protocols, none of them allowed.
    static const char kNoProtocol[] = "none";
    in.format->protocol_whitelist = static_cast<char*>(AVHost().av_malloc(sizeof kNoProtocol));
    if (!in.format->protocol_whitelist) return Refuse(vid, "out of memory", 0);
    std::memcpy(in.format->protocol_whitelist, kNoProtocol, sizeof kNoProtocol);
    int result = AVHost().avformat_open_input(&in.format, nullptr, nullptr, nullptr);
    if (result < 0) return Refuse(vid, "not a movie", result);  // the context is freed
    result = AVHost().avformat_find_stream_info(in.format, nullptr);
    if (result < 0) return Refuse(vid, "unreadable movie", result);
    in.videoIndex = AVHost().av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (in.videoIndex < 0) return Refuse(vid, "no picture in the movie", in.videoIndex);
    const AVStream* stream = in.format->streams[in.videoIndex];
    const AVCodecParameters* params = stream->codecpar;
    if (params->width <= 0 || params->height <= 0 || static_cast<u32>(params->width) > VID_MAX_SIDE ||
        static_cast<u32>(params->height) > VID_MAX_SIDE)
        return Refuse(vid, "picture size out of range", 0);
    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                        : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || rate.num > 1000 * rate.den) return Refuse(vid, "no frame rate", 0);
    AVHost().av_reduce(&rate.num, &rate.den, rate.num, rate.den, 1 << 20);
    vid->Width = static_cast<u32>(params->width);
    vid->Height = static_cast<u32>(params->height);
    vid->FrameRate = static_cast<u32>(rate.num);
    vid->FrameRateDiv = static_cast<u32>(rate.den);
    in.timeBase = stream->time_base;
    if (in.timeBase.num <= 0 || in.timeBase.den <= 0) return Refuse(vid, "no time base", 0);

    in.video = OpenDecoder(stream, result);
    if (!in.video) return Refuse(vid, "no decoder for the picture", result);
    if (flags & VID_AUDIO) {
        in.audioIndex = AVHost().av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (in.audioIndex >= 0) in.audio = OpenDecoder(in.format->streams[in.audioIndex], result);
        if (!in.audio && in.audioIndex >= 0 && s_soundOpen) {
            char text[128];
            Say("the movie's sound track cannot be decoded (%s): the movie plays silent", AvText(result, text));
        }
        if (!in.audio) in.audioIndex = -1;  // a movie without sound then
    }
    in.frame = AVHost().av_frame_alloc();
    in.audioFrame = AVHost().av_frame_alloc();
    in.packet = AVHost().av_packet_alloc();
    if (!in.frame || !in.audioFrame || !in.packet) return Refuse(vid, "out of memory", 0);

    // The whole file once: its pictures counted against the length the container gives.
    u32 count = 0;
    result = Scan(in, count);
    if (result < 0) return Refuse(vid, vid->ReadError ? "read error" : "damaged movie", result);
    if (count == 0) return Refuse(vid, "no picture in the movie", 0);
    s64 duration = stream->duration != AV_NOPTS_VALUE && stream->duration > 0
                       ? AVHost().av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q)
                       : in.format->duration;
    if (duration > 0) {
        const s64 expected = AVHost().av_rescale(duration, rate.num, static_cast<s64>(rate.den) * AV_TIME_BASE);
        if (count + 1 < expected) {
            SetError("the movie ends early: %u of %lld frames", count, static_cast<long long>(expected));
            Destroy(vid);
            return nullptr;
        }
    }
    vid->Frames = count;

    // The sound plays on voices of its own once the first frame is shown.
    if (in.audio && s_soundOpen && !AcquireVoices(in) && AXIsInit())
        Say("no voice or memory for the movie's sound: the movie plays silent");

    // The first picture must decode; it is kept for the first VidDoFrame.
    Rewind(in, in.firstPts);
    result = NextPicture(in);
    if (result < 0) return Refuse(vid, vid->ReadError ? "read error" : "the first frame does not decode", result);
    if (in.frame->width != params->width || in.frame->height != params->height)
        return Refuse(vid, "frames change size", 0);
    in.pending = true;

    vid->FrameNum = 1;
    in.start = OSGetTime();
    return vid;
}

void VidClose(HVID vid) { Destroy(vid); }

s32 VidWait(HVID vid) {
    if (!vid) return 0;
    if (vid->Paused) return 1;
    FeedSound(*vid);
    return OSGetTime() < FrameDue(*vid, vid->FrameNum) ? 1 : 0;
}

s32 VidShouldSkip(HVID vid) {
    if (!vid || vid->Paused) return 0;
    return OSGetTime() >= FrameDue(*vid, vid->FrameNum + 1) ? 1 : 0;
}

s32 VidDoFrame(HVID vid) {
    if (!vid) return -1;
    VIDINTERNAL& in = *vid->internal;
    if (!in.pending) {
        const int result = NextPicture(in);
        if (result < 0) return -1;
    }
    in.pending = false;
    vid->LastFrameNum = vid->FrameNum;
    if (in.audioStarted)
        FeedSound(*vid);
    else
        StartSound(*vid);
    VIDFRAMEBUFFERS* out = in.buffers;
    if (!out || !out->Linear || in.frame->width != static_cast<int>(out->Width) ||
        in.frame->height != static_cast<int>(out->Height)) {
        AVHost().av_frame_unref(in.frame);
        return 0;
    }
    if (ConvertPicture(in, *in.frame, *out)) out->Frame = vid->FrameNum;
    AVHost().av_frame_unref(in.frame);
    return 0;
}

void VidNextFrame(HVID vid) {
    if (!vid) return;
    if (vid->FrameNum < vid->Frames) {
        ++vid->FrameNum;
        return;
    }
    // Round again: the clock goes on from the end.
    VIDINTERNAL& in = *vid->internal;
    const OSTime end = FrameDue(*vid, vid->Frames + 1);
    vid->FrameNum = 1;
    in.roundBase += static_cast<s64>((static_cast<__int128>(end - in.start) * AX_SAMPLE_RATE) / OS_TIMER_CLOCK);
    in.start = end;
    Rewind(in, in.firstPts);
}

void VidGoto(HVID vid, u32 frame, s32) {
    if (!vid) return;
    VIDINTERNAL& in = *vid->internal;
    if (frame < 1) frame = 1;
    if (frame > vid->Frames) frame = vid->Frames;
    const AVRational period = {static_cast<int>(vid->FrameRateDiv), static_cast<int>(vid->FrameRate)};
    const s64 target = static_cast<s64>(frame - 1);
    ResetSound(in);
    Rewind(in, in.firstPts + AVHost().av_rescale_q(target, period, in.timeBase));
    // Decode forward up to the frame; it waits for VidDoFrame.
    while (NextPicture(in) >= 0) {
        const s64 pts = in.frame->best_effort_timestamp != AV_NOPTS_VALUE ? in.frame->best_effort_timestamp
                                                                          : in.frame->pts;
        if (pts == AV_NOPTS_VALUE || FrameIndex(in, *vid, pts) >= target) {
            in.pending = true;
            break;
        }
        AVHost().av_frame_unref(in.frame);
    }
    vid->FrameNum = frame;
    const OSTime now = OSGetTime();
    in.start = now;
    in.start = now - (FrameDue(*vid, frame) - now);
    if (vid->Paused) in.pausedAt = now;
}

void VidSetVolume(HVID vid, u32 track, s32 volume) {
    if (!vid || track >= VID_TRACKS) return;
    vid->internal->volume[track] = volume;
    if (track == 0) ApplyVolume(*vid->internal);
}

s32 VidGetVolume(HVID vid, u32 track) {
    return vid && track < VID_TRACKS ? vid->internal->volume[track] : 0;
}

s32 VidPause(HVID vid, s32 pause) {
    if (!vid) return 0;
    VIDINTERNAL& in = *vid->internal;
    const OSTime now = OSGetTime();
    if (pause && !vid->Paused) {
        in.pausedAt = now;
        vid->Paused = 1;
        RunVoices(in, false);
    } else if (!pause && vid->Paused) {
        in.start += now - in.pausedAt;
        vid->Paused = 0;
        if (in.audioStarted) RunVoices(in, true);
    }
    return static_cast<s32>(vid->Paused);
}

void VidGetFrameBuffersInfo(HVID vid, VIDFRAMEBUFFERS* buffers) {
    if (!buffers) return;
    std::memset(buffers, 0, sizeof *buffers);
    if (!vid) return;
    buffers->Width = vid->Width;
    buffers->Height = vid->Height;
    buffers->Stride = (vid->Width * 2 + 31u) & ~31u;
}

void VidRegisterFrameBuffers(HVID vid, VIDFRAMEBUFFERS* buffers) {
    if (vid) vid->internal->buffers = buffers;
}

void* VidHostAlloc(u32 bytes) { return KitAlloc(bytes); }
void VidHostFree(void* p) { KitFree(p); }
