// fctool menu make: the classes the factory makes for a registered class name.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(MenuFactoryTool, MakePrintsTheClassesMadeAndRefusesUnknownNames) {
    struct Row {
        const char* args;
        int status;
        const char* out;
    };
    // A list box prints its element, widget and state, one class to a line, and a page just
    // itself. ExternalFont is a registered name whose class is never made, so it still succeeds
    // with "nothing", while an unknown name gives status 2 and no output.
    const Row rows[] = {
        {"ListBox", 0, "Focusable\nListBox\nScaleState\n"},
        {"Page", 0, "Page\n"},
        {"ExternalFont", 0, "nothing\n"},
        {"NoSuchClass", 2, ""},
    };
    for (const Row& row : rows) {
        const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu make " + row.args);
        EXPECT_EQ(result.status, row.status) << row.args << ": " << result.err;
        EXPECT_EQ(result.out, row.out) << row.args;
    }
}

}  // namespace
