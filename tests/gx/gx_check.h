// Checks shared by the graphics tests: EFB pixel probes and golden pictures.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "tests/gx/gx_scenes.h"
#include "tests/support/golden.h"

namespace gxtest {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Every channel of got within tol of want (alpha too).
inline ::testing::AssertionResult Within(const Rgba& got, const Rgba& want, int tol) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol &&
        std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want << " (within " << tol << ")";
}

// A freshly reset library on one thread with the scenes' base state and a black EFB.
class GxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GXHostReset();
        GXHostSetThreads(1);
        BaseState();
        Clear(GXColor{0, 0, 0, 255});
    }
    void TearDown() override { GXHostSetThreads(0); }
};

// The EFB colour at (x, y); alpha reads 255 (the pixel format keeps none).
inline Rgba PixelRgba(int x, int y) {
    u32 c = 0;
    GXPeekARGB(static_cast<u16>(x), static_cast<u16>(y), &c);
    return Rgba{static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255), 255};
}

// Compares a 640 x 480 RGBA frame with tests/gx/golden/<name>.png (written first when
// FC_UPDATE_GOLDEN is set): within 2/255 a channel, a few edge pixels may differ more. The
// frame is also written to the build folder as gx_<name>.png for a look.
inline ::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& frame, const std::string& name) {
    return FrameMatchesGolden(frame, 640, 480, std::string(FC_SOURCE_DIR) + "/tests/gx/golden/" + name + ".png",
                              std::string(FC_BINARY_DIR) + "/gx_" + name + ".png");
}

}  // namespace gxtest
