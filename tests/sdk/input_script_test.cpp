// The host remote library: input scripts, bindings files and the samples KPADRead hands out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad_host.h"
#include "tests/support/test_support.h"

namespace {

// ---- Input scripts -------------------------------------------------------------------------

TEST(InputScript, EachMalformedLineIsNamedWithFileAndLine) {
    // Shared by the four rows whose place is incomplete or out of range: one number missing (two
    // rows), Y at 1.5, X at -0.1. A place written after the 'after' part is a different mistake
    // and gets the end-of-line message instead.
    const char* const kAtForm = "s.txt:2: 'at' takes the place in the element, X and Y from 0 to 1 across it from its top left";
    // Messages are compared whole, so a change to the wording, or to the list of buttons or
    // instructions inside a message, has to be made in these rows too.
    const struct {
        const char* szLine;
        const char* szMessage;
    } cases[] = {
        {"press a", "s.txt:2: expected 'at RETRACE ...'"},
        {"at", "s.txt:2: expected 'at RETRACE ...'"},
        {"at -1 remote 0 press a", "s.txt:2: '-1' is not a retrace count"},
        {"at 1x remote 0 press a", "s.txt:2: '1x' is not a retrace count"},
        {"at 5 pad 0 press a", "s.txt:2: expected 'remote N' or 'console' after the retrace"},
        {"at 5 remote 4 press a", "s.txt:2: expected a remote from 0 to 3 after 'remote'"},
        {"at 5 remote 0", "s.txt:2: expected an instruction after 'remote 0'"},
        {"at 5 remote 0 press x", "s.txt:2: 'press' takes a button (a, b, 1, 2, plus, minus, home, up, down, left, "
                                  "right, c, z), not 'x'"},
        {"at 5 remote 0 hold", "s.txt:2: 'hold' takes a button (a, b, 1, 2, plus, minus, home, up, down, left, "
                               "right, c, z)"},
        {"at 5 remote 0 press a for 0", "s.txt:2: 'for' takes a number of retraces above 0"},
        {"at 5 remote 0 press a during 3", "s.txt:2: unexpected 'during' at the end of the line"},
        {"at 5 remote 0 pointer 0.5", "s.txt:2: 'pointer' takes X Y (numbers, -1 to 1 across the picture) or 'off'"},
        {"at 5 remote 0 pointer nan 0", "s.txt:2: 'pointer' takes X Y (numbers, -1 to 1 across the picture) or 'off'"},
        {"at 5 remote 0 connect wheel", "s.txt:2: 'connect' takes remote, stick, classic or unsupported"},
        {"at 5 remote 0 disconnect now", "s.txt:2: unexpected 'now' at the end of the line"},
        {"at 5 remote 0 nosamples 0", "s.txt:2: 'nosamples' takes a number of retraces above 0"},
        {"at 5 remote 0 error 300", "s.txt:2: 'error' takes an error code from -128 to 127"},
        {"at 5 remote 0 jump", "s.txt:2: unknown instruction 'jump' (press, hold, release, pointer, connect, "
                               "disconnect, nosamples, error, speaker)"},
        {"at 5 remote 0 speaker loud", "s.txt:2: 'speaker' takes on or off"},
        {"at 5 remote 0 speaker on now", "s.txt:2: unexpected 'now' at the end of the line"},
        {"at 5 console", "s.txt:2: expected 'reset' or 'power' after 'console'"},
        {"at 5 console eject", "s.txt:2: unknown console button 'eject' (reset, power)"},
        {"at 5 console reset for", "s.txt:2: 'for' takes a number of retraces above 0"},
        {"on", "s.txt:2: expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]'"},
        {"on screen MAIN click BStart", "s.txt:2: expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]'"},
        {"on page MAIN", "s.txt:2: expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]' after 'on page MAIN'"},
        {"on page MAIN press BStart", "s.txt:2: expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]' after "
                                      "'on page MAIN'"},
        {"on page MAIN click", "s.txt:2: expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]' after 'on page MAIN'"},
        {"on page MAIN click BStart at 3", kAtForm},
        {"on page MAIN click BStart after", "s.txt:2: 'after' takes seconds from 0 to 86400"},
        {"on page MAIN click BStart after -1", "s.txt:2: 'after' takes seconds from 0 to 86400"},
        {"on page MAIN click BStart after 2s", "s.txt:2: 'after' takes seconds from 0 to 86400"},
        {"on page MAIN click BStart after inf", "s.txt:2: 'after' takes seconds from 0 to 86400"},
        {"on page MAIN click BStart after 1e9", "s.txt:2: 'after' takes seconds from 0 to 86400"},
        {"on page MAIN click BStart after 2 more", "s.txt:2: unexpected 'more' at the end of the line"},
        {"on page MAIN click BStart at 0.5", kAtForm},
        {"on page MAIN click BStart at 0.5 1.5", kAtForm},
        {"on page MAIN click BStart at -0.1 0.5 after 1", kAtForm},
        {"on page MAIN click BStart after 1 at 0.5 0.5", "s.txt:2: unexpected 'at' at the end of the line"},
    };
    // A fresh vector and error string for each row keep one row's result from hiding the next
    // one's.
    for (const auto& c : cases) {
        std::vector<WPADScriptEvent> events;
        std::string error;
        // The comment put in front makes the bad line the second one, so the 2 in the messages
        // also shows that comment lines count towards the line number.
        EXPECT_FALSE(WPADHostParseScript(std::string("# first line\n") + c.szLine + "\n", "s.txt", events, error))
            << c.szLine;
        EXPECT_EQ(error, c.szMessage) << c.szLine;
        // A failed parse leaves no half-built event behind, not even for lines such as 'press a
        // for 0' that are good up to their last word.
        EXPECT_TRUE(events.empty());
    }
}

// One line can become two events: 'press a for 3' at 9 is a HOLD at 9 and a RELEASE at 12, and
// 'console reset' without 'for' goes down at 2 and up at 4. The merge orders these events, not the
// lines they came from.
TEST(InputScript, ScriptsMergeByRetraceThenFileOrder) {
    TempDir dir;
    // Both files have a later retrace ahead of an earlier one, so the order expected below can't
    // come from joining them as written. The trailing comment and the blank line must produce no
    // event.
    dir.Write("one", "at 9 remote 0 press a for 3   # a comment\n\nat 2 console reset\n");
    dir.Write("two", "at 9 remote 1 connect classic\nat 2 remote 0 pointer 0.5 -1\nat 4 console power\n");
    std::vector<WPADScriptEvent> events;
    std::string error;
    ASSERT_TRUE(WPADHostLoadScripts({dir / "one", dir / "two"}, events, error)) << error;
    // Equal retraces show the tie rule. At 4 the RESET_UP of file one comes before the POWER of
    // file two, and at 9 the HOLD of file one before the CONNECT of file two. Console events
    // belong to no remote and carry channel -1.
    const struct {
        u32 retrace;
        WPADScriptEvent::Kind kind;
        s32 chan;
    } expected[] = {
        {2, WPADScriptEvent::RESET_DOWN, -1}, {2, WPADScriptEvent::POINTER, 0},    {4, WPADScriptEvent::RESET_UP, -1},
        {4, WPADScriptEvent::POWER, -1},      {9, WPADScriptEvent::HOLD, 0},       {9, WPADScriptEvent::CONNECT, 1},
        {12, WPADScriptEvent::RELEASE, 0},
    };
    // Stops the test on a wrong count, as the loop and the fixed indexes after it would otherwise
    // read past the end.
    ASSERT_EQ(events.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].retrace, expected[i].retrace) << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].chan, expected[i].chan) << i;
    }
    // The indexes are places in the sorted list: 4 is the HOLD at 9, 5 the CONNECT at 9 and 1 the
    // POINTER at 2, whose y of -1 is the end of the allowed range.
    EXPECT_EQ(events[4].buttons, static_cast<u32>(WPAD_BUTTON_A));
    EXPECT_EQ(events[5].value, WPAD_DEV_CLASSIC);
    EXPECT_FLOAT_EQ(events[1].y, -1.0f);

    // One unreadable file fails the whole load although the other is good, and the error names the
    // file without a line number.
    EXPECT_FALSE(WPADHostLoadScripts({dir / "one", dir / "missing"}, events, error));
    EXPECT_EQ(error, dir / "missing" + ": cannot read the input script");
}

