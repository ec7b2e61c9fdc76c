// `fctool tracker run`: the tracker scoring the synthetic player against the demo coach doing
// jumping jacks. A player copying the coach is scored near 1 without a fault once the immunity
// ends, a still one gets the not-moving fault, and without a player there is no performance.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct Sample {
    float t;
    int state;
    float performance, energy;
    int fault, part;
};

struct TrackRun {
    std::vector<Sample> samples;
    std::vector<std::string> faults;  // "T fault F part B" lines
    float watchFrom = -1.0f;          // the first time in state 2
    float closeFrom = -1.0f;          // the first time back in state 1 after that
};

TrackRun Track(const std::string& camera, float seconds) {
    const CommandResult r =
        RunCommand(std::string(FC_FCTOOL) + " tracker run --disc " + DemoDiscPath() + " --exercise \"Jump Jacks\"" +
                   " --camera " + camera + " --seconds " + std::to_string(seconds));
    EXPECT_EQ(r.status, 0) << r.err;
    TrackRun run;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("exercise \"Jump Jacks\": ", 0), 0u) << line;
    while (std::getline(lines, line)) {
        Sample s{};
        if (std::sscanf(line.c_str(), "%f state %d performance %f energy %f fault %d part %d", &s.t, &s.state,
                        &s.performance, &s.energy, &s.fault, &s.part) == 6) {
            run.samples.push_back(s);
        } else if (std::sscanf(line.c_str(), "%f state %d", &s.t, &s.state) == 2) {
            if (s.state == 2 && run.watchFrom < 0.0f) run.watchFrom = s.t;
            if (s.state == 1 && run.watchFrom >= 0.0f && run.closeFrom < 0.0f) run.closeFrom = s.t;
        } else if (std::sscanf(line.c_str(), "%f fault %d part %d", &s.t, &s.fault, &s.part) == 3) {
            run.faults.push_back(line);
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    // A sample every 0.5 s from the start.
    EXPECT_EQ(run.samples.size(), static_cast<size_t>(2.0f * seconds) + 1);
    return run;
}

TEST(TrackerTool, APlayerCopyingTheCoachHoldsPerformanceWithoutAFault) {
    const TrackRun run = Track("synth:follow", 8.5f);
    ASSERT_GT(run.watchFrom, 3.0f);
    ASSERT_GT(run.closeFrom, run.watchFrom + 2.5f);
    EXPECT_TRUE(run.faults.empty()) << run.faults.front();
    for (const Sample& s : run.samples) {
        if (s.t < run.watchFrom || s.t >= run.closeFrom) continue;
        EXPECT_GE(s.performance, 0.9f) << s.t;
        EXPECT_EQ(s.state, 2) << s.t;
    }
    EXPECT_GT(run.samples[2 * 6].energy, 0.2f);
}

TEST(TrackerTool, AStillPlayerGetsTheNotMovingFault) {
    const TrackRun still = Track("synth:still", 7.0f);
    ASSERT_FALSE(still.faults.empty());
    float t = 0.0f;
    int fault = -1, part = -1;
    ASSERT_EQ(std::sscanf(still.faults.front().c_str(), "%f fault %d part %d", &t, &fault, &part), 3);
    EXPECT_EQ(fault, 1);
    // 0.4 s into the watching: jumping jacks are of a focus whose faults come quickly.
    EXPECT_NEAR(t, still.watchFrom + 0.4f, 0.1f);
}

TEST(TrackerTool, WithoutAPlayerThereIsNoPerformance) {
    // Where a player copying the coach is near 1 at 3 s.
    const TrackRun absent = Track("synth:absent", 4.0f);
    for (const Sample& s : absent.samples) {
        EXPECT_EQ(s.performance, 0.0f) << s.t;
        EXPECT_EQ(s.energy, 0.0f) << s.t;
    }
}

}  // namespace
