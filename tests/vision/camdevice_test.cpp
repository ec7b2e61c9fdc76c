// The camera device layer on the host camera library and a stepped clock: the conversion of its
// frames, opening, the connection checks that show no screen, the camera-control commands,
// pausing, and the camera's faults.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/av/av_host.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_time.h"
#include "tests/render/render_support.h"
#include "tests/support/camera_rig.h"
#include "tests/support/test_support.h"
#include "vision/camconvert.h"

namespace camdevice_test {

namespace {

constexpr int kW = 320, kH = 240;
// The clock ticks of one picture at 30 pictures a second, rounded down to a whole tick, so 15 of
// them come to 500 ms at most.
constexpr OSTime kPicture = OS_TIMER_CLOCK / 30;

std::string s_debug;
// Text is appended call after call, so a message that arrives in pieces can still be found whole.
void Capture(const char* szText) {
    HostAllocScope host;
    s_debug += szText;
}

// The search goes on one character after each hit, so overlapping matches count too. An exact
// count is how the tests tell that something happened once and not twice.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A test begins with the camera made but neither the library started nor the camera open; Open
// does both. Time is the stepped clock's, so waits can be compared tick for tick.
class CamDevice : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        rendertest::InitMemoryOnce();
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
        // The disc root is set before the camera is made, because QVZ2.ini takes effect at the
        // making: the ignored-camera test writes the file and then has to make the camera again.
        Index();
        camrig::Make();
        // Cleared after the making, so that the counts in the tests begin with what the test
        // itself does.
        s_debug.clear();
        ERR_SetDebugSink(Capture);
    }
    void TearDown() override {
        // The sink goes first, so nothing said while the camera is reset lands in s_debug.
        ERR_SetDebugSink(nullptr);
        camrig::Reset();
        CPAKFileMgr::Init();
        CPAKFileMgr::m_bTryDiskFiles = false;
        OSHostSetFixedStep(false);
    }
    // A loose file of the disc, read by name.
    void WriteDiscFile(const std::string& name, const std::string& bytes) {
        m_disc.Write(name, bytes);
        CPAKFileMgr::DeleteFile(name.c_str());
        // The root is set again so that the file just written is part of the disc the game reads.
        Index();
    }
    // A failed ASSERT leaves just this helper. Called from SetUp it also keeps the test body from
    // running; called from a test body, through WriteDiscFile, the test goes on with the failure
    // recorded.
    void Index() {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(m_disc.Path(), error)) << error;
    }
    // The library started and the camera opened, as the game's first frames do.
    static void Open() {
        // The order matters: the check starts the library and probes for the camera, and the
        // update, finding the camera closed, opens it. The update is given no elapsed time, and
        // the clock is not moved by this helper.
        CAM2D::CheckConnection();
        CAM2D::Init();
        CAM2D::Update(0, 0.0f);
        ASSERT_GT(staticCam.m_iHandle, 0) << CAMHostGetError();
    }
    // One game update a camera picture later.
    static void Step(OSTime ticks = kPicture) {
        // The clock moves before the update, so that a picture or a command that falls due in this
        // step is already due when the update looks. The update is told 1/30 s whatever the ticks
        // are, also in the steps of 15 ms and 1 ms.
        OSHostAdvanceTime(ticks);
        CAM2D::Update(0, 1.0f / 30.0f);
    }
    // Steps until a frame is in the ring (at most `steps`); whether one came.
    static bool NextFrame(int steps = 4) {
        // A frame that is already waiting ends the loop before any step. To see a second frame, a
        // test must first take the waiting one with GetImage.
        for (int i = 0; i < steps && !CAM2D::bIsNewFrame(0); ++i) Step();
        return CAM2D::bIsNewFrame(0);
    }
    // Asks the library for the value, not the layer's queue, so it tells what has really reached
    // the camera.
    static s32 ControlValue(u32 control) {
        CAMControlInfo info{};
        EXPECT_EQ(CAMGetControl(staticCam.m_iHandle, control, &info), CAM_OK) << control;
        return info.value;
    }
    // The number after the plus is how many calls fail: init-busy@0+19 lets the 20th start
    // succeed, get@0+1 spoils a single request. Calls add up, so two different faults can be
    // pending at once.
    static void Fault(const char* text) {
        CAMHostFault fault{};
        ASSERT_TRUE(CAMHostParseFault(text, fault)) << text;
        CAMHostScheduleFault(fault);
    }

    // A new directory for each test, as the fixture is built anew each time; an ini file written
    // by one test is not there for the next.
    TempDir m_disc;
};

// ---- Conversion ----------------------------------------------------------------------------------

struct PairCase {
    unsigned char yuyv[4];         // Y0 U Y1 V
    unsigned char left[4], right[4];  // the picture's columns 0 and 1: Y1's pixel, then Y0's
};

