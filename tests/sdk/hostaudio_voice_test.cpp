// The host's voice mixer: what each voice reads and how, its addresses, the voices it takes from
// others, its buses and the remotes' outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/ax/ax.h"
#include "sdk/ax/ax_internal.h"
#include "sdk/os/os.h"
#include "tests/support/mixer_fixture.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/voice_adpcm.h"

namespace {

using namespace hostaudio;
// Mixes voices whose input is known and compares the output, mostly to the bit, with integer
// arithmetic written out in the tests. Samples are placed in the emulated memory, a VoiceSetup
// describes the voice, StartVoice runs it, and MixFrames returns the interleaved left and right
// samples of which Side picks one. The voices, the mixing mode and the auxiliary callbacks are
// shared by the whole mixer, so cases free their voices before the next one starts, and some mix
// one more frame to let the fade pass.
constexpr u32 N = AX_IN_SAMPLES_PER_FRAME;
const double kPi = 3.14159265358979323846;

std::vector<s16> Tone(double hz, u32 count, double amplitude = 32767.0, double rate = 32000.0) {
    std::vector<s16> s(count);
    // The amplitude must not exceed 32767, or the cast to 16 bits would wrap.
    for (u32 i = 0; i < count; ++i) s[i] = static_cast<s16>(std::lround(amplitude * std::sin(2 * kPi * hz * i / rate)));
    return s;
}

// Noise-like samples that change every sample (a fixed generator).
std::vector<s16> Noise(u32 count, u32 seed = 1) {
    std::vector<s16> s(count);
    for (u32 i = 0; i < count; ++i) {
        // The product wraps modulo 2^32, which is defined for unsigned values, so a seed gives the
        // same samples everywhere. The upper half is kept as the sample.
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<s16>(seed >> 16);
    }
    return s;
}

VoiceSetup Pcm(const s16* at, u32 count) {
    VoiceSetup s;
    // The loop point is the first sample, so a test that only sets looping gets the whole buffer
    // as a ring.
    s.current = s.loop = PcmAddress(at);
    // The end address is the last sample played, not the one after it; count must be at least 1.
    s.end = s.current + count - 1;
    // 0x8000 is a gain of one: samples come out unchanged on both sides.
    s.mix = Mix(0x8000, 0x8000);
    return s;
}

double ToneDb(const std::vector<s16>& x, double hz, double rate = 32000.0, size_t skip = 0) {
    const sound_measure::Channel c{x.data(), x.size()};
    // The skipped samples leave out the stretch in which a filter is still settling.
    return sound_measure::ToneDb(c, skip, x.size() - skip, rate, hz);
}

// ---- Reading ------------------------------------------------------------------------------------

using VoiceRead = MixerTest;

TEST_F(VoiceRead, WithoutResamplingAPcmVoicePlaysItsSamplesExactlyThenStops) {
    // The lengths are a whole number of frames, one that ends inside its third frame (250 = 2 * 96
    // + 58) and a single sample. The 250 case mixes a fourth frame to see that silence lasts.
    const struct {
        u32 count;
        u32 frames;
    } cases[] = {{N * 3, 3}, {250, 4}, {1, 1}};
    for (const auto& c : cases) {
        const std::vector<s16> in = Noise(c.count, c.count);
        const s16* at = PlacePcm(in);
        AXVPB* v = StartVoice(Pcm(at, c.count));
        ASSERT_NE(v, nullptr);
        const std::vector<s16> out = MixFrames(c.frames);
        for (u32 k = 0; k < c.frames * N; ++k) {
            const s16 want = k < c.count ? in[k] : 0;
            ASSERT_EQ(out[2 * k], want) << c.count << " at " << k;
            ASSERT_EQ(out[2 * k + 1], want) << c.count << " at " << k;
        }
        EXPECT_EQ(v->pb.state, AX_PB_STATE_STOP) << c.count;
        // A finished voice rests one sample past its end address, which is count - 1.
        EXPECT_EQ(AXGetVoiceCurrentAddr(v), PcmAddress(at) + c.count) << c.count;
        AXFreeVoice(v);
    }
}

TEST_F(VoiceRead, LinearResamplingFollowsTheInterpolatedInput) {
    const std::vector<s16> in = Noise(1000, 7);
    const s16* at = PlacePcm(in);
    for (double ratio : {0.5, 1.5, 1.0, 2.75}) {
        VoiceSetup s = Pcm(at, static_cast<u32>(in.size()));
        s.srcType = AX_SRC_TYPE_LINEAR;
        // The ratio is 16.16 fixed point and these values are exact in it: 1.5 becomes 0x18000.
        s.ratio = static_cast<u32>(ratio * 65536);
        AXVPB* v = StartVoice(s);
        const std::vector<s16> out = Side(MixFrames(3), 0);
        // Output k lies at input position k * ratio, one input sample behind; before the first
        // sample there is silence.
        for (u32 k = 0; k < out.size(); ++k) {
            const u64 p = static_cast<u64>(k) * s.ratio;
            // At ratio 1.5, output 3 lies at position 4.5, so i is 4 and f is 0x8000: the result
            // is halfway from in[3] to in[4].
            const s64 i = static_cast<s64>(p >> 16), f = static_cast<s64>(p & 0xFFFF);
            const s64 older = i >= 1 ? in[i - 1] : 0, newest = in[i];
            // The shift rounds down for negative differences too: a difference of -1 at f = 0x8000
            // gives -1, not 0. The product of a full-scale difference and f needs more than 32
            // bits.
            const s64 want = older + (((newest - older) * f) >> 16);
            ASSERT_EQ(out[k], want) << "ratio " << ratio << " at " << k;
        }
        AXFreeVoice(v);
        MixFrames(1);  // a voice freed mid-wave fades out over the next frame
    }
}

TEST_F(VoiceRead, TheRatioIsClampedFromOneIn512ToFour) {
    // The input is far longer than the 381 samples the fastest case reads, so no voice reaches its
    // end.
    const std::vector<s16> in = Noise(4000);
    const s16* at = PlacePcm(in);
    // The first output sample already reads one input sample and the 95 that follow step on. At
    // ratio 4 that is 95 * 4 + 1 = 381, at 1.5 it is 142 + 1 = 143, and at 1/512 the position
    // never reaches the second sample.
    const struct {
        f32 asked;        // by AXSetVoiceSrcRatio (< 0: by the record, as 16.16)
        u32 record;
        u32 ratio;        // what the voice takes
        u32 read;         // input samples read in one frame
    } cases[] = {
        {10.0f, 0, 0x40000, 95 * 4 + 1},
        {4.0f, 0, 0x40000, 95 * 4 + 1},
        {0.0001f, 0, 0x80, 1},
        {-1, 0, 0x80, 1},
        {-1, 0xFFFFFFFF, 0x40000, 95 * 4 + 1},
        {1.5f, 0, 0x18000, 95 * 3 / 2 + 1},
    };
    for (const auto& c : cases) {
        VoiceSetup s = Pcm(at, static_cast<u32>(in.size()));
        s.srcType = AX_SRC_TYPE_LINEAR;
        // Rows with a negative value put the raw ratio in the setup; the others start at 1.0 and
        // go through the setter.
        s.ratio = c.asked < 0 ? c.record : 0x10000;
        AXVPB* v = StartVoice(s);
        if (c.asked >= 0) AXSetVoiceSrcRatio(v, c.asked);
        // The ratio is checked in the voice's record before the frame is mixed, then by what the
        // frame really reads.
        EXPECT_EQ((static_cast<u32>(v->pb.src.ratioHi) << 16) | v->pb.src.ratioLo, c.ratio) << c.asked;
        MixFrames(1);
        EXPECT_EQ(AXGetVoiceCurrentAddr(v) - PcmAddress(at), c.read) << c.asked;
        AXFreeVoice(v);
    }
}

// ---- The console's ADPCM ------------------------------------------------------------------------

s16 Be16(const u8* p) { return static_cast<s16>(p[0] << 8 | p[1]); }

// The test's own decoder: `total` samples from the start, jumping back to the loop start at the
// end with the loop record's predictor, scale and history.
std::vector<s16> Decode(const voice_adpcm::Channel& ch, bool loop, u32 loopStart, u32 total) {
    std::vector<s16> out;
    // The history holds the last two output samples, the newest in yn1.
    s32 yn1 = 0, yn2 = 0;
    u32 s = 0;
    // The first frame's predictor and scale come from the channel's header record. Offsets 56 to
    // 60 hold the same for the loop start, followed by its two history samples.
    int ps = Be16(ch.header + 50);
    bool jumped = true;  // the start and a jump land past a frame's header
    while (out.size() < total) {
        // The end is tested before a sample is read, so a jump happens between the last sample and
        // the loop start without a gap.
        if (s == ch.samples) {
            if (!loop) break;
            s = loopStart;
            ps = Be16(ch.header + 56);
            yn1 = Be16(ch.header + 58);
            yn2 = Be16(ch.header + 60);
            jumped = true;
        }
        // A frame is 8 bytes, one header and 14 samples: sample 100 is number 2 of frame 7, whose
        // header is at byte 56.
        const u8* frame = &ch.data[s / 14 * 8];
        // Entering a frame in sequence takes its header byte. After a start or jump the record's
        // value stands, even when the landing sample is the first of its frame.
        if (s % 14 == 0 && !jumped) ps = frame[0];
        jumped = false;
        const u32 k = s % 14;
        // Even samples sit in the high nibble and odd ones in the low: sample 2 is the high nibble
        // of the frame's byte 2.
        int nibble = (frame[1 + k / 2] >> (k % 2 ? 0 : 4)) & 15;
        // The four bits are a signed number from -8 to 7, so 15 means -1.
        if (nibble >= 8) nibble -= 16;
        // The upper four bits of ps choose a pair of coefficients and the lower four give the
        // scale as a power of two.
        const s64 c1 = Be16(ch.header + 16 + 4 * (ps >> 4)), c2 = Be16(ch.header + 18 + 4 * (ps >> 4));
        // The sum has 11 fraction bits and 1024 is half a unit, so the shift below rounds. Nibble
        // 3 at scale 2 with no history gives 3 * 4 * 2048 + 1024 = 25600, which becomes 12.
        s64 v = nibble * (s64{1} << (ps & 15)) * 2048 + 1024 + c1 * yn1 + c2 * yn2;
        v >>= 11;
        // The clamp comes before the value enters the history; the prediction must use what was
        // put out.
        v = std::max<s64>(-32768, std::min<s64>(32767, v));
        out.push_back(static_cast<s16>(v));
        // The older value must be moved first, or both history entries would hold the new sample.
        yn2 = yn1;
        yn1 = static_cast<s32>(v);
        ++s;
    }
    return out;
}

AXVPB* StartAdpcm(const voice_adpcm::Channel& ch, const u8* at, bool loop) {
    VoiceSetup s;
    s.mix = Mix(0x8000, 0x8000);
    AXVPB* v = StartVoice(s);
    // The voice is stopped before any frame is mixed, so the ADPCM addresses and coefficients are
    // in place when it first plays. Callers may still change its resampling before they mix.
    AXSetVoiceState(v, AX_PB_STATE_STOP);
    voice_adpcm::SetVoice(v, ch, at, loop);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

using VoiceAdpcm = MixerTest;

TEST_F(VoiceAdpcm, AVoicePlaysWhatTheEncoderWroteAndLoopsWithItsLoopRecord) {
    // The loop starts cover a point inside a frame (100 is sample 2 of frame 7), a frame's first
    // sample (140 = 10 * 14) and the very beginning.
    const struct {
        const char* what;
        std::vector<s16> pcm;
        bool loop;
        u32 loopStart;
    } cases[] = {
        {"tone", Tone(440, 700), false, 0},
        {"noise", Noise(333), false, 0},
        {"loop mid-frame", Tone(1000, 500, 20000), true, 100},
        {"loop at a frame", Noise(420, 3), true, 140},
        {"loop from the start", Tone(250, 640), true, 0},
    };
    for (const auto& c : cases) {
        const voice_adpcm::Channel ch = voice_adpcm::Encode(c.pcm.data(), static_cast<u32>(c.pcm.size()), c.loop, c.loopStart);
        u8* at = Memory();
        std::memcpy(at, ch.data.data(), ch.data.size());
        AXVPB* v = StartAdpcm(ch, at, c.loop);
        // This is enough to go round twice: 700 samples give 14 + 2 frames, or 1536 samples.
        const u32 frames = static_cast<u32>(c.pcm.size() * 2 / N + 2);
        const std::vector<s16> out = Side(MixFrames(frames), 0);
        std::vector<s16> want = Decode(ch, c.loop, c.loopStart, frames * N);
        // Decode stops at the end of a voice that does not loop, and the rest of the output must
        // be silence.
        want.resize(out.size(), 0);
        for (size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k], want[k]) << c.what << " at " << k;
        EXPECT_EQ(v->pb.state, c.loop ? AX_PB_STATE_RUN : AX_PB_STATE_STOP) << c.what;
        // The encoding itself is close to its input.
        double error = 0, signal = 0;
        // Only the first pass is measured, where output and input line up sample for sample.
        for (size_t k = 0; k < c.pcm.size(); ++k) {
            error += std::pow(want[k] - c.pcm[k], 2.0);
            signal += std::pow(static_cast<double>(c.pcm[k]), 2.0);
        }
        // The floor of 1.0 keeps a perfect encoding from dividing by zero.
        EXPECT_GT(10 * std::log10(signal / std::max(error, 1.0)), 20.0) << c.what;
        AXFreeVoice(v);
        MixFrames(1);  // a voice freed mid-wave fades out over the next frame
    }
}

// Resampled, the voice's input is read ahead a frame at a time: it follows the interpolated
// decoded samples across frame headers, the loop's jump and the mixer's frames alike.
TEST_F(VoiceAdpcm, AResampledVoiceFollowsTheInterpolatedDecodedInput) {
    const std::vector<s16> pcm = Noise(300, 5);
    // Both the loop start (45 = 3 * 14 + 3) and the end (300 = 21 * 14 + 6) fall inside an ADPCM
    // frame, so the jump meets no boundary.
    const u32 loopStart = 45;
    const voice_adpcm::Channel ch = voice_adpcm::Encode(pcm.data(), static_cast<u32>(pcm.size()), true, loopStart);
    u8* at = Memory();
    std::memcpy(at, ch.data.data(), ch.data.size());
    for (double ratio : {0.75, 1.0, 1.5, 4.0}) {
        AXVPB* v = StartAdpcm(ch, at, true);
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        AXPBSRC src{};
        const u32 r = static_cast<u32>(ratio * 65536);
        // The ratio is split into the record's two 16-bit halves: 1.5 is 1 and 0x8000.
        src.ratioHi = static_cast<u16>(r >> 16), src.ratioLo = static_cast<u16>(r);
        AXSetVoiceSrc(v, &src);
        const u32 frames = 5;
        const std::vector<s16> out = Side(MixFrames(frames), 0);
        // The last output of ratio 4 reads input 479 * 4 = 1916, and 5 * 96 * 4 + 2 = 1922 samples
        // are decoded.
        const std::vector<s16> in = Decode(ch, true, loopStart, static_cast<u32>(frames * N * ratio) + 2);
        for (u32 k = 0; k < out.size(); ++k) {
            const u64 p = static_cast<u64>(k) * r;
            const s64 i = static_cast<s64>(p >> 16), f = static_cast<s64>(p & 0xFFFF);
            const s64 older = i >= 1 ? in[i - 1] : 0, newest = in[i];
            ASSERT_EQ(out[k], older + (((newest - older) * f) >> 16)) << "ratio " << ratio << " at " << k;
        }
        AXFreeVoice(v);
        MixFrames(1);  // a voice freed mid-wave fades out over the next frame
    }
}

TEST_F(VoiceAdpcm, TheCurrentAddressCountsTheSamplesPlayed) {
    const std::vector<s16> pcm = Noise(4000);
    const voice_adpcm::Channel ch = voice_adpcm::Encode(pcm.data(), static_cast<u32>(pcm.size()));
    u8* at = Memory();
    std::memcpy(at, ch.data.data(), ch.data.size());
    AXVPB* v = StartAdpcm(ch, at, false);
    const u32 base = NibbleAddress(at);
    // ADPCM addresses count nibbles, and the first two of a frame are its header, so the first
    // sample is at 2.
    EXPECT_EQ(AXGetVoiceCurrentAddr(v), base + 2);
    // Seven frames are 672 samples, 48 whole ADPCM frames.
    for (u32 frames = 7; frames <= 28; frames += 7) {
        MixFrames(7);
        // Each frame takes 16 nibbles for 14 samples, hence 7 / 8: 768 nibbles give 672 samples.
        // The address must not have stepped over the next header yet, as 770 would give 673.
        EXPECT_EQ((AXGetVoiceCurrentAddr(v) - base) * 7 / 8, frames * N);
    }
    // The PCM samples go to a place of their own because the ADPCM voice is still running.
    const s16* pcmAt = PlacePcm(pcm, 0x10000);
    AXVPB* p = StartVoice(Pcm(pcmAt, 4000));
    for (u32 frames = 1; frames <= 5; ++frames) {
        MixFrames(1);
        EXPECT_EQ(AXGetVoiceCurrentAddr(p) - PcmAddress(pcmAt), frames * N);
    }
}

// ---- Addresses ----------------------------------------------------------------------------------

using VoiceAddress = MixerTest;

TEST_F(VoiceAddress, AVoiceWhoseAddressesLeaveItsBufferStopsWithOneMessage) {
    const u32 bank1 = PcmAddress(OSHostBankStart(1));
    // PCM addresses count 16-bit samples, so the bank's size in bytes is halved.
    const u32 bank1End = bank1 + OS_MEM2_SIZE / 2;
    const u32 bank0 = PcmAddress(OSHostBankStart(0)) + 0x100;
    // Each row breaks one rule. The loop address matters only where looping is set, and the ADPCM
    // row multiplies a sample address by 4 to get nibbles.
    const struct {
        const char* what;
        u16 format;
        u32 current, end, loop;
        bool looping;
    } cases[] = {
        {"end past the bank", AX_PB_FORMAT_PCM16, bank1End - 10, bank1End + 10, 0, false},
        {"current past the end", AX_PB_FORMAT_PCM16, bank1 + 500, bank1 + 400, 0, false},
        {"loop past the end", AX_PB_FORMAT_PCM16, bank1 + 100, bank1 + 400, bank1 + 401, true},
        {"loop before the bank", AX_PB_FORMAT_PCM16, bank1 + 100, bank1 + 400, bank1 - 4, true},
        {"between the banks", AX_PB_FORMAT_PCM16, 0x04000000, 0x04000100, 0, false},
        {"across the banks", AX_PB_FORMAT_PCM16, bank0, bank1 + 10, 0, false},
        {"on a header nibble", AX_PB_FORMAT_ADPCM, bank1 * 4 + 1, bank1 * 4 + 200, 0, false},
        {"unknown format", 25, bank1, bank1 + 100, 0, false},
    };
    const std::vector<s16> good = Tone(500, 3 * N);
    const s16* goodAt = PlacePcm(good, 0x100000);
    for (const auto& c : cases) {
        VoiceSetup s;
        s.format = c.format;
        s.current = c.current, s.end = c.end, s.loop = c.loop, s.looping = c.looping;
        s.mix = Mix(0x8000, 0);
        AXVPB* bad = StartVoice(s);
        VoiceSetup g = Pcm(goodAt, static_cast<u32>(good.size()));
        // The good voice plays on the right only and the bad one on the left only, so one output
        // shows that the bad voice is silent and its neighbour undisturbed.
        g.mix = Mix(0, 0x8000);
        AXVPB* fine = StartVoice(g);
        // Three frames run inside the capture, so a message repeated in each frame would be
        // counted.
        testing::internal::CaptureStderr();
        const std::vector<s16> out = MixFrames(3);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bad->pb.state, AX_PB_STATE_STOP) << c.what;
        size_t lines = 0;
        // Each search starts one character past the last match, which counts every occurrence,
        // even several on one line.
        for (size_t at = err.find("ax: voice"); at != std::string::npos; at = err.find("ax: voice", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << c.what << ": " << err;
        for (u32 k = 0; k < 3 * N; ++k) {
            ASSERT_EQ(out[2 * k], 0) << c.what;
            ASSERT_EQ(out[2 * k + 1], good[k]) << c.what;
        }
        AXFreeVoice(bad);
        AXFreeVoice(fine);
    }
}

// ---- Voices taken -------------------------------------------------------------------------------

std::atomic<int> s_lostCount{0};
// The callback's results are atomic, so the test can read them whichever thread runs it.
std::atomic<void*> s_lost{nullptr};
void OnLost(void* vpb) {
    // The pointer is stored before the count goes up, so a count of one implies that the pointer
    // is there.
    s_lost = vpb;
    ++s_lostCount;
}

class VoiceTaking : public MixerTest {
protected:
    // The constructor runs before SetUp, so the pool size is known when the fixture sets up the
    // mixer.
    VoiceTaking() { m_voices = 4; }
};

TEST_F(VoiceTaking, AVoiceOfHigherPriorityTakesTheLowestHeldLongest) {
    // An equal priority takes nothing: asking with 5 fails while the lowest is 5, and asking with
    // 6 takes index 1. Among equals the one acquired first goes, so index 1 and not 3.
    const struct {
        u32 held[4];
        u32 asked;
        int taken;  // index, -1: none
    } cases[] = {
        {{10, 5, 20, 5}, 5, -1},
        {{10, 5, 20, 5}, 6, 1},
        {{10, 5, 20, 5}, 31, 1},
        {{10, 12, 20, 11}, 12, 0},
        {{31, 31, 31, 31}, 31, -1},
        {{30, 30, 29, 30}, 31, 2},
    };
    for (const auto& c : cases) {
        AXVPB* held[4];
        // Voices are acquired in index order, so a lower index means held longer.
        for (int i = 0; i < 4; ++i) ASSERT_NE(held[i] = AXAcquireVoice(c.held[i], OnLost, 0), nullptr);
        s_lostCount = 0;
        s_lost = nullptr;
        AXVPB* v = AXAcquireVoice(c.asked, nullptr, 7);
        if (c.taken < 0) {
            EXPECT_EQ(v, nullptr);
            EXPECT_EQ(s_lostCount.load(), 0);
        } else {
            // The same record passes to the new holder, after the old one's callback was called
            // exactly once, and carries the new priority and context.
            ASSERT_EQ(v, held[c.taken]);
            EXPECT_EQ(s_lostCount.load(), 1);
            EXPECT_EQ(s_lost.load(), held[c.taken]);
            EXPECT_EQ(v->priority, c.asked);
            EXPECT_EQ(v->userContext, 7u);
        }
        // A taken voice is among these, so v needs no free of its own.
        for (AXVPB* h : held) AXFreeVoice(h);
    }
}

TEST_F(VoiceTaking, StartingTheMixerAgainRestartsNothing) {
    const std::vector<s16> in = Noise(4 * N);
    const s16* at = PlacePcm(in);
    AXVPB* v = StartVoice(Pcm(at, 4 * N));
    MixFrames(1);
    AXInit();
    const std::vector<s16> out = Side(MixFrames(1), 0);
    // The second frame starts at sample 96: the repeated AXInit neither stopped the voice nor
    // rewound it.
    EXPECT_EQ(out[0], in[N]);
    EXPECT_EQ(v->pb.state, AX_PB_STATE_RUN);
}

// ---- Gains --------------------------------------------------------------------------------------

// Envelope and send gains give the 64-bit rounding of x g at every edge of a sample and a gain,
// for any count of samples.
TEST(VoiceGain, ScaledSamplesAreExactAtTheEdges) {
    // Each sample is paired with each gain. The products include results past the 16-bit range,
    // such as -32768 at 0xFFFF, and values that land on or next to a rounding step.
    const s32 xs[] = {-32768, -32767, -16385, -1, 0, 1, 2, 16384, 32766, 32767};
    const s32 gs[] = {0, 1, 2, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0x8001, 0xC000, 0xFFFE, 0xFFFF};
    std::vector<s32> x, g;
    for (s32 a : xs)
        for (s32 b : gs) x.push_back(a), g.push_back(b);
    const std::vector<s16> noise = Noise(2 * N, 7);
    // The step of 37 shares no factor with the 192 noise samples, so each serves once as a gain,
    // in another order than as a sample.
    for (u32 k = 0; k < 2 * N; ++k) x.push_back(noise[k]), g.push_back(static_cast<u16>(noise[(k * 37) % (2 * N)]));
    // 0x4000 is half a unit, so halves round up: 1 at gain 0x4000 gives 1 and at 0x3FFF gives 0,
    // while -1 at 0x4000 gives 0.
    auto scaled = [](s32 a, s32 b) { return static_cast<s32>((static_cast<s64>(a) * b + 0x4000) >> 15); };
    // The windows overlap by half a frame, so most pairs are tried at two places in the frame.
    for (size_t first = 0; first + N <= x.size(); first += N / 2) {
        const s32* in = x.data() + first;
        const s32* gains = g.data() + first;
        // The counts lie on and beside multiples of 8 and at both ends, so any leftover samples
        // after a group are tried too.
        for (u32 n : {0u, 1u, 7u, 8u, 13u, N - 1, N}) {
            std::vector<s32> got(in, in + N);
            ax_internal::ScaleSamples(got.data(), gains, n);
            // The whole frame is compared: samples from n onwards must be left as they were.
            for (u32 k = 0; k < N; ++k) {
                const s32 want = k < n ? std::clamp(scaled(in[k], gains[k]), -32768, 32767) : in[k];
                ASSERT_EQ(got[k], want) << "sample " << first + k << " of " << n;
            }
        }
        std::vector<s32> bus(N), want(N);
        // The bus starts at values from -40000 to 55000, which shows that a send adds to what is
        // there and that the bus, unlike a voice's samples, is not clamped to 16 bits.
        for (u32 k = 0; k < N; ++k) bus[k] = want[k] = static_cast<s32>(k * 1000) - 40000;
        ax_internal::SendSamples(bus.data(), in, gains);
        for (u32 k = 0; k < N; ++k) want[k] += scaled(in[k], gains[k]);
        ASSERT_EQ(bus, want) << "from " << first;
    }
}

// ---- Buses --------------------------------------------------------------------------------------

void PassBack(void*, void*) {}

using VoiceBus = MixerTest;

TEST_F(VoiceBus, EachBusReachesItsSideAndSurroundFoldsIntoStereo) {
    const std::vector<s16> in(N, 10000);
    const s16* at = PlacePcm(in);
    const s16 half = 7071;  // -3 dB of 10000
    // A send comes back only if a callback is registered for its bus. In DPL2 mode the surround
    // fields and aux C left carry the rear channels, so they reach one side each instead of both.
    const struct {
        const char* what;
        size_t field;  // the volume's place in the mix record
        u32 mode;
        bool aux;
        s16 left, right;
    } cases[] = {
        {"left", offsetof(AXPBMIX, vL), AX_MODE_STEREO, false, 10000, 0},
        {"right", offsetof(AXPBMIX, vR), AX_MODE_STEREO, false, 0, 10000},
        {"surround in stereo", offsetof(AXPBMIX, vS), AX_MODE_STEREO, false, half, half},
        {"surround (rear left)", offsetof(AXPBMIX, vS), AX_MODE_DPL2, false, 10000, 0},
        {"aux C left (rear right)", offsetof(AXPBMIX, vAuxCL), AX_MODE_DPL2, false, 0, 10000},
        {"aux C left in stereo", offsetof(AXPBMIX, vAuxCL), AX_MODE_STEREO, false, 0, 0},
        {"aux B left", offsetof(AXPBMIX, vAuxBL), AX_MODE_STEREO, false, 0, 0},
        {"aux A without its effect", offsetof(AXPBMIX, vAuxAL), AX_MODE_STEREO, false, 0, 0},
        {"aux A left", offsetof(AXPBMIX, vAuxAL), AX_MODE_STEREO, true, 10000, 0},
        {"aux A right", offsetof(AXPBMIX, vAuxAR), AX_MODE_STEREO, true, 0, 10000},
        {"aux A surround in stereo", offsetof(AXPBMIX, vAuxAS), AX_MODE_STEREO, true, half, half},
        {"aux A surround (rear left)", offsetof(AXPBMIX, vAuxAS), AX_MODE_DPL2, true, 10000, 0},
        {"aux B surround (rear right's send)", offsetof(AXPBMIX, vAuxBS), AX_MODE_DPL2, true, 0, 10000},
    };
    // Mode and callback outlast a voice, so both are set again for each row; a null callback takes
    // the effect off.
    for (const auto& c : cases) {
        AXSetMode(c.mode);
        AXRegisterAuxACallback(c.aux ? PassBack : nullptr, nullptr);
        VoiceSetup s = Pcm(at, N);
        s.mix = AXPBMIX{};
        u16 unity = 0x8000;
        // All volumes are zero but the one at the row's offset, so what is heard can only have
        // come through that field.
        std::memcpy(reinterpret_cast<u8*>(&s.mix) + c.field, &unity, 2);
        AXVPB* v = StartVoice(s);
        const std::vector<s16> out = MixFrames(1);
        // The input is constant, so one sample inside the frame stands for the rest.
        EXPECT_EQ(out[2 * 10], c.left) << c.what;
        EXPECT_EQ(out[2 * 10 + 1], c.right) << c.what;
        AXFreeVoice(v);
    }
}

TEST_F(VoiceBus, A16000HzLowPassKeepsAOneKilohertzToneWithinATenthOfADecibel) {
    const struct {
        u16 corner;
        double hz;
    } cases[] = {{16000, 1000}, {1000, 4000}, {4000, 1000}, {500, 2000}};
    const std::vector<s16> in = Tone(1000, 64 * N, 16000);
    for (const auto& c : cases) {
        const std::vector<s16> tone = Tone(c.hz, 64 * N, 16000);
        const s16* at = PlacePcm(tone);
        AXVPB* v = StartVoice(Pcm(at, 64 * N));
        u16 a0 = 0, b0 = 0;
        AXGetLpfCoefs(c.corner, &a0, &b0);
        const AXPBLPF lpf{AX_PB_LPF_ON, 0, a0, b0};
        AXSetVoiceLpf(v, &lpf);
        const std::vector<s16> out = Side(MixFrames(64), 0);
        // The tone's angle per sample: 1000 Hz at 32000 Hz is about 0.196 radians.
        const double w = 2 * kPi * c.hz / 32000;
        // The gain of y = a0 * x + b0 * y' at that angle, which is a0 / |1 - b0 * e^(-jw)| in
        // decibels.
        const double response = 20 * std::log10((a0 / 32768.0) / std::hypot(1 - b0 / 32768.0 * std::cos(w), b0 / 32768.0 * std::sin(w)));
        // The input's own level is subtracted, which leaves the filter's gain. The first frame is
        // skipped while the filter settles.
        const double level = ToneDb(out, c.hz, 32000, N) - ToneDb(tone, c.hz, 32000, N);
        EXPECT_NEAR(level, response, 0.05) << c.corner << " Hz corner, " << c.hz << " Hz";
        if (c.corner == 16000) {
            EXPECT_GT(level, -0.1);
        }
        AXFreeVoice(v);
    }
}

// The low-pass follows its 64-bit rule to the bit at full scale, with its coefficients summing to
// less than one, exactly one (no clamp can act) and more (the clamp acts).
TEST_F(VoiceBus, TheLowPassIsExactAtFullScale) {
    std::vector<s16> in = Noise(4 * N, 3);
    for (u32 k = 0; k < 40; ++k) in[k] = k < 20 ? 32767 : -32768;  // full-scale runs
    // Swinging from one extreme to the other at every sample drives the feedback hardest in the
    // other direction.
    for (u32 k = 200; k < 230; ++k) in[k] = (k & 1) ? 32767 : -32768;
    const s16* at = PlacePcm(in);
    // The sums run from 0x7000 through exactly 0x8000 to 0x1FFFE; 0x4000 with 0x4001 is the
    // smallest step past one.
    const struct {
        u16 a0, b0;
    } cases[] = {{0x4000, 0x4000}, {0x7FFF, 1}, {0x0800, 0x7800}, {0, 0x8000}, {0x6000, 0x1000},
                 {0x8000, 0x8000}, {0x7000, 0x7000}, {0xFFFF, 0xFFFF}, {0x4000, 0x4001}};
    for (const auto& c : cases) {
        AXVPB* v = StartVoice(Pcm(at, 4 * N));
        const AXPBLPF lpf{AX_PB_LPF_ON, 0, c.a0, c.b0};
        AXSetVoiceLpf(v, &lpf);
        const std::vector<s16> out = Side(MixFrames(4), 0);
        s64 y = 0;
        for (u32 k = 0; k < 4 * N; ++k) {
            // The clamped value is fed back. With both coefficients 0x8000, two samples of 32767
            // give 32767 and then 65534, which is held at 32767 before the next step.
            y = std::clamp<s64>((c.a0 * s64{in[k]} + c.b0 * y) >> 15, -32768, 32767);
            ASSERT_EQ(out[k], y) << std::hex << c.a0 << ' ' << c.b0 << std::dec << " at " << k;
        }
        AXFreeVoice(v);
    }
}

// ---- Remotes ------------------------------------------------------------------------------------

using VoiceRemote = MixerTest;

// A voice playing the samples on one remote only.
AXVPB* StartRemoteVoice(const std::vector<s16>& samples, int remote) {
    // The samples are placed at the default position each time, so a second call writes over those
    // of the voice before it.
    AXVPB* v = StartVoice(Pcm(PlacePcm(samples), static_cast<u32>(samples.size())));
    // Each remote has four fields in a row here, the main volume first, so remote 1 starts at
    // index 4.
    AXPBRMTMIX rmt{};
    (&rmt.vMain0)[4 * remote] = 0x8000;
    AXSetVoiceRmtMix(v, &rmt);
    AXSetVoiceRmtOn(v, 1);
    // Pcm gives the voice full volume on both television sides; this empty mix takes it off them.
    const AXPBMIX none{};
    AXSetVoiceMix(v, &none);
    return v;
}

// What the remote's output holds, passed.
std::vector<s16> DrainRemote(s32 remote) {
    std::vector<s16> out;
    s16 piece[40];
    // Reading does not move the position, so each piece is passed by its own length until nothing
    // is left. AXRmtAdvancePtr takes a count only, not a remote.
    for (s32 n; (n = AXRmtGetSamples(remote, piece, 40)) > 0; AXRmtAdvancePtr(n)) out.insert(out.end(), piece, piece + n);
    return out;
}

TEST_F(VoiceRemote, ARemoteVoiceIsHeardOnItsRemoteOnlyIn40SamplePieces) {
    // The voice is longer than the 63 frames mixed here, so it does not end during the test.
    StartRemoteVoice(Tone(500, 120 * N, 16000), 1);
    s16 piece[40], again[40], other[40];
    MixFrames(2);  // 36 samples
    EXPECT_EQ(AXRmtGetSamples(1, piece, 40), 36);
    MixFrames(1);  // 54
    EXPECT_EQ(AXRmtGetSamples(1, piece, 40), 40);
    EXPECT_EQ(AXRmtGetSamples(1, again, 40), 40);  // not passed yet
    EXPECT_EQ(std::memcmp(piece, again, sizeof piece), 0);
    // A remote that no voice plays on still has as many samples as the others, all silent.
    EXPECT_EQ(AXRmtGetSamples(0, other, 40), 40);
    for (s16 s : other) ASSERT_EQ(s, 0);
    EXPECT_EQ(AXRmtAdvancePtr(40), 40);
    // Of 54 samples 40 were passed, which leaves 14.
    EXPECT_EQ(AXRmtGetSamples(1, again, 40), 14);
    EXPECT_EQ(AXRmtAdvancePtr(40), 14);  // only what is there
    EXPECT_EQ(AXRmtGetSamples(1, again, 40), 0);
    EXPECT_EQ(AXRmtGetSamples(4, again, 40), 0);
    // The television hears nothing; the remote the tone at its level.
    const std::vector<s16> tv = MixFrames(60);
    for (s16 s : tv) ASSERT_EQ(s, 0);
    const std::vector<s16> remote = DrainRemote(1);
    ASSERT_EQ(remote.size(), 60u * AX_RMT_SAMPLES_PER_FRAME);
    // A level of 16000 out of 32768 is about -6.2 dB. The first 100 samples are left out of the
    // measurement.
    EXPECT_NEAR(ToneDb(remote, 500, 6000, 100), 20 * std::log10(16000 / 32768.0), 0.2);
}

TEST_F(VoiceRemote, TonesAboveTheRemotesHalfRateAreFilteredOut) {
    // Half the remotes' 6000 Hz is 3000 Hz. Unfiltered, 4000 Hz would be heard as 2000 Hz and 5000
    // Hz as 1000 Hz, so the level over all frequencies is measured.
    for (double hz : {4000.0, 5000.0, 9000.0}) {
        AXVPB* v = StartRemoteVoice(Tone(hz, 60 * N), 0);
        MixFrames(60);
        const std::vector<s16> remote = DrainRemote(0);
        const sound_measure::Channel c{remote.data(), remote.size()};
        EXPECT_LT(sound_measure::RmsDb(c, 100, remote.size() - 100), -40.0) << hz;
        AXFreeVoice(v);
    }
}

// ---- Late refills -------------------------------------------------------------------------------

using VoiceRing = MixerTest;

TEST_F(VoiceRing, ARingToldToClearWhatItPlayedPlaysSilenceWhenNotRefilled) {
    for (bool clear : {true, false}) {
        const std::vector<s16> block = Noise(2 * N, 5);
        // The samples are placed anew for each setting, because the first pass clears them.
        s16* ring = PlacePcm(block);
        VoiceSetup s = Pcm(ring, 2 * N);
        s.looping = true;
        AXVPB* v = StartVoice(s);
        AXHostSetClearPlayed(v, clear ? TRUE : FALSE);
        const std::vector<s16> first = Side(MixFrames(2), 0);
        const std::vector<s16> second = Side(MixFrames(2), 0);
        for (u32 k = 0; k < 2 * N; ++k) {
            // The first time round sounds the same either way: a sample is cleared only once it
            // has been played.
            ASSERT_EQ(first[k], block[k]) << clear;
            ASSERT_EQ(second[k], clear ? 0 : block[k]) << clear << " at " << k;
        }
        AXFreeVoice(v);
    }
}

}  // namespace
