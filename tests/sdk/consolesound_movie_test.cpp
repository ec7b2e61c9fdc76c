// A movie's sound track through the voice mixer: converted to the mixer's rate in stereo, at
// the kit's track volume, stopped while paused, and kept to the movie's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sdk/video/video.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/movie_writer.h"

namespace {

constexpr int kFps = 30;
constexpr double kSamplesPerFrame = 32000.0 / kFps;

std::vector<uint8_t> Movie(const MovieOptions& base, int frames = 60) {
    MovieOptions o = base;
    o.frames = frames;
    o.width = 64;
    o.height = 48;
    o.fps = kFps;
    o.audio = true;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildMovie(o, bytes, error)) << error;
    return bytes;
}

// A track whose samples tell where they lie: sample k is k / 4 + 100.
MovieOptions Ramp() {
    MovieOptions o;
    for (int k = 0; k < 2 * 32000; ++k) o.sound.push_back(static_cast<int16_t>(k / 4 + 100));
    return o;
}

// The track sample a ramp's output value stands for.
double RampSample(s16 v) { return (v - 100) * 4.0; }

double Rms(const std::vector<s16>& tv, size_t from, size_t to, int side) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i + side < tv.size(); ++i, ++n) sum += double(tv[2 * i + side]) * tv[2 * i + side];
    return n ? std::sqrt(sum / n) : 0.0;
}

class MovieSound : public ::testing::Test {
protected:
    void SetUp() override {
        ToolInitGameMemory();
        OSHostSetGameThread(false);
        OSHostSetFixedStep(true);
        AIHostShutdown();
        AXQuit();  // a fresh mixer: nothing of the last case still fading
        AXInit();
        VidSetMemory(nullptr, nullptr);
        VidSetSoundSystem(VidOpenAX, 0);
        AIHostCapture(&m_tv, nullptr);
    }
    void TearDown() override {
        if (m_vid) VidClose(m_vid);
        VidSetSoundSystem(nullptr, 0);
        AIHostShutdown();
        OSHostSetFixedStep(false);
    }

    void Open(const std::vector<uint8_t>& bytes) {
        m_bytes = bytes;
        m_file = {m_bytes.data(), static_cast<u32>(m_bytes.size())};
        m_vid = VidOpen(reinterpret_cast<const char*>(&m_file), VID_FROM_MEMORY | VID_NO_FRAME_BUFFERS | VID_AUDIO);
        ASSERT_NE(m_vid, nullptr) << VidGetError();
    }

    // One pass of a game's loop: the due frame shown (one more when behind), then a retrace
    // (whose mix is captured). Returns the output's stereo samples before the retrace.
    size_t Step(bool update = true) {
        if (update && !VidWait(m_vid) && m_vid->LastFrameNum < m_vid->Frames) {
            VidDoFrame(m_vid);
            VidNextFrame(m_vid);
            if (VidShouldSkip(m_vid)) {
                VidDoFrame(m_vid);
                VidNextFrame(m_vid);
            }
        }
        const size_t before = m_tv.size() / 2;
        VIWaitForRetrace();
        return before;
    }

    std::vector<uint8_t> m_bytes;
    VIDMEMORYFILE m_file{};
    HVID m_vid = nullptr;
    std::vector<s16> m_tv;
};

TEST_F(MovieSound, ATrackOfAnyFormatReachesTheOutputInStereoAtTheKitsVolume) {
    const struct {
        int rate, channels;
        bool isFloat;
        s32 volume;
        double rms;  // of each side
    } cases[] = {
        {32000, 2, false, VID_FULL_VOLUME, 6000 / std::sqrt(2.0)},
        {32000, 2, false, VID_FULL_VOLUME / 2, 3000 / std::sqrt(2.0)},
        {32000, 2, false, 0, 0.0},
        {44100, 1, true, VID_FULL_VOLUME, 6000 / std::sqrt(2.0)},
        {22050, 2, false, VID_FULL_VOLUME, 6000 / std::sqrt(2.0)},
        {48000, 6, true, VID_FULL_VOLUME, -1.0},  // 5.1 folded down: heard on both sides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, volume " +
                     std::to_string(c.volume));
        MovieOptions o;
        o.audioRate = c.rate;
        o.audioChannels = c.channels;
        o.audioFloat = c.isFloat;
        Open(Movie(o, 30));
        VidSetVolume(m_vid, 0, c.volume);
        const size_t from = m_tv.size() / 2 + 3200;
        for (int i = 0; i < 40; ++i) Step();
        const size_t to = from + 16000;
        for (int side = 0; side < 2; ++side) {
            const double rms = Rms(m_tv, from, to, side);
            if (c.rms >= 0)
                EXPECT_NEAR(rms, c.rms, c.rms * 0.03 + 1.0) << "side " << side;
            else
                EXPECT_GT(rms, 1000.0) << "side " << side;
        }
        // 440 Hz: 880 zero crossings a second.
        int crossings = 0;
        for (size_t i = from + 1; i < to && c.volume > 0; ++i)
            crossings += (m_tv[2 * i] >= 0) != (m_tv[2 * i - 2] >= 0);
        if (c.volume > 0) { EXPECT_NEAR(crossings, 440, 3); }
        VidClose(m_vid);
        m_vid = nullptr;
        for (int i = 0; i < 3; ++i) Step(false);
        EXPECT_EQ(Rms(m_tv, m_tv.size() / 2 - 533, m_tv.size() / 2, 0), 0.0) << "silent once closed";
    }
}

