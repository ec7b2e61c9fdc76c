// fctool menu render on the gallery that fctool menu write makes, loaded after shared.mgb: every
// piece where the package puts it, the image of the shared material included, the two instances of one template at their own times; an unknown area and a package
// that does not load exit 2 and say which.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

// Drives the tool as a separate process and judges it by what it leaves behind: exit status, error
// text and the PNG. Both tests first write the packages into a temporary directory, because
// rendering reads them from there. The gallery test then decodes the picture and samples single
// pixels against a table of probes; the other test feeds bad arguments one row at a time. The
// helper here only puts the tool's path and the menu command in front of the arguments.
std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu " + arguments; }

// One pixel and what it must show. A negative r alone selects the looser check, so g and b are not
// read in such a row.
struct Probe {
    const char* what;
    int x, y;
    int r, g, b;  // -1: anything but the background
};

TEST(MenuRenderTool, TheGalleryShowsEveryPieceWhereThePackagePutsIt) {
    TempDir disc;
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string png = disc / "gallery.png";
    const CommandResult drawn = RunCommand(Tool("render --disc " + disc.Path() +
                                                " --load shared.mgb --load gallery.mgb --area P_GALLERY --at 250 --background 303030 --png " + png));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(png, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // The two moving squares are read at the same instant, 250. One covers x 180 and leaves the
    // track bare at 240, while the other, half a second ahead, has left 165 and covers 225, so a
    // shared clock would fail here.
    const Probe probes[] = {
        {"background", 630, 470, 0x30, 0x30, 0x30},
        {"the picture", 100, 80, -1, 0, 0},
        {"the filled shape", 60, 310, 0xF0, 0xA0, 0x30},
        {"inside the outline-only shape", 160, 310, 0x30, 0x30, 0x30},
        {"the outline", 121, 310, 0xFF, 0xFF, 0xFF},
        {"the fill inside the outline", 260, 310, 0xF0, 0xA0, 0x30},
        {"the outline around the fill", 298, 310, 0xFF, 0xFF, 0xFF},
        {"the shape's shadow, 6 down and right", 403, 343, -1, 0, 0},
        {"the image's shadow, 8 down and right", 150, 240, -1, 0, 0},
        {"the actual-size image beyond its 10-pixel box", 240, 230, -1, 0, 0},
        {"beside the actual-size image", 250, 200, 0x30, 0x30, 0x30},
        {"the corner colours' white bottom left", 271, 249, 0xFF, 0xFF, 0xFF},  // shaded: within 6
        {"the window's corner line", 421, 281, 0xE6, 0xE6, 0x5A},
        {"the window's mirrored bottom right corner line", 618, 378, 0xE6, 0xE6, 0x5A},
        {"the synchronised square at a quarter of its way", 180, 400, -1, 0, 0},
        {"the track behind it", 240, 400, 0x40, 0x40, 0x40},
        {"the track where the square ahead has left", 165, 450, 0x40, 0x40, 0x40},
        {"the square half a second ahead", 225, 450, -1, 0, 0},
        {"the stone of shared.mgb", 80, 420, -1, 0, 0},
    };
    // The size asserts above guard the unchecked indexing below: every probe lies inside 640 by
    // 480.
    for (const Probe& probe : probes) {
        // Four bytes a pixel, row by row: the outline probe at (121, 310) starts at (310 * 640 +
        // 121) * 4 = 794084.
        const uint8_t* p = &rgba[(static_cast<size_t>(probe.y) * width + probe.x) * 4];
        if (probe.r < 0) {
            // One differing channel is enough, with no tolerance.
            EXPECT_FALSE(p[0] == 0x30 && p[1] == 0x30 && p[2] == 0x30) << probe.what;
            continue;
        }
        // Each channel may be off by 6, so 249 still passes for 255. Alpha is not compared.
        EXPECT_NEAR(p[0], probe.r, 6) << probe.what;
        EXPECT_NEAR(p[1], probe.g, 6) << probe.what;
        EXPECT_NEAR(p[2], probe.b, 6) << probe.what;
    }
}

TEST(MenuRenderTool, AnUnknownAreaOrAPackageThatDoesNotLoadExitsTwo) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write all " + disc.Path())).status, 0);
    struct Row {
        std::string arguments, message;
    };
    // Only the second row names a package that was not written, and its area is in the package
    // loaded before it, so one failed load is enough to stop the render. The third row loads
    // nothing and gets the usage text.
    const Row rows[] = {
        {"--load gallery.mgb --area P_NOWHERE", "no area \"P_NOWHERE\" in the loaded packages"},
        {"--load gallery.mgb --load none.mgb --area P_GALLERY", "none.mgb does not load: Open file failed (2)"},
        {"--area P_GALLERY", "usage: fctool menu render"},
        {"--load gallery.mgb --area P_GALLERY --at soon", "--at needs milliseconds, not soon"},
        {"--load gallery.mgb --area P_GALLERY --background blue", "--background needs RRGGBB, not blue"},
    };
    for (const Row& row : rows) {
        const CommandResult result =
            RunCommand(Tool("render --disc " + disc.Path() + " " + row.arguments + " --png " + (disc / "out.png")));
        EXPECT_EQ(result.status, 2) << row.arguments;
        // A substring search, so text around the message may change without failing the row.
        EXPECT_NE(result.err.find(row.message), std::string::npos) << row.arguments << ": " << result.err;
    }
}

}  // namespace
