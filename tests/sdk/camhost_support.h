// Shared by the host camera tests: the library started on a stepped time base with counting
// allocation callbacks, the camera opened as the game opens it, and frames read back as the game
// converts them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "sdk/os/os_time.h"

namespace camtest {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr u32 kFrameBytes = kWidth * kHeight * 2;
constexpr OSTime kPicture = OS_TIMER_CLOCK / 30;

// Every block the library asks its callbacks for, and those given back.
struct Callbacks {
    static inline std::set<void*> live;
    static inline int allocations = 0;
    static inline std::vector<unsigned long> alignments;
    static void* Alloc(unsigned long size, unsigned long alignment) {
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        live.insert(p);
        ++allocations;
        alignments.push_back(alignment);
        return p;
    }
    static void Free(void* p) {
        live.erase(p);
        std::free(p);
    }
};

// The picture the game shows of a frame: its conversion, mirrored left to right (RGB bytes).
inline std::vector<u8> Shown(const u8* frame, int width, int height) {
    std::vector<u8> rgb(static_cast<size_t>(width) * height * 3);
    auto clamp = [](int v) { return static_cast<u8>(std::clamp(v, 0, 255)); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const u8* pair = frame + (static_cast<size_t>(y) * width + (x & ~1)) * 2;
            const int u = pair[1] - 128, v = pair[3] - 128;
            const int c = 288 * (pair[(x & 1) * 2] - 16) + 128;
            u8* out = &rgb[(static_cast<size_t>(y) * width + (width - 1 - x)) * 3];
            out[0] = clamp((c + 384 * v) >> 8);
            out[1] = clamp((c - 96 * u - 192 * v) >> 8);
            out[2] = clamp((c + 512 * u) >> 8);
        }
    }
    return rgb;
}

// Pixels of two frames (of the same size) whose luma differs by more than `by`, within columns
// [x0, x1) and rows [y0, y1) of the picture the game shows (fractions).
inline int Changed(const std::vector<u8>& a, const std::vector<u8>& b, int width, int height, int by = 24,
                   float x0 = 0.0f, float x1 = 1.0f, float y0 = 0.0f, float y1 = 1.0f) {
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            // Frame column of picture column x: the luma of camera pixel width - 1 - x.
            const size_t i = (static_cast<size_t>(y) * width + (width - 1 - x)) * 2;
            if (std::abs(a[i] - b[i]) > by) ++n;
        }
    return n;
}

// A control set and the result the camera gives.
struct ControlCase {
    u32 control;
    s32 value;
    s32 result;
};

inline void ExpectControls(s32 handle, const std::vector<ControlCase>& cases) {
    for (const ControlCase& c : cases)
        EXPECT_EQ(CAMSetControl(handle, c.control, c.value), c.result) << c.control << " = " << c.value;
}

class CamHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        CAMHostClearFaults();
        Callbacks::live.clear();
        Callbacks::allocations = 0;
        Callbacks::alignments.clear();
        UseSource("synth:still");
    }
    void TearDown() override {
        Close();
        CAMShutdown();
        CAMHostClearFaults();
        CAMHostSetV4L2Calls(nullptr);
        std::vector<std::string> warnings;
        std::string error;
        CAMHostSetSource(CAMHostSource(), warnings, error);
        EXPECT_TRUE(Callbacks::live.empty()) << "frames left allocated";
    }

    void UseSource(const char* text) {
        CAMHostSource source;
        std::string error;
        ASSERT_TRUE(CAMHostParseSource(text, source, error)) << error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(CAMHostSetSource(source, warnings, error)) << error;
    }

    s32 Start() { return CAMInit(Callbacks::Alloc, Callbacks::Free); }

    // Started, opened at the size code with `frames` frames handed over; the handle.
    s32 Open(u8 size = CAM_SIZE_320x240, int frames = 3, u8 rate = CAM_RATE_30) {
        EXPECT_EQ(Start(), CAM_OK);
        const CAMOpenParams params = {CAM_FORMAT_YUY2, size, rate, {}};
        m_handle = CAMOpen(0, &params);
        EXPECT_GT(m_handle, 0) << CAMHostGetError();
        for (int i = 0; i < frames && m_handle > 0; ++i) {
            CAMFrame* f = CAMAllocFrame(CAM_FORMAT_YUY2, size);
            EXPECT_NE(f, nullptr);
            if (f) {
                EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
            }
        }
        return m_handle;
    }

    // Takes back every frame, frees them and closes, as the game's close does.
    void Close() {
        if (m_handle <= 0) return;
        CAMFrame* f = nullptr;
        while (CAMFlushFrame(m_handle, &f) == CAM_OK && f) CAMFreeFrame(f);
        CAMClose(m_handle);
        m_handle = 0;
    }

    // The next frame, the time base stepping a picture at a time (at most `steps`); null if none.
    CAMFrame* Next(int steps = 4) {
        for (int i = 0; i <= steps; ++i) {
            CAMFrame* f = nullptr;
            if (CAMGetFrame(m_handle, &f) != CAM_OK) return nullptr;
            if (f) return f;
            OSHostAdvanceTime(kPicture);
        }
        return nullptr;
    }

    // The bytes of the next frame, handed back at once.
    std::vector<u8> Grab() {
        CAMFrame* f = Next();
        EXPECT_NE(f, nullptr);
        if (!f) return {};
        std::vector<u8> bytes(f->data, f->data + f->filled);
        EXPECT_EQ(CAMPutFrame(m_handle, f), CAM_OK);
        return bytes;
    }

    s32 m_handle = 0;
};

}  // namespace camtest
