// The output: the refill of the stream rings, the write position, the stream pair rebuilt after
// a loss, the remote speakers' feed, reverb presets, and the render thread's start and stop.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/axfx/axfx.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sound/engine/data/sndthread.h"
#include "tests/sound/sndgraph_support.h"
#include "tests/sound/sndoutput_support.h"

namespace sndoutput_output_test {

using namespace sndoutput;
using sndgraph::ScriptedTool;

namespace {

class SndOutputOutput : public Output {};

// Puts the left stream voice `bytes` ahead of the write position.
void FreeBytes(uint32_t bytes) {
    NVoice* left = SND_GetStreamVoice(0);
    const uint32_t start = left->GetStartAddress();
    const uint32_t at = start + (SND_fn_ulGetStreamWriteOffset() + bytes) % SND_C_STREAM_RING;
    AXSetVoiceCurrentAddr(left->GetAXVoice(0), at / 2);
}

TEST_F(SndOutputOutput, StereoStreamVoicesPlayFullLevelEachOnItsSide) {
    const AXPBMIX& left = SND_GetStreamVoice(0)->GetAXVoice(0)->pb.mix;
    const AXPBMIX& right = SND_GetStreamVoice(1)->GetAXVoice(0)->pb.mix;
    EXPECT_EQ(left.vL, 32767);
    EXPECT_EQ(left.vR, 0);
    EXPECT_EQ(right.vL, 0);
    EXPECT_EQ(right.vR, 32767);
    EXPECT_EQ(SND_GetStreamVoice(0)->GetAXVoice(0)->priority, 31u);
}

TEST_F(SndOutputOutput, ARefillWritesBlocksWhileMoreThan2048BytesAreFree) {
    const struct {
        uint32_t free;
        uint64_t blocks;
    } cases[] = {{0, 0}, {2048, 0}, {2050, 1}, {3072, 1}, {3074, 2}, {5120, 3}};
    for (const auto& c : cases) {
        FreeBytes(c.free);
        const uint64_t before = SND_fn_ullGetRefillBlocks();
        fn_v_updateStreamBuffer();
        EXPECT_EQ(SND_fn_ullGetRefillBlocks() - before, c.blocks) << c.free;
    }
}

TEST_F(SndOutputOutput, TheWritePositionWrapsAndTheMixIsHeardFromTheRings) {
    ScriptedTool master(sndgraph::kStereo);
    master.sample = [](uint64_t, uint32_t c) { return static_cast<int16_t>(c ? -8000 : 8000); };
    ASSERT_EQ(Renderer()->AddChild(&master), 0);
    const uint32_t offsets[] = {2048, 4096, 0, 2048};
    for (uint32_t want : offsets) {
        FreeBytes(4096);
        fn_v_updateStreamBuffer();
        EXPECT_EQ(SND_fn_ulGetStreamWriteOffset(), want);
    }
    // Heard from the write position back: the left ring on the left, the right on the right.
    AXSetVoiceCurrentAddr(SND_GetStreamVoice(0)->GetAXVoice(0), SND_GetStreamVoice(0)->GetStartAddress() / 2);
    AXSetVoiceCurrentAddr(SND_GetStreamVoice(1)->GetAXVoice(0), SND_GetStreamVoice(1)->GetStartAddress() / 2);
    const std::vector<int16_t> out = Mix(5);
    for (size_t k = 0; k < out.size() / 2; k += 37) {
        ASSERT_NEAR(out[2 * k], 8000, 1) << k;
        ASSERT_NEAR(out[2 * k + 1], -8000, 1) << k;
    }
    Renderer()->RemoveChild(0);
}

TEST_F(SndOutputOutput, ALostStreamVoiceRebuildsThePairAtTheNextRefill) {
    ScriptedTool master(sndgraph::kStereo, 5000);
    ASSERT_EQ(Renderer()->AddChild(&master), 0);
    AXVPB* lost = SND_GetStreamVoice(1)->GetAXVoice(0);
    lost->callback(lost);
    AXFreeVoice(lost);
    EXPECT_FALSE(SND_GetStreamVoice(1)->IsHWVoiceValid());
    fn_v_updateStreamBuffer();
    for (int side = 0; side < 2; ++side) {
        EXPECT_TRUE(SND_GetStreamVoice(side)->IsHWVoiceValid()) << side;
        EXPECT_EQ(SND_GetStreamVoice(side)->GetAXVoice(0)->pb.state, AX_PB_STATE_RUN) << side;
    }
    // The mix goes on: two more blocks fill the rings and are heard on both sides.
    FreeBytes(4096);
    fn_v_updateStreamBuffer();
    const std::vector<int16_t> out = Mix(20);
    int heard[2] = {0, 0};
    for (size_t k = 0; k < out.size(); ++k) heard[k & 1] += out[k] == 5000;
    EXPECT_GT(heard[0], 500);
    EXPECT_GT(heard[1], 500);
    Renderer()->RemoveChild(0);
}

// Once the audio library has quit (a reset), the stream voices play nowhere: a refill writes
// nothing and returns, where it used to fill the ring for ever.
TEST_F(SndOutputOutput, ARefillAfterTheAudioLibraryQuitWritesNothing) {
    AXQuit();
    const uint64_t before = SND_fn_ullGetRefillBlocks();
    fn_v_updateStreamBuffer();
    EXPECT_EQ(SND_fn_ullGetRefillBlocks(), before);
}

// The speakers' feed against scripted remotes.
struct Remotes {
    static inline std::array<std::vector<int16_t>, 4> given;  // what each remote's output gives
    static inline std::array<bool, 4> connected;
    static inline std::vector<std::pair<int32_t, int32_t>> sent;  // remote, bytes
    static inline int advanced = 0;
    static void Install() {
        static const SND_tdstSpeakerPorts ports = {
            [] { return true; },
            [](int32_t r) { return connected[r]; },
            [](int32_t r, int16_t* out, int32_t n) {
                const int32_t k = std::min<int32_t>(n, static_cast<int32_t>(given[r].size()));
                std::copy(given[r].begin(), given[r].begin() + k, out);
                return k;
            },
            [](int32_t) { return true; },
            [](int32_t r, const uint8_t*, int32_t bytes) { sent.emplace_back(r, bytes); },
            [](int32_t n) { return advanced += n, n; },
        };
        SND_fn_vHostSetSpeakerPorts(&ports);
    }
};

TEST_F(SndOutputOutput, RemotesAreFedFortySamplesAtATime) {
    Remotes::Install();
    std::vector<int16_t> halfSilent(40, 0);
    for (int i = 20; i < 40; ++i) halfSilent[i] = static_cast<int16_t>(100 * i);
    const struct {
        const char* what;
        std::array<bool, 4> connected;
        std::array<std::vector<int16_t>, 4> given;
        std::vector<int32_t> sentTo;
        int advanced;
    } cases[] = {
        {"under 40 samples: skipped, no advance", {true, false, false, false}, {std::vector<int16_t>(39, 500)}, {}, 0},
        {"silence: taken, not sent", {true, false, false, false}, {std::vector<int16_t>(40, 0)}, {}, 40},
        {"20 zeros then 20 not: sent", {true, false, false, false}, {halfSilent}, {0}, 40},
        {"one short, one whole", {true, true, false, false}, {std::vector<int16_t>(10, 5), halfSilent}, {1}, 40},
        {"not connected", {false, false, true, false}, {halfSilent, halfSilent, std::vector<int16_t>(40, 7)}, {2}, 40},
    };
    for (const auto& c : cases) {
        Remotes::connected = c.connected;
        Remotes::given = c.given;
        Remotes::sent.clear();
        Remotes::advanced = 0;
        UpdateSpeaker();
        std::vector<int32_t> to;
        for (const auto& s : Remotes::sent) {
            to.push_back(s.first);
            EXPECT_EQ(s.second, 20) << c.what;
        }
        EXPECT_EQ(to, c.sentTo) << c.what;
        EXPECT_EQ(Remotes::advanced, c.advanced) << c.what;
    }
    SND_fn_vHostSetSpeakerPorts(nullptr);
}

TEST_F(SndOutputOutput, ReverbPresetsAreClampedAndUnknownIdsKeepTheReverb) {
    SND_fn_vSetEffectSample(kReverb);
    ASSERT_TRUE(SND_fn_bIsReverbRunning());
    EXPECT_FLOAT_EQ(SND_fn_fGetReverbTime(), 10.0f) << "20 s is clamped to 10 s";
    AXAuxCallback callback = nullptr;
    void* context = nullptr;
    AXGetAuxACallback(&callback, &context);
    EXPECT_EQ(callback, &AXFXReverbHiCallback);
    SND_fn_vSetEffectSample(12345);
    EXPECT_NE(Take().find("Invalid reverb effect Id."), std::string::npos);
    EXPECT_TRUE(SND_fn_bIsReverbRunning());
    SND_fn_vSetEffectSample(0);
    EXPECT_FALSE(SND_fn_bIsReverbRunning());
    AXGetAuxACallback(&callback, &context);
    EXPECT_EQ(callback, nullptr);
    SND_fn_vEnableReverb(0);
    SND_fn_vSetEffectSample(kReverb);
    EXPECT_FALSE(SND_fn_bIsReverbRunning()) << "reverb not enabled in the configuration";
}

TEST(SndOutputThread, TwentyStartsAndStopsLeaveNoThreadEvenUnderTheApiLock) {
    SND_fn_eInitEngineConf();
    for (int i = 0; i < 20; ++i) {
        CAudioRenderer* r = nullptr;
        ASSERT_EQ(Create_RConsoleFamily(&r, SND_C_MIXER_FORMAT, nullptr), 0);
        EXPECT_TRUE(SND_fn_bIsRenderThreadRunning());
        // The render thread refills, then waits for a retrace that never comes here. A loaded
        // machine may keep it from getting there for a while: up to 10 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (VIHostWaitingThreads() == 0 && std::chrono::steady_clock::now() < deadline) OSYieldThread();
        EXPECT_EQ(VIHostWaitingThreads(), 1u);
        if (i % 2) {
            SND_CApiLockScope api;  // shutdown as the engine does it: under the API lock
            Destroy_RConsoleFamily(&r);
        } else {
            Destroy_RConsoleFamily(&r);
        }
        EXPECT_FALSE(SND_fn_bIsRenderThreadRunning());
        EXPECT_EQ(VIHostWaitingThreads(), 0u);
    }
    SND_fn_vDesInitEngineConf();
    AIHostShutdown();
}

// With a fixed step the game waits for the thread's first pass as for each later retrace's: a
// thread the machine starts late would otherwise leave the output's first frames unrendered, and
// every sound after them late by as much.
TEST(SndOutputThread, WithAFixedStepItsFirstPassIsDoneWhenTheOutputStarts) {
    const bool fixed = OSHostIsFixedStep();
    OSHostSetFixedStep(true);
    SND_fn_eInitEngineConf();
    for (int i = 0; i < 5; ++i) {
        CAudioRenderer* r = nullptr;
        ASSERT_EQ(Create_RConsoleFamily(&r, SND_C_MIXER_FORMAT, nullptr), 0);
        EXPECT_EQ(VIHostWaitingThreads(), 1u) << "start " << i;
        Destroy_RConsoleFamily(&r);
    }
    SND_fn_vDesInitEngineConf();
    AIHostShutdown();
    OSHostSetFixedStep(fixed);
}

}  // namespace

namespace {

class SndOutputLocks : public SndFoundationTest {};

TEST_F(SndOutputLocks, TakingTheApiLockUnderOnlyTheToolLockIsReported) {
    {
        SND_CApiLockScope api;
        SND_CToolLockScope tool;
        SND_CApiLockScope again;
    }
    EXPECT_EQ(Take().find("under the tool lock"), std::string::npos);
    {
        SND_CToolLockScope tool;
        SND_CApiLockScope api;
    }
    EXPECT_NE(Take().find("the API lock is taken under the tool lock"), std::string::npos);
}

}  // namespace

}  // namespace sndoutput_output_test
