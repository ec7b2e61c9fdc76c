// fctool menu ease: the interpolator's blends printed per ratio, and a type or number it cannot
// read named with exit status 2.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu ease " + arguments; }

TEST(MenuEaseTool, PrintsEachBlendAndNamesWhatItCannotRead) {
    CommandResult result = RunCommand(Tool("square 0 1000 --at 0.5 --as short"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "246\n");
    result = RunCommand(Tool("LINEAR 0 8 --at 0.25 1.5 -1"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "2\n8\n0\n");
    result = RunCommand(Tool("Bounce 0 1 --at 0.5"));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("unknown type \"Bounce\""), std::string::npos) << result.err;
    result = RunCommand(Tool("sin 0 1 --at half"));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\"half\" is not a number"), std::string::npos) << result.err;
}

}  // namespace
