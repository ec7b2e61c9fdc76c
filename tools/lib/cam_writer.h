// Writer of camera path files (".cam"): plain curves ("ACAF") and curves with Bezier handles
// ("ACAM").
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct CamKey {
    float time;
    float value;
};

// The eight curves in file order: eye x, y, z, target x, y, z, tilt, field of view.
using CamCurves = std::array<std::vector<CamKey>, 8>;

// A key with its Bezier handles: "in" enters the key (not written for the first key), "out"
// leaves it (not written for the last).
struct CamBezierKey {
    CamKey key;
    CamKey in;
    CamKey out;
};
using CamBezierCurves = std::array<std::vector<CamBezierKey>, 8>;

// The eight values of a camera pose, in curve order.
struct CamPose {
    float eyeX, eyeY, eyeZ;
    float targetX, targetY, targetZ;
    float tilt, fov;
};

// The file bytes: "ACAF", the version, a reserved byte, then per curve its key count, its keys
// (time, value) and a trailer word, all little-endian.
std::vector<uint8_t> BuildCamFile(const CamCurves& curves, uint8_t version = 1);
// The same with "ACAM": each key followed by its in-handle (unless first) and out-handle
// (unless last).
std::vector<uint8_t> BuildBezierCamFile(const CamBezierCurves& curves, uint8_t version = 1);
// A path from eye to target that stays still for the given seconds (field of view 60).
CamCurves StillCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float seconds);
// A path through the poses at their times that starts and stops gently at each: every handle
// lies a third of its segment away from its key in time and holds the key's value.
CamBezierCurves EasedCamera(const std::vector<std::pair<float, CamPose>>& poses);
