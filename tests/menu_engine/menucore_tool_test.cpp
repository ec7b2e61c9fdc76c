// fctool menu types lists the engine's type registry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

TEST(MenuTool, TypesListsTheRegistrySlotBySlot) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu types");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // slot, name, Id, depth, children, template, bases; the Ids as zlib's crc32 gives them
    const std::vector<std::string> expected = {
        "0\tBaseObject\t0xD74FD044\t1\t0\t0\t",
        "1\tAcceptor\t0x8150C9C3\t1\t1\t0\t",
        "2\tEngineObject\t0x10604DF5\t2\t9\t0\tAcceptor",
        "3\tNamedObject\t0x858143E8\t3\t8\t0\tEngineObject",
    };
    ASSERT_GE(rows.size(), expected.size()) << result.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), std::to_string(i)) << "one line per slot";
}

}  // namespace
