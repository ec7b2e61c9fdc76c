// fctool menu types lists the document classes of packages: string tables and their texts,
// materials, window sections and font families, each with the Id of its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "menu_engine/core/id.h"
#include "tests/support/test_support.h"

namespace {

// Runs the tool as a command and parses its output row by row, expecting a row for each class in
// the table. The hash column is compared with Id::Hash computed in the test, so the tool and the
// engine code have to agree on it.
TEST(MenuDocumentTool, TypesListsTheDocumentClassesWithTheirIds) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu types");
    ASSERT_EQ(result.status, 0) << result.err;
    struct Row {
        const char* name;
        const char* bases;
    };
    const Row rows[] = {
        {"StringTable", "NamedObject"},   {"StringResource", "NamedObject"},
        {"Material", "NamedObject"},      {"WindowSection", "NamedObject"},
        {"StretchableWindowSection", "WindowSection"}, {"FontFamily", "NamedObject"},
        {"Package", "DisplayConfiguration"}, {"AreaLink", "EngineObject"},
    };
    for (const Row& row : rows) {
        char id[16];
        // The columns are compared as text, so padding and upper case count; ten characters and
        // the terminator fit the buffer.
        std::snprintf(id, sizeof id, "0x%08X", sorvo::Id::Hash(row.name).GetValue());
        bool found = false;
        std::istringstream lines(result.out);
        // The loop does not stop at a match, so a class listed twice has both rows checked.
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string slot, name, hash, depth, children, templated, bases;
            fields >> slot >> name >> hash >> depth >> children >> templated >> bases;
            if (name != row.name) continue;
            found = true;
            EXPECT_EQ(hash, id) << row.name;
            EXPECT_EQ(bases, row.bases) << row.name;
        }
        EXPECT_TRUE(found) << row.name << " is listed";
    }
}

}  // namespace
