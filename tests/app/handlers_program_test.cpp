// The program on the demo disc: remote 0 lost during the workout's feel question and back
// again. The communication-interrupted screen holds the game in the player's language, then the
// workout goes on; the trace tells the compliance states of the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "sdk/host/png.h"
#include "sdk/vi/vi.h"
#include "tests/support/console_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

class HandlersProgram : public ConsoleFixture {};

TEST_F(HandlersProgram, TheInterruptedScreenHoldsTheQuestionInThePlayersLanguageThenTheWorkoutGoesOn) {
    TempDir work;
    CommandResult r;
    work.Write("fr.ini", "language = french\n");
    work.Write("player.script", "answer feel 1 after 12\n");
    // Lost from retrace 200 (polled as lost a second later), back at 400.
    work.Write("input.txt", "at 200 remote 0 disconnect\nat 400 remote 0 connect remote\n");

    // The screen as the handler draws it, in French (message language 8).
    Start();
    const GXRenderModeObj* m = VIHostGetRenderMode();
    RVL_Screen::SetFontSize(0);
    RVL_Screen::PaintScreen(false, m->efbHeight, 0.0f, 0.0f, m->fbWidth, 0, 0, 0, 255, true);
    RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", RVL_Messages::ms_szControllerCommunicationInterrupted[8]);
    RVL_Screen::SwapBuffers(1, 1, 0);
    VIWaitForRetrace();
    std::string error;
    ASSERT_TRUE(HostWritePng(work / "expected.png", Shown().data(), 640, 480, error)) << error;

    const std::string shot = work / "shot.png";
    r = RunCommand("cd " + work.Path() + " && " + FC_FITCOACH + " --disc " + DemoDiscPath() + " --nand " +
                   (work / "nand") + " --settings fr.ini --headless --fixed-step --seed 1 --trace --frames 1500" +
                   " --tracker-script player.script --input-script input.txt --screenshot r330:" + shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, work / "expected.png",
                                   std::string(FC_BINARY_DIR) + "/handlers_interrupted.png"));

    // In this order.
    const std::vector<std::string> road = {
        "TRC state 0 -> 1",
        "TRC state 1 -> 10",
        "TRC state 10 -> 11",
        "Change State: GS_WORKOUT_INTRO -> GS_WORKOUT_QUESTION",
        "TRC state 11 -> 12",
        "Change State: GS_WORKOUT_QUESTION -> GS_WORKOUT_SYNCHRO",
        "TRC state 12 -> 11",
    };
    size_t at = 0;
    for (const std::string& line : road) {
        const size_t found = r.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.err.substr(0, 4000);
        at = found + line.size();
    }
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
}

}  // namespace
