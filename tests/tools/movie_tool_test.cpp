// fctool movie: a movie written, its numbers read back and a frame drawn as the kit decodes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "tools/lib/movie_writer.h"

namespace {

TEST(MovieTool, WritesReadsAndDrawsAFrame) {
    TempDir dir;
    const std::string movie = dir / "m.mkv", png = dir / "f.png";
    const std::string tool = std::string(FC_FCTOOL) + " movie ";
    CommandResult r = RunCommand(tool + "create " + movie + " --frames 40 --size 96x64 --fps 25 --audio");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(tool + "info " + movie);
    ASSERT_EQ(r.status, 0) << r.err;
    // The rate reads back as a fraction, so --fps 25 becomes 25/1.
    EXPECT_EQ(r.out, "frames 40 rate 25/1 size 96x64\n");

    r = RunCommand(tool + "frame " + movie + " 37 " + png);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(png, rgba, w, h, error)) << error;
    // The size is asserted before any pixel is read, since the index below counts on rows of 96
    // pixels.
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 64);
    // The pixel at (16, 16) starts at byte (16 * 96 + 16) * 4 = 6208. Its red, green and blue are
    // each compared with the grey of frame 37; alpha is left out.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[(16 * 96 + 16) * 4 + c], MovieFrameGrey(37), 8);
}

TEST(MovieTool, RefusesBadArgumentsAndFiles) {
    TempDir dir;
    // A file that exists but holds no movie, to set status 1 apart from the 2 of a file that is
    // not there.
    dir.Write("junk.mkv", std::string(3000, 'x'));
    const std::string tool = std::string(FC_FCTOOL) + " movie ";
    // Status 2 is expected for a missing --fps, an absent file and an unknown command, 1 for an
    // odd width and for junk contents. In the table / binds tighter than +, so each path is formed
    // before it is joined to the text.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"create " + dir / "a.mkv" + " --frames 5 --size 64x48", 2},
        {"create " + dir / "a.mkv" + " --frames 5 --size 63x48 --fps 10", 1},
        {"info " + dir / "junk.mkv", 1},
        {"info " + dir / "none.mkv", 2},
        {"frame " + dir / "junk.mkv" + " 1 " + dir / "f.png", 1},
        {"play x", 2},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunCommand(tool + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_FALSE(r.err.empty()) << c.args;
    }
}

}  // namespace
