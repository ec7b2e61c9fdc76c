// fctool menu types lists the handler classes under Handler and object groups under user data.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Runs the real tool and reads its printed table, so it depends on the order of the columns and on
// the tab between them.
TEST(MenuDataTool, TypesListsHandlersAndGroupsUnderTheirBases) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu types");
    // Stops here on a failed run, showing the tool's error text, since the output would be of no
    // use.
    ASSERT_EQ(result.status, 0) << result.err;
    // name -> base, from the columns slot, name, Id, depth, children, template, bases
    std::istringstream lines(result.out);
    std::vector<std::pair<std::string, std::string>> found;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
        // Lines with fewer than seven fields are skipped, which also keeps the indexes 1 and 6 in
        // range.
        if (fields.size() >= 7) found.emplace_back(fields[1], fields[6]);
    }
    const std::pair<std::string, std::string> expected[] = {
        {"UserData", "NamedObject"},
        {"EngineObjectGroup", "UserData"},
        {"UserDataItem", "EngineObject"},
        {"Handler", "EngineObject"},
        {"AreaHandler", "Handler"},
        {"PageHandler", "AreaHandler"},
        {"DrawHandler", "Handler"},
        {"EventHandler", "Handler"},
        {"TextScrollerDrawHandler", "DrawHandler"},
        {"TextScrollerEventHandler", "EventHandler"},
        {"TextScrollerPageHandler", "PageHandler"},
    };
    // Name and base are compared as one pair, so a class listed under another base counts as not
    // found. Further types in the output do no harm.
    for (const auto& pair : expected)
        EXPECT_NE(std::find(found.begin(), found.end(), pair), found.end()) << pair.first << " under " << pair.second;
}

}  // namespace