// Page lines have no retrace to sort by. What they must keep is their order among themselves,
// through both files, and the source line they came from.
TEST(InputScript, PageLinesKeepTheirPageElementTimeAndPlaceInFileOrder) {
    TempDir dir;
    // The lines leave out different optional parts. Without 'at' the place is the centre, 0.5 0.5;
    // without 'after' the time is 1 second. The second file's 'after 0' must stay 0 and not turn
    // into that default.
    dir.Write("one", "at 9 remote 0 press a\non page STARTPAGE click BStart   # the menus\n"
                     "on page FQ_INIT_WO click BFeel2 after 0.25\non page SSPRESENTATION click Target at 0.5 0.6\n");
    dir.Write("two", "on  page RESULTS_PERFORMANCE  click BContinue after 0\nat 1 remote 0 press b\n");
    std::vector<WPADScriptEvent> events;
    std::string error;
    ASSERT_TRUE(WPADHostLoadScripts({dir / "one", dir / "two"}, events, error)) << error;
    const struct {
        const char* page;
        const char* element;
        f32 atX, atY, after;
        std::string where;
    } expected[] = {
        {"STARTPAGE", "BStart", 0.5f, 0.5f, 1.0f, dir / "one" + ":2"},
        {"FQ_INIT_WO", "BFeel2", 0.5f, 0.5f, 0.25f, dir / "one" + ":3"},
        {"SSPRESENTATION", "Target", 0.5f, 0.6f, 1.0f, dir / "one" + ":4"},
        {"RESULTS_PERFORMANCE", "BContinue", 0.5f, 0.5f, 0.0f, dir / "two" + ":1"},
    };
    // Points into events, so events must not grow or be reordered while clicks is in use. Picking
    // out the clicks first leaves the test independent of where the merge puts them among the
    // timed events.
    std::vector<const WPADScriptEvent*> clicks;
    for (const WPADScriptEvent& e : events)
        if (e.kind == WPADScriptEvent::PAGE_CLICK) clicks.push_back(&e);
    ASSERT_EQ(clicks.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i]->page, expected[i].page) << i;
        EXPECT_EQ(clicks[i]->element, expected[i].element) << i;
        EXPECT_FLOAT_EQ(clicks[i]->atX, expected[i].atX) << i;
        EXPECT_FLOAT_EQ(clicks[i]->atY, expected[i].atY) << i;
        EXPECT_FLOAT_EQ(clicks[i]->after, expected[i].after) << i;
        EXPECT_EQ(clicks[i]->where, expected[i].where) << i;
    }
    EXPECT_EQ(events.size(), 4u + 4u);  // and two presses of two events each
}

