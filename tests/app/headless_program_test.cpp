// Headless runs draw only the frames they write: a frame written alone is the frame written
// after the ones before it were drawn and written too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(HostReadPng(path, rgba, w, h, error)) << error;
    return rgba;
}

int LitPixels(const std::vector<uint8_t>& rgba) {
    int lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
    return lit;
}

TEST(HeadlessProgram, AFrameWrittenAloneEqualsTheSameFrameWrittenAfterOthers) {
    TempDir loadscrDisc, files;
    ASSERT_TRUE(CopyDemoDisc(loadscrDisc.Path()));
    loadscrDisc.Write("QVZ2.ini", "[General]\nInitialState = APP_STATE_GAMELOADSCR_INIT\n");
    files.Write("tv.ini", "aspect = 16:9\n");
    files.Write("player.script", "answer feel 1 after 1\nat 20 tracker error=bodypart part=arms\n");
    const struct {
        const char* what;
        std::string disc;
        std::string run;  // options of the run
        const char* unit;  // "" for frames, "r" for retraces
        int at;
    } cases[] = {
        // The workout with an error sign on screen, counted in frames.
        {"workout", DemoDiscPath(), " --settings " + (files / "tv.ini") + " --tracker-script " + (files / "player.script") +
                        " --seed 1 --date 2026-03-02 --frames 1327",
         "", 1326},
        // The loading screen's moving sprite while the disc is slow, counted in retraces.
        {"loadscr", loadscrDisc.Path(), " --fixed-step --seed 1 --disc-speed 0.25 --frames r660", "r", 650},
    };
    for (const auto& c : cases) {
        const std::string alone = files / (std::string(c.what) + "-alone.png");
        const std::string after = files / (std::string(c.what) + "-after.png");
        std::string others;
        for (int k = 3; k >= 1; --k)
            others += std::string(" --screenshot ") + c.unit + std::to_string(c.at - k) + ":" +
                      (files / (std::string(c.what) + std::to_string(k) + ".png"));
        const std::string base =
            std::string(FC_FITCOACH) + " --disc " + c.disc + " --headless" + c.run + " --nand ";
        CommandResult r = RunCommand(base + (files / (std::string(c.what) + "-nand1")) + " --screenshot " + c.unit +
                                     std::to_string(c.at) + ":" + alone);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err.substr(0, 3000);
        r = RunCommand(base + (files / (std::string(c.what) + "-nand2")) + others + " --screenshot " + c.unit +
                       std::to_string(c.at) + ":" + after);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err.substr(0, 3000);
        const std::vector<uint8_t> a = Read(alone), b = Read(after);
        EXPECT_GT(LitPixels(a), 1000) << c.what << ": the frame shows nothing";
        EXPECT_TRUE(a == b) << c.what;
    }
}

}  // namespace
