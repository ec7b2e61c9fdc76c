// `fctool menuscreen` on the demo disc: the screen's face goes from dark to the camera picture
// over two seconds while its frame lights, the whoosh plays once past a third of a second, and
// with the body model shown it stands beside the screen; without the screen on the disc the
// missing model is reported and the presentation still runs to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

struct Box {
    int x0, y0, x1, y1;
};
// The screen's face and the frame's upper border in the middle of the menu scene as the menu
// camera sees it; right of the screen's first place, where the body model stands once the screen
// has moved on.
constexpr Box kFace{290, 150, 400, 260};
constexpr Box kFrameTop{280, 131, 410, 140};
constexpr Box kBesideScreen{420, 150, 445, 280};

std::vector<uint8_t> PngPixels(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    if (!HostReadPng(path, rgba, width, height, error) || width != 640 || height != 480) return {};
    return rgba;
}

// The mean of R + G + B over the box.
double Brightness(const std::vector<uint8_t>& rgba, const Box& b) {
    double sum = 0.0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * 640 + x) * 4];
            sum += p[0] + p[1] + p[2];
        }
    return sum / ((b.x1 - b.x0) * (b.y1 - b.y0));
}

// Pixels of the box in the body model's light skin colour (the spotlight's cone over the
// background stays far darker).
int SkinPixels(const std::vector<uint8_t>& rgba, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * 640 + x) * 4];
            n += p[0] > 150 && p[0] >= p[2];
        }
    return n;
}

TEST(MenuScreenTool, TheDemoDiscsScreenFadesInTheCameraPictureAndTheBodyModelStandsBesideIt) {
    TempDir dir;
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " menuscreen --disc " + DemoDiscPath() +
                                       " --camera synth:follow --seconds 4.5 --show-model --trace --png-every 135 " +
                                       dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ouldn't"), std::string::npos) << r.err;
    // The whoosh once, on the step past 0.35 s; the fade's half at 1 s, its end at 2 s; the frame
    // full from 1.2 s.
    const std::string& out = r.out;
    EXPECT_NE(out.find("\n0.350 sound VS_Whoosh\n"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("sound VS_Whoosh"), out.rfind("sound VS_Whoosh"));
    EXPECT_EQ(out.find("0.000 surface 0.0000 frame 0.0000\n"), 0u) << out.substr(0, 200);
    EXPECT_NE(out.find("\n1.000 surface 0.5000 frame 0.8333\n"), std::string::npos);
    EXPECT_NE(out.find("\n1.200 surface 0.6000 frame 1.0000\n"), std::string::npos);
    EXPECT_NE(out.find("\n2.000 surface 1.0000 frame 1.0000\n"), std::string::npos);

    const std::vector<uint8_t> start = PngPixels(dir.Path() + "/0000.png"), shown = PngPixels(dir.Path() + "/0135.png"),
                               model = PngPixels(dir.Path() + "/0270.png");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(model.empty());
    EXPECT_LT(Brightness(start, kFace), 5.0);
    EXPECT_GT(Brightness(shown, kFace), 200.0);
    EXPECT_GT(Brightness(shown, kFrameTop), Brightness(start, kFrameTop) + 200.0);
    // After the presentation the screen moves right and the body model stands before it.
    EXPECT_EQ(SkinPixels(shown, kBesideScreen), 0);
    EXPECT_GT(SkinPixels(model, kBesideScreen), 800);
}

TEST(MenuScreenTool, WithoutTheScreenItIsReportedAndThePresentationStillEnds) {
    TempDir dir;
    const CommandResult r =
        RunCommand(std::string(FC_FCTOOL) + " menuscreen --disc " + dir.Path() + " --seconds 4.1 --trace");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("couldn't load data/menus/models/VirtualScreen/VScreen.xac"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("0.350 sound VS_Whoosh\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n4.100 surface 1.0000 frame 1.0000\n"), std::string::npos);
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " menuscreen --seconds 0").status, 2);
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " menuscreen --png-every 0 " + dir.Path()).status, 2);
}

}  // namespace
