// fctool menu write: the demo packages with their name files, and unknown names listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/mft_writer.h"

namespace {

// Runs the tool as a separate command, then builds the same packages in this process and compares
// them with the files, so the tool and the library cannot drift apart.
TEST(MenuFilesTool, WriteAllWritesEveryDemoPackageWithItsNameFile) {
    TempDir dir;
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu write all " + dir.Path());
    // Stops here on failure, as everything below reads files the command should have written.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string minimal = ReadFileText(dir / "minimal.mgb");
    // 15 header bytes, 65 counts of 4 bytes and 46 bytes of body.
    EXPECT_EQ(minimal.size(), 321u);
    std::vector<uint8_t> built;
    std::string names, error;
    ASSERT_TRUE(menuwriter::BuildDemoPackage("minimal", built, names, error));
    EXPECT_EQ(minimal, std::string(built.begin(), built.end()));
    EXPECT_EQ(ReadFileText(dir / "minimal.mgb.names"), "0x4037F28A minimal\n");
    ASSERT_TRUE(menuwriter::BuildDemoPackage("every", built, names, error)) << error;
    EXPECT_EQ(ReadFileText(dir / "every.mgb"), std::string(built.begin(), built.end()));
    EXPECT_EQ(ReadFileText(dir / "every.mgb.names"), names);
    // A TGA header of 18 bytes and 16 x 16 pixels of 4 bytes: 1042.
    EXPECT_EQ(ReadFileText(dir / "textures/every.tga").size(), 18u + 16 * 16 * 4);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fonts;
    // Each result pairs a path relative to the output folder with its bytes, so the loop can look
    // up the written file directly.
    ASSERT_TRUE(mftwriter::BuildDemoMenuFonts("fonts", fonts, error, "sans16")) << error;
    ASSERT_EQ(fonts.size(), 2u) << "the font the packages name and its page";
    for (const auto& font : fonts) EXPECT_EQ(ReadFileText(dir / font.first), std::string(font.second.begin(), font.second.end()));
}

TEST(MenuFilesTool, AnUnknownNameListsThePackagesAndExits2) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu write nosuch out.mgb");
    EXPECT_EQ(result.status, 2);
    // The error text has to offer the valid names, not just reject the wrong one.
    EXPECT_NE(result.err.find("minimal"), std::string::npos) << result.err;
}

}  // namespace
