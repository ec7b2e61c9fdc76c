// `fctool bodyscan --sequence` on the demo disc with the synthetic player of the scan: the side
// phase, the profile, the front phase and its closing, the appearance with the ribbon and the
// coach's cue, and the model's arrival, turned once under the full spotlight; and an empty room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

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

TEST(ScanSequenceTool, TheSyntheticPlayerIsScannedAndTheModelArrives) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodyscan --sequence --disc " + DemoDiscPath() +
                                       " --camera synth:scan --bmi 22 --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("ouldn't"), std::string::npos) << r.err;
    const std::vector<std::string> expected = {"sound BS_Side_Scan", "subtitle 2 3", "state side", "subtitle 2 4",
                                               "state profile", "sound BS_figure_appears", "subtitle 0 0",
                                               "sound BS_Side_Scan", "subtitle 2 3", "state front", "subtitle 2 4",
                                               "state closing", "sound BS_figure_appears", "state appear",
                                               "subtitle 2 5", "sound BS_End_Sequence", "speech",
                                               "sound Stop_BS_End_Sequence", "state arrived"};
    EXPECT_EQ(Events(r.out), expected) << r.out;
    EXPECT_NE(r.out.find("\nend turn 360 fade 1\n"), std::string::npos) << r.out;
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
