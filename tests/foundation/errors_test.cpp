/*
 * Checks how errors, checks, warnings and debug prints are formatted and where each of them goes.
 * Errors pass through the replaceable gErrorCallback, whose default ends the program; the other
 * reports go to the debug sink, which may be absent. The fixture clears the recorded text before a
 * test and restores both hooks after it, since they are global. The last test covers the
 * application context counter kept with the error functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "sdk/os/os.h"

namespace errors_test {

namespace {

std::string s_received;
int s_calls = 0;
void RecordingCallback(char* szMessage) {
    // Copies the text, so the test doesn't depend on how long the reporter's buffer lives.
    s_received = szMessage;
    ++s_calls;
}

std::string s_trace;
void RecordingSink(const char* szText) { s_trace += szText; }

class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        s_received.clear();
        s_calls = 0;
        s_trace.clear();
    }
    void TearDown() override {
        gErrorCallback = DefaultErrorCallback;
        ERR_SetDebugSink(nullptr);
    }
};

TEST_F(Errors, MessageIsFollowedAtOnceByTheLocation) {
    gErrorCallback = RecordingCallback;
    // No space is added before the location. A message that ends in a line feed, like the second
    // one, gets the location on a line of its own.
    error_expanded("memblock.cpp", 140, "Pop memory block index underflow");
    EXPECT_EQ(s_received, "Pop memory block index underflow(file: memblock.cpp line: 140)");
    error_expanded("memsys.cpp", 7, "MEMSys: Unable to fit blocksize into superblocks. Needs %d bytes more.\n", 4096);
    EXPECT_EQ(s_received,
              "MEMSys: Unable to fit blocksize into superblocks. Needs 4096 bytes more.\n(file: memsys.cpp line: 7)");
    EXPECT_EQ(s_calls, 2);
}

TEST_F(Errors, LongMessagesAreCutToTheBuffer) {
    gErrorCallback = RecordingCallback;
    const std::string longName(3000, 'x');
    error_expanded("stream.cpp", 12, "File %s not found", longName.c_str());
    // The buffer holds 1024 bytes including the terminator, which leaves 1023 characters.
    EXPECT_EQ(s_received.size(), 1023u);
    EXPECT_EQ(s_received.compare(0, 9, "File xxxx"), 0);

    // A message that almost fills the buffer keeps the part of the location that fits.
    const std::string almost(1010, 'y');
    error_expanded("stream.cpp", 12, "%s", almost.c_str());
    // 1010 characters leave room for 13 more, exactly the length of "(file: stream".
    EXPECT_EQ(s_received, almost + "(file: stream");
}

TEST_F(Errors, NoCallbackMeansNoEffect) {
    gErrorCallback = nullptr;
    error_expanded("a.cpp", 1, "ignored %d", 1);
    EXPECT_EQ(s_calls, 0);
}

TEST_F(Errors, DefaultCallbackWritesTheMessageAndStopsTheProgram) {
    // The statement runs in a child process, so neither the exit nor the sink set in the second
    // case reaches the test program.
    EXPECT_EXIT(error_expanded("memblock.cpp", 140, "Pop memory block index underflow"),
                ::testing::ExitedWithCode(OS_EXIT_PANIC),
                "ERROR: Pop memory block index underflow\\(file: memblock\\.cpp line: 140\\)\n");
    // With the debug sink on (--trace) the text goes through it.
    EXPECT_EXIT(
        {
            ERR_SetDebugSink(ERR_StderrDebugSink);
            error_expanded("pakfile.cpp", 9, "Unable to get free file entry");
        },
        ::testing::ExitedWithCode(OS_EXIT_PANIC), "ERROR: Unable to get free file entry\\(file: pakfile\\.cpp line: 9\\)\n");
}

// The two conditional reports work in opposite ways: check_expanded speaks when its condition is
// false, warnif_expanded when it is true. Checks and warnings end with their location and a line
// feed, while scr_printf passes its text on unchanged.
TEST_F(Errors, ChecksAndWarningsOnlyReachTheDebugSink) {
    // Without the sink they have no effect at all.
    check_expanded(false, "a.cpp", 1, "Invalid index %d", 3);
    warning_expanded("a.cpp", 2, "careful");
    scr_printf("debug %d\n", 1);
    EXPECT_EQ(s_trace, "");

    ERR_SetDebugSink(RecordingSink);
    // Lambdas that capture nothing convert to plain function pointers, so each row can hold its
    // own call.
    const struct {
        void (*report)();
        const char* text;
    } cases[] = {
        {[] { check_expanded(true, "a.cpp", 1, "holds"); }, ""},
        {[] { check_expanded(false, "dynarray.h", 77, "Invalid dynamic array index"); },
         "CHECK: Invalid dynamic array index(file: dynarray.h line: 77)\n"},
        {[] { warning_expanded("memsys.cpp", 5, "Trying to force a non existant superblock"); },
         "WARNING: Trying to force a non existant superblock(file: memsys.cpp line: 5)\n"},
        {[] { warnif_expanded(false, "a.cpp", 3, "quiet"); }, ""},
        {[] { warnif_expanded(true, "a.cpp", 4, "value %d", 42); }, "WARNING: value 42(file: a.cpp line: 4)\n"},
        {[] { scr_printf("Travelling %s \n", "cam01"); }, "Travelling cam01 \n"},
    };
    for (const auto& c : cases) {
        s_trace.clear();
        c.report();
        EXPECT_EQ(s_trace, c.text);
    }
    EXPECT_EQ(s_calls, 0);
}

TEST_F(Errors, DebugTextIsBounded) {
    ERR_SetDebugSink(RecordingSink);
    const std::string huge(10000, 'z');
    scr_printf("%s", huge.c_str());
    // The debug buffer is larger than the one for errors: 4096 bytes, again with one for the
    // terminator.
    EXPECT_EQ(s_trace, huge.substr(0, 4095));
}

TEST(ApplicationContext, NextReturnsTheCurrentNumberThenCountsOn) {
    // The counter runs on for the whole process, so the test compares with the number it finds
    // instead of assuming 0.
    const unsigned int start = ApplicationContextGet();
    EXPECT_EQ(ApplicationContextNext(), start);
    EXPECT_EQ(ApplicationContextNext(), start + 1);
    EXPECT_EQ(ApplicationContextGet(), start + 2);
}

}  // namespace

}  // namespace errors_test
