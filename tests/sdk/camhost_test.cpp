// The host camera library on a stepped time base: frames circulating between the caller and the
// camera, faults on demand, controls, the recorded and the synthetic cameras, the encoding of
// pictures, and the names of sources and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk/cam/cam.h"
#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_host.h"
#include "sdk/host/png.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "tests/sdk/camhost_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace camtest;

// ---- Frames circulating ------------------------------------------------------------------------

TEST_F(CamHostTest, ThreeFramesCirculateAndComeOnlyFromTheCallbacks) {
    // Open starts the library on the counting callbacks, opens the camera and hands over three
    // frames, so the three allocations below show that neither the start nor the open takes a
    // block of its own.
    ASSERT_GT(Open(), 0);
    EXPECT_EQ(Callbacks::allocations, 3);
    for (unsigned long a : Callbacks::alignments) EXPECT_EQ(a, 32u);
    std::set<CAMFrame*> seen;
    // Nine pictures are three turns of the three frames. Each frame is put back before the next
    // get, so it joins the queue behind the other two.
    for (int i = 0; i < 9; ++i) {
        CAMFrame* f = Next();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size, kFrameBytes);
        EXPECT_EQ(f->filled, kFrameBytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(f->data) % 32, 0u);
        // The frame's own address is the one Alloc returned, so header and pixels share one block:
        // three frames, three allocations.
        EXPECT_EQ(Callbacks::live.count(f), 1u);
        seen.insert(f);
        EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    }
    EXPECT_EQ(seen.size(), 3u);  // the oldest handed over is filled first
    EXPECT_EQ(Callbacks::allocations, 3);
}

// A frame freed already (or never allocated) is refused with a line on the debug text: neither
// freed twice nor filled.
TEST_F(CamHostTest, AFreedFrameIsNeitherFreedAgainNorHandedToTheCamera) {
    ASSERT_GT(Open(), 0);
    CAMFrame* spare = CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240);
    ASSERT_NE(spare, nullptr);
    // After this the block is back with std::free and the pointer serves as a bare address. A
    // CAMAllocFrame before the refusals below could be given the same address and make it a valid
    // frame again.
    EXPECT_EQ(CAMFreeFrame(spare), CAM_OK);
    const size_t live = Callbacks::live.size();
    // Its size and pixels are right for the open camera, so its origin is the one ground for
    // refusing it. It lies on the stack and must never reach Callbacks::Free.
    CAMFrame stranger{kFrameBytes, 0, nullptr};
    std::vector<u8> pixels(kFrameBytes);
    stranger.data = pixels.data();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CAMFreeFrame(spare), CAM_ERR_INVALID);
    EXPECT_EQ(CAMPutFrame(m_handle, spare), CAM_ERR_INVALID);
    EXPECT_EQ(CAMPutFrame(m_handle, &stranger), CAM_ERR_INVALID);
    EXPECT_EQ(CAMFreeFrame(&stranger), CAM_ERR_INVALID);
    const std::string report = testing::internal::GetCapturedStderr();
    // One line for each of the four refused calls.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
    EXPECT_NE(report.find("CAMFreeFrame: the frame is not one CAMAllocFrame gave"), std::string::npos) << report;
    EXPECT_EQ(Callbacks::live.size(), live) << "nothing freed";
    // The camera still fills its own frames.
    CAMFrame* f = Next();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->data, stranger.data);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
}

