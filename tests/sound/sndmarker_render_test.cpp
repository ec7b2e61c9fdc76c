// fctool sound render: a transition voice chaining the parts of one tone without a seam, its
// imminent and effective moments logged, and the wave markers of samples and multitracks logged
// as the game's callback receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/sound_render.h"

namespace {

struct Line {
    double at;
    std::string what;
};

std::vector<Line> Lines(const std::string& log, const std::string& containing) {
    std::vector<Line> v;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find(containing) != std::string::npos)
            v.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
    }
    return v;
}

// When the WAV's sound starts (seconds): its first sample above 100.
double Onset(const std::vector<int16_t>& out) {
    size_t i = 0;
    while (2 * i < out.size() && std::abs(out[2 * i]) <= 100) ++i;
    return i / 32000.0;
}

// A moment logged at the first video frame (1/60 s apart) from the moment heard in the WAV on;
// `slack` more for a transition voice, which counts what is heard from the latency measured when
// its part started (the output's queue moves within 32 ms).
void ExpectLoggedWhenHeard(double logged, double heard, const std::string& what, double slack = 0) {
    EXPECT_GE(logged, heard - 0.002) << what;
    EXPECT_LE(logged, heard + 0.02 + slack) << what;
}

bool RenderScript(const std::string& text, double seconds, std::vector<int16_t>& out, std::string& log) {
    sound_render::Script script;
    std::string error;
    EXPECT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    const bool ok = sound_render::Render(script, seconds, out, error, &log);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(SndMarkerRender, ATransitionVoiceChainsThreePartsOfOneToneWithoutASeam) {
    // 500 Hz for 1 s: a whole number of periods, so each part goes on with the tone's phase.
    const std::string text =
        "sample p1 500 1 -6 markers=a@0.9,last@1.0\n"
        "sample p2 500 1 -6 markers=b@0.5\n"
        "sample p3 500 1 -6\n"
        "at 0 transition 1 p1 p2\n"
        "at 1.2 next 1 p3\n";
    std::vector<int16_t> out;
    std::string log;
    ASSERT_TRUE(RenderScript(text, 3.6, out, log));
    // One imminent per part, half a second before its end as it is pulled; each change logged
    // when the WAV has it, one measured latency later.
    const std::vector<Line> imminent = Lines(log, " imminent"), effective = Lines(log, " effective");
    ASSERT_EQ(imminent.size(), 3u) << log;
    ASSERT_EQ(effective.size(), 3u) << log;
    const double onset = Onset(out);
    EXPECT_GT(onset, 0.06) << "the output's latency";
    EXPECT_LT(onset, 0.11);
    for (int part = 0; part < 3; ++part) {
        EXPECT_NEAR(imminent[part].at, part + 0.5, 0.1) << log;
        ExpectLoggedWhenHeard(effective[part].at, onset + part + 1, log, 0.016);
    }
    // Each part's markers once, from the part that is heard: the one left at a change goes on
    // until the change is heard, its markers left then delivered with the effective moment.
    const std::vector<Line> markers = Lines(log, "marker ");
    ASSERT_EQ(markers.size(), 3u) << log;
    EXPECT_EQ(markers[0].what, "marker a object=1");
    ExpectLoggedWhenHeard(markers[0].at, onset + 0.9, log, 0.016);
    EXPECT_EQ(markers[1].what, "marker last object=1");
    EXPECT_NEAR(markers[1].at, effective[0].at, 1e-9);
    EXPECT_EQ(markers[2].what, "marker b object=1");
    ExpectLoggedWhenHeard(markers[2].at, onset + 1.5, log, 0.016);
    // No seam: the tone's second difference never grows past a sine's own (the onset and the
    // end aside).
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    size_t first = 0;
    while (first < left.size() && std::abs(left[first]) < 100) ++first;
    ASSERT_LT(first, 32000u);
    const double sineStep = 32767.0 * std::pow(10.0, -6 / 20.0) * std::pow(2 * M_PI * 500 / 32000, 2);
    int worst = 0;
    for (size_t i = first + 64; i + 1 < first + 3 * 32000 - 64; ++i)
        worst = std::max(worst, std::abs(left[i + 1] - 2 * left[i] + left[i - 1]));
    EXPECT_LE(worst, sineStep + 4);
}

TEST(SndMarkerRender, MarkersAreLoggedOnceEachAfterTheHeardPositionPassedThem) {
    const std::string text =
        "sample beep 500 2 -6 markers=first@0.5,second@1.0\n"
        "multitrack mt 440:1:-6:pcm 660:1:-6:pcm markers=bar@0.25\n"
        "at 0 play 1 beep\n"
        "at 0 play 2 mt\n";
    std::vector<int16_t> out;
    std::string log;
    ASSERT_TRUE(RenderScript(text, 2.5, out, log));
    const std::vector<Line> markers = Lines(log, "marker ");
    ASSERT_EQ(markers.size(), 3u) << log;
    EXPECT_EQ(markers[0].what, "marker bar object=2");
    EXPECT_EQ(markers[1].what, "marker first object=1");
    EXPECT_EQ(markers[2].what, "marker second object=1");
    // Each logged at the first frame at which the WAV has its moment of the sample.
    const double onset = Onset(out);
    ExpectLoggedWhenHeard(markers[0].at, onset + 0.25, log);
    ExpectLoggedWhenHeard(markers[1].at, onset + 0.5, log);
    ExpectLoggedWhenHeard(markers[2].at, onset + 1.0, log);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST(SndMarkerRender, MarkersNearASamplesEndAreLoggedWhenHeardAlsoThroughAHardwareStream) {
    // The hardware stream tool's ring plays on after the sample's end has been pulled.
    for (const char* how : {"", " auxa", " auxa stereo", " auxa stream as=vorbis"}) {
        const std::string text = std::string("sample s 500 1") + " -6" + how + " markers=half@0.5,late@0.95\nat 0 play 1 s\n";
        std::vector<int16_t> out;
        std::string log;
        ASSERT_TRUE(RenderScript(text, 1.5, out, log));
        const std::vector<Line> markers = Lines(log, "marker ");
        ASSERT_EQ(markers.size(), 2u) << how << log;
        const double onset = Onset(out);
        ExpectLoggedWhenHeard(markers[0].at, onset + 0.5, how + log);
        ExpectLoggedWhenHeard(markers[1].at, onset + 0.95, how + log);
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << how << log;
    }
}

TEST(SndMarkerRender, ALoopingSoundsMarkersAreLoggedOncePerPassWhenHeard) {
    // Markers just before the loop goes round are heard after the ring (or the mix) has played
    // the last of the pass; the markers from the loop point on come again on each pass. 2 s each.
    struct Case {
        const char* sound;
        double loop;
    } cases[] = {
        {"sample s 500 2 -6 loop=0", 0},
        {"sample s 500 2 -6 loop=0.5", 0.5},
        {"sample s 500 2 -6 loop=0 auxa", 0},
        {"sample s 500 2 -6 loop=0.5 auxa", 0.5},
        {"multitrack s 500:2:-6:pcm 750:2:-6:pcm loop", 0},
        {"multitrack s 500:2:-6:pcm 750:2:-6:pcm loop auxa", 0},
    };
    for (const Case& c : cases) {
        const double seconds = 5.5;
        const std::string text = std::string(c.sound) + " markers=a@1.0,b@1.85,c@1.95\nat 0 play 1 s\n";
        std::vector<int16_t> out;
        std::string log;
        ASSERT_TRUE(RenderScript(text, seconds, out, log));
        const double onset = Onset(out);
        std::vector<Line> heard;
        for (int pass = 0; pass < 4; ++pass)
            for (const auto& m : {std::make_pair(1.0, "a"), std::make_pair(1.85, "b"), std::make_pair(1.95, "c")}) {
                const double at = onset + m.first + pass * (2.0 - c.loop);
                if (at < seconds - 0.03) heard.push_back({at, std::string("marker ") + m.second + " object=1"});
            }
        const std::vector<Line> markers = Lines(log, "marker ");
        ASSERT_EQ(markers.size(), heard.size()) << text << log;
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(markers[i].what, heard[i].what) << text << log;
            ExpectLoggedWhenHeard(markers[i].at, heard[i].at, heard[i].what + " " + text + log);
        }
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << text << log;
    }
}

TEST(SndMarkerRender, AVoiceBackFromVirtualGoesOnWithoutMarkersAgain) {
    // One hardware voice: the more important B pushes A out for a second. A keeps its path,
    // unheard and not moving, and goes on from where it was (the render ends before its second
    // pass).
    const std::string text =
        "sample A 440 2.0 -6 loop=0 auxa markers=m0@0.1,m1@1.0,m2@1.9\n"
        "sample B 660 1.0 -6 loop=0 auxa priority=5\n"
        "at 0 play 1 A\n"
        "at 1.3 play 2 B\n"
        "at 2.3 stop 2\n";
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    script.hwVoices = 1;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 2.8, out, error, &log)) << error;
    ASSERT_EQ(Lines(log, "1 virtual").size(), 1u) << log;
    ASSERT_EQ(Lines(log, "1 audible").size(), 2u) << log;
    const std::vector<Line> markers = Lines(log, "marker ");
    ASSERT_EQ(markers.size(), 3u) << log;
    EXPECT_EQ(markers[0].what, "marker m0 object=1");
    EXPECT_EQ(markers[1].what, "marker m1 object=1");
    EXPECT_EQ(markers[2].what, "marker m2 object=1");
    EXPECT_GT(markers[2].at, 2.3) << log;
}

