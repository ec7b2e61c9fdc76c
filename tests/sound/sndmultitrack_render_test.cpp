// fctool sound render: multitracks in memory and streamed, a channel's track volume, and a looped
// 3D multitrack, measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

// Each track is a pure tone of its own pitch, so one mixed output shows every track's level
// separately.
TEST(SndMultiTrackRender, EachToneAtItsStaticVolumeAndATrackVolumeFadesOnlyItsTone) {
    // A tone's expected level is its DB plus its static value: 660 Hz gives -6 - 6 = -12, 1000 Hz
    // gives -6 - 12 = -18. The fade names track 1, counted from 0, hence the 660 Hz tone.
    const std::string text =
        "multitrack mem 440:2:-6:pcm 660:2:-6:ima:rate=22050:static=-6 1000:2:-6:vorbis:static=-12 channel=5\n"
        "multitrack str 440:2:-6:pcm 660:2:-6:ima:rate=22050:static=-6 1000:2:-6:vorbis:static=-12 channel=5 stream\n"
        "at 0 play 1 mem\n"
        "at 2.5 play 2 str\n"
        "at 3 trackvolume 5 1 -40 0.5\n";
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text, "m.txt", script, error)) << error;
    // 4.7 s outlasts the second play (2.5 + 2 s), so its end still reaches the log.
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 4.7, out, error, &log)) << error;
    EXPECT_EQ(log, "2.050 1 ended\n4.517 2 ended\n");
    // Each window keeps clear of starts, ends and the fade: the second closes before the fade
    // begins at 3, the third opens after it finishes at 3.5. Track 1 then sits at -12 - 40 = -52.
    const struct {
        double from, to;
        double db440, db660, db1000;
    } windows[] = {
        {0.25, 1.75, -6, -12, -18},  // in memory
        {2.65, 2.95, -6, -12, -18},  // streamed
        {3.7, 4.4, -6, -52, -18},    // track 1 at -40 dB more
    };
    for (const auto& w : windows)
        for (unsigned channel = 0; channel < 2; ++channel) {
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, w.from, w.to, 440), w.db440, 0.3) << w.from;
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, w.from, w.to, 660), w.db660, 0.5) << w.from;
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, w.from, w.to, 1000), w.db1000, 0.5) << w.from;
        }
}

// Both tones fit whole cycles into 0.5 s (250 and 375), so a pass ends at the phase where the next
// begins and the tones themselves add no jump.
TEST(SndMultiTrackRender, ALooped3DMultitrackPlaysPassAfterPassWithoutASeam) {
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse("multitrack l 500:0.5:-6:ima:mode=2 750:0.5:-6:pcm:rate=22050:mode=2 loop\n"
                                    "at 0 play 1 l\n",
                                    "l.txt", script, error))
        << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 2.5, out, error, &log)) << error;
    for (unsigned channel = 0; channel < 2; ++channel) {
        // Steps of 0.25 s over passes of 0.5 s make some windows span a loop point, such as 0.45
        // to 0.7, where a gap would lower the level.
        for (double t = 0.2; t < 2.4; t += 0.25) {
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, t, t + 0.25, 500), -6, 0.3) << channel << " " << t;
            EXPECT_NEAR(sound_measure::StereoToneDb(out, channel, t, t + 0.25, 750), -6, 0.3) << channel << " " << t;
        }
        // One channel of the interleaved output: start offset, frame count, and a stride of 2.
        const sound_measure::Channel c{out.data() + channel, out.size() / 2, 2};
        const std::vector<size_t> seams = sound_measure::Seams(c, 32000);
        // Must be an ASSERT, because the next line reads seams[0].
        ASSERT_EQ(seams.size(), 1u) << channel;  // the start out of silence only
        EXPECT_LT(seams[0], 3200u);
    }
}

// The values sit just past a limit where there is one: one track of at least 2, mode 4 of 0..3,
// track 16 of 0..15. The whole message is compared, file name and line number included.
TEST(SndMultiTrackRender, BadMultitracksAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"multitrack a 440:1:-6:pcm\n", "s.txt:1: a multitrack has 2 to 16 tracks"},
        {"multitrack a 440:1:-6:mp3 660:1:-6:pcm\n", "s.txt:1: a track is HZ:SECONDS:DB:pcm|ima|vorbis[:rate=R][:static=DB][:mode=M], not '440:1:-6:mp3'"},
        {"multitrack a 440:1:-6:pcm 660:1:-6:pcm:mode=4\n", "s.txt:1: unknown track option 'mode=4' (rate=8000..48000, static=-96..12, mode=0..3)"},
        {"multitrack a 440:1:-6:pcm 20000:1:-6:pcm\n", "s.txt:1: the track's frequency lies between 0 and half its rate"},
        {"at 0 trackvolume 5 16 -6\n", "s.txt:1: 'trackvolume' takes CHANNEL TRACK (0 to 15) DB (-96 to 0) [SECONDS]"},
    };
    for (const auto& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