TEST_F(CamHostTest, AGetWithNothingReadySucceedsWithoutAFrame) {
    ASSERT_GT(Open(), 0);
    CAMFrame* f = Next();
    ASSERT_NE(f, nullptr);
    // Preset to a real frame, so the null below proves that the get wrote its result and did not
    // just leave the variable alone.
    CAMFrame* none = f;
    EXPECT_EQ(CAMGetFrame(m_handle, &none), CAM_OK);  // the next picture is not due yet
    EXPECT_EQ(none, nullptr);
    OSHostAdvanceTime(kPicture);
    // With no steps allowed, Next tries once before moving the time base: the picture made due by
    // the advance above has to be there at once.
    CAMFrame* second = Next(0);
    ASSERT_NE(second, nullptr);
    // Here the first try finds nothing due, Next steps one picture, and the second try takes the
    // last frame the camera holds.
    CAMFrame* third = Next(1);
    ASSERT_NE(third, nullptr);
    // A picture is now due by the clock, so the empty get that follows comes from the lack of a
    // frame to fill and not from the time.
    OSHostAdvanceTime(kPicture);
    EXPECT_EQ(CAMGetFrame(m_handle, &none), CAM_OK);  // every frame is with the caller
    EXPECT_EQ(none, nullptr);
    for (CAMFrame* back : {f, second, third}) EXPECT_EQ(CAMPutFrame(m_handle, back), CAM_OK);
}

TEST_F(CamHostTest, FramesAreThoseOfTheOpenSizeAndRate) {
    ASSERT_GT(Open(CAM_SIZE_160x120, 3, CAM_RATE_15), 0);
    CAMFrame* f = Next();
    ASSERT_NE(f, nullptr);
    // 38,400 bytes, a quarter of what the default size takes.
    EXPECT_EQ(f->size, 160u * 120u * 2u);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    // 15 a second: none after one thirtieth, one after two.
    OSHostAdvanceTime(kPicture);
    // The get overwrites f, which still points at the frame handed back above.
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
    EXPECT_EQ(f, nullptr);
    OSHostAdvanceTime(kPicture);
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    // A frame of another size is refused.
    CAMFrame* big = CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240);
    ASSERT_NE(big, nullptr);
    // 153,600 bytes offered to a camera of 38,400-byte frames. A refused frame stays with the
    // caller, who has to free it, or TearDown finds it still allocated.
    EXPECT_EQ(CAMPutFrame(m_handle, big), CAM_ERR_INVALID);
    EXPECT_EQ(CAMFreeFrame(big), CAM_OK);
}

TEST_F(CamHostTest, TheDueQueryForetellsEachGetWithAFixedStep) {
    EXPECT_FALSE(CAMHostFrameDue(1));  // not started
    // With a single frame in circulation, nothing can be due while the caller holds it, which is
    // what the second query in the loop relies on.
    ASSERT_GT(Open(CAM_SIZE_320x240, 1, CAM_RATE_15), 0);
    EXPECT_FALSE(CAMHostFrameDue(m_handle + 1));
    // Steps of a third of a picture at 15 a second: due on one step in six.
    int delivered = 0;
    for (int step = 0; step < 40; ++step) {
        // Asked before the get and at the same time, since the get itself changes the answer.
        const bool due = CAMHostFrameDue(m_handle);
        CAMFrame* f = nullptr;
        ASSERT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
        EXPECT_EQ(due, f != nullptr) << "step " << step;
        EXPECT_FALSE(CAMHostFrameDue(m_handle)) << "step " << step;  // held by the caller, or not due
        if (f) {
            ++delivered;
            EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
        }
        // A step is 1/90 s and a picture at 15 a second takes 6/90 s. Counted from step 0,
        // pictures fall on steps 0, 6, 12, 18, 24, 30 and 36, which makes the seven expected
        // below.
        OSHostAdvanceTime(kPicture / 3);
    }
    EXPECT_EQ(delivered, 7);
    // A scheduled fault is not used up by the query: the get still fails.
    OSHostAdvanceTime(2 * kPicture);
    // Frame 0 and a count of 1: in force at once, for a single call. The two thirtieths just added
    // make a whole picture due, so the query has something to report.
    CAMHostScheduleFault({CAM_FAULT_GET, 0, 1});
    EXPECT_TRUE(CAMHostFrameDue(m_handle));
    CAMFrame* f = nullptr;
    // The failing get uses up the fault but not the picture. The query still says due, and the
    // next get delivers without the time base moving.
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_ERR_FAILED);
    EXPECT_TRUE(CAMHostFrameDue(m_handle));
    ASSERT_EQ(CAMGetFrame(m_handle, &f), CAM_OK);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
    // In real time a picture may come at any moment.
    EXPECT_FALSE(CAMHostFrameDue(m_handle));
    // The mode belongs to the whole program, not to this camera, so it is put back before the test
    // ends and TearDown closes on the stepped time base.
    OSHostSetFixedStep(false);
    EXPECT_TRUE(CAMHostFrameDue(m_handle));
    OSHostSetFixedStep(true);
}