// ---- Samples -------------------------------------------------------------------------------

class InputSamples : public ::testing::Test {
protected:
    // Resetting the retrace side along with the remotes makes script times count from the start of
    // each test: after Retraces(3), the events 'at 3' have just played.
    void SetUp() override {
        WPADHostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
    }
    void TearDown() override { WPADHostReset(); }
    // ASSERT_TRUE leaves only this helper when the script is bad. The calling test goes on,
    // without the script, and its own checks then fail as well.
    void Play(const std::string& script) {
        std::vector<WPADScriptEvent> events;
        std::string error;
        ASSERT_TRUE(WPADHostParseScript(script, "test", events, error)) << error;
        WPADHostSetScript(events);
    }
    // Script events and samples move on by retraces, so this is the clock of these tests; no real
    // time has to be waited for by the test itself.
    static void Retraces(int n) {
        for (int i = 0; i < n; ++i) VIWaitForRetrace();
    }
    // Refilled from the front by each read. Only as many entries as KPADRead returned belong to
    // that read; those behind them are left from earlier ones or were never set.
    KPADStatus buf[KPAD_MAX_READ_BUFS];
};

// The three samples are retraces 3, 2 and 1 in that order. A goes down at 2 and B at 3, so buf[1]
// holds A alone, and buf[0] holds both but has only B in trig, because A was already down one
// sample earlier.
TEST_F(InputSamples, OneSamplePerRetraceSinceTheLastReadNewestFirst) {
    Play("at 2 remote 0 hold a\nat 3 remote 0 hold b\n");
    KPADInit();
    EXPECT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 0);  // no retrace yet
    Retraces(3);
    ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 3);
    EXPECT_EQ(buf[0].hold, static_cast<u32>(WPAD_BUTTON_A | WPAD_BUTTON_B));
    EXPECT_EQ(buf[0].trig, static_cast<u32>(WPAD_BUTTON_B));
    EXPECT_EQ(buf[1].hold, static_cast<u32>(WPAD_BUTTON_A));
    EXPECT_EQ(buf[2].hold, 0u);
    EXPECT_EQ(buf[0].dev_type, WPAD_DEV_REMOTE);
    EXPECT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 0);  // nothing new
    // More retraces pass than the buffer has entries, so the count stops at KPAD_MAX_READ_BUFS and
    // does not report 40.
    Retraces(40);
    EXPECT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), KPAD_MAX_READ_BUFS);
    Retraces(5);
    EXPECT_EQ(KPADRead(0, buf, 2), 2);  // at most what the buffer holds
    // Remotes 1 to 3 are absent: no samples.
    EXPECT_EQ(KPADRead(1, buf, KPAD_MAX_READ_BUFS), 0);
    u32 type = 0;
    // A read count of 0 can't tell an absent remote from one with nothing new; WPADProbe can, by
    // its error.
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
    EXPECT_EQ(type, static_cast<u32>(WPAD_DEV_REMOTE));
}

// A reader of the newest sample alone sees a press that came and went since its last read: held
// in this read's newest, let go in the next's; the older samples stay as they were.
TEST_F(InputSamples, APressBetweenTwoReadsIsHeldInTheNewestAndLetGoInTheNextRead) {
    // A is down at retrace 2 and up at 3, before the read after retrace 4. By the script alone the
    // newest sample would show nothing held, and a caller looking just at buf[0] would miss the
    // press.
    Play("at 2 remote 0 press a for 1\nat 6 remote 0 hold b\n");
    KPADInit();
    Retraces(4);
    ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 4);
    EXPECT_EQ(buf[0].hold, static_cast<u32>(WPAD_BUTTON_A));
    EXPECT_EQ(buf[0].trig, static_cast<u32>(WPAD_BUTTON_A));
    EXPECT_EQ(buf[0].release, 0u);
    EXPECT_EQ(buf[1].release, static_cast<u32>(WPAD_BUTTON_A));  // retrace 3's own sample
    EXPECT_EQ(buf[2].hold, static_cast<u32>(WPAD_BUTTON_A));
    // Retraces 5 and 6. The release held back from the first read is reported here, in the same
    // sample in which B goes down at 6.
    Retraces(2);
    ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 2);
    EXPECT_EQ(buf[0].hold, static_cast<u32>(WPAD_BUTTON_B));
    EXPECT_EQ(buf[0].release, static_cast<u32>(WPAD_BUTTON_A));
    // One more read shows that the delayed release is given once and does not stick.
    Retraces(1);
    ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 1);
    EXPECT_EQ(buf[0].hold, static_cast<u32>(WPAD_BUTTON_B));
    EXPECT_EQ(buf[0].release, 0u);
}

