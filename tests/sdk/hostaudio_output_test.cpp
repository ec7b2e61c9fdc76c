// The audio output: paced by the time base (headless) or by a sound device, written to WAV
// files, and run at each retrace after the waiting threads and before the alarms.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wenc/wenc.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"
#include "tests/support/mixer_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/wav_reader.h"

namespace {

using namespace hostaudio;
constexpr u32 N = AX_IN_SAMPLES_PER_FRAME;

class Output : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        VIHostReset();
        WPADHostReset();
        OSHostSetFixedStep(true);
    }
    void TearDown() override {
        AIHostShutdown();
        AIReset();
        VIHostReset();
        WPADHostReset();
        OSHostSetFixedStep(false);
        MixerTest::TearDown();
    }
    TempDir m_dir;
};

TEST_F(Output, HeadlessTheMixFollowsTheTimeBaseIntoItsFile) {
    std::vector<s16> in(20 * N);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<s16>(i * 37);
    const s16* at = PlacePcm(in);
    std::string error;
    ASSERT_TRUE(AIHostOpenWav(m_dir / "tv.wav", error)) << error;
    StartVoice([&] {
        VoiceSetup s;
        s.current = PcmAddress(at);
        s.end = s.current + static_cast<u32>(in.size()) - 1;
        s.mix = Mix(0x8000, 0);
        return s;
    }());
    for (u32 retrace = 1; retrace <= 7; ++retrace) {
        VIWaitForRetrace();
        EXPECT_EQ(AIHostFramesOut(), retrace * 32000ull / 60) << retrace;
    }
    WavSound wav;
    ASSERT_TRUE(ReadWavFile(m_dir / "tv.wav", wav, error)) << error;
    EXPECT_EQ(wav.rate, 32000u);
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.Frames(), 7u * 32000 / 60);
    for (size_t i = 0; i < wav.Frames(); ++i) {
        ASSERT_EQ(wav.samples[2 * i], i < in.size() ? in[i] : 0) << i;
        ASSERT_EQ(wav.samples[2 * i + 1], 0) << i;
    }
}

// What the render thread and the alarm saw of the output at each retrace.
std::atomic<u64> s_seenByThread[8];
std::atomic<u64> s_seenByAlarm[8];
std::atomic<int> s_passes{0};
std::atomic<int> s_alarms{0};
std::atomic<int> s_passMillis{0};  // how long a pass of the render thread takes

void* RenderLoop(void*) {
    for (int pass = 0; pass < 8; ++pass) {
        VIWaitForRetrace();
        // The main thread waits for the pass, however long it takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(s_passMillis.load()));
        s_seenByThread[pass] = AIHostFramesOut();
        s_passes = pass + 1;
    }
    return nullptr;
}

void OnAlarm(OSAlarm*, OSContext*) {
    const int i = s_alarms++;
    if (i < 8) s_seenByAlarm[i] = AIHostFramesOut();
}

// Eight retraces with a render thread whose passes take passMillis each.
void ExpectHandedOverInOrder(const std::string& wav, int passMillis) {
    std::string error;
    ASSERT_TRUE(AIHostOpenWav(wav, error)) << error;
    s_passMillis = passMillis;
    s_passes = 0;
    s_alarms = 0;
    static OSThread threads[2];  // their host records live as long as the program
    OSThread& thread = threads[passMillis == 0 ? 0 : 1];
    OSCreateThread(&thread, RenderLoop, nullptr, nullptr, 0, 8, 0);
    OSResumeThread(&thread);
    // The thread waits before the first retrace.
    while (VIHostWaitingThreads() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetPeriodicAlarm(&alarm, OSGetTime(), VIHostTicksPerRetrace(), OnAlarm);
    for (int retrace = 1; retrace <= 8; ++retrace) {
        VIWaitForRetrace();
        EXPECT_EQ(s_passes.load(), retrace);
    }
    OSCancelAlarm(&alarm);
    OSJoinThread(&thread, nullptr);
    for (u64 r = 1; r <= 8; ++r) {
        EXPECT_EQ(s_seenByThread[r - 1].load(), (r - 1) * 32000 / 60) << r;
        EXPECT_EQ(s_seenByAlarm[r - 1].load(), r * 32000 / 60) << r;
    }
}

// A pass of 2 ms comes back after the threads have gone to sleep; one of no time while they
// still poll for one another.
TEST_F(Output, AtEachRetraceTheWaitingThreadRunsThenTheMixThenTheAlarms) { ExpectHandedOverInOrder(m_dir / "tv.wav", 2); }
TEST_F(Output, APassOfNoTimeIsHandedOverInTheSameOrder) { ExpectHandedOverInOrder(m_dir / "tv.wav", 0); }

TEST_F(Output, WithoutASoundDeviceOneLineSaysSoAndTheMixGoesOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AIHostOpenDevice());
    EXPECT_FALSE(AIHostOpenDevice());  // the next phase's try: said once
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "fitcoach: no audio device: sound is not heard (--audio-wav FILE writes it)\n");
    unsetenv("SDL_AUDIODRIVER");
    AIInit(nullptr);  // headless: no device is looked for
    for (int i = 0; i < 3; ++i) VIWaitForRetrace();
    EXPECT_EQ(AIHostFramesOut(), 3u * 32000 / 60);
    AIInit(nullptr);  // again: restarts nothing
    VIWaitForRetrace();
    EXPECT_EQ(AIHostFramesOut(), 4u * 32000 / 60);
    EXPECT_EQ(AIHostDevice(), 0u);
}