TEST_F(CamHostTest, CallsBeforeTheStartOrWithBadArgumentsAreRefused) {
    CAMProbeInfo info;
    EXPECT_EQ(CAMProbe(0, &info), CAM_ERR_INVALID);
    EXPECT_EQ(CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240), nullptr);
    // A refused start leaves the library unstarted: the proper start on the next line still
    // succeeds.
    EXPECT_EQ(CAMInit(nullptr, Callbacks::Free), CAM_ERR_INVALID);
    ASSERT_EQ(Start(), CAM_OK);
    EXPECT_EQ(CAMProbe(1, &info), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(CAMAllocFrame(2, CAM_SIZE_320x240), nullptr);
    EXPECT_EQ(CAMAllocFrame(CAM_FORMAT_YUY2, 4), nullptr);
    // One wrong code in each row: format 2, size 0, then rate 5. The other codes are good, so each
    // check has to refuse by itself.
    const CAMOpenParams bad[] = {{2, 2, 1, {}}, {1, 0, 1, {}}, {1, 2, 5, {}}};
    for (const CAMOpenParams& p : bad) EXPECT_LE(CAMOpen(0, &p), 0);
    CAMFrame* f = nullptr;
    EXPECT_EQ(CAMGetFrame(7, &f), CAM_ERR_INVALID);
    EXPECT_EQ(CAMClose(7), CAM_ERR_INVALID);
    // Open calls CAMInit a second time on a library already started, and expects CAM_OK from that
    // too.
    ASSERT_GT(Open(), 0);
    const CAMOpenParams again = {1, 2, 1, {}};
    // The parameters are good; the refusal comes from the camera being open already.
    EXPECT_EQ(CAMOpen(0, &again), CAM_ERR_BUSY);
}

TEST(CamHostNames, CodesHaveTheLibrarysNames) {
    EXPECT_STREQ(CAMGetFormatName(1), "yuy2");
    const char* sizes[] = {"640x480", "320x240", "160x120"};
    const char* rates[] = {"30fps", "15fps", "10fps", "5fps"};
    // Codes count from 1 while the tables count from 0, so size code 2 is sizes[1], "320x240". The
    // bare {1, 2, 1, {}} used for opening in these tests thus reads yuy2, 320x240, 30fps.
    for (u8 i = 0; i < 3; ++i) EXPECT_STREQ(CAMGetSizeName(i + 1), sizes[i]);
    for (u8 i = 0; i < 4; ++i) EXPECT_STREQ(CAMGetRateName(i + 1), rates[i]);
    EXPECT_STREQ(CAMGetFormatName(0), "unknown");
    EXPECT_STREQ(CAMGetSizeName(4), "unknown");
    EXPECT_STREQ(CAMGetRateName(5), "unknown");
}

// ---- Faults --------------------------------------------------------------------------------------

struct CallFault {
    const char* fault;
    s32 failure;
    // Has to equal the number after the + in the text: the test expects this many failures and
    // then success.
    int times;
    // Takes the base fixture because the derived one is declared further down. The lambdas cast it
    // back, which holds because the test that runs them is a CamHostFaultTest.
    std::function<s32(CamHostTest&)> call;  // the call the fault strikes, on an open camera
};