// With c = 288 (Y - 16) + 128, u = U - 128 and v = V - 128, red is c + 384 v, green c - 96 u - 192
// v and blue c + 512 u, each shifted right by 8 and then clamped. In the last case c is 25,472, u
// 32 and v -32: red 13,184 >> 8 = 51, green 28,544 >> 8 = 111, blue 41,856 >> 8 = 163.
TEST(CamConversion, APairBecomesTwoMirroredPixelsWithTheGainsAndClamps) {
    const PairCase cases[] = {
        // Black and the gain's grey (c = 128 and 63,200): the second pixel on the left.
        {{16, 128, 235, 128}, {246, 246, 246, 255}, {0, 0, 0, 255}},
        // Y 255 with V 255: red clamps to 255 (G (68,960 - 24,384) >> 8, B clamps).
        {{255, 128, 255, 255}, {255, 174, 255, 255}, {255, 174, 255, 255}},
        // Y 0 with U 0: blue clamps to 0 (G (-4,480 + 12,288) >> 8).
        {{0, 0, 0, 128}, {0, 30, 0, 255}, {0, 30, 0, 255}},
        // Y 255 without chroma: white.
        {{255, 128, 255, 128}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        // Chroma alone, each of U and V in its own channels: (c 25,472 + 384 v) etc.
        {{104, 160, 104, 96}, {51, 111, 163, 255}, {51, 111, 163, 255}},
    };
    for (const PairCase& c : cases) {
        unsigned char rgba[8];
        // No expected channel is 7, so a byte the conversion leaves unwritten fails the
        // comparison.
        std::memset(rgba, 7, sizeof rgba);
        Convert_YUV422_RGBA8_Flip_Slow(c.yuyv, 2, 1, rgba);
        const std::string what = std::to_string(c.yuyv[0]) + "," + std::to_string(c.yuyv[1]) + "," +
                                 std::to_string(c.yuyv[2]) + "," + std::to_string(c.yuyv[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rgba[i], c.left[i]) << what << " left, channel " << i;
            EXPECT_EQ(rgba[4 + i], c.right[i]) << what << " right, channel " << i;
        }
    }
}

// Rows of every length that the vector paths split differently (eight pairs at a time, four, and
// one), with random bytes and the clamps' edges: each pixel exactly as the header's formula.
TEST(CamConversion, EveryRowLengthFollowsTheFormulaExactly) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(5);
    // The shift comes before the clamp and rounds towards minus infinity: -1 becomes -1 and then
    // 0, 65,535 becomes 255, and 65,536 becomes 256 and then 255. Dividing instead would round
    // negative values differently.
    auto channel = [](int c) { return static_cast<unsigned char>(std::clamp(c >> 8, 0, 255)); };
    // The widths are even, since two pixels share a pair. Width 30 is 15 pairs, which split into
    // eight, four and three single ones; 46 is 23 pairs, two eights, a four and three; 8 and 16
    // leave no remainder.
    for (int w : {2, 6, 8, 16, 18, 24, 30, 32, 46, 62, 320}) {
        // More than one row, so that a wrong row start or a write past a row's end shows in the
        // neighbouring row.
        const int h = 3;
        std::vector<unsigned char> yuyv(static_cast<size_t>(w) * h * 2);
        for (unsigned char& b : yuyv) b = static_cast<unsigned char>(rng());
        const unsigned char edges[] = {0, 255, 16, 235, 128};
        // A third of the bytes is exactly the first row. The step of 7 walks through all five edge
        // values in turn, and as 5 and 4 share no factor, each edge meets each of the places Y0,
        // U, Y1 and V within 20 bytes, that is in rows of 10 pixels or more.
        for (size_t i = 0; i < yuyv.size() / 3; ++i) yuyv[i] = edges[(i * 7) % 5];
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 7);
        Convert_YUV422_RGBA8_Flip_Slow(yuyv.data(), w, h, rgba.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Clearing the lowest bit of x finds the pair that both pixels share: pixel 5 uses
                // the pair of pixel 4, eight bytes into the row, and takes its luma from p[2].
                const unsigned char* p = &yuyv[(static_cast<size_t>(y) * w + (x & ~1)) * 2];
                const int u = p[1] - 128, v = p[3] - 128, c = 288 * ((x & 1 ? p[2] : p[0]) - 16) + 128;
                const unsigned char want[4] = {channel(c + 384 * v), channel(c - 96 * u - 192 * v), channel(c + 512 * u),
                                               255};
                // Source pixel x lands in column w - 1 - x of the same row; rows keep their order.
                const unsigned char* got = &rgba[(static_cast<size_t>(y) * w + (w - 1 - x)) * 4];
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(got[i], want[i]) << "width " << w << ", pixel " << x << " of row " << y << ", channel " << i;
            }
    }
}

