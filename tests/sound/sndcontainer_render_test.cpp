// Containers heard through the engine's output (`fctool sound render`'s renderer): the tones of a
// looping sequence, of a random played six times and of a switch following its object's value,
// in the order the players choose them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

// The tones heard, a letter a 20 ms window: the loudest of a 500, b 1000, c 2000 Hz above -30 dB,
// '.' none.
std::string Tones(const std::vector<int16_t>& out, double seconds) {
    std::string heard;
    for (double t = 0; t + 0.02 <= seconds; t += 0.02) {
        char best = '.';
        double level = -30;
        const double hz[] = {500, 1000, 2000};
        for (int i = 0; i < 3; ++i) {
            const double db = sound_measure::StereoToneDb(out, 0, t, t + 0.02, hz[i]);
            if (db > level) level = db, best = static_cast<char>('a' + i);
        }
        heard += best;
    }
    return heard;
}

// The letters in order, runs of one letter collapsed (without the silences when asked, runs
// parted by a silence then count apart).
std::string Order(const std::string& heard, bool withSilences = true) {
    std::string order;
    char last = 0;
    for (char c : heard) {
        if (c != last && (withSilences || c != '.')) order += c;
        last = c;
    }
    return order;
}

std::string Render(const std::string& script, double seconds, std::string* log = nullptr) {
    sound_render::Script s;
    std::string error;
    EXPECT_TRUE(sound_render::Parse(script, "test.txt", s, error)) << error;
    std::vector<int16_t> out;
    EXPECT_TRUE(sound_render::Render(s, seconds, out, error, log)) << error;
    return Tones(out, seconds);
}

// A sequence's next element starts at the update after the last one was heard to its end: a
// short gap parts them.
const char kTones[] =
    "sample a 500 0.5 -12\nsample b 1000 0.5 -12\nsample c 2000 0.5 -12\n"
    "sample la 500 0.1 -12 loop=0\nsample lb 1000 0.1 -12 loop=0\nsample lc 2000 0.1 -12 loop=0\n"
    "type t\nobject 1 0 0 0\n";

TEST(SndContainerRender, TheTonesComeInThePlayersOrders) {
    std::string log;
    // A sequence whose middle element plays twice more.
    const std::string sequence =
        Render(std::string(kTones) + "sequence s a b c loop=1:1:2\nevent e play s\nat 0 send 1 e object=1 type=t\n", 3.0, &log);
    EXPECT_EQ(Order(sequence, false), "abbbc") << sequence << "\n" << log;
    EXPECT_NEAR(sound_render::LogTime(log, "1 ended"), 2.5, 0.3) << log;
    // A random of two tones, neither repeating, sent six times: they alternate.
    std::string script = std::string(kTones) + "random r a:0.5 c:0.5\nevent e play r\n";
    for (int i = 0; i < 6; ++i) script += "at " + std::to_string(0.7 * i) + " send " + std::to_string(i + 1) + " e object=1 type=t\n";
    const std::string random = Order(Render(script, 4.3), false);
    EXPECT_TRUE(random == "acacac" || random == "cacaca") << random;
    // A dynamic switch on the object's value 2: c, then b, then a (no element: the default).
    EXPECT_EQ(Order(Render(std::string(kTones) +
                               "switch w 2 default=1 la:1 lb:2 lc:3 dynamic\nevent e play w\nat 0 switch 1 2 3\n"
                               "at 0 send 1 e object=1 type=t\nat 0.6 switch 1 2 2\nat 1.2 switch 1 2 9\nat 1.8 stop 1\n",
                           2.2),
                    false),
              "cba");
}

// Bad container lines stop the script with where and what.
TEST(SndContainerRender, BadLinesSayWhereAndWhat) {
    const std::string head = "sample a 500 0.1 -12\nsample b 700 0.1 -12\nevent pa play a\n";
    const struct {
        std::string text, error;
    } cases[] = {
        {"sequence s a z\n", "s.txt:4: no sound 'z' is declared before it"},
        {"sequence s a b loop=1:2:0\n", "s.txt:4: the loop ends past the last element"},
        {"random r a:1.5\n", "s.txt:4: a random element is RES:WEIGHT (0 to 1)[:repeat]"},
        {"switch w 31 default=1 a:1\n", "s.txt:4: 'switch' takes NAME PARAM (0 to 30) default=V [dynamic] RES:VALUE..."},
        {"layer a\n", "s.txt:4: 'layer' follows a 'multilayer'"},
        {"multilayer m\nlayer a volume=0:0,0\n", "s.txt:5: volume= takes 2 to 64 points"},
        {"event m multi pa pz\n", "s.txt:4: no event pz is declared before it"},
        {"sequence s a\nat 0 play 1 s\n", "s.txt:5: 's' is a container: play it through an event"},
        {"at 0 mlflags 1FFFFFFFF\n", "s.txt:4: 'mlflags' takes HEX (up to 8 digits)"},
        {"at 0 switch 3 1 2\n", "s.txt:4: no object 3 is declared"},
    };
    for (const auto& c : cases) {
        sound_render::Script s;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(head + c.text, "s.txt", s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
