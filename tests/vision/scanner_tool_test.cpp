// `fctool bodyscan` on the synthetic player through the camera layer: the scan pose ends by the
// analysis within 10 s of looking, the head and the feet where the figure's are, the widths within
// the BMI row's bounds; nobody in the room ends by the timeout at 15 s with the default points.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "sdk/cam/cam_host.h"
#include "tests/support/test_support.h"

namespace {

// What a run printed, by the tool's own state and point numbers. Anything not printed stays empty
// or zero, so a missing point reads as 0 while a missing map entry has to be looked for.
struct Scan {
    std::map<std::string, float> changes;  // "A->B": when
    std::string ended;
    float x[14] = {}, y[14] = {};
    std::map<std::string, float> widths;
};

// The count sscanf returns picks the branch, so a line cut short fits none. Such a line, a blank
// one or a point index outside 0 to 13 fails the test; new output from the tool needs its own
// branch here.
Scan Parse(const std::string& out) {
    Scan s;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int a = 0, b = 0, i = 0;
        float t = 0, x = 0, y = 0;
        // Room for the 15 characters that %15s admits and the closing zero.
        char word[16] = "";
        if (std::sscanf(line.c_str(), "state %d -> %d at %f", &a, &b, &t) == 3)
            s.changes[std::to_string(a) + "->" + std::to_string(b)] = t;
        else if (std::sscanf(line.c_str(), "ended by %15s", word) == 1)
            s.ended = word;
        else if (std::sscanf(line.c_str(), "point %d %f %f", &i, &x, &y) == 3 && i >= 0 && i < 14)
            s.x[i] = x, s.y[i] = y;
        else if (std::sscanf(line.c_str(), "width %15s %f", word, &x) == 2)
            s.widths[word] = x;
        else
            ADD_FAILURE() << "unexpected line: " << line;
    }
    return s;
}

// A bad exit status is recorded without stopping, so the output is still parsed. Runs meant to
// fail call RunCommand directly.
Scan Bodyscan(const std::string& args) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodyscan " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Parse(r.out);
}

TEST(ScannerTool, TheScanPoseEndsByTheAnalysisWithTheFiguresHeadAndFeet) {
    TempDir png;
    // The pattern from the demo disc's menus archive.
    const Scan s = Bodyscan("--camera synth:scan --bmi 22 --seconds 20 --disc " + DemoDiscPath() + " --png " + png.Path());
    EXPECT_EQ(s.ended, "analysis");
    // Checked first because at() throws on a missing key.
    ASSERT_TRUE(s.changes.count("1->2") && s.changes.count("2->3") && s.changes.count("3->4"));
    EXPECT_LE(s.changes.at("2->3") - s.changes.at("1->2"), 10.0f);
    const CAMHostPose pose = CAMHostRoutinePose(CAM_HOST_SCAN, 10.0f);
    const float feet = 0.5f * (pose.y[CAM_HOST_LEFT_FOOT] + pose.y[CAM_HOST_RIGHT_FOOT]);
    // With the head at 0.15 and the feet at 0.878, the unit is 0.728 / 0.91 = 0.8: point 0 is then
    // expected 0.052 above the head joint and point 13 0.0304 below the feet.
    const float unit = (feet - pose.y[CAM_HOST_HEAD]) / 0.91f;  // body units, as the figure is painted
    // Scaled by 192 down and 256 across, the tolerance of 3 is about 0.016 of the height and 0.012
    // of the width.
    EXPECT_NEAR(s.y[0] * 192, (pose.y[CAM_HOST_HEAD] - 0.065f * unit) * 192, 3.0f);
    EXPECT_NEAR(s.y[13] * 192, (feet + 0.038f * unit) * 192, 3.0f);
    EXPECT_NEAR(s.x[0] * 256, pose.x[CAM_HOST_HEAD] * 256, 3.0f);
    EXPECT_NEAR(s.x[13] * 256, pose.x[CAM_HOST_HEAD] * 256, 3.0f);
    // BMI 22 takes the row below 25: hips 0.2-0.24, waist 0.14-0.17, armpit 0.16-0.2.
    const std::map<std::string, std::pair<float, float>> bounds = {
        {"hips", {0.2f, 0.24f}}, {"waist", {0.14f, 0.17f}}, {"armpit", {0.16f, 0.2f}}};
    for (const auto& [name, b] : bounds) {
        ASSERT_TRUE(s.widths.count(name)) << name;
        EXPECT_GE(s.widths.at(name), b.first - 1e-3f) << name;
        EXPECT_LE(s.widths.at(name), b.second + 1e-3f) << name;
    }
    // Only the files' presence is tested, not their pictures.
    for (const char* name : {"silhouette.png", "operation.png"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(png.Path()) / name)) << name;
}

TEST(ScannerTool, AnEmptyRoomEndsByTheTimeoutWithTheDefaultPoints) {
    const Scan s = Bodyscan("--camera synth:absent --male --bmi 31");
    EXPECT_EQ(s.ended, "timeout");
    // The timeout goes from 2 straight to 4, without the 3 an analysed scan passes through.
    ASSERT_TRUE(s.changes.count("1->2") && s.changes.count("2->4"));
    EXPECT_NEAR(s.changes.at("2->4") - s.changes.at("1->2"), 15.0f, 0.05f);
    EXPECT_FLOAT_EQ(s.x[0], 0.75f);
    EXPECT_FLOAT_EQ(s.y[0], 0.12f);
    EXPECT_FLOAT_EQ(s.y[13], 0.925f);
    EXPECT_FLOAT_EQ(s.x[1], 0.55f);
    EXPECT_FLOAT_EQ(s.x[2], 0.95f);
    EXPECT_NEAR(s.widths.at("hips"), 0.265f, 2e-4f);
    // At this BMI the waist is wider than the hips; at 26 it is narrower (0.205 against 0.21), so
    // a wrong row shows.
    EXPECT_NEAR(s.widths.at("waist"), 0.275f, 2e-4f);
    EXPECT_NEAR(s.widths.at("armpit"), 0.26f, 2e-4f);
}

TEST(ScannerTool, BadArgumentsAndAMissingPatternFile) {
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " bodyscan --bmi 22").status, 2) << "no camera";
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " bodyscan --camera synth:scan --bmi fat").status, 2);
    const CommandResult r =
        RunCommand(std::string(FC_FCTOOL) + " bodyscan --camera synth:scan --pattern /nonexistent/pattern2.tga");
    EXPECT_EQ(r.status, 2);
    // Status 2 also answers bad arguments, so the path in the message ties the failure to the
    // pattern.
    EXPECT_NE(r.err.find("/nonexistent/pattern2.tga"), std::string::npos) << r.err;
}

}  // namespace