// A frame of random bytes against FFmpeg's swscale (BT.601, video range in, full range out):
// channel order, chroma siting and mirroring exact, each channel within what the differences of
// the gains (luma 1.125 against 255/219, the chroma terms against BT.601's) and rounding allow.
TEST(CamConversion, AWholeFrameAgreesWithSwscaleAfterMirroring) {
    std::mt19937 rng(77);
    std::vector<uint8_t> yuyv(static_cast<size_t>(kW) * kH * 2);
    for (uint8_t& b : yuyv) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> ours(static_cast<size_t>(kW) * kH * 4);
    Convert_YUV422_RGBA8_Flip_Slow(yuyv.data(), kW, kH, ours.data());

    std::string error;
    ASSERT_TRUE(AVHostLoad(error)) << error;
    const AVHostCalls& av = AVHost();
    // Source and target have the same size and the point filter repeats each pair's chroma for
    // both of its pixels, as our conversion does. A smoothing filter would blend neighbouring
    // pairs, and on random bytes that goes far beyond the bounds below.
    SwsContext* sws = av.sws_getContext(kW, kH, AV_PIX_FMT_YUYV422, kW, kH, AV_PIX_FMT_RGB24,
                                     SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const int* bt601 = av.sws_getCoefficients(SWS_CS_ITU601);
    // The 0 and 1 after the tables are the ranges, video in and full out. Brightness stays at 0,
    // and contrast and saturation are 16.16 fixed point, where 1 << 16 means 1.0.
    av.sws_setColorspaceDetails(sws, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    std::vector<uint8_t> ref(static_cast<size_t>(kW) * kH * 3);
    const uint8_t* src[4] = {yuyv.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {kW * 2, 0, 0, 0};
    uint8_t* dst[4] = {ref.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {kW * 3, 0, 0, 0};
    // The return value is the number of rows written, so anything but kH means an incomplete
    // reference.
    ASSERT_EQ(av.sws_scale(sws, src, srcStride, 0, kH, dst, dstStride), kH);
    av.sws_freeContext(sws);

    // About 0.0394 for each step of luma away from 16. At Y 235 that is 219 steps, or 8.6, so a
    // pixel without chroma may differ by about 11 there once the 2.5 for rounding is added.
    const double kLuma = 255.0 / 219.0 - 1.125;
    int worst = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* pair = &yuyv[(static_cast<size_t>(y) * kW + (x & ~1)) * 2];
            const double l = std::abs(pair[(x & 1) * 2] - 16) * kLuma;
            const double u = std::abs(pair[1] - 128), v = std::abs(pair[3] - 128);
            // The subtracted figures are our gains over 256: 384 gives 1.5, 96 gives 0.375, 192
            // gives 0.75 and 512 gives 2.0. The bound takes the worst case, all differences
            // pulling the same way. Clamping both results to 0 to 255 can only bring them closer,
            // so it needs no allowance.
            const double bound[3] = {l + v * (1.596027 - 1.5) + 2.5, l + u * (0.391762 - 0.375) + v * (0.812968 - 0.75) + 2.5,
                                     l + u * (2.017232 - 2.0) + 2.5};
            // Our picture is read mirrored and the reference straight, so both pointers mean the
            // same source pixel. Ours has four bytes a pixel, the reference three.
            const uint8_t* o = &ours[(static_cast<size_t>(y) * kW + (kW - 1 - x)) * 4];
            const uint8_t* r = &ref[(static_cast<size_t>(y) * kW + x) * 3];
            ASSERT_EQ(o[3], 255) << x << "," << y;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(o[c] - r[c]);
                worst = std::max(worst, d);
                ASSERT_LE(d, bound[c]) << "pixel " << x << "," << y << " channel " << c << ": " << int(o[c]) << " against "
                                       << int(r[c]);
            }
        }
    }
    EXPECT_GT(worst, 2) << "the gains differ from BT.601's: the frame should show it";
}

// Size and filled are the frame's own byte counts; width and height are those the camera was
// opened for.
struct FrameCase {
    const char* what;
    u32 size, filled;
    int width, height;
    bool complete;
};

// Both byte counts must be exactly width x height x 2, which is 153,600 for 320 x 240. A smaller
// or larger buffer that is completely filled is still refused, as its rows would be read at the
// wrong length. The 3 x 2 case has matching counts (12 bytes) and the one without rows too (0), so
// these need their own checks.
TEST(CamConversion, OnlyAWholePictureOfTheOpenSizeIsConverted) {
    const FrameCase cases[] = {
        {"whole", kW * kH * 2, kW * kH * 2, kW, kH, true},
        {"half filled", kW * kH * 2, kW * kH, kW, kH, false},
        {"empty", kW * kH * 2, 0, kW, kH, false},
        {"a smaller buffer, all filled", 160 * 120 * 2, 160 * 120 * 2, kW, kH, false},
        {"a larger buffer, all filled", 640 * 480 * 2, 640 * 480 * 2, kW, kH, false},
        {"filled past its size", kW * kH * 2, kW * kH * 2 + 2, kW, kH, false},
        {"an odd width", 3 * 2 * 2, 3 * 2 * 2, 3, 2, false},
        {"no rows", 0, 0, kW, 0, false},
    };
    // As large as the largest case, so no frame claims more bytes than there are.
    std::vector<u8> pixels(640 * 480 * 2);
    for (const FrameCase& c : cases) {
        CAMFrame frame{c.size, c.filled, pixels.data()};
        EXPECT_EQ(bCamFrameComplete(&frame, c.width, c.height), c.complete) << c.what;
    }
    CAMFrame none{kW * kH * 2, kW * kH * 2, nullptr};
    EXPECT_FALSE(bCamFrameComplete(&none, kW, kH));
    EXPECT_FALSE(bCamFrameComplete(nullptr, kW, kH));
}

// ---- Opening -----------------------------------------------------------------------------------

TEST_F(CamDevice, TheOpenAsksForTheSizeOfTheWidthAndSaysWhatItOpened) {
    // The width alone picks the open size here: 320 gives 320 x 240, while 160 opens at 640 x 480
    // although the layer still answers 160 x 120 for its own size.
    const struct {
        int width, height;
        u8 size;
        const char* line;
        size_t allocationErrors;  // one frame of 640 x 480 fits the camera's block
    } cases[] = {
        {320, 240, CAM_SIZE_320x240, "successfully opened device 0 for format:yuy2 size:320x240 rate:30fps\n", 0},
        {640, 480, CAM_SIZE_640x480, "successfully opened device 0 for format:yuy2 size:640x480 rate:30fps\n", 2},
        {160, 120, CAM_SIZE_640x480, "successfully opened device 0 for format:yuy2 size:640x480 rate:30fps\n", 2},
    };
    for (const auto& c : cases) {
        // The fixture's camera is given up first, and Create is called directly because the size
        // changes from case to case.
        camrig::Reset();
        camrig::UseSource("synth:still");
        CAM2D::Create(camrig::kBlock, 0, c.width, c.height);
        s_debug.clear();
        EXPECT_EQ(staticCam.m_oOpenParams.format, CAM_FORMAT_YUY2);
        EXPECT_EQ(staticCam.m_oOpenParams.size, c.size) << c.width;
        EXPECT_EQ(staticCam.m_oOpenParams.rate, CAM_RATE_30);
        EXPECT_EQ(CAM2D::iGetWidth(0), c.width);
        EXPECT_EQ(CAM2D::iGetHeight(0), c.height);
        Open();
        EXPECT_EQ(Count(s_debug, c.line), 1u) << s_debug;
        EXPECT_EQ(Count(s_debug, "Error allocating a new frame!\n"), c.allocationErrors) << c.width;
        // The open tries three frames, so those queued and those that failed to allocate add up to
        // three: 3 and 0 at 320 x 240, 1 and 2 at 640 x 480.
        EXPECT_EQ(Count(s_debug, "CAMPutFrame OK!!! 1 "), 3 - c.allocationErrors) << c.width;
        EXPECT_FALSE(staticCam.m_bClosed);
        // Being open is not yet streaming; the flag rises when the first frame arrives, which is
        // also what sends the first commands.
        EXPECT_FALSE(staticCam.m_bStreaming);
    }
}

TEST_F(CamDevice, TheCameraBlockHoldsTheFramesAndIsEmptiedWhenTheCameraCloses) {
    Open();
    const unsigned int uiFree = MemBlockFree(camrig::kBlock);
    // Three pictures are 460,800 bytes. The block loses more than that, as each request asks for
    // 32 bytes beyond the 153,600 of its pixels.
    EXPECT_LT(uiFree, CStaticCamResource::BLOCK_SIZE - 3 * kW * kH * 2);
    EXPECT_GT(Count(s_debug, "my_alloc: usbcam wants 153632 bytes (32-aligned) --> "), 2u);
    CAM2D::Finish();
    EXPECT_EQ(staticCam.m_iHandle, -1);
    EXPECT_EQ(MemBlockFree(camrig::kBlock), CStaticCamResource::BLOCK_SIZE);
    EXPECT_EQ(Count(s_debug, "Closed camera device!\n"), 1u);
    // The library's frees while it runs are left to the block's reset.
    EXPECT_EQ(Count(s_debug, "my_free: usbcam frees "), 3u);
}

// ---- Connection checks -------------------------------------------------------------------------

TEST_F(CamDevice, TheLibraryStartsAfterBusyAnswersAndTheCameraIsFoundWithinTheProbes) {
    const struct {
        const char* fault;
        OSTime waited;  // sleeps of 16 ms
    } cases[] = {
        {"init-busy@0+19", 19},  // the 20th start succeeds
        {"probe@0+239", 239},    // the 240th probe finds the camera
    };
    // Each case fails one time fewer than it takes to bring up a screen: 20 busy starts or 240
    // failed probes would do so.
    for (const auto& c : cases) {
        // A newly made camera has its library not yet started, which the second case needs as much
        // as the first.
        camrig::Make();
        Fault(c.fault);
        const OSTime start = OSGetTime();
        CAM2D::CheckConnection();
        EXPECT_TRUE(staticCam.m_bLibraryStarted) << c.fault;
        // Equal to the tick, because nothing but the layer's sleeps moves the clock: 19 x 16 = 304
        // ms for the starts, 239 x 16 = 3,824 ms for the probes.
        EXPECT_EQ(OSGetTime() - start, c.waited * OSMillisecondsToTicks(static_cast<OSTime>(16))) << c.fault;
        // Started once: the later checks only probe.
        CAM2D::CheckConnection();
        EXPECT_EQ(Count(s_debug, "Creating CAM device...\n"), 1u);
        s_debug.clear();
    }
}

// Twenty is the highest count without a screen, for probes and for opens alike; the 21st failure
// in a row shows it.
TEST_F(CamDevice, ProbesThatFailTwentyTimesInARowShowNothing) {
    Open();
    Fault("probe@0+20");
    for (int i = 0; i < 20; ++i) CAM2D::CheckConnection();
    EXPECT_EQ(staticCam.m_iFailedProbes, 20);
    CAM2D::CheckConnection();  // a success starts the count again
    EXPECT_EQ(staticCam.m_iFailedProbes, 0);
    Fault("open@0+20");
    CAM2D::Disable();
    // Disable closes the camera but also counts a pause, and a paused camera is not opened by
    // updates. With the count back at 0 each step tries to open it.
    staticCam.m_iDisableCount = 0;  // the camera closed as a failure leaves it
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(staticCam.m_iFailedOpens, 20);
    // The 21st try succeeds as the fault is used up, and success clears the count.
    Step();
    EXPECT_GT(staticCam.m_iHandle, 0);
    EXPECT_EQ(staticCam.m_iFailedOpens, 0);
}

TEST_F(CamDevice, AnIgnoredCameraIsNeverStartedAndAnswersOnlyItsSize) {
    WriteDiscFile("QVZ2.ini", "[General]\nIgnoreCamera = true\n");
    camrig::Make();
    EXPECT_TRUE(staticCam.m_bIgnoreCamera);
    CAM2D::CheckConnection();
    CAM2D::Init();
    // From the check to Destroy the game's calls are made in turn, to show that none of them
    // reaches the library or leaves a command or a pause behind.
    for (int i = 0; i < 5; ++i) Step();
    CAM2D::Disable();
    CAM2D::Enable();
    CAM2D::SetParam(0, CAM2D_BRIGHTNESS, 10);
    CAM2D::SetAutoMode(0, 0, 0);
    CAM2D::Finish();
    CAM2D::Destroy();
    for (const char* line : {"Creating CAM device", "CAMProbe", "my_alloc", "Closed camera device"})
        EXPECT_EQ(s_debug.find(line), std::string::npos) << s_debug;
    EXPECT_FALSE(staticCam.m_bLibraryStarted);
    CAMProbeInfo info;
    // Asked past the layer: the library itself refuses a probe as long as it has not been started.
    EXPECT_EQ(CAMProbe(0, &info), CAM_ERR_INVALID) << "the library was started";
    EXPECT_EQ(staticCam.m_iNumCommands, 0);
    EXPECT_EQ(staticCam.m_iDisableCount, 0);

    // Made again because Destroy ran above; the size has to be answered although no camera is ever
    // opened.
    camrig::Make();
    staticCam.m_bIgnoreCamera = true;
    EXPECT_EQ(CAM2D::iGetWidth(0), 320);
    EXPECT_EQ(CAM2D::iGetHeight(0), 240);
    EXPECT_FALSE(CAM2D::bIsNewFrame(0));
}

// ---- Commands ----------------------------------------------------------------------------------

TEST_F(CamDevice, TheFirstFrameSendsControl10ThenTheAutomaticModeOneCommandEvery16Ms) {
    // The open throws away the queued command but not the value, so the 2 still reaches the camera
    // with the first frame.
    CAM2D::SetParam(0, CAM2D_POWER_LINE, 2);  // queued, and the value the first frame sends
    Open();
    EXPECT_EQ(staticCam.m_iNumCommands, 0) << "an open empties the queue";
    ASSERT_TRUE(NextFrame());
    EXPECT_TRUE(staticCam.m_bStreaming);
    // Control 10 went at once (the open was more than 16 ms ago); 2 and 13 wait their turn.
    EXPECT_EQ(ControlValue(CAM_CONTROL_POWER_LINE), 2);
    ASSERT_EQ(staticCam.m_iNumCommands, 2);
    EXPECT_EQ(staticCam.m_aoCommands[0].uiControl, 2u);
    EXPECT_EQ(staticCam.m_aoCommands[1].uiControl, 13u);
    EXPECT_EQ(staticCam.m_aoCommands[1].iValue, 1);
    // The two steps meet the limit exactly: after 15 ms the command waits, and 1 ms later, at 16
    // ms, it goes.
    Step(OSMillisecondsToTicks(static_cast<OSTime>(15)));
    EXPECT_EQ(staticCam.m_iNumCommands, 2) << "15 ms after the last command";
    Step(OSMillisecondsToTicks(static_cast<OSTime>(1)));
    EXPECT_EQ(staticCam.m_iNumCommands, 1);
    Step(OSMillisecondsToTicks(static_cast<OSTime>(16)));
    EXPECT_EQ(staticCam.m_iNumCommands, 0);
    // The first frame only: later frames send nothing more.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(staticCam.m_iNumCommands, 0);
}

TEST_F(CamDevice, RefusedCommandsAreDroppedOtherFailuresRetried) {
    Open();
    ASSERT_TRUE(NextFrame());
    // The first frame leaves two commands waiting and a step of 33 ms sends one, so three steps
    // are enough to empty the queue.
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(staticCam.m_iNumCommands, 0);
    // A command the camera does not know or refuses would fail again, so it leaves the queue at
    // once. Any other error keeps it at the front for the next update.
    const struct {
        const char* fault;
        s32 left;  // queued after the failed send
        s32 brightness;
    } cases[] = {
        {"control-unsupported@0+1", 0, 128},
        {"control-refused@0+1", 0, 128},
        {"control-error@0+1", 1, 128},
    };
    for (const auto& c : cases) {
        Fault(c.fault);
        CAM2D::SetParam(0, CAM2D_BRIGHTNESS, 200);
        Step();
        EXPECT_EQ(staticCam.m_iNumCommands, c.left) << c.fault;
        EXPECT_EQ(ControlValue(CAM_CONTROL_BRIGHTNESS), c.brightness) << c.fault;
        Step();  // a retry goes now, the fault spent
        EXPECT_EQ(staticCam.m_iNumCommands, 0) << c.fault;
        EXPECT_EQ(ControlValue(CAM_CONTROL_BRIGHTNESS), c.left ? 200 : 128) << c.fault;
        CAMControlInfo info{};
        ASSERT_EQ(CAMGetControl(staticCam.m_iHandle, CAM_CONTROL_BRIGHTNESS, &info), CAM_OK);
        // Set in the library directly, so the next case starts from 128 without a command passing
        // through the queue.
        if (info.value != 128) { ASSERT_EQ(CAMSetControl(staticCam.m_iHandle, CAM_CONTROL_BRIGHTNESS, 128), CAM_OK); }
    }
}

TEST_F(CamDevice, TheQueueHolds64CommandsAndDropsTheRest) {
    // No camera is open here: commands are accepted all the same. Values 0 to 63 stay and 64 to 69
    // are lost, so a full queue keeps the oldest.
    for (int i = 0; i < 70; ++i) CAM2D::SetParam(0, CAM2D_BRIGHTNESS, i);
    ASSERT_EQ(staticCam.m_iNumCommands, 64);
    EXPECT_EQ(staticCam.m_aoCommands[0].uiControl, 1u);
    EXPECT_EQ(staticCam.m_aoCommands[63].iValue, 63);
    // Every parameter reaches its control.
    const int controls[CAM2D_PARAM_COUNT] = {2, 1, 3, 4, 6, 5, 7, 13, 12, 10, -1, -1, -1, 8, 9, 11};
    // Emptied first, as the full queue would drop everything the loop sends.
    staticCam.m_iNumCommands = 0;
    for (int p = 0; p < CAM2D_PARAM_COUNT; ++p) {
        const s32 before = staticCam.m_iNumCommands;
        CAM2D::SetParam(0, static_cast<_eCam2DParam>(p), 1);
        if (controls[p] < 0) {
            EXPECT_EQ(staticCam.m_iNumCommands, before) << p;
        } else {
            ASSERT_EQ(staticCam.m_iNumCommands, before + 1) << p;
            EXPECT_EQ(staticCam.m_aoCommands[before].uiControl, static_cast<u32>(controls[p])) << p;
        }
    }
}

TEST_F(CamDevice, ADelayedAutomaticModeIsSentOnceWhenTheDelayHasPassed) {
    Open();
    ASSERT_TRUE(NextFrame());
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(staticCam.m_iNumCommands, 0);
    CAM2D::SetAutoMode(0, 0, 500);
    const OSTime start = OSGetTime();
    int queuedAt = -1, queued = 0;
    // Forty steps are about 1,333 ms, long enough for a second sending to show if the delay were
    // to start over.
    for (int i = 0; i < 40; ++i) {
        const s32 before = staticCam.m_iNumCommands;
        Step();
        // Counts the steps in which the queue grew, not the commands: the pair goes in during one
        // step, and one of the two may leave in that same step.
        if (staticCam.m_iNumCommands > before) {
            ++queued;
            if (queuedAt < 0) queuedAt = static_cast<int>(OSTicksToMilliseconds(OSGetTime() - start));
        }
    }
    EXPECT_EQ(queued, 1);
    EXPECT_GT(queuedAt, 500);
    // Steps are 33.3 ms, so the delay is noticed up to one step late. Fifteen steps are not past
    // 500 ms; the sixteenth, at about 533 ms, is.
    EXPECT_LE(queuedAt, 500 + 34);
    EXPECT_EQ(ControlValue(CAM_CONTROL_AUTO_EXPOSURE), 0);
    EXPECT_EQ(ControlValue(CAM_CONTROL_AUTO_WHITE_BALANCE), 0);
    // The mode it has already: only the delay changes, and the pair goes again once it passed.
    CAM2D::SetAutoMode(0, 0, 0);
    Step();
    EXPECT_EQ(staticCam.m_iNumCommands, 0);
    // On again at once.
    CAM2D::SetAutoMode(0, 1, 0);
    // Two commands, exposure and white balance, are queued within the call itself, with no step in
    // between.
    EXPECT_EQ(staticCam.m_iNumCommands, 2);
}

TEST_F(CamDevice, TheFrameCodesAreStoredForTheNextOpenAndNeverSent) {
    Open();
    const struct {
        _eCam2DParam param;
        int value;
        const u8* code;
    } cases[] = {
        {CAM2D_FRAME_SIZE, 3, &staticCam.m_oOpenParams.size},
        {CAM2D_FRAME_RATE, 2, &staticCam.m_oOpenParams.rate},
        {CAM2D_FRAME_FORMAT, 1, &staticCam.m_oOpenParams.format},
    };
    for (const auto& c : cases) {
        CAM2D::SetParam(0, c.param, c.value);
        EXPECT_EQ(*c.code, c.value) << c.param;
        // Set to -1, which none of the stored codes is, so that outputs left untouched would show.
        int lo = -1, hi = -1;
        // For a frame code the range is the stored value itself, at both ends.
        staticCam.GetParamValidRange(c.param, &lo, &hi);
        EXPECT_EQ(lo, c.value) << c.param;
        EXPECT_EQ(hi, c.value) << c.param;
    }
    EXPECT_EQ(staticCam.m_iNumCommands, 0);
    // A control gives its camera's range; without an open camera the outputs stay.
    int lo = -1, hi = -1;
    staticCam.GetParamValidRange(CAM2D_HUE, &lo, &hi);
    EXPECT_EQ(lo, -180);
    EXPECT_EQ(hi, 180);
    CAM2D::Finish();
    lo = hi = 7;
    staticCam.GetParamValidRange(CAM2D_HUE, &lo, &hi);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
}

// ---- Pausing -----------------------------------------------------------------------------------

TEST_F(CamDevice, PausesNestAndOnlyTheLastResumeReopens) {
    Open();
    CAM2D::Disable();
    CAM2D::Disable();
    EXPECT_EQ(staticCam.m_iDisableCount, 2);
    CAM2D::Enable();
    // One of two pauses is still in force, so the first resume opens nothing.
    EXPECT_TRUE(staticCam.m_bClosed);
    EXPECT_EQ(staticCam.m_iHandle, -1);
    Step();
    EXPECT_EQ(staticCam.m_iHandle, -1) << "paused: no update opens it";
    CAM2D::Enable();
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
    // The last resume opens the camera itself, without waiting for an update.
    EXPECT_GT(staticCam.m_iHandle, 0);
    // More resumes than pauses change nothing.
    CAM2D::Enable();
    // The count stops at 0; below that, a later pause would not hold the camera closed.
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
    // A pause while the camera is closed is not counted.
    CAM2D::Finish();
    CAM2D::Disable();
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
}

TEST_F(CamDevice, AnotherDeviceHasNoFrameAndASizeOf1) {
    Open();
    ASSERT_TRUE(NextFrame());
    EXPECT_FALSE(CAM2D::bIsNewFrame(1));
    EXPECT_EQ(CAM2D::iGetWidth(1), 1);
    EXPECT_EQ(CAM2D::iGetHeight(1), 1);
    // Filled with 9 to show that a request for another device writes nothing into the caller's
    // buffer.
    std::vector<u8> rgba(kW * kH * 4, 9);
    CAM2D::GetImage(1, rgba.data());
    EXPECT_EQ(rgba, std::vector<u8>(kW * kH * 4, 9));
    // Nor did that request use up the frame waiting for device 0.
    EXPECT_TRUE(CAM2D::bIsNewFrame(0));
    EXPECT_EQ(CAM2D::m_poCam2DDevice->iGetNumDevices(), 1);
    EXPECT_EQ(CAM2D::m_poCam2DDevice->poGetImage(0), nullptr);
    EXPECT_EQ(CAM2D::m_poCam2DDevice->poGetTexture(0), nullptr);
}

// ---- Frames and faults -----------------------------------------------------------------------------

TEST_F(CamDevice, AFrameComesOutAsTheGameShowsIt) {
    Open();
    ASSERT_TRUE(NextFrame());
    // The frame is looked at in the ring and converted before GetImage, which hands it back to the
    // camera, where its bytes may be overwritten.
    CAMFrame* poFrame = staticCam.m_apoRing[staticCam.m_uiRingRead];
    std::vector<u8> expected(kW * kH * 4);
    Convert_YUV422_RGBA8_Flip_Slow(poFrame->data, kW, kH, expected.data());
    std::vector<u8> rgba(kW * kH * 4);
    CAM2D::GetImage(0, rgba.data());
    EXPECT_TRUE(rgba == expected);
    EXPECT_FALSE(CAM2D::bIsNewFrame(0));
    // Nothing new: the buffer keeps what it had.
    CAM2D::GetImage(0, rgba.data());
    EXPECT_TRUE(rgba == expected);
}

TEST_F(CamDevice, IncompleteFramesAreHandedBackAndTheNextCompleteOneComes) {
    Open();
    Fault("incomplete@0+2");
    Step();
    Step();
    EXPECT_FALSE(CAM2D::bIsNewFrame(0));
    EXPECT_TRUE(staticCam.m_bStreaming) << "an incomplete frame still shows the camera streams";
    // Frames keep circulating: each taken picture is handed back and the next comes.
    std::vector<u8> rgba(kW * kH * 4);
    // Eight pictures with three frames in circulation: if taking a picture lost its frame, the
    // camera would have none left after the third.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(NextFrame(2)) << i;
        CAM2D::GetImage(0, rgba.data());
    }
}

