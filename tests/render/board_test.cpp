// fctool board: the registry of boards and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// A refusal is exit status 2 with the reason on the error stream, and the output picture must have
// no content.
TEST(BoardCommand, UnknownNameIsRefusedWithTheListOfBoards) {
    TempDir dir;
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " board no-such-board " + (dir / "out.png"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no board named 'no-such-board'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Boards:"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadFileText(dir / "out.png").empty());
}

// A missing name is reported by the usage text, with the same status 2 as an unknown name.
TEST(BoardCommand, MissingArgumentsShowUsage) {
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " board");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: fctool board NAME OUT.png"), std::string::npos) << r.err;
}

}  // namespace