TEST(SndMarkerRender, ATransitionVoiceOnHardwareStreamsEndsWithItsLastPart) {
    // Sent to the reverb: each output feeds a hardware stream tool, which stops pulling at the
    // theme's end of data.
    const std::string text =
        "reverb 1 1.5 0.02 0.5 0.5 0.3 0.1\n"
        "sample p1 500 1 -6 auxa\n"
        "sample p2 500 1 -6 auxa\n"
        "at 0 effect 1\n"
        "at 0 transition 1 p1 p2\n";
    std::vector<int16_t> out;
    std::string log;
    ASSERT_TRUE(RenderScript(text, 3.0, out, log));
    EXPECT_EQ(Lines(log, " effective").size(), 1u) << log;
    EXPECT_NEAR(sound_render::LogTime(log, "1 ended"), 2.05, 0.1) << log;
}

TEST(SndMarkerRender, BadLinesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* text;
        const char* wrong;
    } cases[] = {
        {"sample a 500 1 -6 markers=x\n", "markers= takes NAME@SECONDS"},
        {"sample a 500 1 -6 markers=x@0.5,y@0.2\n", "increasing time"},
        {"sample a 500 1 -6\nat 0 next 1 a\n", "'next' is for voices of 'transition'"},
        {"sample a 500 1 -6\nat 0 transition 1 a b\n", "no sample, multitrack or silence 'b'"},
        {"sample a 500 1 -6\nsequence s a\nat 0 transition 1 s\n", "no sample, multitrack or silence 's'"},
        {"sample a 500 1 -6\nat 0 transition 1\n", "'transition' takes ID RES [RES]"},
    };
    for (const Case& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_NE(error.find(c.wrong), std::string::npos) << error;
    }
}

}  // namespace