// Gives the lambdas public ways to the fixture's protected handle, Close and Next, which they
// could not use through a reference from outside. Reopen and Get also turn their outcome into one
// result code that the table can compare.
class CamHostFaultTest : public CamHostTest {
public:
    s32 Handle() const { return m_handle; }
    // The camera closed and opened again (no frames handed over).
    s32 Reopen() {
        // Close leaves the handle at 0, so when the open below fails, the next Reopen closes
        // nothing and simply tries again.
        Close();
        const CAMOpenParams params = {1, 2, 1, {}};
        const s32 h = CAMOpen(0, &params);
        if (h <= 0) return h;
        m_handle = h;
        // CAM_OK in place of the handle, so that a success compares like that of the other calls.
        return CAM_OK;
    }
    // A frame's fill: its bytes filled, or the failure.
    s32 Get() {
        CAMFrame* f = Next();
        if (!f) return CAM_ERR_FAILED;
        // Read before the put, after which the frame belongs to the camera and may be filled
        // again.
        const s32 filled = static_cast<s32>(f->filled);
        CAMPutFrame(m_handle, f);
        return filled;
    }
};

TEST_F(CamHostFaultTest, EachFaultStrikesItsCallsThenTheCallSucceeds) {
    const std::vector<CallFault> cases = {
        {"init-busy@0+3", CAM_ERR_NOT_READY, 3, [](CamHostTest&) { return CAMInit(Callbacks::Alloc, Callbacks::Free); }},
        {"init-error@0+1", CAM_ERR_FAILED, 1, [](CamHostTest&) { return CAMInit(Callbacks::Alloc, Callbacks::Free); }},
        {"probe@0+5", CAM_ERR_NO_DEVICE, 5, [](CamHostTest&) { return CAMProbe(0, nullptr); }},
        {"open@0+2", CAM_ERR_FAILED, 2, [](CamHostTest& t) { return static_cast<CamHostFaultTest&>(t).Reopen(); }},
        {"control-unsupported@0+1", CAM_ERR_UNSUPPORTED, 1,
         [](CamHostTest& t) { return CAMSetControl(static_cast<CamHostFaultTest&>(t).Handle(), 10, 1); }},
        {"control-refused@0+2", CAM_ERR_REFUSED, 2,
         [](CamHostTest& t) { return CAMSetControl(static_cast<CamHostFaultTest&>(t).Handle(), 2, 0); }},
        {"control-error@0+1", CAM_ERR_FAILED, 1,
         [](CamHostTest& t) { return CAMSetControl(static_cast<CamHostFaultTest&>(t).Handle(), 13, 1); }},
        {"put@0+1", CAM_ERR_FAILED, 1,
         [](CamHostTest& t) {
             CAMFrame* f = CAMAllocFrame(1, 2);
             const s32 r = CAMPutFrame(static_cast<CamHostFaultTest&>(t).Handle(), f);
             // A failed put leaves the frame with the caller; a successful one leaves it queued
             // for Close to flush. One failure and two successes bring the queue from three frames
             // to five.
             if (r != CAM_OK) CAMFreeFrame(f);
             return r;
         }},
        {"get@0+2", CAM_ERR_FAILED, 2,
         [](CamHostTest& t) {
             CAMFrame* f = nullptr;
             // Makes a picture due for the call, so a successful one normally brings a frame,
             // which goes straight back to keep the camera supplied.
             OSHostAdvanceTime(kPicture);
             const s32 r = CAMGetFrame(static_cast<CamHostFaultTest&>(t).Handle(), &f);
             if (f) CAMPutFrame(static_cast<CamHostFaultTest&>(t).Handle(), f);
             return r;
         }},
        // Incomplete frames come back short.
        {"incomplete@0+2", static_cast<s32>(kFrameBytes / 2), 2,
         [](CamHostTest& t) {
             const s32 filled = static_cast<CamHostFaultTest&>(t).Get();
             // A full frame counts as success. A short one passes its byte count on, 76,800 of
             // 153,600, and that is the failure the table expects.
             return filled == static_cast<s32>(kFrameBytes) ? CAM_OK : filled;
         }},
    };
    for (const CallFault& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_GT(Open(), 0);
        CAMHostFault fault{};
        ASSERT_TRUE(CAMHostParseFault(c.fault, fault));
        // Scheduled after Open, whose own start, open and puts would otherwise use up the count.
        // With "put@0+1" the first of the three puts in Open would fail in place of the one
        // tested.
        CAMHostScheduleFault(fault);
        // For "init-busy@0+3" calls 0 to 2 fail. The two calls after the loop must both succeed,
        // so the fault neither lingers nor comes back.
        for (int i = 0; i < c.times; ++i) EXPECT_EQ(c.call(*this), c.failure) << "call " << i;
        EXPECT_EQ(c.call(*this), CAM_OK);
        EXPECT_EQ(c.call(*this), CAM_OK);
        Close();
        // Each case gets a library started anew with no faults left, so one row cannot affect the
        // next.
        CAMShutdown();
        CAMHostClearFaults();
    }
}

