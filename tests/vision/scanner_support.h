// Shared by the body scanner's tests: the scanner on a disc of the test's own (its pattern
// written there by the project's writer, or missing), the tracker on a 320 x 240 camera texture,
// and camera pictures painted in the test or by the synthetic player, handed over as the frame
// pump hands them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/texture/manager/tex.h"
#include "sdk/cam/cam_host.h"
#include "tests/render/render_support.h"
#include "tools/lib/scan_pattern.h"
#include "vision/camera.h"
#include "vision/scanner.h"
#include "vision/tracker.h"

namespace scantest {

constexpr int kW = CScanner::WIDTH;
constexpr int kH = CScanner::HEIGHT;
constexpr int kCamW = 320;
constexpr int kCamH = 240;
constexpr float kFrame = 1.0f / 30.0f;

class ScannerTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        CTexMgr::TryTGAFirst(true);
        m_poCamera = CTexMgr::poCreate(nullptr, kCamW, kCamH, TEX_PF_RGBA32, 1);
        ASSERT_NE(m_poCamera, nullptr);
        frame.assign(kCamW * kCamH * 4, 0);
        C2DCamMgr::m_frame_buffer = frame.data();
        CTracker::Init(m_poCamera, nullptr, nullptr);
    }
    void TearDown() override {
        CScanner::Finish();
        CTracker::Finish();
        C2DCamMgr::m_frame_buffer = nullptr;
        rendertest::TextureDiscTest::TearDown();
    }

    // The scanner started on the disc, with the project's pattern on it when bPattern.
    void Start(bool bPattern = true) {
        if (bPattern) {
            std::vector<uint8_t> tga;
            std::string error;
            ASSERT_TRUE(BuildScanPattern(tga, error)) << error;
            Write(SCAN_PATTERN_PATH, tga);
        }
        CScanner::Init();
    }

    // The synthetic player's picture `seconds` into a routine as the camera frame.
    void Paint(CAMHostRoutine routine, float seconds) {
        CAMHostPaintRoutine(routine, seconds, kCamW, kCamH, frame.data());
    }
    // The camera frame in one colour.
    void Fill(uint8_t r, uint8_t g, uint8_t b) {
        for (size_t i = 0; i < frame.size(); i += 4) frame[i] = r, frame[i + 1] = g, frame[i + 2] = b, frame[i + 3] = 255;
    }
    // A pixel of one of the scanner's images.
    static uint8_t* Px(CTex* t, int x, int y) { return t->m_poImage->pucImage() + 4 * (y * kW + x); }
    static bool bSil(int x, int y) { return Px(CScanner::m_poSilhouette, x, y)[3] != 0; }
    static int SilhouetteCount() {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += bSil(x, y);
        return n;
    }
    // Rectangles into the silhouette (silhouette pixels, as the scanner writes them).
    static void SilRect(int x0, int y0, int x1, int y1, bool bOn = true) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t* p = Px(CScanner::m_poSilhouette, x, y);
                p[0] = bOn ? 255 : 0, p[1] = p[2] = 0, p[3] = bOn ? 255 : 0;
            }
    }
    static void ClearSil() { SilRect(0, 0, kW - 1, kH - 1, false); }

    // The room captured as the background from the current frame (as the virtual screen does
    // once the player stands aside), motion watching over.
    static void CaptureRoom() {
        CScanner::Update(true, kFrame);
        CScanner::CaptureBackground(CScanner::m_poBackground, CScanner::m_poOperation, nullptr, false);
        CScanner::m_bUpdateTracker = false;
    }

    CTex* m_poCamera = nullptr;
    std::vector<uint8_t> frame;
};

}  // namespace scantest
