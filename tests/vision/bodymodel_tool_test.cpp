// `fctool bodymodel`: a points file with a bad line is named with its line and refused; on a disc
// without the models everything is reported, nothing crashes, and the weights are printed; on the
// demo disc the default shape and a wide scan draw visibly different bodies.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sdk/host/png.h"

#include "tests/support/test_support.h"

namespace {

TEST(BodyModelTool, ABadLineIsNamedAndAnEmptyDiscStillGivesTheWeights) {
    TempDir dir;
    const std::string bad = dir.Path() + "/bad.txt", good = dir.Path() + "/wide.txt";
    std::ofstream(bad) << "0 0.5 0.1\n13 0.5 2\n";
    std::ofstream(good) << "0 0.5 0.1\n13 0.5 0.9\n7 0.3 0.55\n8 0.7 0.55\n";
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodymodel --points " + bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(bad + ":2: y '2' is not a fraction from 0 to 1"), std::string::npos) << r.err;

    const CommandResult w = RunCommand(std::string(FC_FCTOOL) + " bodymodel --disc " + dir.Path() + " --points " + good);
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("Couldn't load the body model data/menus/models/MorphScan/MeshShapeSelector.xac"),
              std::string::npos) << w.err;
    EXPECT_NE(w.out.find("BODY_caderas 1\n"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("BODY_tall 0.256098\n"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("centre "), std::string::npos) << w.out;

    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " bodymodel --default --points " + good).status, 2);
}

// The figure's pixels (those off the background) of a picture.
std::vector<bool> Figure(const std::string& png) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    if (!HostReadPng(png, rgba, width, height, error)) return {};
    std::vector<bool> figure(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < figure.size(); ++i) figure[i] = rgba[4 * i] != rgba[0] || rgba[4 * i + 2] != rgba[2];
    return figure;
}

TEST(BodyModelTool, TheDemoDiscsDefaultShapeAndAWideScanDrawDifferentBodies) {
    TempDir dir;
    const std::string points = dir.Path() + "/wide.txt";
    // Arms out as the default shape holds them, the body wide everywhere.
    std::ofstream(points) << "0 0.5 0.1\n13 0.5 0.9\n1 0.25 0.47\n2 0.75 0.47\n3 0.35 0.4\n4 0.65 0.4\n5 0.4 0.5\n6 0.6 0.5\n"
                             "7 0.3 0.55\n8 0.7 0.55\n9 0.38 0.7\n10 0.62 0.7\n";
    const std::string tool = std::string(FC_FCTOOL) + " bodymodel --disc " + DemoDiscPath();
    const CommandResult d = RunCommand(tool + " --default --png " + dir.Path() + "/default.png");
    const CommandResult w = RunCommand(tool + " --points " + points + " --png " + dir.Path() + "/wide.png");
    ASSERT_EQ(d.status, 0) << d.err;
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(d.err.find("Couldn't"), std::string::npos) << d.err;
    EXPECT_NE(w.out.find("BODY_caderas 1\n"), std::string::npos) << w.out;
    const std::vector<bool> a = Figure(dir.Path() + "/default.png"), b = Figure(dir.Path() + "/wide.png");
    ASSERT_EQ(a.size(), 640u * 480u);
    ASSERT_EQ(b.size(), a.size());
    // The figure's pixels in all and across the hips (rows 240 to 270 of the 480).
    size_t areaA = 0, hipsA = 0, hipsB = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const size_t row = i / 640;
        areaA += a[i];
        differ += a[i] != b[i];
        if (row >= 240 && row < 270) hipsA += a[i], hipsB += b[i];
    }
    EXPECT_GT(areaA, 4000u);  // a body is drawn
    EXPECT_GT(hipsB, hipsA + hipsA / 5) << hipsA;  // the wide one is broader
    EXPECT_GT(differ, areaA / 5);
}

}  // namespace
