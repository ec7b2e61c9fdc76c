// The camera screens in the program: headless on the demo disc, without a camera the
// camera-required screen comes up after the start's probes, and with a camera library that does
// not start the camera-error screen; each stays until the run's retrace limit ends it normally.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

bool IsLit(const uint8_t* p) { return p[0] + p[1] + p[2] > 60; }

TEST(CamDeviceProgram, WithoutAWorkingCameraItsScreenStaysUntilTheRunEnds) {
    TempDir files;
    const struct {
        const char* what;
        const char* camera;
        bool initError;
    } cases[] = {
        {"required", "--camera none", false},
        {"error", "--camera synth:still --camera-fault init-error@0", true},
    };
    Screenshot shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string shot = files / (std::string(cases[i].what) + ".png");
        const CommandResult r =
            RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (files / "nand") + " " +
                       cases[i].camera + " --headless --seed 1 --trace --frames r40 --screenshot r30:" + shot);
        ASSERT_EQ(r.status, 0) << cases[i].what << "\n" << r.err.substr(0, 3000);
        EXPECT_NE(r.err.find("Creating CAM device...\n"), std::string::npos) << cases[i].what;
        EXPECT_EQ(r.err.find("CAM Init error!\n") != std::string::npos, cases[i].initError) << cases[i].what;
        shots[i] = ReadScreenshot(shot);
        ASSERT_EQ(shots[i].width, 640);
        // Black with the message's lines in a block in the middle.
        const int lit = CountIn(shots[i], 0, 0, 640, 480, IsLit);
        EXPECT_GT(lit, 2000) << cases[i].what;
        EXPECT_EQ(CountIn(shots[i], 100, 170, 540, 310, IsLit), lit) << cases[i].what;
    }
    EXPECT_FALSE(shots[0].rgba == shots[1].rgba) << "the two screens show the same text";
}

}  // namespace
