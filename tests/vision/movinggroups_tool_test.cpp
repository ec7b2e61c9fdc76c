// `fctool tracker groups`: the moving groups of the synthetic player's pictures, a group around
// the figure doing jumping jacks, none once a still figure's first picture has aged away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/cam/cam_host.h"
#include "tests/support/test_support.h"

namespace {

struct Box {
    float x0, y0, x1, y1;
    int cells;
    bool biggest;
};

struct Frame {
    int groups = -1;
    std::vector<Box> boxes;
    const Box* Biggest() const {
        for (const Box& b : boxes)
            if (b.biggest) return &b;
        return nullptr;
    }
};

// The frames of the command's output, in order; fails on a line out of place.
std::vector<Frame> Frames(const std::string& out) {
    std::vector<Frame> frames;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int k = 0, g = 0;
        Box b{};
        char mark[4] = "";
        if (std::sscanf(line.c_str(), "frame %d: %d groups", &k, &g) == 2) {
            EXPECT_EQ(k, static_cast<int>(frames.size())) << line;
            frames.push_back(Frame{g, {}});
        } else if (std::sscanf(line.c_str(), " %f %f %f %f %d %1s", &b.x0, &b.y0, &b.x1, &b.y1, &b.cells, mark) >= 5 &&
                   !frames.empty()) {
            b.biggest = mark[0] == '*';
            frames.back().boxes.push_back(b);
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    for (const Frame& f : frames) EXPECT_EQ(f.groups, static_cast<int>(f.boxes.size()));
    return frames;
}

std::string Groups(const std::string& camera, int frames) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " tracker groups --camera " + camera + " --frames " +
                                       std::to_string(frames));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(MovingGroupsTool, JumpingJacksGiveABiggestGroupAroundTheFigure) {
    const std::vector<Frame> frames = Frames(Groups("synth:jacks", 60));
    ASSERT_EQ(frames.size(), 60u);
    // Where the figure's joints go over a whole jack (one a second), widened by the limbs.
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (int i = 0; i < 60; ++i) {
        const CAMHostPose pose = CAMHostRoutinePose(CAM_HOST_JACKS, i / 60.0f);
        for (int j = 0; j < CAM_HOST_JOINT_COUNT; ++j) {
            x0 = std::min(x0, pose.x[j]), x1 = std::max(x1, pose.x[j]);
            y0 = std::min(y0, pose.y[j]), y1 = std::max(y1, pose.y[j]);
        }
    }
    const float slack = 0.1f;
    const CAMHostPose standing = CAMHostRoutinePose(CAM_HOST_JACKS, 0.0f);
    const float cx = standing.x[CAM_HOST_NECK], cy = standing.y[CAM_HOST_LEFT_HIP];
    int around = 0;
    // From the second on the room's first picture has aged away.
    for (size_t k = 30; k < frames.size(); ++k) {
        const Box* b = frames[k].Biggest();
        if (!b) continue;
        const bool inside = b->x0 >= x0 - slack && b->y0 >= y0 - slack && b->x1 <= x1 + slack && b->y1 <= y1 + slack;
        const bool holds = b->x0 < cx && cx < b->x1 && b->y0 < cy && cy < b->y1;
        EXPECT_TRUE(inside && holds) << "frame " << k << ": " << b->x0 << " " << b->y0 << " " << b->x1 << " " << b->y1;
        around += inside && holds;
    }
    EXPECT_GE(around, 25);
    int marked = 0;
    for (const Frame& f : frames) marked += f.Biggest() != nullptr;
    EXPECT_GE(marked, 50);
}

TEST(MovingGroupsTool, AStillFigureLeavesNoGroupAfterTheFirstSecond) {
    const std::vector<Frame> frames = Frames(Groups("synth:still", 40));
    ASSERT_EQ(frames.size(), 40u);
    EXPECT_GE(frames[0].groups, 1) << "the first picture against an empty one";
    for (size_t k = 30; k < frames.size(); ++k) EXPECT_EQ(frames[k].groups, 0) << "frame " << k;
    // No camera: said, and nothing printed.
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " tracker groups --camera none --frames 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no camera connected"), std::string::npos) << r.err;
}

}  // namespace