TEST_F(CamHostTest, AFaultWithoutACountLastsAndOneOfALaterFrameWaits) {
    ASSERT_EQ(Start(), CAM_OK);
    // A count of -1 has no end. The start frame is far beyond any this test reaches, so the probe
    // below still succeeds.
    CAMHostScheduleFault({CAM_FAULT_PROBE, 1000000, -1});
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
    CAMHostScheduleFault({CAM_FAULT_PROBE, 0, -1});
    // ASSERT stops at the first wrong answer, where EXPECT could report 300 of them.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
    CAMHostClearFaults();
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
}

TEST_F(CamHostTest, AnUnplugFailsTheProbeAndTheHandlesCallsUntilReopened) {
    ASSERT_GT(Open(), 0);
    CAMFrame* held = Next();
    ASSERT_NE(held, nullptr);
    CAMHostScheduleFault({CAM_FAULT_UNPLUG, 0, -1});
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
    CAMFrame* f = nullptr;
    // A picture would be due now, so the get's error cannot be mistaken for a mere wait.
    OSHostAdvanceTime(kPicture);
    EXPECT_EQ(CAMGetFrame(m_handle, &f), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(f, nullptr);
    // The put is refused, so the held frame stays with the caller. That is why the flush below
    // finds two of the three frames and this one is freed by hand.
    EXPECT_EQ(CAMPutFrame(m_handle, held), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(CAMSetControl(m_handle, 10, 1), CAM_ERR_NO_DEVICE);
    CAMControlInfo info{};
    EXPECT_EQ(CAMGetControl(m_handle, 10, &info), CAM_ERR_NO_DEVICE);
    EXPECT_EQ(CAMHostDescribeStream(), "");
    // The frames still come back, and the handle closes.
    int flushed = 0;
    while (CAMFlushFrame(m_handle, &f) == CAM_OK && f) {
        ++flushed;
        CAMFreeFrame(f);
    }
    EXPECT_EQ(flushed, 2);
    EXPECT_EQ(CAMFreeFrame(held), CAM_OK);
    EXPECT_EQ(CAMClose(m_handle), CAM_OK);
    const s32 old = m_handle;
    // Cleared because the handle is closed: should an assertion end the test early, TearDown must
    // not flush and close it again.
    m_handle = 0;
    const CAMOpenParams params = {1, 2, 1, {}};
    EXPECT_LE(CAMOpen(0, &params), 0);
    // Plugged back in, it opens anew under a new handle.
    CAMHostClearFaults();
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
    m_handle = CAMOpen(0, &params);
    EXPECT_GT(m_handle, 0);
    EXPECT_NE(m_handle, old);
    // The old handle must not reach the newly opened camera, or a caller that missed the unplug
    // would take its pictures unawares.
    EXPECT_EQ(CAMGetFrame(old, &f), CAM_ERR_INVALID);
}

TEST_F(CamHostTest, AnUnplugOfSomeFramesEndsByItself) {
    ASSERT_EQ(Start(), CAM_OK);
    CAMHostFault fault{};
    ASSERT_TRUE(CAMHostParseFault("unplug@0+1", fault));
    CAMHostScheduleFault(fault);
    // The frame count stays where it is in this test: the unplug lasts while it does.
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
    CAMHostClearFaults();
    // An unplug with a start far ahead is scheduled but not yet in force, so the camera still
    // answers.
    ASSERT_TRUE(CAMHostParseFault("unplug@1000000+5", fault));
    CAMHostScheduleFault(fault);
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_OK);
}

TEST(CamHostFaultNames, FaultsParseAsDocumented) {
    const struct {
        const char* text;
        CAMHostFaultKind kind;
        long frame, count;
    } good[] = {
        {"init-busy@0+20", CAM_FAULT_INIT_BUSY, 0, 20},
        {"init-error@3", CAM_FAULT_INIT_ERROR, 3, -1},
        {"probe@10+240", CAM_FAULT_PROBE, 10, 240},
        {"unplug@600", CAM_FAULT_UNPLUG, 600, -1},
        {"open@1+21", CAM_FAULT_OPEN, 1, 21},
        {"incomplete@0+1", CAM_FAULT_INCOMPLETE, 0, 1},
        {"get@5", CAM_FAULT_GET, 5, -1},
        {"put@5+2", CAM_FAULT_PUT, 5, 2},
        {"control-unsupported@0", CAM_FAULT_CONTROL_UNSUPPORTED, 0, -1},
        {"control-refused@0", CAM_FAULT_CONTROL_REFUSED, 0, -1},
        {"control-error@0+1", CAM_FAULT_CONTROL_ERROR, 0, 1},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        // Filled with values no row expects for frame and count, so a parse that leaves either
        // unset shows. A text without +N must write -1: "init-error@3" gives frame 3, count -1.
        CAMHostFault f{CAM_FAULT_GET, -7, -7};
        ASSERT_TRUE(CAMHostParseFault(c.text, f));
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.frame, c.frame);
        EXPECT_EQ(f.count, c.count);
    }
    // Refused are a missing, non-numeric or negative frame, a zero or empty count, text after the
    // count, and a missing or unknown name. "unplugged" shows that a name must match whole, not
    // just begin like a known one.
    const char* bad[] = {"probe", "probe@", "probe@x", "probe@-1", "probe@1+0", "probe@1+", "probe@1+2x",
                         "unplugged@1", "@1", ""};
    for (const char* b : bad) {
        CAMHostFault f{};
        EXPECT_FALSE(CAMHostParseFault(b, f)) << b;
    }
}

