// fctool sound render through the real output: tones of the mixing graph and samples on
// hardware voices, the reverb's tail, the remote speakers, the mono console; bad scripts and bad
// hardware samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"
#include "tools/lib/wav_reader.h"

namespace {

sound_render::Output Render(const std::string& text, double seconds, bool mono = false) {
    sound_render::Script script;
    std::string error;
    EXPECT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    sound_render::Output out;
    EXPECT_TRUE(sound_render::Render(script, seconds, mono, out, error)) << error;
    return out;
}

double Tone(const std::vector<int16_t>& s, unsigned channels, unsigned channel, double from, double to, double hz,
            double rate = 32000) {
    const sound_measure::Channel c{s.data() + channel, s.size() / channels, channels};
    const size_t a = static_cast<size_t>(from * rate), n = static_cast<size_t>((to - from) * rate);
    return sound_measure::ToneDb(c, a, n, static_cast<uint32_t>(rate), hz);
}

const char* const kScene =
    "hwsample ping 700 0.5 -6 auxa\n"
    "hwsample beep 1200 1.5 -6 remote=1\n"
    "hwsample duo 250 3 -12 stereo\n"
    "reverb 3 2.0 0.02 0.6 0.3 0.6 30\n"
    "at 0 tone 1 440 -12\n"
    "at 0.1 effect 3\n"
    "at 0.2 hw 2 ping\n"
    "at 0.5 hw 3 beep\n"
    "at 0.5 hw 4 duo pan=0\n"
    "at 1.2 effect 99\n";

TEST(SndOutputRender, ToneHardwareSamplesReverbAndARemote) {
    const sound_render::Output out = Render(kScene, 2.5);
    ASSERT_EQ(out.tv.size(), 2u * 80000);
    ASSERT_EQ(out.remotes[1].size(), 15000u);
    const auto& tv = out.tv;
    // The tone at its level on both sides.
    for (unsigned c = 0; c < 2; ++c) EXPECT_NEAR(Tone(tv, 2, c, 0.3, 1.0, 440), -12, 0.1) << c;
    // The sample plays at once on its hardware voice: dry and through the reverb while it lasts,
    // then a tail that falls by about 60 dB in 2 s (and an unknown preset keeps it).
    EXPECT_GT(Tone(tv, 2, 0, 0.25, 0.65, 700), -12);
    const double tail1 = Tone(tv, 2, 0, 0.9, 1.1, 700), tail2 = Tone(tv, 2, 0, 1.4, 1.6, 700);
    EXPECT_GT(tail1, -35);
    EXPECT_LT(tail1, -10);
    EXPECT_NEAR(tail1 - tail2, 15, 6) << "60 dB in 2 s";
    EXPECT_LT(Tone(tv, 2, 0, 0.0, 0.18, 700), -50) << "nothing before it starts";
    // The stereo sample without the stereo-pan flag: both channels at the centre whatever the pan.
    EXPECT_NEAR(Tone(tv, 2, 0, 0.8, 2.0, 250), Tone(tv, 2, 1, 0.8, 2.0, 375), 0.2);
    EXPECT_LT(Tone(tv, 2, 0, 0.8, 2.0, 375), -60) << "the right channel stays right";
    // The remote's tone only on the remote.
    EXPECT_LT(Tone(tv, 2, 0, 0.6, 1.9, 1200), -50);
    EXPECT_NEAR(Tone(out.remotes[1], 1, 0, 0.6, 1.9, 1200, 6000), -6, 0.5);
    EXPECT_LT(Tone(out.remotes[1], 1, 0, 0.6, 1.9, 440, 6000), -50);
    EXPECT_TRUE(out.remotes[0].empty() || sound_measure::PeakDb({out.remotes[0].data(), out.remotes[0].size(), 1}, 0, out.remotes[0].size()) == -INFINITY);
}

TEST(SndOutputRender, RunsRepeatExactly) {
    const std::string text = std::string(kScene) + "at 1.5 stop 1\n";
    const sound_render::Output a = Render(text, 1.0), b = Render(text, 1.0);
    EXPECT_EQ(a.tv, b.tv);
    EXPECT_EQ(a.remotes[1], b.remotes[1]);
}

TEST(SndOutputRender, AMonoConsoleHearsHardLeftHalfOnBothSides) {
    const sound_render::Output out =
        Render("hwsample a 1000 1 -6\nat 0 hw 1 a pan=0\nat 0 tone 2 500 -12 pan=0\n", 0.5, true);
    for (unsigned c = 0; c < 2; ++c) {
        EXPECT_NEAR(Tone(out.tv, 2, c, 0.15, 0.45, 1000), -12, 0.2) << c;
        // The software mix: hard left at -12 dB, both stream voices at half level on both sides.
        EXPECT_NEAR(Tone(out.tv, 2, c, 0.15, 0.45, 500), -18, 0.2) << c;
    }
}

// The largest sample-to-sample step of the left channel from `from` seconds on.
int LargestStep(const std::vector<int16_t>& tv, double from, double to = 1e9) {
    int worst = 0;
    const size_t a = static_cast<size_t>(from * 32000), b = std::min(tv.size() / 2, static_cast<size_t>(to * 32000));
    for (size_t i = a + 1; i < b; ++i) worst = std::max(worst, std::abs(tv[2 * i] - tv[2 * i - 2]));
    return worst;
}

TEST(SndOutputRender, NoVoiceStopsOrPausesWithAClick) {
    // A 440 Hz tone at -6 dB, stopped or paused mid-wave (resumed later), on each kind of voice:
    // the graph's tone, a sample's path, a voice of the tool-voice manager in the software mix or
    // through a hardware stream tool, a hardware voice.
    const char* const kSounds =
        "sample t 440 2 -6\n"
        "sample a 440 2 -6 auxa\n"
        "hwsample h 440 2 -6 loop\n";
    const struct {
        const char* start;
    } voices[] = {{"at 0.1 tone 1 440 -6\n"}, {"at 0.1 path 1 t\n"}, {"at 0.1 play 1 t\n"}, {"at 0.1 play 1 a\n"},
                  {"at 0.1 hw 1 h\n"}};
    for (const auto& v : voices)
        for (const char* end : {"at 0.5003 stop 1\n", "at 0.5003 pause 1\nat 0.7011 resume 1\n"}) {
            const sound_render::Output out = Render(std::string(kSounds) + v.start + end, 1.0);
            // The tone's own largest step, once it sounds and before it ends.
            const int own = LargestStep(out.tv, 0.3, 0.5);
            EXPECT_GT(own, 1300) << v.start << end;
            EXPECT_LE(LargestStep(out.tv, 0.3), own) << v.start << end;
        }
}

TEST(SndOutputRender, BadScriptsSayWhereAndWhat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"hwsample a 1000 1 -6 shiny\n", "s.txt:1: unknown hwsample option 'shiny' (stereo, stereopan, loop, auxa, remote=0..3, quiet, priority=)"},
        {"hwsample a 1000 1 -6 remote=4\n", "s.txt:1: unknown hwsample option 'remote=4' (stereo, stereopan, loop, auxa, remote=0..3, quiet, priority=)"},
        {"hwsample a 1000 0 -6\n", "s.txt:1: the sample lasts above 0 up to 60 seconds"},
        {"hwsample a 1000 1 -6\nhwsample a 500 1 -6\n", "s.txt:2: hwsample a is already defined"},
        {"reverb 1 2 0.1 0.5\n", "s.txt:1: 'reverb' takes ID TIME PREDELAY COLORATION DAMPING MIX CROSSTALK"},
        {"at 0 hw 1 nothing\n", "s.txt:1: no hwsample nothing"},
        {"hwsample a 1000 1 -6\nat 0 hw 1 a stereo\n", "s.txt:2: unknown hw option 'stereo' (vol=, pan=, pitch=)"},
        {"hwsample a 1000 1 -6\nat 0 hw 1 a\nat 0.5 fade 1 -6 1\n", "s.txt:3: only tones fade; 1 is a hardware sample"},
        {"at 0 effect x\n", "s.txt:1: 'effect' takes a preset ID"},
    };
    for (const auto& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SndOutputRender, TheCommandWritesTheRemotesFile) {
    TempDir dir;
    dir.Write("s.txt", "hwsample b 900 0.4 -6 remote=2\nat 0 hw 1 b\nat 0 tone 2 500 -6\n");
    const std::string fctool = FC_FCTOOL;
    const CommandResult r = RunCommand(fctool + " sound render " + (dir / "s.txt") + " --wav " + (dir / "o.wav") +
                                       " --seconds 0.5 --remote-wav 2:" + (dir / "r.wav") + " --mono");
    ASSERT_EQ(r.status, 0) << r.err;
    WavSound tv, remote;
    std::string error;
    ASSERT_TRUE(ReadWavFile(dir / "o.wav", tv, error)) << error;
    ASSERT_TRUE(ReadWavFile(dir / "r.wav", remote, error)) << error;
    EXPECT_EQ(remote.rate, 6000u);
    EXPECT_EQ(remote.channels, 1u);
    EXPECT_EQ(remote.Frames(), 3000u);
    EXPECT_NEAR(Tone(remote.samples, 1, 0, 0.05, 0.35, 900, 6000), -6, 0.5);
    EXPECT_LT(Tone(tv.samples, 2, 0, 0.05, 0.35, 900), -50);
    EXPECT_NEAR(Tone(tv.samples, 2, 1, 0.15, 0.45, 500), -6, 0.2);
}

}  // namespace
