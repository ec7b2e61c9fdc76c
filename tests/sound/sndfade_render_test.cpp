// Volume lines, a type's volume change, a shortened fade-out and pause counts heard through the
// engine's output.
#include <gtest/gtest.h>

#include <string>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

using sound_render::LogTime;

// Renders a short script to samples in memory and measures tone levels in chosen time windows, so
// volume lines, fades, stops and pauses are judged by the sound that comes out. Request 1 plays at
// 1000 Hz and request 3 at 2000 Hz, so each can be measured by its own tone in the same output.
// The second test only parses: each bad script must be refused with the exact file, line and
// message.
TEST(SndFadeRender, LinesTypeFadesStopsAndPausesAreHeard) {
    const std::string text =
        "sample low 1000 7 -6\n"
        "sample high 2000 3 -6\n"
        "line music\n"
        "type thing line=music\n"
        "event a play low\n"
        "event b play high\n"
        "event quieter volume type -20 1\n"
        "at 0 line music -20\n"
        "at 0.1 send 1 a type=thing\n"
        "at 1.2 line music 0\n"
        "at 2.0 send 2 quieter type=thing\n"
        "at 3.5 stop 1 fade=4\n"
        "at 4.5 stop 1 fade=1\n"
        "at 5.0 send 3 b\n"
        "at 6.0 pauseall\n"
        "at 6.1 pauseall\n"
        "at 6.2 resumeall\n"
        "at 7.0 resumeall\n";
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 7.7, out, error, &log)) << error;
    const auto low = [&out](double from, double to) { return sound_measure::StereoToneDb(out, 0, from, to, 1000); };
    const auto high = [&out](double from, double to) { return sound_measure::StereoToneDb(out, 0, from, to, 2000); };
    const double lined = low(0.8, 1.1), full = low(1.5, 1.9);
    // Compares two windows of the same tone, so the sample's own -6 dB cancels out and only the
    // line's -20 dB is left.
    EXPECT_NEAR(lined - full, -20, 1.5) << lined << " " << full;
    // The type's change glides to -20 dB over 1 s.
    const double mid = low(2.4, 2.6), faded = low(3.1, 3.4);
    EXPECT_NEAR(faded - full, -20, 1.5) << faded;
    // The window is centred on 2.5 s, half way through the fade from 2.0 to 3.0. Staying 2 dB
    // clear of both ends shows a glide and not a jump.
    EXPECT_LT(mid, full - 2);
    EXPECT_GT(mid, faded + 2);
    // 4 s of fade-out from 3.5, shortened after 1 s: three quarters of its course in 0.75 s.
    EXPECT_NEAR(LogTime(log, "1 ended"), 5.25, 0.2) << log;
    // Starts at 5.45 s, the latest end that the check above accepts (5.25 + 0.2).
    EXPECT_LT(low(5.45, 5.9), -60);
    // Paused twice, resumed once: silent until the second resume.
    EXPECT_GT(high(5.6, 5.9), -12);
    // The window lies between the two resumes, at 6.2 and 7.0. A pause kept as a plain flag would
    // already be heard here.
    EXPECT_LT(high(6.3, 6.9), -60);
    EXPECT_GT(high(7.3, 7.6), -12);
    EXPECT_EQ(log.find("request -1"), std::string::npos) << log;
}

TEST(SndFadeRender, BadLinesSayWhereAndWhat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"type t line=nope\n", "s.txt:1: no line nope is declared"},
        {"line a\nline a\n", "s.txt:2: line a is declared already"},
        {"at 1 line a -6\n", "s.txt:1: no line a is declared"},
        {"line a\nat 1 line a 3\n", "s.txt:2: 'line' takes NAME DB (-96 to 0)"},
        {"event v volume all -6 1\n", "s.txt:1: 'event NAME volume' takes type|object DB (-96 to 0) SECONDS [curve=N]"},
        {"at 1 stoptype t\n", "s.txt:1: no type t is declared"},
        {"at 1 tone 1 1000 -6\nat 2 stop 1 fade=1\n", "s.txt:2: fade= is for requests; 1 was not sent"},
        {"at 1 stop 1 fade=x\n", "s.txt:1: 'stop' takes ID [fade=SECONDS] (a fade for requests)"},
    };
    for (const auto& c : cases) {
        // A new script for each case, since declarations would carry over: the line a of the
        // second case would make the third one valid.
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
