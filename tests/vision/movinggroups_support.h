// Shared by the delta-image and moving-group tests: 80 x 60 operation images made by the
// texture manager in a block of their own, delta buffers of exactly 4,800 bytes (the sanitizer
// sees any access past them) and groups over them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/memblock.h"
#include "render/texture/manager/texmgr.h"
#include "tests/render/render_support.h"
#include "vision/movinggroup.h"
#include "vision/tracker.h"

namespace groupstest {

constexpr int kW = CTracker::OPERATION_WIDTH;
constexpr int kH = CTracker::OPERATION_HEIGHT;

using Buffer = std::vector<uint8_t>;

inline Buffer Empty() { return Buffer(CTracker::OPERATION_CELLS, 0); }

// The cells of a w x h block at (x, y) set to v.
inline void Block(Buffer& b, int x, int y, int w, int h, uint8_t v = 30) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) b[j * kW + i] = v;
}

// A group over the buffer with corners given as cells, stored as fractions.
inline CMovingGroup Group(Buffer& b, float x0, float y0, float x1, float y1) {
    CMovingGroup g;
    g.m_oMin = MTH_CPoint2(x0 / kW, y0 / kH);
    g.m_oMax = MTH_CPoint2(x1 / kW, y1 / kH);
    g.m_pucImage = b.data();
    g.m_uiImageWidth = kW;
    g.m_uiImageHeight = kH;
    return g;
}

class ImagesTest : public rendertest::RenderTest {
protected:
    static constexpr int kBlock = 16;

    void SetUp() override {
        rendertest::RenderTest::SetUp();
        if (gpoMB[kBlock]) MemBlockEnd(kBlock, nullptr);
        ASSERT_TRUE(MemBlockInit(kBlock, 0x200000, nullptr, MEM_POLICY_LIFO, nullptr));
        CTracker::m_poExercise = nullptr;
        CTracker::m_pfiExercisePose = nullptr;
    }
    void TearDown() override {
        CTracker::m_poExercise = nullptr;
        CTracker::m_pfiExercisePose = nullptr;
        CTexMgr::Invalidate(-1);
        MemBlockEnd(kBlock, nullptr);
        MemBlockSet(1);
        rendertest::RenderTest::TearDown();
    }
    // A texture of 4-byte pixels as the tracker makes its images.
    static CTex* Image(int w = kW, int h = kH, unsigned format = TEX_PF_RGBA32) {
        CMemBlockScope oBlock(kBlock);
        CTex* t = CTexMgr::poCreate(nullptr, static_cast<unsigned short>(w), static_cast<unsigned short>(h), format, 1);
        EXPECT_NE(t, nullptr);
        EXPECT_NE(t->m_poImage, nullptr);
        return t;
    }
    static uint8_t* Px(CTex* t, int x, int y) { return t->m_poImage->pucImage() + 4 * (y * t->usWidth() + x); }
    static void Fill(CTex* t, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = 0; y < t->usHeight(); ++y)
            for (int x = 0; x < t->usWidth(); ++x) {
                uint8_t* p = Px(t, x, y);
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
    }
};

}  // namespace groupstest
