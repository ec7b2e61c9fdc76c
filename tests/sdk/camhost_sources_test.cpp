// The recorded and synthetic cameras: a frames folder in name order, looping, raw frames as they
// are and pictures as the game shows them; the folder's bad input, and other sizes without
// FFmpeg; synthetic pictures that repeat bit for bit and keep their bytes, a figure that moves with
// its routine, follows the pose handed over and stands where the body scan needs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/av/av_host.h"
#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "sdk/cam/cam_simd.h"
#include "sdk/host/png.h"
#include "sdk/os/os_time.h"
#include "tests/sdk/camhost_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace camtest;

void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A flat picture, its left half `left` and its right half `right` (RGBA).
void WritePicture(const std::string& path, int w, int h, const u8 (&left)[3], const u8 (&right)[3]) {
    std::vector<u8> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            u8* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            std::memcpy(p, x < w / 2 ? left : right, 3);
            p[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(HostWritePng(path, rgba.data(), w, h, error)) << error;
}

// Raw frames whose every byte is the frame's number.
std::vector<u8> RawFrames(int count, int first) {
    std::vector<u8> bytes(static_cast<size_t>(count) * kFrameBytes);
    for (int i = 0; i < count; ++i) std::memset(&bytes[static_cast<size_t>(i) * kFrameBytes], first + i, kFrameBytes);
    return bytes;
}

bool SetSource(const std::string& text, std::vector<std::string>& warnings, std::string& error) {
    CAMHostSource source;
    if (!CAMHostParseSource(text.c_str(), source, error)) return false;
    return CAMHostSetSource(source, warnings, error);
}

// The picture's colour at a fraction of its width, mid-height.
const u8* At(const std::vector<u8>& rgb, float x) {
    return &rgb[(static_cast<size_t>(kHeight / 2) * kWidth + static_cast<size_t>(x * kWidth)) * 3];
}

void ExpectColour(const u8* got, const u8 (&want)[3], int within) {
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(got[c] - want[c]), within) << "channel " << c;
}

const u8 kRed[3] = {230, 20, 30};
const u8 kBlue[3] = {20, 40, 220};
const u8 kGreen[3] = {40, 200, 60};

TEST_F(CamHostTest, AFramesFolderPlaysInNameOrderAndLoops) {
    TempDir dir;
    WritePicture(dir / "b.png", kWidth, kHeight, kRed, kBlue);
    WriteBytes(dir / "c.yuv", RawFrames(2, 7));
    WritePicture(dir / "a.png", 64, 48, kGreen, kGreen);  // scaled to the open size
    dir.Write("notes.txt", "not a frame");
    UseSource(("frames:" + dir.Path()).c_str());
    ASSERT_GT(Open(), 0);
    EXPECT_NE(CAMHostDescribeStream().find("yuy2 320x240 30fps (4 recorded frames from"), std::string::npos)
        << CAMHostDescribeStream();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<u8> a = Shown(Grab().data(), kWidth, kHeight);
        ExpectColour(At(a, 0.1f), kGreen, 2);
        ExpectColour(At(a, 0.9f), kGreen, 2);
        // As the game shows it: the picture's left half on the left.
        const std::vector<u8> b = Shown(Grab().data(), kWidth, kHeight);
        ExpectColour(At(b, 0.25f), kRed, 1);
        ExpectColour(At(b, 0.75f), kBlue, 1);
        for (int raw = 7; raw <= 8; ++raw) EXPECT_EQ(Grab(), std::vector<u8>(kFrameBytes, static_cast<u8>(raw)));
    }
}

TEST_F(CamHostTest, RawFramesAreScaledToAnotherOpenSize) {
    TempDir dir;
    WriteBytes(dir / "f.yuv", RawFrames(1, 90));
    UseSource(("frames:" + dir.Path()).c_str());
    ASSERT_GT(Open(CAM_SIZE_640x480), 0);
    const std::vector<u8> f = Grab();
    ASSERT_EQ(f.size(), 640u * 480u * 2u);
    for (size_t i = 0; i < f.size(); i += 997) EXPECT_NEAR(f[i], 90, 1) << i;
}