// ---- Controls ----------------------------------------------------------------------------------

TEST_F(CamHostTest, ControlsAnswerAsACameraDoes) {
    ASSERT_GT(Open(), 0);
    // The sets run in order on one camera. Brightness takes 200 and then refuses 256, and the
    // value read back below must still be 200: a refused set changes nothing.
    ExpectControls(m_handle, {
        {CAM_CONTROL_POWER_LINE, 1, CAM_OK},
        {CAM_CONTROL_AUTO_EXPOSURE, 0, CAM_OK},
        {CAM_CONTROL_AUTO_WHITE_BALANCE, 1, CAM_OK},
        {CAM_CONTROL_BRIGHTNESS, 200, CAM_OK},
        {CAM_CONTROL_BRIGHTNESS, 256, CAM_ERR_REFUSED},
        {CAM_CONTROL_AUTO_EXPOSURE, 2, CAM_ERR_REFUSED},
        {CAM_CONTROL_WHITE_BALANCE, 4605, CAM_ERR_REFUSED},  // off its step
        {0, 1, CAM_ERR_UNSUPPORTED},
        {CAM_CONTROL_COUNT, 1, CAM_ERR_UNSUPPORTED},
    });
    CAMControlInfo info{};
    ASSERT_EQ(CAMGetControl(m_handle, CAM_CONTROL_BRIGHTNESS, &info), CAM_OK);
    EXPECT_EQ(info.min, 0);
    EXPECT_EQ(info.max, 255);
    EXPECT_EQ(info.value, 200);
    // Distinct marks in each field: an unsupported control must leave the caller's struct as it
    // was.
    CAMControlInfo untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(CAMGetControl(m_handle, 0, &untouched), CAM_ERR_UNSUPPORTED);
    EXPECT_EQ(untouched.min, 1);
    EXPECT_EQ(untouched.value, 5);
}

