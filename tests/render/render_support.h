// Shared set-up of the rendering tests: the console's memory laid out as start-up does it (the
// work block 2 and the display context's block 28), a fresh GX context on block 28 as gDC, and
// readers of the graphics library's recorded state and frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/memblock.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_internal.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"

namespace rendertest {

constexpr int kContextBlock = TOOL_DISPLAY_BLOCK;

inline void InitMemoryOnce() {
    ToolInitDisplayMemory();
    OSHostSetGameThread(false);
}

// The graphics library's registers as the context left them.
inline const gx::Regs& Regs() { return gx::g_regs; }

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMemoryOnce();
        GXHostReset();
        GXHostSetThreads(1);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);  // copies give the frame's pixels as drawn
        m_poDC = new DC_NgcGX;
        m_poDC->Init(reinterpret_cast<void*>(static_cast<intptr_t>(kContextBlock)));
        gDC = m_poDC;
        gPDDC = m_poDC;
    }
    void TearDown() override {
        delete m_poDC;
        gDC = nullptr;
        gPDDC = nullptr;
        GXHostSetThreads(0);
    }

    // Clears the frame buffer to the colour (and the far depth) through a display copy with clear.
    static void ClearEfb(GXColor c) {
        static std::vector<uint8_t> s_scratch(640 * 528 * 2);
        GXSetCopyClear(c, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 640, 528);
        GXSetDispCopyDst(640, 528);
        GXCopyDisp(s_scratch.data(), GX_TRUE);
    }

    // A pixel of the frame buffer as R, G, B, A.
    static std::vector<uint8_t> Pixel(int x, int y) {
        std::vector<uint8_t> p(4);
        GXHostReadEfb(x, y, 1, 1, p.data(), nullptr);
        return p;
    }

    static bool Near(const std::vector<uint8_t>& p, int r, int g, int b, int tol = 1) {
        return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }

    // A 2D pixel space over the frame buffer (y down, z 0 to -100), untextured, no depth test.
    void PixelSpace() {
        m_poDC->Viewport(0, 0, 640, 480);
        m_poDC->Scissor(0, 0, 640, 480);
        m_poDC->MatrixMode(E3D_MM_PROJECTION);
        m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
        m_poDC->MatrixMode(E3D_MM_MODELVIEW);
        m_poDC->LoadIdentity();
        m_poDC->Disable(E3D_S_TEXTURE);
        m_poDC->Disable(E3D_S_DEPTH_TEST);
    }

    DC_NgcGX* m_poDC = nullptr;
};

}  // namespace rendertest