// Two conditions decide dpd_valid_fg: the pointer is switched on with KPADEnableDPD, and the
// script has it pointing at the picture. The test takes them away in turn.
TEST_F(InputSamples, PointerOnlyWhileSwitchedOnAndSeen) {
    Play("at 1 remote 0 pointer 0.25 -0.5\nat 6 remote 0 pointer off\nat 8 remote 0 pointer 0.1 0.1\n");
    KPADInit();
    Retraces(2);
    KPADRead(0, buf, KPAD_MAX_READ_BUFS);
    EXPECT_EQ(buf[0].dpd_valid_fg, 0);  // switched off
    EXPECT_EQ(buf[0].pos.x, 0.0f);
    // The switch takes effect at the next retrace, not at the call, which is why WPADIsDpdEnabled
    // is asked on both sides of one retrace.
    KPADEnableDPD(0);
    EXPECT_EQ(WPADIsDpdEnabled(0), FALSE);
    Retraces(1);
    EXPECT_EQ(WPADIsDpdEnabled(0), TRUE);
    KPADRead(0, buf, KPAD_MAX_READ_BUFS);
    EXPECT_EQ(buf[0].dpd_valid_fg, 1);
    EXPECT_FLOAT_EQ(buf[0].pos.x, 0.25f);
    EXPECT_FLOAT_EQ(buf[0].pos.y, -0.5f);
    // Retraces 4 to 7, with 'pointer off' at 6. Code that uses pos without looking at dpd_valid_fg
    // would go on seeing 0.25 here.
    Retraces(4);  // 7: not seen, the last position stays
    KPADRead(0, buf, KPAD_MAX_READ_BUFS);
    EXPECT_EQ(buf[0].dpd_valid_fg, 0);
    EXPECT_FLOAT_EQ(buf[0].pos.x, 0.25f);
    // Retrace 8 points again, and the position jumps straight to the new place.
    Retraces(1);
    KPADRead(0, buf, KPAD_MAX_READ_BUFS);
    EXPECT_FLOAT_EQ(buf[0].pos.x, 0.1f);
}

TEST_F(InputSamples, ConnectionsErrorsAndTheConsoleButtons) {
    // Static, because the callbacks are lambdas without captures, passed as plain functions, and
    // can reach only objects that outlive the call. Statics also outlive the test, so both are
    // cleared before use in case it is run again in the same process.
    static std::vector<std::pair<s32, s32>> s_connects;
    static int s_powers;
    s_connects.clear();
    s_powers = 0;
    OSSetPowerCallback([] { ++s_powers; });
    // Two timelines in one script. Remote 2 connects at 3, reports an error at 4 and leaves at 5;
    // the reset button is down from 3 and up at 5, with the power button at 4 in between.
    Play("at 3 remote 2 connect stick\nat 4 remote 2 error -3\nat 5 remote 2 disconnect\n"
         "at 3 console reset for 2\nat 4 console power\n");
    KPADSetConnectCallback(2, [](s32 ch, s32 reason) { s_connects.push_back({ch, reason}); });
    KPADInit();
    // Remote 2 exists from retrace 3 on, so the read below gets one sample and not three.
    Retraces(3);
    EXPECT_EQ(OSGetResetButtonState(), TRUE);
    ASSERT_EQ(KPADRead(2, buf, KPAD_MAX_READ_BUFS), 1);
    EXPECT_EQ(buf[0].dev_type, WPAD_DEV_STICK);
    // An error does not stop the samples: retrace 4 still gives one, with the code in wpad_err.
    Retraces(1);
    ASSERT_EQ(KPADRead(2, buf, KPAD_MAX_READ_BUFS), 1);
    EXPECT_EQ(buf[0].wpad_err, -3);
    EXPECT_EQ(s_powers, 1);
    Retraces(1);
    EXPECT_EQ(OSGetResetButtonState(), FALSE);
    EXPECT_EQ(KPADRead(2, buf, KPAD_MAX_READ_BUFS), 0);
    // Connecting calls back with 0 and disconnecting with -1, while the error at 4 makes no call.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((s_connects), (std::vector<std::pair<s32, s32>>{{2, 0}, {2, -1}}));
    // The power callback is set through OS and not through the WPAD side that TearDown resets, so
    // the test takes its own one off again.
    OSSetPowerCallback(nullptr);
}

