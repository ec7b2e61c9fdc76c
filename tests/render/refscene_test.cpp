// The reference workout scene through `fctool scene render --reference`: the same frame whatever
// the number of rasteriser threads, its picture against the golden one, and a disc whose coach
// cannot be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kFrames = 24;  // the first particles out, the coach going down into her squat

// The frame drawn with that many threads (0: one per core), as PNG bytes.
std::string Render(const TempDir& dir, int threads) {
    const std::string out = dir.Path() + "/reference" + std::to_string(threads) + ".png";
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " scene render " + out + " --disc " + DemoDiscPath() +
                                       " --reference --frames " + std::to_string(kFrames) + " --threads " +
                                       std::to_string(threads));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("11981 coach triangles"), std::string::npos) << r.out;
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

// Without the coach's archive, or with it cut short, the render stops with the archive's name and
// writes no picture.
TEST(ReferenceScene, ACoachArchiveThatCannotBeReadStopsTheRenderWithItsName) {
    namespace fs = std::filesystem;
    HostAllocScope host;
    TempDir dir;
    const std::string disc = dir.Path() + "/disc";
    ASSERT_TRUE(CopyDemoDisc(disc));
    const std::string name = "disc/data/actors/models/Nerya_Purple/Nerya.pak", archive = dir / name;
    const std::string whole = ReadFileText(archive);
    ASSERT_GT(whole.size(), 4096u);
    struct Case {
        const char* what;
        bool present;
        const char* says;
    } const cases[] = {{"missing", false, "Nerya.pak cannot be read as an archive"},
                       {"cut short", true, "does not fit its file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(archive);
        if (c.present) dir.Write(name, whole.substr(0, 4096));
        const std::string out = dir.Path() + "/reference.png";
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " scene render " + out + " --disc " + disc +
                                           " --reference --frames 1");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