TEST_F(Output, ASoundDevicePacesTheMixAndItsLossHandsBackToTheTimeBase) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AIInit(nullptr);
    testing::internal::CaptureStderr();
    const bool opened = AIHostOpenDevice();
    testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    if (!opened) GTEST_SKIP() << "SDL2 has no dummy audio driver here";
    const u32 device = AIHostDevice();
    ASSERT_NE(device, 0u);
    // The device pulls without retraces; a retrace adds nothing while it does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AIHostFramesOut() < 4 * N && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(AIHostFramesOut(), 4u * N);
    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = device;
    testing::internal::CaptureStderr();
    AIHostDeviceEvent(&removed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "fitcoach: the audio device went away: sound is not heard (--audio-wav FILE writes it)\n");
    EXPECT_EQ(AIHostDevice(), 0u);
    const u64 before = AIHostFramesOut();
    VIWaitForRetrace();
    EXPECT_EQ(AIHostFramesOut(), before + 32000 / 60);
    SDL_Event added{};
    added.type = SDL_AUDIODEVICEADDED;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    AIHostDeviceEvent(&added);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fitcoach: sound is heard on the audio device\n");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(AIHostDevice(), 0u);
}

TEST_F(Output, ARemotesSpeakerIsWrittenToItsFileAt6000Hz) {
    std::string error;
    ASSERT_TRUE(AIHostOpenRemoteWav(0, m_dir / "remote0.wav", error)) << error;
    EXPECT_FALSE(AIHostOpenRemoteWav(4, m_dir / "remote4.wav", error));
    EXPECT_EQ(error, "there is no remote 4 (0 to 3)");
    EXPECT_FALSE(AIHostOpenWav(m_dir / "no/such/folder/tv.wav", error));
    EXPECT_NE(error.find("no/such/folder/tv.wav: cannot write"), std::string::npos) << error;
    std::vector<s16> pcm(400);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<s16>(8000 * ((i / 10) % 2 ? 1 : -1));
    WENCInfo info{};
    for (size_t at = 0; at < pcm.size(); at += 40) {
        u8 data[20];
        WENCGetEncodeData(&info, at ? WENC_FLAG_CONT : WENC_FLAG_FIRST, &pcm[at], 40, data);
        ASSERT_EQ(WPADSendStreamData(0, data, 20), WPAD_ERR_NONE);
    }
    for (int i = 0; i < 6; ++i) VIWaitForRetrace();
    WavSound wav;
    ASSERT_TRUE(ReadWavFile(m_dir / "remote0.wav", wav, error)) << error;
    EXPECT_EQ(wav.rate, 6000u);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.Frames(), AIHostFramesOut() / N * AX_RMT_SAMPLES_PER_FRAME + (AIHostFramesOut() % N ? 18 : 0));
    int loud = 0;
    for (s16 s : wav.samples) loud += std::abs(s) > 4000;
    EXPECT_GT(loud, 300);
}

}  // namespace