// The game's pages as a page line sees them: what the query answers, set by the test.
struct FakePages {
    // The query is handed over as a plain function without an object, so its answers have to be
    // static; PageClicks::SetUp puts them back between tests.
    static std::string top;  // the page on top ("" none)
    static bool ready;
    static bool hasElement;
    static f32 x, y;
    static std::vector<std::string> asked;  // "PAGE ELEMENT" of each question ("... at X Y" off the centre)
    // The question is logged before it is answered, so asked also holds those about absent pages.
    // The page is checked before the element: hasElement matters only for the page on top. px and
    // py are written just for the SHOWN and READY answers.
    static WPADHostPageState Query(const char* page, const char* element, f32 atX, f32 atY, f32* px, f32* py) {
        asked.push_back(std::string(page) + " " + element);
        // The centre, 0.5, is exact in a float, so plain comparison is enough. std::to_string
        // writes six decimals, so a place of 0.25 0.75 is logged as '0.250000 0.750000'.
        if (atX != 0.5f || atY != 0.5f) asked.back() += " at " + std::to_string(atX) + " " + std::to_string(atY);
        if (top != page) return WPAD_PAGE_ABSENT;
        if (!hasElement) return WPAD_PAGE_NO_ELEMENT;
        *px = x, *py = y;
        return ready ? WPAD_PAGE_READY : WPAD_PAGE_SHOWN;
    }
};
std::string FakePages::top;
bool FakePages::ready = false;
bool FakePages::hasElement = true;
f32 FakePages::x = 0.0f, FakePages::y = 0.0f;
std::vector<std::string> FakePages::asked;

class PageClicks : public InputSamples {
protected:
    // The base SetUp runs first, so the query is installed after the reset. x and y are not put
    // back here: a test sets them before its query can report a position.
    void SetUp() override {
        InputSamples::SetUp();
        FakePages::top.clear();
        FakePages::ready = false;
        FakePages::hasElement = true;
        FakePages::asked.clear();
        WPADHostSetPageQuery(FakePages::Query);
    }
    // One retrace and a read of remote 0, as the game reads it each frame: the newest sample.
    KPADStatus Step() {
        // One read for each retrace leaves no backlog, so a press shows on the step where it
        // happens. Without a sample the status stays all zero, which reads as nothing held.
        Retraces(1);
        KPADStatus s{};
        if (KPADRead(0, buf, KPAD_MAX_READ_BUFS) > 0) s = buf[0];
        return s;
    }
    // Steps until A is held (at most n); the steps taken, n + 1 when it never was.
    int StepsUntilA(int n, KPADStatus& s) {
        // s is left at the last step taken, whether or not A came, so callers can check the
        // pointer afterwards. An A still held from an earlier press would count as step 1; let it
        // go before calling.
        for (int i = 1; i <= n; ++i)
            if ((s = Step()).hold & WPAD_BUTTON_A) return i;
        return n + 1;
    }
};

