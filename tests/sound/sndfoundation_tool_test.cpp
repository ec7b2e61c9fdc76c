// fctool sound stream: a disc file read through the engine's streams comes out unchanged.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// Runs the tool on the demo disc and returns its standard output, which is the streamed file
// itself. The exit status and the messages on standard error, such as the state counts, stay in
// result. The arguments are put into the command line as they stand.
std::string Stream(const std::string& args, CommandResult& result) {
    result = RunCommand(std::string(FC_FCTOOL) + " sound stream --disc " + DemoDiscPath() + " " + args);
    return result.out;
}

TEST(SndStreamTool, ADemoDiscFileComesOutUnchanged) {
    const std::string pak = ReadFileText(DemoDiscPath() + "/data/pak0.pak");
    // Guards the comparison below: a file that could not be read here would otherwise match an
    // empty output.
    ASSERT_GT(pak.size(), 300000u);
    CommandResult r;
    // The path differs in case from the one on the disc and must still be found.
    const std::string out = Stream("DATA/Pak0.PAK --chunk 999 --rate 48000", r);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the contents.
    EXPECT_TRUE(out == pak) << out.size() << " bytes of " << pak.size();
    EXPECT_NE(r.err.find("state 1: 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("state 0: "), std::string::npos) << r.err;
}

TEST(SndStreamTool, AMissingFileOrAFileCutShortFails) {
    CommandResult r;
    EXPECT_EQ(Stream("data/none.bin", r), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("data/none.bin cannot be opened on the disc"), std::string::npos) << r.err;
    const std::string pak = ReadFileText(DemoDiscPath() + "/data/pak0.pak");
    // Asking for the full size from offset 1000 reaches 1000 bytes past the end. What exists is
    // still written out, but the status is 1.
    const std::string out = Stream("data/pak0.pak --offset 1000 --size " + std::to_string(pak.size()), r);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(out == pak.substr(1000)) << "all the file holds from the offset, " << out.size() << " bytes";
    EXPECT_NE(r.err.find("state 3: 1\n"), std::string::npos) << r.err;
    // A chunk of no bytes is refused with status 2, apart from the 1 of a failed read.
    Stream("data/pak0.pak --chunk 0", r);
    EXPECT_EQ(r.status, 2);
}

}  // namespace
