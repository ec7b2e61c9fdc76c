/*
 * Paints the pose into a full frame, then cuts it down to the rectangle of pixels whose alpha is
 * not zero. Both builders get that picture through one helper, which turns an empty result into an
 * error message. Encoding to either file format runs only when the helper succeeds.
 */
#include "tools/lib/scan_pattern.h"

#include <algorithm>
#include <cstring>

#include "sdk/cam/cam_host.h"

namespace {
constexpr float kScanPoseSeconds = 10.0f;  // the scan routine holds its pose from 9 s
}  // namespace

Picture ScanPatternPicture(float grow, int width, int height) {
    Picture whole;
    whole.Resize(width, height);
    CAMHostPaintFigureMask(CAMHostRoutinePose(CAM_HOST_SCAN, kScanPoseSeconds), grow, width, height,
                           whole.rgba.data());
    // The bounds start inverted, so the first painted pixel sets all four; x1 still at -1 means
    // none was found.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (whole.At(x, y)[3]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    Picture out;
    if (x1 < 0) return out;
    // Both bounds are inclusive: x0 = 100 and x1 = 219 give a width of 120.
    out.Resize(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.height; ++y) std::memcpy(out.At(0, y), whole.At(x0, y0 + y), 4 * out.width);
    return out;
}

namespace {

bool bScanPicture(float grow, Picture& picture, std::string& error) {
    picture = ScanPatternPicture(grow);
    if (picture.width == 0) error = "the scan pose has no figure";
    return picture.width != 0;
}

}  // namespace

bool BuildScanPattern(std::vector<uint8_t>& tga, std::string& error, float grow) {
    Picture picture;
    return bScanPicture(grow, picture, error) && BuildTga(picture, TgaOptions(), tga, error);
}

bool BuildScanPatternTexture(std::vector<uint8_t>& dmct, std::string& error) {
    Picture picture;
    DmctOptions options;
    options.format = 9;
    return bScanPicture(SCAN_PATTERN_GROW, picture, error) && BuildDmct(picture, options, dmct, error);
}