// Goes through the whole life of two page lines: absent page, page shown, page ready, press, then
// a page that goes away during the wait. The step counts are exact, so a change of one retrace in
// the host's timing shows up here.
TEST_F(PageClicks, EachLineWaitsForItsPageToTakeInputThenItsTimeThenPointsAndPressesA) {
    Play("on page MAIN click BStart\non page PAUSE click BEnd after 0.5\nat 0 remote 0 pointer 0 0\n");
    KPADInit();
    KPADEnableDPD(0);
    // Times in page lines are seconds and the host counts retraces, so the expected steps are
    // worked out from the refresh rate and not written as fixed numbers.
    const int rate = static_cast<int>(VIHostGetRefreshRate());
    KPADStatus s{};
    // No page yet: nothing pointed, nothing pressed, the first line asked about.
    EXPECT_EQ(StepsUntilA(30, s), 31);
    EXPECT_FLOAT_EQ(s.pos.x, 0.0f);
    EXPECT_EQ(FakePages::asked.back(), "MAIN BStart");
    EXPECT_EQ(WPADHostPendingPageClicks(), 2u);
    // On top but not taking input: remote 0 comes to the element from beside it, and again each
    // second (a pointer still for long fades in the game); no press.
    FakePages::top = "MAIN";
    FakePages::x = 0.25f, FakePages::y = 0.1f;
    int beside = 0;
    u32 held = 0;
    // Two seconds and six steps take in three approaches, at the start and after one and two
    // seconds. The six extra steps leave the third one time to finish, so the pointer is back on
    // the element when the loop ends.
    for (int i = 0; i < 2 * rate + 6; ++i) {
        s = Step();
        // An exact float comparison: it counts steps where the pointer is 0.02 to the right of the
        // element, and needs the sum here to round as the host's does.
        beside += s.pos.x == 0.25f + 0.02f;
        held |= s.hold;
    }
    EXPECT_EQ(beside, 3 * static_cast<int>(WPAD_HOST_POINT_APPROACH));
    EXPECT_EQ(held, 0u);
    EXPECT_FLOAT_EQ(s.pos.x, 0.25f);
    EXPECT_FLOAT_EQ(s.pos.y, 0.1f);
    // Taking input: A a second later, held two retraces, on the element.
    FakePages::ready = true;
    // The first retrace on which the page answers READY; the second is counted from here. At a
    // rate of 60, A then comes on the 61st further step.
    Step();
    EXPECT_EQ(StepsUntilA(3 * rate, s), rate + 1);
    EXPECT_FLOAT_EQ(s.pos.x, 0.25f);
    EXPECT_EQ(s.trig, static_cast<u32>(WPAD_BUTTON_A));
    // With the step that showed trig this is the second retrace of the press, and the next one has
    // let go.
    EXPECT_TRUE(Step().hold & WPAD_BUTTON_A);
    EXPECT_FALSE(Step().hold & WPAD_BUTTON_A);
    EXPECT_EQ(WPADHostPendingPageClicks(), 1u);
    // The next line: its page goes away while it waits, and the wait starts again.
    FakePages::top = "PAUSE";
    FakePages::x = -0.5f, FakePages::y = 0.5f;
    // At a rate of 60, 15 steps of the 30 pass without a press before the page leaves. When it is
    // back, A takes 31 steps again; a wait that had gone on from where it stopped would need about
    // half.
    Step();
    EXPECT_EQ(StepsUntilA(rate / 4, s), rate / 4 + 1);
    FakePages::top.clear();
    EXPECT_EQ(StepsUntilA(rate, s), rate + 1);
    FakePages::top = "PAUSE";
    Step();
    EXPECT_EQ(StepsUntilA(rate, s), rate / 2 + 1);
    EXPECT_FLOAT_EQ(s.pos.x, -0.5f);
    EXPECT_FLOAT_EQ(s.pos.y, 0.5f);
    // The last step above is the one where A went down, so a line stops being pending at its
    // press, not at its release.
    EXPECT_EQ(WPADHostPendingPageClicks(), 0u);
    // Done: no more questions, no more presses.
    Step(), Step(), Step();
    // Counted after the three steps that let A go; otherwise StepsUntilA would take the old press
    // for a new one. An unchanged count shows that a finished script asks nothing.
    const size_t asked = FakePages::asked.size();
    EXPECT_EQ(StepsUntilA(2 * rate, s), 2 * rate + 1);
    EXPECT_EQ(FakePages::asked.size(), asked);
}

// A press and its release must fall on the same element. With a time of 0 the second line is due
// at once, so it could pull the pointer away while A is still down.
TEST_F(PageClicks, TheNextLineOnTheSamePageLeavesThePointerOnTheElementUntilAIsLetGo) {
    Play("on page NAME click KeyA after 0\non page NAME click KeyN after 0\n");
    KPADInit();
    KPADEnableDPD(0);
    FakePages::top = "NAME";
    FakePages::ready = true;
    FakePages::x = -0.5f, FakePages::y = 0.0f;
    KPADStatus s{};
    ASSERT_LE(StepsUntilA(20, s), 20);
    EXPECT_FLOAT_EQ(s.pos.x, -0.5f);
    // The next line's element elsewhere: the press is held and let go where it started.
    FakePages::x = 0.5f;
    // The position is checked before the button, so the sample that lets go is covered too.
    // Leaving the loop depends on that sample arriving.
    for (KPADStatus held = Step();; held = Step()) {
        EXPECT_FLOAT_EQ(held.pos.x, -0.5f);
        if (!(held.hold & WPAD_BUTTON_A)) {
            EXPECT_EQ(held.release, static_cast<u32>(WPAD_BUTTON_A));
            break;
        }
    }
    // Once A is up the second line may move the pointer, and its press lands on the new place.
    ASSERT_LE(StepsUntilA(20, s), 20);
    EXPECT_FLOAT_EQ(s.pos.x, 0.5f);
    EXPECT_EQ(WPADHostPendingPageClicks(), 0u);
}

// A line whose page is on top but lacks the element is dropped, so it can't block the lines behind
// it. An absent page is different: that line goes on waiting.
TEST_F(PageClicks, APageWithoutTheElementPassesTheLineOverAndAZeroTimePressesAtOnce) {
    Play("on page MAIN click BGone\non page PAUSE click BEnd after 0\n");
    KPADInit();
    KPADEnableDPD(0);
    FakePages::top = "MAIN";
    // PAUSE is not on top yet, so its question is answered ABSENT before hasElement is looked at,
    // and the second line is not dropped as well.
    FakePages::hasElement = false;
    FakePages::ready = true;
    KPADStatus s{};
    EXPECT_EQ(StepsUntilA(10, s), 11);
    EXPECT_EQ(WPADHostPendingPageClicks(), 1u);
    EXPECT_EQ(FakePages::asked.front(), "MAIN BGone");
    EXPECT_EQ(FakePages::asked.back(), "PAUSE BEnd");
    // The press waits only for the pointer to arrive: asked, pointed from the next retrace, beside
    // the place through the approach, there, pressed from the next retrace.
    FakePages::top = "PAUSE";
    FakePages::hasElement = true;
    FakePages::x = -0.75f, FakePages::y = 0.0f;
    // The 3 beside the approach is one step to ask, one on the element itself and one for the
    // press.
    EXPECT_EQ(StepsUntilA(10, s), static_cast<int>(WPAD_HOST_POINT_APPROACH) + 3);
    EXPECT_FLOAT_EQ(s.pos.x, -0.75f);
}

