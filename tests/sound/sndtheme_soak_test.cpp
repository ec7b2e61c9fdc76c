// The soak (`fctool sound soak`): 20 s of random requests of every kind with the engine's real
// threads and the output paced in real time; the sanitizers watch the threads, the test the
// error lines and the refills.
#include <gtest/gtest.h>

#include <string>

#include "tools/lib/sound_render.h"

namespace {

TEST(SndThemeSoak, TwentySecondsOfRandomRequestsInRealTime) {
    sound_render::SoakResult result;
    std::string error;
    ASSERT_TRUE(sound_render::Soak(20.0, 7, result, error)) << error;
    EXPECT_EQ(result.frames, 1200u);
    EXPECT_GT(result.requests, 150u);
    std::string lines;
    for (const std::string& line : result.errors) lines += line + "\n";
    EXPECT_TRUE(result.errors.empty()) << lines;
    // A refill once a video frame; a stall of the render thread shows as a long wait (a busy
    // machine and the sanitizers stretch it to a few hundred milliseconds).
    EXPECT_GT(result.worstRefillMs, 0.0);
    EXPECT_LT(result.worstRefillMs, 2000.0);
    std::printf("worst refill delay %.1f ms over %llu requests\n", result.worstRefillMs,
                static_cast<unsigned long long>(result.requests));
}

}  // namespace
