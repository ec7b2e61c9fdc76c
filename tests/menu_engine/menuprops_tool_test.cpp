// fctool menu props prints the generic property table, one line per id.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

TEST(MenuPropsTool, PrintsOneLinePerIdWithItsDefaultParameter) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu props");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 116u) << result.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), std::to_string(i)) << "ids in order";
        EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), '\t'), 5) << rows[i];
    }
    // id, id text, display name, value type, flag, default parameter
    const std::vector<std::string> expected = {
        "0\tNONE\t\tSpecificType<void>\t0\tnone",
        "21\tSTRING\tString\tSpecificType<BasicString<unsigned short>>\t1\tnone",
        "32\tPOSITION\tPosition\tSpecificType<Vector2D<short>>\t1\tnone",
        "58\tPRESSED\tPressed\tSpecificType<bool>\t1\tSpecificType<InputType> 255",
        "105\tOBJECT\tObject\tSpecificType<EngineObject*>\t1\tSpecificType<int> -2147483648",
        "109\tCHECKABLE_FRAME_INDEX\tChecked Frame Index\tSpecificType<int>\t1\tSpecificType<checkableState::Index> 6",
        "110\tDEFAULT_FOCUS_ELEMENT\tDefault Focus Element\tSpecificType<EngineObject*>\t0\t"
        "SpecificType<ControllerDirectionKey> 44",
        "115\tSTRETCH_MODE\tStretch Mode\tSpecificType<StretchMode::Type>\t0\tnone",
    };
    for (const std::string& row : expected) {
        const size_t id = std::stoul(row.substr(0, row.find('\t')));
        EXPECT_EQ(rows[id], row);
    }
}

TEST(MenuPropsTool, RefusesArguments) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu props extra");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: fctool menu props"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
}

}  // namespace
