// fctool menu write duplication: both packages check with no unresolved link, and the dump shows
// each copy under the CRC-32 of its name with the links that show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

using menutool::Has;
using menutool::LinesOf;
using menutool::Tool;

TEST(MenuDuplicationTool, BothPackagesCheckAndTheDumpShowsTheCopies) {
    TempDir disc;
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    ASSERT_EQ(written.status, 0) << written.err;
    const CommandResult checked = RunCommand("cd " + disc.Path() + " && " + Tool("check duplication.mgb duplication2.mgb"));
    ASSERT_EQ(checked.status, 0) << checked.err;
    const std::vector<std::string> lines = LinesOf(checked.out);
    EXPECT_TRUE(Has(lines, "duplication.mgb: Success (0), unresolved 0, invalid 0")) << checked.out;
    EXPECT_TRUE(Has(lines, "duplication2.mgb: Success (0), unresolved 0, invalid 0")) << checked.out;

    const CommandResult dumped = RunCommand("cd " + disc.Path() + " && " + Tool("dump duplication.mgb"));
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::vector<std::string> dump = LinesOf(dumped.out);
    // T_CARD is 2639993123 (CRC-32); its copies are "2639993123_copy" and "2639993123_copy1".
    const char* const expected[] = {
        "area Page 0x21601FB2, rate 62, box 0 200 0 60",
        "area Page 0xA6925D08, rate 62, box 0 200 0 60",
        "    link 0: area 0x21601FB2 of \"duplication\"",
        "    link 0: area 0xA6925D08 of \"duplication\"",
        "    link 0: area \"T_CARD\" of \"duplication\"",
    };
    for (const char* line : expected) EXPECT_TRUE(Has(dump, line)) << line << "\n" << dumped.out;
}

}  // namespace
