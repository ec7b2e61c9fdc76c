// fctool sound render: declared samples and silences played through their paths, measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

// Parse fills the script, Render turns it into interleaved stereo, and the checks then measure
// each channel. The samples sound at 1000 and 1500 Hz so that each level can be read while both
// play.
TEST(SndPathsRender, LoopsPlayOnWithoutASeamAndTheSilenceIsLoggedDone) {
    const std::string text =
        "sample imaloop 1000 1.0 -12 as=ima loop=0.25\n"
        "sample vorb 1500 1.0 -12 as=vorbis stereo stream loop=0.5\n"
        "silence quiet 1.0\n"
        "at 0 path 1 imaloop\n"
        "at 0 path 2 vorb\n"
        "at 0.5 path 3 quiet\n"
        "at 3.5 stop 1\n";
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 4.0, out, error, &log)) << error;
    // 4.0 s at 32000 frames a second is 128000 frames, and each frame holds two values.
    ASSERT_EQ(out.size(), 2u * 128000u);
    EXPECT_EQ(log, "1.517 3 done\n");  // 1 s after its start, at the video frame that sees it
    for (unsigned channel = 0; channel < 2; ++channel) {
        // Heard up to 96 ms later, from the output's queue.
        for (double t = 0.1; t < 3.3; t += 0.25) {
            // The windows start at 0.1 s and the last runs from 3.1 to 3.35 s, so all of them end
            // before path 1 is stopped at 3.5 s.
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, t, t + 0.25, 1000), -12, 0.2) << channel << " " << t;
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, t, t + 0.25, 1500), -12, 0.2) << channel << " " << t;
        }
        // The stop at 3.5 s can be heard up to 96 ms late, at 3.596 s, so the measurement waits
        // until 3.6 s. Only 1000 Hz has to be gone, because path 2 is never stopped.
        EXPECT_LT(sound_measure::StereoToneDb(out, channel, 3.6, 4.0, 1000), -80);
        // Only the start out of silence jumps.
        const sound_measure::Channel c{out.data() + channel, out.size() / 2, 2};
        // The view steps by 2 from this channel's first value, so left and right are searched
        // apart. A jump at a loop point would add a second entry to the list.
        const std::vector<size_t> seams = sound_measure::Seams(c, 32000);
        ASSERT_EQ(seams.size(), 1u) << channel;
        EXPECT_LT(seams[0], 3200u);  // heard within 100 ms
    }
}

TEST(SndPathsRender, BadSoundsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"sample a 1000 1 -6 as=mp3\n", "s.txt:1: as= takes pcm, ima or vorbis"},
        {"sample a 1000 1 -6 loop=1\n", "s.txt:1: the loop point lies inside the sample"},
        {"sample a 1000 1 -6 head=100\n", "s.txt:1: head= is for a streamed sample"},
        {"silence a\n", "s.txt:1: 'silence' takes NAME SECONDS"},
        {"silence a -1\n", "s.txt:1: 'silence' takes NAME SECONDS (0 to 3600)"},
        {"silence a 1\nsilence a 2\n", "s.txt:2: 'a' is declared already"},
        {"at 0 path 1 nothing\n", "s.txt:1: no sound 'nothing' is declared"},
        {"silence a 1\nat 0 path 1 a rate=8000\n", "s.txt:2: 'path' takes pitch=, vol= and pan= only"},
    };
    for (const auto& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SndPathsRender, ASilenceTooShortToPlayIsRefused) {
    sound_render::Script script;
    std::string error;
    ASSERT_TRUE(sound_render::Parse("silence a 0\nat 0 path 1 a\n", "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    EXPECT_FALSE(sound_render::Render(script, 0.1, out, error));
    EXPECT_EQ(error, "line 2: the engine made no path for 'a'");
}

}  // namespace
