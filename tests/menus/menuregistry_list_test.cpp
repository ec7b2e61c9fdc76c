// fctool menu list: the road package's pages, elements and bound actions with their keys, named
// from its name file; the demo start page's generic object, page and button by id (CRC-32 values
// computed outside the project); a package that does not load is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

TEST(ListTool, NamesTheElementsAndTheBoundActionsWithTheirKeys) {
    TempDir dir;
    ASSERT_EQ(RunCommand(menutool::Tool("write road " + dir / "road.mgb")).status, 0);
    const CommandResult result = RunCommand(menutool::Tool("list --disc " + dir.Path() + " road.mgb"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    EXPECT_TRUE(menutool::InOrder(lines, {"element P_MAIN NEXT ButtonInstance 0 0 200 40",
                                          "action NEXT push second page top level priority select defaults",
                                          "element P_MAIN TITLE Text 0 0 200 20", "action BACK pop priority",
                                          "element P_SECOND RADIO3 RadioButtonInstance 0 0 32 32"}))
        << result.out;
}

TEST(ListTool, TheDemoStartPageAndBadPackages) {
    const CommandResult result =
        RunCommand(menutool::Tool("list --disc " + DemoDiscPath() + " data/menus/common/Common.mgb"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    EXPECT_TRUE(menutool::Has(lines, "generic 0x11C8AE93 0x11C8AE93")) << result.out;
    EXPECT_TRUE(menutool::Has(lines, "element 0x11C8AE93 0x6BC88752 ButtonInstance 0 0 200 48")) << result.out;
    const CommandResult bad = RunCommand(menutool::Tool("list --disc " + DemoDiscPath() + " data/menus/common/No.mgb"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("data/menus/common/No.mgb does not load"), std::string::npos) << bad.err;
}

}  // namespace
