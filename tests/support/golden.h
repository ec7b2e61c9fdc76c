// Golden pictures: 640 x 480 frames compared with committed PNG files within 2/255 a channel,
// a few (edge) pixels allowed to differ more. Setting FC_UPDATE_GOLDEN writes the golden file
// from the frame first (commit it only after a person has looked at it).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Compares an RGBA frame (alpha ignored) with the PNG at goldenPath; the frame is also written
// to lookPath (when not empty) for a look.
::testing::AssertionResult FrameMatchesGolden(const std::vector<uint8_t>& frame, int width, int height,
                                              const std::string& goldenPath, const std::string& lookPath,
                                              int maxDiffering = 64);

// Draws the board with `fctool board NAME` and compares its picture with goldenPath; the picture
// is left in the build folder as board_NAME.png.
::testing::AssertionResult BoardMatchesGolden(const std::string& board, const std::string& goldenPath);
