// Outside check: scenes with depth, blending and textures (mip-mapped, and smaller than one tile)
// drawn by the software graphics library agree with Mesa's software OpenGL within each scene's
// tolerance, away from primitive edges (the two fill rules and edge positions may differ there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/gx/gx_mesa.h"

using namespace gxtest;

#if FC_ASAN
// Mesa's drivers keep allocations until the process ends, on stacks the leak checker cannot
// walk; the library's own leaks are checked by gx_test.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

// Pixels where either picture changes by more than 8 within one pixel: primitive edges.
std::vector<bool> EdgeMask(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<bool> edge(640 * 480, false);
    for (const std::vector<uint8_t>* img : {&a, &b})
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t* p = &(*img)[(y * 640 + x) * 4];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= 640 || ny >= 480) continue;
                        const uint8_t* q = &(*img)[(ny * 640 + nx) * 4];
                        for (int c = 0; c < 3; ++c)
                            if (std::abs(p[c] - q[c]) > 8) edge[y * 640 + x] = true;
                    }
            }
    return edge;
}

TEST(GxOutsideCheck, ScenesAgreeWithMesaAwayFromEdges) {
#if !FC_HAVE_EGL
    GTEST_SKIP() << "built without EGL and OpenGL ES: the outside check cannot run";
#else
    MesaRenderer gl;
    std::string error;
    if (!gl.Init(error)) GTEST_SKIP() << "Mesa's OpenGL ES without a display is not available here: " << error;
    GXHostReset();
    for (const Scene& s : OutsideCheckScenes()) {
        DrawSceneGx(s);
        const std::vector<uint8_t> ours = ReadFrame();
        gl.Draw(s);
        const std::vector<uint8_t> theirs = gl.Read();
        const std::vector<bool> edge = EdgeMask(ours, theirs);
        int compared = 0, differing = 0, edgeDiffering = 0;
        for (int i = 0; i < 640 * 480; ++i) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs |= std::abs(ours[i * 4 + c] - theirs[i * 4 + c]) > s.tolerance;
            if (edge[i]) {
                edgeDiffering += differs;
            } else {
                ++compared;
                differing += differs;
            }
        }
        EXPECT_GT(compared, 640 * 480 * 8 / 10) << s.name;
        EXPECT_EQ(differing, 0) << s.name << " against " << gl.Renderer();
        EXPECT_LT(edgeDiffering, 640 * 480 / 100) << s.name;
        if (differing || std::getenv("FC_GX_DUMP")) {
            std::string err;
            HostWritePng(std::string(FC_BINARY_DIR) + "/gx_mesa_" + s.name + "_ours.png", ours.data(), 640, 480, err);
            HostWritePng(std::string(FC_BINARY_DIR) + "/gx_mesa_" + s.name + "_mesa.png", theirs.data(), 640, 480, err);
        }
    }
#endif
}

}  // namespace