TEST_F(CamDevice, AFrameOfAnotherSizeIsNeverConverted) {
    // Stored before the open, so the camera opens at 160 x 120 while the layer still expects 320 x
    // 240; each picture is whole for the camera but of the wrong byte count for the layer.
    CAM2D::SetParam(0, CAM2D_FRAME_SIZE, CAM_SIZE_160x120);
    Open();
    // Twice as many steps as there are frames, so that frames not handed back would have run out.
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_TRUE(staticCam.m_bStreaming);
    EXPECT_FALSE(CAM2D::bIsNewFrame(0));
    EXPECT_EQ(staticCam.m_uiRingCount, 0u);
    EXPECT_GT(staticCam.m_iHandle, 0) << "the frames go back to the camera";
}

TEST_F(CamDevice, AFrameArrivingWithTheRingFullGoesBackToTheCamera) {
    Open();
    // A fourth frame for the camera: the ring holds three.
    CAMFrame* poExtra = CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240);
    ASSERT_NE(poExtra, nullptr);
    ASSERT_EQ(CAMPutFrame(staticCam.m_iHandle, poExtra), CAM_OK);
    // Nobody takes a picture, so each step leaves one more frame in the ring until it is full.
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(staticCam.m_uiRingCount, 3u);
    Step();  // the fourth arrives
    EXPECT_EQ(staticCam.m_uiRingCount, 3u);
    CAMFrame* poHeld = nullptr;
    // The other three frames are in the ring, so a frame coming out of the camera here can only be
    // the fourth.
    ASSERT_EQ(CAMFlushFrame(staticCam.m_iHandle, &poHeld), CAM_OK);
    EXPECT_NE(poHeld, nullptr) << "the frame was lost to the camera";
    ASSERT_EQ(CAMPutFrame(staticCam.m_iHandle, poHeld), CAM_OK);
}

