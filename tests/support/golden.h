// Golden files: 640 x 480 frames compared with committed PNG files within 2/255 a channel, a few
// (edge) pixels allowed to differ more; texts and file images compared byte for byte. Setting
// FC_UPDATE_GOLDEN writes the golden file first (commit a picture only after a person has looked
// at it).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Compares an RGBA frame (alpha ignored) with the PNG at goldenPath; the frame is also written
// to lookPath (when not empty) for a look.
::testing::AssertionResult FrameMatchesGolden(const std::vector<uint8_t>& frame, int width, int height,
                                              const std::string& goldenPath, const std::string& lookPath,
                                              int maxDiffering = 64);

// Compares bytes (a text, a file image) with the golden file at goldenPath, written from them
// first when FC_UPDATE_GOLDEN is set; a difference names the first differing line.
::testing::AssertionResult BytesMatchGolden(const std::string& bytes, const std::string& goldenPath);

// Draws the board with `fctool board NAME` and compares its picture with goldenPath; the picture
// is left in the build folder as board_NAME.png.
::testing::AssertionResult BoardMatchesGolden(const std::string& board, const std::string& goldenPath);

// A screenshot the program wrote, as RGBA rows.
struct Screenshot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Reads a PNG screenshot; a file that does not read fails the test and gives an empty picture.
Screenshot ReadScreenshot(const std::string& path);

// How many pixels of the box x0 <= x < x1, y0 <= y < y1 pass the test.
int CountIn(const Screenshot& shot, int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test);

// The relative luminance of an sRGB pixel (0 black to 1 white), from which contrast ratios are
// formed as (lighter + 0.05) / (darker + 0.05).
double RelativeLuminance(const uint8_t* rgb);
