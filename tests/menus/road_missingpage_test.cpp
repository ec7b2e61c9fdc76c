// A page missing from a menu package: the demo disc with "NewClient" written without one page
// (by the package writer, the archive made again by fctool pak). A button leading to the page
// says so in one line naming the page and its package, once; the page on top stays and its other
// buttons still work. In the game the road stops there and the frame limit names the waiting line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/wpad/wpad_host.h"
#include "tests/support/menu_tool.h"
#include "tests/support/road_script.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* kMenuArchive = "en/data/menus/menus.pak";

// The demo disc (hard links where the file system allows) with NewClient.mgb written without the
// page into its menu archive; the disc is DIR/disc of the run.
SharedRun DiscWithout(const std::string& page) {
    return RunShared("disc-without-" + page, {}, [&](const std::string& dir) {
        const std::string fctool = FC_FCTOOL, disc = dir + "/disc", files = dir + "/files";
        return "(cp -al " + DemoDiscPath() + " " + disc + " 2>/dev/null || cp -a " + DemoDiscPath() + " " + disc +
               " && rm " + disc + "/" + kMenuArchive + " && " + fctool + " pak extract " + DemoDiscPath() + "/" +
               kMenuArchive + " " + files + " && " + fctool + " menu write NewClient " + dir +
               "/newclient.mgb --without " + page + " && mv " + dir + "/newclient.mgb " + files +
               "/data/menus/common/newclient.mgb && " + fctool + " pak create " + disc + "/" + kMenuArchive + " " +
               files + ")";
    });
}

std::string Message(const std::string& page) {
    return "Menu page " + page + " of package NewClient is not loaded: the page on top stays\n";
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The road's clicks under fctool menu play before the first that clicks ELEMENT on PAGE.
std::string RoadClicksBefore(const std::string& page, const std::string& element) {
    std::string script = "push STARTPAGE\n";
    for (const WPADScriptEvent& line : road::PageLines()) {
        if (line.page == page && line.element == element) return script;
        script += "click " + line.element + "\n";
    }
    ADD_FAILURE() << "road.input never clicks " << element << " on " << page;
    return script;
}

// The line of the output that starts with the text, from the position on; "" when none does.
std::string LineFrom(const std::string& out, const std::string& start, size_t& at) {
    at = out.find("\n" + start, at);
    if (at == std::string::npos) return std::string();
    ++at;
    return out.substr(at, out.find('\n', at) - at);
}

TEST(RoadMissingPage, TheButtonSaysSoOnceAndThePageOnTopStaysUsable) {
    const struct {
        const char* missing;
        std::string before;  // the road to the page whose button leads to the missing page
        const char* click;   // that button
        const char* top;     // the page on top
        const char* after;   // more clicks there
        std::vector<std::string> shown;  // what they print, in order
    } cases[] = {
        // A page of another package, opened by its name from the start page.
        {"P_NAME", "push STARTPAGE\n", "BNewPlayer", "STARTPAGE", "click BNewPlayer\nclick BChoosePlayer\n",
         {"push P_PROFILE_LIST"}},
        // A page of the same package that replaces the page on top.
        {"P_EQUIPMENT", RoadClicksBefore("P_ACTIVITY", "Next_Button"), "Next_Button", "P_ACTIVITY",
         "click Next_Button\nclick Active_Button\nprint-element Active_Button\n", {"  checked 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const SharedRun fixture = DiscWithout(c.missing);
        ASSERT_EQ(fixture.result.status, 0) << fixture.result.err;
        TempDir dir;
        dir.Write("flash/.keep", "");
        dir.Write("s.txt", c.before + "print-stack\nclick " + c.click + "\nprint-stack\n" + c.after);
        const CommandResult play = RunCommand(menutool::Tool("play --game --disc " + fixture.dir + "/disc --nand " +
                                                             dir / "flash" + " --script " + dir / "s.txt"));
        ASSERT_EQ(play.status, 0) << play.err;
        EXPECT_EQ(Count(play.err, Message(c.missing)), 1u) << play.err;
        EXPECT_EQ(play.out.find(std::string("push ") + c.missing + "\n"), std::string::npos) << play.out;
        // Nothing popped or pushed: the stack is as it was, the page on top.
        size_t at = 0;
        const std::string before = LineFrom("\n" + play.out, "stack: ", at);
        const std::string after = LineFrom("\n" + play.out, "stack: ", at);
        const std::string top = "stack: " + std::string(c.top);
        EXPECT_TRUE(before == top || before.rfind(top + " ", 0) == 0) << play.out;
        EXPECT_EQ(after, before) << play.out;
        const std::vector<std::string> lines = menutool::LinesOf(("\n" + play.out).substr(at));
        EXPECT_TRUE(menutool::InOrder(lines, c.shown)) << play.out;
    }
}

// In the game the road stops at the missing page and the game ends cleanly at the frame limit,
// which names the line waiting for that page: every line before it was played, the clicks on the
// page on top after the refused one among them.
TEST(RoadMissingPageProgram, TheGameWaitsOnThePageOnTopAndEndsAtTheFrameLimit) {
    const struct {
        const char* missing;
        std::string script;  // its line waiting for the missing page is the last but one
        const char* waiting;
        const char* top;
    } cases[] = {
        {"P_NAME",
         "on page STARTPAGE click BNewPlayer\non page STARTPAGE click BChoosePlayer\n"
         "on page P_PROFILE_LIST click Back\non page P_NAME click KeyA\non page P_NAME click OK\n",
         "P_NAME to click KeyA", "STARTPAGE"},
        {"P_EQUIPMENT",
         road::PageLinesUpTo("P_ACTIVITY", "Next_Button") +
             "on page P_ACTIVITY click Active_Button\non page P_EQUIPMENT click BStep\n"
             "on page P_EQUIPMENT click Next_Button\n",
         "P_EQUIPMENT to click BStep", "P_ACTIVITY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const SharedRun fixture = DiscWithout(c.missing);
        ASSERT_EQ(fixture.result.status, 0) << fixture.result.err;
        TempDir work;
        work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
        work.Write("input.txt", c.script);
        const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + fixture.dir + "/disc --nand " +
                                           (work / "nand") + " --settings " + (work / "tv.ini") +
                                           " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --trace"
                                           " --input-script " + (work / "input.txt") + " --frames 1800");
        const std::string tail = r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
        ASSERT_EQ(r.status, 0) << tail;
        EXPECT_EQ(Count(r.err, Message(c.missing)), 1u) << tail;
        const size_t line = Count(c.script, "\n") - 1;
        EXPECT_NE(r.err.find("fitcoach: frame limit reached while " + (work / "input.txt") + ":" + std::to_string(line) +
                             " waits for page " + c.waiting + " (2 page lines left); the page on top is " + c.top +
                             "\n"),
                  std::string::npos)
            << tail;
    }
}

}  // namespace