TEST_F(CamDevice, AFailedRequestClosesOnlyWhenTheCameraIsGoneAndTheNextUpdateReopens) {
    Open();
    ASSERT_TRUE(NextFrame());
    const s32 handle = staticCam.m_iHandle;
    // A failed request alone does not close the camera: the layer probes, and as the probe
    // succeeds it keeps the same handle.
    Fault("get@0+1");
    Step();
    EXPECT_EQ(staticCam.m_iHandle, handle) << "the camera still probes";
    Fault("get@0+1");
    Fault("probe@0+1");
    Step();
    EXPECT_EQ(staticCam.m_iHandle, -1);
    EXPECT_TRUE(staticCam.m_bClosed);
    // The picture that was waiting in the ring is gone with the close, as its memory belongs to
    // the camera's block.
    EXPECT_FALSE(CAM2D::bIsNewFrame(0));
    Step();
    // A new open gives a higher handle, which proves that this is not the old one still in use.
    EXPECT_GT(staticCam.m_iHandle, handle);
    EXPECT_TRUE(NextFrame());
    // A frame that cannot go back to a camera that is gone closes it too.
    std::vector<u8> rgba(kW * kH * 4);
    Fault("put@0+1");
    Fault("probe@0+1");
    // Taking the picture is what hands the frame back, so the loss is noticed inside GetImage and
    // not at the next update.
    CAM2D::GetImage(0, rgba.data());
    EXPECT_EQ(staticCam.m_iHandle, -1);
}

}  // namespace

}  // namespace camdevice_test