// The place is passed on to the query as written, and the pointer goes to what the query answers,
// 0.1 here, not to 0.25. Working out where a place lies on the picture is the query's part.
TEST_F(PageClicks, APlaceInTheElementIsAskedFor) {
    Play("on page BODY click Target at 0.25 0.75 after 0\n");
    KPADInit();
    KPADEnableDPD(0);
    FakePages::top = "BODY";
    FakePages::ready = true;
    FakePages::x = 0.1f, FakePages::y = 0.4f;
    KPADStatus s{};
    EXPECT_LE(StepsUntilA(20, s), 20);
    // front() on an empty vector is undefined, so the test stops here if nothing was asked.
    ASSERT_FALSE(FakePages::asked.empty());
    EXPECT_EQ(FakePages::asked.front(), "BODY Target at 0.250000 0.750000");
    EXPECT_FLOAT_EQ(s.pos.x, 0.1f);
}

// A page that stops taking input is not a page that went away: the wait keeps running and just the
// press is held back.
TEST_F(PageClicks, AFadedPointerComesAgainAndThePressWaitsUntilThePageTakesInputAgain) {
    Play("on page MAIN click BStart after 2\n");
    KPADInit();
    KPADEnableDPD(0);
    const int rate = static_cast<int>(VIHostGetRefreshRate());
    FakePages::top = "MAIN";
    FakePages::ready = true;
    FakePages::x = 0.5f, FakePages::y = 0.0f;
    KPADStatus s{};
    // One of the two seconds passes without a press. The loop below adds two more, so the time has
    // run out well before the page takes input again.
    EXPECT_EQ(StepsUntilA(rate, s), rate + 1);
    // The pointer fades in the game: the time still runs, the press waits, the remote comes again.
    FakePages::ready = false;
    int beside = 0;
    u32 held = 0;
    for (int i = 0; i < 2 * rate; ++i) {
        s = Step();
        beside += s.pos.x == 0.5f + 0.02f;
        held |= s.hold;
    }
    EXPECT_EQ(held, 0u);
    // At least two approaches and not an exact count, since the fade can begin at any point
    // between two of them.
    EXPECT_GE(beside, 2 * static_cast<int>(WPAD_HOST_POINT_APPROACH));
    FakePages::ready = true;
    // A wait started afresh would need two seconds. This limit leaves room for no more than one
    // approach and the press.
    EXPECT_LE(StepsUntilA(rate, s), static_cast<int>(WPAD_HOST_POINT_APPROACH) + 3);
    EXPECT_FLOAT_EQ(s.pos.x, 0.5f);
    EXPECT_EQ(WPADHostPendingPageClicks(), 0u);
}

TEST_F(PageClicks, WithoutAQueryThePageLinesWaitAndTheOtherLinesPlay) {
    // Takes off the query that SetUp installed.
    WPADHostSetPageQuery(nullptr);
    Play("on page MAIN click BStart after 0\nat 3 remote 0 press b\n");
    KPADInit();
    u32 held = 0;
    // Collected over the 20 steps, so an A on any of them would show up beside B.
    for (int i = 0; i < 20; ++i) held |= Step().hold;
    EXPECT_EQ(held, static_cast<u32>(WPAD_BUTTON_B));
    EXPECT_EQ(WPADHostPendingPageClicks(), 1u);
}

// ---- Bindings ------------------------------------------------------------------------------

