// Requests sent from a render script: each sound heard from its send, each request ended at its
// sound's length, the engine's errors in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_render.h"

namespace {

using sound_render::LogTime;

TEST(SndRequestRender, SentSoundsPlayOnTheirObjectsAndTheirRequestsEnd) {
    const std::string text =
        "sample pcm 1000 0.5 -6\n"
        "sample ogg 2000 0.8 -6 as=vorbis stream\n"
        "silence hush 0.3\n"
        "type thing\n"
        "object 1 0 0 0\n"
        "object 2 0 0 0\n"
        "event a play pcm\n"
        "event b play ogg\n"
        "event c play hush\n"
        "at 0.1 send 1 a object=1 type=thing\n"
        "at 0.2 send 2 b object=2 type=thing\n"
        "at 0.3 send 3 c\n";
    sound_render::Script script;
    std::string error, log;
    ASSERT_TRUE(sound_render::Parse(text, "s.txt", script, error)) << error;
    std::vector<int16_t> out;
    ASSERT_TRUE(sound_render::Render(script, 1.5, out, error, &log)) << error;
    EXPECT_NE(log.find("0.100 1 request 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("0.200 2 request 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("0.300 3 request 3\n"), std::string::npos) << log;
    const struct {
        const char* ended;
        double sent, length, hz;
    } cases[] = {{"1 ended", 0.1, 0.5, 1000}, {"2 ended", 0.2, 0.8, 2000}, {"3 ended", 0.3, 0.3, 0}};
    for (const auto& c : cases) {
        const double ended = LogTime(log, c.ended), end = c.sent + c.length;
        // Samples on objects play through hardware streams, which end once their ring has played
        // their last block: never before their sound is over, and within the output's queue.
        EXPECT_GE(ended, end - 1 / 60.0) << c.ended << "\n" << log;
        EXPECT_LE(ended, end + (c.hz ? 0.1 : 0.05)) << c.ended << "\n" << log;
        if (!c.hz) continue;
        EXPECT_LT(sound_measure::StereoToneDb(out, 0, c.sent - 0.1, c.sent, c.hz), -60) << c.ended;
        EXPECT_GT(sound_measure::StereoToneDb(out, 0, c.sent + 0.1, c.sent + 0.25, c.hz), -12) << c.ended;
        EXPECT_GT(sound_measure::StereoToneDb(out, 0, end - 0.1, end - 0.01, c.hz), -12) << c.ended << " heard to its end";
        EXPECT_LT(sound_measure::StereoToneDb(out, 0, ended + 0.1, ended + 0.3, c.hz), -60) << c.ended;
    }
    EXPECT_EQ(log.find("request -1"), std::string::npos) << log;
}

}  // namespace
