/*
 * Compares pictures and texts with golden files and measures pixels of screenshots. A board is
 * drawn by a separate fctool run, read back from its PNG and passed to the frame comparison. With
 * FC_UPDATE_GOLDEN set, the golden file is written first and then read back, so an updating run
 * still goes through the same comparison.
 */
#include "tests/support/golden.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/test_support.h"

::testing::AssertionResult FrameMatchesGolden(const std::vector<uint8_t>& frame, int width, int height,
                                              const std::string& goldenPath, const std::string& lookPath,
                                              int maxDiffering) {
    HostAllocScope host;
    std::vector<uint8_t> opaque = frame;
    // Alpha is byte 3 of each pixel. It is made opaque so that the written pictures show their
    // colours; the comparison below reads only bytes 0 to 2.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    std::string error;
    if (std::getenv("FC_UPDATE_GOLDEN") && !HostWritePng(goldenPath, opaque.data(), width, height, error))
        return ::testing::AssertionFailure() << error;
    if (!lookPath.empty()) HostWritePng(lookPath, opaque.data(), width, height, error);
    std::vector<uint8_t> want;
    int w = 0, h = 0;
    if (!HostReadPng(goldenPath, want, w, h, error)) return ::testing::AssertionFailure() << error;
    // The loop below uses one index for both pictures, so their sizes must agree first.
    if (w != width || h != height || want.size() != opaque.size())
        return ::testing::AssertionFailure() << goldenPath << " is " << w << " x " << h;
    int diffs = 0;
    for (size_t i = 0; i < opaque.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(opaque[i + c] - want[i + c]) > 2) {
                ++diffs;
                // A pixel counts once however many of its channels are off. A channel of 100
                // against 102 passes, 100 against 103 counts.
                break;
            }
    if (diffs > maxDiffering) return ::testing::AssertionFailure() << diffs << " pixels differ from " << goldenPath;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BoardMatchesGolden(const std::string& board, const std::string& goldenPath) {
    HostAllocScope host;
    const std::string picture = std::string(FC_BINARY_DIR) + "/board_" + board + ".png";
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " board " + board + " " + picture);
    if (r.status != 0) return ::testing::AssertionFailure() << "fctool board " << board << ": " << r.err;
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    std::string error;
    if (!HostReadPng(picture, frame, w, h, error)) return ::testing::AssertionFailure() << error;
    // No look path is needed, as fctool has already left the picture in the build folder.
    return FrameMatchesGolden(frame, w, h, goldenPath, "");
}

::testing::AssertionResult BytesMatchGolden(const std::string& bytes, const std::string& goldenPath) {
    HostAllocScope host;
    if (std::getenv("FC_UPDATE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << bytes;
    const std::string want = ReadFileText(goldenPath);
    if (bytes == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < bytes.size() && at < want.size() && bytes[at] == want[at]) ++at;
    // The search starts one before the difference, so a differing line end belongs to the line it
    // closes. For "ab\ncd" expected and "ab\ncx" given, at is 4, the line break is found at 2,
    // from is 3 and the line is 2.
    const size_t lineStart = want.rfind('\n', at ? at - 1 : 0);
    const size_t from = (lineStart == std::string::npos || at == 0) ? 0 : lineStart + 1;
    // from is never past at, so it lies within both texts. On a last line without a line break,
    // find gives npos and substr stops at the end of the text.
    const auto LineAt = [from](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
    const long line = 1 + static_cast<long>(std::count(want.begin(), want.begin() + static_cast<long>(from), '\n'));
    return ::testing::AssertionFailure() << goldenPath << " differs at line " << line << " (" << bytes.size() << " bytes, "
                                         << want.size() << " expected)\n  got:      " << LineAt(bytes)
                                         << "\n  expected: " << LineAt(want);
}

Screenshot ReadScreenshot(const std::string& path) {
    Screenshot shot;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(HostReadPng(path, shot.rgba, shot.width, shot.height, error)) << error;
    return shot;
}

// The box is not clipped, so the caller keeps it inside the picture. An empty box gives 0.
int CountIn(const Screenshot& shot, int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(shot.At(x, y));
    return n;
}

// Each channel is made linear before weighting: 10 (0.0392) takes the straight part of the curve,
// 11 (0.0431) the power. The weights add up to 1, so white gives 1 and pure green 0.7152.
double RelativeLuminance(const uint8_t* rgb) {
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[c] / 255.0;
        sum += weights[c] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}
