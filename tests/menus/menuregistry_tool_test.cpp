// fctool menu registry: the table as a host registers it, ids checked against CRC-32 values
// computed outside the project (zlib), the rows without a built class marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

TEST(RegistryTool, ListsEveryRowWithItsIdAndMarksTheMissingFactories) {
    const CommandResult result = RunCommand(menutool::Tool("registry"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    ASSERT_EQ(lines.size(), 103u);
    for (const char* line : {"  0 SetStringText 0xE918058F", " 12 ReadPlayerDataProfile 0xC45FC307",
                             " 21 SaveProfile 0x7CCA3DEA missing", "101 LinkInfoCalendar 0xFD6195DB missing",
                             "102 actions, 73 without factory"})
        EXPECT_TRUE(menutool::Has(lines, line)) << line;
    EXPECT_EQ(RunCommand(menutool::Tool("registry extra")).status, 2);
}

}  // namespace