// ---- Picture encoding --------------------------------------------------------------------------

TEST(CamHostEncoding, FlatColoursComeBackWithinOneLevel) {
    const u8 colours[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                             {0, 255, 255}, {255, 0, 255},   {255, 255, 0}, {128, 128, 128}, {226, 176, 142},
                             {30, 150, 170}, {1, 2, 3},      {254, 253, 252}};
    for (const auto& c : colours) {
        std::vector<u8> picture(4 * 2 * 3);
        // One colour throughout, so the two pixels of a pair agree on their shared chroma and
        // rounding is the sole source of error. In Shown a step of luma moves each channel by
        // 288/256 = 1.125 levels and a step of u moves blue by 2, so not every level can return
        // exactly.
        for (int i = 0; i < 8; ++i) std::memcpy(&picture[i * 3], c, 3);
        std::vector<u8> frame(4 * 2 * 2);
        CAMHostEncodePicture(picture.data(), 3, 4 * 3, 4, 2, frame.data());
        const std::vector<u8> back = Shown(frame.data(), 4, 2);
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_LE(std::abs(back[i] - picture[i]), 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
}

TEST(CamHostEncoding, ThePictureIsMirroredIntoTheFrame) {
    // As the game shows it: dark grey, light grey, then two reds. Pairs of one chroma come back
    // exactly where they were only when the frame holds the picture mirrored, pixel by pixel.
    const u8 picture[4 * 3] = {40, 40, 40, 200, 200, 200, 255, 0, 0, 255, 0, 0};
    // Two pairs, each luma, u, luma, v. Mirrored, bytes 0 to 3 hold the reds; byte 4 is the luma
    // of the light grey and byte 6 that of the dark one.
    u8 frame[8];
    CAMHostEncodePicture(picture, 3, 12, 4, 1, frame);
    EXPECT_EQ(frame[5], 128);  // the camera's second pair is the greys
    EXPECT_EQ(frame[7], 128);
    EXPECT_GT(frame[4], frame[6]);  // the light grey first: the camera sees it left of the dark one
    const std::vector<u8> back = Shown(frame, 4, 1);
    for (int i = 0; i < 12; ++i) EXPECT_LE(std::abs(back[i] - picture[i]), 1) << i;
}

TEST(CamHostEncoding, EveryWidthCodesEachPairAlikeFromThreeOrFourChannels) {
    // Three-channel rows go eight pairs at a time; the codes of each pair must not depend on that,
    // nor on where the picture's first byte lies (the buffers hold the picture exactly).
    for (int width : {16, 17, 18, 31, 32, 33, 47, 48, 50}) {
        // Widths 16, 32 and 48 fill whole groups of eight pairs, 18 and 50 leave one pair over,
        // and the odd ones end in half a pair. With several rows, a code written past a row's end
        // would fall into the next row.
        const int height = 3;
        std::vector<u8> rgb(static_cast<size_t>(width) * height * 3), rgba(static_cast<size_t>(width) * height * 4);
        // A fixed seed for each width gives the same picture on every run. It must not be zero,
        // since the shifts and xors below would then yield nothing but zeros.
        u32 state = 0x2545F491u + static_cast<u32>(width);
        for (int i = 0; i < width * height; ++i) {
            for (int c = 0; c < 3; ++c) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                // About a quarter of the values are forced to 0 or 255, where the conversion meets
                // its limits; the rest come from higher bits of the state.
                const u8 value = (state >> 9) % 4 == 0 ? ((state >> 12) & 1 ? 255 : 0) : static_cast<u8>(state >> 20);
                rgb[i * 3 + c] = value;
                rgba[i * 4 + c] = value;
            }
            rgba[i * 4 + 3] = 255;
        }
        std::vector<u8> three(static_cast<size_t>(width) * height * 2), four(three.size());
        CAMHostEncodePicture(rgb.data(), 3, width * 3, width, height, three.data());
        CAMHostEncodePicture(rgba.data(), 4, width * 4, width, height, four.data());
        // The two results are held against each other, so this shows agreement, not correct
        // colour. The flat colours above test that.
        EXPECT_EQ(three, four) << "width " << width;
    }
}

// ---- Sources -----------------------------------------------------------------------------------

TEST(CamHostSources, SourcesParseAndPrintBack) {
    struct Case {
        const char* text;
        const char* back;
    } ok[] = {
        {"none", "none"},
        {"v4l2", "v4l2:/dev/video0"},
        {"v4l2:/dev/video2", "v4l2:/dev/video2"},
        {"frames:rec", "frames:rec"},
        {"synth", "synth:follow"},
        {"synth:jacks", "synth:jacks"},
        {"synth:follow,lag=1.5", "synth:follow,lag=1.5"},
        {"synth:squat,limb=left-arm,lag=0.5", "synth:squat,lag=0.5,limb=left-arm"},
        {"synth:lag=2", "synth:follow,lag=2"},
    };
    for (const Case& c : ok) {
        CAMHostSource s;
        std::string error;
        ASSERT_TRUE(CAMHostParseSource(c.text, s, error)) << c.text << ": " << error;
        // Printing gives the settled form: a bare "v4l2" gains its device, "synth" its motion, and
        // lag comes before limb whatever order they were typed in. A lag not given is not printed.
        EXPECT_EQ(CAMHostSourceText(s), c.back);
    }
    // A colon promises something after it, so "synth:" fails where "synth" passes. Lags of 11 and
    // -1 are out of range, and after the motion each part must be a known option with a value.
    const char* bad[] = {"", "webcam", "frames:", "synth:", "synth:dance", "synth:jacks,lag=11", "synth:jacks,lag=-1",
                         "synth:jacks,limb=head", "synth:jacks,still", "synth:jacks,", "v4l", "none:x"};
    for (const char* b : bad) {
        CAMHostSource s;
        std::string error;
        EXPECT_FALSE(CAMHostParseSource(b, s, error)) << b;
        EXPECT_NE(error.find("--camera takes v4l2[:DEVICE], frames:DIR, synth"), std::string::npos) << error;
    }
}

TEST_F(CamHostTest, NoCameraIsACameraNotConnected) {
    UseSource("none");
    // The start succeeds without a camera; its absence shows at the probe and the open.
    ASSERT_EQ(Start(), CAM_OK);
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
    const CAMOpenParams params = {1, 2, 1, {}};
    EXPECT_LE(CAMOpen(0, &params), 0);
    EXPECT_EQ(CAMHostGetError(), "no camera connected");
    // An absent webcam is no camera either.
    UseSource("v4l2:/nonexistent/video7");
    EXPECT_EQ(CAMProbe(0, nullptr), CAM_ERR_NO_DEVICE);
}

TEST(CamHostTime, MainThreadSleepsMoveTheFixedStepTimeBase) {
    // Set here because this test has no fixture to do it. On a stepped time base the sleep moves
    // the clock by exactly its length, so the difference can be compared for equality; a running
    // clock would add its own time.
    OSHostSetFixedStep(true);
    const OSTime before = OSGetTime();
    OSSleepTicks(OSMillisecondsToTicks(16));
    EXPECT_EQ(OSGetTime() - before, OSMillisecondsToTicks(16));
}

}  // namespace