// The sound heard while frame n is shown lies within a frame of n's time, also when the game is
// late with its frames; paused it stops, and it resumes where it stopped.
TEST_F(MovieSound, TheSoundKeepsToThePicturesStopsWhilePausedAndResumesWhereItStopped) {
    Open(Movie(Ramp()));
    auto check = [&](size_t at, const char* when) {
        const s16 v = m_tv[2 * at];
        ASSERT_NE(v, 0) << when;
        const double shown = (m_vid->LastFrameNum - 1) * kSamplesPerFrame;
        EXPECT_NEAR(RampSample(v), shown, kSamplesPerFrame + 4) << when << ", frame " << m_vid->LastFrameNum;
    };
    for (int i = 0; i < 20; ++i) check(Step(), "playing");
    // The game is late: no frame for 12 retraces; the sound runs at most a frame past the last one
    // shown, then waits in silence.
    const u32 shown = m_vid->LastFrameNum;
    for (int i = 0; i < 12; ++i) {
        const size_t at = Step(false);
        for (size_t k = at; k < m_tv.size() / 2; ++k)
            if (m_tv[2 * k] != 0) { EXPECT_LE(RampSample(m_tv[2 * k]), (shown + 1) * kSamplesPerFrame + 4); }
    }
    for (int i = 0; i < 6; ++i) Step();
    check(Step(), "after the late frames");

    // Paused: silence once the mixer's next frame has faded it out; resumed: faded in over a mixer
    // frame from the next sample after the last one heard.
    const size_t before = Step();
    s16 last = 0;
    for (size_t k = before; k < m_tv.size() / 2; ++k) last = m_tv[2 * k] ? m_tv[2 * k] : last;
    VidPause(m_vid, 1);
    const size_t paused = m_tv.size() / 2;
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(Rms(m_tv, paused + 2 * 96, m_tv.size() / 2, 0), 0.0);
    VidPause(m_vid, 0);
    const size_t resumed = Step();
    size_t first = resumed;
    while (first < m_tv.size() / 2 && !m_tv[2 * first]) ++first;
    ASSERT_LT(first + 96, m_tv.size() / 2);
    const s16 faded = m_tv[2 * (first + 96)];
    EXPECT_GE(faded, last + 96 / 4);
    EXPECT_LE(faded, last + 3 * 96 / 4) << "resumes where it stopped";
    for (int i = 0; i < 4; ++i) check(Step(), "resumed");
}

// The largest sample-to-sample step of the left side between two output samples.
int LargestStep(const std::vector<s16>& tv, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 1; i < to && 2 * i < tv.size(); ++i)
        largest = std::max(largest, std::abs(tv[2 * i] - tv[2 * i - 2]));
    return largest;
}

// Frames late long enough for the sound to run out, and back: the sound stops and comes back with
// no step larger than the tone's own.
TEST_F(MovieSound, SoundThatRunsOutWhileFramesAreLateFadesOutAndBackWithoutAStep) {
    for (int late : {4, 12, 30}) {
        SCOPED_TRACE("late " + std::to_string(late) + " retraces");
        Open(Movie(MovieOptions{}, 90));
        for (int i = 0; i < 10; ++i) Step();
        const size_t steady = Step();
        for (int i = 0; i < 10; ++i) Step();
        const int own = LargestStep(m_tv, steady, m_tv.size() / 2);
        ASSERT_GT(own, 300) << "the tone is heard";
        const size_t from = m_tv.size() / 2;
        for (int i = 0; i < late; ++i) Step(false);
        const size_t back = m_tv.size() / 2;
        for (int i = 0; i < 12; ++i) Step();
        if (late >= 12) { EXPECT_EQ(Rms(m_tv, back - 533, back, 0), 0.0) << "the sound ran out"; }
        EXPECT_GT(Rms(m_tv, m_tv.size() / 2 - 1066, m_tv.size() / 2, 0), 3000.0) << "the sound is back";
        EXPECT_LE(LargestStep(m_tv, from, back), own) << "running out";
        EXPECT_LE(LargestStep(m_tv, back, m_tv.size() / 2), own) << "coming back";
        VidClose(m_vid);
        m_vid = nullptr;
        for (int i = 0; i < 3; ++i) Step(false);
    }
}

TEST_F(MovieSound, ATrackTheKitCannotDecodePlaysSilentWithOneMessage) {
    std::vector<uint8_t> bytes = Movie(MovieOptions{}, 30);
    const std::string id = "A_PCM/INT/LIT";
    auto at = std::search(bytes.begin(), bytes.end(), id.begin(), id.end());
    ASSERT_NE(at, bytes.end());
    std::memcpy(&*at, "A_QQQ/INT/LIT", id.size());
    testing::internal::CaptureStderr();
    Open(bytes);
    const size_t from = m_tv.size() / 2;
    for (int i = 0; i < 70; ++i) Step();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_vid->LastFrameNum, 30u) << "the pictures go on";
    EXPECT_EQ(Rms(m_tv, from, m_tv.size() / 2, 0), 0.0);
    EXPECT_NE(err.find("sound track cannot be decoded"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
