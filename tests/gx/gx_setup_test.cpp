// Triangle set-up: vertices made ready four at a time get the same out codes and snapped screen
// positions, to the bit, as those made one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/gx/gx_regs.h"

namespace gx_setup_test {

using gx::ClipVertex;
using gx::ReadyPosition;

ClipVertex Vertex(f32 x, f32 y, f32 z, f32 w) {
    ClipVertex v{};
    v.pos[0] = x, v.pos[1] = y, v.pos[2] = z, v.pos[3] = w;
    return v;
}

// The awkward vertices: behind the eye, on clip planes, huge, not numbers, and on half
// subpixels of a viewport two pixels wide at the origin (x = s.x - 1 there).
std::vector<ClipVertex> AwkwardVertices() {
    const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 big = std::numeric_limits<f32>::max(), tiny = std::numeric_limits<f32>::denorm_min();
    std::vector<ClipVertex> v = {
        Vertex(0, 0, -0.5f, 1),  Vertex(0.25f, -0.25f, -0.5f, -1), Vertex(0, 0, 0, 0),
        Vertex(0, 0, -0.f, -0.f), Vertex(0, 0, -1, 1),             Vertex(0, 0, 0, 1),
        Vertex(0, 0, -2, 2),     Vertex(0, 0, 1e-7f, 1),           Vertex(0, 0, -1.0000001f, 1),
        Vertex(4096, 0, -0.5f, 1), Vertex(-4096, 0, -0.5f, 1),     Vertex(0, 4096, -0.5f, 1),
        Vertex(2, -2, -0.5f, 1), Vertex(4097, 0, -0.5f, 1),        Vertex(1e30f, 1e30f, -1e30f, 1e30f),
        Vertex(big, big, -big, big), Vertex(-big, -big, -1, big),  Vertex(1, 1, -0.5f, tiny),
        Vertex(0, 0, -tiny, tiny), Vertex(inf, 0, -0.5f, 1),       Vertex(0, -inf, -0.5f, 1),
        Vertex(0, 0, -inf, inf), Vertex(nan, 0, -0.5f, 1),         Vertex(0, nan, -0.5f, 1),
        Vertex(0, 0, nan, 1),    Vertex(0, 0, -0.5f, nan),         Vertex(nan, nan, nan, nan),
        Vertex(1e-30f, 0, -1e-30f, 1e-30f), Vertex(-3, 5, -0.75f, 2e-38f),
    };
    // s.x = 1 + x: half subpixels up and down, either side of zero, and beside them.
    const f32 halves[] = {1.0f / 32, -1.0f / 32, 3.0f / 32, -3.0f / 32, 33.0f / 32, -33.0f / 32,
                          1.0f / 32 + 1.0f / 4096, 1.0f / 32 - 1.0f / 4096, 0.0f, -0.0f};
    for (f32 s : halves) {
        v.push_back(Vertex(s - 1, 0, -0.5f, 1));
        v.push_back(Vertex(0, 1 - s, -0.5f, 1));
        v.push_back(Vertex(2 * (s - 1), 2 * (1 - s), -1, 2));
    }
    return v;
}

struct Frame {
    f32 viewport[6];
    s32 offX, offY;
    u8 clipMode;
};

// Viewports: the half-subpixel one, a usual one with a scissor offset and clipping off, one whose
// snapped positions pass 32 bits and one mirrored.
const Frame kFrames[] = {
    {{0, 0, 2, 2, 0, 1}, 0, 0, GX_CLIP_ENABLE},
    {{-20, 10, 640, 480, 0.25f, 0.75f}, 342, -17, GX_CLIP_DISABLE},
    {{1e8f, -3e8f, 3e9f, 2e9f, 0, 1}, 0, 0, GX_CLIP_ENABLE},
    {{640, 480, -640, -480, 1, 0}, -2000, 2000, GX_CLIP_ENABLE},
};

::testing::AssertionResult SameBits(const ReadyPosition& a, const ReadyPosition& b) {
    if (a.out == b.out && a.ok == b.ok && a.sx == b.sx && a.sy == b.sy && std::memcmp(&a.z, &b.z, sizeof a.z) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vector (out " << a.out << " ok " << a.ok << " " << a.sx << ", " << a.sy
                                         << ", " << a.z << ") one by one (out " << b.out << " ok " << b.ok << " "
                                         << b.sx << ", " << b.sy << ", " << b.z << ")";
}

void ExpectSame(const gx::Regs& r, const std::vector<ClipVertex>& v, const char* what) {
    std::vector<ReadyPosition> vec(v.size()), one(v.size());
    gx::ReadyPositions(r, v.data(), static_cast<int>(v.size()), vec.data(), true);
    gx::ReadyPositions(r, v.data(), static_cast<int>(v.size()), one.data(), false);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_TRUE(SameBits(vec[i], one[i])) << what << " vertex " << i << " (" << v[i].pos[0] << ", " << v[i].pos[1]
                                              << ", " << v[i].pos[2] << ", " << v[i].pos[3] << ")";
}

gx::Regs RegsOf(const Frame& f) {
    gx::Regs r = gx::g_regs;
    std::memcpy(r.viewport, f.viewport, sizeof r.viewport);
    r.scissorOffset[0] = f.offX;
    r.scissorOffset[1] = f.offY;
    r.clipMode = f.clipMode;
    return r;
}

TEST(GxSetupTest, VerticesMadeReadyFourAtATimeMatchOneByOne) {
    const std::vector<ClipVertex> awkward = AwkwardVertices();
    for (const Frame& f : kFrames) {
        const gx::Regs r = RegsOf(f);
        ExpectSame(r, awkward, "awkward");
        // Each awkward vertex in every lane of a group and in the tail after the groups.
        for (size_t lane = 0; lane < 5; ++lane) {
            std::vector<ClipVertex> shifted(lane, Vertex(0, 0, -0.5f, 1));
            shifted.insert(shifted.end(), awkward.begin(), awkward.end());
            ExpectSame(r, shifted, "shifted");
        }
    }
}

TEST(GxSetupTest, RandomVerticesMadeReadyFourAtATimeMatchOneByOne) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<f32> near(-1.5f, 1.5f), wide(-5000.0f, 5000.0f);
    std::uniform_int_distribution<u32> bits;
    std::vector<ClipVertex> v;
    for (int i = 0; i < 4000; ++i) {
        ClipVertex c{};
        const f32 w = i % 7 == 0 ? near(rng) : 1.0f + std::fabs(near(rng)) * 8;
        for (int k = 0; k < 3; ++k) c.pos[k] = (i % 3 == 0 ? wide(rng) : near(rng)) * w;
        c.pos[3] = w;
        if (i % 11 == 0) {  // any bits at all in one coordinate
            const u32 b = bits(rng);
            std::memcpy(&c.pos[i % 4], &b, sizeof b);
        }
        v.push_back(c);
    }
    for (const Frame& f : kFrames) ExpectSame(RegsOf(f), v, "random");
}

}  // namespace gx_setup_test
