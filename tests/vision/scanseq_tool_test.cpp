// `fctool bodyscan --sequence` on the demo disc with the synthetic player of the scan: the side
// phase, the profile, the front phase and its closing, the appearance with the ribbon and the
// coach's cue, and the model's arrival, turned once under the full spotlight, as the pictures show
// them; and an empty room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

struct Box {
    int x0, y0, x1, y1;
};

// Pixels of the box for which f(r, g, b) holds.
int Count(const Screenshot& shot, const Box& b, bool (*f)(int, int, int)) {
    return CountIn(shot, b.x0, b.y0, b.x1, b.y1, [f](const uint8_t* p) { return f(p[0], p[1], p[2]); });
}
// The silhouette in the woman's tint; the body model's blue legs.
bool Tinted(int r, int g, int b) { return r > g + 25 && b > g + 25; }
bool ModelBlue(int r, int g, int b) { return b > 200 && r < 130 && g > 110 && g < 200; }

// The lines' words after the time, in order.
std::vector<std::string> Events(const std::string& out) {
    std::vector<std::string> events;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(0, 3, "end") != 0) events.push_back(line.substr(space + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return events;
}

// Pictures at 9 s (the front scan: the player's silhouette on the screen once, where the player
// stands in the scanned half) and at 13.5 s (the model's picture on the screen over the player's,
// the model itself arrived at its place in the menu scene, right of the screen).
TEST(ScanSequenceTool, TheSyntheticPlayerIsScannedAndTheModelArrives) {
    TempDir dir;
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodyscan --sequence --disc " + DemoDiscPath() +
                                       " --camera synth:scan --bmi 22 --seconds 60 --png-every 270 " + dir.Path());
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("ouldn't"), std::string::npos) << r.err;
    const std::vector<std::string> expected = {"sound BS_Side_Scan", "subtitle 2 3", "state side", "subtitle 2 4",
                                               "state profile", "sound BS_figure_appears", "subtitle 0 0",
                                               "sound BS_Side_Scan", "subtitle 2 3", "state front", "subtitle 2 4",
                                               "state closing", "sound BS_figure_appears", "state appear",
                                               "sound BS_End_Sequence", "subtitle 2 5", "speech",
                                               "sound Stop_BS_End_Sequence", "state arrived"};
    EXPECT_EQ(Events(r.out), expected) << r.out;
    EXPECT_NE(r.out.find("\nend turn 360 fade 1\n"), std::string::npos) << r.out;

    const Screenshot front = ReadScreenshot(dir.Path() + "/0540.png"), arrived = ReadScreenshot(dir.Path() + "/0810.png");
    ASSERT_EQ(front.width, 640);
    ASSERT_EQ(arrived.width, 640);
    EXPECT_GT(Count(front, Box{125, 140, 200, 315}, Tinted), 600);
    EXPECT_EQ(Count(front, Box{25, 140, 125, 315}, Tinted), 0) << "the silhouette is drawn once";
    EXPECT_GT(Count(arrived, Box{140, 200, 190, 320}, ModelBlue), 500) << "the model's picture on the screen";
    EXPECT_GT(Count(arrived, Box{300, 150, 335, 270}, ModelBlue), 150) << "the model at its place";
}

// Nobody there: the profile is taken after 20 s, the scanner gives up after its 15 s with the
// default points, and the scan ends as usual.
TEST(ScanSequenceTool, AnEmptyRoomTakesBothTimeOutsAndStillEnds) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodyscan --sequence --disc " + DemoDiscPath() +
                                       " --camera synth:absent --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("\n20.017 state profile\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n24.067 state front\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n39.083 state closing\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("failure"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nend turn 360 fade 1\n"), std::string::npos) << r.out;
}

}  // namespace
