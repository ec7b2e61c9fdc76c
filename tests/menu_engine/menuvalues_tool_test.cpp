// fctool menu types ends the line of each value type with its enumeration size and invalid value.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Runs the tool as a separate command, splits its output at tabs and compares the value-type lines
// with a fixed table. Records of nine fields are kept, with the name at index 1, the enumeration
// size at 7 and the invalid value at 8. The table fixes the order as well as the values, so
// adding, removing or moving a value type means changing it in step.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

TEST(MenuValueTool, TypesListsEveryValueTypeWithItsEnumerationAndInvalidValue) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu types");
    ASSERT_EQ(result.status, 0) << result.err;
    std::map<std::string, std::pair<std::string, std::string>> listed;
    std::vector<std::string> order;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        // A value type with only seven fields would be dropped silently by the size check that
        // follows, so it is reported here first. The rfind call anchored at 0 is a prefix test.
        if (fields.size() == 7 && fields[1].rfind("SpecificType<", 0) == 0) ADD_FAILURE() << "no value fields: " << line;
        if (fields.size() != 9) continue;
        EXPECT_EQ(fields[5], "1") << "a template record: " << line;
        EXPECT_EQ(fields[6], "AnonymousType") << line;
        listed[fields[1]] = {fields[7], fields[8]};
        // The map sorts by name, so the printed order is kept apart. A type listed twice
        // overwrites its map entry but still lengthens this list, and the size check then fails.
        order.push_back(fields[1]);
    }
    struct Row {
        const char* name;
        const char* entries;
        const char* invalid;
    };
    // From Interpolation::TType down the two columns agree, because the invalid value is the
    // count. InputType differs: it has 9 entries, and 8 is its invalid value.
    const Row rows[] = {
        {"SpecificType<void>", "0", "-"},
        {"SpecificType<bool>", "0", "false"},
        {"SpecificType<int>", "0", "-2147483648"},
        {"SpecificType<short>", "0", "-32768"},
        {"SpecificType<unsigned short>", "0", "65535"},
        {"SpecificType<float>", "0", "nan:0x7FA00000"},
        {"SpecificType<Id>", "0", "0xFFFFFFFF"},
        {"SpecificType<BasicString<char>>", "0", "\"\""},
        {"SpecificType<BasicString<unsigned short>>", "0", "\"\""},
        {"SpecificType<ScreenColor>", "0", "0xFFFFFFFF"},
        {"SpecificType<Vector2D<short>>", "0", "(-32768, -32768)"},
        {"SpecificType<Vector2D<int>>", "0", "(-2147483648, -2147483648)"},
        {"SpecificType<Vector2D<float>>", "0", "(0, 0)"},
        {"SpecificType<Rect2D<short>>", "0", "(-32768, -32768, -32768, -32768)"},
        {"SpecificType<Region>", "0", "(0, 0, 0, 0)"},
        {"SpecificType<EngineObject*>", "0", "0xFFFFFFFFFFFFFFFF"},
        {"SpecificType<DataPtr<EngineObject>>", "0", "null"},
        {"SpecificType<ControllerDirectionKey>", "0", "44"},
        {"SpecificType<InputType>", "9", "8"},
        {"SpecificType<const TimingStrategy::ObjectTypeInfo*>", "4", "null"},
        {"SpecificType<Interpolation::TType>", "7", "7"},
        {"SpecificType<BlendingMode>", "27", "27"},
        {"SpecificType<AddressingMode>", "4", "4"},
        {"SpecificType<MaskMode>", "4", "4"},
        {"SpecificType<StretchMode::Type>", "2", "2"},
        {"SpecificType<HeaderFooterPosition::Type>", "2", "2"},
        {"SpecificType<Orientation::Type>", "2", "2"},
        {"SpecificType<Order::Type>", "2", "2"},
        {"SpecificType<text::AlignmentX>", "4", "4"},
        {"SpecificType<text::AlignmentY>", "3", "3"},
        {"SpecificType<focusableState::Index>", "6", "6"},
        {"SpecificType<checkableState::Index>", "12", "12"},
    };
    // This has to stop the test, since the loop below uses positions in the output as indexes into
    // the table.
    ASSERT_EQ(order.size(), sizeof rows / sizeof rows[0]) << result.out;
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], rows[i].name) << "registry order";
        EXPECT_EQ(listed[rows[i].name].first, rows[i].entries) << rows[i].name;
        // A name missing from the output gets an empty pair from the map, so it shows as a
        // mismatch and not as a crash.
        EXPECT_EQ(listed[rows[i].name].second, rows[i].invalid) << rows[i].name;
    }
}

}  // namespace