TEST(InputBindingsFile, TheDefaultsParseAndMapTheRemote) {
    // The built-in bindings are text in the same form as a user's file and go through the same
    // parser, so a mistake in that text is found here.
    WPADBindings b;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(WPADHostParseBindings(WPADHostDefaultBindingsText(), "defaults", b, error, warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(b.keys.empty());
    EXPECT_FALSE(b.mouse.empty());
    EXPECT_FALSE(b.controller.empty());
    int actions = 0;
    for (const WPADBinding& k : b.keys) actions += k.action != WPADBinding::BUTTON;
    EXPECT_EQ(actions, 3);  // reset, power, unplug
}

// Mistakes in the form of a line fail the parse. Unknown key and button names do not; they give
// warnings. 'a = Return,' and 'a =' are kept apart: one has a gap in its list, the other has no
// list.
TEST(InputBindingsFile, EachMalformedLineIsNamedWithFileAndLine) {
    const struct {
        const char* szText;
        const char* szMessage;
    } cases[] = {
        {"a = Return\n", "in.ini:1: a binding before the first section ([keyboard], [mouse], [controller])"},
        {"[keyboard]\n[joystick]\n", "in.ini:2: unknown section [joystick] ([keyboard], [mouse], [controller])"},
        {"[keyboard]\na Return\n", "in.ini:2: expected 'TARGET = SOURCE, ...'"},
        {"[keyboard]\njump = Return\n",
         "in.ini:2: unknown target 'jump' (a, b, 1, 2, plus, minus, home, up, down, left, right, c, z, reset, power, "
         "unplug)"},
        {"[keyboard]\na = Return,\n", "in.ini:2: an empty source in the list"},
        {"[keyboard]\na =\n", "in.ini:2: 'a' is bound to nothing"},
    };
    for (const auto& c : cases) {
        WPADBindings b;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(WPADHostParseBindings(c.szText, "in.ini", b, error, warnings)) << c.szText;
        EXPECT_EQ(error, c.szMessage);
    }
}

// A misspelt key or button is named with its file and line; its target keeps the built-in
// sources of that device, and the line's other sources bind too.
TEST(InputBindingsFile, AnUnknownKeyIsNamedAndItsTargetKeepsTheBuiltInBindings) {
    // Sources are stored as SDL's own numbers: scancodes for keys, and SDL's button values for the
    // mouse and the controller.
    const int kReturn = SDL_SCANCODE_RETURN, kSpace = SDL_SCANCODE_SPACE, kF1 = SDL_SCANCODE_F1;
    const struct {
        const char* szText;
        const char* szWarning;
        int device;  // 0 keyboard, 1 mouse, 2 controller
        // The line's valid sources come first, then the built-in ones not yet there: 'F1, Retrun'
        // gives F1, Return, Space, while 'Space, NoSuchKey' gives Space, Return, without a second
        // Space.
        std::vector<int> sources;  // of the first target's bindings, in order
    } cases[] = {
        {"[keyboard]\na = Retrun\n", "in.ini:2: unknown key 'Retrun': 'a' keeps its built-in keys", 0,
         {kReturn, kSpace}},
        {"[keyboard]\na = F1, Retrun\n", "in.ini:2: unknown key 'Retrun': 'a' keeps its built-in keys", 0,
         {kF1, kReturn, kSpace}},
        {"[keyboard]\na = Space, NoSuchKey\n", "in.ini:2: unknown key 'NoSuchKey': 'a' keeps its built-in keys", 0,
         {kSpace, kReturn}},
        {"[mouse]\nb = wheel\n", "in.ini:2: unknown mouse button 'wheel': 'b' keeps its built-in mouse buttons", 1,
         {SDL_BUTTON_RIGHT}},
        {"[mouse]\n1 = wheel\n", "in.ini:2: unknown mouse button 'wheel': '1' keeps its built-in mouse buttons (none)",
         1, {}},
        {"# pads\n[controller]\nc = leftpaddle9\n",
         "in.ini:3: unknown controller button 'leftpaddle9': 'c' keeps its built-in controller buttons", 2,
         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}},
    };
    for (const auto& c : cases) {
        WPADBindings b;
        std::string error;
        std::vector<std::string> warnings;
        // The parse succeeds in spite of the bad name, and the message arrives in warnings, with
        // error left for real failures.
        ASSERT_TRUE(WPADHostParseBindings(c.szText, "in.ini", b, error, warnings)) << c.szText << error;
        ASSERT_EQ(warnings.size(), 1u) << c.szText;
        EXPECT_EQ(warnings[0], c.szWarning);
        const std::vector<WPADBinding>& list = c.device == 0 ? b.keys : (c.device == 1 ? b.mouse : b.controller);
        std::vector<int> sources;
        for (const WPADBinding& binding : list) sources.push_back(binding.source);
        // The whole list of the device is compared, so this also shows that targets the file does
        // not mention get no built-in bindings.
        EXPECT_EQ(sources, c.sources) << c.szText;
    }
}

TEST(InputBindingsFile, AMissingDefaultFileGivesTheDefaultsAndAMissingNamedFileIsAnError) {
    TempDir dir;
    WPADBindings b;
    std::string error;
    std::vector<std::string> warnings;
    // The bool says whether the file must exist. With false, a missing file falls back to the
    // built-in bindings without an error; with true the same path fails.
    EXPECT_TRUE(WPADHostLoadBindings(dir / "input.ini", false, b, error, warnings)) << error;
    EXPECT_FALSE(b.keys.empty());
    EXPECT_FALSE(WPADHostLoadBindings(dir / "input.ini", true, b, error, warnings));
    EXPECT_EQ(error, dir / "input.ini" + ": cannot read the bindings file");
    // The file has a keyboard section alone, yet the mouse list ends up empty too: replacing the
    // defaults covers devices the file leaves out.
    dir.Write("input.ini", "[keyboard]\nreset = F1\n");
    ASSERT_TRUE(WPADHostLoadBindings(dir / "input.ini", false, b, error, warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(b.keys.size(), 1u);  // a file replaces the defaults
    EXPECT_TRUE(b.mouse.empty());
}

}  // namespace