// Without FFmpeg's scaler a folder opens only at the size of all its frames; otherwise the open
// fails, naming the library.
TEST_F(CamHostTest, WithoutTheScalerAFolderOpensOnlyAtTheSizeOfItsFrames) {
    TempDir dir;
    WriteBytes(dir / "f.yuv", RawFrames(1, 90));
    WritePicture(dir / "g.png", kWidth, kHeight, kRed, kBlue);
    UseSource(("frames:" + dir.Path()).c_str());
    AVHostMissingScope missing("libswscale");
    ASSERT_EQ(Start(), CAM_OK);
    const CAMOpenParams params = {CAM_FORMAT_YUY2, CAM_SIZE_640x480, CAM_RATE_30, {}};
    EXPECT_EQ(CAMOpen(0, &params), CAM_ERR_FAILED);
    EXPECT_EQ(CAMHostGetError().find(dir.Path() + ": the frames cannot be scaled to 640 x 480 (cannot load libswscale.so."),
              0u)
        << CAMHostGetError();
    CAMShutdown();
    ASSERT_GT(Open(), 0);
    EXPECT_EQ(Grab(), std::vector<u8>(kFrameBytes, 90));
}

TEST(CamHostFramesFolder, BadFoldersAreRefusedNamingWhatIsWrong) {
    TempDir dir;
    struct Case {
        const char* folder;
        std::function<void(const std::string&)> fill;
        std::string message;  // after the folder's path (its start)
    } cases[] = {
        {"empty", [](const std::string&) {}, ": no frame (no .png picture or .yuv raw frames)"},
        {"damaged",
         [](const std::string& d) { WriteBytes(d + "/x.png", {0x89, 'P', 'N', 'G', 1, 2, 3}); },
         ": no frame (" + dir / "damaged/x.png: not a PNG picture: "},
        {"dot", [](const std::string& d) { WritePicture(d + "/x.png", 1, 1, kRed, kRed); },
         ": no frame (" + dir / "dot/x.png: 1 x 1 is not a camera picture (4:3, as 320 x 240))"},
        {"shapes",
         [](const std::string& d) {
             WritePicture(d + "/a.png", 320, 200, kRed, kRed);
             WritePicture(d + "/b.png", 4, 4, kRed, kRed);
         },
         ": no frame (" + dir / "shapes/a.png: 320 x 200 is not a camera picture (4:3, as 320 x 240); " + dir /
             "shapes/b.png: 4 x 4 is not a camera picture (4:3, as 320 x 240))"},
        {"partial", [](const std::string& d) { WriteBytes(d + "/x.yuv", std::vector<u8>(kFrameBytes + 100, 1)); },
         "/x.yuv: 153700 bytes is not a whole number of 320 x 240 YUYV frames (153600 bytes each)"},
        {"missing", nullptr, ": no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir / c.folder;
        if (c.fill) {
            dir.Write(std::string(c.folder) + "/readme", "");
            c.fill(folder);
        }
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(SetSource("frames:" + folder, warnings, error));
        EXPECT_EQ(error.rfind(folder + c.message, 0), 0u) << error;
    }
}

TEST_F(CamHostTest, ADamagedOrMisshapenPictureAmongGoodOnesIsSkippedAndNamed) {
    TempDir dir;
    WritePicture(dir / "1.png", 32, 24, kRed, kRed);
    std::vector<u8> cut;
    {
        WritePicture(dir / "2.png", 32, 24, kBlue, kBlue);
        std::ifstream in(dir / "2.png", std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        cut.resize(cut.size() / 2);
        WriteBytes(dir / "2.png", cut);
    }
    WritePicture(dir / "3.png", 32, 24, kGreen, kGreen);
    WritePicture(dir / "4.png", 1, 1, kBlue, kBlue);
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(SetSource("frames:" + dir.Path(), warnings, error)) << error;
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind(dir / "2.png: skipped, ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1], dir / "4.png: skipped, 1 x 1 is not a camera picture (4:3, as 320 x 240)");
    ASSERT_GT(Open(), 0);
    ExpectColour(At(Shown(Grab().data(), kWidth, kHeight), 0.5f), kRed, 2);
    ExpectColour(At(Shown(Grab().data(), kWidth, kHeight), 0.5f), kGreen, 2);
    ExpectColour(At(Shown(Grab().data(), kWidth, kHeight), 0.5f), kRed, 2);
}

// ---- The synthetic player ----------------------------------------------------------------------

class CamSynthTest : public CamHostTest {
protected:
    // Frames 0 to count - 1 of a routine, from a fresh start.
    std::vector<std::vector<u8>> Frames(const char* source, int count) {
        Close();
        CAMShutdown();
        UseSource(source);
        Open();
        std::vector<std::vector<u8>> frames;
        for (int i = 0; i < count; ++i) frames.push_back(Grab());
        return frames;
    }
    // The picture columns (fractions) where the figure stands out of the empty room, at a frame.
    std::pair<float, float> FigureColumns(const std::vector<u8>& frame, const std::vector<u8>& room) {
        int x0 = kWidth, x1 = -1;
        for (int x = 0; x < kWidth; ++x)
            if (Changed(frame, room, kWidth, kHeight, 24, x / float(kWidth), (x + 1) / float(kWidth)) > 3) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        return {x0 / float(kWidth), (x1 + 1) / float(kWidth)};
    }
};

TEST_F(CamSynthTest, SyntheticFramesRepeatBitForBit) {
    for (const char* routine : {"synth:jacks", "synth:scan", "synth:follow"}) {
        const auto first = Frames(routine, 6);
        const auto second = Frames(routine, 6);
        EXPECT_TRUE(first == second) << routine;
        EXPECT_NE(first[0], first[1]) << "light noise changes every picture";
    }
}

TEST_F(CamSynthTest, BothInstructionSetsGiveTheSameFrames) {
    // The figure walks in and out of the picture in the scan, a limb is kept in the squat; every
    // size the camera opens.
    struct Case {
        const char* source;
        u8 size;
        int frames;
    } cases[] = {{"synth:scan", CAM_SIZE_320x240, 300}, {"synth:squat,limb=right-leg", CAM_SIZE_160x120, 40},
                 {"synth:jacks", CAM_SIZE_640x480, 12}};
    const bool avx2 = CAMHostSetSimd(2) == 2;
    CAMHostSetSimd(0);
    if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
    for (const Case& c : cases) {
        std::vector<std::vector<u8>> frames[2];
        for (int simd : {1, 2}) {
            CAMHostSetSimd(simd);
            Close();
            CAMShutdown();
            UseSource(c.source);
            Open(c.size);
            for (int i = 0; i < c.frames; ++i) frames[simd - 1].push_back(Grab());
        }
        CAMHostSetSimd(0);
        ASSERT_EQ(frames[0].size(), frames[1].size());
        for (size_t i = 0; i < frames[0].size(); ++i)
            ASSERT_TRUE(frames[0][i] == frames[1][i]) << c.source << " frame " << i;
    }
}

TEST(CamSynthNoise, BothInstructionSetsNoiseAndEncodeAlike) {
    // Sizes whose noise lanes are odd, halves not a whole number of blocks, a tail after the lanes,
    // rows narrower than a block or with pairs left over; channels at both ends, where the noise
    // saturates.
    const int sizes[][2] = {{2, 2}, {3, 3}, {5, 7}, {31, 3}, {32, 1}, {34, 5}, {64, 2}, {66, 9}, {95, 4}, {322, 7},
                            {320, 240}};
    const bool avx2 = CAMHostSetSimd(2) == 2;
    CAMHostSetSimd(0);
    if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
        u32 state = 0x9E3779B9u ^ static_cast<u32>(w * 1000 + h);
        for (u8& c : rgb) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const u8 ends[] = {0, 1, 2, 3, 252, 253, 254, 255};
            c = (state >> 8) % 3 ? ends[state % 8] : static_cast<u8>(state >> 16);
        }
        for (long index : {0L, 1L, 1234567L}) {
            std::vector<u8> frames[2], scratch;
            for (int simd : {1, 2}) {
                CAMHostSetSimd(simd);
                std::vector<u8>& frame = frames[simd - 1];
                frame.assign(static_cast<size_t>(w) * h * 2, 0xA5);
                CamNoiseAndEncode(rgb.data(), w, h, index, frame.data(), scratch);
            }
            CAMHostSetSimd(0);
            EXPECT_TRUE(frames[0] == frames[1]) << w << " x " << h << " picture " << index;
        }
    }
}

TEST(CamSynthPainting, BothInstructionSetsPaintAlike) {
    // The painted routines and the grown masks, at sizes whose rows end inside a block of eight
    // columns, with the figure whole, cut by the picture's edges and far out of it.
    const bool avx2 = CAMHostSetSimd(2) == 2;
    CAMHostSetSimd(0);
    if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
    const int sizes[][2] = {{320, 240}, {97, 61}, {13, 200}, {700, 30}};
    const struct {
        CAMHostRoutine routine;
        float seconds;
    } poses[] = {{CAM_HOST_JACKS, 0.3f}, {CAM_HOST_SQUAT, 1.1f}, {CAM_HOST_SCAN, 2.2f}, {CAM_HOST_SCAN, 8.9f}};
    for (const auto& size : sizes)
        for (const auto& p : poses) {
            const int w = size[0], h = size[1];
            CAMHostPose far = CAMHostRoutinePose(p.routine, p.seconds);
            for (float& y : far.y) y += 0.6f;
            std::vector<u8> out[2][3];
            for (int simd : {1, 2}) {
                CAMHostSetSimd(simd);
                for (auto& o : out[simd - 1]) o.assign(static_cast<size_t>(w) * h * 4, 0);
                CAMHostPaintRoutine(p.routine, p.seconds, w, h, out[simd - 1][0].data());
                CAMHostPaintFigureMask(CAMHostRoutinePose(p.routine, p.seconds), 0.04f, w, h, out[simd - 1][1].data());
                CAMHostPaintFigureMask(far, 0.0f, w, h, out[simd - 1][2].data());
            }
            CAMHostSetSimd(0);
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(out[0][k] == out[1][k]) << w << " x " << h << " routine " << p.routine << " at " << p.seconds
                                                    << (k == 0 ? " painted" : k == 1 ? " grown mask" : " low mask");
        }
}

TEST_F(CamSynthTest, TheFigureMovesInJacksAndSquatsNotWhenStill) {
    const auto room = Frames("synth:absent", 1)[0];
    struct Case {
        const char* source;
        int frame;  // compared with frame 0
        bool moves;
    } cases[] = {{"synth:jacks", 15, true}, {"synth:squat", 30, true}, {"synth:still", 15, false},
                 {"synth:absent", 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto frames = Frames(c.source, c.frame + 1);
        const bool absent = std::string(c.source) == "synth:absent";
        EXPECT_EQ(Changed(frames[0], room, kWidth, kHeight) > 2000, !absent) << "the figure stands out";
        const int moved = Changed(frames[0], frames[c.frame], kWidth, kHeight);
        if (c.moves) {
            EXPECT_GT(moved, 1500);
        } else {
            EXPECT_EQ(moved, 0);
        }
    }
}

TEST_F(CamSynthTest, AKeptLimbStaysStillWhileTheOthersMove) {
    // The player's left arm appears on the left of the mirrored picture.
    const auto frames = Frames("synth:jacks,limb=left-arm", 16);
    EXPECT_EQ(Changed(frames[0], frames[15], kWidth, kHeight, 24, 0.0f, 0.42f, 0.0f, 0.55f), 0);
    EXPECT_GT(Changed(frames[0], frames[15], kWidth, kHeight, 24, 0.5f, 1.0f, 0.0f, 0.55f), 500);
}

TEST_F(CamSynthTest, TheScanRoutineStandsInProfileLeftThenInTheRightHalf) {
    const auto room = Frames("synth:absent", 1)[0];
    const auto frames = Frames("synth:scan", 301);
    EXPECT_EQ(Changed(frames[30], room, kWidth, kHeight), 0) << "the room is empty at first";
    const auto side = FigureColumns(frames[180], room);  // 6 s
    EXPECT_GE(side.first, 0.1f);
    EXPECT_LE(side.second, 0.4f);
    EXPECT_LT(side.second - side.first, 0.15f) << "in profile";
    const auto front = FigureColumns(frames[300], room);  // 10 s
    EXPECT_GE(front.first, 0.5f);
    EXPECT_LE(front.second, 1.0f);
    EXPECT_GT(front.second - front.first, 0.25f) << "arms away from the body";
    EXPECT_EQ(Changed(frames[290], frames[300], kWidth, kHeight), 0) << "the scan pose is held";
}

TEST_F(CamSynthTest, FollowCopiesThePoseHandedOverAndLagsBehind) {
    const auto room = Frames("synth:absent", 1)[0];
    CAMHostPose left = CAMHostRoutinePose(CAM_HOST_STILL, 0.0f);
    for (float& x : left.x) x -= 0.25f;
    // Without a pose it stands in the middle.
    auto frames = Frames("synth:follow", 1);
    auto columns = FigureColumns(frames[0], room);
    EXPECT_NEAR(0.5f * (columns.first + columns.second), 0.5f, 0.02f);
    // A pose handed over shows at once; with lag=1 a second later.
    for (const char* source : {"synth:follow", "synth:follow,lag=1"}) {
        SCOPED_TRACE(source);
        OSHostAdvanceTime(2 * OS_TIMER_CLOCK);  // past the poses handed over before
        Close();
        CAMShutdown();
        UseSource(source);
        Open();
        std::vector<float> middles;
        for (int i = 0; i < 40; ++i) {
            // Two game frames a picture, each handing the pose over.
            CAMHostSetPose(left);
            columns = FigureColumns(Grab(), room);
            middles.push_back(0.5f * (columns.first + columns.second));
            OSHostAdvanceTime(kPicture / 2);
            CAMHostSetPose(left);
            OSHostAdvanceTime(kPicture - kPicture / 2);
        }
        const bool lag = std::string(source).find("lag") != std::string::npos;
        EXPECT_NEAR(middles[0], lag ? 0.5f : 0.25f, 0.02f);
        EXPECT_NEAR(middles[25], lag ? 0.5f : 0.25f, 0.02f);
        EXPECT_NEAR(middles[39], 0.25f, 0.02f);
    }
}

// A player who raises a knee stays the same size: given the player's height, the standing leg
// and the body look the same as when standing (the legs' stripes and widths do not follow the
// head-to-feet distance, which shrinks as the knee comes up); without it, they do change.
TEST_F(CamSynthTest, AFollowedPlayerKeepsTheSizeOfTheHeightGivenAsAKneeComesUp) {
    CAMHostPose standing = CAMHostRoutinePose(CAM_HOST_STILL, 0.0f);
    standing.height = standing.y[CAM_HOST_RIGHT_FOOT] - standing.y[CAM_HOST_HEAD];
    CAMHostPose kneeUp = standing;
    // The player's left leg (the picture's left): the thigh forward, the foot hanging below the knee.
    kneeUp.y[CAM_HOST_LEFT_KNEE] = standing.y[CAM_HOST_LEFT_HIP] + 0.04f;
    kneeUp.y[CAM_HOST_LEFT_FOOT] = kneeUp.y[CAM_HOST_LEFT_KNEE] + 0.17f;
    const struct {
        const char* what;
        float height;
        bool sameRest;
    } cases[] = {{"height given", standing.height, true}, {"height from the pose", 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OSHostAdvanceTime(2 * OS_TIMER_CLOCK);  // past the poses handed over before
        Close();
        CAMShutdown();
        UseSource("synth:follow");
        Open();
        std::vector<std::vector<u8>> shots;
        for (CAMHostPose pose : {standing, kneeUp}) {
            pose.height = c.height;
            CAMHostSetPose(pose);
            shots.push_back(Grab());
            OSHostAdvanceTime(kPicture);
        }
        // The left leg moved; the right leg (right of the middle, below the hips) and the body
        // above the hips did not.
        EXPECT_GT(Changed(shots[0], shots[1], kWidth, kHeight, 24, 0.3f, 0.5f, 0.6f, 1.0f), 300);
        const int rightLeg = Changed(shots[0], shots[1], kWidth, kHeight, 8, 0.5f, 1.0f, 0.6f, 1.0f);
        const int body = Changed(shots[0], shots[1], kWidth, kHeight, 8, 0.0f, 1.0f, 0.0f, 0.5f);
        EXPECT_EQ(rightLeg == 0 && body == 0, c.sameRest) << rightLeg << " pixels of the right leg, " << body
                                                         << " of the body";
    }
}

// FNV-1a over bytes.
unsigned long long Checksum(const u8* bytes, size_t size) {
    unsigned long long h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

TEST_F(CamSynthTest, PicturesKeepTheirBytesToTheLastBit) {
    // What the camera and the painters gave when these were written: the tracker's golden traces
    // rest on them, so the figure, the weave, the noise and the encoding may get faster, never
    // different. Slanted arms and legs (jacks, squats), a kept limb, a thin torso in profile walking
    // in from the edge, the scan pose at the picture's side.
    const struct {
        const char* source;
        int frame;
        unsigned long long checksum;
    } frames[] = {{"synth:jacks", 7, 0x8642f3ab86a9fe8full},
                  {"synth:squat", 23, 0x0b453908d06cfb9cull},
                  {"synth:jacks,limb=left-arm", 12, 0xf9467ec4abbbc467ull},
                  {"synth:scan", 75, 0xca5c2e460064e42aull},
                  {"synth:scan", 100, 0x8922a91f441c644aull},
                  {"synth:scan", 290, 0xc93b8467c7ab1e60ull}};
    for (const auto& c : frames) {
        const std::vector<u8> frame = Frames(c.source, c.frame + 1)[c.frame];
        EXPECT_EQ(Checksum(frame.data(), frame.size()), c.checksum) << c.source << " frame " << c.frame;
    }
    // Sizes whose pixels do not fill the noise's four lanes evenly; a mask grown and flat.
    const struct {
        CAMHostRoutine routine;
        float seconds;
        int width, height;
        float grow;  // below 0: the painted routine, else the mask of its pose grown by that
        unsigned long long checksum;
    } pictures[] = {{CAM_HOST_JACKS, 0.4f, 33, 17, -1.0f, 0x03ade9fe349ff8a0ull},
                    {CAM_HOST_SQUAT, 1.3f, 161, 119, -1.0f, 0xaf44e3143b21c119ull},
                    {CAM_HOST_SCAN, 10.0f, 80, 60, 0.02f, 0x0f0ac7f36ba100b5ull},
                    {CAM_HOST_JACKS, 0.25f, 320, 240, 0.0f, 0xb73f916fcded4995ull}};
    for (const auto& c : pictures) {
        std::vector<u8> rgba(static_cast<size_t>(c.width) * c.height * 4);
        if (c.grow < 0.0f)
            CAMHostPaintRoutine(c.routine, c.seconds, c.width, c.height, rgba.data());
        else
            CAMHostPaintFigureMask(CAMHostRoutinePose(c.routine, c.seconds), c.grow, c.width, c.height, rgba.data());
        EXPECT_EQ(Checksum(rgba.data(), rgba.size()), c.checksum)
            << CAMHostRoutineName(c.routine) << " at " << c.seconds << " s, " << c.width << " x " << c.height;
    }
}

}  // namespace
