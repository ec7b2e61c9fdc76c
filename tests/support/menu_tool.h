// What the tests of `fctool menu` commands share: the command line, the printed lines and the
// pictures the tool writes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/host/png.h"

namespace menutool {

// `fctool menu ARGUMENTS`.
inline std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu " + arguments; }

inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of `wanted` appear in `lines` in this order (others between them).
inline bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next]) ++next;
    return next == wanted.size();
}

inline bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

// Each channel of the pixel bright (1) or dark (0), as "rgb" digits.
inline std::string Channels(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    std::string digits;
    for (int c = 0; c < 3; ++c) digits += p[c] > 0x80 ? "1" : "0";
    return digits;
}

struct PngImage {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // Bright in all three channels.
    bool White(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] > 0xC0 && p[1] > 0xC0 && p[2] > 0xC0;
    }
    // Bright pixels in the columns x0..x1 of the rows y0..y1.
    int CountWhite(int x0, int x1, int y0, int y1) const {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) count += White(x, y) ? 1 : 0;
        return count;
    }
};

inline PngImage Read(const std::string& png) {
    PngImage picture;
    std::string error;
    EXPECT_TRUE(HostReadPng(png, picture.rgba, picture.width, picture.height, error)) << error;
    return picture;
}

}  // namespace menutool
