// Every text a player reads, measured on the game's pictures: the texts drawn in a frame and
// their boxes come beside the picture (--page-shots), and each stands against what lies behind it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

// A text's contrast with what lies behind it: its brightest and its darkest pixel in the box, each
// against the median of the box's pixels around it (49 x 49, where a text's box is larger than
// its backing), whichever stands out more.
inline double TextContrast(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    constexpr int kReach = 24;
    auto luminance = [&](int x, int y) { return RelativeLuminance(shot.At(x, y)); };
    int xb = x0, yb = y0, xd = x0, yd = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (luminance(x, y) > luminance(xb, yb)) xb = x, yb = y;
            if (luminance(x, y) < luminance(xd, yd)) xd = x, yd = y;
        }
    auto around = [&](int cx, int cy) {
        std::vector<double> values;
        for (int y = std::max(y0, cy - kReach); y < std::min(y1, cy + kReach + 1); ++y)
            for (int x = std::max(x0, cx - kReach); x < std::min(x1, cx + kReach + 1); ++x) values.push_back(luminance(x, y));
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2] + 0.05;
    };
    return std::max((luminance(xb, yb) + 0.05) / around(xb, yb), around(xd, yd) / (luminance(xd, yd) + 0.05));
}

// Every text of the pictures of DIR (--page-shots: each picture and the boxes of the texts drawn
// in it, the page's own, its buttons' labels and what its actions draw) stands at 4.5:1 or more
// against what lies behind it: the box with a margin of 3 pixels, for the backing round its glyphs.
inline void ExpectEveryTextReadable(const std::string& dir) {
    constexpr int kMargin = 3;
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        std::string png = entry.path().string();
        png.replace(png.size() - 4, 4, ".png");
        const Screenshot shot = ReadScreenshot(png);
        std::istringstream lines(ReadFileText(entry.path().string()));
        std::string page, line;
        std::getline(lines, page);
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            std::string text;
            if (!(words >> x0 >> y0 >> x1 >> y1) || !std::getline(words >> std::ws, text)) continue;
            x0 = std::max(x0 - kMargin, 0), y0 = std::max(y0 - kMargin, 0);
            x1 = std::min(x1 + kMargin, shot.width), y1 = std::min(y1 + kMargin, shot.height);
            if (x1 - x0 < 4 || y1 - y0 < 4) continue;
            ++texts;
            EXPECT_GE(TextContrast(shot, x0, y0, x1, y1), 4.5) << page << ": \"" << text << "\" in " << line;
        }
    }
    EXPECT_GT(texts, 0) << "no text measured";
}

