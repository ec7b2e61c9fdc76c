// fctool sound render: tones through the mixing graph, measured; bad scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"
#include "tools/lib/wav_reader.h"

namespace {

// Parses and renders a script in one go, giving interleaved stereo at 32000 Hz. The checks do not
// stop the test, so after a failure the caller gets whatever was rendered, possibly nothing.
std::vector<int16_t> Render(const std::string& text, double seconds) {
    sound_render::Script script;
    std::string error;
    EXPECT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    EXPECT_TRUE(sound_render::Render(script, seconds, out, error)) << error;
    return out;
}

// Measures one tone in one channel between two times in seconds. The view starts at the channel's
// first sample and steps by two to skip the other channel. From 0.2 to 0.9 it starts at frame 6400
// and spans about 22400 frames, which the render must be long enough to hold.
double Tone(const std::vector<int16_t>& s, unsigned channel, double from, double to, double hz) {
    const sound_measure::Channel c{s.data() + channel, s.size() / 2, 2};
    const size_t a = static_cast<size_t>(from * 32000), n = static_cast<size_t>((to - from) * 32000);
    return sound_measure::ToneDb(c, a, n, 32000, hz);
}

// Each sound is heard at its own frequency, so one mix can be measured sound by sound. Pan 32
// takes 20 log10(32 / 64) = -6.02 dB off the right channel, hence -18.02. Sound 3 gives -12 - 20 =
// -32 in both.
TEST(SndGraphRender, PanVolumeAndFadeGiveThePanLawsLevels) {
    const std::vector<int16_t> s = Render(
        "at 0 tone 1 1000 -12\n"
        "at 0 tone 2 2500 -12 pan=32\n"
        "at 0 tone 3 700 -12 vol=-20 rate=22050 stereo\n"
        "at 0.1 tone 4 1000 -12 pitch=0.5 pan=128   # heard at 500 Hz, right only\n"
        "at 1 fade 1 -96 0.5 curve=0\n",
        2.0);
    ASSERT_EQ(s.size(), 2u * 64000);
    const struct {
        double hz;
        unsigned channel;
        double db;
    } cases[] = {
        {1000, 0, -12}, {1000, 1, -12}, {2500, 0, -12}, {2500, 1, -18.02}, {700, 0, -32}, {700, 1, -32}, {500, 1, -12},
    };
    // The window opens after sound 4 has started at 0.1 s and closes before the fade begins at 1
    // s.
    for (const auto& c : cases) EXPECT_NEAR(Tone(s, c.channel, 0.2, 0.9, c.hz), c.db, 0.1) << c.hz << " " << c.channel;
    EXPECT_LT(Tone(s, 0, 0.2, 0.9, 500), -80);
    // The fade runs from 1.0 s to 1.5 s; the other tones go on.
    EXPECT_LT(Tone(s, 0, 1.6, 2.0, 1000), -80);
    // Partway through the fade the tone is already under its starting -12 dB but still far from
    // -96, which an immediate cut would not show.
    EXPECT_GT(Tone(s, 0, 1.2, 1.3, 1000), -50);
    EXPECT_LT(Tone(s, 0, 1.2, 1.3, 1000), -13);
    EXPECT_NEAR(Tone(s, 1, 1.6, 2.0, 2500), -18.02, 0.1);
}

TEST(SndGraphRender, TwoFullScaleTonesClipWithoutWrapping) {
    // One tone is mono and one stereo, and both must reach each channel at full level for the sum
    // to double.
    const std::vector<int16_t> s = Render("at 0 tone 1 500 0\nat 0 tone 2 500 0 stereo\n", 0.25);
    const double pi = 3.14159265358979323846;
    // Heard from the output's queue on: what the master chain gave, scaled by the stream voices.
    size_t start = 0;
    while (start < s.size() / 2 && s[2 * start + 2] == 0) ++start;
    // The first sample of a sine is zero, so start is the frame before the first one that is not
    // zero: phase 0 of the tones.
    ASSERT_LT(start, 3200u) << "heard within 100 ms";
    size_t clipped = 0;
    for (size_t i = start; i < s.size() / 2; ++i) {
        // Each tone is rounded to 16 bits before the two are added, so the rounding comes before
        // the doubling.
        const double ideal = 2 * std::lround(32767 * std::sin(2 * pi * 500 * static_cast<double>(i - start) / 32000));
        // At the crest the sum is 65534, which must be held at 32767. Wrapped to 16 bits it would
        // read -2.
        const double want = std::clamp(ideal, -32768.0, 32767.0);
        ASSERT_NEAR(s[2 * i], want, 2) << i;
        ASSERT_EQ(s[2 * i], s[2 * i + 1]) << i;
        clipped += want != ideal;
    }
    // The doubled sine passes full scale wherever |sin| is above one half, which is two thirds of
    // each period, so more than half the frames must have clipped.
    EXPECT_GT(clipped, (s.size() / 2 - start) / 2);
}

TEST(SndGraphRender, PauseResumeAndStop) {
    const std::vector<int16_t> s = Render(
        "at 0 tone 7 1000 -6\nat 0.25 pause 7\nat 0.5 resume 7\nat 0.75 stop 7\n", 1.0);
    // Heard up to 96 ms later, from the output's queue.
    EXPECT_NEAR(Tone(s, 0, 0.1, 0.25, 1000), -6, 0.1);
    // Frame 11600 is 112.5 ms after the pause, past the 96 ms delay. The window ends 43.75 ms
    // after the resume, which is delayed as well. Minus infinity demands that every sample is
    // zero.
    EXPECT_EQ(sound_measure::PeakDb({s.data(), s.size() / 2, 2}, 11600, 5800), -INFINITY);
    EXPECT_NEAR(Tone(s, 0, 0.6, 0.75, 1000), -6, 0.1);
    // This window starts 112.5 ms after the stop and runs to the last frame, 32000.
    EXPECT_EQ(sound_measure::PeakDb({s.data(), s.size() / 2, 2}, 27600, 4400), -INFINITY);
}

TEST(SndGraphRender, BadLinesSayWhereAndWhat) {
    // The whole message is compared, with file name and line number. Several values lie just past
    // a limit, such as pan 129 and curve 12. The last scripts are well formed line by line but
    // fail on their timeline: a sound must be playing when it is stopped or paused, and must not
    // be started twice.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 0 tone 1 1000 -6\nsing\n", "s.txt:2: expected 'sample', 'silence', 'multitrack', 'sequence', 'random', 'switch', 'multilayer', 'layer', 'theme', 'hwsample', 'reverb', 'line', 'type', 'object', 'micro', 'event' or 'at SECONDS ...'"},
        {"at 0 hum 1\n", "s.txt:1: unknown instruction 'hum' (tone, path, fade, hw, play, set, effect, trackvolume, transition, next, pause, resume, stop, move, params, send, unload, line, stoptype, pauseall, resumeall)"},
        {"at 0 tone 300 1000 -6\n", "s.txt:1: the ID is a whole number from 0 to 255, not '300'"},
        {"at 0 tone 1 20000 -6\n", "s.txt:1: the tone's frequency lies between 0 and half its rate"},
        {"at 0 tone 1 1000 3\n", "s.txt:1: the tone peaks at a level from -96 to 0 dBFS"},
        {"at 0 tone 1 1000 -6 pan=129\n", "s.txt:1: pan= takes a whole pan from 0 to 128"},
        {"at 0 tone 1 1000 -6 loud\n", "s.txt:1: unknown tone option 'loud' (rate=, stereo, pitch=, vol=, pan=)"},
        {"at 0 tone 1 1000 -6 pitch=0\n", "s.txt:1: pitch= takes a ratio above 0 up to 128"},
        {"at 0 tone 1 1000 -6\nat 1 fade 1 -6 1 curve=12\n", "s.txt:2: curve= takes a fade curve from 0 to 11"},
        {"at 1 tone 1 1000 -6\nat 0.5 stop 1\n", "s.txt:2: no sound 1 plays by then"},
        {"at 0 tone 1 1000 -6\nat 1 tone 1 500 -6\n", "s.txt:2: sound 1 is already playing"},
        {"at 0 tone 1 1000 -6\nat 1 stop 1\nat 2 pause 1\n", "s.txt:3: no sound 1 plays by then"},
    };
    for (const auto& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SndGraphRender, TheCommandWritesAWavAndRefusesABadScript) {
    TempDir dir;
    dir.Write("s.txt", "at 0 tone 1 1000 -6 pan=32\n");
    const std::string fctool = FC_FCTOOL;
    CommandResult r = RunCommand(fctool + " sound render " + (dir / "s.txt") + " --wav " + (dir / "o.wav") + " --seconds 0.5");
    ASSERT_EQ(r.status, 0) << r.err;
    WavSound wav;
    std::string error;
    ASSERT_TRUE(ReadWavFile(dir / "o.wav", wav, error)) << error;
    EXPECT_EQ(wav.rate, 32000u);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.Frames(), 16000u);
    // The view starts at sample 1, the right channel, where pan 32 lowers the -6 dB tone by 6.02
    // dB.
    EXPECT_NEAR(sound_measure::ToneDb({wav.samples.data() + 1, wav.Frames(), 2}, 4000, 8000, 32000, 1000), -12.02, 0.1);
    dir.Write("bad.txt", "at 0 tone 1 1000 -6\nat x stop 1\n");
    r = RunCommand(fctool + " sound render " + (dir / "bad.txt") + " --wav " + (dir / "b.wav") + " --seconds 1");
    // A bad script ends with status 2, and the message carries the path as it was given on the
    // command line.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "fctool sound render: " + (dir / "bad.txt") +
                         ":2: expected 'at SECONDS tone|path|fade|hw|play|set|effect|trackvolume|pause|resume|stop ID ...'\n");
}

}  // namespace
