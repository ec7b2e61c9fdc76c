// The reference workout scene through `fctool scene render --reference`: the same frame whatever
// the number of rasteriser threads, and its picture against the golden one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kFrames = 24;  // the first particles out, the figure turning

// The frame drawn with that many threads (0: one per core), as PNG bytes.
std::string Render(const TempDir& dir, int threads) {
    const std::string out = dir.Path() + "/reference" + std::to_string(threads) + ".png";
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " scene render " + out + " --disc " + DemoDiscPath() +
                                       " --reference --frames " + std::to_string(kFrames) + " --threads " +
                                       std::to_string(threads));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("15300 figure triangles"), std::string::npos) << r.out;
    return out;
}

TEST(ReferenceScene, FramesDoNotDependOnTheThreadCountAndMatchTheGoldenPicture) {
    TempDir dir;
    const std::string all = Render(dir, 0);
    const std::string bytes = ReadFileText(all);
    ASSERT_FALSE(bytes.empty());
    for (int threads : {1, 2}) EXPECT_EQ(ReadFileText(Render(dir, threads)), bytes) << threads << " threads";

    HostAllocScope host;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(all, rgba, w, h, error)) << error;
    EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, std::string(FC_SOURCE_DIR) + "/tests/render/golden/reference_scene.png",
                                   std::string(FC_BINARY_DIR) + "/reference_scene.png"));
}

}  // namespace
