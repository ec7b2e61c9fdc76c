// fctool sound render: voices of the mixing side's entry points, each tone measured in its
// window, and the end of each one-shot logged at its length.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

// Renders one script and checks it twice: the log for when each voice ends, the samples for what
// is heard at what level in each channel.
TEST(SndVoicesRender, EachVoiceIsHeardInItsWindowAndItsEndIsLoggedAtItsLength) {
    const std::string text =
        "sample pcm 440 1.0 -6\n"
        "sample ima 660 0.5 -6 as=ima\n"
        "sample vorb 880 0.75 -6 as=vorbis stream head=2048\n"
        "sample strm 550 0.5 -6 stream\n"
        "sample lp 330 0.5 -6 loop=0.1\n"
        "hwsample hw 1000 0.6 -6\n"
        "at 0.0 play 1 pcm\n"
        "at 0.5 set 1 vol=-12 pan=0\n"
        "at 1.2 play 2 ima pan=128\n"
        "at 2.0 play 3 vorb\n"
        "at 2.0 play 6 strm vol=-6\n"
        "at 3.0 play 4 hw\n"
        "at 4.0 play 5 lp\n"
        "at 4.5 pause 5\n"
        "at 5.0 resume 5\n"
        "at 5.5 stop 5\n";
    sound_render::Script script;
    std::string error, log;
    // Parse and Render stop the test when they fail, since the log and the samples mean nothing
    // after that.
    ASSERT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 6.0, out, error, &log)) << error;
    // "T ID ended" within the output's 0.1 s queue of start + length; the stopped loop is not.
    // The hardware voice is given its hardware voice by the virtual player at its start.
    struct End {
        int id;
        double at;
        const char* word;
    };
    // Rows stand in the order of the log, by time and not by id. Each end is start plus length:
    // voice 2 at 1.2 + 0.5 = 1.7, voice 6 at 2.0 + 0.5 = 2.5, before voice 3 at 2.0 + 0.75 = 2.75.
    const End ends[] = {{1, 1.0, "ended"}, {2, 1.7, "ended"}, {6, 2.5, "ended"},
                        {3, 2.75, "ended"}, {4, 3.0, "audible"}, {4, 3.6, "ended"}};
    std::istringstream lines(log);
    for (const End& e : ends) {
        double t = 0;
        int id = 0;
        std::string word;
        ASSERT_TRUE(lines >> t >> id >> word) << log;
        EXPECT_EQ(id, e.id) << log;
        EXPECT_EQ(word, e.word);
        EXPECT_NEAR(t, e.at, 0.1) << id;
    }
    std::string rest;
    // The log must be used up here, so the stopped loop, voice 5, left no line.
    EXPECT_FALSE(lines >> rest) << log;
    struct Window {
        double from, to, hz, left, right;
        const char* what;
    };
    // Windows begin at least 0.1 s after an event, to stay clear of the output's queue. Levels add
    // up: a sample at -6 with vol=-12 gives -18. Voices 3 and 6 sound together from 2.0 and are
    // told apart by frequency. -200 stands for silence.
    const Window windows[] = {
        {0.15, 0.45, 440, -6, -6, "centred"},
        {0.65, 0.95, 440, -18, -200, "set: 12 dB down, hard left"},
        {1.3, 1.6, 660, -200, -6, "IMA, hard right"},
        {2.1, 2.4, 880, -6, -6, "Vorbis, streamed after its head"},
        {2.1, 2.4, 550, -12, -12, "PCM streamed, 6 dB down"},
        {3.1, 3.5, 1000, -6, -6, "a hardware voice"},
        {4.1, 4.45, 330, -6, -6, "the loop"},
        {4.65, 4.95, 330, -200, -200, "paused"},
        {5.15, 5.45, 330, -6, -6, "resumed"},
        {5.65, 6.0, 330, -200, -200, "stopped"},
    };
    for (const Window& w : windows)
        for (unsigned channel = 0; channel < 2; ++channel) {
            const double expected = channel ? w.right : w.left;
            const double db = sound_measure::StereoToneDb(out, channel, w.from, w.to, w.hz);
            // Silence is checked as below -60 dB and not against the -200 of the table; an audible
            // tone must lie within 0.5 dB.
            if (expected < -100)
                EXPECT_LT(db, -60) << w.what << " " << channel;
            else
                EXPECT_NEAR(db, expected, 0.5) << w.what << " " << channel;
        }
}

TEST(SndVoicesRender, ScriptsNameAVoiceOfPlay) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"at 0 play 1 nothing\n", "s.txt:1: no sound or hwsample 'nothing' is declared"},
        {"at 0 tone 1 440 -6\nat 1 set 1 vol=-3\n", "s.txt:2: 'set' is for voices of 'play'"},
        {"silence q 1\nat 0 play 1 q rate=8000\n", "s.txt:2: 'play' takes vol=, pan= and pitch= only"},
        {"at 0 set 1 vol=-3\n", "s.txt:1: no sound 1 plays by then"},
    };
    for (const Case& c : cases) {
        sound_render::Script script;
        std::string error;
        // Parse itself refuses these, before anything is rendered; the last row shows that it
        // follows which voices have been played by then.
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
