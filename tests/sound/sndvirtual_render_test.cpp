// fctool sound render with the virtual player: more looping hardware samples than the budget,
// each tone measured in its window, and a software sample sent to the reverb through a hardware
// stream tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

// Turns a short script into 16-bit stereo samples and a log of voice states, then measures single
// tones in time windows to tell which voices were heard. Render parses and renders, and returns
// false on failure so that callers can stop before measuring. It also checks the budget of 32
// hardware voices, on which the first test's numbers rest. Tones are judged by level in the
// samples, and the switches between audible and virtual by text in the log.
bool Render(const std::string& text, double seconds, std::vector<int16_t>& out, std::string& log) {
    sound_render::Script script;
    std::string error;
    EXPECT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    EXPECT_EQ(script.hwVoices, 32u);
    const bool ok = sound_render::Render(script, seconds, out, error, &log);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(SndVirtualRender, TheNewestSamplesAreHeardAndTheOthersComeBackWhenRoomFrees) {
    std::string text;
    // The tones run from 300 to 4200 Hz in steps of 100, so each sample can be measured apart from
    // the others in the mix.
    for (int i = 0; i < 40; ++i) text += "hwsample s" + std::to_string(i) + " " + std::to_string(300 + 100 * i) + " 1 -30 loop\n";
    for (int i = 0; i < 40; ++i) text += "at 0.1 play " + std::to_string(i) + " s" + std::to_string(i) + "\n";
    // Stops eight of the audible voices, which makes room for exactly the eight virtual ones, 0 to
    // 7.
    for (int i = 32; i < 40; ++i) text += "at 1.0 stop " + std::to_string(i) + "\n";
    std::vector<int16_t> out;
    std::string log;
    ASSERT_TRUE(Render(text, 1.6, out, log));
    for (int i = 0; i < 40; ++i) {
        const double hz = 300 + 100 * i;
        // Both windows keep clear of the changes: this one lies between the start at 0.1 s and the
        // stop at 1.0 s, the next begins 0.2 s after the stop.
        const double before = sound_measure::StereoToneDb(out, 0, 0.3, 0.9, hz);
        const double after = sound_measure::StereoToneDb(out, 0, 1.2, 1.6, hz);
        if (i < 8)
            EXPECT_LT(before, -60) << i << " virtual";
        else
            EXPECT_NEAR(before, -30, 0.5) << i << " one of the 32 newest";
        if (i >= 32)
            EXPECT_LT(after, -60) << i << " stopped";
        else
            EXPECT_NEAR(after, -30, 0.5) << i;
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(log.find(" " + std::to_string(i) + " virtual\n"), std::string::npos) << log;
        // The voices return one video frame after the stop at 1.0 s: 61/60 is 1.0167, printed as
        // 1.017.
        EXPECT_NE(log.find("1.017 " + std::to_string(i) + " audible\n"), std::string::npos) << log;
    }
    EXPECT_NE(log.find(" 39 audible\n"), std::string::npos);
}

TEST(SndVirtualRender, ASoftwareSampleSentToTheReverbLeavesATail) {
    const std::string text =
        "reverb 1 2.0 0.02 0.6 0.3 0.8 0\n"
        "sample dry 1000 0.3 -6\n"
        "sample wet 1000 0.3 -6 auxa\n"
        "at 0.05 effect 1\n"
        "at 0.1 play 1 dry\n"
        "at 1.0 play 2 wet\n";
    std::vector<int16_t> out;
    std::string log;
    ASSERT_TRUE(Render(text, 1.9, out, log));
    // The dry sample sounds from 0.1 to 0.4 s; this window lies inside it and the next one well
    // after its end.
    EXPECT_NEAR(sound_measure::StereoToneDb(out, 0, 0.2, 0.35, 1000), -6, 0.5);
    EXPECT_LT(sound_measure::StereoToneDb(out, 0, 0.6, 0.9, 1000), -90) << "no tail without the send";
    EXPECT_NE(log.find(" 2 audible\n"), std::string::npos) << "through a hardware stream tool: " << log;
    // The wet sample ends at 1.3 s, so what remains from 1.5 s on comes from the reverb. The upper
    // bound of -10 dB rules out the sample itself at -6 dB.
    const double tail = sound_measure::StereoToneDb(out, 0, 1.5, 1.8, 1000);
    EXPECT_GT(tail, -50) << "the reverb's tail";
    EXPECT_LT(tail, -10);
}

TEST(SndVirtualRender, MultitracksAndThemesSentToTheReverbLeaveATail) {
    // A multitrack whose word sends it through hardware stream tools reaches the reverb, and so
    // does a theme of such parts; without the word, no tail.
    const struct {
        const char* sound;
        const char* play;
        double tail;  // at least, dB; below -90 when none
    } cases[] = {
        {"multitrack m 1000:0.3:-6:pcm 1000:0.3:-12:pcm auxa\n", "at 0.1 play 1 m\n", -50},
        {"multitrack m 1000:0.3:-6:pcm 1000:0.3:-12:pcm auxa\n", "at 0.1 transition 1 m\n", -50},
        {"multitrack m 1000:0.3:-6:pcm 1000:0.3:-12:pcm\n", "at 0.1 play 1 m\n", 0},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("reverb 1 2.0 0.02 0.6 0.3 0.8 0\nat 0.05 effect 1\n") + c.sound + c.play;
        std::vector<int16_t> out;
        std::string log;
        ASSERT_TRUE(Render(text, 1.2, out, log));
        // Shows that the sound was played at all; otherwise the case without a send would pass on
        // plain silence.
        EXPECT_GT(sound_measure::StereoToneDb(out, 0, 0.2, 0.35, 1000), -10) << c.sound << c.play;
        const double tail = sound_measure::StereoToneDb(out, 0, 0.8, 1.1, 1000);
        // The third case's 0 is a marker and not a level: it selects the check for no tail.
        if (c.tail < 0)
            EXPECT_GT(tail, c.tail) << c.sound << c.play << "the reverb's tail";
        else
            EXPECT_LT(tail, -90) << c.sound << c.play << "no tail without the send";
    }
}

}  // namespace
