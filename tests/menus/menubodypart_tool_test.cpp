// The demo disc's body-part pages reached through `fctool menu play --game` as a player reaches
// them: the new player's road (with or without a password) up to the body scan, whose last page
// the scan replaces with "SSPRESENTATION" pushed over what lies below (not top-level), and the
// workout menu's length page leading to "P_TODAY_FOCUS". The model shows through the page's frame
// "Target": nothing of the pages before may be drawn there.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The frame "Target" of the body-part pages, in menu pixels (right and bottom excluded).
constexpr int kFrameLeft = 300, kFrameRight = 580, kFrameTop = 40, kFrameBottom = 410;

int DifferingPixelsInFrame(const menutool::PngImage& a, const menutool::PngImage& b) {
    int count = 0;
    for (int y = kFrameTop; y < kFrameBottom; ++y)
        for (int x = kFrameLeft; x < kFrameRight; ++x) {
            const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
            for (size_t c = 0; c < 4; ++c)
                if (a.rgba[at + c] != b.rgba[at + c]) {
                    ++count;
                    break;
                }
        }
    return count;
}

// A new player named NAME, up to the password's choice.
std::string NewPlayer(const std::string& name) {
    std::string script = "push STARTPAGE\nclick BNewPlayer\n";
    for (char letter : name) script += std::string("click Key") + letter + "\n";
    return script + "click OK\n";
}
// The player data and body weight as they are, a moderate activity, no equipment: the scan's first
// page.
const std::string kToTheScan = "click OK\nclick OK\nclick Moderate_Button\nclick Next_Button\nclick Next_Button\n";
// The scan's pages replace one another, top-level; the last one gives way to the body-part page
// as the scan does it: popped, then the page pushed through the host.
const std::string kScanDone = "pop\npush SSPRESENTATION\n";
const std::string kPassword = "click Key2\nclick Key4\nclick Key6\nclick Key8\nclick OK\n";
// Every page off the stack (the roads push fewer).
const std::string kClear = "pop\npop\npop\npop\npop\npop\npop\npop\n";

// One play walks every road and then shows each page by itself, each baked as it stands.
TEST(BodyPartPlay, NothingOfThePagesBeforeShowsThroughTheFrame) {
    const struct {
        const char* what;
        std::string script;
        const char* page;  // the body-part page reached
    } cases[] = {
        {"no password", NewPlayer("ANN") + "click BSkipPassword\n" + kToTheScan + kScanDone, "SSPRESENTATION"},
        {"a password", NewPlayer("BOB") + "click BCreatePassword\n" + kPassword + kPassword + kToTheScan + kScanDone,
         "SSPRESENTATION"},
        // The workout menu's "BWorkout" opens the length page over it.
        {"today's focus", "push STARTPAGE\npush WORKOUT_MENU\npush P_WORKOUT_LENGTH\nclick OK\n", "P_TODAY_FOCUS"},
    };
    TempDir dir;
    dir.Write("flash/.keep", "");
    std::string script;
    for (size_t i = 0; i < std::size(cases); ++i)
        script += cases[i].script + "bake " + dir / ("road" + std::to_string(i) + ".png") + "\n" + kClear;
    for (size_t i = 0; i < std::size(cases); ++i)
        script += std::string("push ") + cases[i].page + "\nbake " + dir / ("alone" + std::to_string(i) + ".png") +
                  "\n" + kClear;
    dir.Write("s.txt", script);
    const CommandResult play = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                         dir / "flash" + " --script " + dir / "s.txt"));
    ASSERT_EQ(play.status, 0) << play.err;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const menutool::PngImage onTheRoad = menutool::Read(dir / ("road" + std::to_string(i) + ".png"));
        const menutool::PngImage byItself = menutool::Read(dir / ("alone" + std::to_string(i) + ".png"));
        for (const menutool::PngImage* picture : {&onTheRoad, &byItself}) {
            ASSERT_EQ(picture->width, 640);
            ASSERT_EQ(picture->height, 480);
        }
        EXPECT_EQ(DifferingPixelsInFrame(onTheRoad, byItself), 0);
    }
    // Each road reached its page.
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(play.out),
                                  {"push P_EQUIPMENT", "push SSPRESENTATION", "push P_EQUIPMENT", "push SSPRESENTATION",
                                   "push P_WORKOUT_LENGTH", "push P_TODAY_FOCUS"}))
        << play.out;
}

}  // namespace
