// Tracker scripts: the text format, its errors, and the program refusing a bad script before
// the game starts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "vision/tracker_script.h"

namespace {

// One text mixes comments, a blank line, indentation, timed lines out of order and answers, so a
// single parse covers the whole format. The parser sorts them into separate lists: keys for
// tracker lines, presses, feel and options.
TEST(TrackerScript, ReadsResultsPressesAndAnswers) {
    TTrackerScript s;
    std::string error;
    ASSERT_TRUE(bParseTrackerScript("# a player\n"
                                    "at 12.5 tracker error=bodypart part=leftarm performance=0.25  # faulty\n"
                                    "\n"
                                    "   at 3 tracker state=1 area=0 fixed=1 error=6 part=9\n"
                                    "at 40 press ToggleMenuInGame\n"
                                    "at 7 press ToggleTutorial\n"
                                    "answer feel 2\n"
                                    "answer option 7 after 0.5\n"
                                    "answer option 5\n",
                                    "s", s, error))
        << error;
    // An ASSERT, since the lines below index both entries and a shorter vector would be read past
    // its end.
    ASSERT_EQ(s.keys.size(), 2u);
    // By time.
    EXPECT_EQ(s.keys[0].fTime, 3.0f);
    // uiSet holds one bit for each value the line gave. The comparison is exact, so a bit for
    // performance, which this line leaves out, would fail it too.
    EXPECT_EQ(s.keys[0].uiSet, unsigned(TTrackerScriptKey::SET_STATE | TTrackerScriptKey::SET_AREA |
                                        TTrackerScriptKey::SET_FIXED | TTrackerScriptKey::SET_ERROR |
                                        TTrackerScriptKey::SET_PART));
    EXPECT_EQ(s.keys[0].iState, 1);
    EXPECT_TRUE(s.keys[0].bFixed);
    EXPECT_EQ(s.keys[0].iError, 6);
    EXPECT_EQ(s.keys[0].iBodyPart, 9);
    // The line at 12.5 gives names where the line at 3 gives numbers: error=bodypart is read as 4
    // and part=leftarm as 5, while 6 and 9 are taken as written.
    EXPECT_EQ(s.keys[1].iError, 4);
    EXPECT_EQ(s.keys[1].iBodyPart, 5);
    EXPECT_FLOAT_EQ(s.keys[1].fPerformance, 0.25f);
    ASSERT_EQ(s.presses.size(), 2u);
    // Presses come out by time as well: the one at 7 is written after the one at 40 but is entry
    // 0.
    EXPECT_EQ(s.presses[0].command, "ToggleTutorial");
    EXPECT_EQ(s.presses[1].fTime, 40.0f);
    ASSERT_EQ(s.feel.size(), 1u);
    EXPECT_EQ(s.feel[0].iValue, 2);
    // An answer without an "after" part gets a delay of 2 seconds.
    EXPECT_EQ(s.feel[0].fDelay, 2.0f);
    ASSERT_EQ(s.options.size(), 2u);
    // The option written first, 7, is also the first entry, ahead of 5.
    EXPECT_EQ(s.options[0].iValue, 7);
    EXPECT_EQ(s.options[0].fDelay, 0.5f);
    EXPECT_EQ(s.options[1].iValue, 5);
}

// Each row is a text that must be refused and a piece of the error it must give. Blank lines count
// towards the line number: two newlines before the bad line make it "s:3".
TEST(TrackerScript, BadLinesAreNamedWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"walk 3\n", "s:1: unknown instruction 'walk'"},
        {"\n\nat -1 press X\n", "s:3: 'at' takes a time"},
        {"at x tracker state=1\n", "s:1: 'at' takes a time"},
        {"at 1 tracker\n", "s:1: a tracker line sets at least one value"},
        {"at 1 tracker performance=1.5\n", "performance is a number from 0 to 1"},
        {"at 1 tracker performance=nan\n", "performance is a number from 0 to 1"},
        {"at 1 tracker state=10\n", "state is a whole number from 0 to 9"},
        {"at 1 tracker error=sleepy\n", "unknown error 'sleepy'"},
        {"at 1 tracker part=head\n", "unknown body part 'head'"},
        {"at 1 tracker fixed=yes\n", "fixed is 0 or 1"},
        {"at 1 tracker speed=2\n", "unknown tracker value 'speed'"},
        {"at 1 tracker state\n", "'state' is not KEY=VALUE"},
        {"at 1 press\n", "a press names one command"},
        {"at 1 press A B\n", "a press names one command"},
        {"at 1 jump\n", "unknown timed instruction 'jump'"},
        // Before, a press of an unknown command did nothing, and hexadecimal numbers were read.
        {"at 1 press ToggleMenu\n", "s:1: unknown command 'ToggleMenu' (FinishLoadingScreen, ToggleShowCursor, "
                                     "ToggleTutorial, ToggleMenuInGame)"},
        {"\nat 0x10 press ToggleTutorial\n", "s:2: 'at' takes a time of 0 or more seconds"},
        {"at 1 tracker area=0x1p2\n", "s:1: area is a number of 0 or more, not '0x1p2'"},
        {"answer option 1 after 0X2\n", "s:1: an answer's delay is 'after SECONDS'"},
        {"at infinity tracker state=1\n", "s:1: 'at' takes a time"},
        {"answer feel 3\n", "a feel answer is 0, 1 or 2"},
        {"answer option 100\n", "an option is 0 to 99"},
        {"answer mood 1\n", "an answer is given to 'feel' or 'option'"},
        {"answer option 1 after\n", "an answer is 'answer feel|option N [after SECONDS]'"},
        {"answer option 1 before 2\n", "an answer's delay is 'after SECONDS'"},
        {"answer option 1 after -2\n", "an answer's delay is 'after SECONDS'"},
    };
    // The script and the error are new for each row, so a message left by one row cannot satisfy
    // the next.
    for (const auto& c : cases) {
        TTrackerScript s;
        std::string error;
        EXPECT_FALSE(bParseTrackerScript(c.text, "s", s, error)) << c.text;
        // A substring search, so rows without the "s:1: " prefix check the wording alone. The "s"
        // is the script name passed to the parser.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

// Runs the built program itself as a separate command, so the exit status and the error output are
// checked as a user would get them.
class TrackerScriptProgram : public ::testing::Test {
protected:
    // The caller's arguments go last on the command line; the run with a valueless option below
    // relies on that.
    CommandResult Run(const std::string& args) {
        return RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") +
                          " --headless " + args);
    }
    TempDir nand, files;
};

TEST_F(TrackerScriptProgram, ABadOrMissingScriptStopsTheProgramBeforeTheGame) {
    // The first line is valid and the second is not, so the expected "bad.script:2" shows that the
    // faulty line is the one named.
    files.Write("bad.script", "at 5 press ToggleMenuInGame\nat 6 tracker mood=3\n");
    CommandResult r = Run("--frames 5 --trace --tracker-script " + (files / "bad.script"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.script:2: unknown tracker value 'mood'"), std::string::npos) << r.err;
    // This run has --trace on, and no "App state" in its error output is how the test tells that
    // the game did not start.
    EXPECT_EQ(r.err.find("App state"), std::string::npos) << r.err;

    // none.script is never written, so the path names no file.
    r = Run("--frames 5 --tracker-script " + (files / "none.script"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the tracker script"), std::string::npos) << r.err;
    // Here the path is a directory. Only the exit status is checked, not the wording.
    r = Run("--frames 5 --tracker-script " + files.Path());
    EXPECT_EQ(r.status, 2);
    // The option ends the command line, so there is no following word that could be taken as its
    // value.
    r = Run("--frames 5 --tracker-script");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--tracker-script needs a value"), std::string::npos) << r.err;
}

}  // namespace
