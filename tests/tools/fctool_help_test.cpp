// fctool --help and its command groups' --help: every command listed, in lines a terminal shows
// whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(FctoolHelp, EveryCommandIsListedInLinesOfAtMost80Characters) {
    const struct {
        const char* args;
        const char* listed;  // a command of the list, its usage long enough to wrap
    } cases[] = {
        {"--help", "  anim SUBCOMMAND"},
        {"anim --help", "  pose "},
        {"menu --help", "  play "},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " " + c.args);
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_NE(r.out.find(c.listed), std::string::npos) << c.args << "\n" << r.out;
        std::istringstream lines(r.out);
        std::string line;
        int wrapped = 0;
        while (std::getline(lines, line)) {
            EXPECT_LE(line.size(), 80u) << c.args << ": " << line;
            wrapped += line.rfind("      ", 0) == 0 ? 1 : 0;
        }
        EXPECT_GT(wrapped, 0) << c.args << ": the long usages go on over lines of their own";
    }
}

}  // namespace
